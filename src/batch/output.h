#pragma once

#include "batch/csvinput.h"
#include "batch/engine.h"
#include "batch/zip.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace kel::batch {

// One cell of the results: a text, or a figure as its printed digits
// (decimal point), which a spreadsheet holds as a number.
struct ResultCell {
    QString text;
    bool number = false;
};
using ResultRow = QList<ResultCell>;

// A row's cells in the order of resultColumns(); each figure printed once,
// whatever the number of files.
ResultRow resultRow(const InputRow &input, const RowResult &result);

// A results file, fed row by row as the batch goes and written in one
// atomic step at the end, so a batch that stops early leaves every earlier
// file whole.
class ResultWriter {
public:
    virtual ~ResultWriter() = default;
    virtual void row(const ResultRow &cells) = 0;
    // Throws InputError when the file cannot be written.
    virtual void finish(const QList<ScenarioTotals> &totals, const QList<Problem> &problems) = 0;
};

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

// The results table's header: the input columns, the figures, the advice,
// the log lines, the status and the row's problems.
QStringList resultColumns();
// A row's status text.
QString statusText(const RowResult &result);

// Writes bytes through the same steps as the log's save; a failure becomes
// an InputError naming the file.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace kel::batch
