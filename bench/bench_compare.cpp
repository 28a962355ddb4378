// What the comparison of scenarios costs the batch: the benchmark's table of
// 6,258 municipalities in three scenarios (18,774 rows, benchtable.h), run
// whole (rows, totals, the paired comparison against "výchozí", the
// workbook's Souhrn and Rozdíly sheets) beside the same run with the
// comparison left out (the rows read, computed and written to the same
// files, the totals, no pairing, the two sheets empty), interleaved:
//   bench_compare [rounds]
// The table is clean (no warnings), so both runs hand the files the same
// problems: none. The pairing alone (summarize over the run's ledger, every
// difference row kept) is timed as well, and the run with the comparison
// made once and handed to the files whole, to show where the added time
// goes.
#include "batch/engine/run.h"
#include "batch/engine/summary.h"
#include "batch/io/output.h"
#include "batch/io/tables.h"
#include "benchtable.h"
#include "interleave.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace kel;
using namespace kel::batch;

namespace {

constexpr int municipalities = 6258;
constexpr int rows = municipalities * 3;

struct Files {
    QString in, xlsx, csv;
};

void check(qint64 computed)
{
    if (computed != rows)
        qFatal("only %lld of %d rows computed", static_cast<long long>(computed), rows);
}

// The batch's own run, the comparison and all.
qint64 withComparison(const Files &f, bool xlsx)
{
    auto c = csvResults(f.csv);
    std::unique_ptr<ResultWriter> x = xlsx ? xlsxResults(f.xlsx) : nullptr;
    std::vector<ResultWriter *> writers{c.get()};
    if (x)
        writers.insert(writers.begin(), x.get());
    auto source = openTable(f.in);
    const RunReport report = runBatch(*source, f.in, writers);
    if (report.summary.scenarios.size() != 3 || report.summary.scenarios[1].pairs != municipalities)
        qFatal("the comparison did not pair every municipality");
    return report.rowsComputed();
}

// The same rows into the same files; the comparison left out, or (paired)
// made once over the run's ledger and handed to the files whole, the
// difference rows held in memory: the same sheets, the pairing done once.
// With rozdilyEmpty the summary reaches the files without its difference
// rows: the pairing and the Souhrn sheet, the Rozdíly sheet left empty.
qint64 withoutComparison(const Files &f, bool xlsx, bool paired = false, bool rozdilyEmpty = false)
{
    auto c = csvResults(f.csv);
    std::unique_ptr<ResultWriter> x = xlsx ? xlsxResults(f.xlsx) : nullptr;
    std::vector<ResultWriter *> writers{c.get()};
    if (x)
        writers.insert(writers.begin(), x.get());
    auto source = openTable(f.in);
    const QChar decimal = separatorOf(source->convention());
    const RunReport report = runRows(*source, f.in, {}, [&](RunRow &row) {
        const ResultRow cells = resultRow(row.input, row.result, decimal);
        for (ResultWriter *w : writers)
            w->row(cells);
        if (!row.result.problems.isEmpty())
            qFatal("the benchmark's table is no longer clean: row %lld", static_cast<long long>(row.input.number));
    });
    if (paired) {
        Summary summary = summarize(report.ledger, report.totals);
        if (rozdilyEmpty)
            summary.differences.clear();
        for (ResultWriter *w : writers)
            w->summarize(summary);
    }
    for (ResultWriter *w : writers)
        w->prepare(report.totals, {});
    for (ResultWriter *w : writers)
        w->commit();
    return report.rowsComputed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary folder");
    const Files f{dir.filePath(QStringLiteral("obce.csv")), dir.filePath(QStringLiteral("vysledky.xlsx")),
                  dir.filePath(QStringLiteral("vysledky.csv"))};
    bench::writeTable(f.in, rows);

    // The ledger and totals of one run, for the pairing alone.
    auto source = openTable(f.in);
    const RunReport once = runRows(*source, f.in, {}, [](RunRow &) {});
    check(once.rowsComputed());
    volatile std::size_t sink = 0;

    std::vector<bench::Case> cases{
        {"compare_with/xlsx_csv/18774", [&] { check(withComparison(f, true)); }, {}, double(rows)},
        {"compare_without/xlsx_csv/18774", [&] { check(withoutComparison(f, true)); }, {}, double(rows)},
        {"compare_with/csv/18774", [&] { check(withComparison(f, false)); }, {}, double(rows)},
        {"compare_without/csv/18774", [&] { check(withoutComparison(f, false)); }, {}, double(rows)},
        {"compare_paired_once/xlsx_csv/18774", [&] { check(withoutComparison(f, true, true)); }, {}, double(rows)},
        {"compare_souhrn_only/xlsx_csv/18774", [&] { check(withoutComparison(f, true, true, true)); }, {},
         double(rows)},
        {"compare_pairing/18774",
         [&] { sink = sink + summarize(once.ledger, once.totals).differences.size(); }, {}, double(rows)},
    };
    bench::interleave(std::move(cases), rounds, 0.0);
    return 0;
}
