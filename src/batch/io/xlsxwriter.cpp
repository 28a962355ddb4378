#include "batch/io/xlsxwriter.h"

namespace kel::batch {

namespace {

const char *const xmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

} // namespace

QString columnLetters(int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

SheetWriter::SheetWriter(ZipWriter &zip, int index, const SheetOptions &options)
    : zip_(zip), references_(options.references)
{
    zip_.begin(QStringLiteral("xl/worksheets/sheet%1.xml").arg(index));
    xml_.raw(QByteArrayView(xmlDeclaration));
    xml_.raw("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
             "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
             "activePane=\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews>");
    if (!options.widths.empty()) {
        xml_.raw("<cols>");
        for (std::size_t i = 0; i < options.widths.size(); ++i) {
            xml_.raw("<col min=\"");
            xml_.number(qint64(i + 1));
            xml_.raw("\" max=\"");
            xml_.number(qint64(i + 1));
            xml_.raw("\" width=\"");
            xml_.number(options.widths[i]);
            xml_.raw("\" customWidth=\"1\"/>");
        }
        xml_.raw("</cols>");
    }
    xml_.raw("<sheetData>");
}

void SheetWriter::row(const ResultRow &cells)
{
    ++row_;
    xml_.raw("<row r=\"");
    xml_.number(row_);
    xml_.raw("\">");
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const ResultCell &c = cells[i];
        if (c.text.isEmpty() && !c.number) {
            // In order, an empty cell as <c/> needs no reference.
            if (!references_)
                xml_.raw("<c/>");
            continue;
        }
        xml_.raw("<c");
        if (references_) {
            xml_.raw(" r=\"");
            xml_.text(columnLetters(int(i)));
            xml_.number(row_);
            xml_.raw("\"");
        }
        if (c.number) {
            xml_.raw("><v>");
            xml_.text(c.text);
            xml_.raw("</v></c>");
            continue;
        }
        const bool keepSpaces = c.text.front().isSpace() || c.text.back().isSpace() || c.text.contains(u'\n');
        if (keepSpaces)
            xml_.raw(" t=\"inlineStr\"><is><t xml:space=\"preserve\">");
        else
            xml_.raw(" t=\"inlineStr\"><is><t>");
        xml_.text(c.text);
        xml_.raw("</t></is></c>");
    }
    xml_.raw("</row>");
    if (xml_.size() >= (1 << 20))
        flush();
}

void SheetWriter::texts(const QStringList &texts)
{
    ResultRow cells;
    cells.reserve(texts.size());
    for (const QString &t : texts)
        cells.append({t, false});
    row(cells);
}

void SheetWriter::end()
{
    xml_.raw("</sheetData></worksheet>");
    flush();
    zip_.end();
}

void SheetWriter::flush()
{
    zip_.write(xml_.view());
    xml_.clear();
}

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
    rels.number(sheets.size() + 1);
    rels.raw("\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
             "Target=\"styles.xml\"/></Relationships>");
    XmlWriter rootRels, styles;
    rootRels.raw(QByteArrayView(xmlDeclaration));
    rootRels.raw("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                 "Target=\"xl/workbook.xml\"/></Relationships>");
    styles.raw(QByteArrayView(xmlDeclaration));
    styles.raw("<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
               "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
               "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
               "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
               "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
               "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
               "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
               "</styleSheet>");
    part("[Content_Types].xml", types);
    part("_rels/.rels", rootRels);
    part("xl/workbook.xml", workbook);
    part("xl/_rels/workbook.xml.rels", rels);
    part("xl/styles.xml", styles);
}

} // namespace kel::batch
