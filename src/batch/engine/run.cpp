#include "batch/engine/run.h"

#include "batch/engine/inputerror.h"

namespace kel::batch {

namespace {

// Whether a cell's text is a number with a decimal comma ("58,8", "-,5").
bool isDecimalCommaNumber(QStringView text)
{
    text = text.trimmed();
    if (text.startsWith(u'-') || text.startsWith(u'+'))
        text = text.mid(1);
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0 || text.size() < 2)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (i != comma && (text[i] < u'0' || text[i] > u'9'))
            return false;
    return true;
}

} // namespace

RunReport runRows(TableSource &source, const QString &fileName, const Progress &progress, const RunRowSink &sink,
                  const HeaderSink &headerSink, std::size_t ledgerBudget)
{
    RunReport report;
    RunRow row;
    qint64 number = 0;
    if (!source.next(row.record, number))
        throw InputError(QStringLiteral("Soubor „") + fileName + QStringLiteral("“ je prázdný: chybí záhlaví."));
    Batch batch(row.record, separatorOf(source.convention()), fileName, ledgerBudget);
    report.header = std::move(row.record);
    report.headerProblems = batch.headerProblems();
    if (headerSink)
        headerSink(report.headerProblems);
    // A table whose separator is the comma: what to do about a decimal
    // comma, with each failure one causes - a number that does not convert
    // (under the decimal point), or one split into two cells.
    const QString hint = source.decimalCommaHint();
    const bool commaFails = !hint.isEmpty() && source.convention() == Convention::DecimalPoint;

    while (true) {
        row.record.clear();
        if (!source.next(row.record, number))
            break;
        // A blank line is skipped; a row blank for a formula without its
        // value is not.
        row.input = batch.rowFrom(row.record, number, source.cellProblems());
        if (Batch::isBlank(row.record) && row.input.badCells.isEmpty())
            continue;
        row.result = batch.engine().compute(row.input);
        if (commaFails)
            for (Problem &p : row.result.problems)
                if (p.kind == Problem::Error && isDecimalCommaNumber(p.cell))
                    p.message += u' ' + hint;
        row.ownProblems = row.result.problems.size();
        batch.accounting().add(row.input, row.result);
        std::optional<Problem> extra = batch.header().extraCells(row.record, number);
        row.extraCells = extra.has_value();
        if (extra) {
            if (!hint.isEmpty())
                extra->message += u' ' + hint;
            row.result.problems.append(*extra);
        }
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
    report.ledger = batch.accounting().takeLedger();
    return report;
}

RunReport runBatch(TableSource &source, const QString &fileName, const std::vector<ResultWriter *> &writers,
                   const Progress &progress, const RowSink &rowSink, const QString &baseline,
                   std::size_t ledgerBudget)
{
    // Each problem goes to the files as it comes and only the first few
    // stay, so that a table with a warning on every row takes the memory
    // of a clean one.
    QList<Problem> shown;
    qint64 count = 0;
    const auto take = [&](const Problem &p) {
        ++count;
        if (shown.size() < shownProblems)
            shown.append(p);
        for (ResultWriter *w : writers)
            w->problem(p);
    };
    const QChar decimal = separatorOf(source.convention());
    // Made again over the last row's cells: its memory serves the next.
    ResultRow cells;
    RunReport report = runRows(
        source, fileName, progress,
        [&](RunRow &row) {
            if (!writers.empty()) {
                resultRow(row.input, row.result, decimal, cells);
                for (ResultWriter *w : writers)
                    w->row(cells);
            }
            for (const Problem &p : row.result.problems)
                take(p);
            if (rowSink)
                rowSink(row.input, row.result);
        },
        [&](const QList<Problem> &header) {
            for (const Problem &p : header)
                take(p);
        },
        ledgerBudget);
    if (report.cancelled) {
        report.problems = std::move(shown);
        report.problemCount = count;
        return report;
    }
    // Paired once; each file that writes the difference rows sums the
    // pairs up again rather than holding them.
    const Pairing pairing = pairRows(report.ledger, report.totals, baseline);
    report.summary = sumUp(pairing, {}, std::size_t(shownDifferences));
    if (!report.summary.baselineFound) {
        QStringList names;
        for (const ScenarioTotals &t : report.totals)
            names << QStringLiteral("„") + t.scenario + QStringLiteral("“");
        throw InputError(QStringLiteral("Srovnávací scénář „") + baseline.trimmed()
                         + QStringLiteral("“ v tabulce „") + fileName + QStringLiteral("“ není; tabulka má scénáře ")
                         + names.join(QStringLiteral(", ")) + u'.');
    }
    // The comparison's checks are the last of the problems, and go to the
    // files with their end.
    for (const Problem &p : report.summary.checks) {
        if (shown.size() >= shownProblems)
            break;
        shown.append(p);
    }
    report.problems = std::move(shown);
    report.problemCount = count + report.summary.checkCount;
    // The difference rows and checks are made again for each file that
    // writes them rather than held: summing a pair twice costs less than
    // keeping it.
    const SummaryWalk walk = [&pairing](const DifferenceSink &each, const CheckSink &eachCheck) {
        sumUp(pairing, each, 0, eachCheck);
    };
    for (ResultWriter *w : writers)
        w->summarize(report.summary, walk);
    // Every file whole beside its place before any takes it: a file that
    // cannot be written leaves all the earlier ones as they were.
    for (ResultWriter *w : writers)
        w->prepare(report.totals, {});
    // What is left is one rename each in a folder that has just taken a new
    // file, which fails only when something changes the folder meanwhile.
    // A file already replaced is not put back: a copy kept for that would
    // need a second name in every folder and could fail to go back in turn.
    // The message says instead which files are new.
    QStringList replaced;
    for (ResultWriter *w : writers) {
        try {
            w->commit();
        } catch (const InputError &e) {
            if (replaced.isEmpty())
                throw;
            QStringList names;
            for (const QString &p : replaced)
                names << QStringLiteral("„") + p + QStringLiteral("“");
            throw InputError(e.message() + QStringLiteral(" Už zapsané výsledky: ") + names.join(QStringLiteral(", "))
                             + u'.');
        }
        replaced << w->path();
    }
    return report;
}

} // namespace kel::batch
