#pragma once

#include "batch/csvinput.h"
#include "batch/engine.h"
#include "batch/output.h"
#include "batch/tablesource.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kel::batch {

// Opens a table by its extension (.xlsx, else CSV). The convention is the
// file's own unless given. Throws InputError.
std::unique_ptr<TableSource> openTable(const QString &path, std::optional<Convention> convention = std::nullopt,
                                       std::optional<CsvEncoding> encoding = std::nullopt);

struct RunReport {
    qint64 rows = 0;
    qint64 rowsWithErrors = 0;
    QList<Problem> problems;
    QList<ScenarioTotals> totals;
    bool cancelled = false;
    qint64 rowsComputed() const { return rows - rowsWithErrors; }
};

// Called after each row with the rows done and how far through the file;
// returning false cancels the batch, and nothing is written then.
using Progress = std::function<bool(qint64 rows, double fraction)>;
// Called with each row and its result, e.g. for a window's table.
using RowSink = std::function<void(const InputRow &, const RowResult &)>;

// Reads the whole table, computes every row and feeds the writers, then
// has them write their files. Throws InputError: the table cannot be read
// (no file is written then), or a file cannot be written.
RunReport runBatch(TableSource &source, const QString &fileName, const std::vector<ResultWriter *> &writers,
                   const Progress &progress = {}, const RowSink &rowSink = {});

} // namespace kel::batch
