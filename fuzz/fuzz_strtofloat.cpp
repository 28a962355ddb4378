// Text to decimal number under both decimal separators, against a reference
// written from the rule that hands a normalised text to the C library's
// correctly rounded strtold_l: the value must match to the last bit (sign of
// zero included), and a text must fail exactly when the rule says so.

#include "common/numbers.h"
#include "fuzz_support.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <optional>
#include <string>

namespace {

locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// Spaces trimmed at both ends, one sign, digits, the separator and more
// digits, an exponent whose digits may be missing; a lone separator is 0.
std::optional<long double> reference(const QString &text, QChar separator)
{
    qsizetype i = 0;
    qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    while (n > i && text[n - 1] == u' ')
        --n;
    std::string c;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        c.push_back(static_cast<char>(text[i++].unicode()));
    std::string intPart, fracPart, expPart;
    while (i < n && isDigit(text[i]))
        intPart.push_back(static_cast<char>(text[i++].unicode()));
    bool separatorSeen = false;
    if (i < n && text[i] == separator) {
        separatorSeen = true;
        ++i;
        while (i < n && isDigit(text[i]))
            fracPart.push_back(static_cast<char>(text[i++].unicode()));
    }
    if (intPart.empty() && fracPart.empty() && !separatorSeen)
        return std::nullopt;
    std::string expSign;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            expSign.push_back(static_cast<char>(text[i++].unicode()));
        while (i < n && isDigit(text[i]))
            expPart.push_back(static_cast<char>(text[i++].unicode()));
    }
    if (i != n)
        return std::nullopt;
    c += (intPart.empty() ? std::string("0") : intPart) + "." + (fracPart.empty() ? std::string("0") : fracPart) +
         "e" + expSign + (expPart.empty() ? std::string("0") : expPart);
    errno = 0;
    char *end = nullptr;
    const long double v = strtold_l(c.c_str(), &end, cLocale());
    if (*end != '\0')
        kel::fuzz::finding("reference did not read its own text", text, QString::fromStdString(c));
    if (std::isinf(v))
        return std::nullopt; // beyond the extended range
    return v;
}

void check(const QString &text, QChar separator)
{
    kel::setDecimalSeparator(separator);
    const QString expectedFailure = QStringLiteral("'") + text + QStringLiteral("' is not a valid floating point value");
    long double got = 0;
    const bool ok = kel::fuzz::converts([&] { got = kel::strToFloat(text); }, text, expectedFailure);
    const std::optional<long double> want = reference(text, separator);
    const QString where = QStringLiteral(" (separator '") + separator + QStringLiteral("')");

    if (ok != want.has_value())
        kel::fuzz::finding(ok ? "accepted a text the rule refuses" : "refused a text the rule accepts", text,
                           where);
    if (ok && (std::isnan(got) || got != *want || std::signbit(got) != std::signbit(*want))) {
        char a[64], b[64];
        std::snprintf(a, sizeof a, "%.21Lg", got);
        std::snprintf(b, sizeof b, "%.21Lg", *want);
        kel::fuzz::finding("wrong value", text,
                           QStringLiteral("got %1, want %2").arg(QLatin1String(a), QLatin1String(b)) + where);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    check(text, QChar(u','));
    check(text, QChar(u'.'));
    return 0;
}
