#include "common/numbers.h"

#include "common/cconvert.h"
#include "common/failure.h"
#include "common/fpuguard.h"
#include "common/localesetting.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kel {

namespace {

// Stored as a plain code unit so that a conversion on another thread never
// sees a half-written value.
std::atomic<char16_t> g_separator{u'.'};

bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The powers of ten that Extended holds exactly (5^27 < 2^64).
constexpr int exactPowers = 27;
constexpr Extended powersOfTen[exactPowers + 1] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
    1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

[[noreturn]] void failInteger(const QString &text)
{
    // Concatenated, not arg(): the field's text may itself contain "%1".
    throw Failure(QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
}

[[noreturn]] void failFloat(const QString &text)
{
    throw Failure(QStringLiteral("'") + text + QStringLiteral("' is not a valid floating point value"));
}

Extended fromCText(const std::string &s) { return cStrToExtended(s.c_str()); }

// The long double nearest to 10^k, k >= 0: exact from the table up to
// 10^27; beyond, repeated multiplication would accumulate error, so let the
// C library round the decimal once.
Extended powerOfTen(int k)
{
    if (k <= exactPowers)
        return powersOfTen[k];
    return fromCText("1e" + std::to_string(k));
}

// The decimal digits of 5^m, for building 10^k * 2^-m as a decimal string.
std::string powerOfFiveDigits(int m)
{
    std::string digits = "1"; // least significant digit first
    for (int i = 0; i < m; ++i) {
        int carry = 0;
        for (char &d : digits) {
            const int v = (d - '0') * 5 + carry;
            d = static_cast<char>('0' + v % 10);
            carry = v / 10;
        }
        while (carry > 0) {
            digits.push_back(static_cast<char>('0' + carry % 10));
            carry /= 10;
        }
    }
    return std::string(digits.rbegin(), digits.rend());
}

// The powers past 10^4932 do not exist as long doubles, yet the smallest
// subnormals need them. Scaling x by 2^m is exact, and the nearest long
// double to 10^k * 2^-m carries the same 64-bit significand as the nearest
// to 10^k, so this product rounds exactly like x * P(k) would with an
// unbounded exponent.
constexpr int kSplitShift = 256;
constexpr int kLargestPlainPower = 4900;

// Made once at start-up: it never changes, and a conversion on any thread
// reads it.
const std::string fiveToTheShift = powerOfFiveDigits(kSplitShift);

Extended scaleUp(Extended x, int k)
{
    if (k <= kLargestPlainPower)
        return x * powerOfTen(k);
    // 10^k * 2^-m == 5^m * 10^(k-m)
    const Extended q = fromCText(fiveToTheShift + "e" + std::to_string(k - kSplitShift));
    return std::ldexp(x, kSplitShift) * q;
}

// x scaled by 10^(17 - e) in extended precision: for the right e, a value
// in [10^17, 10^18) before its rounding to an integer.
Extended scaled(Extended x, int e) { return (17 - e >= 0) ? scaleUp(x, 17 - e) : x / powerOfTen(e - 17); }

// 2^63, whose unit in the last place is 1: added to a value in [0, 2^63)
// under rounding to nearest, it leaves that value's nearest integer, ties
// to even, as the low bits of its significand. This is the rounding that
// nearbyint gives, without the library call and its saving and restoring
// of the floating-point environment.
constexpr Extended twoTo63 = 9223372036854775808.0L;

std::uint64_t nearestInteger(Extended y)
{
    Extended t = y + twoTo63;
    FpuGuard::pin(t);
    // The x87 format keeps its integer bit: the first eight bytes are the
    // whole significand, 2^63 + the integer.
    std::uint64_t significand = 0;
    std::memcpy(&significand, &t, sizeof significand);
    return significand - (std::uint64_t(1) << 63);
}

// The decimal exponent of a normal x, or one below it, from its binary
// exponent alone: floor(b * log10 2) for x in [2^b, 2^(b+1)). Only a first
// guess, which the scaling then confirms; a subnormal x has no stored
// exponent and takes the logarithm.
int decimalExponentGuess(Extended x)
{
    std::uint16_t signAndExponent = 0;
    std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char *>(&x) + 8, sizeof signAndExponent);
    const int biased = signAndExponent & 0x7FFF;
    if (biased == 0)
        return static_cast<int>(std::floor(std::log10(x)));
    const std::int64_t binary = biased - 16383;
    // log10 2 in 32-bit fixed point; the product's floor is exact enough
    // for a guess over the whole range.
    int e = static_cast<int>((binary * 1292913986LL) >> 32);
    // The power above, where it is exact, settles the guess in one compare.
    if (e + 1 >= 0 && e + 1 <= exactPowers && x >= powersOfTen[e + 1])
        ++e;
    return e;
}

// The digits '0'..'9' in pairs, for writing two at a time.
constexpr char digitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                              "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                              "8081828384858687888990919293949596979899";

} // namespace

std::int32_t strToInt(const QString &text)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *const end = p + text.size();

    while (p != end && *p == u' ')
        ++p;
    bool negative = false;
    if (p != end && (*p == u'+' || *p == u'-')) {
        negative = *p == u'-';
        ++p;
    }

    bool hex = false;
    if (p != end && (*p == u'$' || *p == u'x' || *p == u'X')) {
        hex = true;
        ++p;
    } else if (end - p >= 2 && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) {
        hex = true;
        p += 2;
    }

    if (p == end)
        failInteger(text);

    if (hex) {
        if (end - p > 8)
            failInteger(text);
        std::uint32_t value = 0;
        for (; p != end; ++p) {
            const int digit = hexDigitValue(*p);
            if (digit < 0)
                failInteger(text);
            value = (value << 4) | static_cast<std::uint32_t>(digit);
        }
        if (negative)
            value = 0u - value;
        return static_cast<std::int32_t>(value);
    }

    // Accumulated in 64 bits and stopped as soon as it leaves the 32-bit
    // range, so any number of digits is safe.
    constexpr std::int64_t limit = 2147483648LL;
    std::int64_t magnitude = 0;
    for (; p != end; ++p) {
        if (!isAsciiDigit(*p))
            failInteger(text);
        magnitude = magnitude * 10 + (*p - u'0');
        if (magnitude > limit)
            failInteger(text);
    }
    if (!negative && magnitude == limit)
        failInteger(text);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

Extended strToFloat(const QString &text) { return strToFloat(text, decimalSeparator()); }

Extended strToFloat(const QString &text, QChar decimalSeparator)
{
    const FpuGuard guard;
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *end = p + text.size();
    const char16_t separator = decimalSeparator.unicode();

    while (p != end && *p == u' ')
        ++p;
    while (end != p && end[-1] == u' ')
        --end;

    bool negative = false;
    if (p != end && (*p == u'+' || *p == u'-')) {
        negative = *p == u'-';
        ++p;
    }

    // The grammar is checked first and the digits only located, so the text
    // for the C library is built once, on the stack for ordinary lengths.
    const char16_t *intBegin = p;
    for (; p != end && isAsciiDigit(*p); ++p) {
    }
    const char16_t *intEnd = p;
    const char16_t *fracBegin = p;
    const char16_t *fracEnd = p;
    bool hasSeparator = false;
    if (p != end && *p == separator) {
        hasSeparator = true;
        fracBegin = ++p;
        for (; p != end && isAsciiDigit(*p); ++p) {
        }
        fracEnd = p;
    }
    if (intBegin == intEnd && fracBegin == fracEnd && !hasSeparator)
        failFloat(text);

    // Saturated far beyond anything that can matter, so that an absurdly long
    // exponent cannot overflow; the range checks below then decide it.
    constexpr std::int64_t exponentCap = 1000000000000000LL;
    std::int64_t exponent = 0;
    if (p != end && (*p == u'e' || *p == u'E')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == u'+' || *p == u'-')) {
            negativeExponent = *p == u'-';
            ++p;
        }
        for (; p != end && isAsciiDigit(*p); ++p) {
            if (exponent < exponentCap)
                exponent = exponent * 10 + (*p - u'0');
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (p != end)
        failFloat(text);

    const Extended zero = negative ? -0.0L : 0.0L;
    // The first significant digit, over the integer and fraction digits.
    std::int64_t leadingZeros = 0;
    const char16_t *firstDigit = intBegin;
    while (firstDigit != intEnd && *firstDigit == u'0') {
        ++firstDigit;
        ++leadingZeros;
    }
    const bool firstInInteger = firstDigit != intEnd;
    if (!firstInInteger) {
        firstDigit = fracBegin;
        while (firstDigit != fracEnd && *firstDigit == u'0') {
            ++firstDigit;
            ++leadingZeros;
        }
        if (firstDigit == fracEnd)
            return zero;
    }

    // Written as 0.ddd * 10^scientific with the leading zeros gone, the
    // decision for far-out exponents needs no conversion at all: 1E4940 is
    // past the largest value, 1E-4960 below half the smallest subnormal.
    const std::int64_t intDigits = intEnd - intBegin;
    const std::int64_t scientific = intDigits - leadingZeros + exponent;
    if (scientific > 4940)
        failFloat(text);
    if (scientific < -4960)
        return zero;

    // Up to 19 significant digits make a whole number that Extended holds
    // exactly; times or over an exact power of ten, one rounded operation
    // gives the nearest value, the very value the C library finds.
    // The significant digits, read as one whole number D, give the value
    // D * 10^power.
    const char16_t *fracFirst = firstInInteger ? fracBegin : firstDigit;
    const std::int64_t significant = (firstInInteger ? intEnd - firstDigit : 0) + (fracEnd - fracFirst);
    const std::int64_t power = exponent - (fracEnd - fracBegin);
    if (significant <= 19 && power >= -exactPowers && power <= exactPowers) {
        std::uint64_t digits = 0;
        if (firstInInteger)
            for (const char16_t *d = firstDigit; d != intEnd; ++d)
                digits = digits * 10 + (*d - u'0');
        for (const char16_t *d = fracFirst; d != fracEnd; ++d)
            digits = digits * 10 + (*d - u'0');
        Extended whole = static_cast<Extended>(digits);
        FpuGuard::pin(whole);
        Extended value = power >= 0 ? whole * powersOfTen[power] : whole / powersOfTen[-power];
        FpuGuard::pin(value);
        return negative ? -value : value;
    }

    // The same D * 10^power as a C text, without a decimal point: it reads
    // alike in every locale.
    const std::size_t needed = static_cast<std::size_t>(significant) + 32;
    char stackBuffer[256];
    std::string heapBuffer;
    char *c = stackBuffer;
    if (needed > sizeof stackBuffer) {
        heapBuffer.resize(needed);
        c = heapBuffer.data();
    }
    char *out = c;
    if (negative)
        *out++ = '-';
    if (firstInInteger)
        for (const char16_t *d = firstDigit; d != intEnd; ++d)
            *out++ = static_cast<char>(*d);
    for (const char16_t *d = fracFirst; d != fracEnd; ++d)
        *out++ = static_cast<char>(*d);
    *out++ = 'E';
    out = std::to_chars(out, c + needed - 1, power).ptr;
    *out = '\0';

    errno = 0;
    Extended value = cStrToExtended(c);
    FpuGuard::pin(value);
    if (errno == ERANGE && std::isinf(value))
        failFloat(text);
    // Underflow keeps what the conversion gave: 0 or the nearest subnormal.
    return value;
}

QString floatToStr(Extended value) { return floatToStr(value, decimalSeparator()); }

QString floatToStr(Extended value, QChar separator)
{
    const FpuGuard guard;
    // Every step depends on the value alone, so pinned it comes after the
    // guard; the text, in memory, is complete before the word goes back.
    FpuGuard::pin(value);
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");

    const Extended x = std::fabs(value);
    int e = decimalExponentGuess(x);

    // Eighteen digits first, then fifteen: the displayed figure is the
    // rounding of the 18-digit rounding, not of the exact binary value.
    // The exponent is the one whose scaling rounds into [10^17, 10^18).
    constexpr std::uint64_t low = 100000000000000000ULL;   // 10^17
    constexpr std::uint64_t high = 1000000000000000000ULL; // 10^18
    constexpr Extended highValue = 1000000000000000000.0L;
    std::uint64_t eighteen = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        Extended y = scaled(x, e);
        FpuGuard::pin(y);
        // Past 10^18 the rounding cannot come back below it (and past 2^63
        // the addition above would lose the units).
        if (y >= highValue) {
            ++e;
            continue;
        }
        eighteen = nearestInteger(y);
        if (eighteen >= high)
            ++e;
        else if (eighteen < low)
            --e;
        else
            break;
    }

    std::uint64_t fifteen = eighteen / 1000;
    if (eighteen % 1000 >= 500)
        ++fifteen;
    if (fifteen == 1000000000000000ULL) {
        fifteen = 100000000000000ULL;
        ++e;
    }

    // Fifteen digits exactly, since fifteen lies in [10^14, 10^15).
    char digits[16];
    {
        std::uint64_t rest = fifteen;
        digits[0] = static_cast<char>('0' + rest / 100000000000000ULL);
        rest %= 100000000000000ULL;
        for (int i = 13; i >= 1; i -= 2) {
            const auto pair = static_cast<unsigned>(rest % 100) * 2;
            rest /= 100;
            digits[i] = digitPairs[pair];
            digits[i + 1] = digitPairs[pair + 1];
        }
    }
    int n = 15;
    while (n > 1 && digits[n - 1] == '0')
        --n;

    // Longest: "-", 15 digits, the separator, "E-", four exponent digits;
    // or "-0," with three zeros and 15 digits.
    char16_t text[32];
    char16_t *p = text;
    if (value < 0)
        *p++ = u'-';
    const char16_t point = separator.unicode();
    if (e >= -4 && e <= 14) {
        if (e >= 0) {
            for (int i = 0; i <= e; ++i)
                *p++ = static_cast<char16_t>(i < n ? digits[i] : '0');
            if (n > e + 1) {
                *p++ = point;
                for (int i = e + 1; i < n; ++i)
                    *p++ = static_cast<char16_t>(digits[i]);
            }
        } else {
            *p++ = u'0';
            *p++ = point;
            for (int i = 0; i < -e - 1; ++i)
                *p++ = u'0';
            for (int i = 0; i < n; ++i)
                *p++ = static_cast<char16_t>(digits[i]);
        }
    } else {
        *p++ = static_cast<char16_t>(digits[0]);
        if (n > 1) {
            *p++ = point;
            for (int i = 1; i < n; ++i)
                *p++ = static_cast<char16_t>(digits[i]);
        }
        *p++ = u'E';
        if (e < 0)
            *p++ = u'-';
        char exponent[8];
        const char *const end = std::to_chars(exponent, exponent + sizeof exponent, std::abs(e)).ptr;
        for (const char *c = exponent; c != end; ++c)
            *p++ = static_cast<char16_t>(*c);
    }
    return QString(reinterpret_cast<const QChar *>(text), p - text);
}

QChar decimalSeparator() { return QChar(g_separator.load(std::memory_order_relaxed)); }

void setDecimalSeparator(QChar separator) { g_separator.store(separator.unicode(), std::memory_order_relaxed); }

void readDecimalSeparatorFromLocale()
{
    const QString point = userDecimalSeparatorSetting();
    setDecimalSeparator(point.isEmpty() ? QChar(u'.') : point.at(0));
}

} // namespace kel
