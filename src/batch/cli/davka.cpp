// kelvora-davka: a table of municipalities and scenarios computed through
// Kelvora's models, from the command line.
#include "batch/cli/headless.h"
#include "batch/engine/inputerror.h"
#include "batch/engine/run.h"
#include "batch/io/output.h"
#include "batch/engine/reasons.h"
#include "batch/io/tables.h"
#include "batch/cli/terminal.h"
#include "files/fileidentity.h"
#include "files/interrupt.h"
#include "files/processend.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace kel::batch;

namespace {

// UTF-8 bytes, so both uses in run() go through QString::fromUtf8: on stdout when help is asked
// for, on stderr when the window cannot start. The options and return codes listed here are
// written out by hand; a change to the parsing in run() needs the same change here.
const char *const helpText =
    "Použití: kelvora-davka VSTUP.csv|VSTUP.xlsx -o VÝSTUP.xlsx [-o VÝSTUP.csv] [volby]\n"
    "        kelvora-davka --vzor SOUBOR.xlsx|SOUBOR.csv\n"
    "\n"
    "Spočítá tabulku obcí a scénářů stejnými výpočty jako okna programu Kelvora:\n"
    "množství BRKO a BRO, počty kontejnerů a sběrných nádob, náklady a návrh sběru.\n"
    "Každý řádek dá tytéž řádky výpisu, jaké by zapsala okna, a chybný řádek se\n"
    "ohlásí, aniž by se výpočet ostatních zastavil.\n"
    "\n"
    "Volby:\n"
    "  -o, --vystup SOUBOR      zapíše výsledky; .xlsx (listy Výsledky, Souhrn,\n"
    "                           Rozdíly, Kontroly, Metodika), .csv (středník,\n"
    "                           desetinná čárka) nebo .pdf (zpráva A4 jako\n"
    "                           z okna); lze zadat víckrát\n"
    "  --vzor SOUBOR            zapíše vzor vstupní tabulky (.xlsx nebo .csv)\n"
    "  --desetinna-carka        čísla ve vstupu mají desetinnou čárku\n"
    "  --desetinna-tecka        čísla ve vstupu mají desetinnou tečku\n"
    "                           (jinak: CSV se středníkem nebo tabulátorem má\n"
    "                           čárku, CSV s čárkou tečku, XLSX čárku)\n"
    "  --kodovani KÓDOVÁNÍ      kódování vstupního CSV: utf-8 nebo windows-1250\n"
    "                           (jinak se pozná samo)\n"
    "  --csv-kodovani KÓDOVÁNÍ  kódování výstupního CSV: utf-8 (s BOM, výchozí)\n"
    "                           nebo windows-1250\n"
    "  --vychozi NÁZEV          srovnávací scénář, s nímž se ostatní srovnají po\n"
    "                           obcích (jinak „výchozí“, prázdný sloupec scenar)\n"
    "  --nazev NÁZEV            název studie v titulu zprávy (jinak název souboru)\n"
    "  --zpracovatel TEXT       úřad nebo firma, která studii zpracovala\n"
    "  --autor JMÉNO            autor studie\n"
    "  --datum TEXT             datum studie (jinak dnešní)\n"
    "  --bez-obci               zpráva bez stránek jednotlivých obcí\n"
    "  -h, --help               vypíše tuto nápovědu\n"
    "\n"
    "Bez voleb otevře okno hromadného výpočtu.\n"
    "\n"
    "Návratový kód: 0 všechny řádky spočteny, 1 některé řádky mají chyby,\n"
    "2 vstup nelze přečíst, výstup nelze zapsat nebo chybné volby.\n";

void say(FILE *stream, const QString &text)
{
    writeText(stream, text);
}

// Hands back the exit code for wrong options, so run() can report and leave in one return
// statement. The problem text follows the program's name and a colon, so it starts in lower case
// and brings its own full stop.
int usage(const QString &problem)
{
    say(stderr, QStringLiteral("kelvora-davka: ") + problem + QStringLiteral("\nNápověda: kelvora-davka --help\n"));
    return 2;
}

// Upper and lower case count the same. An unknown name gives nullopt, which run() turns into a
// usage message before it takes the value out.
std::optional<CsvEncoding> encodingNamed(const QString &name)
{
    const QString n = name.toLower();
    if (n == u"utf-8" || n == u"utf8")
        return CsvEncoding::Utf8;
    if (n == u"windows-1250" || n == u"cp1250" || n == u"1250")
        return CsvEncoding::Windows1250;
    return std::nullopt;
}

QString seconds(qint64 ms)
{
    // QString::number writes a point whatever the locale, so replacing it is enough for the Czech
    // comma: 1234 ms becomes 1.234, then "1.23", then "1,23 s".
    return QString::number(double(ms) / 1000.0, 'f', 2).replace(u'.', u',') + QStringLiteral(" s");
}

// The batch window's program beside this one. The command line links no
// GUI; the window's program draws the report and shows the window.
QString windowProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kelvora-davka-okno"));
}

// What the report is to be drawn from: the table read as the results are,
// under the same options.
struct ReportSource {
    // The file to open, which is the kept copy when the table came through a pipe, not necessarily
    // the name the planner typed.
    QString input;
    QString title;
    // Empty when the planner gave no such option; writeReport then passes none on, and the choice
    // is left to the window's program.
    std::optional<Convention> convention;
    std::optional<CsvEncoding> encoding;
    // The report's own options, as the window's program takes them.
    QStringList reportOptions;
};

// Has the window's program write the report into drawn without showing a
// window. What it says goes on through our own console output, and its
// refusal becomes ours, naming the report the planner asked for rather
// than the folder it was drawn in. Throws InputError.
void writeReport(const ReportSource &source, const QString &drawn, const QString &pdf)
{
    // The title always goes along, since the input may be the kept copy, whose file name says
    // nothing about the planner's table. Arguments travel as a list with no shell between, so
    // spaces in names need no quoting.
    QStringList args{QStringLiteral("--zprava"), source.input, drawn, QStringLiteral("--nazev"), source.title};
    args << source.reportOptions;
    if (source.convention)
        args << (*source.convention == Convention::DecimalComma ? QStringLiteral("--desetinna-carka")
                                                                : QStringLiteral("--desetinna-tecka"));
    if (source.encoding)
        args << QStringLiteral("--kodovani")
             << (*source.encoding == CsvEncoding::Utf8 ? QStringLiteral("utf-8") : QStringLiteral("windows-1250"));
    QProcess process;
    process.setProcessEnvironment(headlessEnvironment());
    // Declared outside the block below because it has to last through the whole drawing, while the
    // hold on interrupts ends as soon as the process id is registered.
    kel::OnInterrupt drawing;
    {
        // Ended with us, should we be interrupted while it draws; an
        // interrupt as it starts waits until it is known.
        const kel::InterruptsWait starting;
        process.start(windowProgram(), args);
        drawing = kel::OnInterrupt(process.processId());
    }
    // No time limit, as a long report may take its time. A false result alone does not mean
    // failure to start, so the error is asked for too; a crash is left to the exit status below.
    if (!process.waitForFinished(-1) && process.error() == QProcess::FailedToStart)
        throw InputError(QStringLiteral("Zprávu „") + QDir::toNativeSeparators(pdf)
                         + QStringLiteral("“ nelze zapsat: program „") + QDir::toNativeSeparators(windowProgram())
                         + QStringLiteral("“ nejde spustit."));
    // The child has ended, and the system may give its id to another process, so an interrupt must
    // no longer act on it.
    drawing.release();
    QString said = QString::fromUtf8(process.readAllStandardError()).trimmed();
    // The temporary path may appear with the system's separators or with Qt's slashes, so both
    // spellings are replaced by the name the planner knows.
    said.replace(QDir::toNativeSeparators(drawn), QDir::toNativeSeparators(pdf)).replace(drawn, pdf);
    // Only a crash or code 2 counts as a refusal. With any other code the report is taken as
    // drawn, and what the program said is merely passed on below.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() == 2) {
        // run() puts the same prefix before the message of an InputError, so it is taken off here
        // or it would be printed twice.
        const QString prefix = QStringLiteral("kelvora-davka: ");
        if (said.startsWith(prefix))
            said.remove(0, prefix.size());
        // A program that crashed may have said nothing; the general sentence then stands in for
        // its message.
        throw InputError(said.isEmpty() ? QStringLiteral("Zprávu „") + QDir::toNativeSeparators(pdf)
                                              + QStringLiteral("“ se nepodařilo zapsat.")
                                        : said);
    }
    if (!said.isEmpty())
        say(stderr, said + u'\n');
}

// The folder the reports are drawn in, removed with what it holds however
// the program ends but killed.
class ReportFolder {
public:
    ReportFolder() : removal_(kel::OnInterrupt::Folder, folder_.path()) {}
    bool isValid() const { return folder_.isValid(); }
    // A file in it, removed on an interrupt as long as the folder is.
    QString file(const QString &name)
    {
        // The file is only named here; the caller creates it. Its removal is registered
        // beforehand, so there is no moment when it exists unregistered.
        const QString path = folder_.filePath(name);
        files_.emplace_back(kel::OnInterrupt::File, path);
        return path;
    }

private:
    // Must stay the first member: removal_ is built from its path, and members are initialised in
    // the order they are declared.
    QTemporaryDir folder_;
    kel::OnInterrupt removal_;
    std::vector<kel::OnInterrupt> files_;
};

// A table from a pipe or the standard input can be read only once, and
// the report is drawn by another program: the bytes are kept in the
// report's folder for both to read. Throws InputError.
QString keepPipedTable(const QString &input, ReportFolder &folder)
{
    // A regular file can be opened again by the other program and is used where it lies. A name
    // that does not exist goes on as well and is refused when it is opened below.
    const QFileInfo info(input);
    if (input != u"-" && info.isFile())
        return input;
    QFile in;
    const bool opened = input == u"-" ? in.open(stdin, QIODevice::ReadOnly) : (in.setFileName(input), in.open(QIODevice::ReadOnly));
    if (!opened)
        throw InputError(QStringLiteral("Soubor „") + QDir::toNativeSeparators(input)
                         + QStringLiteral("“ nelze otevřít: ") + czechReason(in.errorString()) + u'.');
    const QString kept = folder.file(QStringLiteral("vstup.csv"));
    QFile out(kept);
    if (!out.open(QIODevice::WriteOnly))
        throw InputError(QStringLiteral("Tabulku ze vstupu nelze uschovat pro zprávu: ") + czechReason(out.errorString())
                         + u'.');
    // Copied in pieces of 1 MiB, so the size of a piped table does not decide how much memory is
    // used.
    while (true) {
        const QByteArray piece = in.read(1 << 20);
        if (piece.isEmpty())
            break;
        if (out.write(piece) != piece.size())
            throw InputError(QStringLiteral("Tabulku ze vstupu nelze uschovat pro zprávu: ")
                             + czechReason(out.errorString()) + u'.');
    }
    // QFile buffers what is written, so a full disk may show only now. The copy must also be
    // complete before its name is returned, because others open it by that name.
    if (!out.flush())
        throw InputError(QStringLiteral("Tabulku ze vstupu nelze uschovat pro zprávu: ") + czechReason(out.errorString())
                         + u'.');
    return kept;
}

// The report is drawn into a folder of its own first and goes into place
// with the results, so a report that cannot be written replaces no results
// file, nor results that cannot be written a report.
class ReportOutput : public ResultWriter {
public:
    ReportOutput(ReportSource source, QString pdf, ReportFolder &folder, int index)
        : source_(std::move(source)), pdf_(std::move(pdf)), folder_(folder), index_(index), save_(pdf_)
    {
    }
    QString path() const override { return pdf_; }
    // The rows computed here are not needed: the window's program reads the table again and
    // computes the report itself. The totals and problems given to prepare() are ignored for the
    // same reason.
    void row(const ResultRow &) override {}
    void prepare(const QList<ScenarioTotals> &, const QList<Problem> &) override
    {
        if (!folder_.isValid())
            throw InputError(QStringLiteral("Zprávu „") + QDir::toNativeSeparators(pdf_)
                             + QStringLiteral("“ nelze zapsat: nelze založit dočasnou složku."));
        // The index keeps several reports apart in the shared folder. It is the output's place
        // among all outputs, so for -o a.xlsx -o b.pdf the report is drawn as zprava1.pdf.
        const QString drawn = folder_.file(QStringLiteral("zprava%1.pdf").arg(index_));
        writeReport(source_, drawn, pdf_);
        QFile file(drawn);
        if (!file.open(QIODevice::ReadOnly))
            throw InputError(QStringLiteral("Zprávu „") + QDir::toNativeSeparators(pdf_)
                             + QStringLiteral("“ se nepodařilo zapsat: ") + czechReason(file.errorString()) + u'.');
        // The bytes are copied instead of the file being moved, which also works when the
        // temporary folder is on another file system than the target. Putting the result in place
        // is left to commit().
        save_.prepare([&file](QIODevice &out) { return copyInto(file, out); });
    }
    void commit() override { save_.commit(); }

private:
    ReportSource source_;
    // Must be declared before save_, which is initialised from this member; the constructor's
    // parameter has been moved from by then.
    QString pdf_;
    ReportFolder &folder_;
    int index_;
    PendingOutput save_;
};

// Only the last suffix counts, in either case: Studie.PDF is a report, studie.pdf.csv is not.
bool isPdf(const QString &path) { return QFileInfo(path).suffix().compare(u"pdf", Qt::CaseInsensitive) == 0; }

// A results file written over the planner's own table, or two outputs
// written over one another, lose a file for good; the names alone cannot
// tell, as links and "./" spell one file many ways. Empty when every file
// written is its own.
QString sameFileProblem(const QString &input, const QString &templatePath, const QStringList &outputs)
{
    // The template, if there is one, goes to index 0, and what() relies on that to call it a
    // template and not an output.
    QStringList written = outputs;
    if (!templatePath.isEmpty())
        written.prepend(templatePath);
    const auto what = [&](qsizetype i) {
        return (!templatePath.isEmpty() && i == 0 ? QStringLiteral("vzor „") : QStringLiteral("výstup „"))
               + written[i] + QStringLiteral("“");
    };
    const kel::FileIdentity in = input.isEmpty() ? kel::FileIdentity{} : kel::fileIdentity(input);
    QList<kel::FileIdentity> seen;
    for (qsizetype i = 0; i < written.size(); ++i) {
        const kel::FileIdentity id = kel::fileIdentity(written[i]);
        if (!input.isEmpty() && id == in)
            return what(i) + QStringLiteral(" je tentýž soubor jako vstupní tabulka „") + input
                   + QStringLiteral("“ a přepsal by ji. Zapište ho do jiného souboru.");
        // Entries of seen and written share their index, as each identity is appended at the end
        // of its turn. Each file is thus compared with all earlier ones, and the first clash found
        // is reported.
        for (qsizetype j = 0; j < i; ++j)
            if (seen[j] == id)
                return what(i) + QStringLiteral(" je tentýž soubor jako ") + what(j)
                       + QStringLiteral("; každý výstup potřebuje vlastní soubor.");
        seen << id;
    }
    return {};
}

int run(int argc, char **argv)
{
    // Has to exist before the arguments or the program's folder are asked for, since both come
    // from the application object.
    QCoreApplication app(argc, argv);
    kel::removeTemporariesOnInterrupt();
    prepareConsole();
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        // Without arguments, the window; where it cannot start, the help.
        if (QProcess::startDetached(windowProgram(), {}))
            return 0;
        say(stderr, QString::fromUtf8(helpText));
        return 2;
    }

    QString input, templatePath;
    QStringList outputs;
    std::optional<Convention> convention;
    std::optional<CsvEncoding> inputEncoding;
    CsvEncoding outputEncoding = CsvEncoding::Utf8;
    QString baseline = defaultScenario, studyTitle;
    QStringList reportOptions;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it again as an
        // option. It is taken as it stands, even with a leading dash; false means the arguments
        // ran out.
        const auto value = [&](QString &out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        QString v;
        if (a == u"-h" || a == u"--help" || a == u"/?") {
            say(stdout, QString::fromUtf8(helpText));
            return 0;
        } else if (a == u"-o" || a == u"--vystup") {
            if (!value(v))
                return usage(QStringLiteral("za %1 chybí název souboru.").arg(a));
            outputs << v;
        } else if (a == u"--vzor") {
            if (!value(templatePath))
                return usage(QStringLiteral("za --vzor chybí název souboru."));
        } else if (a == u"--vychozi") {
            if (!value(v) || v.trimmed().isEmpty())
                return usage(QStringLiteral("za --vychozi patří název srovnávacího scénáře."));
            // Needed twice: runBatch compares the results with it, and the report's options carry
            // it to the window's program, which does its own comparison.
            baseline = v;
            reportOptions << a << v;
        } else if (a == u"--nazev") {
            // Not added to reportOptions, because writeReport passes a title in any case.
            if (!value(studyTitle) || studyTitle.trimmed().isEmpty())
                return usage(QStringLiteral("za --nazev patří název studie."));
        } else if (a == u"--zpracovatel" || a == u"--autor" || a == u"--datum") {
            if (!value(v))
                return usage(QStringLiteral("za %1 chybí hodnota.").arg(a));
            reportOptions << a << v;
        } else if (a == u"--bez-obci") {
            reportOptions << a;
        } else if (a == u"--desetinna-carka") {
            convention = Convention::DecimalComma;
        } else if (a == u"--desetinna-tecka") {
            convention = Convention::DecimalPoint;
        } else if (a == u"--kodovani" || a == u"--csv-kodovani") {
            if (!value(v) || !encodingNamed(v))
                return usage(QStringLiteral("za %1 patří utf-8 nebo windows-1250.").arg(a));
            if (a == u"--kodovani")
                inputEncoding = encodingNamed(v);
            else
                outputEncoding = *encodingNamed(v);
        } else if (a.startsWith(u'-') && a.size() > 1) {
            return usage(QStringLiteral("neznámá volba „%1“.").arg(a));
        } else if (input.isEmpty()) {
            // A lone "-" arrives here too, as the branch above asks for more than one character;
            // it stands for the standard input.
            input = a;
        } else {
            return usage(QStringLiteral("vstupní tabulka může být jen jedna („%1“ navíc).").arg(a));
        }
    }
    // Before anything is read or written, so that nothing of the files changes.
    if (const QString clash = sameFileProblem(input, templatePath, outputs); !clash.isEmpty()) {
        say(stderr, QStringLiteral("kelvora-davka: ") + clash + u'\n');
        return 2;
    }

    try {
        if (!templatePath.isEmpty()) {
            writeTemplate(templatePath, outputEncoding);
            say(stdout, QStringLiteral("Vzor tabulky zapsán do „%1“.\n").arg(templatePath));
            // With an input table given as well, the template is only the first step and the
            // computation follows.
            if (input.isEmpty())
                return 0;
        }
        if (input.isEmpty())
            return usage(QStringLiteral("chybí vstupní tabulka."));
        if (outputs.isEmpty())
            return usage(QStringLiteral("chybí výstup (-o VÝSTUP.xlsx nebo -o VÝSTUP.csv)."));

        // owned keeps the writers alive; writers holds plain pointers to the same objects in the
        // same order, which is what runBatch takes.
        std::vector<std::unique_ptr<ResultWriter>> owned;
        std::vector<ResultWriter *> writers;
        // Declared after owned and so destroyed before it: ReportOutput may use its folder in
        // prepare() but not in a destructor.
        std::optional<ReportFolder> reportFolder;
        // What is actually opened, while input stays the name the planner gave, for titles and for
        // runBatch.
        QString read = input;
        for (const QString &o : outputs) {
            if (isPdf(o)) {
                // One folder serves all reports, and the piped table is kept only with the first,
                // since a second read would find the pipe empty. An invalid folder is reported
                // later by prepare().
                if (!reportFolder) {
                    reportFolder.emplace();
                    if (reportFolder->isValid())
                        read = keepPipedTable(input, *reportFolder);
                }
                // completeBaseName drops only the last suffix, so obce.v2.csv gives the title
                // obce.v2.
                const QString title = input == u"-" ? QStringLiteral("standardní vstup") : QFileInfo(input).completeBaseName();
                owned.push_back(std::make_unique<ReportOutput>(ReportSource{read, studyTitle.isEmpty() ? title : studyTitle, convention, inputEncoding, reportOptions}, o,
                                                               *reportFolder, int(owned.size())));
                writers.push_back(owned.back().get());
                continue;
            }
            auto w = resultsFor(o, outputEncoding);
            if (!w)
                return usage(QStringLiteral("výstup „%1“ musí končit .xlsx, .csv nebo .pdf.").arg(o));
            writers.push_back(w.get());
            owned.push_back(std::move(w));
        }

        QElapsedTimer clock;
        clock.start();
        const bool terminal = stderrIsTerminal();
        qint64 shown = -1;
        const auto progress = [&](qint64 rows, double fraction) {
            // Time is cut into steps of 200 ms and each step prints at most once: at 450 ms the
            // step is 2, and nothing more is printed until 600 ms. Starting from -1 lets the very
            // first call print.
            if (terminal && clock.elapsed() / 200 != shown) {
                shown = clock.elapsed() / 200;
                say(stderr, QStringLiteral("\rZpracováno řádků: %1 (%2 %)").arg(rows).arg(int(fraction * 100)));
            }
            return true;
        };
        const std::unique_ptr<TableSource> source = openTable(read, convention, inputEncoding);
        const RunReport report = runBatch(*source, input, writers, progress, {}, baseline);
        if (terminal && shown >= 0)
            clearProgressLine();
        say(stdout, QStringLiteral("Řádků: %1, spočteno: %2, s chybami: %3, čas: %4\n")
                        .arg(report.rows)
                        .arg(report.rowsComputed())
                        .arg(report.rowsWithErrors)
                        .arg(seconds(clock.elapsed())));
        // Faulty rows are no exception: the run has gone through to its end, and only the code
        // tells a script that some rows need attention.
        return report.rowsWithErrors > 0 ? 1 : 0;
    } catch (const InputError &e) {
        say(stderr, QStringLiteral("kelvora-davka: ") + e.message() + u'\n');
        return 2;
    }
}

} // namespace

int main(int argc, char **argv)
{
    // run() returns first, so its local objects, the report folder among them, are destroyed
    // before endProcess gets the code.
    return kel::endProcess(run(argc, argv));
}
