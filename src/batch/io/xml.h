#pragma once

#include "batch/io/bytebuffer.h"

#include <QString>
#include <QStringView>

namespace kel::batch {

// The one XML writer of the workbooks: text and attribute values escaped by
// one rule, as UTF-8 into a byte buffer. The rule: "&", "<", ">" and '"'
// as entities; the characters XML cannot hold (controls other than tab and
// the line breaks, U+FFFE, U+FFFF) the way spreadsheets write them,
// "_xHHHH_" with upper-case digits; everything else as it is.
class XmlWriter {
public:
    // Markup, written as it is.
    void raw(QByteArrayView markup) { bytes_.append(markup); }
    template <std::size_t N>
    void raw(const char (&literal)[N])
    {
        bytes_.append(literal);
    }
    void number(qint64 n) { bytes_.number(n); }
    // Text or an attribute value, escaped.
    void text(QStringView text);
    // A start tag's attribute: name="value", escaped.
    void attribute(const char *name, QStringView value);

    qsizetype size() const { return bytes_.size(); }
    QByteArrayView view() const { return bytes_.view(); }
    void clear() { bytes_.clear(); }

private:
    ByteBuffer bytes_;
};

// The same rule for a text as QString.
QString xmlEscaped(QStringView text);

} // namespace kel::batch
