// The printed page of the results, read back from the PDF as a reader sees
// it (poppler's pdftotext and pdfinfo): header, every line in order, page
// numbers, A4, embedded fonts; and the PDF save and the print beside the
// text save.
#include "pdftext.h"
#include "platform.h"
#include "testsupport.h"

#include "common/numbers.h"
#include "shell/form3.h"
#include "shell/resultspages.h"
#include "shell/windowset.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

using namespace kel;
using namespace Qt::StringLiterals;
using test::fileBytes;
using test::writeFile;

namespace {

// One page as pdftotext lays it out: the title row, the municipality row
// when one is printed, the body rows, the footer.
struct PageText {
    QString title;
    // Stays empty when readPage is called with named false, so it can be compared directly with an
    // empty expected name.
    QString municipality;
    QStringList body;
    QString footer;
};

// The rows are told apart by position, not by content: the first is the title, with named the
// second is the municipality, the last is the footer, and the rest is the body. The caller must
// know whether a municipality is printed. If named is wrong, that row ends up in body, or the
// first body row ends up in municipality. A page without text gives four empty fields.
PageText readPage(const QString &page, bool named)
{
    QStringList rows;
    // Blank rows are only the space between header, body and footer, and the blanks around a row
    // only its place on the page. An empty line of the log would be dropped here too, so a body
    // compared row by row must come from lines that are not blank.
    for (const QString &row : page.split(u'\n'))
        if (!row.trimmed().isEmpty())
            rows << row.trimmed();
    PageText out;
    if (!rows.isEmpty())
        out.title = rows.takeFirst();
    if (named && !rows.isEmpty())
        out.municipality = rows.takeFirst();
    // The footer is taken after the header rows, so a page with nothing but a title keeps it as
    // the title.
    if (!rows.isEmpty())
        out.footer = rows.takeLast();
    out.body = rows;
    return out;
}

// "Kelvora – výsledky", then the date and time of printing at the right.
const QRegularExpression titleRow(QStringLiteral("^Kelvora – výsledky\\s+\\d{1,2}\\. \\d{1,2}\\. \\d{4} \\d{1,2}:\\d\\d$"));

// Makes a wrapped line comparable with the unwrapped one: where a row ends no longer matters, but
// a word lost, doubled or out of order still shows.
QStringList words(const QStringList &rows)
{
    QStringList out;
    for (const QString &row : rows)
        out << row.split(u' ', Qt::SkipEmptyParts);
    return out;
}

// The emb column of every font pdffonts lists (counted from the end, as a
// font type may hold a blank).
QStringList embedded(const QString &path)
{
    QStringList out;
    for (const QString &row : test::pdfFonts(path)) {
        const QStringList columns = row.split(u' ', Qt::SkipEmptyParts);
        // The object ID fills the last two columns, with uni and sub before it, so emb is the
        // fifth from the end: in a row ending "yes yes yes 12 0" it is the first "yes". A row with
        // fewer columns is passed on whole, so a comparison with a list of "yes" fails and shows
        // the row.
        out << (columns.size() >= 5 ? columns.at(columns.size() - 5) : row);
    }
    return out;
}

} // namespace

// Some tests work through the main window: Ctrl+Shift+S in Memo1 saves the log as PDF and Ctrl+P
// prints it, with a SaveAnswer or a print chooser in place of the dialog. The others call the page
// functions directly. Tests that read pages back leave early when pdfToolsReady() is false.
class TestResultsPages : public QObject {
    Q_OBJECT
    std::unique_ptr<test::WindowSession> session;
    // New for each test. Several tests compare its whole listing, hidden files included, so a
    // helper file put here would make them fail.
    std::unique_ptr<QTemporaryDir> dir;

    // Waits until the window is active, as the tests then send keys to Memo1. A failed QVERIFY
    // returns only from this helper: the failure is recorded, but the calling test runs on.
    void showMainWindow()
    {
        Form3->setMainForm(true);
        Form3->Show();
        QVERIFY(QTest::qWaitForWindowActive(Form3));
    }
    // Goes around the window and its save code: the bytes from resultsPdf are written just as they
    // are. The file is closed when f goes out of scope on return, so the caller reads it complete.
    QString writePdf(const QString &name, const ResultsPages &pages)
    {
        const QString path = dir->filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(resultsPdf(pages));
        return path;
    }

private slots:
    void init()
    {
        session = std::make_unique<test::WindowSession>();
        dir = std::make_unique<QTemporaryDir>();
        // Starts each test without a chooser for the save dialog; a test that saves brings its own
        // SaveAnswer.
        TSaveDialog::setChooser({});
    }
    void cleanup()
    {
        // The choosers set by the tests hold references to their local variables, which are gone
        // by now, so no later print may call them. cleanup() also runs after a test that failed
        // and returned early.
        setPrintChooser({});
        session.reset();
        dir.reset();
    }

    void pdfOfALongLogHoldsTheHeaderEveryLineInOrderAndThePageNumbers()
    {
        if (!test::pdfToolsReady())
            return;
        showMainWindow();
        // With a name in this field, vysledek puts "Horní Ves: " before each line. All lines then
        // share one prefix, so the header prints the municipality and the pages are read with
        // named true.
        test::typeInto(Form3->obec, QStringLiteral("Horní Ves"));
        for (int i = 1; i <= 200; ++i)
            Form3->vysledek(QStringLiteral("Množství BRO je: %1,5 tun.").arg(i));
        const QString path = dir->filePath(QStringLiteral("výsledky.pdf"));
        // Must exist before the key press, because it answers the save dialog with this path.
        // asked() then tells how often the dialog came up.
        test::SaveAnswer answer(path);
        QTest::keyClick(Form3->Memo1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(answer.asked(), 1);

        // pdfinfo gives the size in points and adds the name of a known format, so only the end of
        // the text is compared.
        QCOMPARE(test::pdfInfo(path, QStringLiteral("Page size")).endsWith(QStringLiteral("(A4)")), true);
        // Text that is no number gives 0, which the next check catches.
        const int count = test::pdfInfo(path, QStringLiteral("Pages")).toInt();
        QVERIFY2(count > 1, "200 lines fill more than one page");
        const QStringList pages = test::pdfPages(path);
        QCOMPARE(pages.size(), count);

        QStringList body;
        // Each page must repeat the header and carry its own number: the second of five pages ends
        // with "strana 2 z 5". Pages count from 1, the list from 0.
        for (int n = 1; n <= count; ++n) {
            const PageText page = readPage(pages.at(n - 1), true);
            QVERIFY2(titleRow.match(page.title).hasMatch(), qPrintable(page.title));
            QCOMPARE(page.municipality, QStringLiteral("Horní Ves"));
            QCOMPARE(page.footer, QStringLiteral("strana %1 z %2").arg(n).arg(count));
            // The bodies are joined over all pages, so a line lost, doubled or swapped at a page
            // end shows in the comparison with Lines(). This works because each line here is short
            // enough to fill just one row.
            body << page.body;
        }
        QCOMPARE(body, Form3->Memo1->Lines());
        // The length of the list counts as well: a third font, say a substitute for a letter the
        // first two lack, fails here just like a font that is not embedded.
        QCOMPARE(embedded(path), QStringList(2, QStringLiteral("yes"))); // regular and bold
        QVERIFY(session->boxes->boxes().empty());
    }

    // A line that does not fit on the rest of a page moves whole to the next one; only a line that
    // no page can hold is split.
    void aLineBreaksAcrossPagesOnlyWhenLongerThanAPage()
    {
        if (!test::pdfToolsReady())
            return;
        // Lines of several rows each, after a few short ones, so that page
        // ends fall inside them; then one line longer than a page.
        QStringList lines;
        for (int i = 0; i < 7; ++i)
            lines << QStringLiteral("Krátký řádek %1").arg(i);
        // Each line has its own marker word at both ends, so a line cut at a page end shows as one
        // marker without the other. The sixty words between them make it wrap.
        for (int i = 0; i < 40; ++i)
            lines << QStringLiteral("začátek-%1 ").arg(i) + QStringLiteral("množství ").repeated(60)
                         + QStringLiteral("konec-%1").arg(i);
        lines << QStringLiteral("dlouhý ").repeated(3000) + QStringLiteral("konec");
        const QString path =
            writePdf(QStringLiteral("long.pdf"), ResultsPages::of(lines, {}, QDateTime::currentDateTime()));

        const QStringList pages = test::pdfPages(path);
        QStringList bodyWords;
        QList<QStringList> pageWords;
        for (const QString &page : pages) {
            // Kept per page for the check of split lines, and joined in bodyWords for the check of
            // order.
            pageWords << words(readPage(page, false).body);
            bodyWords << pageWords.last();
        }
        QCOMPARE(bodyWords, words(lines)); // nothing lost, nothing out of order
        for (int i = 0; i < 40; ++i) {
            // contains() compares whole words, so "začátek-1" is not found in "začátek-10".
            const QString first = QStringLiteral("začátek-%1").arg(i);
            const QString last = QStringLiteral("konec-%1").arg(i);
            // Each page must hold both markers or neither. "Neither" on all pages cannot slip
            // through, since the comparison of all words above has already shown that each marker
            // is printed.
            for (const QStringList &page : pageWords)
                QCOMPARE(page.contains(first), page.contains(last));
        }
        // The longest line starts on one page and goes on over the next ones.
        int pagesWithIt = 0;
        for (const QStringList &page : pageWords)
            pagesWithIt += page.contains(QStringLiteral("dlouhý")) ? 1 : 0;
        QVERIFY2(pagesWithIt >= 2, qPrintable(QString::number(pagesWithIt)));
    }

    // A name is printed when all lines that have a prefix share the same one. Lines without a
    // prefix do not count against it, and a name that no line carries any longer is ignored.
    void headerNamesTheMunicipalityOfEveryPrefixedLine_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("names"); // the names lines were given as a prefix
        QTest::addColumn<QString>("printed");   // the municipality row, empty for none
        // The name was entered, but no line carries it, so it is not printed.
        QTest::newRow("empty log, a name entered") << QStringList() << QStringList{u"Žďár nad Sázavou"_s} << "";
        QTest::newRow("every prefixed line of one municipality")
            << QStringList{u"Žďár nad Sázavou: Množství BRO je: 20 tun."_s, u"Text napsaný rukou"_s}
            << QStringList{u"Žďár nad Sázavou"_s} << "Žďár nad Sázavou";
        // Two different prefixes leave no common name. In the next row only one of them is still
        // in the log, so that one is printed.
        QTest::newRow("lines of two municipalities")
            << QStringList{u"Horní Ves: Množství BRO je: 20 tun."_s, u"Dolní Ves: Množství BRO je: 5 tun."_s}
            << QStringList{u"Horní Ves"_s, u"Dolní Ves"_s} << "";
        QTest::newRow("the lines of the other name were deleted")
            << QStringList{u"Dolní Ves: Množství BRO je: 5 tun."_s} << QStringList{u"Horní Ves"_s, u"Dolní Ves"_s}
            << "Dolní Ves";
        // The line begins with "Ves: " and also with "Ves: Horní: "; the longer name has to win.
        QTest::newRow("a name that begins with another one and a colon")
            << QStringList{u"Ves: Horní: Množství BRO je: 5 tun."_s} << QStringList{u"Ves"_s, u"Ves: Horní"_s}
            << "Ves: Horní";
        QTest::newRow("no line has the prefix any longer")
            << QStringList{u"Množství BRO je: 5 tun."_s} << QStringList{u"Horní Ves"_s} << "";
        // The name of three blanks does match its line, but it would print as an empty row, so the
        // header leaves it out.
        QTest::newRow("blanks are no name to print")
            << QStringList{u"   : Množství BRO je: 5 tun."_s} << QStringList{u"   "_s} << "";
    }
    void headerNamesTheMunicipalityOfEveryPrefixedLine()
    {
        if (!test::pdfToolsReady())
            return;
        QFETCH(QStringList, lines);
        QFETCH(QStringList, names);
        QFETCH(QString, printed);
        // A fixed time lets the whole title be compared. March and five past two show that the
        // month has no leading zero, while the minutes do.
        const QDateTime printedAt(QDate(2027, 3, 12), QTime(14, 5));
        const QString path = writePdf(QStringLiteral("header.pdf"), ResultsPages::of(lines, names, printedAt));

        QCOMPARE(test::pdfInfo(path, QStringLiteral("Pages")), QStringLiteral("1"));
        QVERIFY(test::pdfInfo(path, QStringLiteral("Page size")).endsWith(QStringLiteral("(A4)")));
        const QStringList pages = test::pdfPages(path);
        QCOMPARE(pages.size(), 1);
        // If a municipality were printed where none is expected, it would land in body and fail
        // the comparison there.
        const PageText page = readPage(pages.first(), !printed.isEmpty());
        // simplified() shrinks the gap before the time at the right to one blank.
        QCOMPARE(page.title.simplified(), QStringLiteral("Kelvora – výsledky 12. 3. 2027 14:05"));
        QCOMPARE(page.municipality, printed);
        QStringList body;
        // readPage trims its rows, so the expected lines are trimmed too; it matters for the line
        // that begins with blanks.
        for (const QString &line : lines)
            body << line.trimmed();
        QCOMPARE(page.body, body);
        QCOMPARE(page.footer, QStringLiteral("strana 1 z 1"));
        // Without this check an empty list of fonts would pass the next one.
        QVERIFY(!embedded(path).isEmpty());
        QVERIFY(!embedded(path).contains(QStringLiteral("no")));
    }

    void pageIsA4WithMarginsOf20mm()
    {
        QPrinter printer(QPrinter::HighResolution);
        setResultsPageLayout(printer);
        // Read back from the printer, so a layout that it did not accept shows here.
        const QPageLayout layout = printer.pageLayout();
        QCOMPARE(layout.pageSize().id(), QPageSize::A4);
        QCOMPARE(layout.orientation(), QPageLayout::Portrait);
        QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF(20, 20, 20, 20));
    }

    void failedPdfSaveKeepsTheEarlierFileAndShowsTheError_data()
    {
        QTest::addColumn<bool>("writeFails"); // else: the folder is missing
        QTest::addColumn<bool>("printed");    // printed to a file, else saved as PDF
        QTest::newRow("write fails part-way") << true << false;
        QTest::newRow("folder missing") << false << false;
        QTest::newRow("printed to a file, write fails part-way") << true << true;
    }
    // Whatever stops the save, four things must hold: exactly one error box with the expected
    // text, the earlier file unchanged to the byte, no other file in the folder, and the log as it
    // was.
    void failedPdfSaveKeepsTheEarlierFileAndShowsTheError()
    {
        QFETCH(bool, writeFails);
        QFETCH(bool, printed);
        showMainWindow();
        for (int i = 0; i < 50; ++i)
            Form3->vysledek(QStringLiteral("Množství BRO je: 20 tun."));
        const QString logBefore = Form3->Memo1->Text();
        const QString earlier = dir->filePath(QStringLiteral("a.pdf"));
        writeFile(earlier, "earlier PDF");

        const QString path = writeFails ? earlier : test::pathInMissingFolder();
        {
            test::SaveAnswer answer(path);
            // Lives only as long as the inner block, so the limit covers the save and not the
            // checks after it. It stays empty for the missing folder, where the save has to fail
            // for that reason alone.
            std::optional<test::FileSizeLimit> limit;
            if (writeFails)
                limit.emplace(100);
            if (printed) {
                // Takes the place of the print dialog: it turns the output into a PDF file at path
                // and returns true, as if the user had accepted.
                setPrintChooser([&](QPrinter &printer) {
                    printer.setOutputFormat(QPrinter::PdfFormat);
                    printer.setOutputFileName(path);
                    return true;
                });
                QTest::keyClick(Form3->Memo1, Qt::Key_P, Qt::ControlModifier);
            } else {
                QTest::keyClick(Form3->Memo1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
            }
        }

        // The name chosen gets ".pdf": the box names the file it was to be.
        QVERIFY(writeFails || !path.endsWith(QStringLiteral(".pdf")));
        // A write that breaks off names no file. A missing folder already stops the creation of
        // the file, and the message then quotes the chosen name with ".pdf" added.
        const QString expected = writeFails ? QStringLiteral("Stream write error.")
                                            : QStringLiteral("Cannot create file \"") + test::pathAsShown(path)
                                                  + QStringLiteral(".pdf\". ") + test::reasonMissingFolder() + u'.';
        QCOMPARE(session->boxes->errors(), QStringList{expected});
        QCOMPARE(fileBytes(earlier), QByteArray("earlier PDF"));
        // Hidden files are listed too, so a temporary file left by the failed save would show.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.pdf")});
        QCOMPARE(Form3->Memo1->Text(), logBefore);
    }

    // Only ".pdf" at the very end counts, in small letters or capitals. Otherwise it is added
    // after the old extension, not put in its place: "zprava.txt" becomes "zprava.txt.pdf".
    void pdfNameEndsWithPdf_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("another kind's extension") << "zprava.txt" << "zprava.txt.pdf";
        QTest::newRow("already a PDF") << "zprava.pdf" << "zprava.pdf";
        QTest::newRow("already a PDF, in capitals") << "Zprava.PDF" << "Zprava.PDF";
        QTest::newRow("pdf inside the name") << "zprava.pdf.bak" << "zprava.pdf.bak.pdf";
    }
    void pdfNameEndsWithPdf()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        showMainWindow();
        Form3->vysledek(QStringLiteral("Množství BRO je: 20 tun."));
        // The planner's text results beside it are never written over.
        const QString text = dir->filePath(QStringLiteral("zprava.txt"));
        writeFile(text, "text results\r\n");
        test::SaveAnswer answer(dir->filePath(chosen));
        QTest::keyClick(Form3->Memo1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(answer.asked(), 1);
        QVERIFY(session->boxes->boxes().empty());
        // A PDF begins with these characters, so this checks the content and not just the name.
        QVERIFY(fileBytes(dir->filePath(written)).startsWith("%PDF-"));
        QCOMPARE(fileBytes(text), QByteArray("text results\r\n"));
        QStringList expected{QStringLiteral("zprava.txt"), written};
        expected.removeDuplicates();
        // Both lists are ordered by name with capitals first, so "Zprava.PDF" comes before
        // "zprava.txt" in each.
        expected.sort();
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }

    void headerNamesTheLinesMunicipalityNotTheOneNowInTheField()
    {
        if (!test::pdfToolsReady())
            return;
        showMainWindow();
        test::typeInto(Form3->obec, QStringLiteral("Horní Ves"));
        Form3->vysledek(QStringLiteral("Množství BRO je: 20 tun."));
        // The prefix was fixed when the line was made. A new name in the field does not change it,
        // so the page still belongs to Horní Ves.
        test::typeInto(Form3->obec, QStringLiteral("Dolní Ves"));
        const QString path = dir->filePath(QStringLiteral("v.pdf"));
        test::SaveAnswer answer(path);
        QTest::keyClick(Form3->Memo1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        // value(0) gives an empty text when there is no page, and the comparison then fails in the
        // normal way instead of stopping the program.
        PageText page = readPage(test::pdfPages(path).value(0), true);
        QCOMPARE(page.municipality, QStringLiteral("Horní Ves"));

        // A line of the other municipality: the lines no longer share one.
        Form3->vysledek(QStringLiteral("Množství BRO je: 5 tun."));
        QTest::keyClick(Form3->Memo1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        // The second save went to the same path, so the file is read anew. A municipality still
        // printed would show as an extra first row of the body.
        page = readPage(test::pdfPages(path).value(0), false);
        QCOMPARE(page.body, (QStringList{QStringLiteral("Horní Ves: Množství BRO je: 20 tun."),
                                         QStringLiteral("Dolní Ves: Množství BRO je: 5 tun.")}));
        QVERIFY(session->boxes->boxes().empty());
    }

    void longWorkShowsProgressAndCancelKeepsTheEarlierFile_data()
    {
        QTest::addColumn<bool>("printed");
        QTest::newRow("PDF save") << false;
        QTest::newRow("print to a file") << true;
    }
    void longWorkShowsProgressAndCancelKeepsTheEarlierFile()
    {
        QFETCH(bool, printed);
        showMainWindow();
        QString log;
        // So many lines that the work is still going on when the timer below first fires.
        for (int i = 0; i < 20000; ++i)
            log += QStringLiteral("Horní Ves: Množství BRO je: %1,5 tun.\r\n").arg(i);
        Form3->Memo1->setText(log);
        const QString earlier = dir->filePath(QStringLiteral("v.pdf"));
        writeFile(earlier, "earlier PDF");

        // Shown at once here, so that a test need not wait for the moment.
        setProgressDelay(0);
        QString title;
        QString label;
        bool windowPainted = false;
        QTimer poll;
        poll.setInterval(5);
        // The save runs inside keyClick, which returns only when it is over. The dialog can
        // therefore be seen only from a timer, which fires while the work lets events through.
        connect(&poll, &QTimer::timeout, this, [&] {
            // There may be no modal window yet, or one of another kind; either way the pointer is
            // null and the next tick tries again.
            auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped first, so that no further tick handles a dialog that is already being
            // cancelled.
            poll.stop();
            title = dialog->windowTitle();
            // The main window still paints while the pages are made.
            Form3->repaint();
            // Also proves that the dialog was found at all, as this line is reached only with one
            // open.
            windowPainted = true;
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->text() == QStringLiteral("Zrušit"))
                    QTest::mouseClick(button, Qt::LeftButton);
            label = dialog->labelText();
        });
        poll.start();
        test::SaveAnswer answer(earlier);
        if (printed) {
            setPrintChooser([&](QPrinter &printer) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(earlier);
                return true;
            });
            QTest::keyClick(Form3->Memo1, Qt::Key_P, Qt::ControlModifier);
        } else {
            QTest::keyClick(Form3->Memo1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        }
        // Set before the checks and not after them: a failed check returns at once, and the later
        // tests would keep the delay of 0.
        setProgressDelay(400);

        QCOMPARE(title, QStringLiteral("Kelvora"));
        QVERIFY(!label.isEmpty());
        QVERIFY(windowPainted);
        QVERIFY(session->boxes->boxes().empty());
        QCOMPARE(fileBytes(earlier), QByteArray("earlier PDF"));
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("v.pdf")});
        QCOMPARE(Form3->Memo1->Text(), log);
        // A modal dialog left open would keep input from the windows of the later tests.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void printGoesThroughTheDialogOntoTheSamePage()
    {
        if (!test::pdfToolsReady())
            return;
        showMainWindow();
        test::typeInto(Form3->obec, QStringLiteral("Horní Ves"));
        Form3->vysledek(QStringLiteral("Množství BRKO je 18,889tun, což je 37m3."));
        const QString path = dir->filePath(QStringLiteral("tisk.pdf"));
        int asked = 0;
        QPageLayout offered;
        setPrintChooser([&](QPrinter &printer) {
            ++asked;
            // Read before the chooser changes anything: the layout must already be set when the
            // dialog opens, so that the user is offered A4 with these margins.
            offered = printer.pageLayout();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
        QTest::keyClick(Form3->Memo1, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(asked, 1);
        QCOMPARE(offered.pageSize().id(), QPageSize::A4);
        QCOMPARE(offered.margins(QPageLayout::Millimeter), QMarginsF(20, 20, 20, 20));

        const QStringList pages = test::pdfPages(path);
        QCOMPARE(pages.size(), 1);
        const PageText page = readPage(pages.first(), true);
        QVERIFY2(titleRow.match(page.title).hasMatch(), qPrintable(page.title));
        QCOMPARE(page.municipality, QStringLiteral("Horní Ves"));
        QCOMPARE(page.body, QStringList{QStringLiteral("Horní Ves: Množství BRKO je 18,889tun, což je 37m3.")});
        QCOMPARE(page.footer, QStringLiteral("strana 1 z 1"));

        // Cancelled: nothing is printed.
        QFile::remove(path);
        // This chooser names an output file although it refuses, so a print that ignored the
        // answer would leave a file to find. The file of the first print had to be removed for the
        // same reason.
        setPrintChooser([&](QPrinter &printer) {
            ++asked;
            printer.setOutputFileName(path);
            return false;
        });
        QTest::keyClick(Form3->Memo1, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(asked, 2);
        QVERIFY(!QFile::exists(path));
        QVERIFY(session->boxes->boxes().empty());
    }

    void printedPageRangeLeavesTheOtherPagesOut()
    {
        if (!test::pdfToolsReady())
            return;
        QStringList lines;
        for (int i = 1; i <= 200; ++i)
            lines << QStringLiteral("Řádek %1").arg(i);
        const QString path = dir->filePath(QStringLiteral("range.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        setResultsPageLayout(printer);
        // Pages count from 1 and both ends belong to the range, so 2 to 3 means two pages. The
        // range is given to the printer and again to paintResultsPages.
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        // The result is the number of all pages, not of the two painted; the footers need the same
        // number.
        const int count =
            paintResultsPages(printer, ResultsPages::of(lines, {}, QDateTime::currentDateTime()), 2, 3);
        QVERIFY(count > 3);
        const QStringList pages = test::pdfPages(path);
        QCOMPARE(pages.size(), 2);
        // The first page in the file is still number 2: the numbering follows the whole log, not
        // the part printed.
        QCOMPARE(readPage(pages.at(0), false).footer, QStringLiteral("strana 2 z %1").arg(count));
        QCOMPARE(readPage(pages.at(1), false).footer, QStringLiteral("strana 3 z %1").arg(count));
    }
};

QTEST_MAIN(TestResultsPages)
#include "tst_resultspages.moc"
