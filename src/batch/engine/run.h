#pragma once

#include "batch/engine/engine.h"
#include "batch/engine/results.h"
#include "batch/engine/tablesource.h"

#include <functional>
#include <vector>

namespace kel::batch {

struct RunReport {
    QStringList header;
    QList<Problem> headerProblems;
    qint64 rows = 0;
    qint64 rowsWithErrors = 0;
    // Every problem in row order, the header's first; collected by the run
    // with writers, for their check sheets.
    QList<Problem> problems;
    QList<ScenarioTotals> totals;
    // The rows' figures for the comparison of scenarios, and (from
    // runBatch) that comparison against its baseline.
    Ledger ledger;
    Summary summary;
    bool cancelled = false;
    qint64 rowsComputed() const { return rows - rowsWithErrors; }
};

// One row as the run hands it on, for the taking: the record as the file
// held it, the row, and its result. The result's first ownProblems problems
// are the row's own, the rest the table's (the code's form, a repeat) and,
// last, the warning of extra cells when extraCells.
struct RunRow {
    QStringList record;
    InputRow input;
    RowResult result;
    qsizetype ownProblems = 0;
    bool extraCells = false;
};

// Called after each row with the rows done and how far through the file,
// and once more at the end; returning false cancels the batch, and nothing
// is written then.
using Progress = std::function<bool(qint64 rows, double fraction)>;
using RunRowSink = std::function<void(RunRow &row)>;
// Called with each row and its result.
using RowSink = std::function<void(const InputRow &, const RowResult &)>;

// The one batch run: reads the header and every row of the table, computes
// each row under the table's decimal convention and accounts for it.
// Throws InputError when the table cannot be read.
RunReport runRows(TableSource &source, const QString &fileName, const Progress &progress, const RunRowSink &sink);

// The run feeding results files, which then write themselves; throws
// InputError also when a file cannot be written, or when the baseline the
// scenarios are compared with is not in the table. No file is replaced when
// the table cannot be read or any of the files cannot be written whole.
RunReport runBatch(TableSource &source, const QString &fileName, const std::vector<ResultWriter *> &writers,
                   const Progress &progress = {}, const RowSink &rowSink = {},
                   const QString &baseline = defaultScenario);

} // namespace kel::batch
