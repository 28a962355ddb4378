#pragma once

#include "batch/engine/columns.h"
#include "batch/engine/ledger.h"
#include "batch/engine/tablesource.h"
#include "common/numbers.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace kel::batch {

// An error stops the module it belongs to; a warning only tells.
struct Problem {
    enum Kind { Error, Warning };
    Kind kind = Error;
    qint64 row = 0; // the table's row number, the header being row 1
    QString column; // a column id, empty for the row as a whole
    QString cell;   // the cell's text as the table holds it
    QString message;
};

// One row of the table, its cells by column; a column the table lacks is
// an empty cell.
struct InputRow {
    qint64 number = 0;
    std::array<QString, columnCount> cells;
    // Cells the file held in a form that is no typed text (a formula
    // without its value, a date): each is an error of its column, and no
    // module uses it, while the cell holds the text it was read with.
    struct BadCell {
        int column = 0;
        QString text;
        QString message;
    };
    QList<BadCell> badCells;
    const QString &cell(int column) const { return cells[static_cast<std::size_t>(column)]; }
    // The scenario cell trimmed, "výchozí" when that leaves it empty.
    QString scenario() const;
    // The problem of a cell as read, while it still holds that text.
    const BadCell *badCell(int column) const;
};

struct RowResult {
    // The lines the windows would log, each with the name's prefix.
    QStringList lines;
    std::array<std::optional<Extended>, figureCount> figures;
    // The advisor's captions, when the row asked for advice and got it.
    std::optional<std::array<QString, adviceCount>> advice;
    QList<Problem> problems;
    // A row repeating another's code and scenario is left out of the totals.
    bool duplicate = false;

    bool hasErrors() const;
};

// Computes rows through the models, as the windows would for the same typed
// texts, with one decimal separator for every number read and written. It
// holds only what never changes after it is made, and the models it calls
// touch no shared state, so one engine may compute rows on several threads
// at once.
class RowEngine {
public:
    explicit RowEngine(QChar decimalSeparator);
    RowResult compute(const InputRow &row) const;
    QChar separator() const { return separator_; }

    // The lists' first items, as the count window offers them at start.
    struct FirstItems {
        QString containerVolume, containerPickups, binVolume, binPickups;
    };

private:
    QChar separator_;
    FirstItems firstItems_;
};

// A failure of the models (the windows' texts, which they keep) in the
// batch's Czech words, naming the cell's text and what is wrong with it:
// "„1 250“ není platné celé číslo: číslice se nepíší s mezerami."
QString batchMessage(const QString &failureText, const QString &fieldText, QChar decimalSeparator);

// The warnings of a row's inputs that compute but are unlikely (plausibility.cpp):
// negative areas, masses, inhabitants, counts, prices and distances; an area
// without a yield or a yield without an area; a yield outside the range the
// BRO window recommends. Each names its column; no figure changes.
void plausibility(const InputRow &row, RowResult &result, QChar decimalSeparator);

// One row computed by a fresh engine; for a single row or a test.
RowResult computeRow(const InputRow &row, QChar decimalSeparator);

// The totals of one scenario: each figure summed, in the extended type,
// over the rows that computed it, with the count of those rows beside it.
struct ScenarioTotals {
    QString scenario;
    // The rows summed: those that computed at least one figure and repeat
    // no other; "Řádků v součtu".
    qint64 rows = 0;
    // Every row of the scenario in the table, failed and repeated ones too.
    qint64 tableRows = 0;
    std::array<Extended, figureCount> sums{};
    std::array<qint64, figureCount> counts{};
    bool has(int figure) const { return counts[static_cast<std::size_t>(figure)] > 0; }
    Extended sum(int figure) const { return sums[static_cast<std::size_t>(figure)]; }
};

// The accounting of rows beyond their own figures, in row order; the run
// does it as it reads, and the window again over its table after an edit:
// - scenario names are one scenario when they differ only in letter case
//   or in spaces, under the spelling seen first; a row spelling it another
//   way gets a warning naming both;
// - a municipality code that is not six digits gets a warning and is not
//   checked for repeats;
// - a repeat of a code within its scenario is an error that leaves the row
//   out of the totals;
// - implausible inputs get warnings (plausibility.h), which change nothing;
// - a row's figures are added to its scenario's totals at 64-bit precision
//   whatever the caller's control word, and kept in the ledger for the
//   comparison of scenarios.
class Accounting {
public:
    // The decimal separator the table's numbers are read with, for the
    // plausibility checks.
    // ledgerBudget: the memory the ledger keeps before it sorts a run of
    // its entries out to a temporary file.
    explicit Accounting(QChar decimalSeparator = u',', std::size_t ledgerBudget = SpillSort::defaultBudget);
    ~Accounting();
    Accounting(Accounting &&) noexcept;
    Accounting &operator=(Accounting &&) noexcept;

    // Adds the table's problems of the row (the code's form, a repeat) to
    // its result and counts it.
    void add(const InputRow &row, RowResult &result);

    // Scenarios in the order they first appeared, "výchozí" first.
    QList<ScenarioTotals> totals() const;
    qint64 rows() const { return rows_; }
    qint64 rowsWithErrors() const { return rowsWithErrors_; }
    // What the comparison of scenarios needs of each row summed.
    const Ledger &ledger() const { return ledger_; }
    Ledger takeLedger() { return std::move(ledger_); }

    // The key two scenario names share when they are one scenario.
    static QString scenarioKey(const QString &name);

private:
    class CodesSeen;
    class Places;
    QHash<QString, int> scenarioIndex_; // by scenarioKey
    QHash<QString, int> spelledIndex_;  // by the spelling a row used
    // The spellings seen of each scenario, with the warning given for each.
    QHash<QString, QString> spellingsWarned_;
    std::unique_ptr<Places> places_;
    Ledger ledger_;
    QChar separator_;
    std::vector<ScenarioTotals> totals_;
    std::vector<CodesSeen> codesSeen_;
    qint64 rows_ = 0;
    qint64 rowsWithErrors_ = 0;
};

// The header of a table: which cell holds which column.
class TableHeader {
public:
    // Throws InputError when the header lacks "obec" or names a column twice.
    TableHeader(const QStringList &header, const QString &fileName);

    // The header's warnings (unknown columns).
    const QList<Problem> &problems() const { return problems_; }
    // The row of a record; the problems of its cells (by their place in the
    // record) go to the columns they belong to, those of columns the header
    // does not know are dropped with their cells.
    InputRow rowFrom(const QStringList &record, qint64 number, const QList<CellProblem> &cellProblems = {}) const;
    // The warning of a record longer than the header, when it is.
    std::optional<Problem> extraCells(const QStringList &record, qint64 number) const;
    qsizetype width() const { return qsizetype(columnOfCell_.size()); }

    // Whether a record is only empty cells (a blank line at the end).
    static bool isBlank(const QStringList &record);

private:
    std::vector<int> columnOfCell_;
    QList<Problem> problems_;
};

// A table read row by row: maps the header, computes each row and accounts
// for it. What it keeps does not grow with the number of rows, only with the
// scenarios, the codes seen and the problems.
class Batch {
public:
    // Throws InputError when the header lacks "obec" or names a column twice.
    Batch(const QStringList &header, QChar separator, const QString &fileName,
          std::size_t ledgerBudget = SpillSort::defaultBudget);

    const QList<Problem> &headerProblems() const { return header_.problems(); }
    const TableHeader &header() const { return header_; }
    static bool isBlank(const QStringList &record) { return TableHeader::isBlank(record); }
    InputRow rowFrom(const QStringList &record, qint64 number, const QList<CellProblem> &cellProblems = {}) const
    {
        return header_.rowFrom(record, number, cellProblems);
    }

    // The row's own result, then the table's accounting of it.
    RowResult compute(const InputRow &row);

    QList<ScenarioTotals> totals() const { return accounting_.totals(); }
    const Ledger &ledger() const { return accounting_.ledger(); }
    qint64 rows() const { return accounting_.rows(); }
    qint64 rowsWithErrors() const { return accounting_.rowsWithErrors(); }
    QChar separator() const { return engine_.separator(); }
    const RowEngine &engine() const { return engine_; }
    Accounting &accounting() { return accounting_; }

private:
    TableHeader header_;
    RowEngine engine_;
    Accounting accounting_;
};

// The difference of a scenario's total against the default scenario's, in
// the extended type; empty when either lacks the figure.
std::optional<Extended> differenceToDefault(const ScenarioTotals &scenario, const QList<ScenarioTotals> &all,
                                            int figure);

} // namespace kel::batch
