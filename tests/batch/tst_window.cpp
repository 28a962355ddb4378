// The batch window: a region opened, its problems shown and fixed in
// place, the edits saved and undone, the results and the report equal to
// the engine's.
#include "batch/engine/run.h"
#include "batch/io/output.h"
#include "batch/io/zip.h"
#include "batch/window/batchwindow.h"
#include "batch/window/chart.h"
#include "batch/window/filechooser.h"
#include "batch/window/report.h"
#include "common/numbers.h"
#include "pdftext.h"
#include "testsupport.h"

#include <QAction>
#include <QMimeData>
#include <QUrl>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QComboBox>
#include <QPrinter>
#include <QRegularExpression>
#include <QDir>
#include <cstring>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

using namespace kel;
using namespace kel::batch;
using kel::floatToStr;

namespace {

const QString region = QStringLiteral(KELVORA_REGION_FIXTURE);

bool openAndWait(BatchWindow &w, const QString &path)
{
    QSignalSpy loaded(&w, &BatchWindow::tableLoaded);
    w.openTable(path);
    if (loaded.isEmpty() && !loaded.wait(60000))
        return false;
    return loaded.constFirst().constFirst().toBool();
}

int fileColumn(const BatchTableModel &m, const QString &id)
{
    return int(m.table()->header.indexOf(id));
}

int rowOfNumber(const BatchTableModel &m, qint64 number)
{
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.table()->rows[std::size_t(r)].input.number == number)
            return r;
    return -1;
}

QString cellText(const BatchTableModel &m, int row, int column, int role = Qt::DisplayRole)
{
    return m.data(m.index(row, column), role).toString();
}

// Types into the cell as a user does: go to it, type, Return.
void typeIntoCell(QTableView *view, const QModelIndex &index, const QString &text)
{
    view->setCurrentIndex(index);
    view->scrollTo(index);
    QTest::keyClick(view, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != view);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    test::typeKeys(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the editor's text on its next turn.
    QCoreApplication::processEvents();
}

} // namespace

class TestBatchWindow : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        setUnsavedQuestion([this](const QString &text) {
            questions_ << text;
            return answer_;
        });
        questions_.clear();
        answer_ = UnsavedAnswer::Cancel;
    }
    void cleanup()
    {
        setUnsavedQuestion({});
        setFileChooser({});
        setReportPrintChooser({});
    }

    void opensRegionWithTitlesAndProblems()
    {
        BatchWindow w;
        w.show();
        QCOMPARE(w.windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("Kelvora – hromadný výpočet"));
        QVERIFY(openAndWait(w, region));
        const BatchTableModel &m = *w.model();
        QCOMPARE(m.rowCount(), 480);
        // Column titles in words with units, as the header shows them.
        const int gardens = fileColumn(m, QStringLiteral("zahrady_ha"));
        QCOMPARE(m.headerData(gardens, Qt::Horizontal).toString(), QStringLiteral("Zahrady [ha]"));
        QCOMPARE(m.headerData(m.statusColumn(), Qt::Horizontal).toString(), QStringLiteral("Stav"));
        QCOMPARE(m.headerData(m.figureColumn(broCelkemT), Qt::Horizontal).toString(), QStringLiteral("BRO celkem [t]"));
        // The three planted faults, each naming its row and column.
        const QStringList shown = [&] {
            QStringList l;
            for (int i = 0; i < w.problemList()->count(); ++i)
                l << w.problemList()->item(i)->text();
            return l;
        }();
        // Each fault also stops the modules whose link words need its result.
        QCOMPARE(shown.size(), 7);
        QVERIFY2(shown[0].startsWith(QStringLiteral("Řádek 15, sloupec „Obyvatel [osob]“ (chyba): ")), qPrintable(shown[0]));
        QVERIFY2(shown[1].startsWith(QStringLiteral("Řádek 15, sloupec „Odpad do nádob [t/rok]“ (chyba): Slovo „BRKO“")),
                 qPrintable(shown[1]));
        QCOMPARE(shown[3], QStringLiteral("Řádek 28, sloupec „Zahrady [ha]“ (chyba): '1,2,3' is not a valid floating "
                                          "point value."));
        QVERIFY2(shown[6].startsWith(QStringLiteral("Řádek 42, sloupec „Kód obce“ (chyba): Obec s kódem 530134")),
                 qPrintable(shown[6]));
        // The bad cell carries its message in its tooltip, the row its status.
        const int r28 = rowOfNumber(m, 28);
        QCOMPARE(cellText(m, r28, gardens), QStringLiteral("1,2,3"));
        QCOMPARE(cellText(m, r28, gardens, Qt::ToolTipRole), shown[3]);
        QCOMPARE(cellText(m, r28, m.statusColumn()), QStringLiteral("chyba"));
        QCOMPARE(cellText(m, rowOfNumber(m, 2), m.statusColumn()), QStringLiteral("v pořádku"));
        QVERIFY(cellText(m, rowOfNumber(m, 2), gardens, Qt::ToolTipRole).isEmpty());

        // Clicking a problem selects its cell.
        QListWidget *list = w.problemList();
        list->scrollToItem(list->item(3));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
        QCOMPARE(w.tableView()->currentIndex(), m.index(r28, gardens));
        QVERIFY(w.tableView()->selectionModel()->isSelected(m.index(r28, gardens)));
    }

    void opensADroppedFile()
    {
        BatchWindow w;
        w.show();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(region)});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &enter);
        QVERIFY(enter.isAccepted());
        QSignalSpy loaded(&w, &BatchWindow::tableLoaded);
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &drop);
        QVERIFY(loaded.wait(60000));
        QVERIFY(loaded.constFirst().constFirst().toBool());
        QCOMPARE(w.model()->rowCount(), 480);
        // Text that is no file is not taken.
        QMimeData text;
        text.setText(QStringLiteral("obce"));
        QDragEnterEvent other(QPoint(50, 50), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        other.setAccepted(false);
        QCoreApplication::sendEvent(&w, &other);
        QVERIFY(!other.isAccepted());
    }

    void keyboardReachesProblemsAndTheirCells()
    {
        BatchWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(openAndWait(w, region));
        QCOMPARE(QApplication::focusWidget(), w.tableView());
        // Arrows move through the cells.
        QTest::keyClick(w.tableView(), Qt::Key_Down);
        QTest::keyClick(w.tableView(), Qt::Key_Right);
        QCOMPARE(w.tableView()->currentIndex(), w.model()->index(1, 1));
        // Alt+P goes to the problems, Return on one to its cell.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), w.problemList());
        QTest::keyClick(w.problemList(), Qt::Key_Home);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(w.problemList(), Qt::Key_Down);
        QTest::keyClick(w.problemList(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.tableView());
        QCOMPARE(w.tableView()->currentIndex(),
                 w.model()->index(rowOfNumber(*w.model(), 28), fileColumn(*w.model(), QStringLiteral("zahrady_ha"))));
    }

    void fixesCellsInPlaceAndUndoes()
    {
        BatchWindow w;
        w.show();
        QVERIFY(openAndWait(w, region));
        BatchTableModel &m = *w.model();
        const int gardens = fileColumn(m, QStringLiteral("zahrady_ha"));
        const int r28 = rowOfNumber(m, 28);
        QVERIFY(!m.table()->rows[std::size_t(r28)].result.figures[broCelkemT]);
        QVERIFY(!w.isWindowModified());

        typeIntoCell(w.tableView(), m.index(r28, gardens), QStringLiteral("12,5"));
        QCOMPARE(cellText(m, r28, gardens), QStringLiteral("12,5"));
        QCOMPARE(cellText(m, r28, m.statusColumn()), QStringLiteral("v pořádku"));
        QCOMPARE(w.problemList()->count(), 4);
        QVERIFY(w.isWindowModified());
        // The recomputed row is what the engine gives for the same texts.
        InputRow fixed = m.table()->rows[std::size_t(r28)].input;
        QCOMPARE(fixed.cell(zahrady_ha), QStringLiteral("12,5"));
        const RowResult expected = computeRow(fixed, u',');
        QCOMPARE(m.table()->rows[std::size_t(r28)].result.lines, expected.lines);
        QVERIFY(m.table()->rows[std::size_t(r28)].result.figures[broCelkemT] == expected.figures[broCelkemT]);

        // The repeated code: a new code takes the row into the totals.
        const int r42 = rowOfNumber(m, 42);
        const int code = fileColumn(m, QStringLiteral("kod_obce"));
        const qint64 before = m.totals()[0].rows;
        typeIntoCell(w.tableView(), m.index(r42, code), QStringLiteral("539999"));
        QCOMPARE(m.totals()[0].rows, before + 1);
        QCOMPARE(w.problemList()->count(), 3);

        // Ctrl+Z takes the edits back one by one.
        w.tableView()->setFocus();
        QTest::keyClick(w.tableView(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.problemList()->count(), 4);
        QCOMPARE(m.totals()[0].rows, before);
        QTest::keyClick(w.tableView(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cellText(m, r28, gardens), QStringLiteral("1,2,3"));
        QCOMPARE(cellText(m, r28, m.statusColumn()), QStringLiteral("chyba"));
        QCOMPARE(w.problemList()->count(), 7);
        QVERIFY(!w.isWindowModified());
    }

    void resultsAreTheEngines()
    {
        // The engine alone on the same file.
        std::vector<RowResult> engineRows;
        auto source = openTable(region);
        const RunReport report = runBatch(*source, region, {}, {},
                                          [&](const InputRow &, const RowResult &r) { engineRows.push_back(r); });
        BatchWindow w;
        QVERIFY(openAndWait(w, region));
        const BatchTableModel &m = *w.model();
        QCOMPARE(std::size_t(m.rowCount()), engineRows.size());
        for (std::size_t r = 0; r < engineRows.size(); ++r) {
            const RowResult &mine = m.table()->rows[r].result;
            QCOMPARE(mine.lines, engineRows[r].lines);
            QCOMPARE(mine.problems.size(), engineRows[r].problems.size());
            for (int f = 0; f < figureCount; ++f) {
                const auto &a = mine.figures[std::size_t(f)], &b = engineRows[r].figures[std::size_t(f)];
                QCOMPARE(bool(a), bool(b));
                if (a)
                    QVERIFY(std::memcmp(&*a, &*b, 10) == 0);
            }
        }
        QCOMPARE(m.totals().size(), report.totals.size());
        for (qsizetype s = 0; s < report.totals.size(); ++s) {
            QCOMPARE(m.totals()[s].scenario, report.totals[s].scenario);
            QCOMPARE(m.totals()[s].rows, report.totals[s].rows);
            for (int f = 0; f < figureCount; ++f)
                QVERIFY(std::memcmp(&m.totals()[s].sums[std::size_t(f)], &report.totals[s].sums[std::size_t(f)], 10) == 0);
        }
        QCOMPARE(m.rowsWithErrors(), report.rowsWithErrors);
        // The summary tab shows the totals and the difference, as printed.
        QTableWidget *summary = w.summary();
        QCOMPARE(summary->horizontalHeaderItem(0)->text(), QStringLiteral("výchozí"));
        QCOMPARE(summary->horizontalHeaderItem(2)->text(), QStringLiteral("rozdíl varianta A proti „výchozí“"));
        QCOMPARE(summary->item(1 + broCelkemT, 0)->text(), floatToStr(report.totals[0].sum(broCelkemT), u','));
        QCOMPARE(summary->item(1 + broCelkemT, 2)->text(),
                 floatToStr(report.totals[1].sum(broCelkemT) - report.totals[0].sum(broCelkemT), u','));
    }

    void exportsAreTheEnginesFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("csv") << QStringLiteral("vysledky.csv");
        QTest::newRow("xlsx") << QStringLiteral("vysledky.xlsx");
    }
    void exportsAreTheEnginesFiles()
    {
        QFETCH(QString, name);
        const QString mine = dir_.filePath(QStringLiteral("okno-") + name);
        const QString engines = dir_.filePath(QStringLiteral("davka-") + name);
        {
            auto writer = resultsFor(engines);
            auto source = openTable(region);
            runBatch(*source, region, {writer.get()});
        }
        BatchWindow w;
        QVERIFY(openAndWait(w, region));
        setFileChooser([&](FileAction action, const QString &title, const QString &) {
            return action == FileAction::Save && title.contains(name.section(u'.', 1).toUpper()) ? mine : QString();
        });
        w.action(name.endsWith(u"csv") ? QStringLiteral("Uložit výsledky jako CSV…")
                                       : QStringLiteral("Uložit výsledky jako XLSX…"))
            ->trigger();
        QFile a(mine), b(engines);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        if (name.endsWith(u"csv")) {
            QCOMPARE(a.readAll(), b.readAll());
        } else {
            // The sheets inside, part by part.
            ZipReader za(mine), zb(engines);
            for (const char *part : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/worksheets/sheet3.xml"})
                QCOMPARE(za.readAll(QString::fromLatin1(part)), zb.readAll(QString::fromLatin1(part)));
        }
    }

    void savesTheEditedTableInItsOwnForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("csv") << QStringLiteral("kraj.csv");
        QTest::newRow("xlsx") << QStringLiteral("kraj.xlsx");
    }
    void savesTheEditedTableInItsOwnForm()
    {
        QFETCH(QString, name);
        const QString path = dir_.filePath(name);
        QFile::remove(path);
        if (name.endsWith(u"xlsx")) {
            // The region as a workbook, written by the window's own save.
            auto t = loadTable(region);
            t->origin.format = TableOrigin::Xlsx;
            saveTable(*t, path);
        } else {
            QVERIFY(QFile::copy(region, path));
        }
        BatchWindow w;
        w.show();
        QVERIFY(openAndWait(w, path));
        BatchTableModel &m = *w.model();
        QCOMPARE(m.rowCount(), 480);
        QCOMPARE(w.problemList()->count(), 7);
        const int gardens = fileColumn(m, QStringLiteral("zahrady_ha"));
        typeIntoCell(w.tableView(), m.index(rowOfNumber(m, 28), gardens), QStringLiteral("7,25"));
        w.action(QStringLiteral("Uložit tabulku"))->trigger();
        QVERIFY(!w.isWindowModified());

        BatchWindow again;
        QVERIFY(openAndWait(again, path));
        const BatchTableModel &n = *again.model();
        QCOMPARE(n.rowCount(), 480);
        QCOMPARE(again.problemList()->count(), 4);
        for (int r = 0; r < n.rowCount(); ++r)
            QCOMPARE(n.table()->rows[std::size_t(r)].record, m.table()->rows[std::size_t(r)].record);
        if (name.endsWith(u"csv")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QVERIFY(bytes.startsWith("\xEF\xBB\xBF" "kod_obce;obec;scenar;"));
            QVERIFY(bytes.contains("530092;Stará Lukavá;;1286;514;772;7,25;11,7;"));
            QVERIFY(bytes.contains("\r\n"));
        }
    }

    void failedSaveKeepsTheFileAndTells()
    {
        const QString path = dir_.filePath(QStringLiteral("hlidany.csv"));
        QFile::remove(path);
        QVERIFY(QFile::copy(region, path));
        BatchWindow w;
        QVERIFY(openAndWait(w, path));
        // The file's place turns into a folder: the save cannot replace it.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
        w.model()->setData(w.model()->index(0, 1), QStringLiteral("Jiná"));
        test::BoxRecorder boxes;
        w.action(QStringLiteral("Uložit tabulku"))->trigger();
        QCOMPARE(boxes.messages().size(), 1);
        QVERIFY2(boxes.messages()[0].startsWith(QStringLiteral("Soubor „") + path + QStringLiteral("“ nelze zapsat")),
                 qPrintable(boxes.messages()[0]));
        QVERIFY(w.isWindowModified());
        QVERIFY(QDir().rmdir(path));
    }

    void closingWithEditsAsksOnce()
    {
        BatchWindow w;
        w.show();
        QVERIFY(openAndWait(w, region));
        QVERIFY(w.close());
        QVERIFY(questions_.isEmpty());
        w.show();
        w.model()->setData(w.model()->index(0, 1), QStringLiteral("Jiná obec"));
        answer_ = UnsavedAnswer::Cancel;
        QVERIFY(!w.close());
        QCOMPARE(questions_, QStringList{QStringLiteral("Tabulka má neuložené úpravy. Uložit je?")});
        QVERIFY(w.isVisible());
        answer_ = UnsavedAnswer::Discard;
        QVERIFY(w.close());
        QCOMPARE(questions_.size(), 2);
    }

    void menusHoldEveryActionWithItsShortcut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keys");
        QTest::newRow("open") << QStringLiteral("Otevřít tabulku…") << QStringLiteral("Ctrl+O");
        QTest::newRow("save") << QStringLiteral("Uložit tabulku") << QStringLiteral("Ctrl+S");
        QTest::newRow("template") << QStringLiteral("Uložit vzor tabulky…") << QString();
        QTest::newRow("xlsx") << QStringLiteral("Uložit výsledky jako XLSX…") << QStringLiteral("Ctrl+E");
        QTest::newRow("csv") << QStringLiteral("Uložit výsledky jako CSV…") << QStringLiteral("Ctrl+Shift+E");
        QTest::newRow("pdf") << QStringLiteral("Uložit zprávu jako PDF…") << QStringLiteral("Ctrl+R");
        QTest::newRow("print") << QStringLiteral("Tisk…") << QStringLiteral("Ctrl+P");
        QTest::newRow("quit") << QStringLiteral("Konec") << QStringLiteral("Ctrl+Q");
        QTest::newRow("undo") << QStringLiteral("Zpět") << QStringLiteral("Ctrl+Z");
        QTest::newRow("method") << QStringLiteral("O programu a metodice") << QStringLiteral("F1");
    }
    void menusHoldEveryActionWithItsShortcut()
    {
        QFETCH(QString, text);
        QFETCH(QString, keys);
        BatchWindow w;
        QAction *a = w.action(text);
        QVERIFY(a);
        QCOMPARE(a->shortcut().toString(), keys);
        QVERIFY(!a->associatedObjects().isEmpty());
    }

    void longLoadShowsProgressAndCancels()
    {
        // A table of 20,160 rows: the region repeated.
        const QString big = dir_.filePath(QStringLiteral("velky.csv"));
        {
            QFile in(region), out(big);
            QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
            const QList<QByteArray> lines = in.readAll().split('\n');
            out.write(lines[0] + '\n');
            for (int copy = 0; copy < 42; ++copy)
                for (qsizetype i = 1; i < lines.size(); ++i)
                    if (!lines[i].trimmed().isEmpty())
                        out.write(lines[i] + '\n');
        }
        BatchWindow w;
        w.show();
        QVERIFY(openAndWait(w, region));
        QSignalSpy loaded(&w, &BatchWindow::tableLoaded);
        w.openTable(big);
        QVERIFY(w.isLoading());
        QVERIFY(w.progressBar()->isVisible());
        QVERIFY(w.cancelButton()->isVisible());
        QCOMPARE(w.cancelButton()->text(), QStringLiteral("Zrušit"));
        QTest::mouseClick(w.cancelButton(), Qt::LeftButton);
        QVERIFY(loaded.wait(60000));
        QCOMPARE(loaded.constFirst().constFirst().toBool(), false);
        QCOMPARE(w.model()->rowCount(), 480);
        QVERIFY(!w.progressBar()->isVisible());

        // Left alone it finishes, and the window answered meanwhile.
        loaded.clear();
        w.openTable(big);
        int turns = 0;
        while (w.isLoading() && loaded.isEmpty()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            ++turns;
        }
        if (loaded.isEmpty())
            QVERIFY(loaded.wait(60000));
        QVERIFY(loaded.constFirst().constFirst().toBool());
        QCOMPARE(w.model()->rowCount(), 20160);
        QVERIFY(turns > 0);
    }

    void aLoadThatEndsWithoutATableKeepsTheTablesNumbers_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("failed") << false;
    }
    void aLoadThatEndsWithoutATableKeepsTheTablesNumbers()
    {
        // The region has ";" and the decimal comma; the other table has ","
        // and so the decimal point. Its load ends without a table: the
        // region stays, and a comma figure typed into it still reads.
        QFETCH(bool, cancel);
        const QString other = dir_.filePath(QStringLiteral("tecky.csv"));
        {
            QFile out(other);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Failing: a header without "obec", found only by the worker.
            out.write(cancel ? "obec,zahrady_ha,zahrady_t_ha\n" : "kod_obce,zahrady_ha,zahrady_t_ha\n");
            for (int i = 0; i < 100000; ++i)
                out.write("Obec " + QByteArray::number(i) + ",2.5,8\n");
        }
        BatchWindow w;
        w.show();
        QVERIFY(openAndWait(w, region));
        test::BoxRecorder boxes;
        QSignalSpy loaded(&w, &BatchWindow::tableLoaded);
        w.openTable(other);
        if (cancel)
            QTest::mouseClick(w.cancelButton(), Qt::LeftButton);
        QVERIFY(loaded.wait(60000));
        QCOMPARE(loaded.constFirst().constFirst().toBool(), false);
        QCOMPARE(boxes.messages().size(), cancel ? 0 : 1);

        BatchTableModel &m = *w.model();
        QCOMPARE(m.rowCount(), 480);
        const int r28 = rowOfNumber(m, 28);
        typeIntoCell(w.tableView(), m.index(r28, fileColumn(m, QStringLiteral("zahrady_ha"))), QStringLiteral("2,5"));
        QCOMPARE(cellText(m, r28, m.statusColumn()), QStringLiteral("v pořádku"));
        QVERIFY(m.table()->rows[std::size_t(r28)].result.figures[broCelkemT]);
        for (const Problem &p : m.problems())
            QVERIFY2(!p.message.contains(QStringLiteral("'2,5'")), qPrintable(p.message));
    }

    void chartSavesPngAndSvg()
    {
        BatchWindow w;
        w.resize(900, 600);
        w.show();
        QVERIFY(openAndWait(w, region));
        QCOMPARE(w.chartView()->chart().scenarios, (QStringList{QStringLiteral("výchozí"), QStringLiteral("varianta A")}));
        // A municipality's own bars.
        w.municipalityPicker()->setCurrentIndex(1);
        QCOMPARE(w.chartView()->chart().scenarios.size(), 2);
        const auto &v = w.chartView()->chart().panels[1].values[0];
        QVERIFY(v && *v == *w.model()->table()->rows[0].result.figures[broCelkemT]);
        w.municipalityPicker()->setCurrentIndex(0);
        const QString png = dir_.filePath(QStringLiteral("graf.png")), svg = dir_.filePath(QStringLiteral("graf.svg"));
        w.chartView()->resize(800, 500);
        w.chartView()->savePng(png);
        w.chartView()->saveSvg(svg);
        QImage image(png);
        QCOMPARE(image.size(), QSize(1600, 1000));
        // Grey print: the two scenarios' legend swatches differ in grey alone.
        QFile f(svg);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(QStringLiteral("<pattern id=\"h1\"")));
        QVERIFY(text.contains(QStringLiteral(">varianta A</text>")));
        QVERIFY(text.contains(QStringLiteral(">BRO [t]</text>")));
        QVERIFY(text.contains(QStringLiteral(">") + floatToStr(w.model()->totals()[0].sum(broCelkemT), u',')
                              + QStringLiteral("</text>")));
    }

    void reportHasEveryMunicipalitysFigures()
    {
        if (!test::pdfToolsReady())
            return;
        BatchWindow w;
        QVERIFY(openAndWait(w, region));
        const QString pdf = dir_.filePath(QStringLiteral("zprava.pdf"));
        setFileChooser([&](FileAction, const QString &, const QString &) { return pdf; });
        w.action(QStringLiteral("Uložit zprávu jako PDF…"))->trigger();
        QVERIFY(QFileInfo::exists(pdf));
        const QString text = test::popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.contains(QStringLiteral("Kelvora – hromadný výpočet")));
        QVERIFY(text.contains(QStringLiteral("Počet obcí: 240")));
        QVERIFY(text.contains(QStringLiteral("Počet scénářů: 2")));
        QVERIFY(text.contains(QStringLiteral("Souhrn po scénářích")));
        QVERIFY(text.contains(QStringLiteral("Chyby a varování")));
        const QString info = test::popplerOutput(QStringLiteral("pdfinfo"), {pdf});
        const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
        QVERIFY(pages > 10);
        QVERIFY(text.contains(QStringLiteral("strana 1 z %1").arg(pages)));
        QVERIFY(text.contains(QStringLiteral("strana %1 z %1").arg(pages)));
        // Every row's figures, as the engine printed them, on its row's line.
        const QStringList lines = text.split(u'\n');
        QHash<QString, QStringList> byStart;
        for (const QString &l : lines) {
            const QStringList words = l.simplified().split(u' ');
            if (words.size() > 2)
                byStart[words[0] + u' ' + words[1]] << l.simplified();
        }
        const BatchTableModel &m = *w.model();
        for (const TableRow &r : m.table()->rows) {
            const QString key = QString::number(r.input.number) + u' ' + r.input.cell(kod_obce);
            const QStringList found = byStart.value(key);
            QVERIFY2(found.size() == 2, qPrintable(key));
            QString joined = found.join(u' ');
            for (int f = 0; f < figureCount; ++f)
                if (const auto &v = r.result.figures[std::size_t(f)]) {
                    const QString t = u' ' + floatToStr(*v, u',');
                    QVERIFY2(joined.contains(t), qPrintable(key + t));
                }
        }
    }

    void printingUsesTheReportsPages()
    {
        if (!test::pdfToolsReady())
            return;
        BatchWindow w;
        QVERIFY(openAndWait(w, region));
        const QString out = dir_.filePath(QStringLiteral("tisk.pdf"));
        setReportPrintChooser([&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            return true;
        });
        w.action(QStringLiteral("Tisk…"))->trigger();
        const QString text = test::popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), out, QStringLiteral("-")});
        QVERIFY(text.contains(QStringLiteral("Souhrn po scénářích")));
        QVERIFY(text.contains(QStringLiteral("strana 1 z ")));
    }

private:
    QTemporaryDir dir_;
    QStringList questions_;
    UnsavedAnswer answer_ = UnsavedAnswer::Cancel;
};

QTEST_MAIN(TestBatchWindow)
#include "tst_window.moc"
