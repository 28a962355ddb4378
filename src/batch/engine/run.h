#pragma once

#include "batch/engine/engine.h"
#include "batch/engine/results.h"
#include "batch/engine/tablesource.h"

#include <functional>
#include <vector>

namespace kel::batch {

// What a run's report keeps of its problems and difference rows, for
// showing: a screenful or two, while the files hold them all.
inline constexpr qsizetype shownProblems = 1000;
inline constexpr qsizetype shownDifferences = 1000;

struct RunReport {
    QStringList header;
    QList<Problem> headerProblems;
    qint64 rows = 0;
    qint64 rowsWithErrors = 0;
    // The problems in row order, the header's first, then the
    // comparison's checks (from runBatch): the first shownProblems of
    // them, for a caller that shows them; the files take every one.
    QList<Problem> problems;
    // All of them, shown or not.
    qint64 problemCount = 0;
    QList<ScenarioTotals> totals;
    // The rows' figures for the comparison of scenarios, and (from
    // runBatch) that comparison against its baseline, with its first
    // shownDifferences difference rows.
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
// Called with the header's problems once it is read, before any row.
using HeaderSink = std::function<void(const QList<Problem> &)>;
// Called with each row and its result.
using RowSink = std::function<void(const InputRow &, const RowResult &)>;

// The one batch run: reads the header and every row of the table, computes
// each row under the table's decimal convention and accounts for it.
// Throws InputError when the table cannot be read.
// ledgerBudget is the accounting's (Accounting).
RunReport runRows(TableSource &source, const QString &fileName, const Progress &progress, const RunRowSink &sink,
                  const HeaderSink &headerSink = {}, std::size_t ledgerBudget = SpillSort::defaultBudget);

// The run feeding results files, which then write themselves; throws
// InputError also when a file cannot be written, or when the baseline the
// scenarios are compared with is not in the table. No file is replaced when
// the table cannot be read or any of the files cannot be written whole.
RunReport runBatch(TableSource &source, const QString &fileName, const std::vector<ResultWriter *> &writers,
                   const Progress &progress = {}, const RowSink &rowSink = {},
                   const QString &baseline = defaultScenario,
                   std::size_t ledgerBudget = SpillSort::defaultBudget);

} // namespace kel::batch
