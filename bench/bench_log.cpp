// The results log at 1 000 to 1 000 000 lines, every figure beside its
// baseline in one run (see interleave.h):
//   bench_log times   – saving with the Save button against the encoding,
//                       write and sync of the same text alone; setting the
//                       log's text; one
//                       vysledek append with the repaint it causes;
//   bench_log memory  – the memory a log of 1 000 000 results built by
//                       vysledek takes per line (run it in a fresh process).

#include "toolkit/dialogs.h"
#include "common/win1250.h"
#include "interleave.h"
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

void memory()
{
    const int lines = 1000000;
    kel::WindowSet windows;
    kel::Form3->Show();
    kel::Form3->obec->setText(municipality);
    QCoreApplication::processEvents();

    // Built as the planner builds it: one vysledek after another, the main
    // window on screen, repainted now and then as the event loop would.
    const Held before = held();
    for (int i = 0; i < lines; ++i) {
        kel::Form3->vysledek(resultLine);
        if (i % 1000 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const Held built = held();
    bench::printValue("memory_appended/resident", (built.resident - before.resident) / lines);
    bench::printValue("memory_appended/allocated", (built.allocated - before.allocated) / lines);
    bench::printValue("memory_appended/undo_records", double(kel::Form3->Memo1->document()->availableUndoSteps()) / lines);
    bench::printValue("memory_appended/text_bytes", double(kel::Form3->Memo1->document()->characterCount()) * 2 / lines);

    // The same text set in one piece into a log of its own: no undo history.
    const QString text = kel::Form3->Memo1->Text();
    const Held withText = held();
    kel::TMemo other(nullptr, 0, 0, 321, 161);
    other.setText(text);
    const Held set = held();
    bench::printValue("memory_set/resident", (set.resident - withText.resident) / lines);
    bench::printValue("memory_set/allocated", (set.allocated - withText.allocated) / lines);
}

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
    const char *mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "times") == 0) {
        times(argc > 2 ? argv[2] : "");
    } else if (std::strcmp(mode, "memory") == 0) {
        memory();
    } else {
        std::fprintf(stderr, "usage: %s times [save|settext|append] | memory\n", argv[0]);
        return 2;
    }
    return 0;
}
