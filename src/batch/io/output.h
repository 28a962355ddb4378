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

} // namespace kel::batch
