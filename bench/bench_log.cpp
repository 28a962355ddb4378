// The results log: the cost of ONE vysledek append with 1 000, 10 000 and
// 100 000 lines already in the log (it must stay flat), and saving a
// 100 000-line log with saveResultsFile against a plain std::ofstream writing
// the same bytes.

#include "common/win1250.h"
#include "shell/form3.h"
#include "shell/resultsfile.h"
#include "shell/windowset.h"
#include "common/dialogs.h"
#include "toolkit/application.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <fstream>
#include <memory>

namespace {

// A typical result line, with a municipality prefix and Czech letters.
const QString resultLine = QStringLiteral("Množství BRO je: 144643,985225188 tun.");
const QString municipality = QStringLiteral("Horní Ves");

QString logOf(int lines)
{
    QString text;
    text.reserve(lines * (municipality.size() + resultLine.size() + 4));
    for (int i = 0; i < lines; ++i)
        text += municipality + QStringLiteral(": ") + resultLine + QStringLiteral("\r\n");
    return text;
}

// The log as the planner sees it: the main window shown, the name entered.
// Each timed append meets the same log and the same screen: the line is
// taken off again and the window repainted outside the timing.
void appendWithLines(benchmark::State &state, bool withRepaint)
{
    const int lines = static_cast<int>(state.range(0));
    kel::WindowSet windows;
    kel::Form3->Show();
    kel::Form3->obec->setText(municipality);
    kel::Form3->Memo1->setText(logOf(lines));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        kel::Form3->vysledek(resultLine);
        if (withRepaint)
            kel::Form3->Memo1->repaint();
        state.PauseTiming();
        kel::Form3->Memo1->DeleteLast();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["lines"] = kel::Form3->Memo1->Count();
}

void BM_VysledekAppend(benchmark::State &state) { appendWithLines(state, false); }
BENCHMARK(BM_VysledekAppend)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same append with the repaint it causes, as the planner waits for it.
void BM_VysledekAppendShown(benchmark::State &state) { appendWithLines(state, true); }
BENCHMARK(BM_VysledekAppendShown)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

constexpr int savedLines = 100000;

void BM_SaveResultsFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vysledky.txt"));
    const QString text = logOf(savedLines);
    for (auto _ : state)
        kel::saveResultsFile(path, text);
    state.SetBytesProcessed(state.iterations() * kel::toWindows1250(text).size());
}
BENCHMARK(BM_SaveResultsFile)->Unit(benchmark::kMillisecond);

// The same bytes the results file holds, written the plain way.
void BM_OfstreamWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath(QStringLiteral("vysledky.txt")).toStdString();
    const QByteArray bytes = kel::toWindows1250(logOf(savedLines));
    for (auto _ : state) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.constData(), bytes.size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_OfstreamWrite)->Unit(benchmark::kMillisecond);

// Not compared with a goal: the two parts of the save that the plain write
// does not do, so that the report can say where the time goes.
void BM_SavePartEncode(benchmark::State &state)
{
    const QString text = logOf(savedLines);
    for (auto _ : state)
        benchmark::DoNotOptimize(kel::toWindows1250(text));
}
BENCHMARK(BM_SavePartEncode)->Unit(benchmark::kMillisecond);

void BM_SavePartWriteFsync(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("vysledky.txt")));
    const QByteArray bytes = kel::toWindows1250(logOf(savedLines));
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size() ||
            ::fsync(fd) != 0) {
            state.SkipWithError("write failed");
            break;
        }
        ::close(fd);
    }
}
BENCHMARK(BM_SavePartWriteFsync)->Unit(benchmark::kMillisecond);

// The offscreen platform says so on every Show; that is all it says.
QtMessageHandler previousHandler = nullptr;

void dropRaiseNotice(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QStringLiteral("does not support raise()")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    previousHandler = qInstallMessageHandler(dropRaiseNotice);
    kel::TApplication app(argc, argv);
    app.setTitle(kel::applicationTitle);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
