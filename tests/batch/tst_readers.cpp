// The batch's readers read what real spreadsheets write: number cells as the
// double they hold, in its shortest digits; formulas by their cached value
// or refused by cell; dates refused by cell; strings with their spaces and
// escapes; the memory a file can take bounded; CSV in UTF-16, nearly UTF-8
// refused where it is bad, line numbers right across the read chunks, and a
// comma-separated table told what to do about decimal commas.
#include "batch/engine/inputerror.h"
#include "batch/engine/run.h"
#include "batch/io/csvinput.h"
#include "batch/io/tables.h"
#include "batch/io/xlsxinput.h"
#include "batch/io/zip.h"
#include "modelsupport.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>


using namespace kel::batch;
using namespace Qt::StringLiterals;

namespace {

// The chunk tests put line breaks, surrogate pairs and bad bytes at offsets counted from this
// value. It has to equal the size the reader reads at a time, or the cuts fall inside a chunk and
// those tests no longer test a boundary.
constexpr qsizetype chunk = qsizetype(1) << 20; // the CSV reader's

// Drains the source and returns its records. The optional lists grow in step with the records, so
// entry i of each belongs to record i; pass null for what a test does not compare.
QList<QStringList> readAll(TableSource &source, QList<qint64> *numbers = nullptr,
                           QList<QList<CellProblem>> *problems = nullptr)
{
    QList<QStringList> records;
    QStringList r;
    qint64 n = 0;
    // r and n are reused from one call to the next, so the record is copied into the list before
    // next() overwrites it.
    while (source.next(r, n)) {
        records << r;
        if (numbers)
            *numbers << n;
        // Asked for inside the loop because the problems belong to the record just read; after the
        // loop there would be no telling which record they came from.
        if (problems)
            *problems << source.cellProblems();
    }
    return records;
}

// Runs f and returns the message of the InputError it throws, or a null string when it throws
// none, so a comparison with a message also fails if nothing was refused. Exceptions of other
// types pass through. Callers put the reader's construction inside f as well, since some files are
// refused there and others while their rows are read.
QString inputErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const InputError &e) {
        return e.message();
    }
    return QString();
}

const QString mainNs = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main"_s;

// A workbook of one sheet "Obce", in the parts a spreadsheet writes: the
// sheet, and shared strings and styles when given, found through the
// workbook's relations.
struct Book {
    // The complete XML of the sheet part, usually built by worksheet(). It is written even when
    // empty, unlike the two below, whose empty string leaves out both the part and its relation.
    QString sheet;
    QString shared;
    QString styles;
    // Relative to xl/, and used twice: as the relation's target and as the entry's name. The two
    // have to agree, or the relation would point at an entry that is not in the archive.
    QString sharedName = u"sharedStrings.xml"_s;

    // Builds the archive in memory, one entry after another: workbook, relations, sheet, then the
    // optional parts. Nothing in the Book changes, so it can be called again.
    QByteArray bytes() const
    {
        ZipWriter zip;
        // One whole entry: begin, content, end. The tests with very large parts drive ZipWriter
        // themselves instead, as this needs the entire text in one string.
        const auto put = [&](const QString &name, const QString &xml) {
            zip.begin(name);
            zip.write(xml.toUtf8());
            zip.end();
        };
        put(u"xl/workbook.xml"_s,
            u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook xmlns=\""_s + mainNs
                + u"\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                  "<workbookPr/><sheets><sheet name=\"Obce\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"_s);
        // Left open here: the optional relations are appended first, and the closing tag is added
        // when the part is written.
        QString rels = u"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                       "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"_s;
        if (!shared.isEmpty())
            rels += u"<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/sharedStrings\" Target=\""_s
                    + sharedName + u"\"/>"_s;
        if (!styles.isEmpty())
            rels += u"<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/styles\" Target=\"styles.xml\"/>"_s;
        put(u"xl/_rels/workbook.xml.rels"_s, rels + u"</Relationships>"_s);
        put(u"xl/worksheets/sheet1.xml"_s, sheet);
        // The same condition as for its relation above, so that neither is written without the
        // other.
        if (!shared.isEmpty())
            put(u"xl/"_s + sharedName, shared);
        if (!styles.isEmpty())
            put(u"xl/styles.xml"_s, styles);
        return zip.finish();
    }
};

// Wraps ready-made row elements in a worksheet. The rows go in as they are, so they have to be
// well-formed XML with their text already escaped.
QString worksheet(const QString &rows)
{
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\""_s + mainNs
           + u"\"><sheetData>"_s + rows + u"</sheetData></worksheet>"_s;
}

// The text is put in unescaped, which lets a test pass references such as &amp; through to the
// parser. Plain text holding < or & has to be escaped by the caller.
QString inlineCell(const QString &ref, const QString &text)
{
    return u"<c r=\""_s + ref + u"\" t=\"inlineStr\"><is><t>"_s + text + u"</t></is></c>"_s;
}

// A header row of inline strings in row 1, cells A1, B1, ...
QString headerRow(const QStringList &names)
{
    QString row = u"<row r=\"1\">"_s;
    // Columns count from 0 and rows from 1: i = 0 gives A1, i = 2 gives C1.
    for (qsizetype i = 0; i < names.size(); ++i)
        row += inlineCell(cellReference(int(i), 1), names[i]);
    return row + u"</row>"_s;
}

// Styles as Excel writes them: custom formats, the cell styles' formats
// (never a cell's) and the cell formats; a conditional format's number
// format that must not count.
QString excelStyles(const QStringList &cellFormats, const QString &customFormats)
{
    // A cell's s attribute is a position in this list, not a format id: with cellFormats {0, 2},
    // s="1" means number format 2. The order of the argument therefore decides what the sheet's
    // cells mean.
    QString xfs;
    for (const QString &id : cellFormats)
        xfs += u"<xf numFmtId=\""_s + id + u"\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\""_s
               + (id == u"0"_s ? QString() : u" applyNumberFormat=\"1\""_s) + u"/>"_s;
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<styleSheet xmlns=\""_s + mainNs
           + u"\"><numFmts count=\"9\">"_s + customFormats
           + u"</numFmts><fonts count=\"1\"><font><sz val=\"11\"/></font></fonts>"
             "<cellStyleXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
             "<xf numFmtId=\"14\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs>"_s
           + xfs
           + u"</cellXfs><dxfs count=\"1\"><dxf><numFmt numFmtId=\"170\" formatCode=\"d.m.yyyy\"/></dxf></dxfs>"
             "</styleSheet>"_s;
}

// The physical line of a byte, counting CR, LF and CR LF as one break each.
qint64 lineOfByte(const QByteArray &bytes, qsizetype offset)
{
    // Counts the breaks that lie wholly before the offset. In "a\r\nb" the b is at offset 3: the
    // CR is passed over because an LF follows, the LF counts, and the answer is 2. A break's own
    // bytes belong to the line they end, and a CR as the last byte counts as a break by itself.
    qint64 line = 1;
    for (qsizetype i = 0; i < offset; ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line;
    return line;
}

// Opens a table and computes its rows. With no convention given, openTable is left to settle the
// decimal separator. Rows are appended to the list without clearing it, so a test that runs twice
// with one list clears it in between; indexes such as rows[0] depend on that.
RunReport runTable(const QString &path, QList<RunRow> *rows = nullptr,
                   std::optional<Convention> convention = std::nullopt)
{
    auto source = openTable(path, convention);
    // The callback is handed the computed rows one at a time. They are copied out here so that a
    // test can look at them after the source is gone.
    return runRows(*source, path, {}, [&](RunRow &r) {
        if (rows)
            rows->append(r);
    });
}

// Flattens a row's problems for comparison, in their order: "zahrady_ha: text" for a problem of
// one column, the bare text for a problem of the whole row. Comparing the full list also catches a
// problem too many.
QStringList messages(const RowResult &r)
{
    QStringList m;
    for (const Problem &p : r.problems)
        m << (p.column.isEmpty() ? QString() : p.column + u": "_s) + p.message;
    return m;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named X_data supplies the rows X is repeated
// with. Fixtures are written to one temporary directory shared by the tests and removed with the
// object; a test repeated over data rows writes the same file name again, replacing the previous
// file.
class BatchReaders : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path(const QString &name) const { return dir_.filePath(name); }
    // Returns the full path, so the call can stand directly where a reader wants a file name.
    QString write(const QString &name, const QByteArray &bytes) const
    {
        kel::test::writeFile(path(name), bytes);
        return path(name);
    }

private slots:
    void aZeroWidthNoBreakSpaceInACellIsKept_data()
    {
        // U+FEFF as a cell's first character: right after the byte-order
        // mark, and where the reader's second piece of the file begins
        // (1 MiB after the mark). Only the file's own mark goes.
        QTest::addColumn<int>("filler");
        // The filler is the number of bytes between the mark and the line under test. With 0 the
        // file begins with the three bytes EF BB BF twice: the first three are the mark, the
        // second three are text.
        QTest::newRow("after the mark") << 0;
        QTest::newRow("at the second piece") << (1 << 20);
    }
    void aZeroWidthNoBreakSpaceInACellIsKept()
    {
        QFETCH(int, filler);
        QByteArray bytes = "\xEF\xBB\xBF";
        QList<QStringList> expected;
        // Lines of "x" up to the piece's start, CR LF each.
        while (bytes.size() - 3 + 3 < filler) {
            // Bytes still missing, with the three of the mark not counted.
            const qsizetype room = filler - (bytes.size() - 3);
            // Two bytes are kept for the CR LF. A full line takes 1002 bytes, and 1048576 is 1046
            // such lines and 484 bytes more, so the last line has 482 letters and the filler ends
            // exactly on the boundary.
            const qsizetype n = std::min<qsizetype>(room - 2, 1000);
            bytes += QByteArray(n, 'x') + "\r\n";
            expected.append({QString(n, u'x')});
        }
        // Guards the fixture: a line one byte off would move the U+FEFF away from the start of the
        // piece, and the test would pass without testing it.
        QCOMPARE(bytes.size() - 3, qsizetype(filler));
        bytes += "\xEF\xBB\xBFVes;1\r\n";
        expected.append({u"\uFEFFVes"_s, u"1"_s});
        CsvSource source(write(u"feff.csv"_s, bytes));
        QCOMPARE(readAll(source), expected);
    }

    void howFarAnEntryMayInflate_data()
    {
        // Compressed size and ceiling, in MiB; the limit in MiB.
        QTest::addColumn<qint64>("compressed");
        // The expected limit is the larger of 256 MiB and 100 times the compressed size, but no
        // more than the ceiling. The four rows take one case each of which of the three decides.
        QTest::addColumn<qint64>("ceiling");
        QTest::addColumn<qint64>("limit");
        // 100 times 1 MiB is 100 MiB, less than the floor, so the floor holds.
        QTest::newRow("a small part: the floor") << qint64(1) << qint64(16384) << qint64(256);
        // LibreOffice's full sheet, 1,1 GB from 105 MB, may take 10,5 GB.
        QTest::newRow("a full sheet") << qint64(105) << qint64(16384) << qint64(10500);
        // 100 times the size would be 10 000 000 MiB; the ceiling cuts it.
        QTest::newRow("past the ceiling") << qint64(100000) << qint64(16384) << qint64(16384);
        // The ceiling wins even over the floor, so a caller can ask for less than 256 MiB and get
        // it.
        QTest::newRow("a ceiling below the floor") << qint64(1) << qint64(16) << qint64(16);
    }
    void howFarAnEntryMayInflate()
    {
        QFETCH(qint64, compressed);
        QFETCH(qint64, ceiling);
        QFETCH(qint64, limit);
        // The shift turns MiB into bytes. The columns are 64-bit because 100000 MiB and the
        // ceiling do not fit in 32 bits.
        QCOMPARE(inflateLimit(compressed << 20, ceiling << 20), limit << 20);
    }

    void aBombPastTheFloorIsRefusedByItsRatio()
    {
        // 300 MiB of spaces deflate over two hundred times even at the
        // fastest level: past the floor, the entry may inflate 100 times its
        // size, so it is refused before anything is inflated.
        ZipWriter zip;
        // No relations part is written here, nor in the other archives built by hand: the sheet is
        // expected to be found under its usual name without one.
        zip.begin(u"xl/workbook.xml"_s);
        zip.write("<workbook><sheets><sheet name=\"Obce\"/></sheets></workbook>");
        zip.end();
        zip.begin(u"xl/worksheets/sheet1.xml"_s);
        // A good header row comes first, so the refusal can come from nothing but the size of the
        // part.
        zip.write("<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>obec</t></is></c></row>");
        const QByteArray spaces(1 << 20, ' ');
        // At more than two hundred to one the 300 MiB take less than 1,5 MiB in the archive. A
        // hundred times that is under 150 MiB, so the limit is the 256 MiB floor, and 300 MiB is
        // past it.
        for (int i = 0; i < 300; ++i)
            zip.write(spaces);
        zip.write("</sheetData></worksheet>");
        zip.end();
        const QString file = write(u"ratio.xlsx"_s, zip.finish());
        const QString message = inputErrorOf([&] {
            XlsxSource source(file, Convention::DecimalComma);
            readAll(source);
        });
        // The message names both bounds, the size and the ratio, because an entry is refused only
        // when it is past the two together.
        QVERIFY2(message.contains(u"by se rozbalila na víc než 256 MB, víc než 100krát svou velikost v archivu; "
                                  "takový soubor se nečte (zip bomba?)."_s),
                 qPrintable(message));
    }

    void whitespaceIsNeverKept()
    {
        // 200 MB of indentation between two rows (deflated to about a
        // megabyte, under the floor below which any ratio reads): the rows
        // as they are; that the reader keeps none of it is a matter for the
        // memory benchmarks, not for a test.
        ZipWriter zip;
        // The "@" marks where the second row would go. Cutting there leaves the opening tags and
        // the header row, still unclosed, for the spaces to follow; the sign occurs nowhere
        // earlier in the XML.
        const QByteArray head =
            worksheet(headerRow({u"obec"_s}) + u"@"_s).toUtf8().split('@').front();
        const QByteArray tail =
            (u"<row r=\"2\">"_s + inlineCell(u"A2"_s, u"Ves"_s) + u"</row></sheetData></worksheet>"_s).toUtf8();
        const QByteArray spaces(1 << 20, ' ');
        zip.begin(u"xl/worksheets/sheet1.xml"_s);
        zip.write(head);
        // Blocks at even positions begin with a line break and those at odd positions are spaces
        // alone, so the gap is made of long indented lines. 200 MiB stay under the 256 MiB that
        // any entry may inflate to.
        for (int i = 0; i < 200; ++i)
            zip.write(i % 2 ? spaces : QByteArray(spaces).replace(0, 1, "\n"));
        zip.write(tail);
        zip.end();
        // Written after the sheet, unlike in the other fixtures: the reader may not depend on the
        // order of the entries.
        zip.begin(u"xl/workbook.xml"_s);
        zip.write("<workbook><sheets><sheet name=\"Obce\"/></sheets></workbook>");
        zip.end();
        const QString file = write(u"indent.xlsx"_s, zip.finish());
        // Logged so that a change in how well the blocks deflate shows in the test's output.
        qInfo() << "indentation fixture:" << QFileInfo(file).size() << "bytes";
        XlsxSource source(file, Convention::DecimalComma);
        QList<qint64> numbers;
        QCOMPARE(readAll(source, &numbers), (QList<QStringList>{{u"obec"_s}, {u"Ves"_s}}));
        // The row numbers come from the sheet; the line breaks between the rows do not count
        // towards them.
        QCOMPARE(numbers, (QList<qint64>{1, 2}));
    }

    void numbersAsTheirShortestDigits_data()
    {
        // The first column is the text of the cell's value as the file has it, with a decimal
        // point. The other two are what the planner's table should show under each separator.
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("comma");
        QTest::addColumn<QString>("point");
        // As Excel writes them: the 17 significant digits of the double.
        QTest::newRow("58,8") << u"58.799999999999997"_s << u"58,8"_s << u"58.8"_s;
        QTest::newRow("0,1") << u"0.10000000000000001"_s << u"0,1"_s << u"0.1"_s;
        QTest::newRow("0,3") << u"0.29999999999999999"_s << u"0,3"_s << u"0.3"_s;
        QTest::newRow("1234,5") << u"1234.5"_s << u"1234,5"_s << u"1234.5"_s;
        QTest::newRow("an integer") << u"20900"_s << u"20900"_s << u"20900"_s;
        QTest::newRow("negative") << u"-2.5"_s << u"-2,5"_s << u"-2.5"_s;
        // A sum that is no short decimal keeps the digits that make it.
        QTest::newRow("0,1 + 0,2") << u"0.30000000000000004"_s << u"0,30000000000000004"_s
                                   << u"0.30000000000000004"_s;
        // One step of a double below 3. Rounding to 15 digits would turn it into 3 and change the
        // value, so the shortest digits that read back as the same double are wanted, here all 17.
        QTest::newRow("just under 3") << u"2.9999999999999996"_s << u"2,9999999999999996"_s
                                      << u"2.9999999999999996"_s;
        // Not exactly representable: the double is 12345678901234568.
        QTest::newRow("a large integer") << u"12345678901234567"_s << u"12345678901234568"_s
                                         << u"12345678901234568"_s;
        // Plain in the cell, plain from the shortest digits (the double's
        // own value is 99999999999999991611392).
        QTest::newRow("10^23 plain") << u"100000000000000000000000"_s << u"100000000000000000000000"_s
                                     << u"100000000000000000000000"_s;
        // Exponents: Excel's, LibreOffice's, openpyxl's.
        QTest::newRow("Excel 1E-3") << u"1E-3"_s << u"0,001"_s << u"0.001"_s;
        // The 17 digits and plain 1E-5 are the same double, so the tail goes. 1E-3 above is
        // written out as 0,001 while this one keeps its exponent: small values change form between
        // the two.
        QTest::newRow("Excel 1E-5") << u"1.0000000000000001E-5"_s << u"1E-5"_s << u"1E-5"_s;
        QTest::newRow("LibreOffice 1E-005") << u"1E-005"_s << u"1E-5"_s << u"1E-5"_s;
        QTest::newRow("openpyxl 1e-05") << u"1e-05"_s << u"1E-5"_s << u"1E-5"_s;
        // An exponent in the cell does not by itself bring one in the result: 1.5E2 becomes 150.
        QTest::newRow("exponent, plain range") << u"1.5E2"_s << u"150"_s << u"150"_s;
        // Large values follow the form the cell had. This one keeps its exponent, although
        // 12345678901234567 above, of the same magnitude but written plain, stays plain.
        QTest::newRow("openpyxl 1.234567890123457e+16")
            << u"1.234567890123457e+16"_s << u"1,234567890123457E16"_s << u"1.234567890123457E16"_s;
        QTest::newRow("Excel 1.2345E+20") << u"1.2345E+20"_s << u"1,2345E20"_s << u"1.2345E20"_s;
        QTest::newRow("spaces around") << u" 7 "_s << u"7"_s << u"7"_s;
    }

    // The two calls differ in the separator alone, so the digits and the exponent have to be the
    // same in both. Comparing optionals makes a refused number fail as well.
    void numbersAsTheirShortestDigits()
    {
        QFETCH(QString, cell);
        QFETCH(QString, comma);
        QFETCH(QString, point);
        QCOMPARE(numberCellText(cell, u','), std::optional(comma));
        QCOMPARE(numberCellText(cell, u'.'), std::optional(point));
    }

    void noNumberIsNoNumber()
    {
        // Texts that a lenient parser would take, in whole or in part. 1e400 and the 401 ones are
        // beyond the range of a double; inf, nan and 0x10 are refused though C's own number
        // parsing takes them; 1,5 is refused even with a comma asked for, because the separator
        // applies to the result and the cell itself is written with a point.
        for (const QString &text : {u""_s, u"abc"_s, u"inf"_s, u"nan"_s, u"1e400"_s, u"0x10"_s, u"1,5"_s,
                                    u"--1"_s, u"1e"_s, QString(401, u'1')})
            QVERIFY2(!numberCellText(text, u','), qPrintable(text));
    }

    void excelsDigitsComputeAsTyped()
    {
        // The brief's table: 58,8 t in the first container of the list, 14 m3
        // at 12 pickups, is 2 containers in the window; as Excel stores it,
        // the same.
        Book book;
        // With t="s" a value is an index into the shared strings: 0 is obec, 1 is kontejner_t and
        // 2 is Ves. B2 has no type, so it is a number, and its s="1" picks the second cell format
        // below.
        book.sheet = worksheet(
            u"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
            "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" s=\"1\"><v>58.799999999999997</v></c></row>"_s);
        book.shared = u"<sst xmlns=\""_s + mainNs
                      + u"\" count=\"3\" uniqueCount=\"3\"><si><t>obec</t></si><si><t>kontejner_t</t></si>"
                        "<si><t>Ves</t></si></sst>"_s;
        // Style 1 is built-in format 2, a plain number format, so the cell must not be taken for a
        // date.
        book.styles = excelStyles({u"0"_s, u"2"_s}, {});
        const QString file = write(u"excel.xlsx"_s, book.bytes());
        QList<RunRow> rows;
        const RunReport report = runTable(file, &rows);
        QCOMPARE(report.rowsWithErrors, 0);
        // The record already holds the shortest digits with a decimal comma, which is what the
        // planner would have typed.
        QCOMPARE(rows[0].record, (QStringList{u"Ves"_s, u"58,8"_s}));
        QCOMPARE(rows[0].result.lines, QStringList{u"Ves: Počet kontejnerů za dané období bude: 2"_s});
        // The same row as if typed in the window, with no file behind it. Equal result lines show
        // that nothing of the 17 digits is left in the computation.
        InputRow typed;
        typed.cells[obec] = u"Ves"_s;
        typed.cells[kontejner_t] = u"58,8"_s;
        QCOMPARE(rows[0].result.lines, computeRow(typed, u',').lines);
    }

    void formulas_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem"); // empty for none
        // One message serves all the formulas without a value; the cases under it differ only in
        // how the file leaves the value out.
        const QString noValue = u"buňka C5 obsahuje vzorec bez spočtené hodnoty; otevřete a uložte soubor v "
                                "tabulkovém programu."_s;
        // openpyxl computes nothing and writes an empty value.
        QTest::newRow("openpyxl, empty value") << u"<c r=\"C5\"><f>2*1.5</f><v></v></c>"_s << u""_s << noValue;
        QTest::newRow("no value at all") << u"<c r=\"C5\"><f>2*1.5</f></c>"_s << u""_s << noValue;
        // The formula element is empty and only refers to a group, and still makes the cell a
        // formula: its presence counts, not its text.
        QTest::newRow("a shared formula, empty") << u"<c r=\"C5\"><f t=\"shared\" si=\"0\"/><v/></c>"_s << u""_s
                                                 << noValue;
        QTest::newRow("a boolean formula without its value") << u"<c r=\"C5\" t=\"b\"><f>TRUE()</f></c>"_s << u""_s
                                                             << noValue;
        // A text formula with no value element has not been computed. The case "cached empty text"
        // below differs only by an empty value element and is a good, empty result; a number
        // formula gets no such reading, since an empty text is no number.
        QTest::newRow("text formula without its value") << u"<c r=\"C5\" t=\"str\"><f>A1</f></c>"_s << u""_s
                                                        << noValue;
        // Excel's and LibreOffice's cached values.
        QTest::newRow("cached number") << u"<c r=\"C5\"><f>2*1.5</f><v>3</v></c>"_s << u"3"_s << u""_s;
        // LibreOffice writes the type n and extra attributes where Excel writes none; neither may
        // change the reading.
        QTest::newRow("cached number, LibreOffice")
            << u"<c r=\"C5\" s=\"0\" t=\"n\"><f aca=\"false\">0.1*3</f><v>0.30000000000000004</v></c>"_s
            << u"0,30000000000000004"_s << u""_s;
        QTest::newRow("cached text") << u"<c r=\"C5\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>"_s << u"ab"_s
                                     << u""_s;
        QTest::newRow("cached empty text") << u"<c r=\"C5\" t=\"str\"><f>\"\"</f><v></v></c>"_s << u""_s << u""_s;
        QTest::newRow("cached boolean") << u"<c r=\"C5\" t=\"b\"><f>TRUE()</f><v>1</v></c>"_s << u"1"_s << u""_s;
        // An error value is passed on as the cell's text together with the problem, so the planner
        // sees what the spreadsheet showed.
        QTest::newRow("cached error")
            << u"<c r=\"C5\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"_s << u"#DIV/0!"_s
            << u"buňka C5 obsahuje chybovou hodnotu „#DIV/0!“; opravte vzorec v tabulkovém programu."_s;
        QTest::newRow("an error value without formula")
            << u"<c r=\"C5\" t=\"e\"><v>#N/A</v></c>"_s << u"#N/A"_s
            << u"buňka C5 obsahuje chybovou hodnotu „#N/A“; opravte vzorec v tabulkovém programu."_s;
        // The text is kept as it stands and the message quotes it, instead of the cell being
        // emptied without a word.
        QTest::newRow("a number cell that is none")
            << u"<c r=\"C5\"><v>12x</v></c>"_s << u"12x"_s
            << u"buňka C5 má podle souboru obsahovat číslo, ale obsahuje „12x“."_s;
        // Without a formula an empty number cell is just an empty cell, so here the same empty
        // value is no problem.
        QTest::newRow("an empty number cell") << u"<c r=\"C5\"><v></v></c>"_s << u""_s << u""_s;
    }

    void formulas()
    {
        QFETCH(QString, cell);
        QFETCH(QString, text);
        QFETCH(QString, problem);
        Book book;
        // The tested cell is C5 and B5 is missing, so the record needs an empty text in the
        // middle: Ves, "", then the cell's text. A reader that only strung cells together would
        // put it in the second column.
        book.sheet = worksheet(headerRow({u"obec"_s, u"x"_s, u"zahrady_ha"_s}) + u"<row r=\"5\">"_s
                               + inlineCell(u"A5"_s, u"Ves"_s) + cell + u"</row>"_s);
        XlsxSource source(write(u"f.xlsx"_s, book.bytes()), Convention::DecimalComma);
        QList<QList<CellProblem>> problems;
        const QList<QStringList> records = readAll(source, nullptr, &problems);
        // Rows 2 to 4 are not in the sheet and give no records: the header and row 5 make two.
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[1], (QStringList{u"Ves"_s, u""_s, text}));
        if (problem.isEmpty()) {
            QVERIFY(problems[1].isEmpty());
        } else {
            QCOMPARE(problems[1].size(), 1);
            // The index is the column's place in the record counted from 0, so C is 2, even though
            // the row has only two cells in the file.
            QCOMPARE(problems[1][0].index, 2);
            QCOMPARE(problems[1][0].message, problem);
        }
    }

    void formulaWithoutValueIsTheRowsError()
    {
        // openpyxl's table: gardens by a formula, 8 t/ha, and a transport
        // cost; the gardens' module stops with the cell's problem, the rest
        // computes, the row is an error.
        Book book;
        // C2 and F2 are formulas with empty values. C2 is in a column the computation uses, F2 in
        // pozn, which it does not know; the other cells are complete.
        book.sheet = worksheet(
            headerRow({u"obec"_s, u"zahrady_t_ha"_s, u"zahrady_ha"_s, u"km"_s, u"cena_km_kc"_s, u"pozn"_s})
            + u"<row r=\"2\">"_s + inlineCell(u"A2"_s, u"Ves"_s)
            + u"<c r=\"B2\" t=\"n\"><v>8</v></c><c r=\"C2\"><f>2*1.5</f><v></v></c>"
              "<c r=\"D2\" t=\"n\"><v>10</v></c><c r=\"E2\" t=\"n\"><v>25</v></c><c r=\"F2\"><f>1+1</f><v/></c>"
              "</row>"_s);
        const QString file = write(u"openpyxl.xlsx"_s, book.bytes());
        QList<RunRow> rows;
        const RunReport report = runTable(file, &rows);
        QCOMPARE(report.rows, 1);
        QCOMPARE(report.rowsWithErrors, 1);
        const RowResult &r = rows[0].result;
        // The unknown column's formula is nobody's problem.
        QCOMPARE(messages(r), QStringList{u"zahrady_ha: buňka C2 obsahuje vzorec bez spočtené hodnoty; otevřete a "
                                          "uložte soubor v tabulkovém programu."_s});
        // No figure at all, and not a zero, which would slip into totals as a real amount.
        QVERIFY(!r.figures[broCelkemT]);
        // 10 km at 25 Kč are 250: the transport module has its own inputs and does not wait for
        // the gardens.
        QCOMPARE(r.figures[nakladyDopravaKc], std::optional<kel::Extended>(250));
        QCOMPARE(r.lines, QStringList{u"Ves: Ekonomická rozvaha nákladů na dopravu je: 250."_s});

        // Through the whole batch: the exit code's count and the problem in
        // the results.
        auto source = openTable(file);
        // A source is read once through, so the batch gets a freshly opened one and not the one
        // runTable has used up.
        const RunReport batch = runBatch(*source, file, {});
        QCOMPARE(batch.rowsWithErrors, 1);
        QCOMPARE(batch.problems.size(), 2); // the unknown column's warning first
        // Numbered as in the sheet, where the header is row 1 and the first data row is 2.
        QCOMPARE(batch.problems[1].row, 2);
        QCOMPARE(batch.problems[1].column, u"zahrady_ha"_s);
    }

    void aRowOfOnlyAFormulaIsNoBlankLine()
    {
        Book book;
        // B2 has a formula and no value, so all texts of row 2 are empty, just like those of row
        // 3, which has no cells. The first must be reported and the second skipped, so blankness
        // cannot be judged from the texts alone.
        book.sheet = worksheet(headerRow({u"obec"_s, u"zahrady_ha"_s})
                               + u"<row r=\"2\"><c r=\"B2\"><f>2*1.5</f></c></row><row r=\"3\"/>"_s);
        QList<RunRow> rows;
        const RunReport report = runTable(write(u"only.xlsx"_s, book.bytes()), &rows);
        QCOMPARE(report.rows, 1);
        QCOMPARE(report.rowsWithErrors, 1);
        QCOMPARE(rows[0].input.number, 2);
    }

    void aHeaderCellMustBeText()
    {
        Book book;
        book.sheet = worksheet(u"<row r=\"1\">"_s + inlineCell(u"A1"_s, u"obec"_s)
                               + u"<c r=\"B1\" t=\"str\"><f>\"km\"</f></c></row>"_s);
        const QString file = write(u"head.xlsx"_s, book.bytes());
        // A bad cell in the header stops the whole file with an exception, where in a data row it
        // would be an error of that row: without the heading the column cannot be assigned.
        const QString message = inputErrorOf([&] { runTable(file); });
        QCOMPARE(message, u"Soubor „"_s + file
                              + u"“, list „Obce“, záhlaví: buňka B1 obsahuje vzorec bez spočtené hodnoty; otevřete a "
                                "uložte soubor v tabulkovém programu."_s);
    }

    void dateFormats_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code"); // null for a built-in format
        QTest::addColumn<bool>("date");
        // Built-in formats are known by their id alone, as files do not spell out their codes.
        for (int id : {14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 30, 36, 45, 46, 47, 50, 55, 58})
            QTest::addRow("built-in %d", id) << id << QString() << true;
        // Several of these stand right beside a range of dates: 13 before 14, 23 after 22, 26
        // before 27, 37 after 36, 44 before 45, 48 and 49 between 47 and 50, and 59 after 58. A
        // range one too wide fails here.
        for (int id : {0, 1, 2, 3, 4, 9, 10, 11, 12, 13, 23, 26, 37, 40, 44, 48, 49, 59})
            QTest::addRow("built-in %d", id) << id << QString() << false;
        // A letter d, m, y, h or s makes a date only where it is a placeholder. The false cases
        // have such letters in quotes ("žádná"), after a backslash, after an underscore, or in a
        // bracketed colour ([Red]). Brackets are not simply skipped either: [h] and [mm] are
        // elapsed time and count as dates, while [$-405] is a locale and says nothing.
        const QList<std::pair<QString, bool>> codes{
            {u"d.m.yyyy"_s, true},
            {u"D.M.YYYY"_s, true},
            {u"yyyy\\-mm\\-dd"_s, true}, // LibreOffice's ISO date
            {u"[h]:mm"_s, true},
            {u"[h]"_s, true},
            {u"[mm]"_s, true},
            {u"h:mm:ss"_s, true},
            {u"mm:ss.0"_s, true},
            {u"[$-405]d\\.\\ mmmm\\ yyyy"_s, true},
            {u"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy"_s, true},
            {u"0.00;[Red]\\-0.00;\"žádná\""_s, false},
            {u"General"_s, false},
            {u"0.00"_s, false},
            {u"#,##0\\ \"Kč\""_s, false},
            {u"#,##0\\ [$Kč-405]"_s, false},
            {u"0\" ha\""_s, false},
            {u"0\\ \\m\\²"_s, false},
            {u"0_m"_s, false},
            {u"*-0"_s, false},
            {u"[Red][>=100]0"_s, false},
            {u"0.00E+00"_s, false},
            {u"@"_s, false},
            // A custom code for a built-in id is what the cell shows.
        };
        // Any id without a built-in meaning would do; 164 is the first one that files use for
        // their own codes. The code decides.
        for (const auto &[code, date] : codes)
            QTest::newRow(qPrintable(code)) << 164 << code << date;
        // When both are there the code outweighs the id: 14 alone is a date, 14 with 0.00 is a
        // number.
        QTest::newRow("a date id given a number's code") << 14 << u"0.00"_s << false;
    }

    void dateFormats()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(bool, date);
        // A null code becomes no code at all, which is not the same as an empty one.
        QCOMPARE(isDateFormat(id, code.isNull() ? std::nullopt : std::optional(code)), date);
    }

    void datesAreTheCellsError()
    {
        // Czech Calc made "14.5" a date; Excel's built-in date; a custom
        // date; a time; a cell style's or a conditional format's date is no
        // cell's; an ISO date cell.
        Book book;
        // The styles by position: 0 general, 1 the built-in date 14, 2 the date d.m.yyyy, 3 the
        // time [h]:mm, 4 the number format 2, 5 the custom 0.0 whose id 170 is a date in the
        // conditional format. The s attributes below are these positions.
        book.styles = excelStyles({u"0"_s, u"14"_s, u"164"_s, u"165"_s, u"2"_s, u"170"_s},
                                  u"<numFmt numFmtId=\"164\" formatCode=\"d.m.yyyy\"/>"
                                  "<numFmt numFmtId=\"165\" formatCode=\"[h]:mm\"/>"
                                  "<numFmt numFmtId=\"170\" formatCode=\"0.0\"/>"_s);
        // One case to a row, in column D: rows 7, 8, 9 and 12 are dates or times, rows 10, 11 and
        // 13 are not. In row 13 the cell C13 comes after D13, so its reference decides the column
        // and not its place in the row.
        book.sheet = worksheet(
            headerRow({u"obec"_s, u"zahrady_t_ha"_s, u"scenar"_s, u"zahrady_ha"_s})
            + u"<row r=\"7\">"_s + inlineCell(u"A7"_s, u"Ves"_s)
            + u"<c r=\"B7\"><v>8</v></c><c r=\"D7\" s=\"2\"><v>46521</v></c></row>"
              "<row r=\"8\"><c r=\"B8\"><v>8</v></c><c r=\"D8\" s=\"1\"><v>46521</v></c></row>"
              "<row r=\"9\"><c r=\"B9\"><v>8</v></c><c r=\"D9\" s=\"3\"><v>0.5</v></c></row>"
              "<row r=\"10\"><c r=\"B10\"><v>8</v></c><c r=\"D10\" s=\"4\"><v>14.5</v></c></row>"
              "<row r=\"11\"><c r=\"B11\"><v>8</v></c><c r=\"D11\" s=\"5\"><v>14.5</v></c></row>"
              "<row r=\"12\"><c r=\"B12\"><v>8</v></c><c r=\"D12\" t=\"d\"><v>2027-05-14T00:00:00</v></c></row>"
              "<row r=\"13\"><c r=\"B13\"><v>8</v></c><c r=\"D13\" s=\"99\"><v>1</v></c>"
              "<c r=\"C13\" t=\"s\" s=\"1\"><v>0</v></c></row>"_s);
        book.shared = u"<sst><si><t>varianta</t></si></sst>"_s;
        const QString file = write(u"dates.xlsx"_s, book.bytes());
        QList<RunRow> rows;
        const RunReport report = runTable(file, &rows);
        QCOMPARE(report.rows, 7);
        // Rows 7, 8, 9 and 12.
        QCOMPARE(report.rowsWithErrors, 4);
        const auto dateOf = [](const QString &ref) {
            return u"zahrady_ha: buňka "_s + ref
                   + u" obsahuje datum (nebo čas), ne číslo; zapište do ní číslo znovu, s desetinnou čárkou "
                     "(např. 14,5), a nastavte jí formát Číslo."_s;
        };
        QCOMPARE(messages(rows[0].result), QStringList{dateOf(u"D7"_s)});
        QVERIFY(messages(rows[0].result)[0].contains(u"buňka D7 obsahuje datum"_s));
        // The serial number stays in the record as the file has it. It looks like an ordinary
        // amount, which is why the row has to carry a problem with it.
        QCOMPARE(rows[0].record[3], u"46521"_s);
        QVERIFY(!rows[0].result.figures[broCelkemT]);
        QCOMPARE(messages(rows[1].result), QStringList{dateOf(u"D8"_s)});
        QCOMPARE(messages(rows[2].result), QStringList{dateOf(u"D9"_s)});
        QCOMPARE(rows[3].result.problems.size(), 0);
        QCOMPARE(rows[3].record[3], u"14,5"_s);
        // 14,5 ha at 8 t/ha are 116 t: the same digits as in a date cell, but with a number
        // format, compute normally.
        QCOMPARE(rows[3].result.figures[broCelkemT], std::optional<kel::Extended>(116));
        QCOMPARE(rows[4].result.problems.size(), 0); // the conditional format's id is the custom 0.0
        QCOMPARE(messages(rows[5].result), QStringList{dateOf(u"D12"_s)});
        // A style past the list is no date; a text with a date's style is
        // text.
        QCOMPARE(rows[6].result.problems.size(), 0);
        QCOMPARE(rows[6].input.scenario(), u"varianta"_s);
        // Rows 7 to 12 leave the scenario empty and row 13 has varianta, which makes two totals.
        QCOMPARE(report.totals.size(), 2);
    }

    void aBadScenarioComputesNothing()
    {
        // With its scenario unknown, a row's figures have no total to go to.
        Book book;
        // B2 is a text formula without its value, so the scenario is unknown and not empty. An
        // empty one would be valid, and the row would be counted among the rows without a
        // scenario.
        book.sheet = worksheet(headerRow({u"obec"_s, u"scenar"_s, u"km"_s, u"cena_km_kc"_s})
                               + u"<row r=\"2\">"_s + inlineCell(u"A2"_s, u"Ves"_s)
                               + u"<c r=\"B2\" t=\"str\"><f>X1</f></c><c r=\"C2\"><v>1</v></c><c r=\"D2\"><v>2</v></c>"
                                 "</row>"_s);
        QList<RunRow> rows;
        const RunReport report = runTable(write(u"scenario.xlsx"_s, book.bytes()), &rows);
        QCOMPARE(report.rowsWithErrors, 1);
        QCOMPARE(rows[0].result.problems.size(), 1);
        QCOMPARE(rows[0].result.problems[0].column, u"scenar"_s);
        // Distance and price are both good and would give 2, but the figure is withheld.
        QVERIFY(!rows[0].result.figures[nakladyDopravaKc]);
    }

    void aBadCellHoldsWhileItsTextDoes()
    {
        // The window computes a row again after an edit: the cell edited is
        // the planner's text, the others keep their problems.
        InputRow row;
        row.cells[obec] = u"Ves"_s;
        row.cells[zahrady_ha] = u"46521"_s;
        row.cells[zahrady_t_ha] = u"8"_s;
        row.cells[km] = u""_s;
        // A bad cell remembers its column, the text it had when read, and the message. The problem
        // holds as long as the row's cell still has that text.
        row.badCells.append({zahrady_ha, u"46521"_s, u"buňka D7 obsahuje datum"_s});
        // The remembered text may be empty: an untouched formula cell without a value still
        // matches, so its problem stays.
        row.badCells.append({km, u""_s, u"buňka E7 obsahuje vzorec bez spočtené hodnoty"_s});
        RowEngine engine(u',');
        QCOMPARE(engine.compute(row).problems.size(), 2);
        // The text no longer equals 46521, so the date's problem lapses though its entry is still
        // in badCells; nothing has to be removed after an edit.
        row.cells[zahrady_ha] = u"14,5"_s;
        const RowResult edited = engine.compute(row);
        QCOMPARE(messages(edited), QStringList{u"km: buňka E7 obsahuje vzorec bez spočtené hodnoty"_s});
        // 14,5 times 8, computed from the edited text by the same engine as before.
        QCOMPARE(edited.figures[broCelkemT], std::optional<kel::Extended>(116));
    }

    void stringsAsWritten()
    {
        // Indented XML as a pretty printer leaves it; shared strings with
        // runs, a phonetic run and spaces; inline strings; cells and rows
        // without references; _xHHHH_ escapes.
        Book book;
        // By index: 0 obec; 1 the runs joined to "Horní Ves", without the phonetic text; 2 the
        // text with its outer spaces; 3 the escapes; 4 kod_obce; 5 an empty string. The last still
        // takes up an index; skipping it would leave C5 below pointing at nothing.
        book.shared = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\""_s + mainNs
                      + u"\" count=\"5\" uniqueCount=\"5\">\n"
                        "  <si>\n    <t>obec</t>\n  </si>\n"
                        "  <si>\n    <r>\n      <rPr>\n        <b/>\n      </rPr>\n"
                        "      <t xml:space=\"preserve\">Horní </t>\n    </r>\n"
                        "    <r>\n      <t>Ves</t>\n    </r>\n"
                        "    <rPh sb=\"0\" eb=\"5\">\n      <t>ホルニ</t>\n    </rPh>\n"
                        "    <phoneticPr fontId=\"1\"/>\n  </si>\n"
                        "  <si>\n    <t xml:space=\"preserve\">  dvě mezery a konec </t>\n  </si>\n"
                        "  <si>\n    <t>a_x0041_b_x005F_x0041__x000D__x000A_c</t>\n  </si>\n"
                        "  <si>\n    <t>kod_obce</t>\n  </si>\n"
                        "  <si><t/></si>\n"
                        "</sst>\n"_s;
        book.sharedName = u"strings/shared.xml"_s; // found by its relation
        // Cells without a reference follow the one before them, so the third and fourth cells of
        // row 1 are C1 and D1, and the row without a number is row 2. Row 5 has D5 before C5 and
        // no A5, and still comes out in column order. The index " 2 " has spaces around it and is
        // read as 2.
        book.sheet = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\""_s + mainNs
                     + u"\">\n  <sheetData>\n"
                       "    <row r=\"1\">\n      <c r=\"A1\" t=\"s\">\n        <v>4</v>\n      </c>\n"
                       "      <c r=\"B1\" t=\"s\">\n        <v>0</v>\n      </c>\n"
                       "      <c t=\"inlineStr\">\n        <is>\n          <t>scenar</t>\n        </is>\n      </c>\n"
                       "      <c t=\"inlineStr\"><is><t>x</t></is></c>\n    </row>\n"
                       "    <row>\n"
                       "      <c t=\"inlineStr\">\n        <is>\n          <t>050001</t>\n        </is>\n      </c>\n"
                       "      <c t=\"s\"><v>1</v></c>\n      <c t=\"s\"><v> 2 </v></c>\n"
                       "      <c t=\"inlineStr\"><is><r><t xml:space=\"preserve\"> run </t></r>\n"
                       "        <r><t>two</t></r><rPh><t>x</t></rPh></is></c>\n    </row>\n"
                       "    <row r=\"5\">\n      <c r=\"B5\" t=\"s\"><v>3</v></c>\n"
                       "      <c r=\"D5\" t=\"str\"><f>A1</f><v>_x0031_</v></c>\n"
                       "      <c r=\"C5\" t=\"s\"><v>5</v></c>\n    </row>\n"
                       "  </sheetData>\n</worksheet>\n"_s;
        XlsxSource source(write(u"pretty.xlsx"_s, book.bytes()), Convention::DecimalComma);
        QList<qint64> numbers;
        QCOMPARE(readAll(source, &numbers),
                 (QList<QStringList>{{u"kod_obce"_s, u"obec"_s, u"scenar"_s, u"x"_s},
                                     {u"050001"_s, u"Horní Ves"_s, u"  dvě mezery a konec "_s, u" run two"_s},
                                     {u""_s, u"aAb_x0041_\r\nc"_s, u""_s, u"1"_s}}));
        // The missing rows 3 and 4 are not renumbered: messages have to name the row the planner
        // sees.
        QCOMPARE(numbers, (QList<qint64>{1, 2, 5}));
    }

    void escapes()
    {
        QCOMPARE(decodeXstring(u"a_x0041_b"), u"aAb"_s);
        // The escaped underscore is decoded once and not looked at again. A second pass would make
        // _x0041_ into A and lose the text that was meant.
        QCOMPARE(decodeXstring(u"_x005F_x0041_"), u"_x0041_"_s);
        QCOMPARE(decodeXstring(u"_x005f_"), u"_"_s);
        QCOMPARE(decodeXstring(u"_x000D__x000A_"), u"\r\n"_s);
        QCOMPARE(decodeXstring(u"_x00e9_"), u"é"_s);
        // An escape stands for one UTF-16 unit, so a letter past the BMP takes two of them, and
        // they join into one pair.
        QCOMPARE(decodeXstring(u"_xD83D__xDE00_"), u"😀"_s);
        // Near misses stay as they are: digits that are not hexadecimal, three digits, no closing
        // underscore, no opening one, a capital X. Ordinary texts with underscores, such as column
        // names, must not be altered.
        for (const QString &kept : {u"_xZZZZ_"_s, u"_x004_"_s, u"_x0041"_s, u"x0041_"_s, u"_X0041_"_s})
            QCOMPARE(decodeXstring(kept), kept);
    }

    void aSharedStringHasACellsLimit()
    {
        // The single cell points at string 1. That puts the long text second, so the index in the
        // message can be told from a default of 0.
        const auto book = [](const QString &text) {
            Book b;
            b.sheet = worksheet(u"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>"_s);
            b.shared = u"<sst><si><t>obec</t></si><si><t xml:space=\"preserve\">"_s + text + u"</t></si></sst>"_s;
            return b.bytes();
        };
        // Exactly at the limit. The letter takes two bytes in UTF-8, so a limit counted in bytes
        // would refuse this text.
        XlsxSource fits(write(u"fits.xlsx"_s, book(QString(32767, u'ž'))), Convention::DecimalComma);
        QCOMPARE(readAll(fits), QList<QStringList>{{QString(32767, u'ž')}});
        // Escapes count as the characters they stand for.
        QString escaped;
        for (int i = 0; i < 32767; ++i)
            escaped += u"_x0041_"_s;
        // 32767 escapes of seven characters are 229 369 characters in the file and 32767 once
        // decoded. The limit is therefore on the decoded text, and the raw text may be seven times
        // as long.
        XlsxSource decoded(write(u"escaped.xlsx"_s, book(escaped)), Convention::DecimalComma);
        QCOMPARE(readAll(decoded), QList<QStringList>{{QString(32767, u'A')}});
        const QString file = write(u"long.xlsx"_s, book(QString(32768, u'ž')));
        // Only the construction is inside: shared strings are read before the first row is asked
        // for.
        const QString message = inputErrorOf([&] { XlsxSource source(file, Convention::DecimalComma); });
        QVERIFY2(message.startsWith(u"Soubor „"_s + file + u"“, část xl/sharedStrings.xml, řádek 1: Sdílený text č. 1 "
                                                            "je delší než 32767 znaků"_s),
                 qPrintable(message));
    }

    void aSharedStringBombIsRefusedAtOnce()
    {
        // The audit's file had one shared string of 1000 MB of spaces, a
        // megabyte deflated; the inflation ratio refuses that one at once
        // (aBombPastTheFloorIsRefusedByItsRatio). Below the floor, 200 MB
        // of them are refused after the first 229 369 characters.
        ZipWriter zip;
        zip.begin(u"xl/workbook.xml"_s);
        zip.write("<workbook><sheets><sheet name=\"Obce\"/></sheets></workbook>");
        zip.end();
        zip.begin(u"xl/worksheets/sheet1.xml"_s);
        zip.write("<worksheet><sheetData><row><c t=\"s\"><v>0</v></c></row></sheetData></worksheet>");
        zip.end();
        zip.begin(u"xl/sharedStrings.xml"_s);
        zip.write("<sst><si><t xml:space=\"preserve\">");
        const QByteArray spaces(1 << 20, ' ');
        // 200 MiB are below the 256 MiB floor, so the ratio lets the entry through and the refusal
        // has to come from the length of the string.
        for (int i = 0; i < 200; ++i)
            zip.write(spaces);
        zip.write("</t></si></sst>");
        zip.end();
        const QString file = write(u"bomb.xlsx"_s, zip.finish());
        qInfo() << "bomb fixture:" << QFileInfo(file).size() << "bytes";
        // No row is read; opening the file is enough for the refusal.
        const QString message = inputErrorOf([&] { XlsxSource source(file, Convention::DecimalComma); });
        QVERIFY2(message.contains(u"Sdílený text č. 0 je delší než 32767 znaků, víc tabulkový program do buňky "
                                  "nedovolí"_s),
                 qPrintable(message));
    }

    void longTextsComeThroughWhole()
    {
        // Texts far longer than the runs the parser is given: letters of two
        // and four bytes, references, CR LF (one line break in XML) and CDATA
        // wherever the cuts fall.
        QString xmlText, expected;
        // A repeat is 20 bytes in the file, so the text comes to 800 000 bytes, and 20 does not
        // divide a power of two, so cuts at such sizes fall at different places in the pattern.
        // The result has 280 000 characters: the limit tested on shared strings is not applied to
        // inline texts or formula values.
        for (int i = 0; i < 40000; ++i) {
            xmlText += u"ž&amp;😀\r\n&#233;x"_s;
            expected += u"ž&😀\né"_s + u'x';
        }
        QString cdata;
        // Inside CDATA the < is plain text, and "]]" without a following > does not end the
        // section. A cut right after the brackets must not lose or repeat them.
        for (int i = 0; i < 30000; ++i)
            cdata += u"a < b ]] ž\r\n"_s;
        const QString cdataText = QString(cdata).replace(u"\r\n"_s, u"\n"_s);
        Book book;
        // The three cells carry text by different ways: an inline string, a formula's cached
        // value, and CDATA with a bracket of ordinary text on either side, which checks the joins.
        book.sheet = worksheet(headerRow({u"obec"_s, u"x"_s, u"y"_s}) + u"<row r=\"2\">"_s
                               + inlineCell(u"A2"_s, xmlText) + u"<c r=\"B2\" t=\"str\"><f>A2</f><v>"_s + xmlText
                               + u"</v></c><c r=\"C2\" t=\"inlineStr\"><is><t>[<![CDATA["_s + cdata
                               + u"]]>]</t></is></c></row>"_s);
        XlsxSource source(write(u"longtexts.xlsx"_s, book.bytes()), Convention::DecimalComma);
        const QList<QStringList> records = readAll(source);
        QCOMPARE(records.size(), 2);
        QVERIFY(records[1][0] == expected);
        QVERIFY(records[1][1] == expected);
        QVERIFY(records[1][2] == u'[' + cdataText + u']');
    }

    void longCommentsAndInstructionsAreShortened()
    {
        // Words no reader uses, 180 MB of them (under the floor below which
        // any ratio reads), read in the time the archive takes to inflate.
        ZipWriter zip;
        zip.begin(u"xl/workbook.xml"_s);
        zip.write("<workbook><sheets><sheet name=\"Obce\"/></sheets></workbook>");
        zip.end();
        zip.begin(u"xl/worksheets/sheet1.xml"_s);
        // The processing instruction stands before the root element and the comment further on
        // between two rows, so both places are covered. Together they are 180 MiB inside one part.
        zip.write("<?xml version=\"1.0\"?><?pi ");
        const QByteArray words(1 << 20, 'w');
        for (int i = 0; i < 60; ++i)
            zip.write(words);
        zip.write("?><worksheet><sheetData><row><c t=\"inlineStr\"><is><t>obec</t></is></c></row><!--");
        for (int i = 0; i < 120; ++i)
            zip.write(words);
        zip.write("--><row><c t=\"inlineStr\"><is><t>Ves</t></is></c></row></sheetData></worksheet>");
        zip.end();
        const QString file = write(u"comments.xlsx"_s, zip.finish());
        XlsxSource source(file, Convention::DecimalComma);
        // Both rows arrive whole, so the markup after each long stretch was picked up at the right
        // byte.
        QCOMPARE(readAll(source), (QList<QStringList>{{u"obec"_s}, {u"Ves"_s}}));
    }

    void partsNoSpreadsheetWrites_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QString>("message");
        // The attribute alone is 2 097 152 characters. A tag cannot be handed on until its end is
        // found, so its length needs a bound of its own.
        QTest::newRow("a tag of 2 MB")
            << (u"<worksheet><sheetData><row r=\"1\" x=\""_s + QString(2 << 20, u'a') + u"\"/></sheetData></worksheet>"_s)
                   .toUtf8()
            << u"část xl/worksheets/sheet1.xml, řádek 1: obsahuje značku delší než 1 MB"_s;
        QTest::newRow("nested 300 deep")
            << (u"<worksheet>\n<sheetData>\n"_s + QString(u"<x>"_s).repeated(300) + QString(u"</x>"_s).repeated(300)
                + u"</sheetData></worksheet>"_s)
                   .toUtf8()
            << u"řádek 3: má prvky vnořené hlouběji než 256 úrovní"_s;
        // The length is given because the bytes contain zeros, at which the array would otherwise
        // end: two bytes of mark and four characters of two bytes each.
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE<\0w\0/\0>\0", 10)
                                << u"část je v kódování UTF-16, které tabulkové programy nepíší"_s;
        QTest::newRow("a DTD of 100 MB")
            << "<?xml version=\"1.0\"?>\n<!DOCTYPE w [<!ENTITY a \"" + QByteArray(100 << 20, 'a')
                   + "\">]><worksheet/>"
            << u"řádek 2: obsahuje definici typu dokumentu (DTD)"_s;
    }

    void partsNoSpreadsheetWrites()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QString, message);
        ZipWriter zip;
        zip.begin(u"xl/workbook.xml"_s);
        zip.write("<workbook><sheets><sheet name=\"Obce\"/></sheets></workbook>");
        zip.end();
        zip.begin(u"xl/worksheets/sheet1.xml"_s);
        zip.write(sheet);
        zip.end();
        const QString file = write(u"odd.xlsx"_s, zip.finish());
        const QString got = inputErrorOf([&] {
            XlsxSource source(file, Convention::DecimalComma);
            readAll(source);
        });
        // Checked in two pieces: the message has to begin with the file, and the expected words,
        // some with the part's name and some with the line alone, may follow anywhere.
        QVERIFY2(got.startsWith(u"Soubor „"_s + file + u"“"_s) && got.contains(message), qPrintable(got));
    }

    void aRowHasAtMostASheetsColumns()
    {
        QString cells;
        // Up to and including 16384, which makes 16385 cells, one more than the columns A to XFD
        // of a sheet. The cells are empty and have no references, so they are counted by position.
        for (int i = 0; i <= 16384; ++i)
            cells += u"<c/>"_s;
        // Only the sheet is given; the other members keep their defaults, so the book has no
        // shared strings or styles.
        const QString file =
            write(u"wide.xlsx"_s, Book{worksheet(headerRow({u"obec"_s}) + u"<row>"_s + cells + u"</row>"_s)}.bytes());
        const QString message = inputErrorOf([&] {
            XlsxSource source(file, Convention::DecimalComma);
            readAll(source);
        });
        QVERIFY2(message.contains(u"řádek 2 má víc než 16384 buněk"_s), qPrintable(message));
    }

    // --- CSV ----------------------------------------------------------------

    void csvInUtf16_data()
    {
        QTest::addColumn<bool>("littleEndian");
        QTest::newRow("little endian (Excel's Unicode text)") << true;
        QTest::newRow("big endian") << false;
    }

    void csvInUtf16()
    {
        QFETCH(bool, littleEndian);
        // Excel's "Unicode text": tabs, CR LF, a letter past the BMP.
        const QString text = u"obec\tzahrady_ha\tzahrady_t_ha\r\nŽďár 😀\t\"1,5\"\t8\r\nLhota\t2\t8\r\n"_s;
        QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        // Goes through UTF-16 units and not letters, so the emoji is written as its two
        // surrogates, each in the chosen byte order.
        for (QChar c : text) {
            const char16_t u = c.unicode();
            const char lo = char(u & 0xFF), hi = char(u >> 8);
            bytes += littleEndian ? QByteArray{&lo, 1} + QByteArray{&hi, 1} : QByteArray{&hi, 1} + QByteArray{&lo, 1};
        }
        const QString file = write(u"unicode.txt"_s, bytes);
        // Whatever encoding is asked for: the mark tells.
        for (const std::optional<CsvEncoding> asked :
             {std::optional<CsvEncoding>(), std::optional(CsvEncoding::Windows1250)}) {
            CsvSource source(file, asked);
            // Whether the file is UTF-16 is asked separately: encoding() gives Utf8 for such a
            // file, even where Windows-1250 was asked for.
            QVERIFY(source.isUtf16());
            QCOMPARE(source.encoding(), CsvEncoding::Utf8);
            QCOMPARE(source.separator(), QChar(u'\t'));
            QCOMPARE(readAll(source), (QList<QStringList>{{u"obec"_s, u"zahrady_ha"_s, u"zahrady_t_ha"_s},
                                                          {u"Žďár 😀"_s, u"1,5"_s, u"8"_s},
                                                          {u"Lhota"_s, u"2"_s, u"8"_s}}));
        }
        QList<RunRow> rows;
        const RunReport report = runTable(file, &rows);
        QCOMPARE(report.rowsWithErrors, 0);
        // 1,5 ha at 8 t/ha are 12 t. The quotes are gone and the comma is read as decimal, since
        // the cells are separated by tabs.
        QCOMPARE(rows[0].result.figures[broCelkemT], std::optional<kel::Extended>(12));
    }

    void csvInUtf16AcrossChunks()
    {
        // After the mark, chunks of 1 MiB: a surrogate pair and a CR LF cut
        // by their ends, and a lone surrogate after them on its line.
        const auto le = [](const QString &s) {
            QByteArray b;
            for (QChar c : s) {
                b += char(c.unicode() & 0xFF);
                b += char(c.unicode() >> 8);
            }
            return b;
        };
        QByteArray bytes = "\xFF\xFE" + le(u"obec\n"_s);
        QString filler;
        // The mark and the first line take 12 bytes. The filler grows until just one unit is free
        // before the chunk's end: 524 282 letters for a chunk of 1 MiB after the mark.
        while (bytes.size() + 2 * filler.size() + 2 < 2 + chunk)
            filler += u'x';
        bytes += le(filler);
        bytes += le(u"\r"_s); // the CR ends the first chunk
        QCOMPARE(bytes.size(), 2 + chunk);
        // The LF is the first unit of the second chunk. Taken for a break of its own it would add
        // an empty line and shift the numbers of those after it.
        bytes += le(u"\n😀\nb\n"_s);
        CsvSource good(write(u"u16.csv"_s, bytes));
        QCOMPARE(readAll(good), (QList<QStringList>{{u"obec"_s}, {filler}, {u"😀"_s}, {u"b"_s}}));
        // A pair cut by the chunk's end.
        const QByteArray pair = bytes.left(2 + chunk - 2) + le(u"😀"_s) + le(u"\nc\n"_s);
        // The CR is replaced by the first half of the emoji, so the chunk ends inside the pair and
        // the second half opens the next one. Decoding the chunks separately would find two lone
        // surrogates.
        CsvSource cut(write(u"u16-pair.csv"_s, pair));
        const QList<QStringList> records = readAll(cut);
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[1], QStringList{filler + u"😀"_s});
        QCOMPARE(records[2], QStringList{u"c"_s});
        // A lone low surrogate on line 4.
        const QByteArray badBytes = bytes + QByteArray("\x00\xDE\n\x00", 4);
        // The stray unit follows four complete lines: obec, the filler, the emoji and b. A reader
        // that counted the cut CR LF twice would report a line too many.
        const QString file = write(u"u16-bad.csv"_s, badBytes);
        const QString message = inputErrorOf([&] {
            CsvSource source(file);
            readAll(source);
        });
        // Positions in the message count bytes from 1 and include the mark, so the first byte
        // after bytes.size() good ones is bytes.size() + 1.
        QCOMPARE(message, u"Soubor „"_s + file + u"“, řádek 5: text není v kódování UTF-16 (bajt na pozici "_s
                              + QString::number(bytes.size() + 1) + u")."_s);
        // An odd byte at the end.
        const QString odd = write(u"u16-odd.csv"_s, bytes + "x");
        // One byte more leaves half a unit at the end of the file, which is reported apart from a
        // bad character: such a file is cut short, not wrongly encoded.
        QVERIFY(inputErrorOf([&] {
                    CsvSource source(odd);
                    readAll(source);
                }).contains(u"řádek 5: soubor v kódování UTF-16 končí uprostřed znaku"_s));
    }

    void nearlyUtf8IsRefusedWhereItIsBad()
    {
        // UTF-8 but for one byte: read as the code page every letter would
        // change without a word; refused at the byte instead.
        const QByteArray bytes = "obec;km\n\xC5\xBD\xC4\x8F\xC3\xA1r;1\nBrno\xE8;2\nLhota;3\n";
        const QString file = write(u"nearly.csv"_s, bytes);
        const QString message = inputErrorOf([&] { runTable(file); });
        QCOMPARE(message, u"Soubor „"_s + file
                              + u"“, řádek 3: text není v kódování UTF-8 (bajt 0xE8 na pozici 23); jinde je soubor "
                                "v UTF-8, toto místo je poškozené. Opravte ho, nebo tabulku uložte znovu jako CSV v "
                                "kódování UTF-8."_s);
        // Windows-1250 with a pair that is valid UTF-8 by chance ("Úž")
        // stays Windows-1250.
        CsvSource cp(write(u"cp1250.csv"_s, "obec\n\xDA\x9Eice\n\x8E\xEF\xE1r\n"));
        // The pair DA 9E is good UTF-8, but 8E cannot begin a character. In the file above good
        // sequences outnumber the one bad byte; here they do not, and the code page is the better
        // reading.
        QCOMPARE(cp.encoding(), CsvEncoding::Windows1250);
        QCOMPARE(readAll(cp), (QList<QStringList>{{u"obec"_s}, {u"Úžice"_s}, {u"Žďár"_s}}));
    }

    void csvLinesAcrossChunks_data()
    {
        // Line breaks at the end of the first 1 MiB chunk, a bad byte after
        // them in the next: the error's line is the byte's.
        QTest::addColumn<QByteArray>("breakBytes"); // the break; its first byte ends the chunk
        // When set, the break lies inside a quoted cell, where it is text and does not end the
        // record, but still counts as a line of the file.
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("encoding");
        const int utf8 = int(CsvEncoding::Utf8), cp = int(CsvEncoding::Windows1250);
        for (const int e : {utf8, cp}) {
            // A byte bad in the encoding at hand: E8 opens a UTF-8 sequence that the following LF
            // cannot continue, and 81 has no letter in Windows-1250.
            const QByteArray bad = e == utf8 ? "\xE8" : "\x81";
            const QByteArray suffix = e == utf8 ? " (UTF-8)" : " (Windows-1250)";
            QTest::newRow("LF" + suffix) << QByteArray("\n") << false << "a\nb" + bad << e;
            QTest::newRow("CR" + suffix) << QByteArray("\r") << false << "a\rb" + bad << e;
            QTest::newRow("CR LF" + suffix) << QByteArray("\r\n") << false << "a\r\nb" + bad << e;
            // The hardest place for a CR: when the chunk ends the reader cannot yet know whether
            // an LF follows, and the next byte is the bad one. The break has to be counted before
            // the error is reported.
            QTest::newRow("CR, the bad byte next" + suffix) << QByteArray("\r") << false << bad << e;
            QTest::newRow("CR LF, the bad byte next" + suffix) << QByteArray("\r\n") << false << bad << e;
            QTest::newRow("quoted LF" + suffix) << QByteArray("\n") << true << "a\"\nb" + bad << e;
            QTest::newRow("quoted CR" + suffix) << QByteArray("\r") << true << "a\"\nb" + bad << e;
            QTest::newRow("quoted CR LF" + suffix) << QByteArray("\r\n") << true << "a\"\r\nb" + bad << e;
            // The quote is still open at the bad byte, so the error comes in the middle of a cell
            // and its line cannot be taken from the start of the record.
            QTest::newRow("quoted CR LF, the bad byte next" + suffix) << QByteArray("\r\n") << true << bad << e;
        }
    }

    void csvLinesAcrossChunks()
    {
        QFETCH(QByteArray, breakBytes);
        QFETCH(bool, quoted);
        QFETCH(QByteArray, after);
        QFETCH(int, encoding);
        QByteArray bytes = "obec\n";
        // A mixture of the three kinds of break, so a reader that miscounts any of them in the
        // first chunk is off by many lines and not by one.
        for (int i = 0; bytes.size() < chunk - 100; ++i)
            bytes += i % 3 ? "x\n" : i % 2 ? "y\r\n" : "z\r";
        bytes += quoted ? "\"" : "";
        // Fills the line up to the last byte of the chunk, where the break then begins; of a CR LF
        // the LF falls into the next chunk.
        while (bytes.size() < chunk - 1)
            bytes += 'w';
        bytes += breakBytes;
        QCOMPARE(bytes.at(chunk - 1), breakBytes.at(0));
        bytes += after + "\n";
        // The rows' texts all end in the bad byte and one LF was added after it, so it is the last
        // but one.
        const qsizetype badAt = bytes.size() - 2;
        // The expected line is counted over the whole file at once, with no chunks, and so does
        // not share the reader's way of counting.
        const qint64 line = lineOfByte(bytes, badAt);
        const QString file = write(u"lines.csv"_s, bytes);
        // Told the encoding, the reader reads no byte ahead: its chunks
        // start at the file's first byte.
        const QString message = inputErrorOf([&] {
            CsvSource source(file, CsvEncoding(encoding));
            readAll(source);
        });
        QVERIFY2(message.startsWith(u"Soubor „"_s + file + u"“, řádek "_s + QString::number(line) + u": "_s),
                 qPrintable(message + u" (expected line "_s + QString::number(line) + u")"_s));
    }

    void csvQuoteLinesAcrossChunks()
    {
        // A quoted CR LF cut by the chunk's end is one line: the quote that
        // never closes starts and the file ends where they are.
        QByteArray bytes = "obec\n";
        while (bytes.size() < chunk - 10)
            bytes += "x\n";
        bytes += "\"";
        while (bytes.size() < chunk - 1)
            bytes += 'w';
        bytes += "\r\nend\"\n\"never\nclosed\n";
        // The last quote in the file is the one never closed. The end is the line after the final
        // LF, two further on than the quote: one for the break after "never", one for the break
        // after "closed". The cut CR LF comes before both, so counting it twice would shift both
        // numbers.
        const qint64 open = lineOfByte(bytes, bytes.lastIndexOf('"')), end = lineOfByte(bytes, bytes.size());
        const QString file = write(u"quotes.csv"_s, bytes);
        const QString message = inputErrorOf([&] {
            CsvSource source(file);
            readAll(source);
        });
        QCOMPARE(message, u"Soubor „"_s + file + u"“, řádek "_s + QString::number(end)
                              + u": soubor končí uvnitř uvozovek, které začínají na řádku "_s + QString::number(open)
                              + u"; není zkrácený?"_s);
    }

    void csvRowNumbersAcrossChunks()
    {
        // Records on both sides of CR LF and quoted breaks cut by a chunk:
        // each record once, whole.
        for (const QByteArray &brk : {QByteArray("\r\n"), QByteArray("\r"), QByteArray("\n")}) {
            // The heading ends in LF whichever break is tried, so the rest of the file may differ
            // from its first line.
            QByteArray bytes = "obec;km\n";
            qsizetype rows = 0;
            while (bytes.size() < chunk - 20) {
                bytes += "a;1" + brk;
                ++rows;
            }
            // Opens a quoted cell and fills it up to the chunk's last byte, so the first byte of
            // the break inside the quotes ends the chunk.
            bytes += "\"q";
            while (bytes.size() < chunk - 1)
                bytes += 'w';
            bytes += brk + "x\";2" + brk + "z;3" + brk;
            CsvSource source(write(u"rows.csv"_s, bytes));
            const QList<QStringList> records = readAll(source);
            // The heading, the short rows, the record with the cut break and the last one. A
            // record split at the boundary or delivered twice would change the count.
            QCOMPARE(records.size(), rows + 3);
            QCOMPARE(records[rows + 1][1], u"2"_s);
            // Within quotes the break is kept as written, be it CR LF, CR or LF. It is not made
            // into one LF as XML does with its text.
            QVERIFY(records[rows + 1][0].endsWith(QString::fromLatin1(brk + "x")));
            QCOMPARE(records.back(), (QStringList{u"z"_s, u"3"_s}));
        }
    }

    void commaSeparatedDecimalCommas()
    {
        // The same advice is expected after two different problems below, and must be missing
        // where the separator is a semicolon.
        const QString hint = u"Tabulka má jako oddělovač čárku, takže čísla s desetinnou čárkou v ní nejdou oddělit — "
                             "uložte ji se středníkem, nebo uzavřete čísla do uvozovek a spusťte kelvora-davka s "
                             "volbou --desetinna-carka."_s;
        // Quoted: the number fails under the decimal point, and says why.
        const QString quoted = write(u"quoted.csv"_s, "obec,zahrady_ha,zahrady_t_ha\nVes,\"58,8\",8\nLhota,2.5,8\n");
        QList<RunRow> rows;
        RunReport report = runTable(quoted, &rows);
        QCOMPARE(report.rowsWithErrors, 1);
        QCOMPARE(messages(rows[0].result),
                 QStringList{u"zahrady_ha: „58,8“ není platné číslo: desetinným oddělovačem je v této tabulce „.“. "_s + hint});
        // In the same table 2.5 is a good number: a comma between cells makes the point the
        // decimal separator.
        QCOMPARE(rows[1].result.problems.size(), 0);
        // With the option, it computes.
        rows.clear();
        // Given the convention, the same file reads 58,8 as a number, and 58,8 times 8 are 470,4.
        // The quotes kept it in one cell.
        report = runTable(quoted, &rows, Convention::DecimalComma);
        QCOMPARE(rows[0].result.problems.size(), 0);
        QCOMPARE(rows[0].result.lines, QStringList{u"Ves: Množství BRO je: 470,4 tun."_s});
        // Not quoted, the number is two cells: the row's warning says why.
        rows.clear();
        report = runTable(write(u"split.csv"_s, "obec,zahrady_ha,zahrady_t_ha\nVes,58,8,8\n"), &rows);
        // The row splits into Ves, 58, 8 and 8 under three headings. The two amounts read as 58
        // and 8, both valid numbers, so this warning about the surplus cell is the only sign that
        // something went wrong.
        QCOMPARE(messages(rows[0].result),
                 QStringList{u"Řádek má víc buněk než záhlaví; ty navíc se nepoužijí. "_s + hint});
        // A semicolon table has no such problem, nor such words.
        rows.clear();
        // With semicolons the comma is the decimal separator, so it is the point that fails, and
        // the message ends without the advice.
        runTable(write(u"semicolon.csv"_s, "obec;zahrady_ha;zahrady_t_ha\nVes;58.8;8\n"), &rows);
        QCOMPARE(messages(rows[0].result), QStringList{u"zahrady_ha: „58.8“ není platné číslo: desetinným oddělovačem je v této tabulce „,“."_s});
    }
};

// The include after this brings in the code moc generates for the class. It is needed because a
// class with Q_OBJECT is defined here in a source file and not in a header.
KEL_TEST_GUILESS_MAIN(BatchReaders)
#include "tst_readers.moc"
