/*
 * Quotes and encodes CSV fields, lines and whole tables. One route builds strings and encodes each
 * finished line; the other writes a single field as UTF-8 directly into a byte buffer and hands
 * back those it cannot encode. Both share one test for the characters that force quotes.
 */
#include "batch/io/csvwriter.h"

#include "common/win1250.h"

namespace kel::batch {

namespace {

bool needsQuotes(char16_t u, char16_t separator) { return u == separator || u == u'"' || u == u'\n' || u == u'\r'; }

QByteArray encoded(const QString &text, CsvEncoding encoding)
{
    return encoding == CsvEncoding::Utf8 ? text.toUtf8() : toWindows1250(keepWindows1250(text));
}

} // namespace

QString csvField(const QString &text, QChar separator)
{
    bool plain = true;
    for (const QChar ch : text)
        if (needsQuotes(ch.unicode(), separator.unicode())) {
            plain = false;
            break;
        }
    if (plain)
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer ones go on: a"b becomes "a""b".
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Puts an apostrophe before a text whose first character could make a spreadsheet read it as a
// formula: =A1 becomes '=A1. A null result means the text can be used as it is. Quoting comes
// afterwards, so the apostrophe lands inside the quotes.
QString inertText(QStringView text)
{
    if (text.isEmpty())
        return {};
    switch (text.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return QString(u'\'').append(text);
    default:
        return {};
    }
}

bool putCsvField(ByteBuffer &bytes, QStringView text, char16_t separator)
{
    // Three bytes cover any unit, a doubled quote needs two, and the extra two are the outer
    // quotes.
    char *const start = bytes.room(text.size() * 3 + 2);
    char *p = start;
    bool quote = false;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (needsQuotes(u, separator)) {
            quote = true;
            break;
        }
        // Half of a surrogate pair has no UTF-8 form of its own, so the caller must encode the
        // text whole.
        if (QChar::isSurrogate(u))
            return false;
        p = putUtf8(p, u);
    }
    if (quote) {
        // Nothing is committed yet, so the second pass simply overwrites the first, which stopped
        // at the character needing quotes.
        p = start;
        *p++ = '"';
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (QChar::isSurrogate(u))
                return false;
            if (u == u'"')
                *p++ = '"';
            p = putUtf8(p, u);
        }
        *p++ = '"';
    }
    bytes.commit(p);
    return true;
}

QByteArray csvLine(const QStringList &fields, QChar separator, CsvEncoding encoding, QStringView lineEnd)
{
    QString text;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            text += separator;
        text += csvField(fields[i], separator);
    }
    text += lineEnd;
    return encoded(text, encoding);
}

QByteArray csvTable(const QStringList &header, qsizetype records,
                    const std::function<const QStringList &(qsizetype)> &record, QChar separator,
                    CsvEncoding encoding, bool bom, QStringView lineEnd)
{
    // The mark is written only for UTF-8, whatever bom says; with no records the table is just its
    // header line.
    QByteArray bytes = encoding == CsvEncoding::Utf8 && bom ? QByteArrayLiteral("\xEF\xBB\xBF") : QByteArray();
    bytes += csvLine(header, separator, encoding, lineEnd);
    for (qsizetype i = 0; i < records; ++i)
        bytes += csvLine(record(i), separator, encoding, lineEnd);
    return bytes;
}

} // namespace kel::batch
