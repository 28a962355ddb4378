// The general number format under both decimal separators, and the same
// texts and values whatever x87 control word the caller left. Values come from
// the input twice over: the text read by strToFloat, and (for inputs of ten
// bytes or more) the first ten bytes taken as an extended bit pattern, so
// that subnormals, infinities and NaN are reached as well.
//
// What the two roundings guarantee: the 18-digit rounding is off by at most
// half a unit of the 18th digit (5e-18 of the value), the 15-digit cut by at
// most half a unit of the 15th (5e-15 of the value, worst for a leading 1),
// the extended scaling and the read back by a few units of 2^-64 (~1e-19).
// So a formatted value reads back within 5.006e-15 of itself, plus one
// smallest subnormal for values that the subnormal grid itself rounds. And
// formatting what was read back gives the same text again: that value lies
// within 2^-64 of the 15-digit decimal, far inside half an 18th digit.

#include "common/numbers.h"
#include "fuzz_support.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr long double kBound = 5.006e-15L;

QString shown(long double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.21Lg", v);
    return QLatin1String(buf);
}

// Digits, one separator, "E" and an exponent: the text's shape alone.
void checkShape(const QString &s, QChar separator, long double v)
{
    const QChar other = separator == u',' ? QChar(u'.') : QChar(u',');
    if (s.contains(other))
        kel::fuzz::finding("the other separator in the text", s, shown(v));
    QString mantissa = s;
    if (mantissa.startsWith(u'-'))
        mantissa.remove(0, 1);
    const qsizetype e = mantissa.indexOf(u'E');
    if (e >= 0)
        mantissa.truncate(e);
    int significant = 0;
    bool leading = true;
    for (QChar c : mantissa) {
        if (c == separator)
            continue;
        if (c.unicode() < u'0' || c.unicode() > u'9')
            kel::fuzz::finding("not a digit in the text", s, shown(v));
        if (leading && c == u'0')
            continue;
        leading = false;
        ++significant;
    }
    if (mantissa.contains(separator) && significant > 15)
        kel::fuzz::finding("more than 15 significant digits", s, shown(v));
    if (mantissa.contains(separator) && (mantissa.endsWith(u'0') || mantissa.endsWith(separator)))
        kel::fuzz::finding("trailing zero or separator", s, shown(v));
}

void checkValue(long double v, QChar separator, std::uint16_t foreignWord)
{
    kel::setDecimalSeparator(separator);
    const QString s = kel::floatToStr(v);
    const QString foreign = kel::fuzz::underControlWord(foreignWord, s, [&] { return kel::floatToStr(v); });
    if (foreign != s)
        kel::fuzz::finding("the text depends on the x87 control word", s, foreign);

    if (std::isnan(v)) {
        if (s != QStringLiteral("NAN"))
            kel::fuzz::finding("NaN not shown as NAN", s);
        return;
    }
    if (std::isinf(v)) {
        if (s != (v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF")))
            kel::fuzz::finding("infinity shown wrongly", s);
        return;
    }
    checkShape(s, separator, v);

    long double back = 0;
    const QString expectedFailure = QStringLiteral("'") + s + QStringLiteral("' is not a valid floating point value");
    if (!kel::fuzz::converts([&] { back = kel::strToFloat(s); }, s, expectedFailure))
        kel::fuzz::finding("formatted text does not read back", s, shown(v));

    const long double tolerance = kBound * std::fabs(v) + std::numeric_limits<long double>::denorm_min();
    if (!(std::fabs(back - v) <= tolerance))
        kel::fuzz::finding("read back beyond 15 digits", s,
                           QStringLiteral("value %1, read back %2").arg(shown(v), shown(back)));

    if (std::fabs(v) >= LDBL_MIN) {
        const QString again = kel::floatToStr(back);
        if (again != s)
            kel::fuzz::finding("formatting the read-back value changed the text", s, again);
    }
}

// Any ten bytes, made a valid encoding: the explicit integer bit set exactly
// when the exponent is not zero (the x87 would treat the rest as invalid
// operands, which no arithmetic of ours can produce).
long double fromBits(const std::uint8_t *data)
{
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, data, 10);
    const unsigned exponent = (bytes[8] | (bytes[9] << 8)) & 0x7fffu;
    if (exponent != 0)
        bytes[7] |= 0x80;
    else
        bytes[7] &= 0x7f;
    long double v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::uint16_t foreignWord = kel::fuzz::foreignControlWord(size);
    for (QChar separator : {QChar(u','), QChar(u'.')}) {
        kel::setDecimalSeparator(separator);
        long double parsed = 0;
        long double foreign = 0;
        const QString expectedFailure =
            QStringLiteral("'") + text + QStringLiteral("' is not a valid floating point value");
        const bool converted = kel::fuzz::converts([&] { parsed = kel::strToFloat(text); }, text, expectedFailure);
        const bool convertedForeign = kel::fuzz::converts(
            [&] { foreign = kel::fuzz::underControlWord(foreignWord, text, [&] { return kel::strToFloat(text); }); },
            text, expectedFailure);
        if (converted != convertedForeign || (converted && std::memcmp(&foreign, &parsed, 10) != 0))
            kel::fuzz::finding("the reading depends on the x87 control word", text,
                               QStringLiteral("%1 and %2").arg(shown(parsed), shown(foreign)));
        if (converted)
            checkValue(parsed, separator, foreignWord);
        if (size >= 10)
            checkValue(fromBits(data), separator, foreignWord);
    }
    return 0;
}
