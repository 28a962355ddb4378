#pragma once

#include "batch/engine/results.h"
#include "batch/io/csvinput.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;

namespace kel {
class PendingSave;
}

namespace kel::batch {

// The results table as CSV: ";", decimal comma, CR LF; UTF-8 with a
// byte-order mark, or Windows-1250.
std::unique_ptr<ResultWriter> csvResults(const QString &path, CsvEncoding encoding = CsvEncoding::Utf8);

// The results workbook: "Výsledky", "Souhrn", "Kontroly", "Metodika".
std::unique_ptr<ResultWriter> xlsxResults(const QString &path);

// A writer by the file's extension (.xlsx or .csv); null for another.
std::unique_ptr<ResultWriter> resultsFor(const QString &path, CsvEncoding csvEncoding = CsvEncoding::Utf8);

// The template: the header, two worked rows and the allowed words, as CSV
// (";", decimal comma) or XLSX by the extension. Throws InputError.
void writeTemplate(const QString &path, CsvEncoding csvEncoding = CsvEncoding::Utf8);

// Writes bytes through the same steps as the log's save; a failure becomes
// an InputError naming the file.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

// Copies a file made beforehand (a spilt table, a deflated workbook, a
// drawn report) into a save from its start, a megabyte at a time; false
// when it cannot be read or written whole.
bool copyInto(QIODevice &from, QIODevice &out);

// The same save in its two halves (kel::PendingSave), a failure of either
// an InputError naming the file.
class PendingOutput {
public:
    explicit PendingOutput(QString path);
    ~PendingOutput();
    PendingOutput(const PendingOutput &) = delete;
    PendingOutput &operator=(const PendingOutput &) = delete;
    // The content goes to a file beside its place; write returns false when
    // it could not write all of it.
    void prepare(const std::function<bool(QIODevice &out)> &write);
    void commit();

private:
    QString path_;
    std::unique_ptr<kel::PendingSave> save_;
};

// The same save written while its content is still being made: each piece
// goes straight into the file staged beside the target, on a thread of its
// own, instead of into a temporary file to be copied there at the end. The
// earlier file stays as it was until commit, as with PendingOutput; where
// no new file can be made beside it, the content is gathered for the
// rewrite in place exactly as there.
class StreamedOutput {
public:
    explicit StreamedOutput(QString path);
    // A content never prepared is given up: nothing is left beside the
    // target.
    ~StreamedOutput();
    StreamedOutput(const StreamedOutput &) = delete;
    StreamedOutput &operator=(const StreamedOutput &) = delete;

    // The next piece of the content; waits while a few are still on their
    // way. A save that has failed takes no more, and prepare says why.
    void write(QByteArray piece);
    // The content is whole: waits until it is written and flushed to disk.
    // Throws InputError naming the file.
    void prepare();
    void commit();

private:
    class Stream;
    std::unique_ptr<Stream> stream_;
};

} // namespace kel::batch
