/*
 * Turns a table file into results in one forward pass. openTable picks a reader by the file's
 * extension, and runBatch pulls records from it: the first becomes the header that sets up a
 * Batch, and each later non-blank one is computed, then handed to the writers, the report and the
 * row sink. Totals are taken from the Batch after the loop, so the writers' finish must come last,
 * and a cancelled run returns before it.
 */
#include "batch/run.h"

#include "batch/inputerror.h"
#include "batch/xlsxinput.h"

#include <QFileInfo>

namespace kel::batch {

std::unique_ptr<TableSource> openTable(const QString &path, std::optional<Convention> convention,
                                       std::optional<CsvEncoding> encoding)
{
    if (!QFileInfo::exists(path))
        throw InputError(QStringLiteral("Soubor „") + path + QStringLiteral("“ neexistuje."));
    // The suffix alone decides, in either letter case; a workbook falls back to the decimal comma
    // when no convention is given.
    if (QFileInfo(path).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0)
        return std::make_unique<XlsxSource>(path, convention.value_or(Convention::DecimalComma));
    auto csv = std::make_unique<CsvSource>(path, encoding);
    if (!convention)
        return csv;
    // The option overrides what the separator implies.
    class Overridden : public TableSource {
    public:
        // Takes ownership of the CSV source and forwards reading and progress to it; only the
        // convention differs.
        Overridden(std::unique_ptr<CsvSource> s, Convention c) : s_(std::move(s)), c_(c) {}
        bool next(QStringList &r, qint64 &n) override { return s_->next(r, n); }
        Convention convention() const override { return c_; }
        double progress() const override { return s_->progress(); }

    private:
        std::unique_ptr<CsvSource> s_;
        Convention c_;
    };
    return std::make_unique<Overridden>(std::move(csv), *convention);
}

RunReport runBatch(TableSource &source, const QString &fileName, const std::vector<ResultWriter *> &writers,
                   const Progress &progress, const RowSink &rowSink)
{
    RunReport report;
    QStringList record;
    qint64 number = 0;
    if (!source.next(record, number))
        throw InputError(QStringLiteral("Soubor „") + fileName + QStringLiteral("“ je prázdný: chybí záhlaví."));
    Batch batch(record, separatorOf(source.convention()), fileName);
    report.problems = batch.headerProblems();
    // Kept now because the loop reuses record for the data rows.
    const qsizetype headerWidth = record.size();

    while (source.next(record, number)) {
        if (Batch::isBlank(record))
            continue;
        const InputRow row = batch.rowFrom(record, number);
        RowResult result = batch.compute(row);
        bool extra = false;
        // With a header of 3, a row of 5 cells whose last is "x" gets the warning; trailing empty
        // cells do not.
        for (qsizetype i = headerWidth; i < record.size(); ++i)
            extra = extra || !record[i].isEmpty();
        if (extra)
            result.problems.append({Problem::Warning, number, QString(), QString(),
                                    QStringLiteral("Řádek má víc buněk než záhlaví; ty navíc se nepoužijí.")});
        if (!writers.empty()) {
            const ResultRow cells = resultRow(row, result);
            for (ResultWriter *w : writers)
                w->row(cells);
        }
        report.problems += result.problems;
        if (rowSink)
            rowSink(row, result);
        // Asked after the row went to the writers and the sink, so a cancelled report still
        // includes that row.
        if (progress && !progress(batch.rows(), source.progress())) {
            report.cancelled = true;
            break;
        }
    }
    report.rows = batch.rows();
    report.rowsWithErrors = batch.rowsWithErrors();
    report.totals = batch.totals();
    if (report.cancelled)
        return report;
    for (ResultWriter *w : writers)
        w->finish(report.totals, report.problems);
    return report;
}

} // namespace kel::batch
