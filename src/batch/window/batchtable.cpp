#include "batch/window/batchtable.h"

#include "batch/engine/run.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QUndoStack>

namespace kel::batch {

std::unique_ptr<LoadedTable> loadTable(const QString &path, const std::function<bool(qint64, double)> &progress,
                                       std::optional<Convention> convention, std::optional<CsvEncoding> encoding)
{
    auto table = std::make_unique<LoadedTable>();
    const std::unique_ptr<TableSource> source = openTable(path, convention, encoding, &table->origin);
    RunReport report = runRows(*source, path, progress, [&table](RunRow &run) {
        TableRow row;
        row.record = std::move(run.record);
        row.input = std::move(run.input);
        row.result = std::move(run.result);
        // The row's own problems and the warning of extra cells first: an
        // edit later accounts the table again after them.
        QList<Problem> &problems = row.result.problems;
        if (run.extraCells)
            problems.move(problems.size() - 1, run.ownProblems);
        row.ownProblems = run.ownProblems + (run.extraCells ? 1 : 0);
        table->rows.push_back(std::move(row));
    });
    if (report.cancelled)
        return nullptr;
    table->header = report.header;
    table->headerProblems = report.headerProblems;
    table->accounted = LoadedTable::Accounted{report.totals, report.rowsWithErrors, std::move(report.ledger)};
    return table;
}

void saveTable(const LoadedTable &table, const QString &path, const std::function<void(qint64, qint64)> &progress)
{
    // A cell edited and then undone is the file's again, and stays as the
    // file wrote it.
    QList<CellEdit> edits;
    for (const auto &[cell, before] : table.edited) {
        const TableRow &row = table.rows[std::size_t(cell.first)];
        const QString now = cell.second < row.record.size() ? row.record[cell.second] : QString();
        if (now != before)
            edits.append({row.input.number, cell.second, now});
    }
    const qsizetype rows = qsizetype(table.rows.size());
    kel::batch::saveTable(
        path, table.origin, table.header, rows,
        [&](qsizetype i) -> const QStringList & {
            if (progress && i % 256 == 0)
                progress(i, rows);
            return table.rows[std::size_t(i)].record;
        },
        edits);
}

// --- the model -------------------------------------------------------------

namespace {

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
            knownColumn_.push_back(columnOf(id));
            if (!id.isEmpty() && !fileColumnOf_.contains(id))
                fileColumnOf_.insert(id, int(i));
        }
        for (std::size_t r = 0; r < table_->rows.size(); ++r)
            rowOfNumber_.insert(table_->rows[r].input.number, int(r));
    }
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

void BatchTableModel::account()
{
    problems_.clear();
    totals_.clear();
    ledger_ = {};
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

int BatchTableModel::columnOfProblem(const Problem &p) const
{
    if (p.column.isEmpty())
        return -1;
    return fileColumnOf_.value(p.column, -1);
}

QString BatchTableModel::problemText(const Problem &p) const
{
    QString where = QStringLiteral("Řádek %1").arg(p.row);
    const int column = columnOf(p.column);
    if (column >= 0)
        where += QStringLiteral(", sloupec „") + columnTitle(column) + QStringLiteral("“");
    else if (!p.column.isEmpty())
        where += QStringLiteral(", sloupec „") + p.column + QStringLiteral("“");
    const QString kind = p.kind == Problem::Error ? QStringLiteral("chyba") : QStringLiteral("varování");
    return where + QStringLiteral(" (") + kind + QStringLiteral("): ") + p.message;
}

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
        if (role == Qt::DisplayRole && value)
            return floatToStr(*value, u',');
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

void BatchTableModel::tableSaved(const QString &path)
{
    if (!table_)
        return;
    table_->origin.path = path;
    table_->origin.format = hasSuffix(path, u"xlsx") ? TableOrigin::Xlsx : TableOrigin::Csv;
    table_->edited.clear();
}

void BatchTableModel::applyCell(int r, int fileColumn, const QString &text) { applyCells({{r, fileColumn, text}}); }

void BatchTableModel::applyCells(const QList<CellChange> &changes)
{
    bool computed = false;
    for (const CellChange &change : changes) {
        TableRow &row = table_->rows[std::size_t(change.row)];
        // The first edit of a cell keeps what the file holds there.
        table_->edited.try_emplace({change.row, change.column},
                                   change.column < row.record.size() ? row.record[change.column] : QString());
        while (row.record.size() <= change.column)
            row.record.append(QString());
        row.record[change.column] = change.text;
        const int column = knownColumn_[std::size_t(change.column)];
        if (column < 0) {
            emit dataChanged(index(change.row, change.column), index(change.row, change.column));
            continue;
        }
        row.input.cells[std::size_t(column)] = change.text;
        // The row's own check of extra cells stays as the file gave it.
        const std::optional<Problem> extra = extraCells_ ? extraCells_->extraCells(row.record, row.input.number)
                                                         : std::nullopt;
        row.result = RowEngine(separatorOf(table_->origin.convention)).compute(row.input);
        if (extra)
            row.result.problems += *extra;
        row.ownProblems = row.result.problems.size();
        computed = true;
    }
    // The table's accounts once, however many cells a block changed.
    if (computed) {
        account();
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        emit problemsChanged();
    }
    // With an undo stack, its clean state tells whether edits are unsaved.
    if (!undo_)
        setModified(true);
}

namespace {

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
    if (undo_)
        undo_->push(new EditBlock(this, before, after));
    else
        applyCells(after);
    return int(after.size());
}

} // namespace kel::batch
