/*
 * Builds worksheets as XML in zip entries, and the fixed parts that tie them into a workbook.
 * SheetWriter gathers rows in one buffer and holds them until the first rows have given the column
 * widths, since the head must precede the rows; put() then sends the bytes to a zip entry, to a
 * queue of deflated pieces or to a spill file that copyInto() later moves into the zip.
 * SheetPieces yields the same markup from blocks of rows that are each formatted and deflated as a
 * task. Both need end() after the last row, and writeWorkbookParts() runs between sheet entries,
 * not inside one.
 */
#include "batch/io/xlsxwriter.h"

#include "batch/engine/inputerror.h"
#include "batch/engine/reasons.h"

#include <QDir>

#include <algorithm>

namespace kel::batch {

namespace {

const char *const xmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

} // namespace

// Letters are digits 1 to 26 with no zero, so each step takes one off before dividing. Column 27
// starts as c = 28: 27 % 26 gives B, then c = 27 / 26 = 1 gives A, so "AB". Column 25 is "Z" and
// 26 is "AA"; a negative column gives an empty string.
QString columnLetters(int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

namespace {

// The rows a sheet's widths are taken from, and the widest a column gets
// by them: enough for a municipality's name or a line of the log, not so
// much that one long text pushes the rest off the screen.
constexpr qint64 measuredRows = 100;
// The cap includes the two spare characters measure() adds.
constexpr int widestColumn = 60;

// Counts UTF-16 units per line, so a cell of several lines is as wide as its longest one, not as
// their sum; an empty text gives 0.
int longestLine(QStringView text)
{
    int longest = 0;
    for (const QStringView line : text.tokenize(u'\n'))
        longest = std::max(longest, int(line.size()));
    return longest;
}

} // namespace

namespace {

// The index counts from 1 and must agree with the sheet's place in the list given to
// writeWorkbookParts(), which builds the same path for its references.
QString sheetEntry(int index) { return QStringLiteral("xl/worksheets/sheet%1.xml").arg(index); }

} // namespace

// The entry is opened here and stays open until end(), so no other entry can be written to the zip
// in between.
SheetWriter::SheetWriter(ZipWriter &zip, int index, SheetOptions options)
    : zip_(&zip), target_(zip.target()), options_(std::move(options))
{
    if (options_.deflatedAside) {
        zip_->beginPieces(sheetEntry(index));
        pieces_ = std::make_unique<PieceQueue>(zip);
    } else {
        zip_->begin(sheetEntry(index));
    }
}

// Does not finish the sheet: without a call to end() the rows still buffered and the closing tags
// are not written.
SheetWriter::~SheetWriter() = default;

// A sheet written aside while the zip is busy with another entry. It has no index yet, as
// copyInto() sets that; the target serves only the error messages. The device is kept by address
// and must outlive the writer.
SheetWriter::SheetWriter(QIODevice &spill, const QString &target, SheetOptions options)
    : spill_(&spill), target_(target), options_(std::move(options))
{
}

// Call it after the spilled sheet's end(), or the copy lacks its last rows. False means the spill
// could not be rewound or read; after a failed read the entry is still open, so the caller has to
// give up the zip, as XlsxResults does by throwing.
bool SheetWriter::copyInto(QIODevice &spill, ZipWriter &zip, int index)
{
    if (!spill.seek(0))
        return false;
    zip.begin(sheetEntry(index));
    // Copying 1 MiB at a time keeps the memory the same for a sheet of any length.
    QByteArray piece(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 n = spill.read(piece.data(), piece.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        zip.write(QByteArrayView(piece.constData(), n));
    }
    zip.end();
    return true;
}

void SheetWriter::put(QByteArrayView bytes)
{
    // Tested before zip_, which is set in this mode too. The task takes its own copy of the bytes
    // because flush() clears the buffer they view as soon as put() returns.
    if (pieces_) {
        // The raw bytes go as soon as they are deflated: a piece waiting its
        // turn holds only what the zip takes.
        pieces_->add([bytes = bytes.toByteArray()]() mutable {
            ZipWriter::Piece piece = ZipWriter::deflatePiece(bytes);
            bytes = QByteArray();
            return piece;
        });
        return;
    }
    if (zip_) {
        zip_->write(bytes);
        return;
    }
    // A short write counts as a failure just as -1 does, since the sheet would lack the rest.
    if (spill_->write(bytes.data(), bytes.size()) != bytes.size())
        throw InputError(QStringLiteral("Soubor „") + QDir::toNativeSeparators(target_)
                         + QStringLiteral("“ nelze zapsat: dočasný soubor nelze zapsat: ")
                         + czechReason(spill_->errorString()) + u'.');
}

namespace {

// Widths only grow, so a width set in the options is a minimum, and one above the cap stays. A
// text of 8 characters asks for 10, one of 80 for 60.
void measure(std::vector<int> &widths, const ResultRow &cells)
{
    if (widths.size() < std::size_t(cells.size()))
        widths.resize(std::size_t(cells.size()), 0);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        int &width = widths[std::size_t(i)];
        width = std::max(width, std::min(widestColumn, longestLine(cells[i].text) + 2));
    }
}

// Writes a figure's printed digits as they are; false for any other text.
bool putAsciiDigits(XmlWriter &xml, QStringView digits)
{
    // The printed digits of a figure: a sign, digits, a point, an exponent.
    char buffer[48];
    // Both refusals come before anything is written, so the caller can still write the whole text
    // another way without doubling digits.
    if (digits.size() > qsizetype(sizeof buffer))
        return false;
    for (qsizetype k = 0; k < digits.size(); ++k) {
        const char16_t u = digits[k].unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'+' || u == u'E' || u == u'e'))
            return false;
        buffer[k] = char(u);
    }
    xml.raw(QByteArrayView(buffer, digits.size()));
    return true;
}

void putRow(XmlWriter &xml, qint64 row, const ResultRow &cells)
{
    xml.raw("<row r=\"");
    xml.number(row);
    xml.raw("\">");
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const ResultRow::Cell c = cells[i];
        // An empty cell is left out altogether; the ones after it keep their columns because each
        // carries its own reference.
        if (c.text.isEmpty())
            continue;
        // A workbook holds a million cells and more: the reference and a
        // figure's digits go in without a string made for them.
        char letters[4];
        int used = 0;
        // The same count as columnLetters(), but the last letter comes first, hence the reverse: i
        // = 27 gives B, then A, then "AB". Four letters reach far beyond the columns a sheet can
        // have.
        for (int col = int(i) + 1; col > 0; col = (col - 1) / 26)
            letters[used++] = char('A' + (col - 1) % 26);
        std::reverse(letters, letters + used);
        xml.raw("<c r=\"");
        xml.raw(QByteArrayView(letters, used));
        xml.number(row);
        xml.raw("\"");
        // A cell without a t attribute is read as a number, and its value needs a decimal point
        // whatever the table's convention: a numericText of "58,8" goes in as 58.8.
        if (c.number || c.numericText) {
            xml.raw("><v>");
            if (c.numericText)
                xml.text(c.text.toString().replace(u',', u'.'));
            else if (!putAsciiDigits(xml, c.text))
                xml.text(c.text);
            xml.raw("</v></c>");
            continue;
        }
        // Without xml:space a reader may drop spaces at the ends of the text. front() and back()
        // need a text that is not empty, which the skip above ensures.
        const bool keepSpaces = c.text.front().isSpace() || c.text.back().isSpace() || c.text.contains(u'\n');
        if (keepSpaces)
            xml.raw(" t=\"inlineStr\"><is><t xml:space=\"preserve\">");
        else
            xml.raw(" t=\"inlineStr\"><is><t>");
        xml.text(c.text);
        xml.raw("</t></is></c>");
    }
    xml.raw("</row>");
}

// The head, once the first rows are in: the widths of the columns go
// before the rows.
void putHead(XmlWriter &head, const std::vector<int> &widths)
{
    head.raw(QByteArrayView(xmlDeclaration));
    // The pane freezes row 1, so the column titles stay in view while the rows scroll.
    head.raw("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
             "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
             "activePane=\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews>");
    // The element is left out when there are no widths, as an empty cols is not valid in a
    // worksheet.
    if (!widths.empty()) {
        head.raw("<cols>");
        for (std::size_t i = 0; i < widths.size(); ++i) {
            head.raw("<col min=\"");
            head.number(qint64(i + 1));
            head.raw("\" max=\"");
            head.number(qint64(i + 1));
            head.raw("\" width=\"");
            // Columns that were never measured, or hold only short texts, still get a width of 8.
            head.number(std::max(widths[i], 8));
            head.raw("\" customWidth=\"1\"/>");
        }
        head.raw("</cols>");
    }
    head.raw("<sheetData>");
}

// The false marks each cell as text, so a title made of digits is still written as a string.
ResultRow textRow(const QStringList &texts)
{
    ResultRow cells;
    cells.reserve(texts.size());
    for (const QString &t : texts)
        cells.append({t, false});
    return cells;
}

// Closes what putHead() opened; each sheet needs it exactly once, after its last row.
const char *const sheetEnd = "</sheetData></worksheet>";

[[noreturn]] void tooManyRows(const QString &name, const QString &target)
{
    const QString sheet = QStringLiteral("list „") + name
                          + QStringLiteral("“ by měl víc než 1 048 576 řádků, a víc jich list sešitu XLSX "
                                           "nepojme. Zapište výsledky do CSV, nebo tabulku rozdělte.");
    // With no target to name, the sheet's part of the message has to stand as a sentence, so its
    // first letter is raised.
    if (target.isEmpty())
        throw InputError(sheet.at(0).toUpper() + sheet.mid(1));
    throw InputError(QStringLiteral("Soubor „") + target + QStringLiteral("“ nelze zapsat: ") + sheet);
}

} // namespace

// Writes the head straight through put(), past the rows waiting in xml_. The widths are fixed from
// here on; later rows cannot change them.
void SheetWriter::start()
{
    started_ = true;
    XmlWriter head;
    putHead(head, options_.widths);
    put(head.view());
}

void SheetWriter::row(const ResultRow &cells)
{
    // row_ counts the rows already taken, titles included, so the row that would pass the limit is
    // refused before it is numbered or buffered.
    if (row_ >= sheetRowLimit)
        tooManyRows(options_.name, target_);
    ++row_;
    if (row_ <= measuredRows)
        measure(options_.widths, cells);
    putRow(xml_, row_, cells);
    // Row 100 completes the measuring and releases the rows held so far; after that the buffer
    // goes out whenever it reaches 1 MiB.
    if (row_ == measuredRows || xml_.size() >= (1 << 20))
        flush();
}

void SheetWriter::texts(const QStringList &texts) { row(textRow(texts)); }

void SheetWriter::end()
{
    // A sheet of fewer than 100 rows has no head yet, and flush() would go on holding its rows;
    // starting here lets the flush below write them all.
    if (!started_)
        start();
    xml_.raw(QByteArrayView(sheetEnd));
    flush();
    if (pieces_) {
        // The queued pieces must be in the zip before the entry is closed. A spilled sheet needs
        // neither branch, as copyInto() opens and closes its entry.
        pieces_->drain();
        zip_->endPieces();
    } else if (zip_) {
        zip_->end();
    }
}

void SheetWriter::flush()
{
    // Until the widths are known, the rows wait.
    if (!started_) {
        if (row_ < measuredRows)
            return;
        start();
    }
    put(xml_.view());
    xml_.clear();
}

namespace {

// One piece's rows from row first on, deflated; the first piece (with the
// header) also measures the widths and puts the head before its rows.
ZipWriter::Piece makePiece(qint64 first, std::size_t n, const SheetPieces::PieceRows &rows, bool withHead,
                           const QStringList &header, std::vector<int> widths)
{
    XmlWriter body;
    ResultRow cells;
    qint64 row = first;
    if (withHead) {
        cells = textRow(header);
        measure(widths, cells);
        putRow(body, row++, cells);
    }
    for (std::size_t i = 0; i < n; ++i, ++row) {
        cells.clear();
        rows(i, cells);
        // Only the first piece measures, as it alone holds the head; if it has fewer than 100
        // rows, the widths rest on those.
        if (withHead && row <= measuredRows)
            measure(widths, cells);
        putRow(body, row, cells);
    }
    if (!withHead)
        return ZipWriter::deflatePiece(body.view());
    // The rows are made first because they settle the widths, then the head is put before them.
    XmlWriter whole;
    putHead(whole, widths);
    whole.raw(body.view());
    return ZipWriter::deflatePiece(whole.view());
}

} // namespace

SheetPieces::SheetPieces(ZipWriter &zip, int index, SheetOptions options, QStringList header)
    : zip_(&zip), options_(std::move(options)), header_(std::move(header)), pieces_(zip)
{
    zip_->beginPieces(sheetEntry(index));
}

void SheetPieces::add(std::size_t n, PieceRows rows)
{
    if (rows_ + qint64(n) > sheetRowLimit)
        tooManyRows(options_.name, zip_->target());
    // Row numbers are fixed here, before the task is queued, so a piece does not depend on when
    // the others are made. With rows_ at 1 and 500 rows, the first piece has its header at row 1
    // and its data at 2 to 501; rows_ becomes 501 and the next piece starts at 502.
    const bool withHead = first_;
    first_ = false;
    pieces_.add([first = rows_ + (withHead ? 0 : 1), n, rows = std::move(rows), withHead,
                 header = withHead ? header_ : QStringList(),
                 widths = withHead ? options_.widths : std::vector<int>()]() mutable {
        ZipWriter::Piece piece = makePiece(first, n, rows, withHead, header, widths);
        // Frees whatever the callback holds once the piece is made, so that a piece waiting its
        // turn keeps only its deflated bytes.
        rows = {};
        return piece;
    });
    rows_ += qint64(n);
}

void SheetPieces::end()
{
    // A sheet without rows still needs its head and header. The empty callback is never called,
    // since n is 0.
    if (first_)
        add(0, {});
    // The closing tags are written directly, not queued, so every queued piece has to be in the
    // zip first.
    pieces_.drain();
    zip_->writePiece(ZipWriter::deflatePiece(QByteArrayView(sheetEnd)));
    zip_->endPieces();
}

// The names must be in the order of the sheets' indexes: the first one is tied to sheet1.xml. Each
// part is an entry of its own, so the last sheet must have been ended before this.
void writeWorkbookParts(ZipWriter &zip, const QStringList &sheets)
{
    const auto part = [&zip](const char *name, const XmlWriter &xml) {
        zip.begin(QString::fromLatin1(name));
        zip.write(xml.view());
        zip.end();
    };
    XmlWriter types, workbook, rels;
    types.raw(QByteArrayView(xmlDeclaration));
    types.raw("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/xl/workbook.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
              "<Override PartName=\"/xl/styles.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>");
    workbook.raw(QByteArrayView(xmlDeclaration));
    workbook.raw("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>");
    rels.raw(QByteArrayView(xmlDeclaration));
    rels.raw("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    // One number links a sheet's three mentions: its content type, its place in the workbook and
    // the relation to its file.
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const qint64 n = i + 1;
        types.raw("<Override PartName=\"/xl/worksheets/sheet");
        types.number(n);
        types.raw(".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>");
        workbook.raw("<sheet");
        workbook.attribute("name", sheets[i]);
        workbook.raw(" sheetId=\"");
        workbook.number(n);
        workbook.raw("\" r:id=\"rId");
        workbook.number(n);
        workbook.raw("\"/>");
        rels.raw("<Relationship Id=\"rId");
        rels.number(n);
        rels.raw("\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                 "Target=\"worksheets/sheet");
        rels.number(n);
        rels.raw(".xml\"/>");
    }
    types.raw("</Types>");
    workbook.raw("</sheets></workbook>");
    rels.raw("<Relationship Id=\"rId");
    // The styles take the id after the last sheet's, so ids stay unique: with five sheets it is
    // rId6.
    rels.number(sheets.size() + 1);
    rels.raw("\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
             "Target=\"styles.xml\"/></Relationships>");
    XmlWriter rootRels, styles;
    // The package's relations have ids of their own, so rId1 here does not clash with the first
    // sheet's.
    rootRels.raw(QByteArrayView(xmlDeclaration));
    rootRels.raw("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                 "Target=\"xl/workbook.xml\"/></Relationships>");
    styles.raw(QByteArrayView(xmlDeclaration));
    // The cells name no style and so use format 0, the only one there is. The two fills are the
    // ones spreadsheets expect in the first two places.
    styles.raw("<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
               "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
               "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
               "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
               "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
               "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
               "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
               "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
               "</styleSheet>");
    part("[Content_Types].xml", types);
    part("_rels/.rels", rootRels);
    part("xl/workbook.xml", workbook);
    part("xl/_rels/workbook.xml.rels", rels);
    part("xl/styles.xml", styles);
}

} // namespace kel::batch
