/*
 * Loads a table whole, shows and edits it through a Qt model, and writes it back in the form it
 * came in. loadTable computes rows singly; the model's account() then adds what depends on the
 * whole table: repeated codes, code form and totals. An edit travels from setData through an undo
 * command to applyCell, which recomputes the row and runs account() again. Each row keeps its text
 * twice, in record for display and saving and in input for computing, and applyCell keeps the two
 * in step.
 */
#include "batch/window/batchtable.h"

#include "batch/inputerror.h"
#include "batch/output.h"
#include "batch/xlsxinput.h"
#include "batch/zip.h"
#include "common/fpuguard.h"
#include "common/win1250.h"

#include <QBrush>
#include <QColor>
#include <QFileInfo>
#include <QFont>
#include <QRegularExpression>
#include <QUndoStack>

namespace kel::batch {

// Titles are found by the engine's column index, so their order must match the numbers columnOf
// returns.
QString columnTitle(int column)
{
    static const std::array<QString, columnCount> titles{
        QStringLiteral("Kód obce"),
        QStringLiteral("Obec"),
        QStringLiteral("Scénář"),
        QStringLiteral("Obyvatel [osob]"),
        QStringLiteral("Obyvatel skupiny C [osob]"),
        QStringLiteral("Obyvatel skupiny P [osob]"),
        QStringLiteral("Zahrady [ha]"),
        QStringLiteral("Parky [ha]"),
        QStringLiteral("Hřiště [ha]"),
        QStringLiteral("Louky [ha]"),
        QStringLiteral("Pastviny [ha]"),
        QStringLiteral("Rekreační a ostatní plochy [ha]"),
        QStringLiteral("Dřevní hmota [t]"),
        QStringLiteral("Veřejná zeleň [t]"),
        QStringLiteral("Ostatní hmota [t]"),
        QStringLiteral("Výnosnost zahrad [t/ha]"),
        QStringLiteral("Výnosnost parků [t/ha]"),
        QStringLiteral("Výnosnost hřišť [t/ha]"),
        QStringLiteral("Výnosnost luk [t/ha]"),
        QStringLiteral("Výnosnost pastvin [t/ha]"),
        QStringLiteral("Výnosnost ostatních ploch [t/ha]"),
        QStringLiteral("Objem kontejneru [m3]"),
        QStringLiteral("Svozy kontejnerů [za rok]"),
        QStringLiteral("Odpad do kontejnerů [t/rok]"),
        QStringLiteral("Objem sběrné nádoby [l]"),
        QStringLiteral("Svozy nádob [za rok]"),
        QStringLiteral("Odpad do nádob [t/rok]"),
        QStringLiteral("Druh bioodpadu"),
        QStringLiteral("Sběrné nádoby [ks]"),
        QStringLiteral("Cena nádoby [Kč]"),
        QStringLiteral("Kontejnery [ks]"),
        QStringLiteral("Cena kontejneru [Kč]"),
        QStringLiteral("Vzdálenost [km]"),
        QStringLiteral("Cena dopravy [Kč/km]"),
    };
    // at() throws for an index out of range, and -1 becomes a huge one through the cast; callers
    // here test for a negative column first.
    return titles.at(static_cast<std::size_t>(column));
}

namespace {

// The engine's warning for a row longer than the header.
const QString &extraCellsMessage()
{
    static const QString text = QStringLiteral("Řádek má víc buněk než záhlaví; ty navíc se nepoužijí.");
    return text;
}

bool isXlsx(const QString &path) { return QFileInfo(path).suffix().compare(u"xlsx", Qt::CaseInsensitive) == 0; }

// A reader together with the facts about its file that saveTable needs later.
struct OpenedSource {
    std::unique_ptr<TableSource> source;
    TableOrigin origin;
};

// Opens the file and fills in its origin without reading a record, so the caller's first next()
// still yields the header.
OpenedSource openSource(const QString &path)
{
    if (!QFileInfo::exists(path))
        throw InputError(QStringLiteral("Soubor „") + path + QStringLiteral("“ neexistuje."));
    OpenedSource o;
    o.origin.path = path;
    if (isXlsx(path)) {
        o.origin.format = TableOrigin::Xlsx;
        o.origin.convention = Convention::DecimalComma;
        o.source = std::make_unique<XlsxSource>(path, o.origin.convention);
    } else {
        // Held as a CsvSource until its encoding and separator have been asked for, since
        // TableSource does not offer them; the move into o.source must come last.
        auto csv = std::make_unique<CsvSource>(path);
        o.origin.format = TableOrigin::Csv;
        o.origin.encoding = csv->encoding();
        o.origin.csvSeparator = csv->separator();
        o.origin.convention = csv->convention();
        o.source = std::move(csv);
    }
    return o;
}

} // namespace

// The opened source is a temporary and is closed again before this returns.
QChar separatorFor(const QString &path) { return separatorOf(openSource(path).origin.convention); }

// Reads the header, then computes each non-blank row by itself. Repeated codes and totals are left
// to the model's account(), because they change with later edits. A null result means that
// progress asked to stop; failures throw instead.
std::unique_ptr<LoadedTable> loadTable(const QString &path, const std::function<bool(qint64, double)> &progress)
{
    OpenedSource opened = openSource(path);
    TableSource &source = *opened.source;
    auto table = std::make_unique<LoadedTable>();
    table->origin = opened.origin;
    QStringList record;
    qint64 number = 0;
    if (!source.next(record, number))
        throw InputError(QStringLiteral("Soubor „") + path + QStringLiteral("“ je prázdný: chybí záhlaví."));
    // The engine's own reading of the header: the same columns, the same
    // refusals and warnings.
    const Batch batch(record, separatorOf(opened.origin.convention), path);
    table->header = record;
    table->headerProblems = batch.headerProblems();
    // Taken before the loop, where record is overwritten and then moved away.
    const qsizetype headerWidth = record.size();
    qint64 rows = 0;
    while (source.next(record, number)) {
        // Blank rows are dropped here, so an index into rows can lag behind the file's row number,
        // which input.number keeps.
        if (Batch::isBlank(record))
            continue;
        TableRow row;
        row.input = batch.rowFrom(record, number);
        row.result = computeRow(row.input);
        bool extra = false;
        // Empty cells past the header do not count: with 4 header columns, a row of 6 cells is
        // reported only if the fifth or sixth holds text.
        for (qsizetype i = headerWidth; i < record.size(); ++i)
            extra = extra || !record[i].isEmpty();
        if (extra)
            row.result.problems.append({Problem::Warning, number, QString(), QString(), extraCellsMessage()});
        // Set after the extra-cells warning is appended, so that account(), which cuts the list
        // back to this length, keeps the warning.
        row.ownProblems = row.result.problems.size();
        // Moved rather than copied, and only once rowFrom and the width check have used it; record
        // is then reset, because a moved-from list has no promised content.
        row.record = std::move(record);
        record = QStringList();
        table->rows.push_back(std::move(row));
        ++rows;
        // Asked now and then: how far through the file costs a look at it.
        if (progress && rows % 256 == 0 && !progress(rows, source.progress()))
            return nullptr;
    }
    // A last call reports completion whatever the count: for 600 rows progress is asked at 256,
    // 512 and then 600 with 1.0. Returning false here still discards the table.
    if (progress && !progress(rows, 1.0))
        return nullptr;
    return table;
}

namespace {

// Quotes a field only if it holds the separator, a quote or a line break, and doubles the quotes
// inside. With a semicolon as separator, a"b;c becomes "a""b;c" while plain text passes unchanged.
QString csvField(const QString &text, QChar separator)
{
    if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Escapes text for use between tags; quotation marks are left alone, so the result does not suit
// an attribute value.
QString xmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'&')
            out += QStringLiteral("&amp;");
        else if (u == u'<')
            out += QStringLiteral("&lt;");
        else if (u == u'>')
            out += QStringLiteral("&gt;");
        else if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            out += QStringLiteral("_x%1_").arg(uint(u), 4, 16, QChar(u'0'));
        else
            out += ch;
    }
    return out;
}

// Turns a zero-based column into spreadsheet letters. There is no zero digit, hence the c - 1 in
// both steps: 25 gives Z, and 26 starts as c = 27, yields A, goes on with c = 1 and yields A
// again, so AA.
QString columnLetters(int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

// Builds the whole CSV file in memory from the header and each row's record. A row keeps its own
// number of cells, so short rows are not padded and extra cells survive.
QByteArray csvBytes(const LoadedTable &table)
{
    const QChar sep = table.origin.csvSeparator;
    const bool utf8 = table.origin.encoding == CsvEncoding::Utf8;
    // UTF-8 output starts with a byte order mark; Windows-1250 output has none.
    QByteArray bytes = utf8 ? QByteArrayLiteral("\xEF\xBB\xBF") : QByteArray();
    QString line;
    const auto put = [&](const QStringList &fields) {
        line.clear();
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i)
                line += sep;
            line += csvField(fields[i], sep);
        }
        // The line is joined as text first and encoded once as a whole, line end included.
        line += QStringLiteral("\r\n");
        bytes += utf8 ? line.toUtf8() : toWindows1250(keepWindows1250(line));
    };
    put(table.header);
    for (const TableRow &r : table.rows)
        put(r.record);
    return bytes;
}

// Builds a workbook with a single sheet in memory. The sheet entry stays open in the zip while the
// rows are streamed into it, and must be ended before the small fixed entries are begun.
QByteArray xlsxBytes(const LoadedTable &table)
{
    // A cell that reads as a number in the table's convention goes back as
    // a number cell, so a spreadsheet sees the figure it showed before.
    const QChar decimal = separatorOf(table.origin.convention);
    // Matches plain numbers such as -12 or, with a decimal comma, 12,5. Forms like "1 200" or
    // "12," do not match and stay text. The separator is escaped because a point would otherwise
    // match any character.
    const QRegularExpression numberForm(QStringLiteral("^-?[0-9]+(") + QRegularExpression::escape(QString(decimal))
                                        + QStringLiteral("[0-9]+)?$"));
    ZipWriter zip;
    zip.begin(QStringLiteral("xl/worksheets/sheet1.xml"));
    zip.write(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                "<sheetData>"));
    int rowNumber = 0;
    const auto put = [&](const QStringList &cells) {
        // Rows are numbered as they are written, header first, so blank rows dropped on loading
        // leave no gap.
        ++rowNumber;
        QString xml = QStringLiteral("<row r=\"%1\">").arg(rowNumber);
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const QString &c = cells[i];
            // An empty cell can be left out because the others carry their own reference: cells
            // "a", "", "5" in row 3 are written as A3 and C3.
            if (c.isEmpty())
                continue;
            const QString ref = columnLetters(int(i)) + QString::number(rowNumber);
            // The header row always goes out as text, even where a heading looks like a number.
            if (rowNumber > 1 && numberForm.match(c).hasMatch()) {
                QString v = c;
                // The file format stores numbers with a decimal point whatever the table's
                // convention, so 12,5 is written as 12.5.
                v.replace(decimal, u'.');
                xml += QStringLiteral("<c r=\"") + ref + QStringLiteral("\"><v>") + v + QStringLiteral("</v></c>");
            } else {
                xml += QStringLiteral("<c r=\"") + ref
                       + QStringLiteral("\" t=\"inlineStr\"><is><t xml:space=\"preserve\">") + xmlEscaped(c)
                       + QStringLiteral("</t></is></c>");
            }
        }
        xml += QStringLiteral("</row>");
        zip.write(xml.toUtf8());
    };
    put(table.header);
    for (const TableRow &r : table.rows)
        put(r.record);
    zip.write(QByteArrayLiteral("</sheetData></worksheet>"));
    zip.end();
    // Writes one complete zip entry; the entries below tie the workbook together by name and id.
    const auto part = [&zip](const char *name, const char *xml) {
        zip.begin(QString::fromLatin1(name));
        zip.write(QByteArray(xml));
        zip.end();
    };
    part("[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>");
    // A reader starts from this entry, which leads to xl/workbook.xml.
    part("_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/></Relationships>");
    // The sheet's r:id must equal the Id in the workbook's relationships entry below, which leads
    // to the sheet written above.
    part("xl/workbook.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"Obce\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    part("xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/></Relationships>");
    return zip.finish();
}

} // namespace

// The origin's format decides what is written, not the extension of path. The bytes are complete
// before the file is touched.
void saveTable(const LoadedTable &table, const QString &path)
{
    writeFileAtomically(path, table.origin.format == TableOrigin::Xlsx ? xlsxBytes(table) : csvBytes(table));
}

// --- the model -------------------------------------------------------------

namespace {

// One cell edit, held as the text before and after. It addresses the cell by position and points
// to the model without owning it, so it is valid only for the table it was made on; setTable
// clears the stack for that reason.
class EditCell : public QUndoCommand {
public:
    EditCell(BatchTableModel *model, int row, int column, QString before, QString after)
        : model_(model), row_(row), column_(column), before_(std::move(before)), after_(std::move(after))
    {
        setText(QStringLiteral("úprava buňky"));
    }
    // QUndoStack::push calls redo at once, so this also carries out the edit the first time.
    void redo() override { model_->applyCell(row_, column_, after_); }
    void undo() override { model_->applyCell(row_, column_, before_); }

private:
    BatchTableModel *model_;
    int row_, column_;
    QString before_, after_;
};

} // namespace

BatchTableModel::BatchTableModel(QObject *parent) : QAbstractTableModel(parent) {}
BatchTableModel::~BatchTableModel() = default;

// Swaps the table and rebuilds the lookups derived from it, all inside a model reset so that views
// drop their old indexes. A null table is accepted and leaves the model empty.
void BatchTableModel::setTable(std::unique_ptr<LoadedTable> table)
{
    beginResetModel();
    table_ = std::move(table);
    knownColumn_.clear();
    fileColumnOf_.clear();
    rowOfNumber_.clear();
    if (table_) {
        for (qsizetype i = 0; i < table_->header.size(); ++i) {
            const QString id = table_->header[i].trimmed();
            // One entry per file column, pushed even when the engine does not know the heading, so
            // that the file column can serve as the index.
            knownColumn_.push_back(columnOf(id));
            // When a heading occurs twice, the first column wins; empty headings are not entered.
            if (!id.isEmpty() && !fileColumnOf_.contains(id))
                fileColumnOf_.insert(id, int(i));
        }
        for (std::size_t r = 0; r < table_->rows.size(); ++r)
            rowOfNumber_.insert(table_->rows[r].input.number, int(r));
    }
    // Runs before the reset ends, so views that read the model again find problems and totals that
    // match the new table.
    account();
    endResetModel();
    if (undo_)
        undo_->clear();
    setModified(false);
    emit problemsChanged();
}

void BatchTableModel::setModified(bool modified)
{
    if (modified_ == modified)
        return;
    modified_ = modified;
    emit modifiedChanged(modified);
}

// Recomputes from nothing everything that spans rows, without computing the rows' figures again.
// It can be run repeatedly because it first removes what its previous run added to each row.
void BatchTableModel::account()
{
    problems_.clear();
    totals_.clear();
    rowsWithErrors_ = 0;
    if (!table_)
        return;
    problems_ = table_->headerProblems;
    // Scenarios in the order they first appear, the default one first.
    std::vector<ScenarioTotals> totals{{defaultScenario}};
    // The scenario's index is shared by totals and codesSeen, so the two must grow together.
    QHash<QString, int> scenarioIndex{{defaultScenario, 0}};
    std::vector<QSet<QString>> codesSeen(1);
    for (TableRow &row : table_->rows) {
        RowResult &result = row.result;
        // Cuts off the problems added by the last run; without this, each edit would repeat them.
        result.problems.resize(row.ownProblems);
        result.duplicate = false;
        const QString scenario = row.input.scenario();
        int index = scenarioIndex.value(scenario, -1);
        if (index < 0) {
            index = int(totals.size());
            scenarioIndex.insert(scenario, index);
            totals.push_back({scenario});
            codesSeen.emplace_back();
        }
        const QString &code = row.input.cell(kod_obce);
        // Codes that fail the format check are not compared for repeats.
        if (checkCodeFormat(row.input, result)) {
            // Repeats are judged within one scenario: the same code may stand once in each, and
            // the second one in the same scenario is marked, while the first stays as it was.
            if (codesSeen[std::size_t(index)].contains(code))
                markRepeated(row.input, scenario, result);
            else
                codesSeen[std::size_t(index)].insert(code);
        }
        // Counted after the checks above, so errors they add to the row are included.
        if (result.hasErrors())
            ++rowsWithErrors_;
        // A repeated row stays out of the totals, though its problems are still listed.
        if (!result.duplicate)
            addToTotals(totals[std::size_t(index)], result);
        problems_ += result.problems;
    }
    for (const ScenarioTotals &t : totals)
        if (t.rows > 0 || t.scenario == defaultScenario)
            totals_.append(t);
}

// Rows have no children, so a valid parent gives 0, as Qt expects of a table model.
int BatchTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !table_ ? 0 : int(table_->rows.size());
}

int BatchTableModel::columnCount(const QModelIndex &parent) const
{
    // The columns run in three blocks: the file's own, the figures, then one for the status.
    // data() and headerData() test them in this order.
    return parent.isValid() || !table_ ? 0 : fileColumns() + figureCount + 1;
}

// Gives the file column a problem names, or -1 if it names none or one that the file lacks.
int BatchTableModel::columnOfProblem(const Problem &p) const
{
    if (p.column.isEmpty())
        return -1;
    return fileColumnOf_.value(p.column, -1);
}

QString BatchTableModel::problemText(const Problem &p) const
{
    QString where = QStringLiteral("Řádek %1").arg(p.row);
    // A column the engine knows is named by its title, another by its heading as given in the
    // file.
    const int column = columnOf(p.column);
    if (column >= 0)
        where += QStringLiteral(", sloupec „") + columnTitle(column) + QStringLiteral("“");
    else if (!p.column.isEmpty())
        where += QStringLiteral(", sloupec „") + p.column + QStringLiteral("“");
    const QString kind = p.kind == Problem::Error ? QStringLiteral("chyba") : QStringLiteral("varování");
    return where + QStringLiteral(" (") + kind + QStringLiteral("): ") + p.message;
}

// Goes from the file's row number to the row's position, so it still finds the right row after
// dropped blank ones.
QModelIndex BatchTableModel::indexOf(const Problem &p) const
{
    const auto found = rowOfNumber_.constFind(p.row);
    if (found == rowOfNumber_.cend())
        return {};
    const int column = columnOfProblem(p);
    return index(*found, column < 0 ? 0 : column);
}

QVariant BatchTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !table_)
        return {};
    const TableRow &row = table_->rows[std::size_t(index.row())];
    const int column = index.column();
    const int files = fileColumns();
    if (column < files) {
        // The problems of this very cell.
        const auto cellProblems = [&] {
            QStringList texts;
            bool error = false;
            const QString &id = table_->header[column].trimmed();
            for (const Problem &p : row.result.problems)
                if (!p.column.isEmpty() && p.column == id && fileColumnOf_.value(id) == column) {
                    texts << problemText(p);
                    error = error || p.kind == Problem::Error;
                }
            return std::pair{texts, error};
        };
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // A record may be shorter than the header; its missing cells read as empty text.
            return column < row.record.size() ? row.record[column] : QString();
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole: {
            const QStringList texts = cellProblems().first;
            return texts.isEmpty() ? QVariant() : QVariant(texts.join(u'\n'));
        }
        case Qt::BackgroundRole: {
            const auto [texts, error] = cellProblems();
            if (texts.isEmpty())
                return {};
            // One error is enough for the red shade; warnings alone give the yellow one.
            return QBrush(error ? QColor(255, 205, 205) : QColor(255, 240, 190));
        }
        case Qt::FontRole: {
            if (cellProblems().first.isEmpty())
                return {};
            QFont f;
            f.setBold(true);
            return f;
        }
        default:
            return {};
        }
    }
    if (column < files + figureCount) {
        const auto &value = row.result.figures[std::size_t(column - files)];
        // A figure without a value leaves its cell blank. Figures are shown with a decimal comma
        // even when the file uses a point.
        if (role == Qt::DisplayRole && value)
            return numberText(*value, u',');
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return statusText(row.result);
    if (role == Qt::ToolTipRole) {
        QStringList texts;
        for (const Problem &p : row.result.problems)
            texts << problemText(p);
        return texts.isEmpty() ? QVariant() : QVariant(texts.join(u'\n'));
    }
    return {};
}

QVariant BatchTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!table_ || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    if (orientation == Qt::Vertical)
        return section < int(table_->rows.size()) ? QVariant(table_->rows[std::size_t(section)].input.number)
                                                  : QVariant();
    const int files = fileColumns();
    if (section < files) {
        const QString id = table_->header[section].trimmed();
        const int column = columnOf(id);
        // The tooltip keeps the file's own heading, which the title replaces in the display.
        if (role == Qt::ToolTipRole)
            return id;
        return column >= 0 ? columnTitle(column) : id;
    }
    if (section < files + figureCount)
        return figureTitle(section - files);
    return QStringLiteral("Stav");
}

Qt::ItemFlags BatchTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() < fileColumns())
        f |= Qt::ItemIsEditable;
    return f;
}

// Turns an edit in the view into an undo step. Unchanged text returns false, so closing an editor
// without a change adds no step and does not mark the table as modified.
bool BatchTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() >= fileColumns())
        return false;
    const TableRow &row = table_->rows[std::size_t(index.row())];
    const QString before = index.column() < row.record.size() ? row.record[index.column()] : QString();
    const QString after = value.toString();
    if (before == after)
        return false;
    if (undo_)
        undo_->push(new EditCell(this, index.row(), index.column(), before, after));
    else
        applyCell(index.row(), index.column(), after);
    return true;
}

// Carries out an edit, an undo or a redo. It does not push commands itself, since the commands
// call it.
void BatchTableModel::applyCell(int r, int fileColumn, const QString &text)
{
    TableRow &row = table_->rows[std::size_t(r)];
    // Pads a short record up to the edited cell: with 2 cells and fileColumn 4, three empty ones
    // are added.
    while (row.record.size() <= fileColumn)
        row.record.append(QString());
    row.record[fileColumn] = text;
    const int column = knownColumn_[std::size_t(fileColumn)];
    // Only a column the engine knows can affect results; for another one the text changes and
    // nothing is computed.
    if (column >= 0) {
        row.input.cells[std::size_t(column)] = text;
        // The row's own check of extra cells stays as the file gave it.
        QList<Problem> extra;
        for (qsizetype i = 0; i < row.ownProblems; ++i)
            if (row.result.problems[i].message == extraCellsMessage())
                extra.append(row.result.problems[i]);
        row.result = computeRow(row.input);
        row.result.problems += extra;
        // Must be updated before account() runs, which cuts the list to this length.
        row.ownProblems = row.result.problems.size();
        account();
        // The whole table is announced, because changing a code or a scenario can make other rows
        // repeated or no longer so.
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        emit problemsChanged();
    } else {
        emit dataChanged(index(r, fileColumn), index(r, fileColumn));
    }
    // With an undo stack, its clean state tells whether edits are unsaved.
    if (!undo_)
        setModified(true);
}

} // namespace kel::batch
