// The batch's files: CSV in its encodings, separators and quoting; XLSX
// as spreadsheets write it; bad files refused with the file and the place;
// results and template written atomically.
#include "batch/io/csvinput.h"
#include "batch/engine/inputerror.h"
#include "batch/io/output.h"
#include "batch/io/tables.h"
#include "common/win1250.h"
#include "batch/engine/run.h"
#include "batch/io/xlsxinput.h"
#include "batch/io/xlsxwriter.h"
#include "batch/io/zip.h"
#include "modelsupport.h"
#include "testmain.h"

#include <QDir>
#include <algorithm>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kel::batch;
using kel::floatToStr;
using namespace Qt::StringLiterals;

namespace {

// Drains the source to its end by calling next until it returns false. With numbers given, each
// record's row number as the source reports it goes in at the same index, so records[i] and
// numbers[i] belong together. An InputError from next is not caught here, and the tests of bad
// files count on it passing through to inputErrorOf.
QList<QStringList> readAll(TableSource &source, QList<qint64> *numbers = nullptr)
{
    QList<QStringList> records;
    QStringList r;
    qint64 n = 0;
    // The source fills r and n anew for each record, so both are copied out before the next call
    // overwrites them.
    while (source.next(r, n)) {
        records << r;
        if (numbers)
            *numbers << n;
    }
    return records;
}

// Runs f and returns the message of the InputError it throws, or an empty string when it throws
// none. A test that expects a refusal therefore compares with a text that isn't empty, or checks
// that the result isn't. Exceptions of other types are not caught and fail the test.
QString inputErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const InputError &e) {
        return e.message();
    }
    return QString();
}

// An XLSX made part by part, for what our writer never writes.
QByteArray workbook(const QString &sheetXml, const QString &sharedXml = {}, const QString &sheetName = u"Obce"_s)
{
    ZipWriter zip;
    // Each part is a complete zip entry: begin, the XML as UTF-8, end. The entries are written one
    // after another, so a part has to be ended before the next begins.
    const auto put = [&](const QString &name, const QString &xml) {
        zip.begin(name);
        zip.write(xml.toUtf8());
        zip.end();
    };
    // The sheet named by the caller is second, behind "Pomoc", so that finding it by name and
    // taking the first one give different results. sheetName goes into the attribute as it is, so
    // it must hold nothing that XML would need escaped.
    put(u"xl/workbook.xml"_s,
        u"<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"Pomoc\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\""_s
            + sheetName + u"\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>"_s);
    // The two targets use the two forms a relationship allows: sheet1 relative to the xl folder,
    // sheet2 absolute from the root of the package. A reader has to resolve both to entries under
    // xl/worksheets.
    put(u"xl/_rels/workbook.xml.rels"_s,
        u"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\" Type=\"ws\"/>"
        "<Relationship Id=\"rId2\" Target=\"/xl/worksheets/sheet2.xml\" Type=\"ws\"/></Relationships>"_s);
    // One cell with a text of its own, by which a test can tell that the first sheet was read and
    // not the second.
    put(u"xl/worksheets/sheet1.xml"_s,
        u"<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>pomoc</t></is></c></row>"
        "</sheetData></worksheet>"_s);
    put(u"xl/worksheets/sheet2.xml"_s, sheetXml);
    // Without shared strings the part is left out altogether, not written empty, so workbooks with
    // only inline strings are read with no such entry in the zip.
    if (!sharedXml.isEmpty())
        put(u"xl/sharedStrings.xml"_s, sharedXml);
    return zip.finish();
}

// Every worksheet of a workbook, in order.
QStringList worksheets(const QString &path)
{
    ZipReader zip(path);
    // Sheets are numbered from 1 and the list from 0, so sheets[2] is sheet3.xml. The loop stops
    // at the first number that is not in the zip.
    QStringList sheets;
    for (int i = 1; zip.has(u"xl/worksheets/sheet%1.xml"_s.arg(i)); ++i)
        sheets << QString::fromUtf8(zip.readAll(u"xl/worksheets/sheet%1.xml"_s.arg(i)));
    return sheets;
}

// Why a sheet's cells are not each where their reference says, or empty.
QString misplacedCells(const QString &sheet)
{
    // The writer puts the reference first in a cell, so a cell that opens with its type or with
    // nothing has none. This is looked for in the whole sheet before the rows are taken apart.
    if (sheet.contains(u"<c>"_s) || sheet.contains(u"<c/>"_s) || sheet.contains(u"<c t="_s))
        return u"a cell without its reference"_s;
    static const QRegularExpression rowForm(u"<row r=\"(\\d+)\">(.*?)</row>"_s);
    // The reference is optional in the pattern so that a cell without one is still found. Its
    // captures are then empty, and the comparison of row numbers below reports it, since an empty
    // text is not "2".
    static const QRegularExpression cellForm(u"<c( r=\"([A-Z]+)(\\d+)\")?"_s);
    qsizetype rows = 0;
    for (const QRegularExpressionMatch &row : rowForm.globalMatch(sheet)) {
        ++rows;
        QString before;
        for (const QRegularExpressionMatch &cell : cellForm.globalMatch(row.captured(2))) {
            // The number in the cell's reference has to be that of the row around it: B3 inside
            // row 2 is misplaced.
            if (cell.captured(3) != row.captured(1))
                return u"cell "_s + cell.captured(2) + cell.captured(3) + u" in row "_s + row.captured(1);
            const QString letters = cell.captured(2);
            // Column letters are ordered by length first and alphabetically second, because plain
            // text order would put AA before B. So Z comes before AA, and AG before AN. An equal
            // column is refused as well, which catches the same cell written twice in a row.
            if (letters.size() < before.size() || (letters.size() == before.size() && letters <= before))
                return u"cell "_s + letters + u" after "_s + before;
            before = letters;
        }
    }
    // A sheet in which no row was matched is reported too; otherwise the check would succeed
    // without having looked at a cell.
    return rows > 0 ? QString() : u"no rows"_s;
}

// A results file whose last step fails, after the others were written.
class RefusingCommit : public ResultWriter {
public:
    // The same name as in the message commit throws. No file is made under it, as row and prepare
    // do nothing.
    QString path() const override { return u"odmítnutý.csv"_s; }
    void row(const ResultRow &) override {}
    // Succeeds, so the run gets past the preparation of its outputs and comes to the last step,
    // where an earlier writer in the list has already replaced its file.
    void prepare(const QList<ScenarioTotals> &, const QList<Problem> &) override {}
    void commit() override { throw InputError(u"Soubor „odmítnutý.csv“ nelze zapsat: složka zmizela."_s); }
};

} // namespace

// The slots share one temporary folder, which is removed with the object. Several of them use the
// same file name, such as t.csv, and a later write simply replaces the earlier one, so a slot must
// write its input itself and not count on what another left. A slot whose name ends in _data fills
// the table for the slot of the same name, which then runs once per row.
class BatchFiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path(const QString &name) const { return dir_.filePath(name); }
    // Returns the full path of the file just written, so that the call can stand directly as the
    // argument of a reader.
    QString write(const QString &name, const QByteArray &bytes) const
    {
        kel::test::writeFile(path(name), bytes);
        return path(name);
    }

private slots:
    // Each row holds the raw bytes of a file, the records they should give and the three things
    // the reader finds out for itself: encoding, separator and number convention. The enums travel
    // as int and are compared as int.
    void csvForms_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QStringList>>("records");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<int>("convention");

        const int utf8 = int(CsvEncoding::Utf8), cp1250 = int(CsvEncoding::Windows1250);
        const int comma = int(Convention::DecimalComma), point = int(Convention::DecimalPoint);
        // The byte order mark has to be dropped: left in, it would become part of the first
        // heading and "obec" would not match.
        QTest::newRow("UTF-8 with BOM, semicolons, CR LF")
            << QByteArray("\xEF\xBB\xBF" "obec;km\r\nHorn\xC3\xAD Ves;1,5\r\n")
            << QList<QStringList>{{u"obec"_s, u"km"_s}, {u"Horní Ves"_s, u"1,5"_s}} << utf8 << QChar(u';') << comma;
        // A comma as the separator goes with the decimal point. The other rows, with semicolons,
        // tabs or a single column, expect the decimal comma.
        QTest::newRow("UTF-8 without BOM, commas, decimal point")
            << QByteArray("obec,km\n\xC5\xBD\xC4\x8F\xC3\xA1r,1.5\n")
            << QList<QStringList>{{u"obec"_s, u"km"_s}, {u"Žďár"_s, u"1.5"_s}} << utf8 << QChar(u',') << point;
        // The same name as in the row above, in Windows-1250. 0x8E cannot begin a character in
        // UTF-8, so the bytes are not valid UTF-8 and the reader has to take the code page.
        QTest::newRow("Windows-1250, tabs")
            << QByteArray("obec\tkm\r\n\x8E\xEF\xE1r\t2\r\n")
            << QList<QStringList>{{u"obec"_s, u"km"_s}, {u"Žďár"_s, u"2"_s}} << cp1250 << QChar(u'\t') << comma;
        // Inside quotes a separator and a line break are plain text, and two quotes stand for one.
        // The CR LF in the cell is kept as it is and does not end the record, so the three records
        // take four lines.
        QTest::newRow("quotes with separators, doubled quotes and line breaks")
            << QByteArray("obec;scenar\r\n\"A; B\";\"say \"\"hi\"\"\"\r\n\"line\r\nbreak\";x\r\n")
            << QList<QStringList>{{u"obec"_s, u"scenar"_s}, {u"A; B"_s, u"say \"hi\""_s}, {u"line\r\nbreak"_s, u"x"_s}}
            << utf8 << QChar(u';') << comma;
        // A line of separators alone is a record of empty cells, not a blank line to skip: two
        // semicolons make three cells. The last record is delivered although the file ends without
        // a line break.
        QTest::newRow("no final line break, empty cells")
            << QByteArray("obec;km;x\n;;\nA;;1")
            << QList<QStringList>{{u"obec"_s, u"km"_s, u"x"_s}, {u""_s, u""_s, u""_s}, {u"A"_s, u""_s, u"1"_s}} << utf8
            << QChar(u';') << comma;
        QTest::newRow("CR alone ends a line") << QByteArray("obec;km\rA;1\r")
                                              << QList<QStringList>{{u"obec"_s, u"km"_s}, {u"A"_s, u"1"_s}} << utf8
                                              << QChar(u';') << comma;
        // With no separator anywhere there is nothing to detect, and the reader settles on the
        // semicolon and the decimal comma.
        QTest::newRow("one column") << QByteArray("obec\nA\n") << QList<QStringList>{{u"obec"_s}, {u"A"_s}} << utf8
                                    << QChar(u';') << comma;
    }

    void csvForms()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QStringList>, records);
        QFETCH(int, encoding);
        QFETCH(QChar, separator);
        QFETCH(int, convention);
        CsvSource source(write(u"in.csv"_s, bytes));
        // Compared before the first record is asked for, so the source must know its encoding,
        // separator and convention as soon as it is constructed.
        QCOMPARE(int(source.encoding()), encoding);
        QCOMPARE(source.separator(), separator);
        QCOMPARE(int(source.convention()), convention);
        QCOMPARE(readAll(source), records);
    }

    void csvAcrossChunks()
    {
        // Records and a UTF-8 letter cut by the reader's 1 MB chunks, and a
        // 1 MB cell.
        QByteArray bytes = "obec;km\n";
        // The header takes 8 bytes and each record 5: two for the letter, then the semicolon, the
        // digit and the line feed. The loop adds records until at least 1 048 575 bytes are there.
        while (bytes.size() < (1 << 20) - 1)
            bytes += "\xC5\xBD;1\n";
        // Quoted and 1 048 576 bytes long, so its record is longer than one chunk wherever it
        // begins, and the reader has to carry it over from one chunk to the next.
        const QByteArray big(1 << 20, 'x');
        bytes += "\"" + big + "\";2\n";
        CsvSource source(write(u"big.csv"_s, bytes));
        QCOMPARE(source.encoding(), CsvEncoding::Utf8);
        QList<qint64> numbers;
        const QList<QStringList> records = readAll(source, &numbers);
        // The number of records worked out: 1 048 575 - 8 = 1 048 567 bytes to fill by fives,
        // rounded up by the added 4, gives 209 714 short records. With the header and the long
        // record that makes 209 716.
        QCOMPARE(records.size(), 1 + ((1 << 20) - 1 - 8 + 4) / 5 + 1);
        // The header and the long last record are left out; each record between them has to be the
        // same two cells, so a letter or a line broken at a chunk's edge would show.
        for (qsizetype i = 1; i + 1 < records.size(); ++i)
            QCOMPARE(records[i], (QStringList{u"Ž"_s, u"1"_s}));
        QCOMPARE(records.back(), (QStringList{QString::fromLatin1(big), u"2"_s}));
        // No cell here holds a line break, so a record's number is its line's, and the last one
        // equals the count of records.
        QCOMPARE(numbers.back(), records.size());
    }

    // The expected text begins right after the file's name in the message, so the line number and
    // its wording are both held to.
    void badCsv_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding"); // -1: found by the reader
        QTest::addColumn<QString>("place");
        QTest::newRow("quote never closed") << QByteArray("obec;km\nA;1\n\"B;2\n") << -1 << u", řádek 4: soubor končí uvnitř uvozovek, které začínají na řádku 3"_s;
        // 0x81 alone is not valid UTF-8, so the reader turns to Windows-1250, which has no
        // character for it. The error names the byte, as there is no text to show.
        QTest::newRow("byte the code page leaves undefined")
            << QByteArray("obec\nA\n\x81\n") << -1 << u", řádek 3: bajt 0x81"_s;
        // 0xE8 opens a sequence of three bytes in UTF-8, and the line feed after it breaks the
        // sequence. In Windows-1250 the same byte is a letter, so here it is the stated encoding
        // that makes it an error.
        QTest::newRow("not UTF-8 when told so") << QByteArray("obec\nA\n\xE8\n") << int(CsvEncoding::Utf8)
                                                << u", řádek 3: text není v kódování UTF-8"_s;
    }

    void badCsv()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(QString, place);
        const QString file = write(u"bad.csv"_s, bytes);
        // Construction and reading are both inside the lambda: the constructor already looks at
        // the bytes to find the encoding, and an error may come from there as well as from a later
        // record.
        const QString message = inputErrorOf([&] {
            CsvSource source(file, encoding < 0 ? std::nullopt : std::optional(CsvEncoding(encoding)));
            readAll(source);
        });
        // The rest of the message after the place is free, so a hint added at its end does not
        // break the test.
        QVERIFY2(message.startsWith(u"Soubor „"_s + file + u"“"_s + place), qPrintable(message));
    }

    void xlsxAsSpreadsheetsWriteIt()
    {
        // The sheet "Obce" though it is second; shared strings with runs and
        // a phonetic part; inline strings; number cells; a gap in the row.
        const QString shared =
            u"<sst><si><t>obec</t></si><si><t>km</t></si><si><r><t>Horní </t></r><r><t>Ves</t></r>"
            "<rPh><t>x</t></rPh></si><si><t>zahrady_ha</t></si></sst>"_s;
        // Cells of type s hold an index into the shared strings: 0, 1 and 3 are the headings, 2
        // the name made of two runs. There is no row 2 and no B3. C4 has both a formula and its
        // stored result, and it is the result, 2, that is read.
        const QString sheet =
            u"<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
            "<c r=\"C1\" t=\"s\"><v>3</v></c></row>"
            "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>2</v></c><c r=\"C3\"><v>1.5</v></c></row>"
            "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>Lhota &amp; spol.</t></is></c><c r=\"B4\"><v>100</v></c>"
            "<c r=\"C4\" t=\"str\"><f>1+1</f><v>2</v></c></row></sheetData></worksheet>"_s;
        const QString file = write(u"obce.xlsx"_s, workbook(sheet, shared, u"Obce"_s));
        // The same file under both conventions: the number cell 1.5 is handed on as the text a
        // person would type under the convention asked for, "1,5" or "1.5", so that what follows
        // can parse it as it would a CSV cell.
        for (const Convention c : {Convention::DecimalComma, Convention::DecimalPoint}) {
            XlsxSource source(file, c);
            QCOMPARE(source.sheetName(), u"Obce"_s);
            QList<qint64> numbers;
            const QString decimal = c == Convention::DecimalComma ? u"1,5"_s : u"1.5"_s;
            QCOMPARE(readAll(source, &numbers),
                     (QList<QStringList>{{u"obec"_s, u"km"_s, u"zahrady_ha"_s},
                                         {u"Horní Ves"_s, u""_s, decimal},
                                         {u"Lhota & spol."_s, u"100"_s, u"2"_s}}));
            // The numbers are those of the sheet's rows, not a running count, so the gap at row 2
            // stays and an error can point to the row the user sees. The absent row itself gives
            // no record.
            QCOMPARE(numbers, (QList<qint64>{1, 3, 4}));
        }
        // A cell of 1 MB.
        const QString big(1 << 20, u'ž');
        // The cells here carry no reference, and the reader has to place them by their order in
        // the row. The workbook is made without shared strings.
        XlsxSource large(write(u"large.xlsx"_s,
                               workbook(u"<worksheet><sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>obec</t></is></c>"
                                        "</row><row r=\"2\"><c t=\"inlineStr\"><is><t>"_s
                                        + big + u"</t></is></c></row></sheetData></worksheet>"_s)),
                         Convention::DecimalComma);
        QCOMPARE(readAll(large), (QList<QStringList>{{u"obec"_s}, {big}}));
        // Without a sheet "Obce", the first sheet.
        XlsxSource first(write(u"first.xlsx"_s, workbook(sheet, shared, u"List2"_s)), Convention::DecimalComma);
        // The second sheet is called "List2" here, so no name matches and the first one is taken,
        // whose single cell is the only record.
        QCOMPARE(first.sheetName(), u"Pomoc"_s);
        QCOMPARE(readAll(first), (QList<QStringList>{{u"pomoc"_s}}));
    }

    // Rows range from a file that is no zip at all to a well-formed workbook with a wrong index,
    // so the refusals come from different layers: the zip, the workbook's parts, the XML and the
    // meaning of the cells.
    void badXlsx_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a zip") << QByteArray("obec;km\n") << u"není to soubor XLSX"_s;
        // Built in a lambda called on the spot. The zip is valid and has one entry of no interest,
        // so the refusal has to come from the search for the workbook and not from the zip's
        // format.
        QTest::newRow("a zip without a workbook") << [] {
            ZipWriter z;
            z.begin(u"a.txt"_s);
            z.write("a");
            z.end();
            return z.finish();
        }() << u"neobsahuje sešit"_s;
        // A zip's directory stands at its end, so the first 200 bytes have lost it, and the file
        // is refused just like one that never was a zip.
        QTest::newRow("truncated") << workbook(u"<worksheet><sheetData/></worksheet>"_s).left(200)
                                   << u"není to soubor XLSX"_s;
        // Expanded, &b; would be three times ten letters. The document is refused for having a DTD
        // at all, before any entity counts, and the message gives the part and the line. The part
        // is sheet2.xml because the sheet "Obce" is the second.
        QTest::newRow("a DTD with entities")
            << workbook(u"<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
                        "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData>"
                        "</worksheet>"_s)
            << u"část xl/worksheets/sheet2.xml, řádek 1: obsahuje definici typu dokumentu (DTD)"_s;
        // The entity points to a file outside the workbook. As above, the declaration alone is
        // enough for the refusal, so the reference in the cell is never resolved.
        QTest::newRow("an external entity")
            << workbook(u"<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                        "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&x;</t></is></c></row></sheetData>"
                        "</worksheet>"_s)
            << u"obsahuje definici typu dokumentu (DTD)"_s;
        // The zip around it is whole; only the XML stops in the middle of a text. So this tests
        // the end of the sheet's document, not of the archive.
        QTest::newRow("sheet cut off") << workbook(u"<worksheet><sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>obec"_s)
                                       << u"list končí předčasně"_s;
        // The index is 7 and the table has one text, index 0.
        QTest::newRow("a shared string that is not there")
            << workbook(u"<worksheet><sheetData><row r=\"1\"><c t=\"s\"><v>7</v></c></row></sheetData></worksheet>"_s,
                        u"<sst><si><t>obec</t></si></sst>"_s)
            << u"neexistující sdílený text"_s;
    }

    void badXlsx()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString file = write(u"bad.xlsx"_s, bytes);
        const QString got = inputErrorOf([&] {
            XlsxSource source(file, Convention::DecimalComma);
            readAll(source);
        });
        // The message has to begin with the file, but the reason may stand anywhere after it,
        // since some messages put the part and the line in between.
        QVERIFY2(got.startsWith(u"Soubor „"_s + file + u"“"_s) && got.contains(message), qPrintable(got));
    }

    void zipBombIsRefused()
    {
        // 64 MB of zeros deflate to a few dozen kilobytes; a limit of 16 MB
        // refuses them, both by the declared size and by what comes out.
        QString sheet = u"<worksheet><sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>obec</t></is></c></row>"_s;
        // The filling is spaces between the last row and the end of the sheet's data. They mean
        // nothing in XML, so the sheet still has one row and can be read in full where the limit
        // allows it.
        sheet += QString(64 << 20, u' ');
        sheet += u"</sheetData></worksheet>"_s;
        const QByteArray bytes = workbook(sheet);
        // Makes sure the file on disk is small, under 1 MB, so that the refusal below is for the
        // unpacked size and not for the size of the file.
        QVERIFY(bytes.size() < (1 << 20));
        const QString file = write(u"bomb.xlsx"_s, bytes);
        // The third argument is the limit in bytes: 16 << 20 is the 16 MB the message names, a
        // quarter of what the sheet unpacks to.
        const QString got = inputErrorOf([&] {
            XlsxSource source(file, Convention::DecimalComma, 16 << 20);
            readAll(source);
        });
        QVERIFY2(got.contains(u"by se rozbalila na víc než 16 MB"_s), qPrintable(got));
        // Under the default limit the same file reads.
        XlsxSource source(file, Convention::DecimalComma);
        // The default limit is thus above 64 MB, and the spaces add no record and no cell.
        QCOMPARE(readAll(source), (QList<QStringList>{{u"obec"_s}}));
    }

    // An entry deflated in pieces reads back as the bytes given, in their
    // order: each piece's end and the stream's end where a reader expects
    // them, and the checksum and size of the whole (the reader checks both
    // on closing the entry).
    void piecesReadBackWhole_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        // 300 000 bytes is more than the 65 535 a stored deflate block can hold, so storing them
        // takes at least five blocks in one piece.
        QByteArray noise(300000, Qt::Uninitialized);
        // A xorshift generator with a fixed start, so that the bytes look random and yet are the
        // same in each run. The start must not be 0: shifts and exclusive ors of 0 give 0 for
        // ever, and the bytes would compress to almost nothing.
        quint32 x = 2463534242u;
        for (char &c : noise) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        QByteArray rows;
        // Rows like those of a real sheet, alike but for their numbers, until there are 3 MB of
        // them.
        for (int i = 0; rows.size() < (3 << 20); ++i)
            rows += "<row r=\"" + QByteArray::number(i) + "\"><c><v>" + QByteArray::number(i * 7) + "</v></c></row>";
        // An entry opened and closed with nothing in between still has to be a valid, empty
        // stream.
        QTest::newRow("none") << QList<QByteArray>{};
        QTest::newRow("one empty") << QList<QByteArray>{QByteArray()};
        // An empty piece between two others must not look like the end of the stream, or the "b"
        // after it would be lost.
        QTest::newRow("one byte, empty, one byte") << QList<QByteArray>{"a", QByteArray(), "b"};
        // Incompressible: stored blocks inside a piece.
        QTest::newRow("noise between text") << QList<QByteArray>{"<x>", noise, rows.left(70000), noise.left(1)};
        // Cut at 1 MB and again one byte later, with neither a gap nor an overlap, so the three
        // pieces joined are exactly the 3 MB of rows.
        QTest::newRow("long repeating text in three") << QList<QByteArray>{rows.left(1 << 20), rows.mid(1 << 20, 1), rows.mid((1 << 20) + 1)};
    }
    void piecesReadBackWhole()
    {
        QFETCH(QList<QByteArray>, pieces);
        ZipWriter zip;
        // Ordinary entries stand on both sides of the one made of pieces. If its sizes or offsets
        // were wrong, the entry after it or the directory would not read.
        zip.begin(u"a.txt"_s);
        zip.write("before");
        zip.end();
        zip.beginPieces(u"b.txt"_s);
        QByteArray whole;
        for (const QByteArray &p : pieces) {
            // deflatePiece is static and is given the piece alone, so a piece is compressed
            // without the writer and without the pieces before it. Only writePiece touches the
            // zip, and the order of those calls is the order of the bytes in the entry.
            zip.writePiece(ZipWriter::deflatePiece(p));
            whole += p;
        }
        zip.endPieces();
        zip.begin(u"c.txt"_s);
        zip.write("after");
        zip.end();
        const QString file = write(u"pieces.zip"_s, zip.finish());
        ZipReader back(file);
        QCOMPARE(back.entryNames(), (QStringList{u"a.txt"_s, u"b.txt"_s, u"c.txt"_s}));
        QCOMPARE(back.readAll(u"a.txt"_s), QByteArray("before"));
        // whole was gathered from the same pieces before compression, so this compares the entry
        // with their plain concatenation.
        QVERIFY(back.readAll(u"b.txt"_s) == whole);
        QCOMPARE(back.readAll(u"c.txt"_s), QByteArray("after"));
    }

    void csvResultsBytes()
    {
        // One row through the whole path: the results CSV's bytes.
        const QString in = write(u"t.csv"_s,
                                 "obec;zahrady_ha;zahrady_t_ha;druh_bioodpadu\r\n"
                                 "Ves \"A\";1,5;8;Kuchy\xC5\x88sk\xC3\xBD odpad\r\n");
        // Both rounds write to the same out.csv, so in the second the writer replaces the file
        // left by the first.
        for (const CsvEncoding e : {CsvEncoding::Utf8, CsvEncoding::Windows1250}) {
            const QString out = path(u"out.csv"_s);
            auto writer = csvResults(out, e);
            auto source = openTable(in);
            const RunReport report = runBatch(*source, in, {writer.get()});
            QCOMPARE(report.rows, 1);
            const QByteArray bytes = kel::test::fileBytes(out);
            // The byte order mark is three bytes long and belongs to the UTF-8 form alone; the
            // next line checks that the other encoding has none.
            const QByteArray body = e == CsvEncoding::Utf8 ? bytes.mid(3) : bytes;
            QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), e == CsvEncoding::Utf8);
            const QList<QByteArray> lines = body.split('\n');
            // Splitting at the line feeds gives the header, the row and an empty rest, which shows
            // that the last line is ended too. The CR stays at the end of each line and is checked
            // separately.
            QCOMPARE(lines.size(), 3);
            QVERIFY(lines[0].endsWith('\r') && lines[1].endsWith('\r') && lines[2].isEmpty());
            const QString row = e == CsvEncoding::Utf8 ? QString::fromUtf8(lines[1])
                                                       : *kel::fromWindows1250(lines[1]);
            // The leading semicolon is the empty kod_obce. The name contains quotes, so the cell
            // is quoted and each of them doubled. Four empty columns lie between the name and the
            // area.
            QVERIFY2(row.startsWith(u";\"Ves \"\"A\"\"\";;;;;1,5;"_s), qPrintable(row));
            // 1,5 ha at 8 t/ha gives 12 t.
            QVERIFY2(row.contains(u";12;"_s), qPrintable(row)); // the BRO total with the decimal comma
            // The log repeats the name, so its cell needs the same quoting. After the status comes
            // one more separator and at once the end of the line: the last column, the checks, is
            // empty.
            QVERIFY2(row.contains(u";3x;5 - 7l (uzavřené);v domácnosti;speciální vozidlo nebo výměnný způsob;"
                                  "\"Ves \"\"A\"\": Množství BRO je: 12 tun.\";v pořádku;\r"_s),
                     qPrintable(row));
        }
    }

    // The figures in the sheets have to show the same digits as the printed text. 18,75897 x
    // 13,41742355 is 251,697045851743 to fifteen digits, and 0,0001 x 0,5 is 5E-5.
    void xlsxResultsHoldThePrintedDigits()
    {
        const QString in = write(u"t.csv"_s,
                                 "kod_obce;obec;scenar;zahrady_ha;zahrady_t_ha;km;cena_km_kc\n"
                                 "500011;Ves;;18,75897;13,41742355;;\n"
                                 "500011;Ves;;1;1;x;1\n"
                                 "500012;Lhota;varianta A;0,0001;0,5;100;25\n");
        const QString out = path(u"out.xlsx"_s);
        auto writer = xlsxResults(out);
        auto source = openTable(in);
        const RunReport report = runBatch(*source, in, {writer.get()});
        // The second row has the x that is no number. Its repeated code and low yield are reported
        // too, but it is one row and counts once.
        QCOMPARE(report.rowsWithErrors, 1);

        // Read back through our own reader, sheet by sheet.
        ZipReader zip(out);
        const QString results = QString::fromUtf8(zip.readAll(u"xl/worksheets/sheet1.xml"_s));
        // In the sheet's XML a number has the decimal point whatever the table's convention, while
        // the printed text two lines below has the comma.
        QVERIFY(results.contains(u"<v>251.697045851743</v>"_s));
        QVERIFY(results.contains(u"<v>5E-5</v>"_s));
        QVERIFY(results.contains(u"Ves: Množství BRO je: 251,697045851743 tun."_s));
        const QString summary = QString::fromUtf8(zip.readAll(u"xl/worksheets/sheet2.xml"_s));
        // The default scenario's BRO total: the first and the repeated row
        // are one municipality, so only the first counts.
        QVERIFY(summary.contains(u"<v>251.697045851743</v>"_s));
        // Ves and Lhota are no pair: the scenarios share no municipality,
        // so no difference is made of them (5E-5 - 251,697045851743 is
        // none), and the summary says why.
        QVERIFY2(!summary.contains(u"<v>-251.696995851743</v>"_s), qPrintable(summary));
        // The notes say how the two scenarios fail to meet: each has one municipality the other
        // lacks, hence no pairs.
        QVERIFY(summary.contains(u"<t>1 obec jen ve výchozím: Ves</t>"_s));
        QVERIFY(summary.contains(u"<t>1 obec jen ve scénáři „varianta A“: Lhota</t>"_s));
        QVERIFY(summary.contains(u"<t>Párů s „výchozí“: 0</t>"_s));
        // The sheet of checks holds both the problems of single rows and, as the last of these
        // three shows, what the comparison of scenarios found.
        const QString checks = QString::fromUtf8(zip.readAll(u"xl/worksheets/sheet4.xml"_s));
        QVERIFY(checks.contains(u"„x“ není platné celé číslo."_s));
        QVERIFY(checks.contains(u"už v tabulce je"_s));
        QVERIFY(checks.contains(u"Scénář „varianta A“: 1 obec jen ve výchozím: Ves."_s));
        const QString workbookXml = QString::fromUtf8(zip.readAll(u"xl/workbook.xml"_s));
        // The names are in the order of the sheets, so the parts read by number above are: sheet1
        // the results, sheet2 the summary, sheet4 the checks, and sheet5 below the method.
        for (const QString &name : {u"Výsledky"_s, u"Souhrn"_s, u"Rozdíly"_s, u"Kontroly"_s, u"Metodika"_s})
            QVERIFY(workbookXml.contains(u"name=\""_s + name + u"\""_s));
        const QString method = QString::fromUtf8(zip.readAll(u"xl/worksheets/sheet5.xml"_s));
        QVERIFY(method.contains(u"<v>0.189</v>"_s));
        QVERIFY(method.contains(u"<v>0.35</v>"_s));
        // The method window's words and units, a range's upper end under
        // its own heading and the unit after it.
        QVERIFY(method.contains(u"<t>Produkce odpadu skupiny C v 1. období</t></is></c><c r=\"C2\"><v>2.5</v></c>"
                                "<c r=\"E2\" t=\"inlineStr\"><is><t>kg/obyv./týden</t>"_s));
        QVERIFY(method.contains(u"<c r=\"D1\" t=\"inlineStr\"><is><t>Horní mez</t></is></c>"
                                "<c r=\"E1\" t=\"inlineStr\"><is><t>Jednotka</t>"_s));
        QVERIFY(method.contains(u"<t>Zahrady</t></is></c><c r=\"C12\"><v>8</v></c><c r=\"D12\"><v>15</v></c>"
                                "<c r=\"E12\" t=\"inlineStr\"><is><t>t/ha/rok</t>"_s));
        QVERIFY(!method.contains(u"výnosnost"_s, Qt::CaseInsensitive));
        // Each summary figure's formula: a rate as a ratio of sums.
        QVERIFY(method.contains(u"<t>Odpad na obyvatele [kg/obyv./rok] scénáře = Σ Odpad celkem [t] × 1000 / Σ obyvatel, "
                                "obojí přes řádky, které spočetly výsledek BRKO; nikdy součet sazeb jednotlivých obcí.</t>"_s));

        // And the results sheet reads as a table again.
        XlsxSource back(out, Convention::DecimalComma);
        const QList<QStringList> rows = readAll(back);
        // The header and the three rows of the table: the row with the error is kept in the
        // results, with its state saying so.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0], resultColumns());
        // Read under the decimal comma, the number cell comes back with a comma, its digits
        // unchanged by the way through the workbook.
        QCOMPARE(rows[1][resultColumns().indexOf(u"bro_t"_s)], u"251,697045851743"_s);
        QCOMPARE(rows[2][resultColumns().indexOf(u"stav"_s)], u"chyba"_s);
        // A row's problems share one cell, one per line, each opening with the column it concerns.
        // The yield of 1 is below the range 8 - 15, which the third line reports.
        QCOMPARE(rows[2].back(), u"km: „x“ není platné celé číslo.\nkod_obce: Obec s kódem 500011 a scénářem "
                                 "„výchozí“ už v tabulce je; řádek se do součtů nezapočítá.\nzahrady_t_ha: Výtěžnost 1 "
                                 "t/ha/rok je mimo doporučený rozsah 8 - 15 t/ha/rok."_s);
    }

    // The region compared: the Souhrn holds each scenario's rows, pairs and
    // notes, and per figure the value, its count, both sides over the
    // pairs and the paired difference; Rozdíly one row per pair. The
    // figures are those worked by hand in the engine's test of the region.
    void comparisonSheets()
    {
        // The fixtures' folder comes in as a string literal from the build, so the file's name is
        // joined to it when the test is compiled.
        const QString in = QStringLiteral(KELVORA_BATCH_FIXTURES "/srovnani.csv");
        const QString out = path(u"srovnani.xlsx"_s);
        auto writer = xlsxResults(out);
        auto source = openTable(in);
        runBatch(*source, in, {writer.get()});
        ZipReader zip(out);
        const QString summary = QString::fromUtf8(zip.readAll(u"xl/worksheets/sheet2.xml"_s));
        // The exact XML of a text cell and, below, of a number cell. Joined cells are searched for
        // as one string, so a match also proves that they stand side by side in that order with
        // nothing in between.
        const auto text = [](const QString &ref, const QString &t) {
            return u"<c r=\""_s + ref + u"\" t=\"inlineStr\"><is><t>"_s + t + u"</t></is></c>"_s;
        };
        const auto number = [](const QString &ref, const QString &v) {
            return u"<c r=\""_s + ref + u"\"><v>"_s + v + u"</v></c>"_s;
        };
        QVERIFY(summary.contains(text(u"B2"_s, u"Srovnávací scénář"_s) + text(u"C2"_s, u"výchozí"_s)));
        // "výchozí": its rows, then its ten figures; the rate a ratio.
        QVERIFY(summary.contains(number(u"C3"_s, u"5"_s) + number(u"D3"_s, u"5"_s)));
        // A figure's row has its value in C and in D the number of rows that went into it.
        QVERIFY(summary.contains(text(u"B5"_s, u"Odpad na obyvatele [kg/obyv./rok]"_s)
                                 + number(u"C5"_s, u"144.567197353458"_s) + number(u"D5"_s, u"5"_s)));
        // "varianta A": 3 of its 4 rows summed, 3 pairs, two notes.
        QVERIFY(summary.contains(number(u"C14"_s, u"3"_s) + number(u"D14"_s, u"4"_s)));
        QVERIFY(summary.contains(text(u"I15"_s, u"Párů s „výchozí“: 3"_s)));
        QVERIFY(summary.contains(text(u"I16"_s, u"2 obce jen ve výchozím: Rudolec, Osová"_s)));
        QVERIFY(summary.contains(text(u"I17"_s, u"Řádky bez jediného výsledku, mimo součty: 9"_s)));
        // Value, count, pairs, then both sides over the pairs and their difference: 2491.687 -
        // 2652.827 = -161.14. The value in C equals the scenario's side in F because all three
        // rows summed are also in pairs.
        QVERIFY2(summary.contains(text(u"B18"_s, u"Odpad celkem [t]"_s) + number(u"C18"_s, u"2491.687"_s)
                                  + number(u"D18"_s, u"3"_s) + number(u"E18"_s, u"3"_s) + number(u"F18"_s, u"2491.687"_s)
                                  + number(u"G18"_s, u"2652.827"_s) + number(u"H18"_s, u"-161.14"_s)),
                 qPrintable(summary));
        QVERIFY(summary.contains(number(u"H19"_s, u"-0.953148947407168"_s)));

        const QString differences = QString::fromUtf8(zip.readAll(u"xl/worksheets/sheet3.xml"_s));
        QVERIFY(differences.contains(text(u"A1"_s, u"kod_obce"_s) + text(u"B1"_s, u"obec"_s) + text(u"C1"_s, u"scenar"_s)
                                     + text(u"D1"_s, u"Odpad celkem [t]"_s)));
        QVERIFY(differences.contains(text(u"A2"_s, u"500001"_s) + text(u"B2"_s, u"Netín"_s)
                                     + text(u"C2"_s, u"varianta A"_s) + number(u"D2"_s, u"3.46"_s)));
        // Together with the 3.46 of the first pair this makes -161.14, the paired difference the
        // summary shows for the scenario.
        QVERIFY(differences.contains(text(u"B4"_s, u"Radostín"_s) + text(u"C4"_s, u"varianta A"_s)
                                     + number(u"D4"_s, u"-164.6"_s)));
        // Osová has no code: matched by its name.
        QVERIFY(differences.contains(text(u"B5"_s, u"Osová"_s) + text(u"C5"_s, u"varianta B"_s) + number(u"D5"_s, u"0"_s)));
        QVERIFY(!differences.contains(u"r=\"A7\""_s));
    }

    void everyProblemAndPairReachesTheWorkbook()
    {
        // More problems and pairs than the run's report keeps for showing:
        // the workbook has them all, in order, and the report the first
        // ones with the exact counts. Rows 2-1201 the default, 1202-2401
        // "varianta A" with a negative area each (a warning, a pair each),
        // 2402-2501 "varianta B" failing each.
        QByteArray table = "kod_obce;obec;scenar;obyvatel;obyvatel_c;obyvatel_p;zahrady_ha;zahrady_t_ha\n";
        // The default scenario: 1200 municipalities with codes from 500000 and nothing wrong, so
        // they add no problem to the count.
        for (int i = 0; i < 1200; ++i)
            table += QByteArray::number(500000 + i) + ";Obec " + QByteArray::number(i) + ";;100;50;50;1;10\n";
        // The same codes and names again, so each row finds its pair in the default. The area of
        // -1 draws a warning but does not stop the row from being computed, and the pair can be
        // made.
        for (int i = 0; i < 1200; ++i)
            table += QByteArray::number(500000 + i) + ";Obec " + QByteArray::number(i) + ";varianta A;100;50;50;-1;10\n";
        // Other codes, and a number of people that isn't one: an error each, no result and no
        // pair.
        for (int j = 0; j < 100; ++j)
            table += QByteArray::number(600000 + j) + ";Chyba " + QByteArray::number(j) + ";varianta B;x;;;;\n";
        const QString in = write(u"mnoho.csv"_s, table);
        const QString out = path(u"mnoho.xlsx"_s);
        auto writer = xlsxResults(out);
        auto source = openTable(in);
        const RunReport report = runBatch(*source, in, {writer.get()});
        // 1200 warnings, 100 errors and 2 checks of the whole table. The count is exact although
        // the list kept beside it stops at 1000.
        QCOMPARE(report.problemCount, 1302);
        QCOMPARE(report.problems.size(), 1000);
        QCOMPARE(report.problems.first().row, 1202);
        // The thousandth problem: rows 1202 to 2201 are the first thousand with a warning.
        QCOMPARE(report.problems.last().row, 2201);
        QCOMPARE(report.summary.differenceCount, 1200);
        QCOMPARE(report.summary.differences.size(), std::size_t(1000));
        // The kept pairs are the first thousand too, Obec 0 to Obec 999, while the count says
        // 1200.
        QCOMPARE(report.summary.differences.back().name, u"Obec 999"_s);
        QCOMPARE(report.summary.checkCount, 2);

        const QStringList sheets = worksheets(out);
        // References into sheets, which therefore has to live as long as they are used. Index 2 is
        // the sheet of differences, index 3 that of the checks.
        const QString &differences = sheets[2], &checks = sheets[3];
        // The header is in row 1, so the pair with index i is in row i + 2: the last, i = 1199, is
        // in row 1201 with the code 500000 + 1199.
        QVERIFY(differences.contains(u"<row r=\"1201\"><c r=\"A1201\" t=\"inlineStr\"><is><t>501199</t></is></c>"
                                     "<c r=\"B1201\" t=\"inlineStr\"><is><t>Obec 1199</t></is></c>"_s));
        QVERIFY(!differences.contains(u"<row r=\"1202\">"_s));
        // Follows the table's row number in column A; arg puts the sheet's row into both places
        // marked %1. The n-th problem is in sheet row n + 1, so the thousandth is in row 1001 and
        // the first one the report drops in row 1002.
        const QString warning = u"</v></c><c r=\"B%1\" t=\"inlineStr\"><is><t>varování</t></is></c>"
                                "<c r=\"C%1\" t=\"inlineStr\"><is><t>zahrady_ha</t></is></c>"_s;
        // The first problem, the last the report shows, the first it does
        // not, the last of the rows', then the two checks.
        QVERIFY(checks.contains(u"<row r=\"2\"><c r=\"A2\"><v>1202"_s + warning.arg(2)));
        QVERIFY(checks.contains(u"<row r=\"1001\"><c r=\"A1001\"><v>2201"_s + warning.arg(1001)));
        QVERIFY(checks.contains(u"<row r=\"1002\"><c r=\"A1002\"><v>2202"_s + warning.arg(1002)));
        // The 1300th problem, the last that belongs to a row: table row 2501, the hundredth of
        // "varianta B".
        QVERIFY(checks.contains(u"<row r=\"1301\"><c r=\"A1301\"><v>2501</v></c><c r=\"B1301\" t=\"inlineStr\">"
                                "<is><t>chyba</t></is></c><c r=\"C1301\" t=\"inlineStr\"><is><t>obyvatel</t></is></c>"_s));
        // A check concerns the whole table and has no row number, so the A cell is missing and the
        // row begins with B. The thousands in the text are parted by a no-break space.
        QVERIFY(checks.contains(u"<row r=\"1302\"><c r=\"B1302\" t=\"inlineStr\"><is><t>varování</t></is></c>"
                                "<c r=\"C1302\" t=\"inlineStr\"><is><t>scenar</t></is></c><c r=\"D1302\" "
                                "t=\"inlineStr\"><is><t>varianta B</t></is></c><c r=\"E1302\" t=\"inlineStr\"><is><t>"
                                "Scénář „varianta B“: 1\u00A0200 obcí jen ve výchozím: Obec 0, Obec 1,"_s));
        QVERIFY(checks.contains(u"<row r=\"1303\"><c r=\"B1303\" t=\"inlineStr\"><is><t>varování</t></is></c>"_s));
        QVERIFY(checks.contains(u"Řádky bez jediného výsledku, mimo součty: 2402, 2403,"_s));
        // 1300 problems of rows and 2 checks under the header end in row 1303.
        QVERIFY(!checks.contains(u"<row r=\"1304\">"_s));
        // The check sheet's widths come from its first rows, as the other sheets'.
        QVERIFY(checks.contains(u"<col min=\"5\" max=\"5\" width=\"60\" customWidth=\"1\"/>"_s));
        // The start and the end of the XML are looked at as well, so a sheet that lost its opening
        // or was cut off is noticed even if the rows above were found.
        QVERIFY(checks.startsWith(u"<?xml"_s));
        QVERIFY(checks.endsWith(u"</sheetData></worksheet>"_s));
    }

    void templateComputes()
    {
        // Both forms of the template have to open without an explicit convention and give the same
        // results.
        for (const QString name : {u"vzor.csv"_s, u"vzor.xlsx"_s}) {
            writeTemplate(path(name));
            auto source = openTable(path(name));
            QList<QStringList> lines;
            // No writers and no progress here; the last argument is called for each row and
            // collects the lines printed for it.
            const RunReport report = runBatch(*source, path(name), {}, {}, [&](const InputRow &, const RowResult &r) {
                lines << r.lines;
            });
            QCOMPARE(report.rows, 2);
            QCOMPARE(report.rowsWithErrors, 0);
            // 25,575 t of BRO in 14 m3 containers at 12: 1; 18,889 t of BRKO in
            // 120 l bins at 52: 11 (in 240 l: 6); 11 x 500 + 20000.
            QCOMPARE(lines[0], (QStringList{u"Horní Ves: Množství BRKO je 18,889tun, což je 37m3."_s,
                                            u"Horní Ves: Množství BRO je: 25,575 tun."_s,
                                            u"Horní Ves: Počet kontejnerů za dané období bude: 1"_s,
                                            u"Horní Ves: Počet sběrných nádob za dané období bude: 11"_s,
                                            u"Horní Ves: Ekonomická rozvaha nákladů na sběrné nádoby je: 25500."_s,
                                            u"Horní Ves: Ekonomická rozvaha nákladů na dopravu je: 2500."_s}));
            // The first three lines are passed over. The second example has the 240 l bins: 6 x
            // 500 + 20000 = 23000.
            QCOMPARE(lines[1].mid(3), (QStringList{u"Horní Ves: Počet sběrných nádob za dané období bude: 6"_s,
                                                   u"Horní Ves: Ekonomická rozvaha nákladů na sběrné nádoby je: 23000."_s,
                                                   u"Horní Ves: Ekonomická rozvaha nákladů na dopravu je: 2000."_s}));
        }
    }

    void longResultsAreWrittenWhole()
    {
        // Results longer than the pieces they are kept and saved in.
        QByteArray table = "obec;zahrady_ha;zahrady_t_ha\r\n";
        const int rows = 20000;
        // The row's number is also its area, at 10 t/ha, so the total tells which row a line came
        // from. The hundred letters only make the lines long.
        for (int i = 0; i < rows; ++i)
            table += "Obec " + QByteArray::number(i) + " " + QByteArray(100, 'x') + ";" + QByteArray::number(i)
                     + ";10\r\n";
        const QString in = write(u"long.csv"_s, table);
        const QString out = path(u"long-out.csv"_s);
        // There is a file at the target already, and the finished results have to take its place.
        write(u"long-out.csv"_s, "earlier");
        auto writer = csvResults(out);
        auto source = openTable(in);
        QCOMPARE(runBatch(*source, in, {writer.get()}).rows, rows);
        const QByteArray bytes = kel::test::fileBytes(out);
        // Makes sure the output really is longer than 3 MB; if the lines became shorter, the test
        // would no longer test what it is for.
        QVERIFY(bytes.size() > 3 * (1 << 20));
        QVERIFY(bytes.startsWith("\xEF\xBB\xBFkod_obce;"));
        // One line end per row and one for the header. No cell holds a line break, so a piece lost
        // or written twice would change the count.
        QCOMPARE(bytes.count("\r\n"), rows + 1);
        // The last row is 19999, and 19999 x 10 = 199990. Seeing it whole at the very end shows
        // that the last piece was written out.
        QVERIFY2(bytes.endsWith("x: Množství BRO je: 199990 tun.;v pořádku;\r\n"), bytes.right(80).constData());
    }

    void resultsKeepTheTablesOrder()
    {
        // Many more rows than are ever handed on at once, each with texts
        // that need escaping, quoting or several bytes: every row arrives
        // once, in the table's order, in both files.
        const QStringList names{u"Ves \"A\"; B"_s, u"a&b<c>d"_s, u"Žďár 😀"_s, u" mezera"_s, u"Lhota"_s};
        QByteArray table = "obec;km;cena_km_kc\r\n";
        const int rows = 3001;
        // The five names take turns and each has its row's number added, so a row that is lost,
        // repeated or moved shows up in the name.
        for (int i = 0; i < rows; ++i) {
            QString cell = names[i % names.size()] + u' ' + QString::number(i);
            // Only the first name has the separator, and it has quotes too. Row 0 becomes "Ves
            // ""A""; B 0", quoted as a whole.
            if (cell.contains(u';'))
                cell = u'"' + QString(cell).replace(u"\""_s, u"\"\""_s) + u'"';
            table += cell.toUtf8() + ";" + QByteArray::number(i) + ";2\r\n";
        }
        const QString in = write(u"order.csv"_s, table);
        const QString csv = path(u"order-out.csv"_s), xlsx = path(u"order-out.xlsx"_s);
        {
            // The block ends the life of the writers and the source before the results are opened
            // for reading.
            auto c = csvResults(csv);
            auto x = xlsxResults(xlsx);
            auto source = openTable(in);
            // One run feeds both writers, so both files come from the same pass over the table.
            QCOMPARE(runBatch(*source, in, {x.get(), c.get()}).rows, rows);
        }
        for (const QString &out : {csv, xlsx}) {
            // The convention is given, so that the numbers of the workbook and of the CSV come
            // back written alike and one comparison serves both.
            auto back = openTable(out, Convention::DecimalComma);
            const QList<QStringList> records = readAll(*back);
            QCOMPARE(records.size(), rows + 1);
            const qsizetype obecAt = resultColumns().indexOf(u"obec"_s), costAt = resultColumns().indexOf(u"naklady_doprava_kc"_s);
            // indexOf gives -1 for a column that does not exist, and indexing with it would go
            // outside the record.
            QVERIFY(costAt > 0);
            for (int i = 0; i < rows; ++i) {
                // Record 0 is the header, so row i of the table is record i + 1.
                const QStringList &r = records[i + 1];
                QCOMPARE(r[obecAt], names[i % names.size()] + u' ' + QString::number(i));
                // i kilometres at 2 a kilometre: the cost depends on the row, so a figure put
                // beside another row's name is noticed.
                QCOMPARE(r[costAt], QString::number(2 * i));
            }
        }
    }

    void cancelledRunLeavesTheEarlierFiles()
    {
        // Stopped after some rows, with rows still on their way into the
        // files: both files stay as they were and the run returns.
        QByteArray table = "obec;km;cena_km_kc\r\n";
        for (int i = 0; i < 5000; ++i)
            table += "Obec " + QByteArray::number(i) + ";1;1\r\n";
        const QString in = write(u"stop.csv"_s, table);
        // Both targets exist before the run, with contents that can't be mistaken for results.
        const QString csv = write(u"stop-out.csv"_s, "earlier csv"), xlsx = write(u"stop-out.xlsx"_s, "earlier xlsx");
        auto c = csvResults(csv);
        auto x = xlsxResults(xlsx);
        auto source = openTable(in);
        const RunReport report =
            runBatch(*source, in, {x.get(), c.get()}, [](qint64 done, double) { return done < 1000; });
        QVERIFY(report.cancelled);
        QCOMPARE(report.rows, 1000);
        // The writers are destroyed before the files are looked at, because a writer that never
        // finished must leave its target alone in its destructor as well.
        c.reset();
        x.reset();
        QCOMPARE(kel::test::fileBytes(csv), QByteArray("earlier csv"));
        QCOMPARE(kel::test::fileBytes(xlsx), QByteArray("earlier xlsx"));
    }

    void failedWriteLeavesTheEarlierFile()
    {
        // A folder that is a regular file takes no file, root or not.
        const QString blocker = write(u"blocker"_s, "x");
        // The target lies "inside" blocker, which is a regular file, so the path cannot be opened
        // for writing whatever the user's rights.
        const QString message = inputErrorOf([&] { writeTemplate(blocker + u"/vzor.csv"_s); });
        // The systems name the cause differently: a file in the path, or no
        // such folder.
        const QString head = u"Soubor „"_s + QDir::toNativeSeparators(blocker + u"/vzor.csv"_s) + u"“ nelze zapsat: "_s;
        QVERIFY2(message == head + u"část cesty není složka."_s || message == head + u"složka neexistuje."_s,
                 qPrintable(message));

        // An input that fails half-way writes nothing.
        const QString earlier = write(u"earlier.csv"_s, "earlier");
        // One good row comes before the quote that is never closed, so the failure strikes when
        // the run is already under way.
        const QString in = write(u"half.csv"_s, "obec;km\nA;1\n\"B;2\n");
        auto writer = csvResults(earlier);
        const QString failed = inputErrorOf([&] {
            auto source = openTable(in);
            runBatch(*source, in, {writer.get()});
        });
        // The wording is the business of badCsv; here it matters that the run failed at all, or
        // the unchanged file would prove nothing.
        QVERIFY(!failed.isEmpty());
        QCOMPARE(kel::test::fileBytes(earlier), QByteArray("earlier"));
    }

    void everyCellHasItsReference()
    {
        // Every sheet the batch writes: the results, the template and a
        // table saved back; a spreadsheet that places cells by their
        // references alone must find each where it belongs.
        const QString in = write(u"refs.csv"_s, "kod_obce;obec;zahrady_ha;zahrady_t_ha;km\n"
                                                "500011;Ves;1,5;8;\n"
                                                ";;;;x\n");
        // Three workbooks from three different paths through the code: a run, the template and a
        // saved table.
        const QString results = path(u"refs.xlsx"_s), templ = path(u"refs-vzor.xlsx"_s),
                      table = path(u"refs-tabulka.xlsx"_s);
        {
            // The writer goes out of scope here, before its workbook is opened with the others.
            auto writer = xlsxResults(results);
            auto source = openTable(in);
            runBatch(*source, in, {writer.get()});
        }
        writeTemplate(templ);
        // A table read from a CSV, saved as a workbook.
        TableOrigin origin;
        const QList<QStringList> records{{u"500011"_s, u"Ves"_s, u""_s, u"1,5"_s}, {u""_s, u""_s, u"x"_s, u""_s}};
        // The rows are not passed as a list but fetched by index, as many as the count says. The
        // lambda returns a reference into records, which spares a copy and requires records to
        // outlive the call.
        saveTable(table, origin, {u"kod_obce"_s, u"obec"_s, u"scenar"_s, u"zahrady_ha"_s}, records.size(),
                  [&records](qsizetype i) -> const QStringList & { return records[i]; });

        for (const QString &file : {results, templ, table}) {
            const QStringList sheets = worksheets(file);
            QVERIFY(!sheets.isEmpty());
            // Indices from 0, sheets from 1: the message adds one so that it names the sheet by
            // its number in the zip.
            for (qsizetype i = 0; i < sheets.size(); ++i)
                QVERIFY2(misplacedCells(sheets[i]).isEmpty(),
                         qPrintable(file + u" sheet "_s + QString::number(i + 1) + u": "_s + misplacedCells(sheets[i])));
        }
        const QStringList r = worksheets(results);
        // Row 3 has only km: its first cell is AG3, nothing before it.
        QVERIFY(r[0].contains(u"<row r=\"3\"><c r=\"AG3\" t=\"inlineStr\"><is><t>x</t></is></c>"_s));
        // AN is column 40, as 26 + 14. The value is 1,5 x 8.
        QVERIFY(r[0].contains(u"<c r=\"AN2\"><v>12</v></c>"_s)); // bro_t
        QVERIFY(worksheets(templ)[0].contains(u"<row r=\"2\"><c r=\"A2\"><v>500011</v></c>"_s));
        // Empty cells are not written at all, so of the record's four cells only the x in the
        // third is there, and its reference alone says that it belongs under scenar.
        QVERIFY(worksheets(table)[0].contains(u"<row r=\"3\"><c r=\"C3\" t=\"inlineStr\"><is><t>x</t></is></c></row>"_s));
    }

    void resultsSheetLayout()
    {
        // The header frozen, a name and the log wide enough to read, a long
        // text no wider than a screen's share, the rest by their headers.
        const QString in = write(u"layout.csv"_s, "obec;zahrady_ha;zahrady_t_ha\n"
                                                  "Lhota;1;8\n"
                                                  "Obec s velmi dlouhým názvem, který se nevejde ani do šedesáti znaků;1;8\n");
        const QString out = path(u"layout.xlsx"_s);
        auto writer = xlsxResults(out);
        auto source = openTable(in);
        runBatch(*source, in, {writer.get()});
        const QString sheet = worksheets(out)[0];
        // The split after one row keeps the header in view, and the part that scrolls begins at
        // A2.
        QVERIFY(sheet.contains(u"<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"_s));
        // The widths seen here are the longest text plus two: kod_obce has 8 letters and gets 10,
        // scenar 6 and gets 8, and the state "v pořádku" with 9 characters gets 11. The long name
        // and the two columns of long texts stop at 60.
        QVERIFY(sheet.contains(u"<col min=\"1\" max=\"1\" width=\"10\" customWidth=\"1\"/>"_s));  // kod_obce
        QVERIFY(sheet.contains(u"<col min=\"2\" max=\"2\" width=\"60\" customWidth=\"1\"/>"_s));  // obec
        QVERIFY(sheet.contains(u"<col min=\"3\" max=\"3\" width=\"8\" customWidth=\"1\"/>"_s));   // scenar
        QVERIFY(sheet.contains(u"<col min=\"49\" max=\"49\" width=\"60\" customWidth=\"1\"/>"_s)); // vypis
        QVERIFY(sheet.contains(u"<col min=\"50\" max=\"50\" width=\"11\" customWidth=\"1\"/>"_s)); // stav
        QVERIFY(sheet.contains(u"<col min=\"51\" max=\"51\" width=\"60\" customWidth=\"1\"/>"_s)); // kontroly
        const QString styles = QString::fromUtf8(ZipReader(out).readAll(u"xl/styles.xml"_s));
        QVERIFY(styles.contains(u"<cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"_s));
    }

    // A text becomes a number cell only if it is written just as the convention in force writes a
    // number and nothing would be lost by it. In the workbook such a number keeps its own form,
    // with just the comma turned into a point; the CSV gets the text as it was read.
    void numberEchoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("convention");
        QTest::addColumn<QString>("cell"); // B2 in the workbook
        QTest::addColumn<QString>("field"); // in the CSV

        const int comma = int(Convention::DecimalComma), point = int(Convention::DecimalPoint);
        // Both helpers give the whole cell B2, so a row of the table states the kind of the cell
        // along with its content.
        const auto number = [](const char *v) { return u"<c r=\"B2\"><v>"_s + QString::fromLatin1(v) + u"</v></c>"_s; };
        const auto text = [](const QString &t) { return u"<c r=\"B2\" t=\"inlineStr\"><is><t>"_s + t + u"</t></is></c>"_s; };
        QTest::newRow("whole number") << u"20900"_s << comma << number("20900") << u"20900"_s;
        QTest::newRow("decimal comma") << u"372,63"_s << comma << number("372.63") << u"372,63"_s;
        // Begins with a minus but reads as a number, so the CSV has no apostrophe before it,
        // unlike the minus alone in the last row.
        QTest::newRow("negative") << u"-5"_s << comma << number("-5") << u"-5"_s;
        QTest::newRow("zero and a fraction") << u"0,5"_s << comma << number("0.5") << u"0,5"_s;
        // Stays 1.5e3 and is not worked out to 1500: the digits and the exponent are echoed as
        // typed.
        QTest::newRow("exponent") << u"1,5e3"_s << comma << number("1.5e3") << u"1,5e3"_s;
        QTest::newRow("negative exponent") << u"2E-5"_s << comma << number("2E-5") << u"2E-5"_s;
        QTest::newRow("decimal point") << u"372.63"_s << point << number("372.63") << u"372.63"_s;
        // Fifteen significant digits always survive a double. With sixteen, as further down, the
        // last one might change, so that text stays a text.
        QTest::newRow("fifteen digits") << u"123456789012345"_s << comma << number("123456789012345")
                                        << u"123456789012345"_s;
        // As a number it would be 50001 and the code would be a different one. In "0,5" the zero
        // stands before the comma and is no obstacle.
        QTest::newRow("code with a leading zero") << u"050001"_s << comma << text(u"050001"_s) << u"050001"_s;
        // The sign would not survive in a number, so the cell is a text. As a text beginning with
        // a plus it gets an apostrophe in the CSV.
        QTest::newRow("plus sign") << u"+5"_s << comma << text(u"+5"_s) << u"'+5"_s;
        QTest::newRow("grouped by a space") << u"1 000"_s << comma << text(u"1 000"_s) << u"1 000"_s;
        QTest::newRow("grouped by points") << u"1.000,5"_s << comma << text(u"1.000,5"_s) << u"1.000,5"_s;
        // Under the decimal comma a point is no decimal sign, so this isn't a number, though under
        // the other convention the same text is. The next row shows the reverse.
        QTest::newRow("the other convention's point") << u"372.63"_s << comma << text(u"372.63"_s) << u"372.63"_s;
        QTest::newRow("the other convention's comma") << u"372,63"_s << point << text(u"372,63"_s) << u"372,63"_s;
        QTest::newRow("no digits before") << u",5"_s << comma << text(u",5"_s) << u",5"_s;
        QTest::newRow("no digits after") << u"5,"_s << comma << text(u"5,"_s) << u"5,"_s;
        QTest::newRow("sixteen digits") << u"1234567890123456"_s << comma << text(u"1234567890123456"_s)
                                        << u"1234567890123456"_s;
        // Well formed, but a double ends near 1.8e308 and the value would be infinite.
        QTest::newRow("beyond a double") << u"1e999"_s << comma << text(u"1e999"_s) << u"1e999"_s;
        QTest::newRow("minus alone") << u"-"_s << comma << text(u"-"_s) << u"'-"_s;
    }

    void numberEchoes()
    {
        // The text in obec, which the models take as it is: the workbook
        // holds a number where the text reads as one, the CSV the text.
        QFETCH(QString, text);
        QFETCH(int, convention);
        QFETCH(QString, cell);
        QFETCH(QString, field);
        // The text goes in without quotes, which works because none of the examples contains a
        // semicolon, a quote or a line break.
        const QString in = write(u"echo.csv"_s, "kod_obce;obec\n500011;" + text.toUtf8() + "\n");
        const QString xlsx = path(u"echo.xlsx"_s), csv = path(u"echo.csv.out.csv"_s);
        {
            // Both writers get the same run, so the two forms of one cell are compared from the
            // same reading.
            auto x = xlsxResults(xlsx);
            auto c = csvResults(csv);
            auto source = openTable(in, Convention(convention));
            runBatch(*source, in, {x.get(), c.get()});
        }
        const QString sheet = worksheets(xlsx)[0];
        // The expected cell has to follow A2 directly. On failure only the 200 characters from the
        // start of row 2 are shown.
        QVERIFY2(sheet.contains(u"<row r=\"2\"><c r=\"A2\"><v>500011</v></c>"_s + cell), qPrintable(sheet.mid(sheet.indexOf(u"<row r=\"2\""_s), 200)));
        const QByteArray bytes = kel::test::fileBytes(csv);
        // value gives an empty array where there is no second line, so a missing row fails the
        // comparison below.
        const QByteArray row = bytes.split('\n').value(1);
        QVERIFY2(row.startsWith("500011;" + field.toUtf8() + ";"), row.constData());
    }

    void csvTextsStayTexts_data()
    {
        // number marks a figure of the batch's own, given with a point and written with the comma;
        // numericText marks an input text that reads as a number and is written unchanged. With
        // neither, the cell is a text and gets an apostrophe if a spreadsheet could take it for a
        // formula.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<bool>("numericText");
        QTest::addColumn<QByteArray>("line");

        QTest::newRow("formula") << u"=SUM(A1)"_s << false << false << QByteArray("'=SUM(A1)\r\n");
        QTest::newRow("plus") << u"+1"_s << false << false << QByteArray("'+1\r\n");
        QTest::newRow("minus") << u"-x"_s << false << false << QByteArray("'-x\r\n");
        QTest::newRow("at") << u"@x"_s << false << false << QByteArray("'@x\r\n");
        QTest::newRow("tab") << u"\tx"_s << false << false << QByteArray("'\tx\r\n");
        // A CR would end the line, so the cell is quoted as well. The apostrophe goes inside the
        // quotes, as part of the text.
        QTest::newRow("carriage return") << u"\rx"_s << false << false << QByteArray("\"'\rx\"\r\n");
        QTest::newRow("formula with the separator") << u"=A1;B1"_s << false << false << QByteArray("\"'=A1;B1\"\r\n");
        QTest::newRow("plain text") << u"Lhota"_s << false << false << QByteArray("Lhota\r\n");
        // Only the first character decides: signs further on do no harm, and no apostrophe is
        // added.
        QTest::newRow("sign inside") << u"a=b-c"_s << false << false << QByteArray("a=b-c\r\n");
        // A minus in front, yet no apostrophe, since the cell is marked as a number. With one, the
        // figure would arrive in the spreadsheet as a text.
        QTest::newRow("negative figure") << u"-0.5"_s << true << false << QByteArray("-0,5\r\n");
        QTest::newRow("negative input number") << u"-5"_s << false << true << QByteArray("-5\r\n");
    }

    void csvTextsStayTexts()
    {
        // In both encodings, each of which the writer formats its own way.
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(bool, numericText);
        QFETCH(QByteArray, line);
        for (const CsvEncoding e : {CsvEncoding::Utf8, CsvEncoding::Windows1250}) {
            const QString out = path(u"inert.csv"_s);
            auto writer = csvResults(out, e);
            // A row of a single cell, handed straight to the writer without a run, so that the
            // line after the header consists of that cell alone.
            writer->row({{text, number, numericText}});
            // No totals and no problems; finishing is what puts the file in its place, so it comes
            // before the bytes are read.
            writer->finish({}, {});
            const QByteArray bytes = kel::test::fileBytes(out);
            // "kontroly" is the last heading, so the row is compared from its first byte to the
            // end of the file. The expected bytes are plain ASCII and hence the same in both
            // encodings.
            QVERIFY(bytes.endsWith("kontroly\r\n" + line));
        }
    }

    void sheetRowLimit()
    {
        // The header and 1 048 575 rows fit; one more is refused by name.
        const QString out = path(u"limit.xlsx"_s);
        ZipWriter zip(out);
        // The sheet writes into the open zip as sheet number 1, and its title is what the refusal
        // below has to name.
        SheetWriter sheet(zip, 1, {u"Výsledky"_s, {}});
        const QStringList cells{u"x"_s};
        // 1 048 576 rows in all, the full sheet. The writer here makes no difference between the
        // header and the rest, so they are all alike.
        for (qint64 i = 0; i < 1048576; ++i)
            sheet.texts(cells);
        QCOMPARE(inputErrorOf([&] { sheet.texts(cells); }),
                 u"Soubor „"_s + out + u"“ nelze zapsat: list „Výsledky“ by měl víc než 1 048 576 řádků, a víc jich "
                                       "list sešitu XLSX nepojme. Zapište výsledky do CSV, nebo tabulku rozdělte."_s);
        // The refused row has left the sheet as it was, and it can still be closed into a valid
        // part.
        sheet.end();
        writeWorkbookParts(zip, {u"Výsledky"_s});
        const QByteArray bytes = zip.finish();
        // The rows differ only in their numbers and have to compress well, though there are over a
        // million of them.
        QVERIFY(bytes.size() < (8 << 20));
        write(u"limit.xlsx"_s, bytes);
        ZipReader back(out);
        QByteArray tail;
        // The sheet is read piece by piece and only its last 200 bytes are kept, so it is never in
        // memory as a whole. Returning true asks for the next piece.
        back.read(u"xl/worksheets/sheet1.xml"_s, [&tail](QByteArrayView piece) {
            tail = (tail + piece.toByteArray()).right(200);
            return true;
        });
        // The last row is the 1 048 576th and is followed at once by the closing tags, so nothing
        // of the refused row got in.
        QVERIFY2(tail.endsWith("<row r=\"1048576\"><c r=\"A1048576\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
                               "</sheetData></worksheet>"),
                 tail.constData());
    }

    void tooManyRowsReplaceNothing()
    {
        // A table one row longer than a sheet holds: the batch stops with
        // the reason and neither the workbook nor the CSV beside it is
        // replaced, though the CSV could have held it.
        QByteArray table = "obec\n";
        table.reserve(1048576 * 3 + 8);
        // As many rows as the sheet has lines, and the header comes on top: one line too many.
        for (int i = 0; i < 1048576; ++i)
            table += "A\n";
        const QString in = write(u"long-table.csv"_s, table);
        // The table is on disk now, so its copy in memory is given back before the long run.
        table.clear();
        const QString xlsx = write(u"long-table-out.xlsx"_s, "earlier xlsx");
        const QString csv = write(u"long-table-out.csv"_s, "earlier csv");
        const QString message = inputErrorOf([&] {
            // The writers are made inside the lambda, so the exception destroys them on its way
            // out, and the files are compared after whatever they clean up.
            auto c = csvResults(csv);
            auto x = xlsxResults(xlsx);
            auto source = openTable(in);
            // The CSV is first in the list. If each output were put in place as soon as it was
            // complete, the CSV would be replaced before the workbook's refusal.
            runBatch(*source, in, {c.get(), x.get()});
        });
        QCOMPARE(message, u"Soubor „"_s + xlsx + u"“ nelze zapsat: list „Výsledky“ by měl víc než 1 048 576 řádků, a "
                                             "víc jich list sešitu XLSX nepojme. Zapište výsledky do CSV, nebo tabulku "
                                             "rozdělte."_s);
        QCOMPARE(kel::test::fileBytes(csv), QByteArray("earlier csv"));
        QCOMPARE(kel::test::fileBytes(xlsx), QByteArray("earlier xlsx"));
    }

    void severalOutputsAllOrNothing_data()
    {
        // The outputs in order, "!" before the one that cannot be written;
        // each other one exists before the run.
        QTest::addColumn<QStringList>("outputs");
        // The reasons the systems give: a file in the path is "not a
        // folder" on Linux, "no such folder" on Windows.
        QTest::addColumn<QStringList>("reasons");

        const QStringList inAFile{u"část cesty není složka."_s, u"složka neexistuje."_s};
        QTest::newRow("second in a folder that is a file")
            << QStringList{u"a.csv"_s, u"!blocker/b.xlsx"_s} << inAFile;
        // A folder already has the name of the output, so the file can be prepared but not put
        // there. This is another kind of failure than a path that leads nowhere.
        QTest::newRow("second is a folder")
            << QStringList{u"a.xlsx"_s, u"!folder.csv"_s} << QStringList{u"je to složka."_s};
        // With the failure first, the output after it must not be written either, just as the ones
        // before it must not be in the other rows.
        QTest::newRow("first fails, second exists") << QStringList{u"!blocker/a.csv"_s, u"b.csv"_s} << inAFile;
        QTest::newRow("third fails after two")
            << QStringList{u"a.csv"_s, u"b.xlsx"_s, u"!folder.xlsx"_s} << QStringList{u"je to složka."_s};
    }

    void severalOutputsAllOrNothing()
    {
        QFETCH(QStringList, outputs);
        QFETCH(QStringList, reasons);
        // A folder of its own, not the shared one, because its whole contents are listed and
        // compared at the end.
        QTemporaryDir work;
        // Folders named like outputs, for the rows in which a result should go where a folder
        // stands.
        QVERIFY(QDir(work.path()).mkdir(u"folder.csv"_s) && QDir(work.path()).mkdir(u"folder.xlsx"_s));
        kel::test::writeFile(work.filePath(u"blocker"_s), "x");
        const QString in = work.filePath(u"in.csv"_s);
        kel::test::writeFile(in, "obec;zahrady_ha;zahrady_t_ha\nLhota;1;8\n");

        std::vector<std::unique_ptr<ResultWriter>> owned;
        std::vector<ResultWriter *> writers;
        QString failing;
        QMap<QString, QByteArray> earlier;
        QStringList files;
        // Taken by value, since the mark is cut off the name here while the fetched list stays as
        // it is.
        for (QString name : outputs) {
            const bool fails = name.startsWith(u'!');
            if (fails)
                name.remove(0, 1);
            const QString file = work.filePath(name);
            files << file;
            if (fails) {
                failing = file;
            } else {
                // Bytes no writer would make, each file its own.
                earlier[file] = "earlier " + name.toUtf8() + QByteArray(1000, '\0');
                kel::test::writeFile(file, earlier[file]);
            }
        }
        // Before the writers: a CSV's rows go beside it from its start.
        const QStringList before = QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &file : files) {
            // owned holds the writers and writers the plain pointers for the run, in the same
            // order. The pointers stay valid when owned grows, as only the unique_ptrs move.
            owned.push_back(resultsFor(file));
            writers.push_back(owned.back().get());
        }
        const QString message = inputErrorOf([&] {
            auto source = openTable(in);
            runBatch(*source, in, writers);
        });
        const QString head = u"Soubor „"_s + QDir::toNativeSeparators(failing) + u"“ nelze zapsat: "_s;
        // The message may go on after the reason, so only its beginning is compared, and one of
        // the listed reasons has to fit.
        QVERIFY2(std::any_of(reasons.cbegin(), reasons.cend(),
                             [&](const QString &reason) { return message.startsWith(head + reason); }),
                 qPrintable(message));
        // Each output that could have been written has to be byte for byte what it was, whether it
        // stood before or after the failing one.
        for (auto e = earlier.cbegin(); e != earlier.cend(); ++e)
            QVERIFY2(kel::test::fileBytes(e.key()) == e.value(), qPrintable(e.key()));
        // The writers are destroyed before the folder is listed, so that files they kept beside
        // their targets have had their chance to be removed. Hidden files are listed too.
        owned.clear();
        // And nothing is left beside them.
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    void failedLastStepNamesTheReplacedFiles()
    {
        // The last step of a later file fails after an earlier one took its
        // place: what was replaced is said.
        const QString in = write(u"last.csv"_s, "obec;zahrady_ha;zahrady_t_ha\nLhota;1;8\n");
        const QString csv = write(u"last-out.csv"_s, "earlier");
        auto c = csvResults(csv);
        RefusingCommit refusing;
        const QString message = inputErrorOf([&] {
            auto source = openTable(in);
            // The order matters: the CSV takes its place first, and then the second writer refuses
            // in its commit. In the other order nothing would have been replaced.
            runBatch(*source, in, {c.get(), &refusing});
        });
        // The run passes the refusing writer's own message on and adds the files already in place,
        // here the one CSV.
        QCOMPARE(message, u"Soubor „odmítnutý.csv“ nelze zapsat: složka zmizela. Už zapsané výsledky: „"_s + csv + u"“."_s);
        // The CSV holds the new results and not the earlier text: what was put in place before the
        // failure is not taken back.
        QVERIFY(kel::test::fileBytes(csv).startsWith("\xEF\xBB\xBFkod_obce;"));
    }
};

KEL_TEST_GUILESS_MAIN(BatchFiles)
#include "tst_files.moc"
