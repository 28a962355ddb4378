/*
 * Keeps a table of input rows and their computed results in memory: loads it, shows it as a Qt
 * table model, edits it and saves it. A row shows the file's own cells first, then the figures,
 * then the status. A change to cells or rows becomes an undo command run through perform; the
 * command calls back into applyCells, insertTableRows, takeTableRows or reorderRows, which alter
 * the rows and account the table again where results may change. A row is known by its position,
 * which keys the edited cells and the commands, and by its number, which travels with it. State
 * keyed by position must therefore be shifted whenever rows move.
 */
#include "batch/window/batchtable.h"

#include "batch/window/reportsource.h"
#include <QDir>
#include "batch/engine/inputerror.h"
#include "files/fileidentity.h"
#include "common/numbers.h"
#include "common/failure.h"
#include <cstring>
#include <numeric>
#include <algorithm>
#include <QUndoCommand>
#include <QCollator>

#include "batch/engine/run.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QUndoStack>

namespace kel::batch {

namespace {

// What the table keeps of a row's result.
void keepForTable(TableRow &row)
{
    // Must be noted before the two resets below: the status text still depends on whether there
    // were lines or advice once both are dropped to save memory.
    row.logged = !row.result.lines.isEmpty() || row.result.advice;
    row.result.lines = QStringList();
    row.result.advice.reset();
}

} // namespace

QString statusOf(const TableRow &row) { return statusText(row.result, row.logged); }

// Computes the row again for the lines and advice that keepForTable dropped. The rest comes from
// the kept result, because its problems and duplicate mark also hold what the accounting over the
// whole table added, which one row computed alone cannot know.
RowResult withLines(const TableRow &row, const RowEngine &engine)
{
    RowResult result = row.result;
    RowResult made = engine.compute(row.input);
    result.lines = std::move(made.lines);
    result.advice = std::move(made.advice);
    return result;
}

// Returns null when progress cancels the reading, so a half-read table is not handed out. Failures
// to open or read come through as InputError from the calls below.
std::unique_ptr<LoadedTable> loadTable(const QString &path, const std::function<bool(qint64, double)> &progress,
                                       std::optional<Convention> convention, std::optional<CsvEncoding> encoding)
{
    auto table = std::make_unique<LoadedTable>();
    // The table exists before its source, since openTable fills in the table's origin, which
    // saving and the decimal separator rely on later.
    const std::unique_ptr<TableSource> source = openTable(path, convention, encoding, &table->origin);
    RunReport report = runRows(*source, path, progress, [&table](RunRow &run) {
        TableRow row;
        row.record = std::move(run.record);
        row.input = std::move(run.input);
        row.result = std::move(run.result);
        keepForTable(row);
        // The row's own problems and the warning of extra cells first: an
        // edit later accounts the table again after them.
        QList<Problem> &problems = row.result.problems;
        // The warning of extra cells comes last, after what the accounting added. With 2 own
        // problems, 1 from the accounting and the warning, index 3 moves to index 2 and
        // ownProblems becomes 3, so account() can cut the list to 3 and lose only the accounting's
        // problem.
        if (run.extraCells)
            problems.move(problems.size() - 1, run.ownProblems);
        row.ownProblems = run.ownProblems + (run.extraCells ? 1 : 0);
        table->rows.push_back(std::move(row));
    });
    if (report.cancelled)
        return nullptr;
    table->header = report.header;
    table->headerProblems = report.headerProblems;
    // The totals and ledger gathered while reading are kept for setTable, which takes them over
    // instead of accounting the rows a second time.
    table->accounted = LoadedTable::Accounted{report.totals, report.rowsWithErrors, std::move(report.ledger)};
    return table;
}

// Saves in one of two ways. A table whose rows were added, deleted or moved cannot be matched to
// the rows of its workbook, so to an .xlsx it goes only as a new file; otherwise the origin and
// the list of edited cells are passed on.
void saveTable(const LoadedTable &table, const QString &path, const std::function<void(qint64, qint64)> &progress,
               bool rowsRestructured)
{
    const qsizetype rows = qsizetype(table.rows.size());
    // Hands out a row by reference, without copying, so the table must not change while saving
    // runs. Progress is reported at rows 0, 256, 512 and so on, to keep its cost low.
    const auto record = [&](qsizetype i) -> const QStringList & {
        if (progress && i % 256 == 0)
            progress(i, rows);
        return table.rows[std::size_t(i)].record;
    };
    if (rowsRestructured && table.origin.format == TableOrigin::Xlsx && hasSuffix(path, u"xlsx")) {
        if (isSameFile(path, table.origin.path))
            throw InputError(QStringLiteral("Do sešitu „") + QDir::toNativeSeparators(table.origin.path)
                             + QStringLiteral("“ nelze uložit přidané, smazané ani přeřazené řádky, aniž by se "
                                              "ztratily jeho ostatní listy, vzorce a styly. Uložte ji jako nový sešit "
                                              "(Uložit tabulku jako…)."));
        // A new workbook of the table's one sheet, in the table's convention.
        TableOrigin fresh = table.origin;
        // Only this copy of the origin is changed: the table itself still remembers that it came
        // from a workbook until tableSaved is called.
        fresh.format = TableOrigin::Csv;
        kel::batch::saveTable(path, fresh, table.header, rows, record);
        return;
    }
    // A cell edited and then undone is the file's again, and stays as the
    // file wrote it.
    QList<CellEdit> edits;
    // The map is keyed by position, while the edit passed on carries the row's number. The two
    // agree on the row only because inserting, taking and reordering rows rewrite the keys. A
    // record shorter than the column counts as an empty cell there.
    for (const auto &[cell, before] : table.edited) {
        const TableRow &row = table.rows[std::size_t(cell.first)];
        const QString now = cell.second < row.record.size() ? row.record[cell.second] : QString();
        if (now != before)
            edits.append({row.input.number, cell.second, now});
    }
    kel::batch::saveTable(path, table.origin, table.header, rows, record, edits);
}

// --- the model -------------------------------------------------------------

namespace {

// One cell's change, held as position and texts rather than as a pointer into the rows, which move
// in memory. The position holds good because the undo stack replays commands strictly in order, so
// the rows stand as they did when the command was made.
class EditCell : public QUndoCommand {
public:
    EditCell(BatchTableModel *model, int row, int column, QString before, QString after)
        : model_(model), row_(row), column_(column), before_(std::move(before)), after_(std::move(after))
    {
        setText(QStringLiteral("úprava buňky"));
    }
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

// Replaces the table, or clears the model when given null. Whatever was derived from the old table
// is rebuilt between the begin and end of the reset, so that views do not read a mixture of the
// two.
void BatchTableModel::setTable(std::unique_ptr<LoadedTable> table)
{
    beginResetModel();
    table_ = std::move(table);
    knownColumn_.clear();
    fileColumnOf_.clear();
    rowOfNumber_.clear();
    extraCells_.reset();
    if (table_) {
        extraCells_.emplace(table_->header, table_->origin.path);
        for (qsizetype i = 0; i < table_->header.size(); ++i) {
            const QString id = table_->header[i].trimmed();
            // One entry for each file column, below 0 for a column the engine does not know;
            // applyCells and makeRow index it by file column, so unknown ones must be kept in the
            // list too.
            knownColumn_.push_back(columnOf(id));
            // Of columns with the same header the first one wins, and problems are shown there
            // alone.
            if (!id.isEmpty() && !fileColumnOf_.contains(id))
                fileColumnOf_.insert(id, int(i));
        }
        nextNumber_ = 1;
        for (std::size_t r = 0; r < table_->rows.size(); ++r) {
            rowOfNumber_.insert(table_->rows[r].input.number, int(r));
            // One past the highest number in use: rows numbered 2, 3 and 7 give 8. Added rows so
            // get numbers that no loaded row has.
            nextNumber_ = std::max(nextNumber_, table_->rows[r].input.number + 1);
        }
    }
    restructured_ = 0;
    // A freshly loaded table brings its accounts along. They are moved out and reset, because they
    // describe the rows as read and would be wrong after the first edit.
    if (table_ && table_->accounted) {
        problems_ = table_->headerProblems;
        for (const TableRow &row : table_->rows)
            problems_ += row.result.problems;
        totals_ = table_->accounted->totals;
        rowsWithErrors_ = table_->accounted->rowsWithErrors;
        ledger_ = std::move(table_->accounted->ledger);
        table_->accounted.reset();
    } else {
        account();
    }
    endResetModel();
    // The old commands hold positions in the table just replaced and could not be undone on the
    // new one.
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

// Rebuilds the problems, totals, ledger and duplicate marks from the rows in their present order.
// It needs ownProblems to be right in each row: problems past that count belong to the previous
// accounting and are cut off first, or they would pile up with each edit. The figures themselves
// are not computed again.
void BatchTableModel::account()
{
    problems_.clear();
    totals_.clear();
    ledger_ = Ledger();
    rowsWithErrors_ = 0;
    if (!table_)
        return;
    problems_ = table_->headerProblems;
    Accounting accounting(separatorOf(table_->origin.convention));
    for (TableRow &row : table_->rows) {
        RowResult &result = row.result;
        result.problems.resize(row.ownProblems);
        result.duplicate = false;
        accounting.add(row.input, result);
        problems_ += result.problems;
    }
    totals_ = accounting.totals();
    rowsWithErrors_ = accounting.rowsWithErrors();
    ledger_ = accounting.takeLedger();
}

int BatchTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !table_ ? 0 : int(table_->rows.size());
}

int BatchTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !table_ ? 0 : fileColumns() + figureCount + 1;
}

// Gives -1 both for a problem of the whole row and for one whose column the file lacks; indexOf
// then points at the row's first cell.
int BatchTableModel::columnOfProblem(const Problem &p) const
{
    if (p.column.isEmpty())
        return -1;
    return fileColumnOf_.value(p.column, -1);
}

QString BatchTableModel::problemText(const Problem &p) const { return problemLine(p); }

// Looks the row up by its number, not its position, so a problem still leads to its row after
// sorting. A number no longer in the table gives an invalid index.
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
            // The last part of the test keeps the mark to one cell: when two columns share a
            // header, fileColumnOf_ names the first, and the second stays plain.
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
            // One error among the cell's problems is enough for the red; the yellow is left for
            // cells with warnings only.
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
        // A figure that was not computed is empty here and shows as a blank cell, not as zero. The
        // decimal comma is used whatever the convention of the file.
        const auto &value = row.result.figures[std::size_t(column - files)];
        if (role == Qt::DisplayRole && value)
            return floatToStr(*value, u',');
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return statusOf(row);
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
    // The row's own number rather than its position, so after a sort the numbers at the side stand
    // out of order but still name the same rows.
    if (orientation == Qt::Vertical)
        return section < int(table_->rows.size()) ? QVariant(table_->rows[std::size_t(section)].input.number)
                                                  : QVariant();
    const int files = fileColumns();
    if (section < files) {
        const QString id = table_->header[section].trimmed();
        const int column = columnOf(id);
        if (role == Qt::ToolTipRole)
            return id;
        // A known column shows its title and keeps the file's spelling in the tooltip; an unknown
        // one shows the file's spelling in both.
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

bool BatchTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() >= fileColumns())
        return false;
    const TableRow &row = table_->rows[std::size_t(index.row())];
    const QString before = index.column() < row.record.size() ? row.record[index.column()] : QString();
    const QString after = value.toString();
    // An editor closed without a change must not leave an empty step on the undo stack or mark the
    // table as modified.
    if (before == after)
        return false;
    perform(new EditCell(this, index.row(), index.column(), before, after));
    return true;
}

// From here on the saved file is the origin. The edited cells are forgotten because their old
// texts belonged to the previous file; a later edit, or an undo past the save, is recorded against
// what was just written.
void BatchTableModel::tableSaved(const QString &path)
{
    if (!table_)
        return;
    table_->origin.path = path;
    table_->origin.format = hasSuffix(path, u"xlsx") ? TableOrigin::Xlsx : TableOrigin::Csv;
    table_->edited.clear();
    restructured_ = 0;
}

void BatchTableModel::applyCell(int r, int fileColumn, const QString &text) { applyCells({{r, fileColumn, text}}); }

// The one place where cell texts change, for redo and undo alike. Each change updates the record,
// then the engine's input, then the row's result; the accounting of the table follows once at the
// end. Changes must lie within the table's rows and file columns, which setData and pasteBlock see
// to.
void BatchTableModel::applyCells(const QList<CellChange> &changes)
{
    bool computed = false;
    // Taken before the row is computed again, so that recomputedText can tell which figure moved.
    // Only a single change is announced that way; a block is not.
    if (changes.size() == 1)
        figuresBefore_ = table_->rows[std::size_t(changes[0].row)].result.figures;
    for (const CellChange &change : changes) {
        TableRow &row = table_->rows[std::size_t(change.row)];
        // The first edit of a cell keeps what the file holds there.
        table_->edited.try_emplace({change.row, change.column},
                                   change.column < row.record.size() ? row.record[change.column] : QString());
        // Records may be shorter than the header; the gap is filled with empty cells up to the
        // edited one.
        while (row.record.size() <= change.column)
            row.record.append(QString());
        row.record[change.column] = change.text;
        const int column = knownColumn_[std::size_t(change.column)];
        // The engine does not read this column, so the text alone changes and neither the row's
        // result nor the accounts are touched.
        if (column < 0) {
            emit dataChanged(index(change.row, change.column), index(change.row, change.column));
            continue;
        }
        row.input.cells[std::size_t(column)] = change.text;
        // The row's own check of extra cells stays as the file gave it.
        const std::optional<Problem> extra = extraCells_ ? extraCells_->extraCells(row.record, row.input.number)
                                                         : std::nullopt;
        row.result = RowEngine(separatorOf(table_->origin.convention)).compute(row.input);
        keepForTable(row);
        if (extra)
            row.result.problems += *extra;
        // Set after the warning of extra cells is put back, so that account() counts it among the
        // row's own problems and keeps it.
        row.ownProblems = row.result.problems.size();
        computed = true;
    }
    // The table's accounts once, however many cells a block changed.
    if (computed) {
        account();
        // The whole table is announced, since the accounting may change the duplicate mark and
        // problems of rows other than the edited one.
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        emit problemsChanged();
        if (changes.size() == 1)
            emit rowRecomputed(changes[0].row, recomputedText(changes[0].row, figuresBefore_));
    }
    // With an undo stack, its clean state tells whether edits are unsaved.
    if (!undo_)
        setModified(true);
}

namespace {

// A pasted block as a single undo step. Both lists name the same cells, and no cell occurs twice,
// so either can be applied from first to last.
class EditBlock : public QUndoCommand {
public:
    EditBlock(BatchTableModel *model, QList<CellChange> before, QList<CellChange> after)
        : model_(model), before_(std::move(before)), after_(std::move(after))
    {
        setText(QStringLiteral("vložení bloku %1 buněk").arg(after_.size()));
    }
    void redo() override { model_->applyCells(after_); }
    void undo() override { model_->applyCells(before_); }

private:
    BatchTableModel *model_;
    QList<CellChange> before_, after_;
};

} // namespace

// Pastes from the given cell, cutting off what would pass the last row or the last file column,
// and returns how many cells really changed. A block of 3 rows by 2 columns pasted at the last
// file column of the last row but one reaches 2 cells; if one already holds the same text, the
// result is 1.
int BatchTableModel::pasteBlock(int row, int column, const QList<QStringList> &block)
{
    if (!table_ || row < 0 || column < 0)
        return 0;
    QList<CellChange> before, after;
    for (qsizetype i = 0; i < block.size() && row + i < rowCount(); ++i) {
        const QStringList &cells = block[i];
        const TableRow &r = table_->rows[std::size_t(row + i)];
        for (qsizetype j = 0; j < cells.size() && column + j < fileColumns(); ++j) {
            const int c = column + int(j);
            const QString now = c < r.record.size() ? r.record[c] : QString();
            if (now == cells[j])
                continue;
            before.append({row + int(i), c, now});
            after.append({row + int(i), c, cells[j]});
        }
    }
    if (after.isEmpty())
        return 0;
    perform(new EditBlock(this, before, after));
    return int(after.size());
}

// Names the row, its status and the first figure that differs, and stops there to keep the message
// short. A figure differs when it appeared, vanished or has other bytes.
QString BatchTableModel::recomputedText(int r, const std::array<std::optional<Extended>, figureCount> &before) const
{
    const TableRow &row = table_->rows[std::size_t(r)];
    QString said = QStringLiteral("Řádek %1: %2").arg(row.input.number).arg(statusOf(row));
    for (int f = 0; f < figureCount; ++f) {
        const auto &now = row.result.figures[std::size_t(f)], &was = before[std::size_t(f)];
        const bool changed = bool(now) != bool(was) || (now && std::memcmp(&*now, &*was, 10) != 0);
        if (changed) {
            said += QStringLiteral("; ") + figureTitle(f) + u' '
                    + (now ? floatToStr(*now, u',') : QStringLiteral("nespočteno"));
            break;
        }
    }
    return said;
}

// The last step after rows were inserted, taken or moved: the positions by number are rebuilt
// before the problems are announced, so that a listener calling indexOf finds the right rows.
void BatchTableModel::reindex()
{
    rowOfNumber_.clear();
    for (std::size_t r = 0; r < table_->rows.size(); ++r)
        rowOfNumber_.insert(table_->rows[r].input.number, int(r));
    account();
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit problemsChanged();
    if (!undo_)
        setModified(true);
}

// Builds a computed row that is not yet in the table. It uses up a number for good, even if the
// insertion is undone, so a copied row never shares the number of its model.
TableRow BatchTableModel::makeRow(const QStringList &record)
{
    TableRow row;
    row.record = record;
    row.input.number = nextNumber_++;
    for (qsizetype i = 0; i < record.size() && i < qsizetype(knownColumn_.size()); ++i)
        if (knownColumn_[std::size_t(i)] >= 0)
            row.input.cells[std::size_t(knownColumn_[std::size_t(i)])] = record[i];
    row.result = RowEngine(separatorOf(table_->origin.convention)).compute(row.input);
    keepForTable(row);
    row.ownProblems = row.result.problems.size();
    return row;
}

// Puts rows in before position at, together with their edited cells, whose keys count from the
// first taken row. With 2 rows put in at 3, an edit in row 2 stays, one in row 5 moves to 7, and a
// taken edit keyed 1 lands in row 4.
void BatchTableModel::insertTableRows(int at, RowsTaken taken)
{
    const int n = int(taken.rows.size());
    if (n == 0)
        return;
    beginInsertRows({}, at, at + n - 1);
    // The edits of the rows after move down with them.
    std::map<std::pair<int, int>, QString> edited;
    for (auto &[cell, text] : table_->edited)
        edited.emplace(std::pair{cell.first >= at ? cell.first + n : cell.first, cell.second}, text);
    for (auto &[cell, text] : taken.edited)
        edited.emplace(std::pair{at + cell.first, cell.second}, text);
    table_->edited = std::move(edited);
    table_->rows.insert(table_->rows.begin() + at, std::make_move_iterator(taken.rows.begin()),
                        std::make_move_iterator(taken.rows.end()));
    // The insertion must be closed before reindex, which announces changes by indexes that are
    // valid only with the new row count.
    endInsertRows();
    reindex();
}

// The reverse of insertTableRows: hands the rows over with their edits keyed from the first of
// them. Taking 2 rows at 3 leaves an edit in row 2, hands over one in row 4 under key 1 and moves
// one in row 6 to 4. The range must lie within the table.
BatchTableModel::RowsTaken BatchTableModel::takeTableRows(int at, int count)
{
    RowsTaken taken;
    if (count <= 0)
        return taken;
    beginRemoveRows({}, at, at + count - 1);
    std::map<std::pair<int, int>, QString> edited;
    for (auto &[cell, text] : table_->edited) {
        if (cell.first < at)
            edited.emplace(cell, text);
        else if (cell.first < at + count)
            taken.edited.emplace(std::pair{cell.first - at, cell.second}, text);
        else
            edited.emplace(std::pair{cell.first - count, cell.second}, text);
    }
    table_->edited = std::move(edited);
    taken.rows.assign(std::make_move_iterator(table_->rows.begin() + at),
                      std::make_move_iterator(table_->rows.begin() + at + count));
    table_->rows.erase(table_->rows.begin() + at, table_->rows.begin() + at + count);
    endRemoveRows();
    reindex();
    return taken;
}

// Here order[i] is the old position of the row that goes to i, and order must hold each position
// exactly once, as the rows are moved out of the old list. For {2, 0, 1} newIndexOf becomes {1, 2,
// 0}: the row at 0 goes to 1.
void BatchTableModel::reorderRows(const std::vector<int> &order)
{
    emit layoutAboutToBeChanged();
    std::vector<int> newIndexOf(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        newIndexOf[std::size_t(order[i])] = int(i);
    std::vector<TableRow> rows;
    rows.reserve(order.size());
    for (const int from : order)
        rows.push_back(std::move(table_->rows[std::size_t(from)]));
    table_->rows = std::move(rows);
    std::map<std::pair<int, int>, QString> edited;
    for (auto &[cell, text] : table_->edited)
        edited.emplace(std::pair{newIndexOf[std::size_t(cell.first)], cell.second}, text);
    table_->edited = std::move(edited);
    // Indexes that views hold on to, such as the selection and the current cell, are led to the
    // new places, so they follow their rows.
    QModelIndexList from = persistentIndexList(), to;
    for (const QModelIndex &i : from)
        to << index(newIndexOf[std::size_t(i.row())], i.column());
    changePersistentIndexList(from, to);
    emit layoutChanged();
    reindex();
}

namespace {

// Rows put in (redo) or taken out (undo) at one place.
class InsertRows : public QUndoCommand {
public:
    InsertRows(BatchTableModel *model, int at, BatchTableModel::RowsTaken rows, const QString &text)
        : model_(model), at_(at), rows_(std::move(rows))
    {
        setText(text);
    }
    void redo() override
    {
        // The rows belong to the table while the command is done and to the command while it is
        // undone; nothing is copied.
        model_->insertTableRows(at_, std::move(rows_));
        model_->countRestructure(1);
    }
    void undo() override
    {
        rows_ = model_->takeTableRows(at_, count_);
        model_->countRestructure(-1);
    }

private:
    BatchTableModel *model_;
    int at_;
    BatchTableModel::RowsTaken rows_;
    // Counted at construction, since redo empties rows_. It must stay declared after rows_,
    // because members are initialised in the order of declaration.
    int count_ = int(rows_.rows.size());
};

// Runs of rows taken out, from the last run to the first, and put back.
class DeleteRows : public QUndoCommand {
public:
    DeleteRows(BatchTableModel *model, std::vector<std::pair<int, int>> runs) : model_(model), runs_(std::move(runs))
    {
        int n = 0;
        for (const auto &[at, count] : runs_)
            n += count;
        setText(QStringLiteral("smazání %1 řádků").arg(n));
    }
    void redo() override
    {
        taken_.clear();
        // Going from the last run keeps the positions of the earlier ones true. For the runs (1,
        // 2) and (5, 1), row 5 goes first, then rows 1 and 2; undo puts back the rows at 1 first,
        // after which 5 is the right place again.
        for (auto r = runs_.rbegin(); r != runs_.rend(); ++r)
            taken_.push_back(model_->takeTableRows(r->first, r->second));
        model_->countRestructure(1);
    }
    void undo() override
    {
        // taken_ holds the last run first.
        std::size_t i = taken_.size();
        for (const auto &[at, count] : runs_)
            model_->insertTableRows(at, std::move(taken_[--i]));
        taken_.clear();
        model_->countRestructure(-1);
    }

private:
    BatchTableModel *model_;
    std::vector<std::pair<int, int>> runs_; // ascending
    std::vector<BatchTableModel::RowsTaken> taken_;
};

class ReorderRows : public QUndoCommand {
public:
    ReorderRows(BatchTableModel *model, std::vector<int> order, const QString &text)
        : model_(model), order_(std::move(order))
    {
        setText(text);
        inverse_.resize(order_.size());
        // Applying order_ and then inverse_ gives the former order: {2, 0, 1} turns A B C into C A
        // B, and its inverse {1, 2, 0} turns that back into A B C.
        for (std::size_t i = 0; i < order_.size(); ++i)
            inverse_[std::size_t(order_[i])] = int(i);
    }
    void redo() override
    {
        model_->reorderRows(order_);
        model_->countRestructure(1);
    }
    void undo() override
    {
        model_->reorderRows(inverse_);
        model_->countRestructure(-1);
    }

private:
    BatchTableModel *model_;
    std::vector<int> order_, inverse_;
};

} // namespace

// Takes ownership of the command. A stack runs redo itself on push, so calling it here as well
// would apply the change twice.
void BatchTableModel::perform(QUndoCommand *command)
{
    // Without a stack (the report's model) an edit is done and forgotten.
    if (undo_) {
        undo_->push(command);
    } else {
        command->redo();
        delete command;
    }
}

void BatchTableModel::addRow(int at)
{
    if (!table_)
        return;
    // A position past the end appends the row.
    at = std::clamp(at, 0, rowCount());
    RowsTaken rows;
    rows.rows.push_back(makeRow(QStringList(table_->header.size(), QString())));
    auto *command = new InsertRows(this, at, std::move(rows), QStringLiteral("přidání řádku"));
    perform(command);
}

void BatchTableModel::duplicateRow(int r)
{
    if (!table_ || r < 0 || r >= rowCount())
        return;
    RowsTaken rows;
    rows.rows.push_back(makeRow(table_->rows[std::size_t(r)].record));
    auto *command = new InsertRows(this, r + 1, std::move(rows), QStringLiteral("kopie řádku"));
    perform(command);
}

void BatchTableModel::deleteRows(QList<int> rows)
{
    if (!table_)
        return;
    // The rows may come unordered and repeated, as from a selection of cells. 5, 2, 3, 3 becomes
    // 2, 3, 5 and then the runs (2, 2) and (5, 1), ascending as DeleteRows needs them.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::pair<int, int>> runs;
    for (const int r : rows) {
        if (r < 0 || r >= rowCount())
            continue;
        if (!runs.empty() && runs.back().first + runs.back().second == r)
            ++runs.back().second;
        else
            runs.push_back({r, 1});
    }
    if (runs.empty())
        return;
    auto *command = new DeleteRows(this, std::move(runs));
    perform(command);
}

// Really moves the rows, as one undoable step, rather than only showing them in another order, so
// the table is also saved in the sorted order.
void BatchTableModel::sort(int column, Qt::SortOrder direction)
{
    if (!table_ || column < 0 || column >= columnCount() || rowCount() < 2)
        return;
    const QChar decimal = separatorOf(table_->origin.convention);
    // What a cell is ordered by: a number where it reads as one (a figure
    // always), else its text in Czech order; empty cells last either way.
    struct Key {
        bool empty = true, number = false;
        Extended value = 0;
        QString text;
    };
    std::vector<Key> keys(table_->rows.size());
    for (std::size_t r = 0; r < keys.size(); ++r) {
        const TableRow &row = table_->rows[r];
        Key &k = keys[r];
        if (column >= fileColumns() && column < statusColumn()) {
            const auto &f = row.result.figures[std::size_t(column - fileColumns())];
            k.empty = !f;
            k.number = true;
            k.value = f ? *f : 0;
            continue;
        }
        k.text = column < fileColumns() ? (column < row.record.size() ? row.record[column].trimmed() : QString())
                                        : statusOf(row);
        k.empty = k.text.isEmpty();
        if (!k.empty && readsAsNumber(k.text, decimal)) {
            try {
                k.value = strToFloat(k.text, decimal);
                // Set only once the conversion has succeeded: a text that looks like a number but
                // fails to convert is ordered as a text.
                k.number = true;
            } catch (const Failure &) {
            }
        }
    }
    static const QCollator czech{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // The direction turns only the comparison of two numbers or two texts; empty cells stay last
    // and numbers stay before texts when descending too. Equal keys are neither less nor greater,
    // as the sort requires, and so keep their present order, which allows sorting by one column
    // after another.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Key &x = keys[std::size_t(a)], &y = keys[std::size_t(b)];
        if (x.empty != y.empty)
            return y.empty;
        if (x.empty)
            return false;
        if (x.number != y.number)
            return x.number; // numbers before texts
        const bool less = x.number ? x.value < y.value : czech.compare(x.text, y.text) < 0;
        const bool greater = x.number ? y.value < x.value : czech.compare(y.text, x.text) < 0;
        return direction == Qt::AscendingOrder ? less : greater;
    });
    bool same = true;
    for (std::size_t i = 0; i < order.size() && same; ++i)
        same = order[i] == int(i);
    // Rows already in order leave no undo step and do not count as restructured, which would limit
    // how a workbook can be saved.
    if (same)
        return;
    auto *command = new ReorderRows(this, std::move(order),
                                    QStringLiteral("seřazení podle sloupce %1")
                                        .arg(headerData(column, Qt::Horizontal).toString()));
    perform(command);
}

} // namespace kel::batch
