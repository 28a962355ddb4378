#pragma once

#include "batch/columns.h"
#include "common/numbers.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <bitset>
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
    const QString &cell(int column) const { return cells[static_cast<std::size_t>(column)]; }
    QString scenario() const;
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

// Computes one row through the models, as the windows would for the same
// typed texts. Numbers are read and written with the current decimal
// separator. The models' own values (the BRKO intermediate results) are
// left as they were.
RowResult computeRow(const InputRow &row);

// The totals of one scenario: each figure summed, in the extended type,
// over the rows that computed it.
struct ScenarioTotals {
    QString scenario;
    qint64 rows = 0;
    std::array<Extended, figureCount> sums{};
    std::array<qint64, figureCount> counts{};
    bool has(int figure) const { return counts[static_cast<std::size_t>(figure)] > 0; }
    Extended sum(int figure) const { return sums[static_cast<std::size_t>(figure)]; }
};

// The accounting of a row beyond its own figures, shared by the engine's pass
// and a window that accounts its table again after an edit:
// - a municipality code that is not six digits gets a warning and is not
//   checked for repeats (false);
// - a repeat of a code within its scenario is an error that leaves the row
//   out of the totals;
// - a row's figures are added to its scenario's totals at 64-bit precision
//   whatever the caller's control word.
bool checkCodeFormat(const InputRow &row, RowResult &result);
void markRepeated(const InputRow &row, const QString &scenario, RowResult &result);
void addToTotals(ScenarioTotals &totals, const RowResult &result);

// Sets the decimal separator for as long as it lives.
class SeparatorScope {
public:
    explicit SeparatorScope(QChar separator);
    ~SeparatorScope();
    SeparatorScope(const SeparatorScope &) = delete;
    SeparatorScope &operator=(const SeparatorScope &) = delete;

private:
    QChar saved_;
};

// A table read row by row: maps the header, computes each row, finds
// repeated code and scenario pairs and keeps the totals. What it keeps does
// not grow with the number of rows, only with the scenarios and problems.
class Batch {
public:
    // Throws InputError when the header lacks "obec" or names a column twice.
    Batch(const QStringList &header, QChar separator, const QString &fileName);

    // The header's warnings (unknown columns).
    const QList<Problem> &headerProblems() const { return headerProblems_; }

    // Whether a record is only empty cells (a blank line at the end).
    static bool isBlank(const QStringList &record);

    InputRow rowFrom(const QStringList &record, qint64 number) const;
    RowResult compute(const InputRow &row);

    // Scenarios in the order they first appeared, "výchozí" first.
    QList<ScenarioTotals> totals() const;

    qint64 rows() const { return rows_; }
    qint64 rowsWithErrors() const { return rowsWithErrors_; }
    QChar separator() const { return separator_; }

private:
    bool seenBefore(const QString &code, int scenarioIndex);

    QChar separator_;
    std::vector<int> columnOfCell_;
    QList<Problem> headerProblems_;
    QHash<QString, int> scenarioIndex_;
    std::vector<ScenarioTotals> totals_;
    // One bit per six-digit code and scenario.
    std::vector<std::unique_ptr<std::bitset<1000000>>> codesSeen_;
    qint64 rows_ = 0;
    qint64 rowsWithErrors_ = 0;
};

// The difference of a scenario's total against the default scenario's, in
// the extended type; empty when either lacks the figure.
std::optional<Extended> differenceToDefault(const ScenarioTotals &scenario, const QList<ScenarioTotals> &all,
                                            int figure);

// The number format with a given decimal separator, whatever the current.
QString numberText(Extended value, QChar separator);

} // namespace kel::batch
