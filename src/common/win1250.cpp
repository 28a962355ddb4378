#include "common/win1250.h"

#include <array>

namespace kel {

namespace {

// Bytes 0x80..0xFF of the code page; 0 marks the five bytes it leaves
// undefined. 0x00..0x7F are ASCII.
constexpr std::array<char16_t, 128> upperHalf = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Byte of every UTF-16 code unit; 0 where the code page has none (U+0000
// itself is the only character that maps to byte 0). A flat table keeps the
// save of a long log at the speed of a plain copy. Made by the compiler from
// the one table above.
constexpr std::array<unsigned char, 0x10000> encodeTable = [] {
    std::array<unsigned char, 0x10000> t{};
    for (unsigned i = 1; i < 128; ++i)
        t[i] = static_cast<unsigned char>(i);
    for (unsigned i = 0; i < 128; ++i)
        if (upperHalf[i] != 0)
            t[upperHalf[i]] = static_cast<unsigned char>(0x80 + i);
    return t;
}();

bool fitsUnit(char16_t unit) { return unit == 0 || encodeTable[unit] != 0; }

} // namespace

bool fitsWindows1250(char32_t codePoint)
{
    return codePoint < 0x10000 && fitsUnit(static_cast<char16_t>(codePoint));
}

QString keepWindows1250(const QString &text)
{
    // Most text is already fine; avoid a copy then.
    bool clean = true;
    for (QChar c : text)
        if (!fitsUnit(c.unicode())) {
            clean = false;
            break;
        }
    if (clean)
        return text;

    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out.append(u'?'); // one mark for the whole character
            ++i;
        } else {
            out.append(fitsUnit(c.unicode()) ? c : QChar(u'?'));
        }
    }
    return out;
}

namespace {

// One pass; `out` has room for two bytes per unit (every unit a break).
template <bool lineBreaks>
char *encode(QStringView text, char *o)
{
    const auto &table = encodeTable;
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    while (p != end) {
        const char16_t unit = *p++;
        if (unit < 0x80) {
            *o++ = static_cast<char>(unit);
        } else if (lineBreaks && (unit == QChar::ParagraphSeparator || unit == QChar::LineSeparator)) {
            *o++ = '\r';
            *o++ = '\n';
        } else if (QChar::isHighSurrogate(unit) && p != end && QChar::isLowSurrogate(*p)) {
            *o++ = '?';
            ++p;
        } else {
            const unsigned char byte = table[unit];
            *o++ = byte != 0 ? static_cast<char>(byte) : '?';
        }
    }
    return o;
}

} // namespace

QByteArray toWindows1250(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    out.truncate(encode<false>(text, out.data()) - out.data());
    return out;
}

char *toWindows1250Lines(QStringView text, char *out) { return encode<true>(text, out); }

std::optional<QString> fromWindows1250(QByteArrayView bytes, qsizetype *badOffset)
{
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            o[i] = b;
            continue;
        }
        const char16_t u = upperHalf[b - 0x80];
        if (u == 0) {
            if (badOffset)
                *badOffset = i;
            return std::nullopt;
        }
        o[i] = u;
    }
    return out;
}

} // namespace kel
