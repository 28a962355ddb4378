#include "batch/io/xml.h"

namespace kel::batch {

namespace {

// The rule, for one unit: its entity, its "_xHHHH_" form (in hex), or
// nothing when it stands as it is.
struct Escape {
    const char *entity = nullptr;
    bool hex = false;
};

Escape escapeOf(char16_t u)
{
    switch (u) {
    case u'&':
        return {"&amp;"};
    case u'<':
        return {"&lt;"};
    case u'>':
        return {"&gt;"};
    case u'"':
        return {"&quot;"};
    default:
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            return {nullptr, true};
        return {};
    }
}

constexpr char hexDigits[] = "0123456789ABCDEF";

template <typename Put>
void escapeInto(QStringView text, Put &&put)
{
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        const Escape e = escapeOf(u);
        if (e.entity) {
            put.literal(e.entity);
        } else if (e.hex) {
            char code[8] = {'_', 'x', hexDigits[(u >> 12) & 0xF], hexDigits[(u >> 8) & 0xF],
                            hexDigits[(u >> 4) & 0xF], hexDigits[u & 0xF], '_', 0};
            put.literal(code);
        } else {
            put.unit(ch);
        }
    }
}

bool hasSurrogates(QStringView text)
{
    for (const QChar ch : text)
        if (ch.isSurrogate())
            return true;
    return false;
}

} // namespace

QString xmlEscaped(QStringView text)
{
    struct {
        QString out;
        void literal(const char *s) { out += QLatin1String(s); }
        void unit(QChar c) { out += c; }
    } put;
    put.out.reserve(text.size() + 8);
    escapeInto(text, put);
    return put.out;
}

void XmlWriter::text(QStringView text)
{
    // A text with surrogates goes through Qt's conversion, so a pair
    // becomes its four bytes and a lone one comes out as it always has.
    if (hasSurrogates(text)) {
        bytes_.append(xmlEscaped(text).toUtf8());
        return;
    }
    // The longest escape, _xHHHH_, is seven bytes for one unit.
    struct {
        char *p;
        void literal(const char *s) { p = putLiteral(p, s); }
        void unit(QChar c) { p = putUtf8(p, c.unicode()); }
    } put{bytes_.room(text.size() * 7)};
    escapeInto(text, put);
    bytes_.commit(put.p);
}

void XmlWriter::attribute(const char *name, QStringView value)
{
    bytes_.append(" ");
    bytes_.append(QByteArrayView(name));
    bytes_.append("=\"");
    text(value);
    bytes_.append("\"");
}

} // namespace kel::batch
