/*
 * Turns result rows into CSV bytes and stages them for a target path. A row handed to the writer
 * passes through a pipe to the formatter, which appends to a byte buffer that is written out at
 * about a megabyte. UTF-8 cells are encoded straight into that buffer, while a Windows-1250 row is
 * first built as one string and then converted. Preparing drains what remains, and only the later
 * commit call goes to the staged output's own commit.
 */
#include "batch/engine/inputerror.h"
#include "batch/io/csvwriter.h"
#include "batch/io/output.h"
#include "batch/io/rowpipe.h"
#include "common/win1250.h"


namespace kel::batch {

namespace {

const QChar csvSeparator = u';';
const QChar csvDecimal = u',';

// The rows go a megabyte at a time into the file staged beside the
// target as they are formatted, so a table of any length takes the same
// memory and its bytes are written once.
class CsvResults : public ResultWriter {
public:
    CsvResults(const QString &path, CsvEncoding encoding) : path_(path), encoding_(encoding), save_(path)
    {
        if (encoding_ == CsvEncoding::Utf8)
            bytes_.append("\xEF\xBB\xBF");
        // The header is in the buffer before a row can be pushed, so it leads the file, after the
        // byte-order mark if there is one.
        bytes_.append(csvLine(resultColumns(), csvSeparator, encoding_));
    }

    QString path() const override { return path_; }

    void row(const ResultRow &cells) override { pipe_.push(cells); }

    void prepare(const QList<ScenarioTotals> &, const QList<Problem> &) override
    {
        // The pipe closes before the flush because its rows end up in bytes_; the flush then
        // writes the last part, which never reached a megabyte.
        pipe_.close();
        flush();
        save_.prepare();
    }

    void commit() override { save_.commit(); }

private:
    void format(const ResultRow &cells)
    {
        if (encoding_ != CsvEncoding::Utf8) {
            put(rowText(cells));
            return;
        }
        for (qsizetype i = 0; i < cells.size(); ++i) {
            // This literal has to agree with csvSeparator, which decides the quoting below.
            if (i)
                bytes_.append(";");
            const ResultRow::Cell c = cells[i];
            if (c.number) {
                putNumber(c.text);
                continue;
            }
            // A cell flagged numericText skips the guard, so a text such as "-5" keeps its form
            // instead of becoming "'-5".
            const QString guarded = c.numericText ? QString() : inertText(c.text);
            const QStringView t = guarded.isNull() ? c.text : QStringView(guarded);
            // On false nothing was committed, so the slower route can write the whole cell without
            // leaving half of it behind.
            if (!putCsvField(bytes_, t, csvSeparator.unicode()))
                bytes_.append(csvField(t.toString(), csvSeparator).toUtf8());
        }
        bytes_.append("\r\n");
        if (bytes_.size() >= (1 << 20))
            flush();
    }

    static QString rowText(const ResultRow &cells)
    {
        QString text;
        text.reserve(1024);
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i)
                text += csvSeparator;
            const ResultRow::Cell c = cells[i];
            if (c.number) {
                // Only this cell's part of the row is searched, so 12.5 becomes 12,5 while dots in
                // earlier texts stay.
                const qsizetype at = text.size();
                text += c.text;
                for (qsizetype k = at; k < text.size(); ++k)
                    if (text[k] == u'.')
                        text[k] = csvDecimal;
            } else if (c.numericText) {
                text += csvField(c.text.toString(), csvSeparator);
            } else {
                const QString guarded = inertText(c.text);
                text += csvField(guarded.isNull() ? c.text.toString() : guarded, csvSeparator);
            }
        }
        text += QStringLiteral("\r\n");
        return text;
    }

    // A figure's digits with the decimal comma.
    void putNumber(QStringView digits)
    {
        char *p = bytes_.room(digits.size() * 3);
        for (const QChar ch : digits)
            p = ch == u'.' ? putLiteral(p, ",") : putUtf8(p, ch.unicode());
        bytes_.commit(p);
    }

    void put(const QString &text)
    {
        bytes_.append(encoding_ == CsvEncoding::Utf8 ? text.toUtf8() : toWindows1250(keepWindows1250(text)));
        if (bytes_.size() >= (1 << 20))
            flush();
    }

    void flush()
    {
        // The bytes are copied out, so the buffer can be reused from its start with its storage
        // kept.
        save_.write(QByteArray(bytes_.view().data(), bytes_.size()));
        bytes_.clear();
    }

    QString path_;
    CsvEncoding encoding_;
    ByteBuffer bytes_;
    StreamedOutput save_;
    // Last, so that it stops before what it writes into goes.
    RowPipe pipe_{[this](const ResultRow &cells) { format(cells); }};
};

} // namespace

std::unique_ptr<ResultWriter> csvResults(const QString &path, CsvEncoding encoding)
{
    return std::make_unique<CsvResults>(path, encoding);
}

} // namespace kel::batch
