#include "batch/engine/inputerror.h"
#include "batch/io/csvwriter.h"
#include "batch/io/output.h"
#include "batch/io/rowpipe.h"
#include "common/failure.h"
#include "common/win1250.h"
#include "files/filereplace.h"

#include <QTemporaryFile>

namespace kel::batch {

namespace {

const QChar csvSeparator = u';';
const QChar csvDecimal = u',';

// The rows wait in a temporary file rather than in memory, so a table of
// any length takes the same memory; the save then copies it piece by piece.
class CsvResults : public ResultWriter {
public:
    CsvResults(const QString &path, CsvEncoding encoding) : path_(path), encoding_(encoding)
    {
        if (!spill_.open())
            throw InputError(QStringLiteral("Soubor „") + path_
                             + QStringLiteral("“ nelze zapsat: nelze založit dočasný soubor: ") + spill_.errorString());
        if (encoding_ == CsvEncoding::Utf8)
            bytes_.append("\xEF\xBB\xBF");
        bytes_.append(csvLine(resultColumns(), csvSeparator, encoding_));
    }

    void row(const ResultRow &cells) override { pipe_.push(cells); }

    void finish(const QList<ScenarioTotals> &, const QList<Problem> &) override
    {
        pipe_.close();
        flush();
        try {
            saveFile(path_, [this](QIODevice &out) {
                spill_.seek(0);
                while (true) {
                    const QByteArray piece = spill_.read(1 << 20);
                    if (spill_.error() != QFileDevice::NoError)
                        throw Failure(QStringLiteral("Stream write error"));
                    if (piece.isEmpty())
                        return true;
                    out.write(piece);
                }
            });
        } catch (const Failure &f) {
            throw InputError(QStringLiteral("Soubor „") + path_ + QStringLiteral("“ nelze zapsat: ") + f.text());
        }
    }

private:
    void format(const ResultRow &cells)
    {
        if (encoding_ != CsvEncoding::Utf8) {
            put(rowText(cells));
            return;
        }
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i)
                bytes_.append(";");
            const ResultCell &c = cells[i];
            if (c.number)
                putNumber(c.text);
            else if (!putCsvField(bytes_, c.text, csvSeparator.unicode()))
                bytes_.append(csvField(c.text, csvSeparator).toUtf8());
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
            const ResultCell &c = cells[i];
            if (c.number) {
                const qsizetype at = text.size();
                text += c.text;
                for (qsizetype k = at; k < text.size(); ++k)
                    if (text[k] == u'.')
                        text[k] = csvDecimal;
            } else {
                text += csvField(c.text, csvSeparator);
            }
        }
        text += QStringLiteral("\r\n");
        return text;
    }

    // A figure's digits with the decimal comma.
    void putNumber(const QString &digits)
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
        if (spill_.write(bytes_.view().data(), bytes_.size()) != bytes_.size())
            throw InputError(QStringLiteral("Soubor „") + path_
                             + QStringLiteral("“ nelze zapsat: dočasný soubor nelze zapsat: ") + spill_.errorString());
        bytes_.clear();
    }

    QString path_;
    CsvEncoding encoding_;
    QTemporaryFile spill_;
    ByteBuffer bytes_;
    // Last, so that it stops before what it writes into goes.
    RowPipe pipe_{[this](const ResultRow &cells) { format(cells); }};
};

} // namespace

std::unique_ptr<ResultWriter> csvResults(const QString &path, CsvEncoding encoding)
{
    return std::make_unique<CsvResults>(path, encoding);
}

} // namespace kel::batch
