#include "batch/io/xlsxinput.h"

#include "batch/engine/inputerror.h"

namespace kel::batch {

namespace {

// A whole small part (workbook, relations, shared strings) parsed with the
// same refusals as the sheet.
class PartReader {
public:
    PartReader(const QString &path, const QString &part, const QByteArray &bytes)
        : path_(path), part_(part), xml_(bytes)
    {
    }
    QXmlStreamReader &xml() { return xml_; }
    bool next()
    {
        const QXmlStreamReader::TokenType t = xml_.readNext();
        if (t == QXmlStreamReader::DTD)
            fail(QStringLiteral("obsahuje definici typu dokumentu (DTD), která se z bezpečnostních důvodů nečte."));
        if (t == QXmlStreamReader::EntityReference)
            fail(QStringLiteral("obsahuje odkaz na entitu, který se nerozvíjí."));
        if (xml_.hasError())
            fail(xml_.errorString());
        return t != QXmlStreamReader::EndDocument;
    }
    [[noreturn]] void fail(const QString &what) const
    {
        throw InputError(QStringLiteral("Soubor „") + path_ + QStringLiteral("“, část ") + part_
                         + QStringLiteral(", řádek ") + QString::number(xml_.lineNumber())
                         + QStringLiteral(": ") + what);
    }

private:
    QString path_;
    QString part_;
    QXmlStreamReader xml_;
};

QString resolveTarget(const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString t = target;
    QString base = QStringLiteral("xl/");
    while (t.startsWith(QStringLiteral("../"))) {
        t = t.mid(3);
        base.clear();
    }
    return base + t;
}

} // namespace

int columnOfReference(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference[i].unicode();
        if (c >= u'A' && c <= u'Z')
            column = column * 26 + (c - u'A' + 1);
        else if (c >= u'a' && c <= u'z')
            column = column * 26 + (c - u'a' + 1);
        else
            break;
        if (column > 16384)
            return -1;
    }
    return i == 0 ? -1 : column - 1;
}

XlsxSource::XlsxSource(const QString &path, Convention convention, qint64 entryLimit)
    : path_(path), convention_(convention), zip_(path, entryLimit)
{
    const QString workbookPart = QStringLiteral("xl/workbook.xml");
    if (!zip_.has(workbookPart))
        throw InputError(QStringLiteral("Soubor „") + path_
                         + QStringLiteral("“: archiv neobsahuje sešit (xl/workbook.xml); není to soubor XLSX."));

    // The sheets in workbook order, with their relation ids.
    QList<std::pair<QString, QString>> sheets;
    {
        PartReader r(path_, workbookPart, zip_.readAll(workbookPart));
        while (r.next())
            if (r.xml().isStartElement() && r.xml().name() == u"sheet") {
                const QXmlStreamAttributes a = r.xml().attributes();
                QString id;
                for (const QXmlStreamAttribute &attr : a)
                    if (attr.name() == u"id")
                        id = attr.value().toString();
                sheets.append({a.value(QStringLiteral("name")).toString(), id});
            }
    }
    if (sheets.isEmpty())
        throw InputError(QStringLiteral("Soubor „") + path_ + QStringLiteral("“: sešit nemá žádný list."));
    std::pair<QString, QString> chosen = sheets.front();
    for (const auto &s : sheets)
        if (s.first == u"Obce")
            chosen = s;
    sheetName_ = chosen.first;

    const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (zip_.has(relsPart)) {
        PartReader r(path_, relsPart, zip_.readAll(relsPart));
        while (r.next())
            if (r.xml().isStartElement() && r.xml().name() == u"Relationship"
                && r.xml().attributes().value(QStringLiteral("Id")) == chosen.second)
                sheetPart_ = resolveTarget(r.xml().attributes().value(QStringLiteral("Target")).toString());
    }
    if (sheetPart_.isEmpty())
        sheetPart_ = QStringLiteral("xl/worksheets/sheet1.xml");
    if (!zip_.has(sheetPart_))
        throw InputError(QStringLiteral("Soubor „") + path_ + QStringLiteral("“: v archivu chybí list „")
                         + sheetName_ + QStringLiteral("“ (") + sheetPart_ + QStringLiteral(")."));

    const QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    if (zip_.has(sharedPart)) {
        PartReader r(path_, sharedPart, zip_.readAll(sharedPart));
        int depth = 0; // inside <si>
        bool inText = false, inPhonetic = false;
        QString current;
        while (r.next()) {
            QXmlStreamReader &x = r.xml();
            if (x.isStartElement()) {
                if (x.name() == u"si") {
                    depth = 1;
                    current.clear();
                } else if (x.name() == u"rPh") {
                    inPhonetic = true;
                } else if (x.name() == u"t" && depth) {
                    inText = !inPhonetic;
                }
            } else if (x.isEndElement()) {
                if (x.name() == u"si") {
                    shared_.append(current);
                    depth = 0;
                } else if (x.name() == u"rPh") {
                    inPhonetic = false;
                } else if (x.name() == u"t") {
                    inText = false;
                }
            } else if (x.isCharacters() && inText) {
                current += x.text();
            }
        }
    }
    zip_.open(sheetPart_);
}

XlsxSource::~XlsxSource() = default;

void XlsxSource::fail(const QString &part, const QXmlStreamReader &xml, const QString &what) const
{
    throw InputError(QStringLiteral("Soubor „") + path_ + QStringLiteral("“, část ") + part
                     + QStringLiteral(", řádek ") + QString::number(xml.lineNumber()) + QStringLiteral(": ")
                     + what);
}

QXmlStreamReader::TokenType XlsxSource::nextToken()
{
    while (true) {
        const QXmlStreamReader::TokenType t = xml_.readNext();
        if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
            const QByteArray more = zip_.readSome();
            if (more.isEmpty()) {
                zip_.close();
                fail(sheetPart_, xml_, QStringLiteral("list končí předčasně; soubor je zkrácený."));
            }
            xml_.addData(more);
            continue;
        }
        if (t == QXmlStreamReader::DTD)
            fail(sheetPart_, xml_,
                 QStringLiteral("obsahuje definici typu dokumentu (DTD), která se z bezpečnostních důvodů nečte."));
        if (t == QXmlStreamReader::EntityReference)
            fail(sheetPart_, xml_, QStringLiteral("obsahuje odkaz na entitu, který se nerozvíjí."));
        if (xml_.hasError())
            fail(sheetPart_, xml_, xml_.errorString());
        return t;
    }
}

QString XlsxSource::readCellText()
{
    // Characters up to the end of the current element, nested runs too.
    QString text;
    int depth = 1;
    while (depth > 0) {
        const QXmlStreamReader::TokenType t = nextToken();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            if (xml_.name() == u"rPh") {
                // Phonetic runs are not the cell's text.
                int inner = 1;
                while (inner > 0) {
                    const auto u = nextToken();
                    inner += u == QXmlStreamReader::StartElement ? 1 : u == QXmlStreamReader::EndElement ? -1 : 0;
                }
                --depth;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        } else if (t == QXmlStreamReader::Characters) {
            text += xml_.text();
        } else if (t == QXmlStreamReader::EndDocument) {
            break;
        }
    }
    return text;
}

bool XlsxSource::next(QStringList &record, qint64 &rowNumber)
{
    record.clear();
    if (sheetDone_)
        return false;
    while (true) {
        const QXmlStreamReader::TokenType t = nextToken();
        if (t == QXmlStreamReader::EndDocument) {
            sheetDone_ = true;
            zip_.close();
            return false;
        }
        if (t == QXmlStreamReader::EndElement && xml_.name() == u"sheetData") {
            sheetDone_ = true;
            zip_.close();
            return false;
        }
        if (t != QXmlStreamReader::StartElement || xml_.name() != u"row")
            continue;
        const QStringView r = xml_.attributes().value(QStringLiteral("r"));
        rowNumber = r.isEmpty() ? lastRow_ + 1 : r.toLongLong();
        lastRow_ = rowNumber;
        // The cells of the row, at their columns.
        while (true) {
            const QXmlStreamReader::TokenType u = nextToken();
            if (u == QXmlStreamReader::EndElement && xml_.name() == u"row")
                return true;
            if (u != QXmlStreamReader::StartElement || xml_.name() != u"c")
                continue;
            const QXmlStreamAttributes a = xml_.attributes();
            const QString type = a.value(QStringLiteral("t")).toString();
            int column = columnOfReference(a.value(QStringLiteral("r")));
            if (column < 0)
                column = int(record.size());
            QString value, inline_;
            bool hasInline = false;
            int depth = 1;
            while (depth > 0) {
                const QXmlStreamReader::TokenType v = nextToken();
                if (v == QXmlStreamReader::StartElement) {
                    if (xml_.name() == u"v") {
                        value = readCellText();
                    } else if (xml_.name() == u"is") {
                        inline_ = readCellText();
                        hasInline = true;
                    } else {
                        ++depth;
                    }
                } else if (v == QXmlStreamReader::EndElement) {
                    --depth;
                }
            }
            QString text;
            if (type == u"s") {
                bool ok = false;
                const qsizetype index = value.toLongLong(&ok);
                if (!ok || index < 0 || index >= shared_.size())
                    fail(sheetPart_, xml_, QStringLiteral("buňka odkazuje na neexistující sdílený text."));
                text = shared_[index];
            } else if (type == u"inlineStr" || hasInline) {
                text = inline_;
            } else if (type == u"str" || type == u"e" || type == u"b") {
                text = value;
            } else {
                // A number cell: its digits, with the convention's separator.
                text = value;
                if (convention_ == Convention::DecimalComma)
                    text.replace(u'.', u',');
            }
            while (record.size() < column)
                record.append(QString());
            if (record.size() == column)
                record.append(text);
            else
                record[column] = text;
        }
    }
}

double XlsxSource::progress() const
{
    return zip_.entrySize() > 0 ? double(zip_.entryProgress()) / double(zip_.entrySize()) : 0.0;
}

} // namespace kel::batch
