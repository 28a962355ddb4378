/*
 * Takes the rows of a municipal waste table through the calculation modules and adds them up by
 * scenario. Batch maps the header to column numbers, rowFrom() lays a record out by them, and
 * compute() hands the row to RowRun, which calls the modules in a fixed order because later ones
 * may use figures of earlier ones. A module that fails records a Problem and the others still run.
 * compute() then checks the municipality code, marks repeats and adds the figures to the
 * scenario's totals. The decimal separator and the BRKO model's values are shared state, changed
 * for a row and then put back.
 */
#include "batch/engine.h"

#include "advisor/advice.h"
#include "batch/inputerror.h"
#include "brko/brko_model.h"
#include "bro/bro_model.h"
#include "common/arith.h"
#include "common/failure.h"
#include "common/fpuguard.h"
#include "containers/containers_model.h"
#include "economy/economy_model.h"

#include <cmath>

namespace kel::batch {

// An empty cell and a cell spelling out the default name give the same text, so both fall into one
// scenario for totals and repeats. Nothing is trimmed: a cell of blanks is not empty and names a
// scenario of its own.
QString InputRow::scenario() const
{
    const QString &text = cell(scenar);
    return text.isEmpty() ? defaultScenario : text;
}

bool RowResult::hasErrors() const
{
    for (const Problem &p : problems)
        if (p.kind == Problem::Error)
            return true;
    return false;
}

// The initialiser reads the current separator before the body replaces it, so the destructor has
// the earlier one to put back. Nested scopes therefore undo themselves in reverse order.
SeparatorScope::SeparatorScope(QChar separator) : saved_(decimalSeparator()) { setDecimalSeparator(separator); }
SeparatorScope::~SeparatorScope() { setDecimalSeparator(saved_); }

// Prints with the current separator first and swaps the character afterwards, so the shared
// setting stays untouched: with a comma current and a point asked for, 12,5 becomes 12.5.
QString numberText(Extended value, QChar separator)
{
    QString text = floatToStr(value);
    const QChar current = decimalSeparator();
    if (current != separator)
        text.replace(current, separator);
    return text;
}

namespace {

// One row on its way through the modules, in the windows' order.
class RowRun {
public:
    explicit RowRun(const InputRow &row) : row_(row) {}

    // BRKO and BRO run before the two vessel counts, because a tonnes cell may refer to their
    // results, and both counts run before the vessel cost, which may refer to them. Moving a
    // module ahead of its source would turn a valid link word into an error.
    RowResult run()
    {
        brko();
        bro();
        containers();
        bins();
        advice();
        vesselCost();
        transportCost();
        // A plain return would copy a member, so the move is spelled out. It empties the object,
        // which makes run() good for one call.
        return std::move(result_);
    }

private:
    // Decides whether a row asks for a module: with these cells empty the module is skipped
    // without a problem. A typed 0 counts as filled and does start it.
    bool anyFilled(std::initializer_list<int> columns) const
    {
        for (int c : columns)
            if (!row_.cell(c).isEmpty())
                return true;
        return false;
    }

    // The text a window's field would hold: the cell's, or the field's
    // initial text when the cell is empty.
    QString text(int column, const QString &initial = QStringLiteral("0")) const
    {
        const QString &cell = row_.cell(column);
        return cell.isEmpty() ? initial : cell;
    }

    // A negative column reports against the row as a whole and leaves the column id and the cell
    // text empty.
    void error(int column, const QString &message)
    {
        result_.problems.append(
            {Problem::Error, row_.number, column < 0 ? QString() : columnId(column),
             column < 0 ? QString() : row_.cell(column), message});
    }

    void log(const QString &line)
    {
        // The main window's prefix rule: a name of blanks is a name.
        const QString &name = row_.cell(obec);
        result_.lines << (name.isEmpty() ? line : name + QStringLiteral(": ") + line);
    }

    void setFigure(int figure, Extended value) { result_.figures[static_cast<std::size_t>(figure)] = value; }
    std::optional<Extended> figure(int f) const { return result_.figures[static_cast<std::size_t>(f)]; }

    // Converts a field's text; a failure is reported against the column
    // with the error box's text.
    template <typename Convert>
    bool convert(int column, const QString &fieldText, Convert conv, decltype(conv(fieldText)) &out)
    {
        // On failure out keeps its old value and false tells the caller to leave the module.
        // Exceptions other than Failure pass through.
        try {
            out = conv(fieldText);
            return true;
        } catch (const Failure &f) {
            error(column, errorBoxText(f.text()));
            return false;
        }
    }

    // A tonnes cell holding "BRKO" or "BRO" stands for the amount that
    // module's line states, as its text.
    std::optional<QString> tonnesText(int column)
    {
        const QString &cell = row_.cell(column);
        // The link word must match exactly, letter case included. The amount goes on as printed
        // text, which vessels() reads back as if it had been typed, so both conversions have to
        // happen under the same decimal separator.
        if (cell == linkBrko) {
            if (!brkoTons_) {
                error(column, linkMessage(linkBrko, QStringLiteral("BRKO")));
                return std::nullopt;
            }
            return floatToStr(*brkoTons_);
        }
        if (cell == linkBro) {
            if (!figure(broCelkemT)) {
                error(column, linkMessage(linkBro, QStringLiteral("BRO")));
                return std::nullopt;
            }
            return floatToStr(*figure(broCelkemT));
        }
        return text(column);
    }

    // A count cell holding "vypocet" stands for the count this row's
    // container module computed.
    std::optional<QString> countText(int column, int countFigure, const QString &moduleName)
    {
        const QString &cell = row_.cell(column);
        // Anything but the link word goes through text(), so an empty count becomes "0". The
        // figure is a whole number held as Extended, and vesselCost() reads its printed form back
        // with strToInt.
        if (cell != linkCount)
            return text(column);
        if (!figure(countFigure)) {
            error(column, linkMessage(linkCount, moduleName));
            return std::nullopt;
        }
        return floatToStr(*figure(countFigure));
    }

    static QString linkMessage(const QString &word, const QString &what)
    {
        return QStringLiteral("Slovo „") + word + QStringLiteral("“ odkazuje na výsledek ") + what
               + QStringLiteral(", který v tomto řádku nevznikl.");
    }

    void brko()
    {
        if (!anyFilled({obyvatel, obyvatel_c, obyvatel_p}))
            return;
        const QString population = text(obyvatel);
        std::int32_t value = 0, groupC = 0, groupP = 0;
        // The window's order: the population, then C, P and the population
        // again, then the check; the model reads the population text once
        // more as a decimal number.
        if (!convert(obyvatel, population, strToInt, value))
            return;
        // An empty population with filled groups arrives here as "0". With C 600 and P 400 beside
        // it, the row gets the zero-population message before C and P are converted, so a bad
        // group text is not reported as well.
        if (value == 0) {
            error(obyvatel, brko::checkMessage(brko::CheckOutcome::PopulationZero));
            return;
        }
        if (!convert(obyvatel_c, text(obyvatel_c), strToInt, groupC)
            || !convert(obyvatel_p, text(obyvatel_p), strToInt, groupP)
            || !convert(obyvatel, population, strToInt, value))
            return;
        const brko::CheckOutcome outcome = brko::Check(value, groupC, groupP);
        // A refusal is reported against the population column, even when the groups are what does
        // not fit.
        if (outcome != brko::CheckOutcome::Accepted) {
            error(obyvatel, brko::checkMessage(outcome));
            return;
        }

        // The model keeps its figures in the module's values, which belong
        // to the windows: a row borrows them and gives them back.
        struct Borrow {
            // The copy is taken as the member is initialised, before the constructor body clears
            // the shared values. The destructor restores them on each way out, including the
            // return after a failed Compute().
            brko::ModuleValues saved = brko::moduleValues;
            Borrow() { brko::moduleValues = brko::ModuleValues{}; }
            ~Borrow() { brko::moduleValues = saved; }
        } borrow;
        try {
            brko::Compute(groupC, groupP, population);
        } catch (const Failure &f) {
            error(obyvatel, errorBoxText(f.text()));
            return;
        }
        // This is a reference to the shared values, not a copy, so everything needed must be read
        // before borrow ends with the method.
        const brko::ModuleValues &v = brko::moduleValues;
        setFigure(brkoCelkemT, v.brkoTotalTons);
        setFigure(brkoKgNaObyvatele, v.kgPerInhabitant);
        setFigure(brkoBioT, v.bioTons);
        setFigure(brkoVyteznostT, v.bioYieldTons);
        setFigure(brkoObjemM3, v.bioVolumeM3);
        // An unset amount is how tonnesText() knows that BRKO gave nothing in this row, so the
        // assignment has to stay behind the early returns above.
        brkoTons_ = v.bioTons;
        log(v.brkoResultLine);
    }

    void bro()
    {
        // The order serves twice: the first cell in it that fails to convert is the one reported,
        // and v[i] belongs to order[i]. The assignments to BroInputs below go by these positions,
        // so inserting a column here means renumbering them.
        static constexpr std::array<int, 15> order{zahrady_ha,   zahrady_t_ha,   parky_ha,          parky_t_ha,
                                                   hriste_ha,    hriste_t_ha,    louky_ha,          louky_t_ha,
                                                   pastviny_ha,  pastviny_t_ha,  drevni_hmota_t,    verejna_zelen_t,
                                                   ostatni_hmota_t, ostatni_plochy_ha, ostatni_plochy_t_ha};
        bool any = false;
        for (int c : order)
            any = any || !row_.cell(c).isEmpty();
        if (!any)
            return;
        std::array<Extended, 15> v{};
        for (std::size_t i = 0; i < order.size(); ++i)
            if (!convert(order[i], text(order[i]), strToFloat, v[i]))
                return;
        BroInputs in;
        in.zahrady = v[0];
        in.zahrady2 = v[1];
        in.parky = v[2];
        in.parky2 = v[3];
        in.hriste = v[4];
        in.hriste2 = v[5];
        in.louky = v[6];
        in.louky2 = v[7];
        in.pastviny = v[8];
        in.pastviny2 = v[9];
        in.drevo = v[10];
        in.zelen = v[11];
        in.osthm = v[12];
        in.ostploch = v[13];
        in.ostpl2 = v[14];
        try {
            // The total is narrowed to double before it is stored, so the figure, the logged line
            // and a tonnes cell that refers to BRO start from the same value.
            const double total = toDouble(broTotal(in));
            setFigure(broCelkemT, static_cast<Extended>(total));
            log(broResultText(total));
        } catch (const Failure &f) {
            // Only an overflow gets here: name the largest figure.
            std::size_t largest = 0;
            // Magnitudes are compared and a tie keeps the earlier cell: of 2, -9 and 9 the second
            // is named.
            for (std::size_t i = 1; i < v.size(); ++i)
                if (std::fabs(v[i]) > std::fabs(v[largest]))
                    largest = i;
            error(order[largest], errorBoxText(f.text()));
        }
    }

    // One kind of vessel: volume, pickups, tonnes, as the count window
    // converts them, then the quotient and the count.
    template <typename Quotient, typename Line>
    void vessels(int volumeColumn, int pickupsColumn, int tonnesColumn, const QString &initialVolume,
                 const QString &initialPickups, Quotient quotient, Line line, int countFigure)
    {
        // Volume and pickups fall back on the first items of the windows' lists, while empty
        // tonnes become "0". A row that gives just the tonnes is therefore counted with the
        // default vessel.
        if (!anyFilled({volumeColumn, pickupsColumn, tonnesColumn}))
            return;
        Extended volume = 0, pickups = 0, tonnes = 0;
        if (!convert(volumeColumn, text(volumeColumn, initialVolume), strToFloat, volume)
            || !convert(pickupsColumn, text(pickupsColumn, initialPickups), strToFloat, pickups))
            return;
        const std::optional<QString> tonnesField = tonnesText(tonnesColumn);
        if (!tonnesField || !convert(tonnesColumn, *tonnesField, strToFloat, tonnes))
            return;
        try {
            const std::int64_t count = vesselCount(quotient(tonnes, pickups, volume));
            setFigure(countFigure, static_cast<Extended>(count));
            log(line(count));
        } catch (const Failure &f) {
            // A zero divisor is the cell that holds it; anything else the
            // amount's.
            const int column = pickups == 0 ? pickupsColumn : volume == 0 ? volumeColumn : tonnesColumn;
            error(column, errorBoxText(f.text()));
        }
    }

    // The lists' first items, as the windows show them at start. Printed
    // once per separator: every row asks for them.
    static const QString &firstItem(int list)
    {
        static QChar separator;
        static std::array<QString, 4> items;
        // The separator starts as the null character, so the first call fills the list. The
        // reference returned points into the shared array, whose texts change when a call under
        // another separator refills it.
        if (separator != decimalSeparator()) {
            separator = decimalSeparator();
            // The positions are fixed by the callers: containers() asks for 0 and 1, bins() for 2
            // and 3.
            items = {choiceItems(containerVolumesM3).front(), choiceItems(containerPickupsPerYear).front(),
                     choiceItems(binVolumesLitres).front(), choiceItems(binPickupsPerYear).front()};
        }
        return items[static_cast<std::size_t>(list)];
    }

    void containers()
    {
        vessels(kontejner_m3, kontejner_svozu, kontejner_t, firstItem(0), firstItem(1), containerQuotient,
                containerCountLine, kontejneryPocet);
    }

    void bins()
    {
        vessels(nadoba_l, nadoba_svozu, nadoba_t, firstItem(2), firstItem(3), binQuotient, binCountLine,
                nadobyPocet);
    }

    void advice()
    {
        const QString &kind = row_.cell(druh_bioodpadu);
        if (kind.isEmpty())
            return;
        // The list's own rule: an item, or the first the text begins.
        const QStringList &kinds = wasteKinds();
        // An exact item wins. Otherwise the loop takes the first item in list order that begins
        // with the cell's text, ignoring letter case, and its condition ends it at the match.
        qsizetype index = kinds.indexOf(kind);
        for (qsizetype i = 0; index < 0 && i < kinds.size(); ++i)
            if (kinds[i].startsWith(kind, Qt::CaseInsensitive))
                index = i;
        if (index < 0) {
            error(druh_bioodpadu, QStringLiteral("Druh bioodpadu musí být jeden ze seznamu: ")
                                      + kinds.join(QStringLiteral(", ")) + u'.');
            return;
        }
        // The same index picks the advice, so the advice table has to keep the order of the list
        // of kinds.
        const Advice &a = adviceTable()[static_cast<std::size_t>(index)];
        result_.advice = std::array<QString, adviceCount>{a.interval, a.velikost, a.umisteni, a.odvoz};
    }

    void vesselCost()
    {
        if (!anyFilled({nadoby_ks, cena_nadoby_kc, kontejnery_ks, cena_kontejneru_kc}))
            return;
        std::int32_t bins = 0, binPrice = 0, containers = 0, containerPrice = 0;
        // The four values are converted in turn and the first failure ends the module, so it
        // reports one problem at most and gives no partial cost.
        const std::optional<QString> binsText = countText(nadoby_ks, nadobyPocet, QStringLiteral("počtu nádob"));
        if (!binsText || !convert(nadoby_ks, *binsText, strToInt, bins)
            || !convert(cena_nadoby_kc, text(cena_nadoby_kc), strToInt, binPrice))
            return;
        const std::optional<QString> containersText =
            countText(kontejnery_ks, kontejneryPocet, QStringLiteral("počtu kontejnerů"));
        if (!containersText || !convert(kontejnery_ks, *containersText, strToInt, containers)
            || !convert(cena_kontejneru_kc, text(cena_kontejneru_kc), strToInt, containerPrice))
            return;
        // The kel:: is needed: inside the class the bare name finds this method, which takes no
        // arguments. The same holds for transportCost().
        const Extended cost = kel::vesselCost(bins, binPrice, containers, containerPrice);
        setFigure(nakladyNadobyKc, cost);
        log(vesselCostLine(cost));
    }

    void transportCost()
    {
        if (!anyFilled({km, cena_km_kc}))
            return;
        std::int32_t kilometres = 0, price = 0;
        if (!convert(km, text(km), strToInt, kilometres) || !convert(cena_km_kc, text(cena_km_kc), strToInt, price))
            return;
        const Extended cost = kel::transportCost(kilometres, price);
        setFigure(nakladyDopravaKc, cost);
        log(transportCostLine(cost));
    }

    const InputRow &row_;
    RowResult result_;
    // The BRKO line's amount: the biodegradable part.
    std::optional<Extended> brkoTons_;
};

bool isSixDigits(const QString &code)
{
    if (code.size() != 6)
        return false;
    // The comparison admits ASCII digits alone. It keeps the number seenBefore() uses as a bit
    // position within 0 to 999999: "012345" passes and becomes 12345, while "12345" was refused
    // above for its length.
    for (QChar c : code)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

RowResult computeRow(const InputRow &row) { return RowRun(row).run(); }

bool checkCodeFormat(const InputRow &row, RowResult &result)
{
    const QString &code = row.cell(kod_obce);
    if (code.isEmpty())
        return false;
    if (!isSixDigits(code)) {
        result.problems.append({Problem::Warning, row.number, columnId(kod_obce), code,
                                QStringLiteral("Kód obce má mít šest číslic.")});
        return false;
    }
    return true;
}

void markRepeated(const InputRow &row, const QString &scenario, RowResult &result)
{
    // The Error added below makes hasErrors() true, so compute() has to call this before it counts
    // faulty rows. The duplicate flag is what keeps the row out of the totals.
    const QString &code = row.cell(kod_obce);
    result.duplicate = true;
    result.problems.append({Problem::Error, row.number, columnId(kod_obce), code,
                            QStringLiteral("Obec s kódem ") + code + QStringLiteral(" a scénářem „") + scenario
                                + QStringLiteral("“ už v tabulce je; řádek se do součtů nezapočítá.")});
}

void addToTotals(ScenarioTotals &t, const RowResult &result)
{
    // The totals are figures too: summed at 64-bit precision whatever the
    // caller's control word.
    const FpuGuard guard;
    // Counts the row even when a module failed or no figure came out, while counts[f] counts the
    // rows that had figure f. Rows with 3, 5 and nothing leave a sum of 8, a count of 2 and rows
    // at 3.
    ++t.rows;
    for (std::size_t f = 0; f < figureCount; ++f)
        if (result.figures[f]) {
            Extended sum = t.sums[f], value = *result.figures[f];
            FpuGuard::pin(sum, value);
            sum += value;
            FpuGuard::pin(sum);
            t.sums[f] = sum;
            ++t.counts[f];
        }
}

// Each header cell gets an entry in columnOfCell_, negative when its name is unknown or empty, so
// that positions in a record match positions in the header. An unknown name gives a warning, an
// empty one is passed over silently.
Batch::Batch(const QStringList &header, QChar separator, const QString &fileName) : separator_(separator)
{
    std::array<bool, columnCount> seen{};
    columnOfCell_.reserve(static_cast<std::size_t>(header.size()));
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QString id = header[i].trimmed();
        const int column = columnOf(id);
        columnOfCell_.push_back(column);
        if (column >= 0) {
            if (seen[static_cast<std::size_t>(column)])
                throw InputError(fileName + QStringLiteral(", řádek 1: sloupec „") + id
                                 + QStringLiteral("“ je v záhlaví dvakrát."));
            seen[static_cast<std::size_t>(column)] = true;
        } else if (!id.isEmpty()) {
            headerProblems_.append({Problem::Warning, 1, id, header[i],
                                    QStringLiteral("Neznámý sloupec „") + id
                                        + QStringLiteral("“; jeho hodnoty se nepoužijí.")});
        }
    }
    if (!seen[obec])
        throw InputError(fileName + QStringLiteral(", řádek 1: v záhlaví chybí sloupec „obec“."));
    // The default scenario comes first in the totals, rows or none.
    scenarioIndex_.insert(defaultScenario, 0);
    totals_.push_back({defaultScenario});
    codesSeen_.push_back(nullptr);
}

// A record without cells counts as blank too, but one holding just spaces does not.
bool Batch::isBlank(const QStringList &record)
{
    for (const QString &cell : record)
        if (!cell.isEmpty())
            return false;
    return true;
}

InputRow Batch::rowFrom(const QStringList &record, qint64 number) const
{
    InputRow row;
    row.number = number;
    // The shorter length decides. With five header cells and a record of three, the last two
    // columns stay empty; cells beyond the header are dropped.
    const std::size_t n = std::min(columnOfCell_.size(), static_cast<std::size_t>(record.size()));
    for (std::size_t i = 0; i < n; ++i)
        if (columnOfCell_[i] >= 0)
            row.cells[static_cast<std::size_t>(columnOfCell_[i])] = record[static_cast<qsizetype>(i)];
    return row;
}

bool Batch::seenBefore(const QString &code, int scenarioIndex)
{
    // The million bits, 125,000 bytes, are made at a scenario's first six-digit code, so a
    // scenario without codes costs a null pointer. The first call for a code sets its bit and
    // returns false, the next returns true.
    auto &bits = codesSeen_[static_cast<std::size_t>(scenarioIndex)];
    if (!bits)
        bits = std::make_unique<std::bitset<1000000>>();
    const std::size_t n = code.toUInt();
    const bool seen = bits->test(n);
    bits->set(n);
    return seen;
}

RowResult Batch::compute(const InputRow &row)
{
    // Held until the method returns, so amounts printed for a link word are read back with the
    // separator they were written with.
    const SeparatorScope scope(separator_);
    RowResult result = computeRow(row);

    const QString scenario = row.scenario();
    auto found = scenarioIndex_.constFind(scenario);
    int index = 0;
    if (found == scenarioIndex_.cend()) {
        index = static_cast<int>(totals_.size());
        scenarioIndex_.insert(scenario, index);
        totals_.push_back({scenario});
        codesSeen_.push_back(nullptr);
    } else {
        index = *found;
    }

    const QString &code = row.cell(kod_obce);
    // The format check stands first because the repeat check must see six-digit codes only. The
    // same code under another scenario has its own bits and is no repeat.
    if (checkCodeFormat(row, result) && seenBefore(code, index))
        markRepeated(row, scenario, result);

    ++rows_;
    // Asked after the repeat check, so a repeat counts among the faulty rows. Its figures stay in
    // the returned result although the totals leave them out.
    if (result.hasErrors())
        ++rowsWithErrors_;
    if (!result.duplicate)
        addToTotals(totals_[static_cast<std::size_t>(index)], result);
    return result;
}

QList<ScenarioTotals> Batch::totals() const
{
    QList<ScenarioTotals> list;
    for (const ScenarioTotals &t : totals_)
        if (t.rows > 0 || t.scenario == defaultScenario)
            list.append(t);
    return list;
}

std::optional<Extended> differenceToDefault(const ScenarioTotals &scenario, const QList<ScenarioTotals> &all,
                                            int figure)
{
    // Compared with itself, the default scenario gives 0 for a finite total it has. A list without
    // a default entry gives no difference.
    for (const ScenarioTotals &t : all)
        if (t.scenario == defaultScenario) {
            if (!t.has(figure) || !scenario.has(figure))
                return std::nullopt;
            const FpuGuard guard;
            Extended a = scenario.sum(figure), b = t.sum(figure);
            FpuGuard::pin(a, b);
            Extended difference = a - b;
            FpuGuard::pin(difference);
            return difference;
        }
    return std::nullopt;
}

} // namespace kel::batch
