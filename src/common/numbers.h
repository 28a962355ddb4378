#pragma once

#include <QChar>
#include <QString>
#include <cstdint>
#include <limits>

namespace kel {

// Our extended type: x87 80-bit, 64-bit mantissa. Results must match that
// precision to the last bit, so refuse any other long double.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64, "long double must have a 64-bit mantissa");
static_assert(std::numeric_limits<Extended>::is_iec559, "long double must follow IEEE semantics");

// The conversions below, the checked arithmetic and every model function
// that computes set the x87 control word to the figures' 64 bits and
// rounding to nearest while they run (common/fpuguard.h), so they give the
// same figures whatever the caller's thread was left at.

// The value of a hexadecimal digit, either case; -1 for another unit.
constexpr int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Text to whole number: leading spaces, one sign, decimal digits in the
// 32-bit range, or "$", "x", "X", "0x", "0X" and up to eight hex digits read
// as all 32 bits. Throws Failure "'<text>' is not a valid integer value".
std::int32_t strToInt(const QString &text);

// Text to decimal number with the given decimal separator; the value is
// the correctly rounded Extended of the decimal. Throws Failure
// "'<text>' is not a valid floating point value".
Extended strToFloat(const QString &text, QChar decimalSeparator);

// The general number format: 15 significant digits after the two roundings,
// plain from 0.0001 up to 1E15, scientific outside, with the given
// separator.
QString floatToStr(Extended value, QChar decimalSeparator);

// The same under the process's separator, as the windows use them: the one
// the user's settings give, read at start-up and on their change. Code that
// may run on another thread, or for a table of its own convention, passes
// its separator instead.
Extended strToFloat(const QString &text);
QString floatToStr(Extended value);

// The decimal separator every conversion uses, both ways.
QChar decimalSeparator();
void setDecimalSeparator(QChar separator);
// Rereads the separator from the user's locale setting ("." when missing).
void readDecimalSeparatorFromLocale();

} // namespace kel
