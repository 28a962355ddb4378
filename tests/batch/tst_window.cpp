// The batch window: a region opened, its problems shown and fixed in
// place, the edits saved and undone, the results and the report equal to
// the engine's.
#include "batch/engine/run.h"
#include "batch/engine/summary.h"
#include "batch/io/output.h"
#include "batch/io/zip.h"
#include "batch/window/batchwindow.h"
#include "batch/window/chart.h"
#include "batch/window/clipboardblock.h"
#include "batch/window/filechooser.h"
#include "batch/window/report.h"
#include "batch/window/reportsource.h"
#include "common/numbers.h"
#include "toolkit/announce.h"
#include "toolkit/dialogs.h"
#include "toolkit/methodview.h"
#include "pdftext.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAction>
#include <QMimeData>
#include <QUrl>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QLabel>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QComboBox>
#include <QMenu>
#include <QTimer>
#include <QLineEdit>
#include <QCheckBox>
#include <QPrinter>
#include <QRegularExpression>
#include <QDir>
#include <cstring>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

using namespace kel;
using namespace kel::batch;
using kel::floatToStr;

namespace {

// The build passes the fixture's path in. Tests open this file directly but save to copies or
// other targets, since a changed fixture would upset the counts expected elsewhere: 480 rows and
// seven problems from the faults in rows 15, 28 and 42.
const QString region = QStringLiteral(KELVORA_REGION_FIXTURE);

// Opens a table and returns the success flag that tableLoaded carries, so false covers a failed or
// refused load as well as one that has not ended within a minute.
bool openAndWait(BatchWindow &w, const QString &path)
{
    // The spy must exist before openTable is called, because a refusal can emit the signal during
    // the call itself, as the named pipe test shows.
    QSignalSpy loaded(&w, &BatchWindow::tableLoaded);
    w.openTable(path);
    // An emission that has already come is accepted first. Waiting then would look for a second
    // signal and sit out the full minute.
    if (loaded.isEmpty() && !loaded.wait(60000))
        return false;
    // The outer constFirst is the first emission and the inner one its first argument.
    return loaded.constFirst().constFirst().toBool();
}

// Chooses a menu action and, when it starts a job in the background (a
// save, an export, the report), waits for its end. Whether it wrote.
bool triggerAndWait(BatchWindow &w, const QString &action)
{
    // The spy is attached before the trigger, so the end of a job that finishes at once is not
    // lost.
    QSignalSpy finished(&w, &BatchWindow::jobFinished);
    w.action(action)->trigger();
    // Neither a running job nor a finished one means that the action ended without starting any,
    // for example after a refusal. The function returns false at once instead of waiting a minute
    // for a signal that will not come. Callers that expect a refusal ignore the result and look at
    // the files and messages.
    if (!w.isLoading() && finished.isEmpty())
        return false;
    if (finished.isEmpty() && !finished.wait(60000))
        return false;
    return finished.constFirst().constFirst().toBool();
}

// The position of a column in the file's header serves as its column in the model too. A name that
// the header lacks gives -1, which makes an invalid index.
int fileColumn(const BatchTableModel &m, const QString &id)
{
    return int(m.table()->header.indexOf(id));
}

// Looks a row up by the number that the problem messages use. That number is not the model's row,
// which counts from zero and changes when rows are sorted or deleted. Returns -1 when no row
// carries the number.
int rowOfNumber(const BatchTableModel &m, qint64 number)
{
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.table()->rows[std::size_t(r)].input.number == number)
            return r;
    return -1;
}

// Reads a cell through the model, as a view would. An invalid index or a role without data gives
// an empty string, which the tests use to check that a good cell has no tooltip.
QString cellText(const BatchTableModel &m, int row, int column, int role = Qt::DisplayRole)
{
    return m.data(m.index(row, column), role).toString();
}

// Types into the cell as a user does: go to it, type, Return.
void typeIntoCell(QTableView *view, const QModelIndex &index, const QString &text)
{
    // The cell becomes current and is brought into view before F2, so that the editor opens on it.
    // The window must have been shown, as the editor is then found through the keyboard focus.
    view->setCurrentIndex(index);
    view->scrollTo(index);
    QTest::keyClick(view, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    // A failed check leaves this helper alone, not the calling test. The test is marked as failed
    // but runs on, so a missing editor can bring further failures after it.
    QVERIFY(editor && editor != view);
    // Selects the present content, so the typed text replaces it instead of being added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    test::typeKeys(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the editor's text on its next turn.
    QCoreApplication::processEvents();
}


// The first sheet, with one example of each kind of cell that the save tests edit: texts by their
// index in the shared strings, numbers, formulas with a stored value, C2 left out and C3 present
// but empty. Sheet row 2 is row 0 of the model, so D2 is cell (0, 3). Tests search for exact
// pieces of these bytes, so a changed attribute or space here must be changed there too.
QByteArray notesWorkbookSheet()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<dimension ref=\"A1:H3\"/><sheetFormatPr defaultRowHeight=\"12.8\"/><sheetData>\n"
           "<row r=\"1\" spans=\"1:8\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\" t=\"s\"><v>1</v></c>"
           "<c r=\"C1\" s=\"1\" t=\"s\"><v>2</v></c><c r=\"D1\" s=\"1\" t=\"s\"><v>3</v></c>"
           "<c r=\"E1\" s=\"1\" t=\"s\"><v>4</v></c><c r=\"F1\" s=\"1\" t=\"s\"><v>5</v></c>"
           "<c r=\"G1\" s=\"1\" t=\"s\"><v>6</v></c><c r=\"H1\" s=\"1\" t=\"s\"><v>7</v></c></row>\n"
           "<row r=\"2\" spans=\"1:8\"><c r=\"A2\" t=\"s\"><v>8</v></c><c r=\"B2\" t=\"s\"><v>9</v></c>"
           "<c r=\"D2\" s=\"0\" t=\"n\"><v>10000</v></c><c r=\"E2\" s=\"0\" t=\"n\"><v>595</v></c>"
           "<c r=\"F2\"><f>D2-E2</f><v>9405</v></c><c r=\"G2\" s=\"0\" t=\"n\"><v>1.5</v></c>"
           "<c r=\"H2\" s=\"0\" t=\"n\"><v>8</v></c></row>\n"
           "<row r=\"3\" spans=\"1:8\"><c r=\"A3\" t=\"s\"><v>10</v></c><c r=\"B3\" t=\"s\"><v>11</v></c>"
           "<c r=\"C3\" s=\"2\"/><c r=\"D3\" s=\"0\" t=\"n\"><v>800</v></c><c r=\"E3\" s=\"0\" t=\"n\"><v>300</v></c>"
           "<c r=\"F3\"><f>D3-E3</f><v>500</v></c><c r=\"G3\" s=\"0\" t=\"n\"><v>0.5</v></c>"
           "<c r=\"H3\" s=\"0\" t=\"n\"><v>10</v></c></row>\n"
           "</sheetData><pageMargins left=\"0.7875\" right=\"0.7875\" top=\"1.05\" bottom=\"1.05\" header=\"0.7875\" "
           "footer=\"0.7875\"/></worksheet>";
}

// A workbook as LibreOffice writes one: the table on "Obce" with a bold
// header (style 1), codes with a leading zero as shared strings, a formula
// with its value, a styled empty cell, a second sheet of notes, a defined
// name. Each part as the fixture's bytes, in the archive's order.
QList<std::pair<QString, QByteArray>> notesWorkbookParts()
{
    // The declaration opens the parts built below, and the two namespaces are joined in where
    // several parts need the same address.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The order of this list becomes the order of the archive, which the tests compare after a
    // save. The sheet "Obce" is tied to rId2 and rId1 is the styles, so a reader has to follow the
    // relationships and cannot count sheets. In the shared strings, 0 to 7 are the header, 8 to 11
    // the codes and names, and 12 the note on the second sheet.
    return {
        {QStringLiteral("[Content_Types].xml"),
         head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
                "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                "</Types>"},
        {QStringLiteral("_rels/.rels"),
         head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                "</Relationships>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>"
                "<Relationship Id=\"rId2\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                "<Relationship Id=\"rId3\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
                "<Relationship Id=\"rId4\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                "</Relationships>"},
        {QStringLiteral("xl/workbook.xml"),
         head + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><bookViews><workbookView activeTab=\"0\"/></bookViews>"
                "<sheets><sheet name=\"Obce\" sheetId=\"1\" state=\"visible\" r:id=\"rId2\"/>"
                "<sheet name=\"Pozn\xC3\xA1mky\" sheetId=\"2\" state=\"visible\" r:id=\"rId3\"/></sheets>"
                "<definedNames><definedName name=\"Obyvatele\">Obce!$D$2:$D$3</definedName></definedNames>"
                "<calcPr iterateCount=\"100\" refMode=\"A1\" iterate=\"false\" iterateDelta=\"0.001\"/></workbook>"},
        {QStringLiteral("xl/styles.xml"),
         head + "<styleSheet xmlns=\"" + main + "\"><fonts count=\"2\">"
                "<font><sz val=\"10\"/><name val=\"Arial\"/><family val=\"2\"/></font>"
                "<font><b val=\"true\"/><sz val=\"10\"/><name val=\"Arial\"/><family val=\"2\"/></font></fonts>"
                "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
                "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"true\"/>"
                "<xf numFmtId=\"4\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"true\"/></cellXfs>"
                "</styleSheet>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), notesWorkbookSheet()},
        {QStringLiteral("xl/worksheets/sheet2.xml"),
         head + "<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>12</v></c></row>"
                "</sheetData></worksheet>"},
        {QStringLiteral("xl/sharedStrings.xml"),
         head + "<sst xmlns=\"" + main + "\" count=\"13\" uniqueCount=\"13\">"
                "<si><t>kod_obce</t></si><si><t>obec</t></si><si><t>scenar</t></si><si><t>obyvatel</t></si>"
                "<si><t>obyvatel_c</t></si><si><t>obyvatel_p</t></si><si><t>zahrady_ha</t></si>"
                "<si><t>zahrady_t_ha</t></si><si><t>050001</t></si><si><t>Horn\xC3\xAD Ves</t></si>"
                "<si><t>050002</t></si><si><t>Doln\xC3\xAD Lhota</t></si>"
                "<si><t>Zdroj: s\xC4\x8D\xC3\xADt\xC3\xA1n\xC3\xAD 2021</t></si></sst>"},
    };
}

// Packs the parts in the order given and returns the archive as bytes. A test can so keep the
// original in memory, write it to disk and compare the two after a save.
QByteArray zipOf(const QList<std::pair<QString, QByteArray>> &parts)
{
    ZipWriter zip;
    for (const auto &[name, bytes] : parts) {
        // An entry is opened, filled and closed before the next one begins, and finish may come
        // after the last one is closed.
        zip.begin(name);
        zip.write(bytes);
        zip.end();
    }
    return zip.finish();
}

// The entries' names in the order of the archive's central directory.
QStringList zipEntryOrder(const QByteArray &zip)
{
    // Walks the central directory by its entry signature, "PK" followed by 1 and 2, and reads the
    // names from the raw bytes. The order is thus checked without relying on ZipReader.
    QStringList names;
    // Reads two bytes with the lower one first. The conversion through quint8 keeps a byte above
    // 127 from turning negative.
    const auto u16 = [&](qsizetype at) { return qsizetype(quint8(zip[at])) | qsizetype(quint8(zip[at + 1])) << 8; };
    // The fixed part of an entry is 46 bytes long and holds the length of the name at offset 28,
    // with the name right after it. For "xl/workbook.xml", 15 bytes, the next search starts 61
    // bytes further on. An entry that would run past the end stops the loop, as does a search that
    // finds nothing.
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0 && at + 46 <= zip.size();
         at = zip.indexOf("PK\x01\x02", at + 46 + u16(at + 28)))
        names << QString::fromUtf8(zip.mid(at + 46, u16(at + 28)));
    return names;
}

// A file that cannot be opened gives the same empty result as an empty file, so tests that rely on
// some content check for it separately.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file's content and reports success when as many bytes were taken as were given. The
// file is closed when f goes out of scope, before the caller opens it again.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The same table as LibreOffice's own flat document: a bold header, a code
// as text, a formula, and a notes sheet.
QByteArray libreOfficeDocument()
{
    // Opens a table row and fills it with text cells but does not close it, so that the caller can
    // add cells of other kinds. The caller has to append the closing tag. The style argument is
    // put into the tag as it stands and needs its leading space.
    const auto cells = [](const QStringList &texts, const char *style) {
        QByteArray row = "<table:table-row>";
        for (const QString &t : texts)
            row += QByteArray("<table:table-cell") + style + " office:value-type=\"string\"><text:p>" + t.toUtf8()
                   + "</text:p></table:table-cell>";
        return row;
    };
    // The same digits serve as the stored value and as the shown text, which works for "1.5"
    // because the value is written with a point.
    const auto number = [](const char *v) {
        return QByteArray("<table:table-cell office:value-type=\"float\" office:value=\"") + v + "\"><text:p>" + v
               + "</text:p></table:table-cell>";
    };
    // The code is typed as a string so that "050001" keeps its zero through the conversion. After
    // the name come an empty scenario cell, 10000 and 595, and the formula with its stored result
    // 9405. The edit test later addresses these as columns B to H of sheet row 2.
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
               "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
               "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\" "
               "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
               "<office:automatic-styles><style:style style:name=\"tucne\" style:family=\"table-cell\">"
               "<style:text-properties fo:font-weight=\"bold\"/></style:style></office:automatic-styles>"
               "<office:body><office:spreadsheet><table:table table:name=\"Obce\">")
           + cells({QStringLiteral("kod_obce"), QStringLiteral("obec"), QStringLiteral("scenar"),
                    QStringLiteral("obyvatel"), QStringLiteral("obyvatel_c"), QStringLiteral("obyvatel_p"),
                    QStringLiteral("zahrady_ha"), QStringLiteral("zahrady_t_ha")},
                   " table:style-name=\"tucne\"")
           + "</table:table-row>"
           + cells({QStringLiteral("050001"), QStringLiteral("Horní Ves")}, "")
           + "<table:table-cell/>" + number("10000") + number("595")
           + "<table:table-cell table:formula=\"of:=[.D2]-[.E2]\" office:value-type=\"float\" office:value=\"9405\">"
             "<text:p>9405</text:p></table:table-cell>"
           + number("1.5") + number("8") + "</table:table-row></table:table>"
           + "<table:table table:name=\"Poznámky\">" + cells({QStringLiteral("Zdroj: sčítání 2021")}, "")
           + "</table:table-row></table:table></office:spreadsheet></office:body></office:document>";
}

} // namespace

// Drives BatchWindow as a user would and compares what it shows and writes with the engine or with
// exact bytes. Tests build their own windows and share the temporary folder, so one that needs a
// free name removes the file first. Questions, file choices and message boxes are answered by
// handlers, since a real dialog would stop the run.
class TestBatchWindow : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row. It installs the answer to the question about
    // unsaved edits, which records the text and returns answer_.
    void init()
    {
        QVERIFY(dir_.isValid());
        setUnsavedQuestion([this](const QString &text) {
            questions_ << text;
            return answer_;
        });
        questions_.clear();
        // Cancel is the starting answer, so a test that expects edits to be thrown away has to say
        // so.
        answer_ = UnsavedAnswer::Cancel;
    }
    // Handlers outlive the test that set them, and many of them hold references to its local
    // variables. They are taken out here so that none is called after those variables are gone.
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
        // Qt keeps the "[*]" placeholder for the modified mark in the title it returns, so it is
        // removed before the comparison.
        QCOMPARE(w.windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("Kelvora – hromadný výpočet"));
        QVERIFY(openAndWait(w, region));
        const BatchTableModel &m = *w.model();
        // The count is the number of data rows in the fixture. The header line is not one of them.
        QCOMPARE(m.rowCount(), 480);
        // Column titles in words with units, as the header shows them.
        const int gardens = fileColumn(m, QStringLiteral("zahrady_ha"));
        // The file calls this column zahrady_ha; the header has to show words and a unit instead
        // of that name.
        QCOMPARE(m.headerData(gardens, Qt::Horizontal).toString(), QStringLiteral("Zahrady [ha]"));
        QCOMPARE(m.headerData(m.statusColumn(), Qt::Horizontal).toString(), QStringLiteral("Stav"));
        QCOMPARE(m.headerData(m.figureColumn(broCelkemT), Qt::Horizontal).toString(), QStringLiteral("BRO [t]"));
        // The three planted faults, each naming its row and column.
        const QStringList shown = [&] {
            // The list's texts are collected once into a constant, so the checks below all speak
            // of the same state.
            QStringList l;
            for (int i = 0; i < w.problemList()->count(); ++i)
                l << w.problemList()->item(i)->text();
            return l;
        }();
        // Each fault also stops the modules whose link words need its result.
        QCOMPARE(shown.size(), 7);
        // Three faults make seven entries. Entries 0 and 1 belong to row 15, entry 3 to row 28 and
        // entry 6 to row 42, so the list follows the order of the file.
        QVERIFY2(shown[0].startsWith(QStringLiteral("Řádek 15, sloupec „Obyvatel [osob]“ (chyba): ")), qPrintable(shown[0]));
        QVERIFY2(shown[1].startsWith(QStringLiteral("Řádek 15, sloupec „Odpad do nádob [t/rok]“ (chyba): Slovo „BRKO“")),
                 qPrintable(shown[1]));
        QCOMPARE(shown[3], QStringLiteral("Řádek 28, sloupec „Zahrady [ha]“ (chyba): „1,2,3“ není platné číslo."));
        QVERIFY2(shown[6].startsWith(QStringLiteral("Řádek 42, sloupec „Kód obce“ (chyba): Obec s kódem 530134")),
                 qPrintable(shown[6]));
        // The bad cell carries its message in its tooltip, the row its status.
        const int r28 = rowOfNumber(m, 28);
        // The unreadable text stays in the cell as it was written, which lets the planner correct
        // it instead of typing the value again.
        QCOMPARE(cellText(m, r28, gardens), QStringLiteral("1,2,3"));
        QCOMPARE(cellText(m, r28, gardens, Qt::ToolTipRole), shown[3]);
        QCOMPARE(cellText(m, r28, m.statusColumn()), QStringLiteral("chyba"));
        // Row 2 is the counterexample: a good row says so in its status and has no tooltip on the
        // cell.
        QCOMPARE(cellText(m, rowOfNumber(m, 2), m.statusColumn()), QStringLiteral("v pořádku"));
        QVERIFY(cellText(m, rowOfNumber(m, 2), gardens, Qt::ToolTipRole).isEmpty());

        // Clicking a problem selects its cell.
        QListWidget *list = w.problemList();
        // The item is scrolled into view first, because the place of the click is taken from its
        // visible rectangle. The click is sent to the viewport, which is the widget that receives
        // the mouse in an item view.
        list->scrollToItem(list->item(3));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
        // The current cell and the selection are separate in Qt, so both are checked.
        QCOMPARE(w.tableView()->currentIndex(), m.index(r28, gardens));
        QVERIFY(w.tableView()->selectionModel()->isSelected(m.index(r28, gardens)));
    }

    void opensADroppedFile()
    {
        // The drag is imitated by sending the events straight to the window: an enter that it must
        // accept, then the drop with the same data.
        BatchWindow w;
        w.show();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(region)});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &enter);
        QVERIFY(enter.isAccepted());
        // Made after the enter event and before the drop, so that it sees the load which the drop
        // starts.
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
        // The event is marked as not accepted beforehand, so the check below shows the window's
        // own decision.
        other.setAccepted(false);
        QCoreApplication::sendEvent(&w, &other);
        QVERIFY(!other.isAccepted());
    }

    void keyboardReachesProblemsAndTheirCells()
    {
        BatchWindow w;
        w.show();
        // Focus and shortcuts need an active window, so the test waits for that before it asks
        // which widget has the focus.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(openAndWait(w, region));
        QCOMPARE(QApplication::focusWidget(), w.tableView());
        // Arrows move through the cells.
        QTest::keyClick(w.tableView(), Qt::Key_Down);
        // After a load the current cell is the first one, so one step down and one to the right
        // give (1, 1).
        QTest::keyClick(w.tableView(), Qt::Key_Right);
        QCOMPARE(w.tableView()->currentIndex(), w.model()->index(1, 1));
        // Alt+P goes to the problems, Return on one to its cell.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), w.problemList());
        // Home makes the start certain, and three steps down from entry 0 reach entry 3, the one
        // about the garden area of row 28.
        QTest::keyClick(w.problemList(), Qt::Key_Home);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(w.problemList(), Qt::Key_Down);
        // Return must both move the focus back to the table and choose the cell, so that the
        // planner can type the correction straight away.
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
        // A figure that could not be computed is absent and not zero, so the total of a faulty row
        // is tested for being there at all.
        QVERIFY(!m.table()->rows[std::size_t(r28)].result.figures[broCelkemT]);
        QVERIFY(!w.isWindowModified());

        typeIntoCell(w.tableView(), m.index(r28, gardens), QStringLiteral("12,5"));
        QCOMPARE(cellText(m, r28, gardens), QStringLiteral("12,5"));
        QCOMPARE(cellText(m, r28, m.statusColumn()), QStringLiteral("v pořádku"));
        // Correcting one cell removes three messages, 7 to 4, since the modules that waited for
        // its value compute again.
        QCOMPARE(w.problemList()->count(), 4);
        QVERIFY(w.isWindowModified());
        // The recomputed row is what the engine gives for the same texts.
        InputRow fixed = m.table()->rows[std::size_t(r28)].input;
        QCOMPARE(fixed.cell(zahrady_ha), QStringLiteral("12,5"));
        // The engine computes the same input apart from the window. A row that the window had
        // refreshed in part would differ from this result.
        const RowResult expected = computeRow(fixed, u',');
        // The model's row is completed by withLines before its printed lines are compared.
        QCOMPARE(withLines(m.table()->rows[std::size_t(r28)], RowEngine(u',')).lines, expected.lines);
        QVERIFY(m.table()->rows[std::size_t(r28)].result.figures[broCelkemT] == expected.figures[broCelkemT]);

        // The repeated code: a new code takes the row into the totals.
        const int r42 = rowOfNumber(m, 42);
        const int code = fileColumn(m, QStringLiteral("kod_obce"));
        // The total counts the rows that were summed. Row 42 repeats a code and is left out, so
        // giving it a code of its own raises the count by one.
        const qint64 before = m.totals()[0].rows;
        typeIntoCell(w.tableView(), m.index(r42, code), QStringLiteral("539999"));
        QCOMPARE(m.totals()[0].rows, before + 1);
        QCOMPARE(w.problemList()->count(), 3);

        // Ctrl+Z takes the edits back one by one.
        w.tableView()->setFocus();
        // The edits come back in reverse order: the code first, which brings problem 4 back and
        // takes the row out of the total again, then the garden area, which restores the seven
        // problems.
        QTest::keyClick(w.tableView(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.problemList()->count(), 4);
        QCOMPARE(m.totals()[0].rows, before);
        QTest::keyClick(w.tableView(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cellText(m, r28, gardens), QStringLiteral("1,2,3"));
        QCOMPARE(cellText(m, r28, m.statusColumn()), QStringLiteral("chyba"));
        QCOMPARE(w.problemList()->count(), 7);
        // Undoing everything leads back to the state of the file, so the mark for unsaved changes
        // has to go too.
        QVERIFY(!w.isWindowModified());
    }

    void resultsAreTheEngines()
    {
        // The engine alone on the same file.
        std::vector<RowResult> engineRows;
        // The reference run reads the file through the engine's own source and collects the rows
        // in a callback, with no window involved. The callback receives them in file order, which
        // the row-by-row comparison below relies on.
        auto source = openTable(region);
        const RunReport report = runBatch(*source, region, {}, {},
                                          [&](const InputRow &, const RowResult &r) { engineRows.push_back(r); });
        BatchWindow w;
        QVERIFY(openAndWait(w, region));
        const BatchTableModel &m = *w.model();
        // The sizes are compared first, because the loop indexes both lists by the same number.
        QCOMPARE(std::size_t(m.rowCount()), engineRows.size());
        const RowEngine engine(u',');
        for (std::size_t r = 0; r < engineRows.size(); ++r) {
            const RowResult mine = withLines(m.table()->rows[r], engine);
            QCOMPARE(mine.lines, engineRows[r].lines);
            QCOMPARE(mine.problems.size(), engineRows[r].problems.size());
            for (int f = 0; f < figureCount; ++f) {
                const auto &a = mine.figures[std::size_t(f)], &b = engineRows[r].figures[std::size_t(f)];
                // Both sides must agree on whether a figure exists before the values are read,
                // since reading an absent one is not allowed.
                QCOMPARE(bool(a), bool(b));
                if (a)
                    QVERIFY(std::memcmp(&*a, &*b, 10) == 0);
            }
        }
        // The same number and order of scenarios is required before the sums are compared in
        // pairs.
        QCOMPARE(m.totals().size(), report.totals.size());
        for (qsizetype s = 0; s < report.totals.size(); ++s) {
            QCOMPARE(m.totals()[s].scenario, report.totals[s].scenario);
            QCOMPARE(m.totals()[s].rows, report.totals[s].rows);
            // The sums are compared by their bytes and without a tolerance, so adding the rows in
            // another order, which can change the last digit, would be noticed.
            for (int f = 0; f < figureCount; ++f)
                QVERIFY(std::memcmp(&m.totals()[s].sums[std::size_t(f)], &report.totals[s].sums[std::size_t(f)], 10) == 0);
        }
        QCOMPARE(m.rowsWithErrors(), report.rowsWithErrors);
        // The summary tab shows the totals and the difference, as printed.
        QTableWidget *summary = w.summary();
        // Column 0 is the baseline, column 1 the other scenario and column 2 the difference
        // between them.
        QCOMPARE(summary->horizontalHeaderItem(0)->text(), QStringLiteral("výchozí"));
        QCOMPARE(summary->horizontalHeaderItem(2)->text(), QStringLiteral("rozdíl varianta A proti „výchozí“"));
        // Rounded to the unit for reading down, the printed digits in the
        // tooltip; the difference is over the pairs, whose figures the
        // engine's rows give.
        QCOMPARE(summary->item(2 + broCelkemT, 0)->toolTip(), floatToStr(report.totals[0].sum(broCelkemT), u','));
        QCOMPARE(summary->item(2 + broCelkemT, 0)->text(), groupedFigure(report.totals[0].sum(broCelkemT), 2));
        QVERIFY(!summary->item(2 + broCelkemT, 2)->toolTip().isEmpty());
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
        // Both files go into the shared folder under different prefixes, "okno-" for the window's
        // and "davka-" for the engine's.
        const QString mine = dir_.filePath(QStringLiteral("okno-") + name);
        const QString engines = dir_.filePath(QStringLiteral("davka-") + name);
        {
            // The writer and the source live in this block alone, so they are gone before the
            // engine's file is opened for the comparison.
            auto writer = resultsFor(engines);
            auto source = openTable(region);
            runBatch(*source, region, {writer.get()});
        }
        BatchWindow w;
        QVERIFY(openAndWait(w, region));
        // The chooser answers only a save dialog whose title names the right format, "CSV" for
        // vysledky.csv. Anything else gets an empty path, which counts as a cancelled dialog, and
        // the missing file then fails the test.
        setFileChooser([&](FileAction action, const QString &title, const QString &) {
            return action == FileAction::Save && title.contains(name.section(u'.', 1).toUpper()) ? mine : QString();
        });
        triggerAndWait(w, name.endsWith(u"csv") ? QStringLiteral("Uložit výsledky jako CSV…")
                                                : QStringLiteral("Uložit výsledky jako XLSX…"));
        QFile a(mine), b(engines);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // A CSV is compared as a whole. For a workbook the unpacked sheets are compared, so the
        // archive's own bytes play no part.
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
        // QFile::copy refuses to overwrite, so a file left by an earlier test has to go first.
        QFile::remove(path);
        if (name.endsWith(u"xlsx")) {
            // The region as a workbook, written by the window's own save:
            // a table from a CSV saved under .xlsx gets a new workbook.
            auto t = loadTable(region);
            saveTable(*t, path);
        } else {
            QVERIFY(QFile::copy(region, path));
        }
        BatchWindow w;
        w.show();
        QVERIFY(openAndWait(w, path));
        BatchTableModel &m = *w.model();
        QCOMPARE(m.rowCount(), 480);
        // The copy must show the same seven problems as the fixture, which proves for the workbook
        // row that nothing was lost on the way into the new format.
        QCOMPARE(w.problemList()->count(), 7);
        const int gardens = fileColumn(m, QStringLiteral("zahrady_ha"));
        // The comma is the decimal mark of this table, so the value counts as a number and the
        // three messages of row 28 go away.
        typeIntoCell(w.tableView(), m.index(rowOfNumber(m, 28), gardens), QStringLiteral("7,25"));
        triggerAndWait(w, QStringLiteral("Uložit tabulku"));
        QVERIFY(!w.isWindowModified());

        // A second window reads the file from disk, so the checks below test what was written and
        // not what the first window holds in memory.
        BatchWindow again;
        QVERIFY(openAndWait(again, path));
        const BatchTableModel &n = *again.model();
        QCOMPARE(n.rowCount(), 480);
        QCOMPARE(again.problemList()->count(), 4);
        // All fields of all rows are compared, including columns that the calculation does not
        // use.
        for (int r = 0; r < n.rowCount(); ++r)
            QCOMPARE(n.table()->rows[std::size_t(r)].record, m.table()->rows[std::size_t(r)].record);
        if (name.endsWith(u"csv")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            // The byte order mark, the semicolons and the line ends have to be those of the
            // source. The line with 7,25 also shows that the neighbouring values were not
            // reformatted.
            QVERIFY(bytes.startsWith("\xEF\xBB\xBF" "kod_obce;obec;scenar;"));
            QVERIFY(bytes.contains("530092;Stará Lukavá;;1286;514;772;7,25;13,2;"));
            QVERIFY(bytes.contains("\r\n"));
        }
    }

    // A planner's workbook saved with an edit: only the edited cell's
    // element changes, every other part and cell is the file's own.
    void savingAWorkbookChangesOnlyTheEditedCell_data()
    {
        // Row and column are those of the model, counted from zero. The pieces "before" and
        // "after" are exact bytes of the sheet, and replacing one by the other must give the whole
        // saved sheet.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("undone");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // The style attribute stays. The type attribute goes, as a cell without one is a number in
        // this format.
        QTest::newRow("number") << 0 << 3 << QStringLiteral("12000") << false
                                << QByteArray("<c r=\"D2\" s=\"0\" t=\"n\"><v>10000</v></c>")
                                << QByteArray("<c r=\"D2\" s=\"0\"><v>12000</v></c>");
        // The planner types a decimal comma, but a workbook stores numbers with a point whatever
        // the language, so 2,25 is written as 2.25.
        QTest::newRow("decimal comma") << 0 << 6 << QStringLiteral("2,25") << false
                                       << QByteArray("<c r=\"G2\" s=\"0\" t=\"n\"><v>1.5</v></c>")
                                       << QByteArray("<c r=\"G2\" s=\"0\"><v>2.25</v></c>");
        // The new text is written into the cell itself. Index 9 of the shared strings is left as
        // it was, because another cell could use it and that part must stay unchanged.
        QTest::newRow("shared text") << 0 << 1 << QStringLiteral("Horní Ves u Brna") << false
                                     << QByteArray("<c r=\"B2\" t=\"s\"><v>9</v></c>")
                                     << QByteArray("<c r=\"B2\" t=\"inlineStr\"><is><t>Horn\xC3\xAD Ves u Brna</t></is></c>");
        // Although 050003 looks like a number, it has to be written as text, or its leading zero
        // would be lost.
        QTest::newRow("code stays text") << 1 << 0 << QStringLiteral("050003") << false
                                         << QByteArray("<c r=\"A3\" t=\"s\"><v>10</v></c>")
                                         << QByteArray("<c r=\"A3\" t=\"inlineStr\"><is><t>050003</t></is></c>");
        // Text typed into a numeric cell changes the type of the cell but not its style.
        QTest::newRow("text in a number cell") << 1 << 3 << QStringLiteral("neznámo") << false
                                               << QByteArray("<c r=\"D3\" s=\"0\" t=\"n\"><v>800</v></c>")
                                               << QByteArray("<c r=\"D3\" s=\"0\" t=\"inlineStr\"><is><t>nezn\xC3\xA1mo</t></is></c>");
        // C2 has no element in the sheet, so one is added right after B2. Cells of a row stand in
        // column order.
        QTest::newRow("missing cell") << 0 << 2 << QStringLiteral("varianta A") << false
                                      << QByteArray("<c r=\"B2\" t=\"s\"><v>9</v></c>")
                                      << QByteArray("<c r=\"B2\" t=\"s\"><v>9</v></c><c r=\"C2\" t=\"inlineStr\"><is><t>varianta A</t></is></c>");
        // No earlier type can guide the choice here, so the leading zero alone decides that 0123
        // is text.
        QTest::newRow("missing cell, leading zero") << 0 << 2 << QStringLiteral("0123") << false
                                                    << QByteArray("<v>9</v></c>")
                                                    << QByteArray("<v>9</v></c><c r=\"C2\" t=\"inlineStr\"><is><t>0123</t></is></c>");
        // The empty element already exists and carries style 2. It is filled in place, so the
        // number format chosen by the planner applies to the new value.
        QTest::newRow("styled empty cell") << 1 << 2 << QStringLiteral("12") << false
                                           << QByteArray("<c r=\"C3\" s=\"2\"/>")
                                           << QByteArray("<c r=\"C3\" s=\"2\"><v>12</v></c>");
        // The formula must go together with its old result. If it stayed, a spreadsheet program
        // would calculate it again and replace the typed 9000.
        QTest::newRow("over a formula") << 0 << 5 << QStringLiteral("9000") << false
                                        << QByteArray("<c r=\"F2\"><f>D2-E2</f><v>9405</v></c>")
                                        << QByteArray("<c r=\"F2\"><v>9000</v></c>");
        // An emptied cell keeps its element without a value, not an empty text.
        QTest::newRow("emptied") << 1 << 1 << QString() << false << QByteArray("<c r=\"B3\" t=\"s\"><v>11</v></c>")
                                 << QByteArray("<c r=\"B3\"/>");
        // The characters &, < and > are markup in XML and have to be escaped, otherwise the sheet
        // could not be read any more.
        QTest::newRow("markup") << 0 << 1 << QStringLiteral("A & B <x>") << false
                                << QByteArray("<c r=\"B2\" t=\"s\"><v>9</v></c>")
                                << QByteArray("<c r=\"B2\" t=\"inlineStr\"><is><t>A &amp; B &lt;x&gt;</t></is></c>");
        // Both pieces are equal here, so the saved sheet must match the original byte for byte,
        // including the type attribute that an actual edit would remove.
        QTest::newRow("undone") << 0 << 3 << QStringLiteral("12000") << true
                                << QByteArray("<c r=\"D2\" s=\"0\" t=\"n\"><v>10000</v></c>")
                                << QByteArray("<c r=\"D2\" s=\"0\" t=\"n\"><v>10000</v></c>");
    }
    void savingAWorkbookChangesOnlyTheEditedCell()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, undone);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QString path = dir_.filePath(QStringLiteral("planovac.xlsx"));
        const QList<std::pair<QString, QByteArray>> parts = notesWorkbookParts();
        const QByteArray original = zipOf(parts);
        QVERIFY(writeBytes(path, original));

        BatchWindow w;
        QVERIFY(openAndWait(w, path));
        BatchTableModel &m = *w.model();
        QCOMPARE(m.rowCount(), 2);
        // Shows how the kinds of cell are read: the code with its zero, the absent C2 as an empty
        // text, the formula by its stored value, and 1.5 with the decimal comma of the window.
        QCOMPARE(m.table()->rows[0].record,
                 (QStringList{QStringLiteral("050001"), QStringLiteral("Horní Ves"), QString(), QStringLiteral("10000"),
                              QStringLiteral("595"), QStringLiteral("9405"), QStringLiteral("1,5"), QStringLiteral("8")}));
        // The edit goes straight to the model, so the window need not be shown and no editor is
        // involved.
        QVERIFY(m.setData(m.index(row, column), text));
        if (undone)
            w.undoStack()->undo();
        // Catches the message boxes of the save. An empty list afterwards means that no error was
        // reported, and nothing waits for a click.
        test::BoxRecorder boxes;
        triggerAndWait(w, QStringLiteral("Uložit tabulku"));
        QCOMPARE(boxes.messages(), QStringList());
        QVERIFY(!w.isWindowModified());

        const QByteArray saved = fileBytes(path);
        // Compared on the raw bytes: replacing one entry may not move it to the end of the
        // archive.
        QCOMPARE(zipEntryOrder(saved), zipEntryOrder(original));
        ZipReader zip(path);
        for (const auto &[name, bytes] : parts) {
            // Every part but the first sheet has to come back unchanged, byte for byte after
            // unpacking.
            if (name != u"xl/worksheets/sheet1.xml") {
                QCOMPARE(zip.readAll(name), bytes);
                continue;
            }
            // The piece must occur exactly once. With none the replacement would do nothing, and
            // with more it would change several cells of the expected sheet.
            QCOMPARE(bytes.count(before), 1);
            QByteArray expected = bytes;
            expected.replace(before, after);
            QCOMPARE(zip.readAll(name), expected);
        }
    }

    void aSecondSaveWritesTheNewEditsOnly()
    {
        // After the first save the file on disk is no longer the one that was loaded. The second
        // save has to build on it, which this test shows by editing another cell in between.
        const QString path = dir_.filePath(QStringLiteral("dvakrat.xlsx"));
        QVERIFY(writeBytes(path, zipOf(notesWorkbookParts())));
        BatchWindow w;
        w.show();
        QVERIFY(openAndWait(w, path));
        BatchTableModel &m = *w.model();
        typeIntoCell(w.tableView(), m.index(0, 3), QStringLiteral("12000"));
        triggerAndWait(w, QStringLiteral("Uložit tabulku"));
        // The value 13000 is typed and undone before the second save, so it may not appear in the
        // file, and D2 must still hold 12000 from the first one.
        typeIntoCell(w.tableView(), m.index(1, 0), QStringLiteral("050009"));
        // Back to the first save's text: the file holds it already.
        typeIntoCell(w.tableView(), m.index(0, 3), QStringLiteral("13000"));
        w.undoStack()->undo();
        triggerAndWait(w, QStringLiteral("Uložit tabulku"));
        // The expected sheet is the fixture with both edits applied, one from each save. Any other
        // difference fails.
        QByteArray expected = notesWorkbookSheet();
        expected.replace("<c r=\"D2\" s=\"0\" t=\"n\"><v>10000</v></c>", "<c r=\"D2\" s=\"0\"><v>12000</v></c>");
        expected.replace("<c r=\"A3\" t=\"s\"><v>10</v></c>",
                         "<c r=\"A3\" t=\"inlineStr\"><is><t>050009</t></is></c>");
        ZipReader zip(path);
        QCOMPARE(zip.readAll(QStringLiteral("xl/worksheets/sheet1.xml")), expected);

        // Read back in a new window, the code still has its leading zero and the first edit has
        // survived the second save.
        BatchWindow again;
        QVERIFY(openAndWait(again, path));
        QCOMPARE(again.model()->table()->rows[1].record.first(), QStringLiteral("050009"));
        QCOMPARE(again.model()->table()->rows[0].record[3], QStringLiteral("12000"));
    }

    // A value typed over a formula leaves Excel's order of calculation
    // naming a cell without one: the order goes, Excel builds it anew.
    void aValueOverAFormulaDropsTheCalculationOrder_data()
    {
        // "kept" says whether the calculation order should survive. It names F2 and F3, so a value
        // over the formula in column 5 makes it wrong, and a plain number in column 3 does not
        // touch it.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        QTest::newRow("formula") << 5 << QStringLiteral("9000") << false;
        QTest::newRow("number") << 3 << QStringLiteral("12000") << true;
    }
    void aValueOverAFormulaDropsTheCalculationOrder()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, kept);
        // The unchanged parts are kept beside the extended ones, as they are what the package must
        // look like after the order has been dropped.
        const QList<std::pair<QString, QByteArray>> plain = notesWorkbookParts();
        QList<std::pair<QString, QByteArray>> parts = plain;
        // A further part needs three entries in a package: its content type, a relationship from
        // the workbook and the part itself. The save has to remove them together, since an entry
        // pointing to a missing part makes a damaged workbook.
        for (auto &[name, bytes] : parts) {
            if (name == u"[Content_Types].xml")
                bytes.replace("</Types>", "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/"
                                          "vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/></Types>");
            if (name == u"xl/_rels/workbook.xml.rels")
                bytes.replace("</Relationships>",
                              "<Relationship Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                              "2006/relationships/calcChain\" Target=\"calcChain.xml\"/></Relationships>");
        }
        parts.append({QStringLiteral("xl/calcChain.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<calcChain xmlns=\"http://"
                      "schemas.openxmlformats.org/spreadsheetml/2006/main\"><c r=\"F2\" i=\"1\"/><c r=\"F3\"/></calcChain>"});
        const QString path = dir_.filePath(QStringLiteral("poradi.xlsx"));
        QVERIFY(writeBytes(path, zipOf(parts)));
        BatchWindow w;
        QVERIFY(openAndWait(w, path));
        QVERIFY(w.model()->setData(w.model()->index(0, column), text));
        test::BoxRecorder boxes;
        triggerAndWait(w, QStringLiteral("Uložit tabulku"));
        QCOMPARE(boxes.messages(), QStringList());
        const QStringList names = zipEntryOrder(fileBytes(path));
        ZipReader zip(path);
        // With a number edited, the package keeps all its parts, and those other than the sheet
        // stay as they were.
        if (kept) {
            QCOMPARE(names.size(), parts.size());
            for (const auto &[name, bytes] : parts)
                if (name != u"xl/worksheets/sheet1.xml")
                    QCOMPARE(zip.readAll(name), bytes);
            return;
        }
        // The package as it was without the order, the sheet but the cell.
        QCOMPARE(names.size(), plain.size());
        // The content types and the relationships must equal the plain versions exactly, so the
        // two added elements have to be cut out without a trace.
        for (const auto &[name, bytes] : plain) {
            QVERIFY(names.contains(name));
            if (name != u"xl/worksheets/sheet1.xml")
                QCOMPARE(zip.readAll(name), bytes);
        }
    }

    // In a workbook one cell can hold a formula for a whole range while the others merely refer to
    // it. A value over the holder would leave the others without their formula, so the save is
    // refused.
    void aFormulaOtherCellsShareIsNotOverwritten()
    {
        QList<std::pair<QString, QByteArray>> parts = notesWorkbookParts();
        for (auto &[name, bytes] : parts)
            if (name == u"xl/worksheets/sheet1.xml") {
                // F2 becomes the holder for F2:F3, and F3 refers to it by the index 0.
                bytes.replace("<c r=\"F2\"><f>D2-E2</f>", "<c r=\"F2\"><f t=\"shared\" ref=\"F2:F3\" si=\"0\">D2-E2</f>");
                bytes.replace("<c r=\"F3\"><f>D3-E3</f>", "<c r=\"F3\"><f t=\"shared\" si=\"0\"/>");
            }
        const QString path = dir_.filePath(QStringLiteral("sdileny.xlsx"));
        const QByteArray original = zipOf(parts);
        QVERIFY(writeBytes(path, original));
        BatchWindow w;
        QVERIFY(openAndWait(w, path));
        BatchTableModel &m = *w.model();
        QVERIFY(m.setData(m.index(0, 5), QStringLiteral("9000")));
        test::BoxRecorder boxes;
        triggerAndWait(w, QStringLiteral("Uložit tabulku"));
        QCOMPARE(boxes.messages(),
                 QStringList{QStringLiteral("Sešit „") + path
                             + QStringLiteral("“ nelze uložit: buňka F2 nese vzorec, který platí i pro další buňky. "
                                              "Upravte ji v tabulkovém programu, nebo úpravu vraťte (Ctrl+Z).")});
        // The refusal must come before anything is written, and the edit stays in the window as
        // unsaved.
        QCOMPARE(fileBytes(path), original);
        QVERIFY(w.isWindowModified());
        // A cell that only uses the shared formula takes a value.
        w.undoStack()->undo();
        // F3 just uses the formula, so replacing it harms no other cell and the save goes through.
        QVERIFY(m.setData(m.index(1, 5), QStringLiteral("450")));
        triggerAndWait(w, QStringLiteral("Uložit tabulku"));
        // The recorder still holds the first message, so a count of one means that the second save
        // added none.
        QCOMPARE(boxes.messages().size(), 1);
        QByteArray sheet;
        for (const auto &[name, bytes] : parts)
            if (name == u"xl/worksheets/sheet1.xml")
                sheet = bytes;
        // F2 keeps its shared formula and its range as they were; F3 alone turns into a plain
        // number.
        sheet.replace("<c r=\"F3\"><f t=\"shared\" si=\"0\"/><v>500</v></c>", "<c r=\"F3\"><v>450</v></c>");
        QCOMPARE(ZipReader(path).readAll(QStringLiteral("xl/worksheets/sheet1.xml")), sheet);
    }

    void savingAWorkbookAsCopiesItWithTheEdit()
    {
        // Source and target are two files, so the test can check that the first stays untouched
        // while the second receives the edit.
        const QString path = dir_.filePath(QStringLiteral("zdroj.xlsx"));
        const QString other = dir_.filePath(QStringLiteral("kopie.xlsx"));
        QFile::remove(other);
        const QList<std::pair<QString, QByteArray>> parts = notesWorkbookParts();
        const QByteArray original = zipOf(parts);
        QVERIFY(writeBytes(path, original));
        BatchWindow w;
        QVERIFY(openAndWait(w, path));
        QVERIFY(w.model()->setData(w.model()->index(1, 1), QStringLiteral("Lhota")));
        // The path is given only when the dialog offers workbooks, which also checks that the
        // filter fits the format of the open table.
        setFileChooser([&](FileAction, const QString &, const QString &filter) {
            return filter.contains(u"*.xlsx") ? other : QString();
        });
        triggerAndWait(w, QStringLiteral("Uložit tabulku jako…"));
        QCOMPARE(fileBytes(path), original);
        QCOMPARE(zipEntryOrder(fileBytes(other)), zipEntryOrder(original));
        ZipReader zip(other);
        // The pairs are copied here and not referenced, because the bytes of the sheet are changed
        // to the expected ones while the list itself is constant.
        for (auto [name, bytes] : parts) {
            if (name == u"xl/worksheets/sheet1.xml")
                bytes.replace("<c r=\"B3\" t=\"s\"><v>11</v></c>", "<c r=\"B3\" t=\"inlineStr\"><is><t>Lhota</t></is></c>");
            QCOMPARE(zip.readAll(name), bytes);
        }
        // After a save under another name the window belongs to the copy, so the next plain save
        // goes there.
        QCOMPARE(w.model()->table()->origin.path, other);
    }

    // Results, a report or the template chosen over the open table's own
    // file would replace it: refused, the table as it was.
    void exportsNeverReplaceTheOpenTable_data()
    {
        // Every action that writes a file other than the table itself is tried, with a name of the
        // format that fits it or that the planner might pick by mistake.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("name");
        QTest::newRow("results csv") << QStringLiteral("Uložit výsledky jako CSV…") << QStringLiteral("obce.csv");
        QTest::newRow("results xlsx") << QStringLiteral("Uložit výsledky jako XLSX…") << QStringLiteral("obce.xlsx");
        QTest::newRow("report") << QStringLiteral("Uložit zprávu jako PDF…") << QStringLiteral("obce.csv");
        QTest::newRow("template") << QStringLiteral("Uložit vzor tabulky…") << QStringLiteral("obce.csv");
    }
    void exportsNeverReplaceTheOpenTable()
    {
        QFETCH(QString, action);
        QFETCH(QString, name);
        const QString path = dir_.filePath(name);
        QFile::remove(path);
        // The file has to be a table that the window can open, so a workbook is built for .xlsx
        // and three short columns suffice for .csv.
        if (name.endsWith(u"xlsx"))
            QVERIFY(writeBytes(path, zipOf(notesWorkbookParts())));
        else
            QVERIFY(writeBytes(path, "kod_obce;obec;obyvatel\n050001;A;1000\n"));
        const QByteArray original = fileBytes(path);
        BatchWindow w;
        QVERIFY(openAndWait(w, path));
        // The same file by another spelling.
        const QString chosen = dir_.path() + QStringLiteral("/./") + name;
        setFileChooser([&](FileAction, const QString &, const QString &) { return chosen; });
        test::BoxRecorder boxes;
        triggerAndWait(w, action);
        // The message quotes the path as it was chosen, so the planner recognises the name from
        // the dialog.
        QCOMPARE(boxes.messages(), QStringList{QStringLiteral("Soubor „") + chosen
                                               + QStringLiteral("“ je otevřená tabulka obcí a zápis by ji přepsal. "
                                                                "Zvolte jiný soubor.")});
        QCOMPARE(fileBytes(path), original);
    }

    void templateKeepsItsSheetsThroughASave()
    {
        const QString path = dir_.filePath(QStringLiteral("vzor.xlsx"));
        QFile::remove(path);
        // The template is written by the program itself, so this covers a workbook of its own
        // making, whereas the other tests use a foreign one.
        writeTemplate(path);
        const QByteArray original = fileBytes(path);
        BatchWindow w;
        QVERIFY(openAndWait(w, path));
        BatchTableModel &m = *w.model();
        QVERIFY(m.setData(m.index(0, fileColumn(m, QStringLiteral("obec"))), QStringLiteral("Nová Obec")));
        triggerAndWait(w, QStringLiteral("Uložit tabulku"));
        const QStringList names = zipEntryOrder(original);
        // Makes sure that the workbook has enough parts for the comparison to mean something.
        QVERIFY(names.size() > 4);
        QCOMPARE(zipEntryOrder(fileBytes(path)), names);
        // Only the table's sheet differs, and by the new name.
        QTemporaryFile copy;
        // ZipReader reads from a path, so the bytes of the original are put into a temporary file
        // to be read side by side with the saved one.
        QVERIFY(copy.open());
        copy.write(original);
        copy.close();
        ZipReader before(copy.fileName()), after(path);
        QStringList changed;
        for (const QString &name : names)
            if (before.readAll(name) != after.readAll(name))
                changed << name;
        // One changed part is expected, and the check after it shows that this is the part that
        // received the new name.
        QCOMPARE(changed.size(), 1);
        QVERIFY(after.readAll(changed[0]).contains("<t>Nová Obec</t>"));
    }

    // "Uložit tabulku jako…" gives a CSV back in its own form, leaves the
    // original as it was, and the next save goes to the new file.
    void savingACsvAsKeepsItsForm_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QByteArray>("expected");
        // The quoted field holds the separator. It must keep its quotes, as without them the line
        // would gain a column.
        QTest::newRow("LF, no BOM")
            << QByteArray("kod_obce;obec;obyvatel\n050001;Horn\xC3\xAD Ves;1000\n050002;\"Lhota; Doln\xC3\xAD\";800\n")
            << QByteArray("kod_obce;obec;obyvatel\n050001;Horn\xC3\xAD Ves;1200\n050002;\"Lhota; Doln\xC3\xAD\";800\n");
        // The mark at the start and the two-byte line ends are taken over from the source, also on
        // the line that was edited.
        QTest::newRow("CR LF, BOM")
            << QByteArray("\xEF\xBB\xBFkod_obce;obec;obyvatel\r\n050001;Horn\xC3\xAD Ves;1000\r\n")
            << QByteArray("\xEF\xBB\xBFkod_obce;obec;obyvatel\r\n050001;Horn\xC3\xAD Ves;1200\r\n");
        // In this encoding í is the single byte ED. A save that turned it into UTF-8 would write
        // two bytes and fail the comparison.
        QTest::newRow("Windows-1250, commas")
            << QByteArray("kod_obce,obec,obyvatel\n050001,Horn\xED Ves,1000\n")
            << QByteArray("kod_obce,obec,obyvatel\n050001,Horn\xED Ves,1200\n");
    }
    void savingACsvAsKeepsItsForm()
    {
        QFETCH(QByteArray, original);
        QFETCH(QByteArray, expected);
        const QString path = dir_.filePath(QStringLiteral("puvodni.csv"));
        const QString other = dir_.filePath(QStringLiteral("jako.csv"));
        QFile::remove(other);
        QVERIFY(writeBytes(path, original));
        BatchWindow w;
        w.show();
        QVERIFY(openAndWait(w, path));
        BatchTableModel &m = *w.model();
        // Column 2 is the number of inhabitants, changed from 1000 to 1200 as the expected bytes
        // have it.
        typeIntoCell(w.tableView(), m.index(0, 2), QStringLiteral("1200"));
        // Answers a save dialog that offers CSV. Another dialog would get an empty path, and the
        // target would then be missing.
        setFileChooser([&](FileAction action, const QString &, const QString &filter) {
            return action == FileAction::Save && filter.contains(u"*.csv") ? other : QString();
        });
        test::BoxRecorder boxes;
        triggerAndWait(w, QStringLiteral("Uložit tabulku jako…"));
        QCOMPARE(boxes.messages(), QStringList());
        QCOMPARE(fileBytes(other), expected);
        QCOMPARE(fileBytes(path), original);
        QVERIFY(!w.isWindowModified());
        // The table is now the new file's.
        typeIntoCell(w.tableView(), m.index(0, 2), QStringLiteral("1000"));
        // Waits until the edit has reached the undo stack, so that the save that follows has
        // something to write.
        QVERIFY(QTest::qWaitFor([&] { return w.isWindowModified(); }, 1000));
        triggerAndWait(w, QStringLiteral("Uložit tabulku"));
        QCOMPARE(fileBytes(path), original);
        // Typing 1000 again restores the first content, so the new file now equals the original.
        // The original was checked one line earlier, as it must not have been written in between.
        QCOMPARE(fileBytes(other), original);
    }

    void savingAsTheOriginOrAnotherFormat()
    {
        const QString path = dir_.filePath(QStringLiteral("tataz.csv"));
        QVERIFY(writeBytes(path, "kod_obce;obec;obyvatel\n050001;A;1000\n"));
        BatchWindow w;
        QVERIFY(openAndWait(w, path));
        QVERIFY(w.model()->setData(w.model()->index(0, 2), QStringLiteral("1200")));
        // The chooser reads this variable by reference, so assigning another path later changes
        // the answer of the same handler.
        QString answer = dir_.filePath(QStringLiteral("jiny.xlsx"));
        setFileChooser([&](FileAction, const QString &, const QString &) { return answer; });
        test::BoxRecorder boxes;
        triggerAndWait(w, QStringLiteral("Uložit tabulku jako…"));
        // A CSV is not converted to a workbook here. The refusal names the allowed ending, creates
        // no file and leaves the edit unsaved.
        QCOMPARE(boxes.messages(), QStringList{QStringLiteral("Tabulku z CSV lze uložit jen jako CSV (.csv).")});
        QVERIFY(!QFile::exists(answer));
        QVERIFY(w.isWindowModified());
        // The same file by another spelling is a save in place.
        answer = dir_.path() + QStringLiteral("/./tataz.csv");
        // Choosing the table's own file is allowed, unlike for the exports, and works as a plain
        // save. The message count stays at one, so no second box appeared.
        triggerAndWait(w, QStringLiteral("Uložit tabulku jako…"));
        QCOMPARE(boxes.messages().size(), 1);
        QCOMPARE(fileBytes(path), QByteArray("kod_obce;obec;obyvatel\n050001;A;1200\n"));
        // The window keeps the spelling with which the table was opened and does not take over the
        // roundabout path.
        QCOMPARE(w.model()->table()->origin.path, path);
        QVERIFY(!w.isWindowModified());
    }

    // A workbook LibreOffice made itself, edited and saved here, opened in
    // LibreOffice again: the notes sheet, the formula's value and the edit.
    void libreOfficeReadsTheSavedWorkbook()
    {
        // The test depends on a program outside the build and is skipped where that program is not
        // found.
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        const QString folder = dir_.filePath(QStringLiteral("lo"));
        QVERIFY(QDir().mkpath(folder));
        // Runs LibreOffice and returns an empty text on success, otherwise its output. The fixed
        // ending added to that output keeps the result non-empty even when the program printed
        // nothing.
        const auto lo = [&](const QStringList &args) {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.setWorkingDirectory(folder);
            // The run gets a profile of its own in the temporary folder, so neither the user's
            // settings nor an instance that is already open can affect it.
            QStringList all{QStringLiteral("--headless"),
                            QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(folder + QStringLiteral("/profile")).toString()};
            p.start(soffice, all + args);
            // Two minutes are allowed. After that the process is killed and waited for, since a
            // QProcess should not be destroyed while it still runs.
            const bool done = p.waitForFinished(120000);
            if (!done)
                p.kill(), p.waitForFinished();
            return done && p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAll()) + QStringLiteral(" (no end)");
        };
        const QString fods = folder + QStringLiteral("/obce.fods");
        QVERIFY(writeBytes(fods, libreOfficeDocument()));
        QString failed = lo({QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"), folder, fods});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QString xlsx = folder + QStringLiteral("/obce.xlsx");
        // The bytes are kept before the window opens the file, as the save will overwrite it.
        const QByteArray made = fileBytes(xlsx);
        QVERIFY(!made.isEmpty());

        BatchWindow w;
        w.show();
        QVERIFY(openAndWait(w, xlsx));
        BatchTableModel &m = *w.model();
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.table()->rows[0].record.mid(0, 2), (QStringList{QStringLiteral("050001"), QStringLiteral("Horní Ves")}));
        typeIntoCell(w.tableView(), m.index(0, 1), QStringLiteral("Horní Ves u Brna"));
        // Column 6 is the garden area, G2 in the sheet, which is stored as 2.25.
        typeIntoCell(w.tableView(), m.index(0, 6), QStringLiteral("2,25"));
        triggerAndWait(w, QStringLiteral("Uložit tabulku"));
        QVERIFY(!w.isWindowModified());

        // Every part but the table's sheet is LibreOffice's own.
        QTemporaryFile copy;
        QVERIFY(copy.open());
        copy.write(made);
        copy.close();
        ZipReader before(copy.fileName()), after(xlsx);
        const QStringList names = zipEntryOrder(made);
        QCOMPARE(zipEntryOrder(fileBytes(xlsx)), names);
        QStringList changed;
        for (const QString &name : names)
            if (before.readAll(name) != after.readAll(name))
                changed << name;
        QCOMPARE(changed, QStringList{QStringLiteral("xl/worksheets/sheet1.xml")});
        // In it, the two edited cells' elements alone; the formula's among
        // those kept.
        const auto elements = [](const QByteArray &sheet) {
            // Maps each cell reference to its whole element as text, so two sheets can be compared
            // cell by cell. The pattern accepts an element that closes itself as well as one with
            // content.
            std::map<QByteArray, QByteArray> cells;
            const QRegularExpression c(QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"[^>]*?(/>|>.*?</c>)"));
            for (const auto &m : c.globalMatch(QString::fromUtf8(sheet)))
                cells[m.captured(1).toUtf8()] = m.captured(0).toUtf8();
            return cells;
        };
        std::map<QByteArray, QByteArray> was = elements(before.readAll(changed[0])),
                                         now = elements(after.readAll(changed[0]));
        // Confirms that F2 holds a formula in the file that LibreOffice made; otherwise its
        // survival in the comparison below would prove nothing.
        QVERIFY(was.at("F2").contains("<f"));
        QCOMPARE(now.at("B2"), QByteArray("<c r=\"B2\" s=\"0\" t=\"inlineStr\"><is><t>Horn\xC3\xAD Ves u Brna</t></is></c>"));
        QCOMPARE(now.at("G2"), QByteArray("<c r=\"G2\" s=\"0\"><v>2.25</v></c>"));
        // Once the two edited cells are taken out of both maps, the rest must be equal, which also
        // catches cells that were added or lost.
        was.erase("B2"), was.erase("G2"), now.erase("B2"), now.erase("G2");
        QCOMPARE(now, was);

        // Back to CSV, every sheet: ";", UTF-8, each sheet its own file.
        const QString out = folder + QStringLiteral("/csv");
        failed = lo({QStringLiteral("--convert-to"),
                     QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,true,false,false,-1"),
                     QStringLiteral("--outdir"), out, xlsx});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // LibreOffice names these files after the workbook and the sheet, so obce.xlsx with the
        // sheet "Obce" gives obce-Obce.csv.
        const QString table = QString::fromUtf8(fileBytes(out + QStringLiteral("/obce-Obce.csv")));
        const QString notes = QString::fromUtf8(fileBytes(out + QStringLiteral("/obce-Poznámky.csv")));
        // The code still text (a number would have lost its zero), the
        // formula's value, both edits.
        QVERIFY2(QRegularExpression(QStringLiteral("^050001;Horní Ves u Brna;;10000;595;9405;2[.,]25;8$"),
                                    QRegularExpression::MultilineOption)
                     .match(table)
                     .hasMatch(),
                 qPrintable(table));
        QVERIFY2(notes.contains(QStringLiteral("Zdroj: sčítání 2021")), qPrintable(notes));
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
        triggerAndWait(w, QStringLiteral("Uložit tabulku"));
        // One message is expected. Only its beginning is compared, because the reason after the
        // colon is the business of the tests for the reasons.
        QCOMPARE(boxes.messages().size(), 1);
        QVERIFY2(boxes.messages()[0].startsWith(QStringLiteral("Soubor „") + QDir::toNativeSeparators(path) + QStringLiteral("“ nelze zapsat")),
                 qPrintable(boxes.messages()[0]));
        // The edit was not written, so the window still has to count it as unsaved.
        QVERIFY(w.isWindowModified());
        // Removing a folder this way succeeds only if it is empty, so it also shows that the
        // failed save left nothing inside.
        QVERIFY(QDir().rmdir(path));
    }

    void closingWithEditsAsksOnce()
    {
        BatchWindow w;
        w.show();
        QVERIFY(openAndWait(w, region));
        // A table without edits closes with no question at all.
        QVERIFY(w.close());
        QVERIFY(questions_.isEmpty());
        // The closed window still exists, so it can be shown again for the second half of the
        // test.
        w.show();
        w.model()->setData(w.model()->index(0, 1), QStringLiteral("Jiná obec"));
        answer_ = UnsavedAnswer::Cancel;
        // close returns false when the window declines to close. Cancel has to keep it open with
        // its edits.
        QVERIFY(!w.close());
        QCOMPARE(questions_, QStringList{QStringLiteral("Tabulka má neuložené úpravy. Uložit je?")});
        QVERIFY(w.isVisible());
        answer_ = UnsavedAnswer::Discard;
        QVERIFY(w.close());
        // Two attempts with edits make two questions, so each attempt asked once.
        QCOMPARE(questions_.size(), 2);
    }

    void menusHoldEveryActionWithItsShortcut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keys");
        QTest::newRow("open") << QStringLiteral("Otevřít tabulku…") << QStringLiteral("Ctrl+O");
        QTest::newRow("save") << QStringLiteral("Uložit tabulku") << QStringLiteral("Ctrl+S");
        QTest::newRow("save as") << QStringLiteral("Uložit tabulku jako…") << QStringLiteral("Ctrl+Shift+S");
        // An empty text stands for an action that has no shortcut.
        QTest::newRow("template") << QStringLiteral("Uložit vzor tabulky…") << QString();
        QTest::newRow("xlsx") << QStringLiteral("Uložit výsledky jako XLSX…") << QStringLiteral("Ctrl+E");
        QTest::newRow("csv") << QStringLiteral("Uložit výsledky jako CSV…") << QStringLiteral("Ctrl+Shift+E");
        QTest::newRow("pdf") << QStringLiteral("Uložit zprávu jako PDF…") << QStringLiteral("Ctrl+R");
        QTest::newRow("print") << QStringLiteral("Tisk…") << QStringLiteral("Ctrl+P");
        QTest::newRow("quit") << QStringLiteral("Konec") << QStringLiteral("Ctrl+Q");
        QTest::newRow("undo") << QStringLiteral("Zpět") << QStringLiteral("Ctrl+Z");
        QTest::newRow("the batch's help") << QStringLiteral("Nápověda k hromadnému výpočtu") << QStringLiteral("F1");
    }
    void menusHoldEveryActionWithItsShortcut()
    {
        QFETCH(QString, text);
        QFETCH(QString, keys);
        BatchWindow w;
        // The action is looked up by its visible text, without the mark for the mnemonic letter.
        QAction *a = w.action(text);
        QVERIFY(a);
        // toString gives the portable form, so "Ctrl+S" is compared in English names whatever the
        // language of the system.
        QCOMPARE(a->shortcut().toString(), keys);
        // An action that no menu or widget holds could not be reached by the planner, even if it
        // has its shortcut.
        QVERIFY(!a->associatedObjects().isEmpty());
    }

    void longLoadShowsProgressAndCancels()
    {
        // A table of 20,160 rows: the region repeated.
        const QString big = dir_.filePath(QStringLiteral("velky.csv"));
        {
            QFile in(region), out(big);
            QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
            // Splitting at the line feed leaves a carriage return at the end of the piece, so
            // lines written back with a line feed keep the line ends they had.
            const QList<QByteArray> lines = in.readAll().split('\n');
            out.write(lines[0] + '\n');
            // 42 copies of the 480 rows make 20,160. The header is written once before them, and
            // the empty piece after the last line end is skipped.
            for (int copy = 0; copy < 42; ++copy)
                for (qsizetype i = 1; i < lines.size(); ++i)
                    if (!lines[i].trimmed().isEmpty())
                        out.write(lines[i] + '\n');
        }
        BatchWindow w;
        w.show();
        // A small table is loaded first, so that the cancelled load has something to leave in
        // place.
        QVERIFY(openAndWait(w, region));
        QSignalSpy loaded(&w, &BatchWindow::tableLoaded);
        w.openTable(big);
        // Checked right after the call, with no events processed in between: the busy state has to
        // begin at once, or the planner could start a second job.
        QVERIFY(w.isLoading());
        QVERIFY(w.progressBar()->isVisible());
        QVERIFY(w.cancelButton()->isVisible());
        QCOMPARE(w.cancelButton()->text(), QStringLiteral("Zrušit"));
        QTest::mouseClick(w.cancelButton(), Qt::LeftButton);
        // A cancelled load also ends with the signal, carrying false. The window therefore has one
        // way back to its idle state.
        QVERIFY(loaded.wait(60000));
        QCOMPARE(loaded.constFirst().constFirst().toBool(), false);
        // The 480 rows of the earlier table are still there, so the new rows may enter the model
        // only after the whole file has been read.
        QCOMPARE(w.model()->rowCount(), 480);
        QVERIFY(!w.progressBar()->isVisible());

        // Left alone it finishes, and the window answered meanwhile.
        loaded.clear();
        w.openTable(big);
        int turns = 0;
        // Turns the event loop by hand in short steps for as long as the load runs. If openTable
        // read the file itself, the loop would never be entered and turns would stay at zero.
        while (w.isLoading() && loaded.isEmpty()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            ++turns;
        }
        // The loop can also end because the window is no longer loading while the signal is still
        // to come, so it is waited for here.
        if (loaded.isEmpty())
            QVERIFY(loaded.wait(60000));
        QVERIFY(loaded.constFirst().constFirst().toBool());
        QCOMPARE(w.model()->rowCount(), 20160);
        QVERIFY(turns > 0);
    }

    // Saves, exports and the report run in the background like the load:
    // the window is busy and says so, "Zrušit" ends the job, and the file
    // that was there stays as it was, with nothing left beside it.
    void savesAndReportRunInTheBackgroundAndCancel_data()
    {
        // The third column is the status bar's message, with %1 in place of the target's path.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("written");
        QTest::newRow("results as CSV") << "Uložit výsledky jako CSV…" << "vysledky.csv" << "Výsledky uloženy do „%1“.";
        QTest::newRow("results as XLSX") << "Uložit výsledky jako XLSX…" << "vysledky.xlsx" << "Výsledky uloženy do „%1“.";
        QTest::newRow("the report") << "Uložit zprávu jako PDF…" << "zprava.pdf" << "Zpráva uložena do „%1“.";
        QTest::newRow("the table as") << "Uložit tabulku jako…" << "tabulka.csv" << "Tabulka uložena do „%1“.";
    }
    void savesAndReportRunInTheBackgroundAndCancel()
    {
        QFETCH(QString, action);
        QFETCH(QString, file);
        QFETCH(QString, written);
        // The region a hundred times over: long enough to be caught under way.
        const QString big = dir_.filePath(QStringLiteral("stokrat.csv"));
        {
            QFile in(region), out(big);
            QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
            const QList<QByteArray> lines = in.readAll().split('\n');
            out.write(lines[0] + '\n');
            // A hundred copies of 480 rows make 48,000, more than in the load test, since a save
            // has to be still running when the cancel button is clicked.
            for (int copy = 0; copy < 100; ++copy)
                for (qsizetype i = 1; i < lines.size(); ++i)
                    if (!lines[i].trimmed().isEmpty())
                        out.write(lines[i] + '\n');
        }
        // The folder's name is built from both halves of the file name, so vysledky.csv uses
        // "vystupy-vysledkycsv" and the workbook another one. Neither listing below can pick up
        // the other's file.
        const QString folder = dir_.filePath(QStringLiteral("vystupy-") + file.section(u'.', 0, 0) + file.section(u'.', 1));
        QVERIFY(QDir().mkpath(folder));
        const QString target = QDir(folder).filePath(file);
        // Known content is put in place first, so a cancelled job that had already touched the
        // target would be found out.
        QVERIFY(writeBytes(target, "earlier\n"));
        setFileChooser([&](FileAction, const QString &, const QString &) { return target; });

        BatchWindow w;
        w.show();
        QVERIFY(openAndWait(w, big));
        QSignalSpy finished(&w, &BatchWindow::jobFinished);
        // The action is triggered directly and not through triggerAndWait, because the checks
        // below look at the window while the job runs.
        w.action(action)->trigger();
        QVERIFY(w.isLoading());
        QVERIFY(w.cancelButton()->isVisible());
        QVERIFY(w.progressBar()->isVisible());
        // Opening another table and editing cells are both shut off, as the job works on the data
        // that they would change.
        QVERIFY(!w.action(QStringLiteral("Otevřít tabulku…"))->isEnabled());
        QVERIFY(!w.tableView()->isEnabled());
        QTest::mouseClick(w.cancelButton(), Qt::LeftButton);
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.constFirst().constFirst().toBool(), false);
        QVERIFY(!w.isLoading());
        QVERIFY(!w.cancelButton()->isVisible());
        QVERIFY(w.statusBar()->findChild<QLabel *>()->text().endsWith(QStringLiteral("zrušeno; soubor zůstal, jak byl.")));
        // The old content must be there in full, so the new file can take its place only when it
        // is complete.
        QCOMPARE(fileBytes(target), QByteArray("earlier\n"));
        // Hidden and system files are listed too, as a temporary file left behind could be either.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{file});

        // Left alone, it writes, and the status bar says where (the region
        // alone, to keep it short).
        finished.clear();
        // The same window opens another table after the cancelled job, which shows that the job
        // left it usable.
        QVERIFY(openAndWait(w, region));
        QVERIFY(triggerAndWait(w, action));
        QVERIFY(fileBytes(target) != QByteArray("earlier\n"));
        QCOMPARE(w.statusBar()->findChild<QLabel *>()->text(), written.arg(QDir::toNativeSeparators(target)));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{file});
    }

    // The clipboard's blocks as LibreOffice and Excel write and read them.
    void clipboardBlocks_data()
    {
        // Two functions are tested by one table: blockCells reads a text into cells and blockText
        // writes them back. The third column is filled only where the written form differs from
        // the text read.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("cells");
        QTest::addColumn<QString>("written"); // empty: the text itself
        // The line end after the last row closes it and does not start an empty third row.
        QTest::newRow("two rows, CR LF") << QStringLiteral("a\tb\r\nc\td\r\n")
                                         << QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), QStringLiteral("d")}} << QStringLiteral("");
        // A last row without its line end still counts, and an empty cell before or after a tab is
        // kept. When written, the line ends become CR LF and the last row gets one too.
        QTest::newRow("LF, no last line end") << QStringLiteral("1,5\t\n\t8")
                                              << QList<QStringList>{{QStringLiteral("1,5"), QStringLiteral("")}, {QStringLiteral(""), QStringLiteral("8")}} << QStringLiteral("1,5\t\r\n\t8\r\n");
        // Quotes around a cell let it hold a line break, and a doubled quote inside stands for
        // one. Without this the cell would fall apart into two rows.
        QTest::newRow("a quoted cell with a line break and a quote")
            << QStringLiteral("\"Horní\nVes \"\"A\"\"\"\tx\r\n") << QList<QStringList>{{QStringLiteral("Horní\nVes \"A\""), QStringLiteral("x")}} << QStringLiteral("");
        // A quote that does not open the cell is an ordinary character when read. When written,
        // the cell is quoted and the character doubled, so that another program reads the same
        // text.
        QTest::newRow("a quote inside a cell is the cell's") << QStringLiteral("5\" palců\r\n") << QList<QStringList>{{QStringLiteral("5\" palců")}}
                                                            << QStringLiteral("\"5\"\" palců\"\r\n");
        // A lone line end is one row with one empty cell, while an empty text in the next row is
        // no row at all.
        QTest::newRow("one empty cell") << QStringLiteral("\r\n") << QList<QStringList>{{QStringLiteral("")}} << QStringLiteral("");
        QTest::newRow("nothing") << QStringLiteral("") << QList<QStringList>{} << QStringLiteral("");
    }
    void clipboardBlocks()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, cells);
        QFETCH(QString, written);
        QCOMPARE(blockCells(text), cells);
        QCOMPARE(blockText(cells), written.isEmpty() ? text : written);
    }

    // Blocks go in and out as in a spreadsheet program: the selection as
    // tab-separated lines with the decimal comma, Souhrn with its titles,
    // and a block pasted from the current cell as one edit to undo.
    void blocksCopyAndPasteAsASpreadsheetDoes()
    {
        // A table of the decimal point, so the comma of the clipboard shows.
        const QString path = dir_.filePath(QStringLiteral("tecka.csv"));
        QVERIFY(writeBytes(path, "kod_obce,obec,obyvatel,obyvatel_c,obyvatel_p,zahrady_ha,zahrady_t_ha\n"
                                 "500011,Horní Ves,1000,600,400,1.5,8\n"
                                 "500012,Dolní Ves,2000,1200,800,2.25,8\n"
                                 "500013,Lhota,300,200,100,0.5,8\n"));
        BatchWindow w;
        w.show();
        QVERIFY(openAndWait(w, path));
        BatchTableModel &m = *w.model();
        QTableView *view = w.tableView();
        // The column before the garden area is obyvatel_p, so the selected block of two by two
        // holds 400 and 1.5 above 800 and 2.25.
        const int gardens = fileColumn(m, QStringLiteral("zahrady_ha"));
        view->setFocus();
        view->setCurrentIndex(m.index(0, gardens - 1));
        // The selection is made on the model's indexes after the current cell is set, as setting
        // the current cell would change the selection again.
        view->selectionModel()->select(QItemSelection(m.index(0, gardens - 1), m.index(1, gardens)),
                                       QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        // The table writes 1.5, but the clipboard has 1,5, because it is meant for a spreadsheet
        // program with Czech settings.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("400\t1,5\r\n800\t2,25\r\n"));

        // Pasted into the third row: the decimal comma becomes the table's
        // point, the row computes, and one Ctrl+Z takes the whole block back.
        QGuiApplication::clipboard()->setText(QStringLiteral("150\t3,5\r\n999\t1\r\n"));
        // The paste starts at the last row, so the first line of the block fits and the second one
        // has no row to go to. Its two cells are left out and reported in the status bar.
        view->setCurrentIndex(m.index(2, gardens - 1));
        const int before = w.undoStack()->count();
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(cellText(m, 2, gardens - 1), QStringLiteral("150"));
        QCOMPARE(cellText(m, 2, gardens), QStringLiteral("3.5"));
        // Both cells make one step on the undo stack, not two.
        QCOMPARE(w.undoStack()->count(), before + 1);
        QVERIFY(w.isWindowModified());
        QVERIFY(w.statusBar()->findChild<QLabel *>()->text().contains(QStringLiteral("2 buněk mimo tabulku")));
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cellText(m, 2, gardens - 1), QStringLiteral("100"));
        QCOMPARE(cellText(m, 2, gardens), QStringLiteral("0.5"));
        QVERIFY(!w.isWindowModified());

        // Souhrn, selected whole, comes with its row and column titles.
        w.tabs()->setCurrentWidget(w.summary());
        w.summary()->setFocus();
        w.summary()->selectAll();
        QTest::keyClick(w.summary(), Qt::Key_C, Qt::ControlModifier);
        // The copied text is read back with the function tested above, so the check speaks of
        // cells and not of tabs and line ends.
        const QList<QStringList> copied = blockCells(QGuiApplication::clipboard()->text());
        // One line and one column more than the table itself, for the titles. Cell (0, 0) of
        // Souhrn is therefore found at [1][1].
        QCOMPARE(copied.size(), w.summary()->rowCount() + 1);
        QCOMPARE(copied[0].size(), w.summary()->columnCount() + 1);
        QCOMPARE(copied[1][0], w.summary()->verticalHeaderItem(0)->text());
        QCOMPARE(copied[0][1], w.summary()->horizontalHeaderItem(0)->text());
        QCOMPARE(copied[1][1], w.summary()->item(0, 0)->text());
    }

    // Return after typing goes down, Tab to the right; Ctrl+Tab and
    // Ctrl+PgDn go through the tabs; a mnemonic belongs to one control.
    void keysMoveAsInASpreadsheet()
    {
        BatchWindow w;
        w.show();
        QVERIFY(openAndWait(w, region));
        BatchTableModel &m = *w.model();
        const int gardens = fileColumn(m, QStringLiteral("zahrady_ha"));
        // Return commits the value and moves from row 3 to row 4 in the same column, ready for the
        // next entry.
        typeIntoCell(w.tableView(), m.index(3, gardens), QStringLiteral("2,5"));
        QCOMPARE(w.tableView()->currentIndex(), m.index(4, gardens));
        QTest::keyClick(w.tableView(), Qt::Key_Tab);
        QCOMPARE(w.tableView()->currentIndex(), m.index(4, gardens + 1));

        QCOMPARE(w.tabs()->currentIndex(), 0);
        // Inside the table a plain Tab moves between cells, so changing the tab needs Ctrl.
        QTest::keyClick(w.tableView(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w.tabs()->currentIndex(), 1);
        // The key goes to whatever holds the focus on the new tab, so that widget has to let it
        // through to the tabs.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(w.tabs()->currentIndex(), 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(w.tabs()->currentIndex(), 1);

        // Each Alt letter of the menu bar and the tabs opens one thing.
        QStringList letters;
        // Takes the letter after the first "&", in lower case. A text without one gives an empty
        // string, and two of those would count as a repeat as well.
        const auto letterOf = [](const QString &text) {
            const qsizetype at = text.indexOf(u'&');
            return at < 0 ? QString() : text.mid(at + 1, 1).toLower();
        };
        for (QAction *menu : w.menuBar()->actions())
            letters << letterOf(menu->text());
        for (int t = 0; t < w.tabs()->count(); ++t)
            letters << letterOf(w.tabs()->tabText(t));
        // A set drops repeated letters, so equal sizes mean that no letter is used twice.
        QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());
    }

    // Without a table, what needs one cannot be chosen; with one it can,
    // and a save dialog suggests a name beside the table.
    void actionsWaitForATableAndSuggestNames()
    {
        BatchWindow w;
        w.show();
        // These actions read or write the open table or its cells. Opening a table and saving the
        // template are checked separately, as they must work from the start.
        const QStringList needTable{QStringLiteral("Uložit tabulku"), QStringLiteral("Uložit tabulku jako…"), QStringLiteral("Uložit výsledky jako XLSX…"),
                                    QStringLiteral("Uložit výsledky jako CSV…"), QStringLiteral("Uložit zprávu jako PDF…"), QStringLiteral("Tisk…"), QStringLiteral("Kopírovat"),
                                    QStringLiteral("Vložit")};
        for (const QString &a : needTable)
            QVERIFY2(!w.action(a)->isEnabled(), qPrintable(a));
        QVERIFY(w.action(QStringLiteral("Otevřít tabulku…"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("Uložit vzor tabulky…"))->isEnabled());
        QVERIFY(!w.action(QStringLiteral("Zpět"))->isEnabled());

        QVERIFY(openAndWait(w, region));
        for (const QString &a : needTable)
            QVERIFY2(w.action(a)->isEnabled(), qPrintable(a));
        // After the load's job, undo stays as its stack has it.
        QVERIFY(!w.action(QStringLiteral("Zpět"))->isEnabled());

        // The empty answer cancels the dialog, so nothing is written next to the fixture. The test
        // is interested just in the name that was proposed.
        setFileChooser([](FileAction, const QString &, const QString &) { return QString(); });
        // The folder as the table's own path gives it (Wine adds no drive).
        const QDir folder = QFileInfo(region).dir();
        // completeBaseName removes the last ending alone. The proposed names add a suffix to it,
        // so accepting one does not overwrite the table.
        const QString base = QFileInfo(region).completeBaseName();
        const QList<std::pair<QString, QString>> suggested{
            {QStringLiteral("Uložit výsledky jako XLSX…"), base + QStringLiteral("-vysledky.xlsx")},
            {QStringLiteral("Uložit výsledky jako CSV…"), base + QStringLiteral("-vysledky.csv")},
            {QStringLiteral("Uložit zprávu jako PDF…"), base + QStringLiteral("-zprava.pdf")},
            {QStringLiteral("Uložit tabulku jako…"), base + QStringLiteral("-kopie.csv")},
        };
        for (const auto &[action, name] : suggested) {
            w.action(action)->trigger();
            // Compared with the folder of the table as well as the name, since the dialog should
            // open where the planner's files are.
            QCOMPARE(lastSuggestedFile(), folder.filePath(name));
        }
    }

    // The planner picks the baseline: Souhrn, the differences and the
    // report follow it; the report carries the study's details; F1 is the
    // batch's own help.
    void theBaselineAndTheStudyAreThePlanners()
    {
        BatchWindow w;
        w.show();
        QVERIFY(openAndWait(w, region));
        QComboBox *picker = w.baselinePicker();
        QCOMPARE(picker->currentText(), QStringLiteral("výchozí"));
        QTableWidget *sum = w.summary();
        // The headings are read anew at each call, so the same lambda serves before and after the
        // change of the baseline.
        const auto headers = [sum] {
            QStringList h;
            for (int c = 0; c < sum->columnCount(); ++c)
                h << sum->horizontalHeaderItem(c)->text();
            return h;
        };
        QVERIFY(headers().contains(QStringLiteral("rozdíl varianta A proti „výchozí“")));
        QCOMPARE(sum->verticalHeaderItem(1)->text(), QStringLiteral("Párů se srovnávacím scénářem"));
        // The view must have rows before the change, or reading its first row would give an empty
        // text.
        const int differencesBefore = w.differenceView()->model()->rowCount();
        QVERIFY(differencesBefore > 0);
        // Column 2 of the differences names the scenario that is compared with the baseline.
        QCOMPARE(w.differenceView()->model()->index(0, 2).data().toString(), QStringLiteral("varianta A"));

        const int other = picker->findText(QStringLiteral("varianta A"));
        QVERIFY(other >= 0);
        picker->setCurrentIndex(other);
        // Setting the index from code does not emit activated, which Qt keeps for a choice made by
        // the user. The test therefore emits it itself.
        emit picker->activated(other);
        QCOMPARE(w.baseline(), QStringLiteral("varianta A"));
        // The difference turns round: the former baseline is now the scenario that is compared,
        // and the old heading has to be gone.
        QVERIFY(headers().contains(QStringLiteral("rozdíl výchozí proti „varianta A“")));
        QVERIFY(!headers().contains(QStringLiteral("rozdíl varianta A proti „výchozí“")));
        QCOMPARE(w.differenceView()->model()->index(0, 2).data().toString(), QStringLiteral("výchozí"));

        // The handler receives the fields of the dialog and fills them in place of the planner. It
        // is taken out right after use, because cleanup does not reset it.
        setReportDetailsHandler([](QLineEdit *title, QLineEdit *office, QLineEdit *author, QLineEdit *date,
                                   QCheckBox *pages) {
            title->setText(QStringLiteral("Bioodpad v kraji 2027"));
            office->setText(QStringLiteral("Krajský úřad Vysočina"));
            author->setText(QStringLiteral("Jana Nováková"));
            date->setText(QStringLiteral("3. 1. 2027"));
            pages->setChecked(false);
        });
        w.action(QStringLiteral("Údaje zprávy…"))->trigger();
        setReportDetailsHandler({});
        const QString pdf = dir_.filePath(QStringLiteral("studie.pdf"));
        setFileChooser([&](FileAction, const QString &, const QString &) { return pdf; });
        QVERIFY(triggerAndWait(w, QStringLiteral("Uložit zprávu jako PDF…")));
        // The "-" makes pdftotext write to its output instead of a file, so the text can be
        // searched here.
        const QString text = test::popplerOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        for (const QString &said : {QStringLiteral("Bioodpad v kraji 2027"), QStringLiteral("Krajský úřad Vysočina"),
                                    QStringLiteral("Jana Nováková"), QStringLiteral("3. 1. 2027"),
                                    QStringLiteral("varianta A")})
            QVERIFY2(text.contains(said), qPrintable(said));

        QString shown;
        // The setter returns the earlier handler, which is put back afterwards. The help's
        // document is caught as text and no window opens.
        const MethodWindowHandler before = setMethodWindowHandler([&](const QString &document) { shown = document; });
        QTest::keyClick(w.tableView(), Qt::Key_F1);
        setMethodWindowHandler(before);
        // The anchor belongs to a section of the batch's own help, so finding it shows which help
        // was opened. Either attribute can mark an anchor in HTML.
        QVERIFY(shown.contains(QStringLiteral("name=\"parovani\"")) || shown.contains(QStringLiteral("id=\"parovani\"")));
    }

    // A repeated row deleted leaves the totals as they should be; rows are
    // added, copied, sorted and deleted as edits to undo, and a CSV is
    // saved with them.
    void rowsAreAddedCopiedSortedAndDeleted()
    {
        const QString path = dir_.filePath(QStringLiteral("radky.csv"));
        // Rows 2 and 3 are alike, and the names are not in alphabetical order, so deleting and
        // sorting both have a visible effect.
        QVERIFY(writeBytes(path, "kod_obce;obec;obyvatel;obyvatel_c;obyvatel_p\n"
                                 "500013;Lhota;300;200;100\n"
                                 "500011;Horní Ves;1000;600;400\n"
                                 "500011;Horní Ves;1000;600;400\n"
                                 "500012;Dolní Ves;2000;1200;800\n"));
        BatchWindow w;
        w.show();
        QVERIFY(openAndWait(w, path));
        BatchTableModel &m = *w.model();
        QCOMPARE(m.totals()[0].rows, 3); // the repeat is not summed
        QVERIFY(w.problemList()->count() > 0);

        // The repeat goes from the row menu's action, by its key.
        w.tableView()->setFocus();
        // The third row, index 2, is the repeat. It is made current and selected, as the action
        // works on rows of the table.
        w.tableView()->setCurrentIndex(m.index(2, 1));
        w.tableView()->selectionModel()->select(m.index(2, 1), QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(w.tableView(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(m.rowCount(), 3);
        // The total stays at three rows, since the deleted one had not been counted.
        QCOMPARE(m.totals()[0].rows, 3);
        QCOMPARE(w.problemList()->count(), 0);
        QVERIFY(lastAnnouncement(&w).startsWith(QStringLiteral("Smazáno řádků: 1")));
        // Actions attached to the table are also reachable from it, not just from the menu bar.
        QVERIFY(w.tableView()->actions().contains(w.action(QStringLiteral("Smazat řádky"))));

        // A click on the title of "obec" sorts by it in Czech order.
        const int name = fileColumn(m, QStringLiteral("obec"));
        // The header's signal is emitted directly, which avoids aiming a click at a narrow title.
        emit w.tableView()->horizontalHeader()->sectionClicked(name);
        QCOMPARE(cellText(m, 0, name), QStringLiteral("Dolní Ves"));
        QCOMPARE(cellText(m, 1, name), QStringLiteral("Horní Ves"));
        QCOMPARE(cellText(m, 2, name), QStringLiteral("Lhota"));
        // Inhabitants as numbers, not texts: 300 before 1000 before 2000.
        const int people = fileColumn(m, QStringLiteral("obyvatel"));
        emit w.tableView()->horizontalHeader()->sectionClicked(people);
        // Sorted as texts, "1000" would come before "300". The first and the last row show that
        // the values were compared as numbers.
        QCOMPARE(cellText(m, 0, people), QStringLiteral("300"));
        QCOMPARE(cellText(m, 2, people), QStringLiteral("2000"));

        // A new row and a copy, then all undone to the file's order.
        w.tableView()->setCurrentIndex(m.index(0, 0));
        // The new row goes below the current one and is empty, so the name at index 1 is blank.
        QTest::keyClick(w.tableView(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(m.rowCount(), 4);
        QCOMPARE(cellText(m, 1, name), QString());
        w.tableView()->setCurrentIndex(m.index(0, 0));
        // The copy also goes directly below its source, which pushes the empty row further down.
        QTest::keyClick(w.tableView(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(m.rowCount(), 5);
        QCOMPARE(cellText(m, 1, name), cellText(m, 0, name));
        // Five edits are taken back: the copy, the new row, two sorts and the deletion. The four
        // rows then stand in the order of the file, with the repeat at index 2.
        for (int i = 0; i < 5; ++i)
            w.undoStack()->undo();
        QCOMPARE(m.rowCount(), 4);
        QCOMPARE(cellText(m, 2, name), QStringLiteral("Horní Ves"));
        QCOMPARE(cellText(m, 3, name), QStringLiteral("Dolní Ves"));
        QVERIFY(!w.isWindowModified());

        // Deleted again and saved: the CSV has the three rows left.
        w.undoStack()->redo();
        QVERIFY(triggerAndWait(w, QStringLiteral("Uložit tabulku")));
        QCOMPARE(fileBytes(path), QByteArray("kod_obce;obec;obyvatel;obyvatel_c;obyvatel_p\n"
                                             "500013;Lhota;300;200;100\n"
                                             "500011;Horní Ves;1000;600;400\n"
                                             "500012;Dolní Ves;2000;1200;800\n"));
    }

    // A workbook's sheet cannot take deleted rows cell by cell: the save in
    // place is refused and the workbook stays; a Save As writes a new one.
    void aWorkbookWithRowsDeletedIsSavedAsANewOne()
    {
        const QString path = dir_.filePath(QStringLiteral("radky.xlsx"));
        QVERIFY(writeBytes(path, zipOf(notesWorkbookParts())));
        // Read before the window opens the file, to prove later that the refused save did not
        // touch it.
        const QByteArray original = fileBytes(path);
        BatchWindow w;
        w.show();
        QVERIFY(openAndWait(w, path));
        const int before = w.model()->rowCount();
        QVERIFY(before >= 1);
        // The row is deleted through the model, as this test is about the save and not about the
        // keys.
        w.model()->deleteRows({0});
        QStringList said;
        // Collects the texts of message boxes while it is installed. The earlier handler is put
        // back before the Save As, so a box shown there would not be counted.
        const BoxHandler previousBox = setBoxHandler([&](BoxKind, const QString &text) { said << text; });
        QVERIFY(!triggerAndWait(w, QStringLiteral("Uložit tabulku")));
        setBoxHandler(previousBox);
        QCOMPARE(fileBytes(path), original);
        QCOMPARE(said.size(), 1);
        QVERIFY(said[0].contains(QStringLiteral("nelze uložit přidané, smazané ani přeřazené řádky")));
        const QString copy = dir_.filePath(QStringLiteral("radky-kopie.xlsx"));
        setFileChooser([&](FileAction, const QString &, const QString &) { return copy; });
        QVERIFY(triggerAndWait(w, QStringLiteral("Uložit tabulku jako…")));
        BatchWindow again;
        QVERIFY(openAndWait(again, copy));
        // The new workbook has one row fewer, read from disk by another window.
        QCOMPARE(again.model()->rowCount(), before - 1);
    }

    // Find by code or name, the filter of rows with problems, and what a
    // screen reader hears of a fixed cell, an undo and a Souhrn cell.
    void findFilterAndWhatIsHeard()
    {
        BatchWindow w;
        w.show();
        QVERIFY(openAndWait(w, region));
        BatchTableModel &m = *w.model();
        QTest::keyClick(w.tableView(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), w.findField());
        // The code is taken from a row well below the first one, so finding it has to move the
        // current cell.
        const QString code = cellText(m, 40, fileColumn(m, QStringLiteral("kod_obce")));
        test::typeKeys(w.findField(), code);
        QTest::keyClick(w.findField(), Qt::Key_Return);
        // The code is compared and not the row number, because a municipality can appear once for
        // each scenario and the search may stop at its first row.
        QCOMPARE(cellText(m, w.tableView()->currentIndex().row(), fileColumn(m, QStringLiteral("kod_obce"))), code);
        QVERIFY(lastAnnouncement(&w).startsWith(QStringLiteral("Nalezeno: řádek ")));

        w.action(QStringLiteral("Jen řádky s problémy"))->trigger();
        int shown = 0;
        // Rows are hidden in the view while the model keeps them all, so the count runs over the
        // model and asks the view about each row.
        for (int r = 0; r < m.rowCount(); ++r) {
            if (!w.tableView()->isRowHidden(r)) {
                ++shown;
                QVERIFY(!m.table()->rows[std::size_t(r)].result.problems.isEmpty());
            }
        }
        // Neither nothing nor everything may remain, otherwise the filter would not have been
        // tested.
        QVERIFY(shown > 0 && shown < m.rowCount());
        w.action(QStringLiteral("Jen řádky s problémy"))->trigger();
        for (int r = 0; r < m.rowCount(); ++r)
            QVERIFY(!w.tableView()->isRowHidden(r));

        // Row 28's garden area fixed: its status and a figure are heard.
        const int r28 = rowOfNumber(m, 28);
        typeIntoCell(w.tableView(), m.index(r28, fileColumn(m, QStringLiteral("zahrady_ha"))), QStringLiteral("12,5"));
        QVERIFY2(lastAnnouncement(&w).startsWith(QStringLiteral("Řádek 28: v pořádku; ")), qPrintable(lastAnnouncement(&w)));
        QTest::keyClick(w.tableView(), Qt::Key_Z, Qt::ControlModifier);
        // The announcement names the kind of edit that was undone, since a planner who cannot see
        // the table would not know what has changed.
        QCOMPARE(lastAnnouncement(&w), QStringLiteral("Vráceno zpět: úprava buňky"));

        const QTableWidgetItem *cell = w.summary()->item(2 + broCelkemT, 0);
        // Read aloud, a bare number says nothing, so the accessible text puts the figure's title
        // and the scenario before it.
        QCOMPARE(cell->data(Qt::AccessibleTextRole).toString(),
                 figureTitle(broCelkemT) + QStringLiteral(", výchozí: ") + cell->text());
    }

    // The chart takes the focus: the arrows go from panel to panel, each
    // read with its scenarios' values, and its exports are in Soubor too.
    void theChartIsReachedByTheKeyboard()
    {
        BatchWindow w;
        w.show();
        QVERIFY(openAndWait(w, region));
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The chart sits inside a page of its own, so the tab is found through the chart's parent.
        w.tabs()->setCurrentIndex(w.tabs()->indexOf(w.chartView()->parentWidget()));
        w.chartView()->setFocus();
        QCOMPARE(QApplication::focusWidget(), w.chartView());
        QCOMPARE(w.chartView()->currentPanel(), 0);
        const ChartData &chart = w.chartView()->chart();
        QVERIFY(w.chartView()->accessibleName().contains(chart.panels[0].title));
        QTest::keyClick(w.chartView(), Qt::Key_Right);
        QCOMPARE(w.chartView()->currentPanel(), 1);
        // The name holds the panel's title, then a scenario and its value, and changes with the
        // panel. A screen reader thus hears the content and not just that there is a chart.
        QVERIFY(w.chartView()->accessibleName().contains(chart.panels[1].title + QStringLiteral(": ")
                                                         + chart.scenarios[0] + u' '));
        // The first step left returns to panel 0 and the second one wraps round to the last panel.
        QTest::keyClick(w.chartView(), Qt::Key_Left);
        QTest::keyClick(w.chartView(), Qt::Key_Left);
        QCOMPARE(w.chartView()->currentPanel(), int(chart.panels.size()) - 1);
        for (const ChartData::Panel &panel : chart.panels)
            QVERIFY(w.chartView()->accessibleDescription().contains(panel.title + QStringLiteral(": ")));
        // Shift+F10 opens the chart's menu, once, over the chart.
        QStringList offered;
        int menus = 0;
        // Reads the open menu's entries and closes it. It also checks that the menu appeared over
        // the chart, because a menu called up by a key has no mouse position to follow.
        const auto takeMenu = [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                ++menus;
                QVERIFY(w.chartView()->rect().contains(w.chartView()->mapFromGlobal(menu->pos())));
                for (const QAction *a : menu->actions())
                    offered << a->text();
                menu->close();
            }
        };
        // The timer is set before the key is pressed, since an open menu can hold the test up
        // until something closes it.
        QTimer::singleShot(0, this, takeMenu);
        QTest::keyClick(w.chartView(), Qt::Key_F10, Qt::ShiftModifier);
        QTest::qWait(50);
        QCOMPARE(menus, 1);
        QCOMPARE(offered, (QStringList{QStringLiteral("Uložit graf jako &PNG…"), QStringLiteral("Uložit graf jako &SVG…")}));
        const QString svg = dir_.filePath(QStringLiteral("graf.svg"));
        setFileChooser([&](FileAction, const QString &, const QString &) { return svg; });
        w.action(QStringLiteral("Uložit graf jako SVG…"))->trigger();
        // Read straight after the trigger with no wait, so this export has to be finished when the
        // action returns. The file may begin with an XML declaration or with the picture itself.
        QVERIFY(fileBytes(svg).startsWith("<?xml") || fileBytes(svg).contains("<svg"));
    }

    // The two lists say their choice to a screen reader as they take the
    // focus and as the arrows change it.
    void theListsSayTheirChoice()
    {
        BatchWindow w;
        w.show();
        QVERIFY(openAndWait(w, region));
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.tabs()->setCurrentIndex(w.tabs()->indexOf(w.chartView()->parentWidget()));
        QComboBox *picker = w.municipalityPicker();
        picker->setFocus();
        // Taking the focus must already announce the current choice, before any key is pressed.
        QCOMPARE(lastAnnouncement(&w), QStringLiteral("Celý region"));
        // The arrow moves the choice to the next municipality with the list still closed, and both
        // the announcement and the chart have to follow it.
        QTest::keyClick(picker, Qt::Key_Down);
        QCOMPARE(picker->currentIndex(), 1);
        QCOMPARE(lastAnnouncement(&w), QStringLiteral("530001 Nová Kamenná"));
        QCOMPARE(w.chartView()->chart().title, QStringLiteral("530001 Nová Kamenná"));

        w.tabs()->setCurrentIndex(w.tabs()->indexOf(w.summary()->parentWidget()));
        QComboBox *baseline = w.baselinePicker();
        baseline->setFocus();
        QCOMPARE(lastAnnouncement(&w), QStringLiteral("výchozí"));
        QTest::keyClick(baseline, Qt::Key_Down);
        QCOMPARE(lastAnnouncement(&w), QStringLiteral("varianta A"));
        // With the other baseline, the scenario compared comes first and its difference stands
        // right beside it, in column 1 instead of column 2.
        QCOMPARE(w.summary()->horizontalHeaderItem(0)->text(), QStringLiteral("výchozí"));
        QCOMPARE(w.summary()->horizontalHeaderItem(1)->text(), QStringLiteral("rozdíl výchozí proti „varianta A“"));
    }

    void aNamedPipeIsRefusedBeforeItsOpen()
    {
        // Opened, a FIFO with no writer would hold the window for ever.
        const QString fifo = dir_.filePath(QStringLiteral("fronta.csv"));
        QFile::remove(fifo);
        // A result other than zero also covers a system where the command cannot be started at
        // all, and the test is then skipped.
        if (QProcess::execute(QStringLiteral("mkfifo"), {fifo}) != 0)
            QSKIP("no mkfifo: named pipes of this kind are the POSIX file systems'");
        BatchWindow w;
        QVERIFY(openAndWait(w, region));
        test::BoxRecorder boxes;
        QSignalSpy loaded(&w, &BatchWindow::tableLoaded);
        w.openTable(fifo);
        // The signal is already there with no event processed, so the refusal happens inside
        // openTable and no worker has been started.
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.constFirst().constFirst().toBool(), false);
        QVERIFY(!w.isLoading());
        QCOMPARE(boxes.messages(), QStringList{QStringLiteral("„") + fifo
                                               + QStringLiteral("“ není soubor s tabulkou, ale roura nebo zařízení. "
                                                                "Otevřete tabulku uloženou v souboru.")});
        // The table that was open before stays in the window.
        QCOMPARE(w.model()->rowCount(), 480);
        QFile::remove(fifo);
    }

    void aLoadThatEndsWithoutATableKeepsTheTablesNumbers_data()
    {
        // Two ways for a load to end without a table, by the cancel button and by a header that
        // cannot be used.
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
            // 100,000 rows keep the worker busy long enough for the click on the cancel button.
            // Their values have a decimal point, unlike those of the region.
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
        // A load that the planner cancelled needs no explanation, while a failed one has to give
        // its reason once.
        QCOMPARE(boxes.messages().size(), cancel ? 0 : 1);

        BatchTableModel &m = *w.model();
        QCOMPARE(m.rowCount(), 480);
        const int r28 = rowOfNumber(m, 28);
        // If the decimal mark of the other file had been taken over before its load succeeded, 2,5
        // would now be unreadable and the row would keep its error.
        typeIntoCell(w.tableView(), m.index(r28, fileColumn(m, QStringLiteral("zahrady_ha"))), QStringLiteral("2,5"));
        QCOMPARE(cellText(m, r28, m.statusColumn()), QStringLiteral("v pořádku"));
        QVERIFY(m.table()->rows[std::size_t(r28)].result.figures[broCelkemT]);
        // No message of the whole table may quote the typed value as wrong.
        for (const Problem &p : m.problems())
            QVERIFY2(!p.message.contains(QStringLiteral("'2,5'")), qPrintable(p.message));
    }

    void chartSavesPngAndSvg()
    {
        BatchWindow w;
        w.resize(900, 600);
        w.show();
        QVERIFY(openAndWait(w, region));
        // Both scenarios are expected in the order in which Souhrn shows them.
        QCOMPARE(w.chartView()->chart().scenarios, (QStringList{QStringLiteral("výchozí"), QStringLiteral("varianta A")}));
        // A municipality's own bars.
        w.municipalityPicker()->setCurrentIndex(1);
        QCOMPARE(w.chartView()->chart().scenarios.size(), 2);
        // Panel 1 is the total BRO and value 0 belongs to the first scenario. It has to equal the
        // first row of the table, which is the first municipality in that scenario.
        const auto &v = w.chartView()->chart().panels[1].values[0];
        QVERIFY(v && *v == *w.model()->table()->rows[0].result.figures[broCelkemT]);
        // Back to the whole region, since the values in the picture are compared with Souhrn
        // below.
        w.municipalityPicker()->setCurrentIndex(0);
        const QString png = dir_.filePath(QStringLiteral("graf.png")), svg = dir_.filePath(QStringLiteral("graf.svg"));
        w.chartView()->resize(800, 500);
        w.chartView()->savePng(png);
        w.chartView()->saveSvg(svg);
        QImage image(png);
        // The picture has twice the size of the widget in both directions, 800 by 500 giving 1600
        // by 1000, so that it stays sharp in print.
        QCOMPARE(image.size(), QSize(1600, 1000));
        // Grey print: the two scenarios' legend swatches differ in grey alone.
        QFile f(svg);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // The pattern is a hatching, so the bars can be told apart without colour.
        QVERIFY(text.contains(QStringLiteral("<pattern id=\"h1\"")));
        QVERIFY(text.contains(QStringLiteral(">varianta A</text>")));
        QVERIFY(text.contains(QStringLiteral(">BRO [t]</text>")));
        // The bars' values and the difference under varianta A's as the
        // Souhrn shows them; the baseline named in the legend.
        const QTableWidget *sum = w.summary();
        QCOMPARE(sum->horizontalHeaderItem(1)->text(), QStringLiteral("varianta A"));
        QCOMPARE(sum->horizontalHeaderItem(2)->text(), QStringLiteral("rozdíl varianta A proti „výchozí“"));
        for (int column : {0, 1, 2}) {
            const QString shown = sum->item(2 + broCelkemT, column)->text();
            QVERIFY(!shown.isEmpty());
            // The value is searched for together with the bracket before it and the closing tag,
            // so "12" cannot be found inside "112".
            QVERIFY2(text.contains(QStringLiteral(">") + shown + QStringLiteral("</text>")), qPrintable(shown));
        }
        QVERIFY(text.contains(QStringLiteral(">výchozí (srovnávací)</text>")));
    }

    void theReportOfAFileIsTheWindowsReport_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("baseline");
        QTest::newRow("the region") << region << QStringLiteral("výchozí");
        // The baseline is given with a leading space and in other capitals than usual, so both
        // reports have to match scenario names in the same tolerant way.
        QTest::newRow("scenarios, repeats and notes")
            << QStringLiteral(KELVORA_BATCH_FIXTURES "/srovnani.csv") << QStringLiteral(" Varianta a");
    }
    void theReportOfAFileIsTheWindowsReport()
    {
        // The command line's report reads its table for the report alone,
        // its rows and problems from a temporary file; page for page it is
        // the report of the same table opened in the window.
        if (!test::pdfToolsReady())
            return;
        QFETCH(QString, table);
        QFETCH(QString, baseline);
        // A fixed time goes into both reports. With the current one the two could differ by a
        // minute and fail for no reason.
        const QDateTime madeAt(QDate(2026, 11, 3), QTime(14, 5));
        BatchTableModel model;
        model.setTable(loadTable(table, {}));
        const QString fromWindow = dir_.filePath(QStringLiteral("okno.pdf")), fromFile = dir_.filePath(QStringLiteral("soubor.pdf"));
        saveReportPdf(fromWindow, {&model, QStringLiteral("Studie"), madeAt, QStringLiteral("Úřad"), QStringLiteral("Autor"),
                                   QString(), baseline});
        const std::unique_ptr<ReportSource> source = fileReportSource(table, {}, {}, baseline);
        // The model is left null here and the source takes its place. The input holds a plain
        // pointer, so the source has to live until the report has been saved.
        ReportInput input{nullptr, QStringLiteral("Studie"), madeAt, QStringLiteral("Úřad"), QStringLiteral("Autor"),
                          QString(), baseline};
        input.source = source.get();
        saveReportPdf(fromFile, input);
        const auto text = [](const QString &pdf) {
            return test::popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        };
        const QString expected = text(fromWindow);
        // These two checks make sure that the report has differences and problems at all. Two
        // reports lacking the same section would otherwise be equal.
        QVERIFY(expected.contains(QStringLiteral("Rozdíly po obcích proti")));
        QVERIFY(expected.contains(QRegularExpression(QStringLiteral("Řádek \\d+.*\\((chyba|varování)\\): "))));
        // The layout option keeps the positions on the page, so a column that has moved or a page
        // broken elsewhere shows up as well as a wrong number.
        QCOMPARE(text(fromFile), expected);
    }

    void reportHasEveryMunicipalitysFigures()
    {
        if (!test::pdfToolsReady())
            return;
        BatchWindow w;
        QVERIFY(openAndWait(w, region));
        const QString pdf = dir_.filePath(QStringLiteral("zprava.pdf"));
        setFileChooser([&](FileAction, const QString &, const QString &) { return pdf; });
        triggerAndWait(w, QStringLiteral("Uložit zprávu jako PDF…"));
        QVERIFY(QFileInfo::exists(pdf));
        const QString text = test::popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.contains(QStringLiteral("Kelvora – hromadný výpočet")));
        // The 480 rows are 240 municipalities in two scenarios, and the report has to count them
        // as such.
        QVERIFY(text.contains(QStringLiteral("Počet obcí: 240")));
        QVERIFY(text.contains(QStringLiteral("Počet scénářů: 2")));
        QVERIFY(text.contains(QStringLiteral("Souhrn po scénářích")));
        QVERIFY(text.contains(QStringLiteral("Chyby, varování a poznámky")));
        const QString info = test::popplerOutput(QStringLiteral("pdfinfo"), {pdf});
        // The number of pages comes from pdfinfo and not from the report, so the footers are
        // checked against what the file really has.
        const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
        QVERIFY(pages > 10);
        QVERIFY(text.contains(QStringLiteral("strana 1 z %1").arg(pages)));
        // The last page must carry the same total as the first, so the count has to be known
        // before the first page is printed.
        QVERIFY(text.contains(QStringLiteral("strana %1 z %1").arg(pages)));
        // Every row's figures on its row's line, to its unit's decimals in
        // groups of three (pdftotext gives the no-break space as a space).
        const QStringList lines = text.split(u'\n');
        // Lines are collected by their first two words, the row's number and the code. Joined,
        // these tell apart rows that share a code.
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
            // The report splits the figures into two tables, so a row has exactly two lines. A
            // third line would mean that something else begins with the same words.
            QVERIFY2(found.size() == 2, qPrintable(key));
            QString joined = found.join(u' ');
            for (int f = 0; f < figureCount; ++f)
                if (const auto &v = r.result.figures[std::size_t(f)]) {
                    // The leading space makes the number start where a word starts, so a short
                    // figure is not found inside a longer one.
                    const QString t = u' ' + groupedFigure(*v, figureUnit(f)).replace(QChar(0x00A0), u' ');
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
        // Takes the place of the print dialog. It directs the printer into a PDF file and returns
        // true, as if the planner had confirmed, so no real printer is needed.
        setReportPrintChooser([&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            return true;
        });
        QVERIFY(triggerAndWait(w, QStringLiteral("Tisk…")));
        const QString text = test::popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), out, QStringLiteral("-")});
        // A section title and a footer are enough here to show that the printout comes from the
        // report's own pages.
        QVERIFY(text.contains(QStringLiteral("Souhrn po scénářích")));
        QVERIFY(text.contains(QStringLiteral("strana 1 z ")));
    }

private:
    // One folder serves all the tests of the class and is removed with the object at the end.
    // Files with the same name therefore persist from one test to the next.
    QTemporaryDir dir_;
    // The texts of the questions asked since init, in order.
    QStringList questions_;
    // Read at the moment a question is asked, so a test can change it between two attempts to
    // close.
    UnsavedAnswer answer_ = UnsavedAnswer::Cancel;
};

KEL_TEST_MAIN(TestBatchWindow)
#include "tst_window.moc"
