// Text to whole number, against a reference written straight from the rule:
// leading spaces, one sign, then decimal digits in the 32-bit range, or "$",
// "x", "X", "0x", "0X" and one to eight hex digits read as all 32 bits.

#include "common/numbers.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

// Gives -1 for a character that is no digit in the given base, which makes reference() refuse the
// text. Letters count in base 16 alone: "f" is 15 there and -1 in base 10.
int digitValue(char16_t c, int base)
{
    int v = -1;
    if (c >= u'0' && c <= u'9')
        v = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
        v = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
        v = c - u'A' + 10;
    return v;
}

// An empty result means the text must fail to convert. Trailing spaces are not skipped, so "5 " is
// refused at the space.
std::optional<std::int32_t> reference(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int base = 10;
    const QStringView rest = QStringView(text).mid(i);
    // The sign is already consumed, so "-0x10" is read as hex too. A leading 0 without x stays an
    // ordinary decimal digit.
    if (rest.startsWith(u"0x") || rest.startsWith(u"0X")) {
        base = 16;
        i += 2;
    } else if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X')) {
        base = 16;
        i += 1;
    }
    const qsizetype digits = n - i;
    // Leading zeros count towards the eight: "$000000001" is refused, while a decimal text may
    // have any number of them.
    if (digits == 0 || (base == 16 && digits > 8))
        return std::nullopt;
    // Wide enough for any accepted text; longer decimal texts stop early.
    unsigned __int128 value = 0;
    for (; i < n; ++i) {
        const int d = digitValue(text[i].unicode(), base);
        if (d < 0)
            return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        // Tested after each digit, so value cannot grow far beyond 32 bits. 2147483648 itself
        // passes here because it is valid after a minus sign; without one it is refused below.
        if (base == 10 && value > 2147483648u)
            return std::nullopt;
    }
    if (base == 16) {
        // Negation wraps modulo 2^32: "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1.
        const auto bits = static_cast<std::uint32_t>(value);
        return static_cast<std::int32_t>(negative ? 0u - bits : bits);
    }
    if (!negative && value == 2147483648u)
        return std::nullopt;
    // 64 bits hold 2147483648, so negating it for "-2147483648" does not overflow.
    const auto magnitude = static_cast<std::int64_t>(value);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString expectedFailure = QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value");

    std::int32_t got = 0;
    const bool ok = kel::fuzz::converts([&] { got = kel::strToInt(text); }, text, expectedFailure);
    const std::optional<std::int32_t> want = reference(text);

    // finding() aborts, so beyond this point both sides agree on success. When only the conversion
    // failed, want holds the value printed here.
    if (ok != want.has_value())
        kel::fuzz::finding(ok ? "accepted a text the rule refuses" : "refused a text the rule accepts", text,
                           ok ? QString::number(got) : QString::number(*want));
    if (ok && got != *want)
        kel::fuzz::finding("wrong value", text,
                           QStringLiteral("got %1, want %2").arg(got).arg(*want));
    return 0;
}
