/*
 * Opens a planner's table as a source of rows and saves it back as CSV or as a workbook. openTable
 * notes the form it found in a TableOrigin, and saveTable relies on that record to write the same
 * form again. A table that came from a workbook and goes to one is not built anew: the archive is
 * copied entry by entry and only the edited cells are replaced in the sheet's raw XML, so that
 * styles and other sheets stay. The content is whole in memory before writeFileAtomically is
 * called, which turns a failed save into an InputError.
 */
#include "batch/io/tables.h"

#include "batch/engine/inputerror.h"
#include "batch/engine/reasons.h"
#include "batch/io/csvwriter.h"
#include "batch/io/output.h"
#include "batch/io/xlsxinput.h"
#include "batch/io/xlsxwriter.h"
#include "common/failure.h"
#include "files/filereplace.h"
#include "batch/io/xml.h"
#include "common/win1250.h"
#include "files/resultsfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cstring>
#include <limits>
#include <map>

namespace kel::batch {

// The suffix is given without its dot and is what follows the last one in the file's name:
// "plan.2.XLSX" matches u"xlsx".
bool hasSuffix(const QString &path, QStringView suffix)
{
    return QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0;
}

namespace {

// The byte-order mark and the line end of a CSV, for a save that gives the
// planner's file back in its own form: the first line break outside quotes
// tells the line end (CR LF where none is found, as the program writes).
void readCsvForm(const QString &path, TableOrigin &origin)
{
    // A file that cannot be opened leaves the form as TableOrigin has it by default; no error is
    // raised for it here.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The first megabyte is enough to look at. The bytes can be scanned undecoded, because quotes
    // and line breaks are the same single bytes in UTF-8 and in Windows-1250.
    const QByteArray start = file.read(1 << 20);
    origin.bom = start.startsWith("\xEF\xBB\xBF");
    bool quoted = false;
    for (qsizetype i = 0; i < start.size(); ++i) {
        const char c = start[i];
        if (c == '"') {
            // A doubled quote inside a field flips this twice and so leaves it as it was: in
            // "a""b" the state after the fourth quote is again outside.
            quoted = !quoted;
        } else if (!quoted && c == '\n') {
            origin.lineEnd = QStringLiteral("\n");
            return;
        } else if (!quoted && c == '\r') {
            // A CR that is the very last byte read has no neighbour to tell by, and counts as half
            // of a CR LF.
            const bool alone = i + 1 < start.size() && start[i + 1] != '\n';
            origin.lineEnd = alone ? QStringLiteral("\r") : QStringLiteral("\r\n");
            return;
        }
    }
}

} // namespace

// A convention or encoding given by the caller goes before what the file suggests. Without one, a
// workbook is read with the decimal comma, while a CSV is asked afterwards what its source settled
// on. The origin is filled only at the end, so a table that fails to open leaves the caller's
// record untouched.
std::unique_ptr<TableSource> openTable(const QString &path, std::optional<Convention> convention,
                                       std::optional<CsvEncoding> encoding, TableOrigin *origin)
{
    if (path != standardInputName && !QFileInfo::exists(path))
        throw InputError(QStringLiteral("Soubor „") + path + QStringLiteral("“ neexistuje."));
    TableOrigin found;
    found.path = path;
    std::unique_ptr<TableSource> source;
    if (hasSuffix(path, u"xlsx")) {
        found.format = TableOrigin::Xlsx;
        found.convention = convention.value_or(Convention::DecimalComma);
        source = std::make_unique<XlsxSource>(path, found.convention);
    } else {
        auto csv = std::make_unique<CsvSource>(path, encoding, convention);
        found.format = TableOrigin::Csv;
        found.encoding = csv->encoding();
        found.csvSeparator = csv->separator();
        found.convention = csv->convention();
        // Only a saved file is read a second time for its form: a pipe's
        // bytes are gone, and only a window, which opens files, saves back.
        if (origin && QFileInfo(path).isFile())
            readCsvForm(path, found);
        source = std::move(csv);
    }
    if (origin)
        *origin = found;
    return source;
}

namespace {

// A table's text that goes back into a workbook as a number: the results'
// rule, without an exponent, so that the text a planner saved comes back
// as he typed it (a code such as "050001" stays text). The digits as a
// workbook holds them, or a null string for a text.
QString workbookNumber(const QString &text, Convention convention)
{
    // With a decimal comma "12,5" becomes "12.5", since a workbook's XML holds numbers with a
    // point whatever the planner's convention is. Callers tell a text by isNull, not by isEmpty.
    const QChar decimal = separatorOf(convention);
    if (!readsAsNumber(text, decimal, false))
        return {};
    QString v = text;
    v.replace(decimal, u'.');
    return v;
}

// A new workbook with one sheet, for a table that did not come from one. The sheet is named
// "Obce", the name tableSheetPart looks for first. The header is written as texts, while each cell
// of a record is tried as a number by the origin's convention. The sheet has to be ended before
// the workbook's other parts are written into the same archive.
QByteArray workbookBytes(const TableOrigin &origin, const QStringList &header, qsizetype records,
                         const std::function<const QStringList &(qsizetype)> &record)
{
    ZipWriter zip;
    SheetWriter sheet(zip, 1, {QStringLiteral("Obce"), {}});
    sheet.texts(header);
    ResultRow cells;
    for (qsizetype r = 0; r < records; ++r) {
        cells.clear();
        for (const QString &c : record(r)) {
            const QString number = workbookNumber(c, origin.convention);
            if (!number.isNull())
                cells.append({number, true});
            else
                cells.append({c, false});
        }
        sheet.row(cells);
    }
    sheet.end();
    writeWorkbookParts(zip, {QStringLiteral("Obce")});
    return zip.finish();
}

// --- the workbook the table came from, with its edits -----------------------

[[noreturn]] void workbookFails(const QString &path, const QString &what)
{
    // It never returns, which the callers rely on: nextTag, for one, ends in this call with no
    // value after it.
    throw InputError(QStringLiteral("Sešit „") + path + QStringLiteral("“ nelze uložit: ") + what);
}

// The part of the sheet the reader reads: "Obce", else the first.
QString tableSheetPart(ZipReader &zip, const QString &path)
{
    // Runs through one XML part and hands each start element to the callback. A document type or
    // an entity reference stops the save, as does malformed XML, so no part is used half read.
    const auto parse = [&](const QString &part, const std::function<void(QXmlStreamReader &)> &element) {
        QXmlStreamReader xml(zip.readAll(part));
        while (!xml.atEnd()) {
            const auto t = xml.readNext();
            if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference)
                workbookFails(path, QStringLiteral("část ") + part + QStringLiteral(" obsahuje definici typu dokumentu."));
            if (t == QXmlStreamReader::StartElement)
                element(xml);
        }
        if (xml.hasError())
            workbookFails(path, QStringLiteral("část ") + part + QStringLiteral(": ") + xml.errorString());
    };
    QString chosenId;
    bool found = false, named = false;
    parse(QStringLiteral("xl/workbook.xml"), [&](QXmlStreamReader &xml) {
        // The first sheet is taken provisionally and gives way to one named "Obce"; after that,
        // named shuts out the rest. With the sheets "Data" and "Obce" the id is first that of
        // "Data", then that of "Obce".
        if (xml.name() != u"sheet" || named)
            return;
        QString id;
        // The id is compared by its local name, so the prefix a workbook binds to the
        // relationships namespace does not matter; "sheetId" is another name and is not mistaken
        // for it.
        for (const QXmlStreamAttribute &a : xml.attributes())
            if (a.name() == u"id")
                id = a.value().toString();
        const bool isObce = xml.attributes().value(QStringLiteral("name")) == u"Obce";
        if (!found || isObce) {
            chosenId = id;
            found = true;
            named = isObce;
        }
    });
    QString part;
    const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (zip.has(rels))
        parse(rels, [&](QXmlStreamReader &xml) {
            if (xml.name() == u"Relationship" && xml.attributes().value(QStringLiteral("Id")) == chosenId)
                part = resolvePartTarget(xml.attributes().value(QStringLiteral("Target")).toString());
        });
    // Without a relationship for the id, the customary name of the first sheet is tried, and the
    // save fails if the archive lacks that too.
    if (part.isEmpty())
        part = QStringLiteral("xl/worksheets/sheet1.xml");
    if (!zip.has(part))
        workbookFails(path, QStringLiteral("v archivu chybí list ") + part + u'.');
    return part;
}

// One tag of the sheet's XML, where it is in the bytes.
struct Tag {
    // Other stands for comments, CDATA and processing instructions, which are stepped over whole,
    // so that a "<row" written inside one is not taken for a tag.
    enum Kind { Start, End, Empty, Other };
    Kind kind = Other;
    qsizetype start = 0, end = 0; // end: just after its ">"
    QByteArray prefix, name;      // "x:" and "row" of <x:row>
};

// The next tag at or after from; false at the end of the bytes.
bool nextTag(const QByteArray &xml, qsizetype from, Tag &tag, const QString &path)
{
    // The scan works on bytes instead of a parser's events because patchedSheet needs exact
    // positions to copy all it does not change. Looking for a bare "<" is enough: well-formed XML
    // has it escaped in texts and attribute values, and the sections that may hold it are skipped
    // whole.
    const qsizetype open = xml.indexOf('<', from);
    if (open < 0)
        return false;
    tag = Tag();
    tag.start = open;
    const auto skipTo = [&](const char *close) {
        const qsizetype at = xml.indexOf(close, open);
        if (at < 0)
            workbookFails(path, QStringLiteral("list je zkrácený."));
        tag.end = at + qsizetype(std::strlen(close));
        return true;
    };
    const QByteArrayView rest = QByteArrayView(xml).sliced(open);
    if (rest.startsWith("<!--"))
        return skipTo("-->");
    if (rest.startsWith("<![CDATA["))
        return skipTo("]]>");
    if (rest.startsWith("<?"))
        return skipTo("?>");
    if (rest.startsWith("<!"))
        workbookFails(path, QStringLiteral("list obsahuje definici typu dokumentu (DTD)."));
    qsizetype i = open + 1;
    tag.kind = Tag::Start;
    if (i < xml.size() && xml[i] == '/') {
        tag.kind = Tag::End;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < xml.size() && !std::strchr(" \t\r\n/>", xml[i]))
        ++i;
    const QByteArray qualified = xml.mid(nameStart, i - nameStart);
    const qsizetype colon = qualified.indexOf(':');
    tag.prefix = colon < 0 ? QByteArray() : qualified.left(colon + 1);
    tag.name = qualified.mid(colon + 1);
    // A ">" may stand unescaped inside an attribute's value, so only one outside quotes ends the
    // tag. A "/" just before it makes the tag Empty: <c r="B7"/> has no end tag to wait for.
    char quote = 0;
    for (; i < xml.size(); ++i) {
        const char c = xml[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            tag.end = i + 1;
            if (tag.kind == Tag::Start && xml[i - 1] == '/')
                tag.kind = Tag::Empty;
            return true;
        }
    }
    workbookFails(path, QStringLiteral("list je zkrácený."));
}

// A start tag's attributes as they are written: name and the raw text
// name="value", in their order.
QList<std::pair<QByteArray, QByteArray>> attributesOf(const QByteArray &xml, const Tag &tag)
{
    QList<std::pair<QByteArray, QByteArray>> list;
    qsizetype i = tag.start + 1 + tag.prefix.size() + tag.name.size();
    // Stops at the tag's closing ">" or "/>", so that the slash of an empty tag is not read as a
    // name.
    const qsizetype stop = tag.end - (tag.kind == Tag::Empty ? 2 : 1);
    while (i < stop) {
        while (i < stop && std::strchr(" \t\r\n", xml[i]))
            ++i;
        const qsizetype nameStart = i;
        while (i < stop && xml[i] != '=' && !std::strchr(" \t\r\n", xml[i]))
            ++i;
        const QByteArray name = xml.mid(nameStart, i - nameStart);
        while (i < stop && xml[i] != '"' && xml[i] != '\'')
            ++i;
        if (i >= stop)
            break;
        const char quote = xml[i];
        const qsizetype close = xml.indexOf(quote, i + 1);
        if (close < 0 || close >= stop + 1)
            break;
        list.append({name, xml.mid(nameStart, close + 1 - nameStart)});
        i = close + 1;
    }
    return list;
}

// The value as written between its quotes, with entities left as they are; empty both for a
// missing attribute and for an empty one. For r="B7" the opening quote is at 2 and the length 6,
// so 6 - 2 - 2 = 2 characters are taken from 3 on.
QByteArray attributeValue(const QList<std::pair<QByteArray, QByteArray>> &attributes, QByteArrayView name)
{
    for (const auto &[n, raw] : attributes)
        if (n == name) {
            const qsizetype open = raw.indexOf('=') + 1;
            const qsizetype q = raw.indexOf(raw.back(), open);
            return raw.mid(q + 1, raw.size() - q - 2);
        }
    return {};
}

using RowEdits = std::map<int, QString>;
using SheetEdits = std::map<qint64, RowEdits>;

// What the cell held before its edit decides what the new text becomes.
enum class CellKind { Text, Number, Empty };

// A cell's element with its new text: the attributes it had (its style
// above all) but its type, and its kind where the text allows.
QByteArray cellXml(const QByteArray &prefix, const QByteArray &attributes, CellKind kind, const QString &text,
                   Convention convention)
{
    // The attributes come with a leading space each, so they follow the element's name directly.
    // An emptied cell stays as an element without content, which keeps its style.
    QByteArray c = '<' + prefix + "c" + attributes;
    if (text.isEmpty())
        return c + "/>";
    // A cell that held text keeps holding text even if the new one looks like a number. With a
    // decimal comma, "12,5" typed over a number becomes <v>12.5</v>, but typed over a text it
    // becomes an inline string "12,5".
    if (kind != CellKind::Text) {
        const QString number = workbookNumber(text, convention);
        if (!number.isNull())
            return c + "><" + prefix + "v>" + number.toUtf8() + "</" + prefix + "v></" + prefix + "c>";
    }
    // Spaces at either end and line breaks could be lost when the workbook is read unless the
    // element asks for them to be kept. The empty text has returned above, so front and back have
    // a character to look at.
    const bool keepSpace = text.front().isSpace() || text.back().isSpace() || text.contains(u'\n');
    return c + " t=\"inlineStr\"><" + prefix + "is><" + prefix + "t"
           + (keepSpace ? QByteArrayLiteral(" xml:space=\"preserve\"") : QByteArray()) + '>'
           + xmlEscaped(text).toUtf8() + "</" + prefix + "t></" + prefix + "is></" + prefix + "c>";
}

QByteArray newCell(const QByteArray &prefix, qint64 row, int column, const QString &text, Convention convention)
{
    // Columns count from 0 and rows from 1, so column 1 of row 7 is "B7". Such a cell has no style
    // of its own, and its kind is Empty, so a number typed into it is stored as one.
    const QByteArray r = " r=\"" + columnLetters(column).toLatin1() + QByteArray::number(row) + '"';
    return cellXml(prefix, r, CellKind::Empty, text, convention);
}

// A row the sheet did not have. Edits that only empty cells add nothing to it, and if no other is
// left there is no row at all.
QByteArray newRow(const QByteArray &prefix, qint64 row, const RowEdits &cells, Convention convention)
{
    QByteArray inner;
    for (const auto &[column, text] : cells)
        if (!text.isEmpty())
            inner += newCell(prefix, row, column, text, convention);
    if (inner.isEmpty())
        return {};
    return '<' + prefix + "row r=\"" + QByteArray::number(row) + "\">" + inner + "</" + prefix + "row>";
}

// The sheet's XML with the edited cells' elements replaced and the missing
// ones inserted in their row, in column order (rows in row order); every
// other byte as it was. One pass from the start to the end.
QByteArray patchedSheet(const QByteArray &xml, const SheetEdits &edits, Convention convention, const QString &path,
                        bool *formulaGone)
{
    QByteArray out;
    out.reserve(xml.size() + 256 * qsizetype(edits.size()));
    // All bytes before copied are settled: either already in out or left out on purpose. copyTo
    // brings the unchanged ones up to a place, and setting copied alone skips what has been
    // replaced. Each insertion therefore has to come after a copyTo to its place.
    qsizetype copied = 0;
    const auto copyTo = [&](qsizetype at) {
        out.append(QByteArrayView(xml).sliced(copied, at - copied));
        copied = at;
    };
    Tag tag;
    qsizetype at = 0;
    bool found = false;
    while (!found && nextTag(xml, at, tag, path)) {
        at = tag.end;
        found = tag.name == "sheetData" && (tag.kind == Tag::Start || tag.kind == Tag::Empty);
    }
    if (!found)
        workbookFails(path, QStringLiteral("list nemá žádná data (sheetData)."));
    // New elements take the prefix of sheetData, so in a sheet written with <x:sheetData> they
    // become <x:row> and <x:c> and stay in the same namespace.
    const QByteArray prefix = tag.prefix;
    auto pendingRow = edits.begin();
    // Writes the edited rows the sheet lacks, up to the number given. With rows 3 and 7 in the
    // sheet and an edit in row 5, row 5 goes in when the tag of row 7 is met. The highest number
    // there is flushes all that are left.
    const auto rowsBefore = [&](qint64 number) {
        for (; pendingRow != edits.end() && pendingRow->first < number; ++pendingRow)
            out += newRow(prefix, pendingRow->first, pendingRow->second, convention);
    };
    // An empty <sheetData/> has no rows to merge with: it is opened, takes all the edits as new
    // rows, and the rest of the sheet is copied after it.
    if (tag.kind == Tag::Empty) {
        copyTo(tag.start);
        out += '<' + prefix + "sheetData>";
        rowsBefore(std::numeric_limits<qint64>::max());
        out += "</" + prefix + "sheetData>";
        copied = tag.end;
        copyTo(xml.size());
        return out;
    }
    at = tag.end;
    qint64 lastRow = 0;
    int lastColumn = -1;
    const RowEdits *rowEdits = nullptr; // of the row being read, when it has any
    RowEdits::const_iterator pendingCell;
    qint64 rowNumber = 0;
    // The same for cells within the row being read. It may be called only while rowEdits is set,
    // since pendingCell belongs to that map. Emptying a cell that is not there writes nothing.
    const auto cellsBefore = [&](int column) {
        for (; pendingCell != rowEdits->end() && pendingCell->first < column; ++pendingCell)
            if (!pendingCell->second.isEmpty())
                out += newCell(prefix, rowNumber, pendingCell->first, pendingCell->second, convention);
    };
    while (nextTag(xml, at, tag, path)) {
        at = tag.end;
        if (tag.kind == Tag::Other)
            continue;
        if (tag.name == "sheetData" && tag.kind == Tag::End) {
            copyTo(tag.start);
            rowsBefore(std::numeric_limits<qint64>::max());
            break;
        }
        if (tag.name == "row" && tag.kind != Tag::End) {
            // The row number is optional in a sheet; a row without one follows the row before it,
            // and the first is then row 1.
            const QByteArray r = attributeValue(attributesOf(xml, tag), "r");
            bool ok = false;
            rowNumber = r.toLongLong(&ok);
            if (!ok)
                rowNumber = lastRow + 1;
            lastRow = rowNumber;
            lastColumn = -1;
            copyTo(tag.start);
            rowsBefore(rowNumber);
            rowEdits = nullptr;
            if (pendingRow == edits.end() || pendingRow->first != rowNumber)
                continue;
            // The edits of this row are now pendingCell's to place, so pendingRow moves on at
            // once; otherwise rowsBefore would write the row a second time as a new one.
            rowEdits = &pendingRow->second;
            pendingCell = rowEdits->begin();
            ++pendingRow;
            if (tag.kind == Tag::Empty) {
                // <row r="5"/> opens to take its cells.
                qsizetype slash = tag.end - 2;
                copyTo(slash);
                out += '>';
                cellsBefore(std::numeric_limits<int>::max());
                out += "</" + tag.prefix + "row>";
                copied = tag.end;
                rowEdits = nullptr;
            }
            continue;
        }
        // The cells of a row without edits are passed over here and reach the output with the next
        // copyTo.
        if (!rowEdits)
            continue;
        if (tag.name == "row" && tag.kind == Tag::End) {
            copyTo(tag.start);
            // Edits to the right of the last cell are placed before the row closes.
            cellsBefore(std::numeric_limits<int>::max());
            rowEdits = nullptr;
            continue;
        }
        if (tag.name != "c" || tag.kind == Tag::End)
            continue;
        const auto attributes = attributesOf(xml, tag);
        // A cell without a reference stands just right of the one before it. lastColumn is -1 at
        // the start of a row, so the first such cell is column 0.
        int column = columnOfReference(QString::fromLatin1(attributeValue(attributes, "r")));
        if (column < 0)
            column = lastColumn + 1;
        lastColumn = column;
        copyTo(tag.start);
        // Missing cells to the left go in first. With A and D in the row and an edit in C, C is
        // written before D, and D itself stays as it is.
        cellsBefore(column);
        if (pendingCell == rowEdits->end() || pendingCell->first != column)
            continue;
        // The whole element goes: its end, and what it held, tell its kind.
        qsizetype end = tag.end;
        bool hasValue = false;
        if (tag.kind == Tag::Start) {
            Tag inner;
            // Reads on to the cell's own end tag. A value or an inline string on the way shows
            // that the cell was not empty, and a formula is noted because the order of calculation
            // must then go too.
            while (true) {
                if (!nextTag(xml, end, inner, path))
                    workbookFails(path, QStringLiteral("list je zkrácený."));
                end = inner.end;
                if (inner.kind != Tag::Other && (inner.name == "v" || inner.name == "is"))
                    hasValue = true;
                if (inner.name == "f" && (inner.kind == Tag::Start || inner.kind == Tag::Empty)) {
                    // A formula other cells share, or an array over several
                    // cells, lives in this one element: a value in its place
                    // would take the formula from all of them.
                    if (attributeValue(attributesOf(xml, inner), "ref").contains(':'))
                        workbookFails(path, QStringLiteral("buňka ") + columnLetters(column)
                                                + QString::number(rowNumber)
                                                + QStringLiteral(" nese vzorec, který platí i pro další buňky. "
                                                                 "Upravte ji v tabulkovém programu, nebo úpravu "
                                                                 "vraťte (Ctrl+Z)."));
                    *formulaGone = true;
                }
                if (inner.kind == Tag::End && inner.name == "c")
                    break;
            }
        }
        // No type, or "n", means a number if the cell has a value and an empty cell if not. Every
        // other type, such as "s" for a shared string, counts as text, and so does "b".
        const QByteArray type = attributeValue(attributes, "t");
        const CellKind kind = !type.isEmpty() && type != "n" ? CellKind::Text
                              : hasValue                     ? CellKind::Number
                                                             : CellKind::Empty;
        // The style and the reference stay. The type goes because cellXml writes the one the new
        // text needs, and "cm" and "vm" go because they point to metadata of the formula or value
        // being replaced.
        QByteArray kept;
        for (const auto &[name, raw] : attributes)
            if (name != "t" && name != "cm" && name != "vm")
                kept += ' ' + raw;
        out += cellXml(prefix, kept, kind, pendingCell->second, convention);
        ++pendingCell;
        // The old element is left out of the copy, and reading goes on after it.
        copied = end;
        at = end;
    }
    // What follows the last copied place, from the end of sheetData on, goes over unread.
    copyTo(xml.size());
    return out;
}

// The original workbook is read again from origin.path, so it must still be there, and each edit's
// row and column must be those of its sheet.
QByteArray patchedWorkbook(const TableOrigin &origin, const QString &target, const QList<CellEdit> &edits)
{
    // The maps put the edits in row and column order, which the single pass of patchedSheet
    // depends on. Two edits of one cell leave the later text.
    SheetEdits byRow;
    for (const CellEdit &e : edits)
        byRow[e.row][e.column] = e.text;
    ZipReader zip(origin.path);
    // The copy keeps the entries in the original's order.
    const QStringList names = zip.entryNames();
    const QString sheet = tableSheetPart(zip, origin.path);
    bool formulaGone = false;
    QByteArray patched = zip.readAll(sheet);
    if (!byRow.empty())
        patched = patchedSheet(patched, byRow, origin.convention, origin.path, &formulaGone);
    // The order of calculation names every formula cell; one that lists a
    // cell without a formula is a damaged workbook to Excel, which builds
    // the order anew when there is none.
    const bool dropChain = formulaGone && names.contains(QStringLiteral("xl/calcChain.xml"));
    // Bytes in which nothing matches are returned as they were, not decoded and encoded again.
    const auto without = [](QByteArray bytes, const char *pattern) {
        const QString text = QString::fromUtf8(bytes);
        QString kept = text;
        kept.remove(QRegularExpression(QString::fromLatin1(pattern)));
        return kept == text ? bytes : kept.toUtf8();
    };
    ZipWriter out(target);
    for (const QString &name : names) {
        // The part, its content type and its relationship have to go together: an entry still
        // naming the missing part would make the workbook inconsistent.
        if (dropChain && name == u"xl/calcChain.xml")
            continue;
        QByteArray bytes = name == sheet ? patched : zip.readAll(name);
        if (dropChain && name == u"[Content_Types].xml")
            bytes = without(bytes, "<Override[^>]*PartName=\"/xl/calcChain\\.xml\"[^>]*/>");
        else if (dropChain && name == u"xl/_rels/workbook.xml.rels")
            bytes = without(bytes, "<Relationship[^>]*Target=\"[^\"]*calcChain\\.xml\"[^>]*/>");
        out.begin(name);
        out.write(bytes);
        out.end();
    }
    return out.finish();
}

} // namespace

// The form depends on the target's extension first and the origin second. Only from workbook to
// workbook do the edits count, and header and records are then not used; in the other two cases
// the whole table is written from the records, and the edits are ignored.
void saveTable(const QString &path, const TableOrigin &origin, const QStringList &header, qsizetype records,
               const std::function<const QStringList &(qsizetype)> &record, const QList<CellEdit> &edits)
{
    QByteArray bytes;
    if (!hasSuffix(path, u"xlsx"))
        bytes = csvTable(header, records, record, origin.csvSeparator, origin.encoding, origin.bom, origin.lineEnd);
    else if (origin.format == TableOrigin::Xlsx)
        bytes = patchedWorkbook(origin, path, edits);
    else
        bytes = workbookBytes(origin, header, records, record);
    writeFileAtomically(path, bytes);
}

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    try {
        saveFileBytes(path, bytes);
    } catch (const Failure &f) {
        throw InputError(czechFileFailure(path, f.text()));
    }
}

// The encoding matters for a CSV only. The caller has to check for null, which is how an extension
// of neither kind is reported.
std::unique_ptr<ResultWriter> resultsFor(const QString &path, CsvEncoding csvEncoding)
{
    if (hasSuffix(path, u"xlsx"))
        return xlsxResults(path);
    if (hasSuffix(path, u"csv"))
        return csvResults(path, csvEncoding);
    return nullptr;
}

} // namespace kel::batch
