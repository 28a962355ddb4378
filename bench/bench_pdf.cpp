// The results log's PDF at any size, every figure beside its baseline in
// one run (see interleave.h):
//   bench_pdf times   – the PDF save of a 1 000 000-line log, time per
//                       page, against the same save of a 10-page log;
//   bench_pdf memory  – the process's peak resident memory while the PDF of
//                       a 1 000 000-line log is saved, against what the
//                       process holds with that log alone (run it in a
//                       fresh process).
// Both go through the main window's own PDF save, its dialog answered at
// once, and write the file to disk as a planner's save does.

#include "toolkit/dialogs.h"
#include "interleave.h"
#include "offscreen.h"
#include "shell/form3.h"
#include "shell/windowset.h"
#include "toolkit/application.h"
#include "toolkit/memo.h"
#include "toolkit/savedialog.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const QString resultLine = QStringLiteral("Horní Ves: Množství BRO je: 144643,985225188 tun.");

QString logOf(int lines)
{
    const QString line = resultLine + QStringLiteral("\r\n");
    QString text;
    text.reserve(lines * line.size());
    for (int i = 0; i < lines; ++i)
        text += line;
    return text;
}

// The page count the PDF's page tree gives.
int pagesOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray pdf = f.readAll();
    const qsizetype at = pdf.indexOf("/Type /Pages");
    const qsizetype count = at < 0 ? -1 : pdf.indexOf("/Count ", at);
    return count < 0 ? 0 : std::atoi(pdf.constData() + count + 7);
}

// Saves the window's log as a PDF under path, through its own handler.
void savePdf(kel::TForm3 *form, const QString &path)
{
    kel::TSaveDialog::setChooser([path](QWidget *, const QString &) { return path; });
    form->SavePdfClick();
    kel::TSaveDialog::setChooser({});
}

void times()
{
    QTemporaryDir dir;
    kel::TForm3 big;
    big.Memo1->setText(logOf(1000000));
    kel::TForm3 small;
    // Ten pages of the same lines.
    int smallLines = 430;
    const QString bigPath = dir.filePath(QStringLiteral("1M.pdf"));
    const QString smallPath = dir.filePath(QStringLiteral("10.pdf"));
    small.Memo1->setText(logOf(smallLines));
    savePdf(&small, smallPath);
    smallLines = smallLines * 10 / pagesOf(smallPath);
    small.Memo1->setText(logOf(smallLines));
    savePdf(&small, smallPath);
    savePdf(&big, bigPath);
    const int smallPages = pagesOf(smallPath);
    const int bigPages = pagesOf(bigPath);
    bench::printValue("pdf_pages/1M", bigPages);
    bench::printValue("pdf_pages/10", smallPages);
    bench::printValue("pdf_bytes_per_page/1M", double(QFile(bigPath).size()) / bigPages);
    // The save above was the big one's warm-up.
    bench::interleave({{"pdf_per_page/1M", [&] { savePdf(&big, bigPath); }, {}, double(bigPages), 1},
                       {"pdf_per_page/10", [&] { savePdf(&small, smallPath); }, {}, double(smallPages)}},
                      3, 0.5);
}

// Resident memory now and at its peak, bytes (the peak since the last reset).
double statusValue(const char *key)
{
    double kib = 0;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const std::size_t length = std::strlen(key);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, key, length) == 0)
                kib = std::atof(line + length + 1);
        std::fclose(f);
    }
    return kib * 1024;
}

void resetPeak()
{
    // Writing 5 to clear_refs sets the peak back to what is resident now.
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

void memory()
{
    QTemporaryDir dir;
    kel::WindowSet windows;
    kel::Form3->Show();
    kel::Form3->Memo1->setText(logOf(1000000));
    QCoreApplication::processEvents();
    const double logAlone = statusValue("VmRSS:");
    resetPeak();
    const QString path = dir.filePath(QStringLiteral("1M.pdf"));
    savePdf(kel::Form3, path);
    const double peak = statusValue("VmHWM:");
    bench::printValue("pdf_memory/peak_resident", peak);
    bench::printValue("pdf_memory/log_alone_resident", logAlone);
    bench::printValue("pdf_memory/pages", pagesOf(path));
    std::fprintf(stderr, "peak %.1f MiB against the log alone %.1f MiB: %.3fx\n", peak / 1048576,
                 logAlone / 1048576, peak / logAlone);
}

} // namespace

int main(int argc, char **argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    bench::dropOffscreenRaiseNotices();
    kel::TApplication app(argc, argv);
    app.setTitle(kel::applicationTitle);
    // A box would wait for a person: a failure ends the run instead.
    kel::setBoxHandler([](kel::BoxKind, const QString &text) {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        std::exit(1);
    });
    const char *mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "times") == 0) {
        times();
    } else if (std::strcmp(mode, "memory") == 0) {
        memory();
    } else {
        std::fprintf(stderr, "usage: %s times | memory\n", argv[0]);
        return 2;
    }
    return 0;
}
