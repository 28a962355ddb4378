/*
 * Pins down the arithmetic helpers in kel: which operations fail and with what message, and which
 * odd results must pass quietly. Most tests are tables, where a _data slot lists operands with the
 * expected value or failure text and the slot of the same name runs once per row. failureText runs
 * a lambda and gives back the failure's text, or an empty string if nothing was thrown, so one
 * column can describe both outcomes. The conversions to integers and to double are tested at the
 * edges of their ranges, and the 32-bit helpers on results that wrap.
 */
#include "modelsupport.h"
#include "common/arith.h"
#include "common/failure.h"

#include <QTest>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

using namespace Qt::StringLiterals;

// Needed for long double columns, since QtTest stores table cells as QVariant.
Q_DECLARE_METATYPE(long double)

namespace {

using kel::test::failureText;

QByteArray describe(long double v) { return kel::test::describeExtended(v); }

// Maps the operator column to the checked function, so one table can cover four operations. A
// character other than +, - or * divides.
long double apply(QChar op, long double a, long double b)
{
    switch (op.unicode()) {
    case u'+':
        return kel::checkedAdd(a, b);
    case u'-':
        return kel::checkedSub(a, b);
    case u'*':
        return kel::checkedMul(a, b);
    default:
        return kel::checkedDiv(a, b);
    }
}

constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
// The first whole number above the qint64 range. As a power of two it is held exactly, so the
// limit rows below don't depend on rounding.
constexpr long double kTwo63 = 9223372036854775808.0L;

} // namespace

class TstArith : public QObject {
    Q_OBJECT

private slots:
    void checkedFailures_data();
    void checkedFailures();
    void checkedResults_data();
    void checkedResults();
    void extKeepsFormulaOrder();

    void truncToInt64_data();
    void truncToInt64();
    void ceil32_data();
    void ceil32();
    void ceil64_data();
    void ceil64();
    void toDouble_data();
    void toDouble();

    void wrap32_data();
    void wrap32();
};

// Separates the three failure kinds: a nonzero number over zero, an operation with no defined
// result, and finite operands whose result is out of range.
void TstArith::checkedFailures_data()
{
    QTest::addColumn<QChar>("op");
    QTest::addColumn<long double>("a");
    QTest::addColumn<long double>("b");
    QTest::addColumn<QString>("message");

    using namespace kel::failure_text;
    QTest::newRow("1/0") << QChar(u'/') << 1.0L << 0.0L << divisionByZero;
    // The sign of the zero makes no difference to the message.
    QTest::newRow("-1/-0") << QChar(u'/') << -1.0L << -0.0L << divisionByZero;
    // Zero over zero counts as an invalid operation and not as a division by zero, so a zero
    // divisor alone doesn't decide the message.
    QTest::newRow("0/0") << QChar(u'/') << 0.0L << 0.0L << invalidOperation;
    // An infinite operand is no failure by itself, as checkedResults shows with inf + 1. These
    // rows fail because the two operands together have no defined result.
    QTest::newRow("inf-inf") << QChar(u'-') << kInf << kInf << invalidOperation;
    QTest::newRow("inf+-inf") << QChar(u'+') << kInf << -kInf << invalidOperation;
    QTest::newRow("0*inf") << QChar(u'*') << 0.0L << kInf << invalidOperation;
    QTest::newRow("inf/inf") << QChar(u'/') << kInf << kInf << invalidOperation;
    QTest::newRow("multiply overflow") << QChar(u'*') << 1e4000L << 1e4000L << overflow;
    QTest::newRow("add overflow") << QChar(u'+') << LDBL_MAX << LDBL_MAX << overflow;
    QTest::newRow("subtract overflow") << QChar(u'-') << -LDBL_MAX << LDBL_MAX << overflow;
    // Dividing by 0.5 doubles the largest value, so a division can overflow without a zero
    // divisor.
    QTest::newRow("divide overflow") << QChar(u'/') << LDBL_MAX << 0.5L << overflow;
}

void TstArith::checkedFailures()
{
    QFETCH(QChar, op);
    QFETCH(long double, a);
    QFETCH(long double, b);
    QFETCH(QString, message);
    QCOMPARE(failureText([&] { apply(op, a, b); }), message);
}

// Results that must come through without a failure, bit for bit.
void TstArith::checkedResults_data()
{
    QTest::addColumn<QChar>("op");
    QTest::addColumn<long double>("a");
    QTest::addColumn<long double>("b");
    QTest::addColumn<long double>("expected");

    // The exact product 1E-8000 lies far below the smallest subnormal, about 3.6E-4951. Underflow
    // must give 0 without a failure.
    QTest::newRow("underflow to zero") << QChar(u'*') << 1e-4000L << 1e-4000L << 0.0L;
    // LDBL_MIN is 2^-16382, so dividing by 1024 = 2^10 gives 2^-16392, a subnormal that is still
    // exact.
    QTest::newRow("underflow to subnormal") << QChar(u'/') << LDBL_MIN << 1024.0L << 0x1p-16392L;
    // Half of the smallest subnormal lies midway between it and 0, and ties to even picks 0.
    QTest::newRow("smallest subnormal halved") << QChar(u'*') << 0x1p-16445L << 0.5L << 0.0L;
    QTest::newRow("nan operand passed on") << QChar(u'+') << kNaN << 1.0L << kNaN;
    QTest::newRow("infinite operand") << QChar(u'+') << kInf << 1.0L << kInf;
    QTest::newRow("finite by infinity") << QChar(u'/') << 1.0L << kInf << 0.0L;
    QTest::newRow("largest stays finite") << QChar(u'*') << LDBL_MAX << 1.0L << LDBL_MAX;
    QTest::newRow("plain division") << QChar(u'/') << 2.0L << 3.0L << 2.0L / 3;
}

void TstArith::checkedResults()
{
    QFETCH(QChar, op);
    QFETCH(long double, a);
    QFETCH(long double, b);
    QFETCH(long double, expected);
    long double result = 0;
    QCOMPARE(failureText([&] { result = apply(op, a, b); }), QString());
    // NaN never equals itself, so a NaN result needs its own test to match a NaN expectation.
    const bool same = result == expected || (std::isnan(result) && std::isnan(expected));
    QVERIFY2(same, ("got " + describe(result) + ", expected " + describe(expected)).constData());
}

// Ext has to give the same last bit as the plain formula, so its operators must neither regroup
// nor round differently. The terms here are 45000 + 45600 + (33000 - 20240), and a thousandth of
// that is about 103.36.
void TstArith::extKeepsFormulaOrder()
{
    // volatile makes the program read the operands at run time, so the plain formula isn't folded
    // into a constant during compilation.
    volatile long double a = 600, b = 400;
    const long double plain = (a * 2.5L * 30 + b * 3.8L * 30 + (a * 2.5L * 22 - b * 2.3L * 22)) / 1000;
    const kel::Ext ea = a, eb = b;
    const kel::Ext checked = (ea * 2.5L * 30 + eb * 3.8L * 30 + (ea * 2.5L * 22 - eb * 2.3L * 22)) / 1000;
    QVERIFY2(checked.value() == plain, describe(checked.value()).constData());
    QCOMPARE(kel::Ext::fromInt(-7).value(), -7.0L);
    // The operators of Ext report the same failures as the checked functions.
    QCOMPARE(failureText([&] { (void)(kel::Ext(1.0L) / kel::Ext(0.0L)); }), kel::failure_text::divisionByZero);
    QCOMPARE(failureText([&] { (void)(kel::Ext(LDBL_MAX) * 2); }), kel::failure_text::overflow);
}

// Truncation goes toward zero, and a value at or beyond 2^63 in size, or one that is no number, is
// an invalid operation. The 0 in failing rows is a filler that truncToInt64 never compares.
void TstArith::truncToInt64_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<QString>("message");

    const QString ok;
    const QString invalid = kel::failure_text::invalidOperation;
    QTest::newRow("positive fraction") << 1.9L << qint64(1) << ok;
    QTest::newRow("negative fraction") << -1.9L << qint64(-1) << ok;
    QTest::newRow("below one") << -0.5L << qint64(0) << ok;
    // 2^63 - 1024 is 9223372036854774784, the nearest double below 2^63, and it must convert
    // exactly.
    QTest::newRow("largest below 2^63") << kTwo63 - 1024 << qint64(9223372036854774784LL) << ok;
    QTest::newRow("negative largest below 2^63") << -(kTwo63 - 1024) << qint64(-9223372036854774784LL) << ok;
    QTest::newRow("2^63") << kTwo63 << qint64(0) << invalid;
    // -2^63 would fit a qint64, yet it is rejected just like +2^63. Code calling this can't expect
    // the smallest qint64 back.
    QTest::newRow("-2^63") << -kTwo63 << qint64(0) << invalid;
    QTest::newRow("nan") << kNaN << qint64(0) << invalid;
    QTest::newRow("infinity") << kInf << qint64(0) << invalid;
    QTest::newRow("negative infinity") << -kInf << qint64(0) << invalid;
}

void TstArith::truncToInt64()
{
    QFETCH(long double, value);
    QFETCH(qint64, expected);
    QFETCH(QString, message);
    qint64 result = 0;
    QCOMPARE(failureText([&] { result = kel::truncToInt64(value); }), message);
    // After an expected failure the lambda never assigned result, so there is no value to compare.
    if (message.isEmpty())
        QCOMPARE(result, expected);
}

// The ceiling is taken first and then cut to its low 32 bits, so large values wrap instead of
// failing.
void TstArith::ceil32_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("just above one") << 1.0001L << 2;
    QTest::newRow("whole") << 1.0L << 1;
    QTest::newRow("zero") << 0.0L << 0;
    // A ceiling moves toward positive infinity: -1.5 becomes -1, and -0.25 in the next row becomes
    // 0.
    QTest::newRow("negative fraction") << -1.5L << -1;
    QTest::newRow("small negative") << -0.25L << 0;
    // The ceiling is 4294967297, which is 2^32 + 1, and the low 32 bits leave 1.
    QTest::newRow("wraps past 2^32") << 4294967296.5L << 1;
    QTest::newRow("2^31 wraps to smallest") << 2147483648.0L << int(-2147483647 - 1);
    // The value itself is below 2^31, but its ceiling is 2^31, which wraps to the smallest int.
    QTest::newRow("fraction below 2^31 wraps") << 2147483647.5L << int(-2147483647 - 1);
}

void TstArith::ceil32()
{
    QFETCH(long double, value);
    QFETCH(int, expected);
    QCOMPARE(kel::ceil32(value), expected);
}

// The same rounding as ceil32 but without the wrap: 4294967296.5 gives 4294967297 here and 1
// there. The range is judged on the ceiling and not on the input, which is why a value half below
// 2^63 fails.
void TstArith::ceil64_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<QString>("message");

    const QString ok;
    QTest::newRow("no wrap past 2^32") << 4294967296.5L << qint64(4294967297LL) << ok;
    QTest::newRow("just above one") << 1.0001L << qint64(2) << ok;
    QTest::newRow("whole") << 1.0L << qint64(1) << ok;
    QTest::newRow("negative fraction") << -1.5L << qint64(-1) << ok;
    QTest::newRow("largest below 2^63") << kTwo63 - 1024 << qint64(9223372036854774784LL) << ok;
    QTest::newRow("2^63") << kTwo63 << qint64(0) << kel::failure_text::invalidOperation;
    // An extended value whose ceiling is 2^63 itself.
    QTest::newRow("half below 2^63") << kTwo63 - 0.5L << qint64(0) << kel::failure_text::invalidOperation;
}

void TstArith::ceil64()
{
    QFETCH(long double, value);
    QFETCH(qint64, expected);
    QFETCH(QString, message);
    qint64 result = 0;
    QCOMPARE(failureText([&] { result = kel::ceil64(value); }), message);
    if (message.isEmpty())
        QCOMPARE(result, expected);
}

void TstArith::toDouble_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("message");

    const QString ok;
    const QString overflow = kel::failure_text::overflow;
    // The last double's ulp is 2^971: up to half of it rounds back down,
    // the exact half rounds to even, which here is infinity.
    QTest::newRow("rounds to nearest") << 0.1L << 0.1 << ok;
    QTest::newRow("largest double") << static_cast<long double>(DBL_MAX) << DBL_MAX << ok;
    // 2^969 is a quarter of the last ulp, so the sum rounds down to DBL_MAX; the next row adds
    // 2^970, exactly half, and overflows.
    QTest::newRow("rounds back to largest") << static_cast<long double>(DBL_MAX) + 0x1p969L << DBL_MAX << ok;
    QTest::newRow("midpoint past largest") << static_cast<long double>(DBL_MAX) + 0x1p970L << 0.0 << overflow;
    QTest::newRow("overflow") << 1e400L << 0.0 << overflow;
    QTest::newRow("negative overflow") << -1e400L << 0.0 << overflow;
    // The smallest double is about 4.9E-324, so 1E-400 becomes 0, and that is not a failure.
    QTest::newRow("underflow to zero") << 1e-400L << 0.0 << ok;
    // Overflow means a finite value that became infinite. An input that is already infinite
    // converts unchanged.
    QTest::newRow("infinity passes") << kInf << std::numeric_limits<double>::infinity() << ok;
}

void TstArith::toDouble()
{
    QFETCH(long double, value);
    QFETCH(double, expected);
    QFETCH(QString, message);
    double result = 0;
    QCOMPARE(failureText([&] { result = kel::toDouble(value); }), message);
    if (message.isEmpty())
        QCOMPARE(result, expected);
}

// Both helpers keep the low 32 bits of the exact result, read as a signed number.
void TstArith::wrap32_data()
{
    QTest::addColumn<QChar>("op");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("expected");

    // Written as a subtraction because 2147483648 doesn't fit an int, so negating that literal
    // would not give an int constant.
    constexpr int min = -2147483647 - 1;
    constexpr int max = 2147483647;
    QTest::newRow("mul plain") << QChar(u'*') << -7 << 6 << -42;
    // 50000 * 50000 is 2500000000, and taking away 2^32 = 4294967296 leaves -1794967296.
    QTest::newRow("mul wraps") << QChar(u'*') << 50000 << 50000 << -1794967296;
    QTest::newRow("mul to smallest") << QChar(u'*') << 65536 << 32768 << min;
    // The exact product is 2^31, one more than the largest int, so it wraps back to the smallest.
    QTest::newRow("mul smallest by -1") << QChar(u'*') << min << -1 << min;
    QTest::newRow("add plain") << QChar(u'+') << 2 << -3 << -1;
    QTest::newRow("add wraps up") << QChar(u'+') << max << 1 << min;
    QTest::newRow("add wraps down") << QChar(u'+') << min << -1 << max;
}

void TstArith::wrap32()
{
    QFETCH(QChar, op);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, expected);
    // Any operator other than * is taken as an addition, so a new operation in the table needs its
    // own branch here.
    QCOMPARE(op == u'*' ? kel::wrapMul32(a, b) : kel::wrapAdd32(a, b), expected);
}

QTEST_GUILESS_MAIN(TstArith)
#include "tst_arith.moc"
