#pragma once

#include "batch/engine/engine.h"
#include "batch/engine/ledger.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace kel::batch {

// A figure as a column read down shows it: the unit's fixed decimals
// (rounded half away from zero from the figure's printed digits), digit
// groups with a no-break space, the decimal comma, "−" before a negative
// value; "+" before a positive one when signed (a difference).
// "27 210 550", "12 252,45", "−10 364,00".
QString groupedFigure(Extended value, int decimals, bool signedDifference = false);
QString groupedFigure(Extended value, Unit unit, bool signedDifference = false);
QString groupedCount(qint64 count);

// How a scenario's value of a figure is formed, in words, for Metodika, the
// report and the help: "Σ Odpad celkem [t] × 1000 / Σ obyvatel ..." for a
// rate, a plain sum otherwise.
QString figureFormula(int figure);

// One figure of one scenario in the Souhrn.
struct FigureSummary {
    // Over every row of the scenario that computed the figure (for a rate:
    // computed it and has its inhabitants): the sum, or the ratio of sums.
    std::optional<Extended> value;
    qint64 count = 0;
    // Over the pairs with the baseline whose two rows both computed it:
    // this scenario's and the baseline's value, and their difference.
    std::optional<Extended> paired, pairedBaseline, difference;
    qint64 pairs = 0;
    // value and difference as groupedFigure prints them; empty for none.
    QString valueText, differenceText;
};

struct ScenarioSummary {
    QString scenario;
    bool isBaseline = false;
    qint64 tableRows = 0;  // every row of the scenario
    qint64 rowsSummed = 0; // "Řádků v součtu": rows that computed a figure and repeat none
    qint64 pairs = 0;      // municipalities in both this scenario and the baseline
    QStringList onlyHere;       // municipalities of this scenario the baseline lacks
    QStringList onlyInBaseline; // and the other way round
    QList<qint64> idleRows;     // rows that computed nothing
    std::array<FigureSummary, figureCount> figures;
    // The exact texts: "Řádků v součtu: 38 z 40", "Párů s „výchozí“: 25"
    // (for the baseline "srovnávací scénář"), and the notes, e.g.
    // "3 obce jen ve výchozím: Netín, Sázava, Rudolec".
    QString rowsText, pairsText;
    QStringList notes;
};

// One municipality of a scenario against the same municipality in the
// baseline: each figure's difference where both rows computed it.
struct DifferenceRow {
    QString code, name, scenario;
    qint64 row = 0, baselineRow = 0;
    std::array<std::optional<Extended>, figureCount> differences;
};

// One difference row after another, in the order of Summary::differences,
// and one check after another, in the order of Summary::checks.
using DifferenceSink = std::function<void(const DifferenceRow &)>;
using CheckSink = std::function<void(const Problem &)>;
// Pairs the rows once more, handing every difference row and every check
// to the sinks: for a file that writes them all while the summary keeps
// only the first.
using SummaryWalk = std::function<void(const DifferenceSink &, const CheckSink &)>;

// The comparison of every scenario with the baseline, once, for every
// place that shows it: the XLSX "Souhrn" and "Rozdíly", the report and the
// window, so they agree figure for figure.
struct Summary {
    QString baseline;          // the baseline scenario as the table spells it
    bool baselineFound = false;
    std::vector<ScenarioSummary> scenarios; // the totals' order
    // By scenario, then the scenario's rows; all of them, or the first
    // that summarize was asked to keep.
    std::vector<DifferenceRow> differences;
    // Every pair, kept or not.
    qint64 differenceCount = 0;
    // The notes again for "Kontroly", each a warning of no row (row 0):
    // municipalities only on one side, rows that computed nothing,
    // a municipality twice in a scenario without a code. All of them, or
    // the first that summarize was asked to keep.
    QList<Problem> checks;
    qint64 checkCount = 0;

    const ScenarioSummary *find(const QString &scenario) const;
};

// Pairs each scenario's rows with the baseline's by municipality (code, or
// name where a row has none): one pass over the ledger a municipality at a
// time, then one over what it found in each scenario's row order, both in
// the ledger's memory budget (what exceeds it is sorted through a
// temporary file; InputError when that fails).
// baseline is matched as scenario names are (case and spaces aside); a
// baseline the table lacks leaves baselineFound false and no differences.
// Each difference row goes to each and each check to eachCheck as it is
// made, and only the first kept of either are kept in the summary, so that
// a caller writing them out holds none.
Summary summarize(const Ledger &ledger, const QList<ScenarioTotals> &totals,
                  const QString &baseline = defaultScenario, const DifferenceSink &each = {},
                  std::size_t kept = std::size_t(-1), const CheckSink &eachCheck = {});

// The rows of the ledger paired once (summarize's first pass), to be
// summed up as often as the files need: each sumUp gives the same summary.
struct Pairing {
    explicit Pairing(std::size_t budget) : found(budget) {}
    QString baseline;
    bool baselineFound = false;
    int base = -1;
    std::vector<QString> names;
    QList<ScenarioTotals> totals;
    std::vector<QList<qint64>> idle; // by scenario
    SpillSort found;                 // what the pairing found, in each scenario's row order
};
Pairing pairRows(const Ledger &ledger, const QList<ScenarioTotals> &totals, const QString &baseline = defaultScenario);
Summary sumUp(const Pairing &pairing, const DifferenceSink &each = {}, std::size_t kept = std::size_t(-1),
              const CheckSink &eachCheck = {});

// The headers of the "Rozdíly" table: kod_obce, obec, scenar, then each
// figure's title.
QStringList differenceColumns();

} // namespace kel::batch
