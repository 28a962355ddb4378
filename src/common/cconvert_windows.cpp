#include "common/cconvert.h"

#include <cstdlib>
#include <string>

namespace kel {

// MinGW-w64's strtold (gdtoa) rounds correctly into the 80-bit type and sets
// ERANGE as glibc does, but it takes the decimal point from the C library's
// locale, which a program or a test may switch to a comma one. A text
// without a point reads the same in every locale, so the digits after the
// point are moved into the exponent: "-0.125E3" becomes "-0125E0", the very
// same number, rounded once.
extern "C" long double __mingw_strtold(const char *, char **);

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Beyond this the value is zero or infinite whatever the digits; the bound
// keeps the shifted exponent far from overflowing.
constexpr long long exponentBound = 1000000000;

} // namespace

Extended cStrToExtended(const char *text)
{
    const char *p = text;
    while (isCSpace(*p))
        ++p;
    const char *sign = p;
    if (*p == '+' || *p == '-')
        ++p;
    // Hexadecimal, infinity, NaN and no number at all: nothing of the locale
    // matters there but the point of a hexadecimal fraction, which none of
    // our callers writes.
    if ((p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) || !(isDigit(*p) || (*p == '.' && isDigit(p[1]))))
        return __mingw_strtold(text, nullptr);

    std::string plain;
    plain.reserve(64);
    if (p != sign)
        plain += *sign;
    for (; isDigit(*p); ++p)
        plain += *p;
    long long fractionDigits = 0;
    if (*p == '.')
        for (++p; isDigit(*p); ++p, ++fractionDigits)
            plain += *p;

    long long exponent = 0;
    if (*p == 'e' || *p == 'E') {
        const char *q = p + 1;
        const bool negative = *q == '-';
        if (*q == '+' || *q == '-')
            ++q;
        if (isDigit(*q)) {
            for (; isDigit(*q); ++q)
                if (exponent < exponentBound)
                    exponent = exponent * 10 + (*q - '0');
            if (negative)
                exponent = -exponent;
        }
    }
    plain += 'E';
    plain += std::to_string(exponent - fractionDigits);
    return __mingw_strtold(plain.c_str(), nullptr);
}

} // namespace kel
