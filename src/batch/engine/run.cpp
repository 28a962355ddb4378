#include "batch/engine/run.h"

#include "batch/engine/inputerror.h"

namespace kel::batch {

RunReport runRows(TableSource &source, const QString &fileName, const Progress &progress, const RunRowSink &sink)
{
    RunReport report;
    RunRow row;
    qint64 number = 0;
    if (!source.next(row.record, number))
        throw InputError(QStringLiteral("Soubor „") + fileName + QStringLiteral("“ je prázdný: chybí záhlaví."));
    Batch batch(row.record, separatorOf(source.convention()), fileName);
    report.header = std::move(row.record);
    report.headerProblems = batch.headerProblems();

    while (true) {
        row.record.clear();
        if (!source.next(row.record, number))
            break;
        if (Batch::isBlank(row.record))
            continue;
        row.input = batch.rowFrom(row.record, number);
        row.result = batch.engine().compute(row.input);
        row.ownProblems = row.result.problems.size();
        batch.accounting().add(row.input, row.result);
        const std::optional<Problem> extra = batch.header().extraCells(row.record, number);
        row.extraCells = extra.has_value();
        if (extra)
            row.result.problems.append(*extra);
        sink(row);
        if (progress && !progress(batch.rows(), source.progress())) {
            report.cancelled = true;
            break;
        }
    }
    if (!report.cancelled && progress && !progress(batch.rows(), 1.0))
        report.cancelled = true;
    report.rows = batch.rows();
    report.rowsWithErrors = batch.rowsWithErrors();
    report.totals = batch.totals();
    return report;
}

RunReport runBatch(TableSource &source, const QString &fileName, const std::vector<ResultWriter *> &writers,
                   const Progress &progress, const RowSink &rowSink)
{
    QList<Problem> problems;
    RunReport report = runRows(source, fileName, progress, [&](RunRow &row) {
        if (!writers.empty()) {
            const ResultRow cells = resultRow(row.input, row.result);
            for (ResultWriter *w : writers)
                w->row(cells);
        }
        problems += row.result.problems;
        if (rowSink)
            rowSink(row.input, row.result);
    });
    report.problems = report.headerProblems + problems;
    if (report.cancelled)
        return report;
    for (ResultWriter *w : writers)
        w->finish(report.totals, report.problems);
    return report;
}

} // namespace kel::batch
