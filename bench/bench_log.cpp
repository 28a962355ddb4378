// The results log at 1 000 to 1 000 000 lines, every figure beside its
// baseline in one run (see interleave.h):
//   bench_log times   – saving with the Save button against the encoding,
//                       write and sync of the same text alone; setting the
//                       log's text; one
//                       vysledek append with the repaint it causes;
//   bench_log memory  – the memory a log of 100 000 results built by
//                       vysledek takes per line, against a plain
//                       QPlainTextEdit filled with the same lines (each log
//                       built in a fresh process).

#include "toolkit/dialogs.h"
#include "common/win1250.h"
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
#include <QPlainTextEdit>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <vector>
#include <unistd.h>

namespace {

// A typical result line, with Czech letters; vysledek puts the municipality
// before it.
const QString resultLine = QStringLiteral("Množství BRO je: 144643,985225188 tun.");
const QString municipality = QStringLiteral("Horní Ves");

QString logOf(int lines)
{
    const QString line = municipality + QStringLiteral(": ") + resultLine + QStringLiteral("\r\n");
    QString text;
    text.reserve(lines * line.size());
    for (int i = 0; i < lines; ++i)
        text += line;
    return text;
}

std::string sizeName(int lines) { return lines >= 1000000 ? "1M" : std::to_string(lines / 1000) + "k"; }

// The save without the log: the same bytes encoded, written and synced.
void encodeWriteSync(const QByteArray &path, const QString &text)
{
    const QByteArray bytes = kel::toWindows1250(text);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size() ||
        ::fsync(fd) != 0 || ::close(fd) != 0) {
        std::perror("write");
        std::exit(1);
    }
}

void times(const std::string &only)
{
    const auto wanted = [&only](const char *group) { return only.empty() || only == group; };
    QTemporaryDir dir;
    const int sizes[] = {1000, 10000, 100000, 1000000};

    // Saving: the Save button itself, its dialog answered with a name at
    // once; the baseline gets the log's text ready made and only encodes,
    // writes and syncs it.
    if (wanted("save")) {
        std::vector<std::unique_ptr<kel::TForm3>> forms;
        std::vector<QString> texts;
        texts.reserve(std::size(sizes));
        std::vector<bench::Case> cases;
        for (int lines : sizes) {
            forms.push_back(std::make_unique<kel::TForm3>());
            kel::TForm3 *form = forms.back().get();
            form->Memo1->setText(logOf(lines));
            texts.push_back(form->Memo1->Text());
            const QString *text = &texts.back();
            const QString path = dir.filePath(QString::fromStdString("button-" + sizeName(lines) + ".txt"));
            const QByteArray plain =
                QFile::encodeName(dir.filePath(QString::fromStdString("plain-" + sizeName(lines) + ".txt")));
            cases.push_back({"save_button/" + sizeName(lines),
                             [form, path] {
                                 kel::TSaveDialog::setChooser([path](QWidget *, const QString &) { return path; });
                                 form->Button8Click();
                             },
                             {}, double(lines)});
            cases.push_back({"save_plain/" + sizeName(lines), [plain, text] { encodeWriteSync(plain, *text); }, {},
                             double(lines)});
            // Where the rest goes: the same bytes into a new file that then
            // replaces the old one, as the save does so that a failure
            // half-way leaves the old file whole.
            cases.push_back({"save_replace/" + sizeName(lines), [plain, text] {
                                 encodeWriteSync(plain + ".new", *text);
                                 if (::rename((plain + ".new").constData(), plain.constData()) != 0)
                                     std::exit(1);
                             },
                             {}, double(lines)});
        }
        bench::interleave(std::move(cases), 7, 0.05);
        kel::TSaveDialog::setChooser({});
    }

    // Setting the log's whole text, per line.
    if (wanted("settext")) {
        std::vector<std::unique_ptr<kel::TMemo>> logs;
        std::vector<QString> texts;
        texts.reserve(std::size(sizes));
        std::vector<bench::Case> cases;
        for (int lines : sizes) {
            logs.push_back(std::make_unique<kel::TMemo>(nullptr, 0, 0, 321, 161));
            texts.push_back(logOf(lines));
            kel::TMemo *log = logs.back().get();
            const QString *text = &texts.back();
            cases.push_back({"settext/" + sizeName(lines), [log, text] { log->setText(*text); }, {}, double(lines)});
        }
        bench::interleave(std::move(cases), 5, 0.05);
    }

    // One vysledek append with its repaint, the main window shown, into logs
    // of each size; the line is taken off again between appends, untimed.
    if (wanted("append")) {
        kel::WindowSet windows;
        std::vector<std::unique_ptr<kel::TForm3>> others;
        std::vector<bench::Case> cases;
        for (int lines : sizes) {
            kel::TForm3 *form = kel::Form3;
            if (lines != sizes[0]) {
                others.push_back(std::make_unique<kel::TForm3>());
                form = others.back().get();
            }
            form->Show();
            form->obec->setText(municipality);
            form->Memo1->setText(logOf(lines));
            QCoreApplication::processEvents();
            cases.push_back({"append_shown/" + sizeName(lines),
                             [form] {
                                 form->vysledek(resultLine);
                                 QCoreApplication::processEvents();
                             },
                             [form] {
                                 form->Memo1->DeleteLast();
                                 QCoreApplication::processEvents();
                             }});
        }
        bench::interleave(std::move(cases), 31, 0.02);
    }
}

// What the process holds now: resident pages, and what malloc has handed out
// (the second ignores pages the allocator keeps for reuse).
struct Held {
    double resident;
    double allocated;
};

Held held()
{
    malloc_trim(0);
    long pages = 0;
    long resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    const struct mallinfo2 m = mallinfo2();
    return {double(resident) * double(sysconf(_SC_PAGESIZE)), double(m.uordblks + m.hblkhd)};
}

const int memoryLines = 100000;

// One log of memoryLines results built in this process, the main window on
// screen and repainted now and then as the event loop would; prints what it
// took per line. The kinds:
//   appended – by vysledek, as the planner builds it;
//   plain    – a plain QPlainTextEdit in the log's place (its size and
//              font), filled by appendPlainText with the very same lines;
//   set      – the log's whole text set in one piece (no undo history).
void memoryOnce(const std::string &kind)
{
    kel::WindowSet windows;
    kel::TForm3 *form = kel::Form3;
    form->Show();
    form->obec->setText(municipality);
    const QString line = municipality + QStringLiteral(": ") + resultLine;
    QPlainTextEdit *plain = nullptr;
    if (kind == "plain") {
        plain = new QPlainTextEdit(form);
        plain->setGeometry(form->Memo1->geometry());
        plain->setFont(form->Memo1->font());
        plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        plain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        form->Memo1->hide();
        plain->show();
    }
    const QString text = kind == "set" ? logOf(memoryLines) : QString();
    QCoreApplication::processEvents();

    const Held before = held();
    QTextDocument *document = plain ? plain->document() : form->Memo1->document();
    if (kind == "set") {
        form->Memo1->setText(text);
    } else {
        for (int i = 0; i < memoryLines; ++i) {
            if (plain)
                plain->appendPlainText(line);
            else
                form->vysledek(resultLine);
            if (i % 1000 == 0)
                QCoreApplication::processEvents();
        }
    }
    QCoreApplication::processEvents();
    const Held built = held();
    std::printf("%.9g %.9g %.9g %.9g\n", (built.resident - before.resident) / memoryLines,
                (built.allocated - before.allocated) / memoryLines,
                double(document->availableUndoSteps()) / memoryLines,
                double(document->characterCount() - 1) * 2 / memoryLines);
}

// Each log is built in a fresh process, the kinds in turn round by round
// (appended, plain, set, appended, …), so that neither inherits the other's
// heap and the machine's load reaches them alike.
void memory(int rounds)
{
    const char *kinds[] = {"appended", "plain", "set"};
    std::vector<double> resident[3], allocated[3];
    double undoSteps[3] = {}, textBytes = 0;
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 3; ++k) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("memory-once"), QString::fromLatin1(kinds[k])});
            if (!child.waitForFinished(-1) || child.exitCode() != 0) {
                std::fprintf(stderr, "memory-once %s failed\n", kinds[k]);
                std::exit(1);
            }
            double res = 0, alloc = 0, undo = 0, bytes = 0;
            if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %lf", &res, &alloc, &undo,
                            &bytes) != 4) {
                std::fprintf(stderr, "memory-once %s printed nothing\n", kinds[k]);
                std::exit(1);
            }
            resident[k].push_back(res);
            allocated[k].push_back(alloc);
            undoSteps[k] = undo;
            textBytes = bytes;
        }
    }
    for (int k = 0; k < 3; ++k) {
        bench::printJson(std::string("memory_") + kinds[k] + "/resident", "value", resident[k]);
        bench::printJson(std::string("memory_") + kinds[k] + "/allocated", "value", allocated[k]);
        bench::printValue(std::string("memory_") + kinds[k] + "/undo_steps", undoSteps[k]);
    }
    bench::printValue("memory/text_bytes", textBytes);
    bench::printValue("memory/lines", memoryLines);
}

} // namespace

int main(int argc, char **argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    bench::dropOffscreenRaiseNotices();
    kel::TApplication app(argc, argv);
    app.setTitle(kel::applicationTitle);
    const char *mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "times") == 0) {
        times(argc > 2 ? argv[2] : "");
    } else if (std::strcmp(mode, "memory") == 0) {
        memory(argc > 2 ? std::atoi(argv[2]) : 5);
    } else if (std::strcmp(mode, "memory-once") == 0 && argc > 2) {
        memoryOnce(argv[2]);
    } else {
        std::fprintf(stderr, "usage: %s times [save|settext|append] | memory [ROUNDS]\n", argv[0]);
        return 2;
    }
    return 0;
}
