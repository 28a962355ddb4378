/*
 * Checks the conversions between number text and int or long double values in both directions, the
 * exact failure messages for texts that are refused, and the choice of decimal separator. Most
 * tests are table driven: a data function fills typed columns, and its partner fetches one row,
 * sets the separator where the row names one, converts and compares. The separator is a setting
 * shared by the whole process, so it has to be in place before a conversion and is put back after
 * each row. Values are compared exactly, with no tolerance. The last test repeats some conversions
 * while the C library's own decimal point differs from the separator in use.
 */
#include "modelsupport.h"
#include "platform.h"
#include "common/failure.h"
#include "common/numbers.h"

#include <QLocale>
#include <QTest>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

using namespace Qt::StringLiterals;

// Lets long double serve as a column type: addColumn and QFETCH work through QMetaType, which has
// no built-in entry for it. The macro specializes a Qt template, so it has to stay at global scope
// and ahead of the first use.
Q_DECLARE_METATYPE(long double)

namespace {

using kel::test::failureText;

// Gives the comparison macro a short name for the failure text. The result is a QByteArray, so it
// can be joined to plain literals with + and handed on by constData.
QByteArray describe(long double v) { return kel::test::describeExtended(v); }

// Exact comparison: the conversions promise the last bit of the mantissa.
#define KEL_COMPARE_EXTENDED(actual, expected)                                                       \
    do {                                                                                              \
        const long double a_ = (actual);                                                              \
        const long double e_ = (expected);                                                            \
        QVERIFY2(a_ == e_, ("got " + describe(a_) + ", expected " + describe(e_)).constData());       \
    } while (false)

// Restores the process's C locale however the test ends.
class CLocaleGuard {
public:
    // A null second argument asks for the current locale without changing it. The answer points
    // into storage that a later setlocale call may overwrite, hence the copy into a string.
    CLocaleGuard() : saved_(std::setlocale(LC_ALL, nullptr)) {}
    // Failed comparisons and QSKIP leave a test function by a plain return, so the destructor is
    // the one place that is reached on those paths too.
    ~CLocaleGuard() { std::setlocale(LC_ALL, saved_.c_str()); }
    // A copy would set the saved locale a second time, at the end of its own life, and undo
    // whatever had been set in between.
    CLocaleGuard(const CLocaleGuard &) = delete;
    CLocaleGuard &operator=(const CLocaleGuard &) = delete;

private:
    std::string saved_;
};

} // namespace

// Qt Test runs the private slots in the order declared and pairs a test with its rows by the _data
// suffix, so both names have to change together. init and cleanup run around each row, not just
// around each function.
class TstNumbers : public QObject {
    Q_OBJECT

private slots:
    // The comma is the starting point for a row; tests with a separator column replace it before
    // they convert.
    void init() { kel::setDecimalSeparator(u','); }
    // Runs after a failed row as well, so a separator set by one row does not leak into the next.
    void cleanup() { kel::setDecimalSeparator(u'.'); }

    void strToInt_data();
    void strToInt();
    void strToIntRejects_data();
    void strToIntRejects();

    void strToFloat_data();
    void strToFloat();
    void strToFloatRejects_data();
    void strToFloatRejects();

    void floatToStr_data();
    void floatToStr();
    void floatToStrEdges_data();
    void floatToStrEdges();

    void textSurvivesRoundTrip_data();
    void textSurvivesRoundTrip();

    void separatorReadFromLocale_data();
    void separatorReadFromLocale();
    void independentOfProcessLocale();
};

// The accepted form is leading spaces, at most one sign, then decimal digits, or a hex prefix ($,
// 0x, 0X, x or X) with hex digits. Decimal text has to fit the int range, whereas hex text is
// taken as a 32-bit pattern that may set the sign bit.
void TstNumbers::strToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("plain") << u"45000"_s << 45000;
    QTest::newRow("zero") << u"0"_s << 0;
    // Fifteen digits, more than the ten of the largest int: for decimal text the value decides,
    // not the length.
    QTest::newRow("leading zeros") << u"000000000000012"_s << 12;
    QTest::newRow("plus") << u"+17"_s << 17;
    QTest::newRow("minus") << u"-17"_s << -17;
    QTest::newRow("leading spaces") << u"   -5"_s << -5;
    QTest::newRow("largest") << u"2147483647"_s << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so the literal would take a
    // wider type before the minus was applied.
    QTest::newRow("smallest") << u"-2147483648"_s << int(-2147483647 - 1);
    // The pattern with all 32 bits set is -1 in two's complement. The same number written in
    // decimal, 4294967295, would be past the int range.
    QTest::newRow("hex dollar all bits") << u"$FFFFFFFF"_s << -1;
    QTest::newRow("hex sign bit") << u"$80000000"_s << int(-2147483647 - 1);
    QTest::newRow("hex 0x lower") << u"0x1f"_s << 31;
    // Digits of either case count alike: 10 * 16 + 11 = 171.
    QTest::newRow("hex 0X mixed case") << u"0XaB"_s << 171;
    QTest::newRow("hex x") << u"x10"_s << 16;
    QTest::newRow("hex X") << u"X10"_s << 16;
    QTest::newRow("hex eight digits leading zeros") << u"$0000000A"_s << 10;
    QTest::newRow("hex negated") << u"-$10"_s << -16;
    // The sign is applied to the 32-bit pattern and wraps: 2^32 - 0x80000000 is 0x80000000 again,
    // so the smallest int comes back.
    QTest::newRow("hex negated wraps") << u"-$80000000"_s << int(-2147483647 - 1);
    // The pattern reads as -1, and the minus turns that into 1.
    QTest::newRow("hex negated all bits") << u"-$FFFFFFFF"_s << 1;
    QTest::newRow("hex with spaces and plus") << u"  +0x7FFFFFFF"_s << 2147483647;
}

void TstNumbers::strToInt()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(kel::strToInt(text), expected);
}

// The message quotes the text as typed, with its spaces and signs, so each row spells the text
// twice.
void TstNumbers::strToIntRejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty") << u""_s << u"'' is not a valid integer value"_s;
    QTest::newRow("spaces only") << u"   "_s << u"'   ' is not a valid integer value"_s;
    QTest::newRow("lone plus") << u"+"_s << u"'+' is not a valid integer value"_s;
    QTest::newRow("lone minus") << u"-"_s << u"'-' is not a valid integer value"_s;
    // Trailing spaces are refused here although leading ones are skipped; strToFloat accepts both.
    QTest::newRow("trailing space") << u"12 "_s << u"'12 ' is not a valid integer value"_s;
    QTest::newRow("space after sign") << u"- 12"_s << u"'- 12' is not a valid integer value"_s;
    QTest::newRow("two signs") << u"+-1"_s << u"'+-1' is not a valid integer value"_s;
    QTest::newRow("tab is not a space") << u"\t12"_s << u"'\t12' is not a valid integer value"_s;
    // 2^31 in decimal is refused and not wrapped, although $80000000 names the same bits and is
    // accepted.
    QTest::newRow("one past largest") << u"2147483648"_s << u"'2147483648' is not a valid integer value"_s;
    QTest::newRow("one past smallest") << u"-2147483649"_s << u"'-2147483649' is not a valid integer value"_s;
    QTest::newRow("very long")
        << u"99999999999999999999999"_s << u"'99999999999999999999999' is not a valid integer value"_s;
    QTest::newRow("decimal comma") << u"12,5"_s << u"'12,5' is not a valid integer value"_s;
    QTest::newRow("decimal point") << u"12.5"_s << u"'12.5' is not a valid integer value"_s;
    QTest::newRow("exponent") << u"1e3"_s << u"'1e3' is not a valid integer value"_s;
    // U+0663 is a digit to Unicode, and QChar::isDigit says so too; the conversion has to accept 0
    // to 9 alone.
    QTest::newRow("non-ascii digit") << u"1\u0663"_s << u"'1\u0663' is not a valid integer value"_s;
    QTest::newRow("hex nine digits") << u"$100000000"_s << u"'$100000000' is not a valid integer value"_s;
    // The limit of eight hex digits counts leading zeros. This text is worth 1 and is still
    // refused, while $0000000A with its eight digits reads as 10.
    QTest::newRow("hex nine digits leading zero")
        << u"$000000001"_s << u"'$000000001' is not a valid integer value"_s;
    QTest::newRow("lone dollar") << u"$"_s << u"'$' is not a valid integer value"_s;
    QTest::newRow("lone 0x") << u"0x"_s << u"'0x' is not a valid integer value"_s;
    QTest::newRow("signed lone prefix") << u"-x"_s << u"'-x' is not a valid integer value"_s;
    QTest::newRow("bad hex digit") << u"$1G"_s << u"'$1G' is not a valid integer value"_s;
    QTest::newRow("hex trailing space") << u"$1F "_s << u"'$1F ' is not a valid integer value"_s;
    // Once $ has been taken as the prefix, hex digits must follow, and x is not one of them.
    QTest::newRow("double prefix") << u"$0x1"_s << u"'$0x1' is not a valid integer value"_s;
    QTest::newRow("sign after prefix") << u"$-1"_s << u"'$-1' is not a valid integer value"_s;
    // With chained QString::arg calls, a %1 inside the typed text could be taken for a place
    // marker. The row checks that it reaches the message unchanged.
    QTest::newRow("percent kept verbatim") << u"%1%2"_s << u"'%1%2' is not a valid integer value"_s;
}

void TstNumbers::strToIntRejects()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The number returned is of no interest here; the comparison is on the text of the failure.
    QCOMPARE(failureText([&] { kel::strToInt(text); }), message);
}

// Expected values are literals with the L suffix, rounded by the compiler straight to long double
// and so independent of the code under test. The mark that opens a row's name is the separator the
// row uses.
void TstNumbers::strToFloat_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<long double>("expected");

    const QChar comma(u',');
    const QChar point(u'.');

    QTest::newRow(", fraction") << comma << u"12,5"_s << 12.5L;
    QTest::newRow(", spaces both sides") << comma << u"  -12,5   "_s << -12.5L;
    QTest::newRow(", plus") << comma << u"+3"_s << 3.0L;
    // One tenth has no finite binary form, so a detour through double would round twice and miss
    // the last bits that 0.1L has.
    QTest::newRow(", one tenth rounded once") << comma << u"0,1"_s << 0.1L;
    QTest::newRow(", leading separator") << comma << u",5"_s << 0.5L;
    QTest::newRow(", trailing separator") << comma << u"5,"_s << 5.0L;
    // A separator with no digit on either side counts as 0, whereas a sign alone or an exponent
    // alone is refused.
    QTest::newRow(", separator alone") << comma << u","_s << 0.0L;
    // 0 and -0 compare equal, so this row does not settle which sign the zero carries.
    QTest::newRow(", signed separator alone") << comma << u"-,"_s << 0.0L;
    QTest::newRow(", exponent") << comma << u"1,5e3"_s << 1500.0L;
    QTest::newRow(", exponent upper negative") << comma << u"1,5E-3"_s << 0.0015L;
    QTest::newRow(", exponent plus") << comma << u"2e+2"_s << 200.0L;
    // An exponent letter with no digits after it, with or without a sign, is accepted and adds
    // nothing: the value stays 1.
    QTest::newRow(", exponent without digits") << comma << u"1e"_s << 1.0L;
    QTest::newRow(", exponent sign without digits") << comma << u"1e+"_s << 1.0L;
    QTest::newRow(", long mantissa")
        << comma << u"144643,98522518749987"_s << 144643.98522518749987L;
    // The 1 stands in the 31st decimal place and the exponent brings it back to 1. The leading
    // zeros must not use up the room for significant digits.
    QTest::newRow(", many fraction zeros") << comma << u"0,0000000000000000000000000000001e31"_s << 1.0L;
    // 1 + 2^-64 is the exact midpoint between 1 and the next value: ties to
    // even gives 1, and any digit beyond it tips the rounding upward.
    QTest::newRow(", midpoint rounds to even")
        << comma << u"1,0000000000000000000542101086242752217003726400434970855712890625"_s << 1.0L;
    // The expected value is 1 + 2^-63, the next long double after 1. The final digit of the text
    // is all that separates it from the row above, so digits cannot be dropped before the rounding
    // is decided.
    QTest::newRow(", just past midpoint")
        << comma << u"1,00000000000000000005421010862427522170037264004349708557128906250001"_s
        << 1.0000000000000000001084202172485504434L;
    // The text has 21 digits and is not LDBL_MAX in full; rounding to the nearest value is what
    // arrives there.
    QTest::newRow(", largest value")
        << comma << u"1,18973149535723176502e4932"_s << LDBL_MAX;
    // 1e-4950 is about 2,74 times the smallest subnormal, 2^-16445, so the nearest value is 3
    // times that step. Few bits are left at this depth, and the rounding has to happen there and
    // not at 64 bits first.
    QTest::newRow(", subnormal") << comma << u"1e-4950"_s << 1e-4950L;
    QTest::newRow(", smallest subnormal") << comma << u"3,6451995318824746025e-4951"_s << 0x1p-16445L;
    // Too small is not an error: the value goes to 0, while a text too large is refused.
    QTest::newRow(", too small reads 0") << comma << u"1e-5000"_s << 0.0L;
    // The exponent has twenty digits and would overflow even a 64-bit integer, so its size has to
    // be limited while it is read.
    QTest::newRow(", huge negative exponent") << comma << u"1e-99999999999999999999"_s << 0.0L;
    // A zero mantissa settles the value whatever the exponent says, so there is no range failure
    // here.
    QTest::newRow(", zero huge exponent") << comma << u"0e99999999999"_s << 0.0L;
    QTest::newRow(", zero huge exponent digits") << comma << u"0,000e99999999999999999999999"_s << 0.0L;

    QTest::newRow(". fraction") << point << u"12.5"_s << 12.5L;
    QTest::newRow(". negative small") << point << u"-0.001"_s << -0.001L;
    QTest::newRow(". exponent") << point << u"3.14159e2"_s << 314.159L;
    QTest::newRow(". separator alone") << point << u"."_s << 0.0L;
}

void TstNumbers::strToFloat()
{
    QFETCH(QChar, separator);
    QFETCH(QString, text);
    QFETCH(long double, expected);
    // strToFloat takes the separator from the shared setting, not from an argument, so it has to
    // be set before the call.
    kel::setDecimalSeparator(separator);
    KEL_COMPARE_EXTENDED(kel::strToFloat(text), expected);
}

// Malformed texts and values past the range give the same message. As with the integers, it quotes
// the text unchanged.
void TstNumbers::strToFloatRejects_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    const QChar comma(u',');
    const QChar point(u'.');

    // The mark that is not the separator is an error. It is neither skipped as digit grouping,
    // which would give 125, nor accepted as a second separator.
    QTest::newRow(", point is not the separator")
        << comma << u"12.5"_s << u"'12.5' is not a valid floating point value"_s;
    QTest::newRow(". comma is not the separator")
        << point << u"12,5"_s << u"'12,5' is not a valid floating point value"_s;
    QTest::newRow(", empty") << comma << u""_s << u"'' is not a valid floating point value"_s;
    QTest::newRow(", spaces only") << comma << u"   "_s << u"'   ' is not a valid floating point value"_s;
    QTest::newRow(", lone plus") << comma << u"+"_s << u"'+' is not a valid floating point value"_s;
    QTest::newRow(", lone minus") << comma << u"-"_s << u"'-' is not a valid floating point value"_s;
    QTest::newRow(", exponent only") << comma << u"e5"_s << u"'e5' is not a valid floating point value"_s;
    QTest::newRow(", sign and exponent") << comma << u"-E5"_s << u"'-E5' is not a valid floating point value"_s;
    QTest::newRow(", digit grouping") << comma << u"1 000"_s << u"'1 000' is not a valid floating point value"_s;
    QTest::newRow(", two separators") << comma << u"1,2,3"_s << u"'1,2,3' is not a valid floating point value"_s;
    QTest::newRow(", fraction in exponent")
        << comma << u"1e5,5"_s << u"'1e5,5' is not a valid floating point value"_s;
    QTest::newRow(", two exponent signs") << comma << u"1e--5"_s << u"'1e--5' is not a valid floating point value"_s;
    QTest::newRow(", tab is not a space") << comma << u"\t1"_s << u"'\t1' is not a valid floating point value"_s;
    // A non-breaking space looks like a space, and QString::trimmed would remove it, but the
    // conversion strips ordinary spaces alone.
    QTest::newRow(", non-breaking space")
        << comma << u"1\u00a0"_s << u"'1\u00a0' is not a valid floating point value"_s;
    // The C library's strtold would read this as 16, and the INF of the next row as infinity; both
    // are refused here, although strToInt does accept 0x10.
    QTest::newRow(", hex") << comma << u"0x10"_s << u"'0x10' is not a valid floating point value"_s;
    QTest::newRow(", infinity word") << comma << u"INF"_s << u"'INF' is not a valid floating point value"_s;
    QTest::newRow(", beyond range") << comma << u"1e5000"_s << u"'1e5000' is not a valid floating point value"_s;
    QTest::newRow(", beyond range negative")
        << comma << u"-1e5000"_s << u"'-1e5000' is not a valid floating point value"_s;
    // The power of ten is the same as in LDBL_MAX, about 1,19e4932, so the exponent alone cannot
    // tell that this text is past the range.
    QTest::newRow(", just beyond largest")
        << comma << u"1,2e4932"_s << u"'1,2e4932' is not a valid floating point value"_s;
    QTest::newRow(", huge exponent digits")
        << comma << u"1e99999999999999999999"_s << u"'1e99999999999999999999' is not a valid floating point value"_s;
    QTest::newRow(", percent kept verbatim")
        << comma << u"%1x"_s << u"'%1x' is not a valid floating point value"_s;
}

void TstNumbers::strToFloatRejects()
{
    QFETCH(QChar, separator);
    QFETCH(QString, text);
    QFETCH(QString, message);
    kel::setDecimalSeparator(separator);
    QCOMPARE(failureText([&] { kel::strToFloat(text); }), message);
}

// Numbers come out with at most 15 significant digits and no trailing zeros. Results from 0,0001
// up to below 1E15 are written plain, and others with E and an exponent that has no plus sign.
void TstNumbers::floatToStr_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<long double>("value");
    QTest::addColumn<QString>("expected");

    const QChar comma(u',');
    const QChar point(u'.');

    // A sum as the model computes it: the result is 143.8399999999999999966...,
    // the long double just below 143.84, and it must still read 143,84.
    volatile long double a = 600, b = 400;
    // Reading a and b through volatile keeps the compiler from folding the sum, so the rounding
    // happens at run time. On paper it is (45000 + 45600 + 33000 + 20240) / 1000 = 143,84.
    const long double computed
        = (a * 2.5L * 30 + b * 3.8L * 30 + (a * 2.5L * 22 + b * 2.3L * 22)) / 1000;

    QTest::newRow(", fraction") << comma << 12.5L << u"12,5"_s;
    QTest::newRow(", negative fraction") << comma << -0.5L << u"-0,5"_s;
    QTest::newRow(", one") << comma << 1.0L << u"1"_s;
    QTest::newRow(", integer") << comma << 45000.0L << u"45000"_s;
    QTest::newRow(", negative integer") << comma << -1794967296.0L << u"-1794967296"_s;
    QTest::newRow(", two thirds") << comma << 2.0L / 3 << u"0,666666666666667"_s;
    QTest::newRow(", smallest plain") << comma << 0.0001L << u"0,0001"_s;
    QTest::newRow(", first scientific small") << comma << 0.00001L << u"1E-5"_s;
    QTest::newRow(", largest plain power") << comma << 1e14L << u"100000000000000"_s;
    QTest::newRow(", first scientific large") << comma << 1e15L << u"1E15"_s;
    QTest::newRow(", fifteen digits plain") << comma << 123456789012345.6L << u"123456789012346"_s;
    // The form is chosen after rounding: 15 digits turn this value into 1000000000000000, which is
    // 1E15 and no longer plain.
    QTest::newRow(", carry into scientific") << comma << 999999999999999.5L << u"1E15"_s;
    // The same at the lower end: the value lies below 0,0001, but rounding lifts it to the
    // smallest number still written plain.
    QTest::newRow(", carry into plain") << comma << 0.000099999999999999995L << u"0,0001"_s;
    QTest::newRow(", scientific with fraction") << comma << 123456789012345678.0L << u"1,23456789012346E17"_s;
    QTest::newRow(", two to the 63") << comma << 9223372036854775808.0L << u"9,22337203685478E18"_s;
    // Rounding happens twice. At 18 digits the value becomes 144643,985225187500, and cutting that
    // to 15 digits half up gives ...188. A single rounding to 15 digits would give ...187.
    QTest::newRow(", double rounding")
        << comma << 144643.98522518749987L << u"144643,985225188"_s;
    QTest::newRow(", computed sum") << comma << computed << u"143,84"_s;
    QTest::newRow(", big exponent") << comma << -1.25e100L << u"-1,25E100"_s;
    QTest::newRow(", small exponent") << comma << 1e-300L << u"1E-300"_s;
    QTest::newRow(", largest value") << comma << LDBL_MAX << u"1,18973149535723E4932"_s;
    QTest::newRow(", smallest normal") << comma << LDBL_MIN << u"3,36210314311209E-4932"_s;
    QTest::newRow(", smallest subnormal") << comma << 0x1p-16445L << u"3,64519953188247E-4951"_s;
    QTest::newRow(", zero") << comma << 0.0L << u"0"_s;
    // The sign of a zero is dropped, although the sign of an infinity is kept.
    QTest::newRow(", negative zero") << comma << -0.0L << u"0"_s;
    QTest::newRow(", nan") << comma << std::numeric_limits<long double>::quiet_NaN() << u"NAN"_s;
    QTest::newRow(", infinity") << comma << std::numeric_limits<long double>::infinity() << u"INF"_s;
    QTest::newRow(", negative infinity") << comma << -std::numeric_limits<long double>::infinity() << u"-INF"_s;

    QTest::newRow(". fraction") << point << 12.5L << u"12.5"_s;
    QTest::newRow(". scientific") << point << 1.5e-7L << u"1.5E-7"_s;
    QTest::newRow(". double rounding") << point << 144643.98522518749987L << u"144643.985225188"_s;
}

void TstNumbers::floatToStr()
{
    QFETCH(QChar, separator);
    QFETCH(long double, value);
    QFETCH(QString, expected);
    kel::setDecimalSeparator(separator);
    QCOMPARE(kel::floatToStr(value), expected);
}

void TstNumbers::floatToStrEdges_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<QString>("expected");

    // Exact values, written as their 64-bit significand times a power of
    // two. The texts were worked out apart from this code, in exact
    // rational arithmetic from the format's rule: the product with 10^k
    // rounded to 64 bits (10^k itself rounded to 64 bits past 10^27), then
    // to an integer of 18 digits with ties to even, then cut to 15 digits
    // half up. They cover where the decimal exponent is found (the
    // neighbours of each power of ten, whose 18 digits round up into the
    // next decade; powers of two beside a decade), the two roundings' ties,
    // the subnormals, the 16th and 17th digit, and exponents of four digits.
    QTest::newRow("below 1E-5") << 0xA7C5AC471B478422P-80L << u"1E-5"_s;
    QTest::newRow("at 1E-5") << 0xA7C5AC471B478423P-80L << u"1E-5"_s;
    QTest::newRow("above 1E-5") << 0xA7C5AC471B478424P-80L << u"1E-5"_s;
    QTest::newRow("below 1E-4") << 0xD1B71758E219652BP-77L << u"0,0001"_s;
    QTest::newRow("at 1E-4") << 0xD1B71758E219652CP-77L << u"0,0001"_s;
    QTest::newRow("above 1E-4") << 0xD1B71758E219652DP-77L << u"0,0001"_s;
    QTest::newRow("below 1E-1") << 0xCCCCCCCCCCCCCCCCP-67L << u"0,1"_s;
    QTest::newRow("at 1E-1") << 0xCCCCCCCCCCCCCCCDP-67L << u"0,1"_s;
    QTest::newRow("above 1E-1") << 0xCCCCCCCCCCCCCCCEP-67L << u"0,1"_s;
    // This is 1 - 2^-64, or 0,99999999999999999994... Its 18 digits round up into the next decade,
    // so the decimal exponent found beforehand has to move up by one.
    QTest::newRow("below 1E0") << 0xFFFFFFFFFFFFFFFFP-64L << u"1"_s;
    QTest::newRow("at 1E0") << 0x8000000000000000P-63L << u"1"_s;
    QTest::newRow("above 1E0") << 0x8000000000000001P-63L << u"1"_s;
    QTest::newRow("below 1E1") << 0x9FFFFFFFFFFFFFFFP-60L << u"10"_s;
    QTest::newRow("at 1E1") << 0xA000000000000000P-60L << u"10"_s;
    QTest::newRow("above 1E1") << 0xA000000000000001P-60L << u"10"_s;
    QTest::newRow("below 1E3") << 0xF9FFFFFFFFFFFFFFP-54L << u"1000"_s;
    QTest::newRow("at 1E3") << 0xFA00000000000000P-54L << u"1000"_s;
    QTest::newRow("above 1E3") << 0xFA00000000000001P-54L << u"1000"_s;
    QTest::newRow("below 1E14") << 0xB5E620F47FFFFFFFP-17L << u"100000000000000"_s;
    QTest::newRow("at 1E14") << 0xB5E620F480000000P-17L << u"100000000000000"_s;
    QTest::newRow("above 1E14") << 0xB5E620F480000001P-17L << u"100000000000000"_s;
    QTest::newRow("below 1E15") << 0xE35FA9319FFFFFFFP-14L << u"1E15"_s;
    QTest::newRow("at 1E15") << 0xE35FA931A0000000P-14L << u"1E15"_s;
    QTest::newRow("above 1E15") << 0xE35FA931A0000001P-14L << u"1E15"_s;
    QTest::newRow("below 1E17") << 0xB1A2BC2EC4FFFFFFP-7L << u"1E17"_s;
    QTest::newRow("at 1E17") << 0xB1A2BC2EC5000000P-7L << u"1E17"_s;
    QTest::newRow("above 1E17") << 0xB1A2BC2EC5000001P-7L << u"1E17"_s;
    QTest::newRow("below 1E18") << 0xDE0B6B3A763FFFFFP-4L << u"1E18"_s;
    QTest::newRow("at 1E18") << 0xDE0B6B3A76400000P-4L << u"1E18"_s;
    QTest::newRow("above 1E18") << 0xDE0B6B3A76400001P-4L << u"1E18"_s;
    QTest::newRow("below 1E19") << 0x8AC7230489E7FFFFP0L << u"1E19"_s;
    QTest::newRow("at 1E19") << 0x8AC7230489E80000P0L << u"1E19"_s;
    QTest::newRow("above 1E19") << 0x8AC7230489E80001P0L << u"1E19"_s;
    QTest::newRow("below 1E27") << 0xCECB8F27F4200F39P26L << u"1E27"_s;
    QTest::newRow("at 1E27") << 0xCECB8F27F4200F3AP26L << u"1E27"_s;
    QTest::newRow("above 1E27") << 0xCECB8F27F4200F3BP26L << u"1E27"_s;
    QTest::newRow("below 1E28") << 0x813F3978F8940983P30L << u"1E28"_s;
    QTest::newRow("at 1E28") << 0x813F3978F8940984P30L << u"1E28"_s;
    QTest::newRow("above 1E28") << 0x813F3978F8940985P30L << u"1E28"_s;
    QTest::newRow("below 1E-11") << 0xAFEBFF0BCB24AAFEP-100L << u"1E-11"_s;
    QTest::newRow("at 1E-11") << 0xAFEBFF0BCB24AAFFP-100L << u"1E-11"_s;
    QTest::newRow("above 1E-11") << 0xAFEBFF0BCB24AB00P-100L << u"1E-11"_s;
    QTest::newRow("below 1E-12") << 0x8CBCCC096F5088CBP-103L << u"1E-12"_s;
    QTest::newRow("at 1E-12") << 0x8CBCCC096F5088CCP-103L << u"1E-12"_s;
    QTest::newRow("above 1E-12") << 0x8CBCCC096F5088CDP-103L << u"1E-12"_s;
    QTest::newRow("below 1E300") << 0xBF21E44003ACDD2CP933L << u"1E300"_s;
    QTest::newRow("at 1E300") << 0xBF21E44003ACDD2DP933L << u"1E300"_s;
    QTest::newRow("above 1E300") << 0xBF21E44003ACDD2EP933L << u"1E300"_s;
    QTest::newRow("below 1E-300") << 0xAB70FE17C79AC6C9P-1060L << u"1E-300"_s;
    QTest::newRow("at 1E-300") << 0xAB70FE17C79AC6CAP-1060L << u"1E-300"_s;
    QTest::newRow("above 1E-300") << 0xAB70FE17C79AC6CBP-1060L << u"1E-300"_s;
    QTest::newRow("below 1E4000") << 0xD1BA8323FE558C60P13224L << u"1E4000"_s;
    QTest::newRow("at 1E4000") << 0xD1BA8323FE558C61P13224L << u"1E4000"_s;
    QTest::newRow("above 1E4000") << 0xD1BA8323FE558C62P13224L << u"1E4000"_s;
    QTest::newRow("below 1E-4000") << 0x9C3D73864F3805BFP-13351L << u"1E-4000"_s;
    QTest::newRow("at 1E-4000") << 0x9C3D73864F3805C0P-13351L << u"1E-4000"_s;
    QTest::newRow("above 1E-4000") << 0x9C3D73864F3805C1P-13351L << u"1E-4000"_s;
    // The value is 123456789012345499,5. The tie goes to the even 123456789012345500, whose 16th
    // digit 5 then rounds the 15th up to 6.
    QTest::newRow("18-digit tie to even rounds the 16th up") << 0xDB4DA5D318794DC0P-7L << u"1,23456789012346E17"_s;
    // One lower, 123456789012345498,5: the tie goes to the even ...498, the 16th digit stays 4 and
    // the 15th remains 5.
    QTest::newRow("18-digit tie to even keeps the 16th") << 0xDB4DA5D318794D40P-7L << u"1,23456789012345E17"_s;
    // The value is exactly 123456789012344500. Half up makes the 15th digit 5; ties to even would
    // have left it at 4.
    QTest::newRow("16th digit exactly 5, 15th even") << 0xDB4DA5D318775A00P-7L << u"1,23456789012345E17"_s;
    QTest::newRow("three smallest subnormals") << 0x3P-16445L << u"1,09355985956474E-4950"_s;
    QTest::newRow("subnormal 2^-16400") << 0x200000000000P-16445L << u"1,28254056667789E-4937"_s;
    // One step of 2^-16445 below LDBL_MIN, too little to show in 15 digits, so the text equals
    // that of the smallest normal value.
    QTest::newRow("largest subnormal") << 0x7FFFFFFFFFFFFFFFP-16445L << u"3,36210314311209E-4932"_s;
    QTest::newRow("negative subnormal") << -0x3039P-16445L << u"-4,49999882210891E-4947"_s;
    QTest::newRow("15 digits") << 0xE0910C1BBEF20000P-17L << u"123456789012345"_s;
    QTest::newRow("16 digits") << 0x8C5AA79157580000P-13L << u"1,23456789012346E15"_s;
    QTest::newRow("17 digits") << 0xAF715175AD2E1C00P-10L << u"1,23456789012346E16"_s;
    QTest::newRow("16 digits fraction") << 0xFCD6E9BA37B2CB66P-67L << u"0,123456789012346"_s;
    QTest::newRow("17 digits fraction") << 0xFCD6E9BA37B2F3C0P-67L << u"0,123456789012346"_s;
    // About 999999999999999,4, which rounds down and keeps the plain form; the 999999999999999.5
    // of the earlier table rounds up to 1E15.
    QTest::newRow("largest below 1E15 kept plain") << 0xE35FA9319FFFD99AP-14L << u"999999999999999"_s;
    QTest::newRow("just under 1E-4 in 15 digits") << 0xD1B71758E2192A24P-77L << u"9,99999999999999E-5"_s;
    QTest::newRow("four-digit exponent") << 0x831491F67EF577BDP13226L << u"2,5E4000"_s;
    QTest::newRow("four-digit negative exponent") << 0xEB727EAF2714A3B4P-3383L << u"7E-1000"_s;
    QTest::newRow("2^93 just below 1E28") << 0x8000000000000000P30L << u"9,90352031428304E27"_s;
    QTest::newRow("2^-93") << 0x8000000000000000P-156L << u"1,0097419586829E-28"_s;
    QTest::newRow("2^63 - 1") << 0xFFFFFFFFFFFFFFFEP-1L << u"9,22337203685478E18"_s;
    QTest::newRow("2^64") << 0x8000000000000000P1L << u"1,84467440737096E19"_s;
}

void TstNumbers::floatToStrEdges()
{
    QFETCH(long double, value);
    QFETCH(QString, expected);
    // The separator is passed as an argument here, so the result does not depend on the shared
    // setting.
    QCOMPARE(kel::floatToStr(value, u','), expected);
    // The negated value must give the same digits with just the sign changed, so ties round by
    // magnitude. A row for zero would not fit this check, since -0 is written without a sign.
    QCOMPARE(kel::floatToStr(-value, u','), (value < 0 ? expected.mid(1) : u'-' + expected));
}

// The texts have to be in the form floatToStr itself writes: 15 digits at most, no trailing zeros,
// E only where it would use it. A text such as 0,10 reads well but comes back as 0,1.
void TstNumbers::textSurvivesRoundTrip_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");

    const QChar comma(u',');
    const QChar point(u'.');

    QTest::newRow(", tenth") << comma << u"0,1"_s;
    QTest::newRow(", model figure") << comma << u"143,84"_s;
    QTest::newRow(", fifteen digits") << comma << u"999999999999999"_s;
    QTest::newRow(", fifteen digits scientific") << comma << u"9,99999999999999E-5"_s;
    QTest::newRow(", fifteen digit fraction") << comma << u"0,123456789012345"_s;
    QTest::newRow(", small scientific") << comma << u"1,5E-5"_s;
    QTest::newRow(", negative large") << comma << u"-2,5E300"_s;
    QTest::newRow(", near largest") << comma << u"1,18973149535723E4932"_s;
    // The text is cut to 15 digits, but neighbouring values here lie a whole 2^-16445 apart, so
    // reading it still lands on the same value.
    QTest::newRow(", smallest subnormal") << comma << u"3,64519953188247E-4951"_s;
    QTest::newRow(". tenth") << point << u"0.1"_s;
    QTest::newRow(". negative fraction") << point << u"-7.25"_s;
}

void TstNumbers::textSurvivesRoundTrip()
{
    QFETCH(QChar, separator);
    QFETCH(QString, text);
    kel::setDecimalSeparator(separator);
    QCOMPARE(kel::floatToStr(kel::strToFloat(text)), text);
}

// The first three columns follow the POSIX order of precedence: LC_ALL over LC_NUMERIC over LANG.
// The rows that set two of them pick locales with different separators, so taking the wrong one
// shows.
void TstNumbers::separatorReadFromLocale_data()
{
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcNumeric");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("separator");
    QTest::newRow("czech") << u"cs_CZ.UTF-8"_s << u""_s << u""_s << u","_s;
    QTest::newRow("english") << u"en_US.UTF-8"_s << u""_s << u""_s << u"."_s;
    QTest::newRow("german, no code set") << u"de_DE"_s << u""_s << u""_s << u","_s;
    QTest::newRow("C") << u"C"_s << u""_s << u""_s << u"."_s;
    QTest::newRow("numeric setting alone") << u""_s << u"cs_CZ.UTF-8"_s << u"en_US.UTF-8"_s << u","_s;
    QTest::newRow("all settings beat numeric") << u"en_GB.UTF-8"_s << u"cs_CZ.UTF-8"_s << u""_s << u"."_s;
    QTest::newRow("language only") << u""_s << u""_s << u"cs_CZ.UTF-8"_s << u","_s;
}

void TstNumbers::separatorReadFromLocale()
{
    QFETCH(QString, lcAll);
    QFETCH(QString, lcNumeric);
    QFETCH(QString, lang);
    QFETCH(QString, separator);
    // No row expects this mark, so a read that left the separator untouched would fail the
    // comparison.
    kel::setDecimalSeparator(u'#');
    {
        // The separator has to be read while this object is alive; the block ends its life before
        // the comparison, which may return early.
        const kel::test::LocaleSettings settings(lcAll, lcNumeric, lang);
        kel::readDecimalSeparatorFromLocale();
    }
    QCOMPARE(QString(kel::decimalSeparator()), separator);
}

void TstNumbers::independentOfProcessLocale()
{
    // Has to come before the first setlocale call below, or it would save a locale this test had
    // already changed.
    CLocaleGuard guard;

    // What the application does at start.
    std::setlocale(LC_ALL, "");
    kel::setDecimalSeparator(u',');
    KEL_COMPARE_EXTENDED(kel::strToFloat(u"2,75"_s), 2.75L);
    QCOMPARE(kel::floatToStr(2.75L), u"2,75"_s);
    kel::setDecimalSeparator(u'.');
    KEL_COMPARE_EXTENDED(kel::strToFloat(u"2.75"_s), 2.75L);
    QCOMPARE(kel::floatToStr(1e-300L), u"1E-300"_s);

    // A C locale whose decimal point is not '.' would make plain strtold read
    // "2.75" as 2; the conversions must not notice it.
    const char *const candidates[] = {"cs_CZ.UTF-8", "cs_CZ.utf8", "cs_CZ", "de_DE.UTF-8", "de_DE.utf8",
                                      "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8", "ru_RU.utf8"};
    const char *found = nullptr;
    for (const char *name : candidates) {
        // setlocale returns null for a locale that is not installed and changes nothing. A name
        // that is accepted may still use '.', so the decimal point is checked as well. On a match
        // the locale stays in force for the checks below.
        if (std::setlocale(LC_NUMERIC, name) && std::string(std::localeconv()->decimal_point) != ".") {
            found = name;
            break;
        }
    }
    // By now the checks under the environment's own locale have already run; the skip gives up
    // just the second half.
    if (!found)
        QSKIP("no installed locale with a decimal point other than '.'");

    // From here the C library's decimal point and the separator in use disagree, so a conversion
    // that leaned on the library's idea of the mark would stop at it or write the wrong one.
    kel::setDecimalSeparator(u'.');
    KEL_COMPARE_EXTENDED(kel::strToFloat(u"2.75"_s), 2.75L);
    KEL_COMPARE_EXTENDED(kel::strToFloat(u"144643.98522518749987"_s), 144643.98522518749987L);
    QCOMPARE(kel::floatToStr(1e-300L), u"1E-300"_s);
    QCOMPARE(kel::floatToStr(0x1p-16445L), u"3.64519953188247E-4951"_s);
    // Now the separator is a comma while the C locale still has a mark other than '.', so a
    // conversion that swapped marks on the assumption of a '.' in the C library would go wrong.
    kel::setDecimalSeparator(u',');
    KEL_COMPARE_EXTENDED(kel::strToFloat(u"2,75"_s), 2.75L);
    QCOMPARE(kel::floatToStr(2.0L / 3), u"0,666666666666667"_s);
}

// The guiless main sets up a QCoreApplication, so the test runs without a display. The moc include
// after it is needed because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TstNumbers)
#include "tst_numbers.moc"
