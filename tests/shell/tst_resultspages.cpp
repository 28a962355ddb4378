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
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

using namespace kel;
using test::fileBytes;
using test::writeFile;

namespace {

// One page as pdftotext lays it out: the title row, the municipality row
// when one is printed, the body rows, the footer.
struct PageText {
    QString title;
    QString municipality;
    QStringList body;
    QString footer;
};

PageText readPage(const QString &page, bool named)
{
    QStringList rows;
    for (const QString &row : page.split(u'\n'))
        if (!row.trimmed().isEmpty())
            rows << row.trimmed();
    PageText out;
    if (!rows.isEmpty())
        out.title = rows.takeFirst();
    if (named && !rows.isEmpty())
        out.municipality = rows.takeFirst();
    if (!rows.isEmpty())
        out.footer = rows.takeLast();
    out.body = rows;
    return out;
}

// "Kelvora – výsledky", then the date and time of printing at the right.
const QRegularExpression titleRow(QStringLiteral("^Kelvora – výsledky\\s+\\d{1,2}\\. \\d{1,2}\\. \\d{4} \\d{1,2}:\\d\\d$"));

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
        out << (columns.size() >= 5 ? columns.at(columns.size() - 5) : row);
    }
    return out;
}

} // namespace

class TestResultsPages : public QObject {
    Q_OBJECT
    std::unique_ptr<test::WindowSession> session;
    std::unique_ptr<QTemporaryDir> dir;

    void showMainWindow()
    {
        Form3->setMainForm(true);
        Form3->Show();
        QVERIFY(QTest::qWaitForWindowActive(Form3));
    }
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
        TSaveDialog::setChooser({});
    }
    void cleanup()
    {
        setPrintChooser({});
        session.reset();
        dir.reset();
    }

    void pdfOfALongLogHoldsTheHeaderEveryLineInOrderAndThePageNumbers()
    {
        if (!test::pdfToolsReady())
            return;
        showMainWindow();
        test::typeInto(Form3->obec, QStringLiteral("Horní Ves"));
        for (int i = 1; i <= 200; ++i)
            Form3->vysledek(QStringLiteral("Množství BRO je: %1,5 tun.").arg(i));
        const QString path = dir->filePath(QStringLiteral("výsledky.pdf"));
        test::SaveAnswer answer(path);
        QTest::keyClick(Form3->Memo1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(answer.asked(), 1);

        QCOMPARE(test::pdfInfo(path, QStringLiteral("Page size")).endsWith(QStringLiteral("(A4)")), true);
        const int count = test::pdfInfo(path, QStringLiteral("Pages")).toInt();
        QVERIFY2(count > 1, "200 lines fill more than one page");
        const QStringList pages = test::pdfPages(path);
        QCOMPARE(pages.size(), count);

        QStringList body;
        for (int n = 1; n <= count; ++n) {
            const PageText page = readPage(pages.at(n - 1), true);
            QVERIFY2(titleRow.match(page.title).hasMatch(), qPrintable(page.title));
            QCOMPARE(page.municipality, QStringLiteral("Horní Ves"));
            QCOMPARE(page.footer, QStringLiteral("strana %1 z %2").arg(n).arg(count));
            body << page.body;
        }
        QCOMPARE(body, Form3->Memo1->Lines());
        QCOMPARE(embedded(path), QStringList(2, QStringLiteral("yes"))); // regular and bold
        QVERIFY(session->boxes->boxes().empty());
    }

    void aLineBreaksAcrossPagesOnlyWhenLongerThanAPage()
    {
        if (!test::pdfToolsReady())
            return;
        // Lines of several rows each, after a few short ones, so that page
        // ends fall inside them; then one line longer than a page.
        QStringList lines;
        for (int i = 0; i < 7; ++i)
            lines << QStringLiteral("Krátký řádek %1").arg(i);
        for (int i = 0; i < 40; ++i)
            lines << QStringLiteral("začátek-%1 ").arg(i) + QStringLiteral("množství ").repeated(60)
                         + QStringLiteral("konec-%1").arg(i);
        lines << QStringLiteral("dlouhý ").repeated(3000) + QStringLiteral("konec");
        const QString path = writePdf(QStringLiteral("long.pdf"), {lines, QString(), QDateTime::currentDateTime()});

        const QStringList pages = test::pdfPages(path);
        QStringList bodyWords;
        QList<QStringList> pageWords;
        for (const QString &page : pages) {
            pageWords << words(readPage(page, false).body);
            bodyWords << pageWords.last();
        }
        QCOMPARE(bodyWords, words(lines)); // nothing lost, nothing out of order
        for (int i = 0; i < 40; ++i) {
            const QString first = QStringLiteral("začátek-%1").arg(i);
            const QString last = QStringLiteral("konec-%1").arg(i);
            for (const QStringList &page : pageWords)
                QCOMPARE(page.contains(first), page.contains(last));
        }
        // The longest line starts on one page and goes on over the next ones.
        int pagesWithIt = 0;
        for (const QStringList &page : pageWords)
            pagesWithIt += page.contains(QStringLiteral("dlouhý")) ? 1 : 0;
        QVERIFY2(pagesWithIt >= 2, qPrintable(QString::number(pagesWithIt)));
    }

    void emptyLogGivesOnePageWithItsHeader_data()
    {
        QTest::addColumn<QString>("municipality");
        QTest::addColumn<QString>("printed"); // the municipality row, empty for none
        QTest::newRow("no name") << "" << "";
        QTest::newRow("blanks are no name to print") << "   " << "";
        QTest::newRow("named") << "Žďár nad Sázavou" << "Žďár nad Sázavou";
    }
    void emptyLogGivesOnePageWithItsHeader()
    {
        if (!test::pdfToolsReady())
            return;
        QFETCH(QString, municipality);
        QFETCH(QString, printed);
        const QDateTime printedAt(QDate(2027, 3, 12), QTime(14, 5));
        const QString path = writePdf(QStringLiteral("empty.pdf"), {{}, municipality, printedAt});

        QCOMPARE(test::pdfInfo(path, QStringLiteral("Pages")), QStringLiteral("1"));
        QVERIFY(test::pdfInfo(path, QStringLiteral("Page size")).endsWith(QStringLiteral("(A4)")));
        const QStringList pages = test::pdfPages(path);
        QCOMPARE(pages.size(), 1);
        const PageText page = readPage(pages.first(), !printed.isEmpty());
        QCOMPARE(page.title.simplified(), QStringLiteral("Kelvora – výsledky 12. 3. 2027 14:05"));
        QCOMPARE(page.municipality, printed);
        QCOMPARE(page.body, QStringList());
        QCOMPARE(page.footer, QStringLiteral("strana 1 z 1"));
        QVERIFY(!embedded(path).isEmpty());
        QVERIFY(!embedded(path).contains(QStringLiteral("no")));
    }

    void pageIsA4WithMarginsOf20mm()
    {
        QPrinter printer(QPrinter::HighResolution);
        setResultsPageLayout(printer);
        const QPageLayout layout = printer.pageLayout();
        QCOMPARE(layout.pageSize().id(), QPageSize::A4);
        QCOMPARE(layout.orientation(), QPageLayout::Portrait);
        QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF(20, 20, 20, 20));
    }

    void failedPdfSaveKeepsTheEarlierFileAndShowsTheError_data()
    {
        QTest::addColumn<bool>("writeFails"); // else: the folder is missing
        QTest::newRow("write fails part-way") << true;
        QTest::newRow("folder missing") << false;
    }
    void failedPdfSaveKeepsTheEarlierFileAndShowsTheError()
    {
        QFETCH(bool, writeFails);
        showMainWindow();
        for (int i = 0; i < 50; ++i)
            Form3->vysledek(QStringLiteral("Množství BRO je: 20 tun."));
        const QString logBefore = Form3->Memo1->Text();
        const QString earlier = dir->filePath(QStringLiteral("a.pdf"));
        writeFile(earlier, "earlier PDF");

        const QString path = writeFails ? earlier : test::pathInMissingFolder();
        {
            test::SaveAnswer answer(path);
            std::optional<test::FileSizeLimit> limit;
            if (writeFails)
                limit.emplace(100);
            QTest::keyClick(Form3->Memo1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        }

        const QString expected = writeFails ? QStringLiteral("Stream write error.")
                                            : QStringLiteral("Cannot create file \"") + path + QStringLiteral("\". ")
                                                  + test::reasonMissingFolder() + u'.';
        QCOMPARE(session->boxes->errors(), QStringList{expected});
        QCOMPARE(fileBytes(earlier), QByteArray("earlier PDF"));
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.pdf")});
        QCOMPARE(Form3->Memo1->Text(), logBefore);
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
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        const int count = paintResultsPages(printer, {lines, QString(), QDateTime::currentDateTime()}, 2, 3);
        QVERIFY(count > 3);
        const QStringList pages = test::pdfPages(path);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(readPage(pages.at(0), false).footer, QStringLiteral("strana 2 z %1").arg(count));
        QCOMPARE(readPage(pages.at(1), false).footer, QStringLiteral("strana 3 z %1").arg(count));
    }
};

QTEST_MAIN(TestResultsPages)
#include "tst_resultspages.moc"
