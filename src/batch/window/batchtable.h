#pragma once

#include "batch/engine/engine.h"
#include "batch/engine/summary.h"
#include "batch/io/tables.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

class QUndoCommand;
class QUndoStack;

namespace kel::batch {

// One row of the table as the file held it, with what the engine made of it.
struct TableRow {
    QStringList record; // the cells in the file's column order
    InputRow input;
    // The engine's result; its first ownProblems problems are the row's
    // own, the rest the table's (a repeated code, the code's form). It
    // keeps no log lines and no advice, a third of a row's memory: only
    // the results files take them, and withLines makes them again.
    RowResult result;
    bool logged = false; // whether the result had lines or advice
    qsizetype ownProblems = 0;
};

// The row's state as the table's column says it ("v pořádku", "chyba"…).
QString statusOf(const TableRow &row);

// The row's result with its log lines and advice, made again from its
// cells by the engine, which gives the same for the same texts.
RowResult withLines(const TableRow &row, const RowEngine &engine);

// A table read whole and computed: what the window shows and edits.
struct LoadedTable {
    TableOrigin origin;
    QStringList header;
    QList<Problem> headerProblems;
    std::vector<TableRow> rows;
    // The cells edited since the table was read or last saved, by row index
    // and file column, with the text the file holds for each: a save of a
    // workbook writes these cells only.
    std::map<std::pair<int, int>, QString> edited;
    // The run's accounting of the rows as they were read (their repeats are
    // already among their problems), which the model takes over instead of
    // doing it again; gone once taken.
    struct Accounted {
        QList<ScenarioTotals> totals;
        qint64 rowsWithErrors = 0;
        Ledger ledger;
    };
    std::optional<Accounted> accounted;
};

// Reads and computes a table through the batch run, under the table's own
// decimal convention; nothing it uses is shared, so it may run on a worker
// thread while the window goes on. progress gets the rows done and the
// fraction of the file; returning false stops the load, and the result is
// then empty. Throws InputError.
std::unique_ptr<LoadedTable> loadTable(const QString &path,
                                       const std::function<bool(qint64 rows, double fraction)> &progress = {},
                                       std::optional<Convention> convention = std::nullopt,
                                       std::optional<CsvEncoding> encoding = std::nullopt);

// Writes the table back in its own format, separator, encoding and decimal
// convention, atomically; a workbook keeps all it held but the edited
// cells' new texts. Throws InputError.
// progress(rows written, rows) is told as the rows go; it may end the save
// by throwing, and the earlier file then stays.
// A table whose rows were added, deleted or reordered is no longer its
// workbook's sheet cell for cell: with newWorkbook it is written as a new
// workbook of its own (for a Save As), and into its own workbook it is
// refused, since the sheet's other contents would not survive.
void saveTable(const LoadedTable &table, const QString &path,
               const std::function<void(qint64 done, qint64 total)> &progress = {}, bool rowsRestructured = false);

// A cell of the file's columns and its new text.
struct CellChange {
    int row = 0;
    int column = 0;
    QString text;
};

// The table shown: the file's columns under their titles, then the figures
// and a status per row. Cells of the file's columns are editable; an edit
// computes its row again at once and goes on the undo stack.
class BatchTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit BatchTableModel(QObject *parent = nullptr);
    ~BatchTableModel() override;

    // Takes over a loaded table; the undo stack is cleared.
    void setTable(std::unique_ptr<LoadedTable> table);
    const LoadedTable *table() const { return table_.get(); }
    void setUndoStack(QUndoStack *stack) { undo_ = stack; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The columns after the file's own.
    int fileColumns() const { return table_ ? int(table_->header.size()) : 0; }
    int figureColumn(int figure) const { return fileColumns() + figure; }
    int statusColumn() const { return fileColumns() + figureCount; }

    // Sets a cell's text without the undo stack (the undo commands use it)
    // and computes the row again.
    void applyCell(int row, int fileColumn, const QString &text);
    void applyCells(const QList<CellChange> &changes);
    // Puts a block of texts into the file's columns from the cell at row
    // and column, as one edit to undo; what falls past the last row or the
    // file's last column is left out. Returns the cells changed.
    int pasteBlock(int row, int column, const QList<QStringList> &block);

    // Rows added, copied, deleted and put in order, each one edit to undo.
    // A new row is empty and is computed as such; a copy repeats its row's
    // cells (and so its code, which the check of repeats names).
    void addRow(int at);
    void duplicateRow(int row);
    void deleteRows(QList<int> rows);
    // By a column's values: numbers as numbers, texts in Czech order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Whether rows were added, deleted or reordered since the table was
    // read or saved: a workbook then cannot be saved by its cells alone.
    bool rowsRestructured() const { return restructured_ > 0; }

    // The primitives the undo commands use.
    struct RowsTaken {
        std::vector<TableRow> rows;
        std::map<std::pair<int, int>, QString> edited; // by row offset
    };
    void insertTableRows(int at, RowsTaken rows);
    RowsTaken takeTableRows(int at, int count);
    // Row i becomes what row order[i] was.
    void reorderRows(const std::vector<int> &order);
    void countRestructure(int step) { restructured_ += step; }
    // A row as a new one of the table: the record's cells read, computed.
    TableRow makeRow(const QStringList &record);

    // Every problem of the table in row order, the header's first.
    const QList<Problem> &problems() const { return problems_; }
    // A problem's message as the window says it, naming row and column.
    QString problemText(const Problem &p) const;
    // The cell a problem belongs to (the row's first cell when the problem
    // names no column the file has), invalid for the header's problems.
    QModelIndex indexOf(const Problem &p) const;

    const QList<ScenarioTotals> &totals() const { return totals_; }
    qint64 rowsWithErrors() const { return rowsWithErrors_; }
    // The rows' figures as the comparison of scenarios takes them, and that
    // comparison against a baseline: what the Souhrn, the differences, the
    // chart and the report show, all from this one call.
    const Ledger &ledger() const { return ledger_; }
    Summary summary(const QString &baseline = defaultScenario) const { return summarize(ledger_, totals_, baseline); }

    // The table now is the file at path, as saved there: its edits are
    // the file's, and the file is where the next save goes.
    void tableSaved(const QString &path);

    // Whether the table has edits not yet saved.
    bool isModified() const { return modified_; }
    void setModified(bool modified);

signals:
    void problemsChanged();
    void modifiedChanged(bool modified);
    // A row was computed again after an edit: its status, and the first
    // figure that changed, as a screen reader is to hear it.
    void rowRecomputed(int row, const QString &said);

private:
    // Repeated code and scenario pairs, the code's form and the totals,
    // over the whole table in row order, as the engine keeps them.
    void account();
    int columnOfProblem(const Problem &p) const;

    std::unique_ptr<LoadedTable> table_;
    std::vector<int> knownColumn_; // file column -> engine column or -1
    // The header's reading, for the check of extra cells after an edit.
    std::optional<TableHeader> extraCells_;
    QHash<QString, int> fileColumnOf_;
    QHash<qint64, int> rowOfNumber_;
    qint64 nextNumber_ = 1;
    // Onto the undo stack, or done at once without one.
    void perform(QUndoCommand *command);
    std::array<std::optional<Extended>, figureCount> figuresBefore_{};
    QString recomputedText(int row, const std::array<std::optional<Extended>, figureCount> &before) const;
    int restructured_ = 0;
    void reindex();
    QList<Problem> problems_;
    QList<ScenarioTotals> totals_;
    Ledger ledger_;
    qint64 rowsWithErrors_ = 0;
    QUndoStack *undo_ = nullptr;
    bool modified_ = false;
};

} // namespace kel::batch
