#pragma once

#include "batch/engine/engine.h"

#include <QList>
#include <QString>
#include <QStringList>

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

// The results table's header: the input columns, the figures, the advice,
// the log lines, the status and the row's problems.
QStringList resultColumns();
// A row's status text.
QString statusText(const RowResult &result);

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

} // namespace kel::batch
