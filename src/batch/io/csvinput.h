#pragma once

#include "batch/engine/tablesource.h"

#include <QBuffer>
#include <QFile>
#include <array>
#include <memory>

namespace kel::batch {

enum class CsvEncoding { Utf8, Windows1250 };

// The name by which a table is read from the standard input.
inline const QString standardInputName = QStringLiteral("-");

// A CSV table, streamed: UTF-16 (little or big endian) with its byte-order
// mark, as Excel's "Unicode text" is; UTF-8 with a byte-order mark, or when
// the bytes are valid UTF-8 or nearly so (then refused at the bad place);
// else Windows-1250; the separator (";", "," or tab) found in the header
// line; quoting as RFC 4180, line breaks inside quotes included.
class CsvSource : public TableSource {
public:
    // Throws InputError when the file cannot be opened or read, or its
    // bytes are not text of the encoding.
    // A convention given overrides what the separator implies.
    explicit CsvSource(const QString &path, std::optional<CsvEncoding> encoding = std::nullopt,
                       std::optional<Convention> convention = std::nullopt);

    bool next(QStringList &record, qint64 &rowNumber) override;
    Convention convention() const override;
    double progress() const override;
    // With the comma as the separator, what to do about decimal commas.
    QString decimalCommaHint() const override;

    // A table in UTF-16 is written back as UTF-8 (with its byte-order
    // mark): Unicode either way, and the form every writer here has.
    CsvEncoding encoding() const { return encoding_; }
    bool isUtf16() const { return utf16_ != Utf16::None; }
    QChar separator() const { return separator_; }

private:
    [[noreturn]] void fail(const QString &what, qint64 line) const;
    // Decodes the next chunk into buffer_; false at the end of the file.
    bool fill();
    // The physical line of a place in text about to be decoded.
    qint64 lineOf(QStringView decodedBefore) const;
    // Makes sure the character after a CR just taken is in the buffer
    // when the file has one.
    void lookPastCr();

    enum class Utf16 { None, LittleEndian, BigEndian };
    // Decodes a chunk of UTF-16 into buffer_.
    void fillUtf16(const QByteArray &chunk, bool final);

    QString path_;
    bool readFailed() const;

    QFile file_;
    // A pipe's bytes, taken whole; file_'s otherwise.
    QBuffer whole_;
    QIODevice *in_ = &file_;
    CsvEncoding encoding_ = CsvEncoding::Utf8;
    Utf16 utf16_ = Utf16::None;
    // The encoding was found by looking: the file is UTF-8 but for a few
    // bad bytes, which the message then says.
    bool nearlyUtf8_ = false;
    QByteArray utf16Carry_; // an odd byte or a high surrogate cut by the chunk's end
    QChar separator_ = u';';
    QByteArray utf8Carry_; // a UTF-8 sequence cut by the chunk's end
    QString buffer_;
    qsizetype pos_ = 0;
    bool atEnd_ = false;
    qint64 line_ = 1;      // the physical line the reader is on
    bool crPending_ = false; // a CR taken, its line break not yet counted
    qint64 records_ = 0;   // records handed out so far
    qint64 bytesRead_ = 0;
    qint64 size_ = 0;
    std::optional<Convention> conventionOverride_;
};

// Whether bytes are valid UTF-8; when not, *badOffset is where the first
// bad sequence starts (a sequence cut off by the end counts as bad).
bool isValidUtf8(const char *data, qsizetype size, qsizetype *badOffset = nullptr);

} // namespace kel::batch
