// The batch window, each figure beside its baseline:
//   bench_batchwindow times FIXTURE   opening and computing 18,774 rows in the
//       window against the engine alone on the same table; scrolling one
//       screenful at 18,774 rows against 100 rows; the PDF report of 18,774
//       rows per page against a 10-page report;
//       And on the batch benchmark's table of 100,000 rows (benchtable.h):
//       opening and computing it in the window against the command line
//       writing its CSV ("kelvora-davka IN -o OUT.csv", a process of its own);
//   bench_batchwindow memory FIXTURE  peak resident memory of the report of
//       18,774 rows against the 10-page one, and what the window holds per
//       row, the peak of the window opened on 100,000 rows less the peak on
//       10,000, each in a process of its own.
// FIXTURE is the region's table (tests/batch/make_region.py), repeated to
// the rows wanted.
#include "batch/engine/run.h"
#include "batch/window/batchwindow.h"
#include "batch/window/report.h"
#include "benchtable.h"
#include "common/numbers.h"
#include "interleave.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace kel;
using namespace kel::batch;
using kel::floatToStr;

namespace {

constexpr int bigRows = 18774;

// The fixture's rows repeated to `rows` rows, codes made unique per copy.
void writeTable(const QString &fixture, const QString &path, int rows)
{
    QFile in(fixture), out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        qFatal("cannot read %s or write %s", qPrintable(fixture), qPrintable(path));
    QList<QByteArray> lines = in.readAll().split('\n');
    out.write(lines.takeFirst() + '\n');
    lines.removeAll(QByteArray());
    lines.removeAll(QByteArray("\r"));
    for (int i = 0; i < rows; ++i) {
        QByteArray line = lines[i % lines.size()];
        const int copy = i / int(lines.size());
        // A code of its own per copy: 53xxxx, 63xxxx, ...
        if (line.size() > 1 && copy > 0)
            line[0] = char('5' + copy % 5);
        out.write(line + '\n');
    }
}

void waitLoaded(BatchWindow &w, const QString &path)
{
    QEventLoop loop;
    QObject::connect(&w, &BatchWindow::tableLoaded, &loop, [&](bool) { loop.quit(); });
    w.openTable(path);
    if (w.isLoading())
        loop.exec();
}

int pagesOf(const QString &pdf)
{
    QFile f(pdf);
    f.open(QIODevice::ReadOnly);
    return int(f.readAll().count("/Type /Page\n") + 0);
}

// The command line, beside the benchmarks' folder in the build.
QString commandLine()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../kelvora-davka"));
}

constexpr int tableRows = 100000, smallTableRows = 10000;

int times(const QString &fixture)
{
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.csv")), hundred = dir.filePath(QStringLiteral("100.csv")),
                  small = dir.filePath(QStringLiteral("small.csv"));
    writeTable(fixture, big, bigRows);
    writeTable(fixture, hundred, 100);
    // Rows for a report of ten pages (title, totals, chart, two landscape
    // pages of rows, the problems and the method's pages).
    writeTable(fixture, small, 60);
    const QString table = dir.filePath(QStringLiteral("obce.csv")), tableOut = dir.filePath(QStringLiteral("vysledky.csv"));
    bench::writeTable(table, tableRows);
    setDecimalSeparator(u',');

    BatchWindow opener, tableOpener;
    BatchWindow bigView, smallView;
    for (BatchWindow *w : {&bigView, &smallView}) {
        w->resize(1200, 800);
        w->show();
    }
    waitLoaded(bigView, big);
    waitLoaded(smallView, hundred);
    BatchWindow bigReport, smallReport;
    waitLoaded(bigReport, big);
    waitLoaded(smallReport, small);
    const QString pdf = dir.filePath(QStringLiteral("z.pdf"));
    saveReportPdf(pdf, {bigReport.model(), QStringLiteral("kraj"), QDateTime::currentDateTime()});
    const int bigPages = pagesOf(pdf);
    saveReportPdf(pdf, {smallReport.model(), QStringLiteral("kraj"), QDateTime::currentDateTime()});
    const int smallPages = pagesOf(pdf);
    std::fprintf(stderr, "report pages: %d and %d\n", bigPages, smallPages);

    // One screenful down, painted, and back to the top when at the end.
    const auto scroll = [](BatchWindow &w) {
        QTableView *v = w.tableView();
        QScrollBar *bar = v->verticalScrollBar();
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
        v->viewport()->repaint();
    };
    bench::interleave(
        {
            {"window_open/18774", [&] { waitLoaded(opener, big); }, {}, bigRows},
            {"engine_open/18774",
             [&] {
                 auto source = openTable(big);
                 runBatch(*source, big, {});
             },
             {}, bigRows},
            {"window_open/100k", [&] { waitLoaded(tableOpener, table); }, {}, tableRows},
            {"command_line_csv/100k",
             [&] {
                 QProcess p;
                 p.start(commandLine(), {table, QStringLiteral("-o"), tableOut});
                 if (!p.waitForFinished(-1) || p.exitCode() != 0)
                     qFatal("the command line failed: %s", p.readAllStandardError().constData());
             },
             {}, tableRows},
            {"window_scroll/18774", [&] { scroll(bigView); }},
            {"window_scroll/100", [&] { scroll(smallView); }},
            {"report_page/18774",
             [&] { saveReportPdf(pdf, {bigReport.model(), QStringLiteral("kraj"), QDateTime::currentDateTime()}); },
             {}, double(bigPages)},
            {"report_page/10",
             [&] { saveReportPdf(pdf, {smallReport.model(), QStringLiteral("kraj"), QDateTime::currentDateTime()}); },
             {}, double(smallPages)},
        },
        5, 0.0);
    bench::printValue("report_pages/18774", bigPages);
    bench::printValue("report_pages/10", smallPages);
    return 0;
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Loads the table as the window holds it, then writes its report; prints
// the peak before and after the report.
int memoryChild(const QString &in, const QString &out)
{
    BatchTableModel model;
    model.setTable(loadTable(in));
    const long loaded = peakKilobytes();
    saveReportPdf(out, {&model, QStringLiteral("kraj"), QDateTime::currentDateTime()});
    std::printf("%ld %ld\n", loaded, peakKilobytes());
    return 0;
}

// Opens the table in the window, as a planner would, and prints the peak.
int windowChild(const QString &in)
{
    BatchWindow w;
    w.resize(1200, 800);
    w.show();
    waitLoaded(w, in);
    std::printf("%ld\n", peakKilobytes());
    return 0;
}

int memory(const QString &self, const QString &fixture)
{
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.csv")), small = dir.filePath(QStringLiteral("small.csv"));
    writeTable(fixture, big, bigRows);
    writeTable(fixture, small, 60);
    std::vector<double> bigPeaks, smallPeaks, bigReport, smallReport;
    for (int round = 0; round < 3; ++round)
        for (const QString &in : {small, big}) {
            QProcess p;
            p.start(self, {QStringLiteral("memory-child"), in, dir.filePath(QStringLiteral("z.pdf"))});
            p.waitForFinished(-1);
            const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
            const double loaded = f.value(0).toDouble() * 1024, peak = f.value(1).toDouble() * 1024;
            (in == big ? bigPeaks : smallPeaks).push_back(peak);
            // What the report adds to the table already held.
            (in == big ? bigReport : smallReport).push_back(peak - loaded);
        }
    // What the window holds per row: the growth of its peak from 10k to 100k rows.
    const QString table = dir.filePath(QStringLiteral("obce.csv")), smallTable = dir.filePath(QStringLiteral("obce-10k.csv"));
    bench::writeTable(table, tableRows);
    bench::writeTable(smallTable, smallTableRows);
    std::vector<double> perRow, tablePeaks, smallTablePeaks;
    for (int round = 0; round < 3; ++round) {
        double peaks[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            QProcess p;
            p.start(self, {QStringLiteral("window-child"), i ? table : smallTable});
            p.waitForFinished(-1);
            peaks[i] = p.readAllStandardOutput().trimmed().toDouble() * 1024;
        }
        smallTablePeaks.push_back(peaks[0]);
        tablePeaks.push_back(peaks[1]);
        perRow.push_back((peaks[1] - peaks[0]) / (tableRows - smallTableRows));
    }
    bench::printJson("window_peak/100k", "bytes", tablePeaks);
    bench::printJson("window_peak/10k", "bytes", smallTablePeaks);
    bench::printJson("window_bytes_per_row/100k", "bytes", perRow);
    bench::printJson("report_peak/18774", "bytes", bigPeaks);
    bench::printJson("report_peak/10", "bytes", smallPeaks);
    bench::printJson("report_added/18774", "bytes", bigReport);
    bench::printJson("report_added/10", "bytes", smallReport);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == u"memory-child")
        return memoryChild(args.value(2), args.value(3));
    if (args.value(1) == u"window-child")
        return windowChild(args.value(2));
    if (args.value(1) == u"memory")
        return memory(app.applicationFilePath(), args.value(2));
    return times(args.value(2));
}
