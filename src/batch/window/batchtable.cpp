#include "batch/window/batchtable.h"

#include "batch/engine/run.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QUndoStack>

namespace kel::batch {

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
    return titles.at(static_cast<std::size_t>(column));
}

std::unique_ptr<LoadedTable> loadTable(const QString &path, const std::function<bool(qint64, double)> &progress)
{
    auto table = std::make_unique<LoadedTable>();
    const std::unique_ptr<TableSource> source = openTable(path, std::nullopt, std::nullopt, &table->origin);
    const RunReport report = runRows(*source, path, progress, [&table](RunRow &run) {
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
    table->accounted = LoadedTable::Accounted{report.totals, report.rowsWithErrors};
    return table;
}

void saveTable(const LoadedTable &table, const QString &path)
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
    kel::batch::saveTable(
        path, table.origin, table.header, qsizetype(table.rows.size()),
        [&table](qsizetype i) -> const QStringList & { return table.rows[std::size_t(i)].record; }, edits);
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
    rowsWithErrors_ = 0;
    if (!table_)
        return;
    problems_ = table_->headerProblems;
    Accounting accounting;
    for (TableRow &row : table_->rows) {
        RowResult &result = row.result;
        result.problems.resize(row.ownProblems);
        result.duplicate = false;
        accounting.add(row.input, result);
        problems_ += result.problems;
    }
    totals_ = accounting.totals();
    rowsWithErrors_ = accounting.rowsWithErrors();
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

void BatchTableModel::applyCell(int r, int fileColumn, const QString &text)
{
    TableRow &row = table_->rows[std::size_t(r)];
    // The first edit of a cell keeps what the file holds there.
    table_->edited.try_emplace({r, fileColumn}, fileColumn < row.record.size() ? row.record[fileColumn] : QString());
    while (row.record.size() <= fileColumn)
        row.record.append(QString());
    row.record[fileColumn] = text;
    const int column = knownColumn_[std::size_t(fileColumn)];
    if (column >= 0) {
        row.input.cells[std::size_t(column)] = text;
        // The row's own check of extra cells stays as the file gave it.
        const std::optional<Problem> extra = extraCells_ ? extraCells_->extraCells(row.record, row.input.number)
                                                         : std::nullopt;
        row.result = RowEngine(separatorOf(table_->origin.convention)).compute(row.input);
        if (extra)
            row.result.problems += *extra;
        row.ownProblems = row.result.problems.size();
        account();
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
