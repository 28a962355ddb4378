#include "batch/engine/engine.h"

#include "advisor/advice.h"
#include "batch/engine/inputerror.h"
#include "brko/brko_model.h"
#include "bro/bro_model.h"
#include "common/arith.h"
#include "common/failure.h"
#include "common/fpuguard.h"
#include "containers/containers_model.h"
#include "economy/economy_model.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

namespace kel::batch {

QString InputRow::scenario() const
{
    const QString text = cell(scenar).trimmed();
    return text.isEmpty() ? defaultScenario : text;
}

const InputRow::BadCell *InputRow::badCell(int column) const
{
    for (const BadCell &b : badCells)
        if (b.column == column && b.text == cell(column))
            return &b;
    return nullptr;
}

bool RowResult::hasErrors() const
{
    for (const Problem &p : problems)
        if (p.kind == Problem::Error)
            return true;
    return false;
}

namespace {

// "1 250", "12 345,5": digits in groups, as a Czech planner may write them.
bool hasSpaceBetweenDigits(const QString &text)
{
    const QString t = text.trimmed();
    for (qsizetype i = 1; i + 1 < t.size(); ++i)
        if (t[i].isSpace() && t[i - 1].isDigit()) {
            qsizetype j = i;
            while (j < t.size() && t[j].isSpace())
                ++j;
            if (j < t.size() && t[j].isDigit())
                return true;
        }
    return false;
}

// Only decimal digits after an optional sign: a whole number the type
// cannot hold.
bool isDigitsOnly(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype from = !t.isEmpty() && (t[0] == u'-' || t[0] == u'+') ? 1 : 0;
    if (from >= t.size())
        return false;
    for (qsizetype i = from; i < t.size(); ++i)
        if (t[i] < u'0' || t[i] > u'9')
            return false;
    return true;
}

} // namespace

QString batchMessage(const QString &failure, const QString &field, QChar separator)
{
    const QString quoted = QStringLiteral("„") + field + QStringLiteral("“");
    if (failure == u'\'' + field + QStringLiteral("' is not a valid integer value")) {
        QString why;
        if (hasSpaceBetweenDigits(field))
            why = QStringLiteral("číslice se nepíší s mezerami");
        else if (field.endsWith(u' '))
            why = QStringLiteral("na konci je mezera");
        else if (field.contains(u',') || field.contains(u'.'))
            why = QStringLiteral("zde patří celé číslo bez desetinné části");
        else if (isDigitsOnly(field))
            why = QStringLiteral("celé číslo musí ležet mezi -2147483648 a 2147483647");
        return quoted + QStringLiteral(" není platné celé číslo") + (why.isEmpty() ? QString() : QStringLiteral(": ") + why)
               + u'.';
    }
    if (failure == u'\'' + field + QStringLiteral("' is not a valid floating point value")) {
        QString why;
        const QChar other = separator == u',' ? u'.' : u',';
        if (hasSpaceBetweenDigits(field))
            why = QStringLiteral("číslice se nepíší s mezerami");
        else if (field.contains(other))
            why = QStringLiteral("desetinným oddělovačem je v této tabulce „") + separator + QStringLiteral("“");
        return quoted + QStringLiteral(" není platné číslo") + (why.isEmpty() ? QString() : QStringLiteral(": ") + why) + u'.';
    }
    if (failure == failure_text::divisionByZero)
        return QStringLiteral("Dělení nulou.");
    if (failure == failure_text::invalidOperation)
        return QStringLiteral("Neplatná početní operace (například nula dělená nulou).");
    if (failure == failure_text::overflow)
        return QStringLiteral("Výsledek je příliš velký (přetečení rozsahu čísel).");
    return errorBoxText(failure);
}

namespace {

// One row on its way through the modules, in the windows' order.
class RowRun {
public:
    RowRun(const InputRow &row, QChar separator, const RowEngine::FirstItems &firstItems)
        : row_(row), separator_(separator), firstItems_(firstItems)
    {
    }

    RowResult run()
    {
        // A cell read as no typed text is its column's error whatever
        // module would read it; the scenario's leaves the row nowhere to go.
        for (const InputRow::BadCell &b : row_.badCells)
            if (row_.badCell(b.column) == &b)
                error(b.column, b.message);
        if (row_.badCell(scenar))
            return std::move(result_);
        brko();
        bro();
        containers();
        bins();
        advice();
        vesselCost();
        transportCost();
        return std::move(result_);
    }

private:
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
        // A bad cell was reported already; its module stops.
        if (row_.badCell(column))
            return false;
        try {
            out = conv(fieldText);
            return true;
        } catch (const Failure &f) {
            error(column, batchMessage(f.text(), fieldText, separator_));
            return false;
        }
    }

    bool convertInt(int column, const QString &fieldText, std::int32_t &out)
    {
        return convert(column, fieldText, [](const QString &s) { return strToInt(s); }, out);
    }

    bool convertFloat(int column, const QString &fieldText, Extended &out)
    {
        return convert(column, fieldText, [this](const QString &s) { return strToFloat(s, separator_); }, out);
    }

    // A tonnes cell holding "BRKO" or "BRO" stands for the amount that
    // module's line states, as its text.
    std::optional<QString> tonnesText(int column)
    {
        const QString &cell = row_.cell(column);
        if (cell == linkBrko) {
            if (!brkoTons_) {
                error(column, linkMessage(linkBrko, QStringLiteral("BRKO")));
                return std::nullopt;
            }
            return floatToStr(*brkoTons_, separator_);
        }
        if (cell == linkBro) {
            if (!figure(broCelkemT)) {
                error(column, linkMessage(linkBro, QStringLiteral("BRO")));
                return std::nullopt;
            }
            return floatToStr(*figure(broCelkemT), separator_);
        }
        return text(column);
    }

    // A count cell holding "vypocet" stands for the count this row's
    // container module computed.
    std::optional<QString> countText(int column, int countFigure, const QString &moduleName)
    {
        const QString &cell = row_.cell(column);
        if (cell != linkCount)
            return text(column);
        if (!figure(countFigure)) {
            error(column, linkMessage(linkCount, moduleName));
            return std::nullopt;
        }
        return floatToStr(*figure(countFigure), separator_);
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
        if (!convertInt(obyvatel, population, value))
            return;
        if (value == 0) {
            error(obyvatel, brko::checkMessage(brko::CheckOutcome::PopulationZero));
            return;
        }
        if (!convertInt(obyvatel_c, text(obyvatel_c), groupC)
            || !convertInt(obyvatel_p, text(obyvatel_p), groupP)
            || !convertInt(obyvatel, population, value))
            return;
        const brko::CheckOutcome outcome = brko::Check(value, groupC, groupP);
        if (outcome != brko::CheckOutcome::Accepted) {
            error(obyvatel, brko::checkMessage(outcome));
            return;
        }

        // The row's own values: the windows' stay as they were.
        brko::ModuleValues v;
        try {
            brko::Compute(v, groupC, groupP, population, separator_);
        } catch (const Failure &f) {
            error(obyvatel, batchMessage(f.text(), population, separator_));
            return;
        }
        setFigure(brkoCelkemT, v.brkoTotalTons);
        setFigure(brkoKgNaObyvatele, v.kgPerInhabitant);
        setFigure(brkoBioT, v.bioTons);
        setFigure(brkoVyteznostT, v.bioYieldTons);
        setFigure(brkoObjemM3, v.bioVolumeM3);
        brkoTons_ = v.bioTons;
        log(v.brkoResultLine);
    }

    void bro()
    {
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
            if (!convertFloat(order[i], text(order[i]), v[i]))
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
            const double total = toDouble(broTotal(in));
            // Widened under the guard: a subnormal total (gardens 1E-310 at
            // 1) raises the denormal exception on the way, which traps where
            // the caller left it unmasked.
            setFigure(broCelkemT, toExtended(total));
            log(broResultText(total, separator_));
        } catch (const Failure &f) {
            // Only an overflow gets here: name the largest figure. The
            // comparisons meet subnormal fields too, hence the guard.
            const FpuGuard guard;
            std::size_t largest = 0;
            for (std::size_t i = 1; i < v.size(); ++i)
                if (std::fabs(v[i]) > std::fabs(v[largest]))
                    largest = i;
            error(order[largest], batchMessage(f.text(), {}, separator_));
        }
    }

    // One kind of vessel: volume, pickups, tonnes, as the count window
    // converts them, then the quotient and the count.
    template <typename Quotient, typename Line>
    void vessels(int volumeColumn, int pickupsColumn, int tonnesColumn, const QString &initialVolume,
                 const QString &initialPickups, Quotient quotient, Line line, int countFigure)
    {
        if (!anyFilled({volumeColumn, pickupsColumn, tonnesColumn}))
            return;
        Extended volume = 0, pickups = 0, tonnes = 0;
        if (!convertFloat(volumeColumn, text(volumeColumn, initialVolume), volume)
            || !convertFloat(pickupsColumn, text(pickupsColumn, initialPickups), pickups))
            return;
        const std::optional<QString> tonnesField = tonnesText(tonnesColumn);
        if (!tonnesField || !convertFloat(tonnesColumn, *tonnesField, tonnes))
            return;
        try {
            const std::int64_t count = vesselCount(quotient(tonnes, pickups, volume));
            setFigure(countFigure, static_cast<Extended>(count));
            log(line(count, separator_));
        } catch (const Failure &f) {
            // A zero divisor is the cell that holds it; anything else the
            // amount's. Compared under the guard: a subnormal operand traps
            // when the caller left the denormal exception unmasked.
            const FpuGuard guard;
            const int column = pickups == 0 ? pickupsColumn : volume == 0 ? volumeColumn : tonnesColumn;
            error(column, batchMessage(f.text(), {}, separator_));
        }
    }

    void containers()
    {
        vessels(kontejner_m3, kontejner_svozu, kontejner_t, firstItems_.containerVolume, firstItems_.containerPickups,
                containerQuotient, [](std::int64_t n, QChar s) { return containerCountLine(n, s); },
                kontejneryPocet);
    }

    void bins()
    {
        vessels(nadoba_l, nadoba_svozu, nadoba_t, firstItems_.binVolume, firstItems_.binPickups, binQuotient,
                [](std::int64_t n, QChar s) { return binCountLine(n, s); }, nadobyPocet);
    }

    void advice()
    {
        const QString &kind = row_.cell(druh_bioodpadu);
        if (kind.isEmpty() || row_.badCell(druh_bioodpadu))
            return;
        // The list's own rule: an item, or the first the text begins.
        const QStringList &kinds = wasteKinds();
        qsizetype index = kinds.indexOf(kind);
        for (qsizetype i = 0; index < 0 && i < kinds.size(); ++i)
            if (kinds[i].startsWith(kind, Qt::CaseInsensitive))
                index = i;
        if (index < 0) {
            error(druh_bioodpadu, QStringLiteral("Druh bioodpadu musí být jeden ze seznamu: ")
                                      + kinds.join(QStringLiteral(", ")) + u'.');
            return;
        }
        const Advice &a = adviceTable()[static_cast<std::size_t>(index)];
        result_.advice = std::array<QString, adviceCount>{a.interval, a.velikost, a.umisteni, a.odvoz};
    }

    void vesselCost()
    {
        if (!anyFilled({nadoby_ks, cena_nadoby_kc, kontejnery_ks, cena_kontejneru_kc}))
            return;
        std::int32_t bins = 0, binPrice = 0, containers = 0, containerPrice = 0;
        const std::optional<QString> binsText = countText(nadoby_ks, nadobyPocet, QStringLiteral("počtu nádob"));
        if (!binsText || !convertInt(nadoby_ks, *binsText, bins)
            || !convertInt(cena_nadoby_kc, text(cena_nadoby_kc), binPrice))
            return;
        const std::optional<QString> containersText =
            countText(kontejnery_ks, kontejneryPocet, QStringLiteral("počtu kontejnerů"));
        if (!containersText || !convertInt(kontejnery_ks, *containersText, containers)
            || !convertInt(cena_kontejneru_kc, text(cena_kontejneru_kc), containerPrice))
            return;
        const Extended cost = kel::vesselCost(bins, binPrice, containers, containerPrice);
        setFigure(nakladyNadobyKc, cost);
        log(vesselCostLine(cost, separator_));
    }

    void transportCost()
    {
        if (!anyFilled({km, cena_km_kc}))
            return;
        std::int32_t kilometres = 0, price = 0;
        if (!convertInt(km, text(km), kilometres) || !convertInt(cena_km_kc, text(cena_km_kc), price))
            return;
        const Extended cost = kel::transportCost(kilometres, price);
        setFigure(nakladyDopravaKc, cost);
        log(transportCostLine(cost, separator_));
    }

    const InputRow &row_;
    const QChar separator_;
    const RowEngine::FirstItems &firstItems_;
    RowResult result_;
    // The BRKO line's amount: the biodegradable part.
    std::optional<Extended> brkoTons_;
};

bool isSixDigits(const QString &code)
{
    if (code.size() != 6)
        return false;
    for (QChar c : code)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

RowEngine::RowEngine(QChar separator)
    : separator_(separator),
      firstItems_{choiceItems(containerVolumesM3, separator).front(),
                  choiceItems(containerPickupsPerYear, separator).front(),
                  choiceItems(binVolumesLitres, separator).front(), choiceItems(binPickupsPerYear, separator).front()}
{
}

RowResult RowEngine::compute(const InputRow &row) const { return RowRun(row, separator_, firstItems_).run(); }

RowResult computeRow(const InputRow &row, QChar separator) { return RowEngine(separator).compute(row); }

namespace {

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

} // namespace

// The six-digit codes one scenario has seen. A scenario of a few
// municipalities keeps them in a short sorted list; one past that size
// switches to a bit per possible code, so a country's table costs 125 KB a
// scenario and a table of many small scenarios costs what its codes do.
class Accounting::CodesSeen {
public:
    // Whether the code was seen before; it is seen from now on.
    bool insert(std::uint32_t code)
    {
        if (bits_) {
            const bool seen = (*bits_)[code];
            (*bits_)[code] = true;
            return seen;
        }
        const auto at = std::lower_bound(few_.begin(), few_.end(), code);
        if (at != few_.end() && *at == code)
            return true;
        few_.insert(at, code);
        if (few_.size() > switchAt) {
            bits_ = std::make_unique<std::vector<bool>>(1000000, false);
            for (const std::uint32_t c : few_)
                (*bits_)[c] = true;
            few_ = {};
        }
        return false;
    }

private:
    // Small enough that an insertion's move stays a few kilobytes.
    static constexpr std::size_t switchAt = 2048;
    std::vector<std::uint32_t> few_;
    std::unique_ptr<std::vector<bool>> bits_;
};

// The inhabitants each municipality was first seen with, and in which
// scenario, for the check across scenarios. A six-digit code has its place
// in a table of every possible code, whose memory the system gives page by
// page as codes are seen, 8 MB at most; any other key (a name, a code of
// another form) goes into a hash.
class Accounting::Places {
public:
    struct Place {
        std::int32_t inhabitants;
        std::int32_t seenIn; // the scenario they were seen in first, from 1; 0 for none yet
    };

    Place &of(const QString &code, const QString &name)
    {
        if (isSixDigits(code)) {
            if (!byCode_) {
                byCode_.reset(static_cast<Place *>(std::calloc(1000000, sizeof(Place))));
                if (!byCode_)
                    throw std::bad_alloc();
            }
            return byCode_.get()[code.toUInt()];
        }
        // A name's key is marked, so it never meets a code's.
        return other_[code.isEmpty() ? u'n' + name : u'c' + code];
    }

private:
    struct Free {
        void operator()(Place *p) const { std::free(p); }
    };
    std::unique_ptr<Place[], Free> byCode_;
    QHash<QString, Place> other_;
};

Accounting::Accounting(QChar decimalSeparator, std::size_t ledgerBudget)
    : places_(std::make_unique<Places>()), ledger_(ledgerBudget), separator_(decimalSeparator)
{
    // The default scenario comes first in the totals, rows or none.
    scenarioIndex_.insert(scenarioKey(defaultScenario), 0);
    totals_.push_back({defaultScenario});
    codesSeen_.emplace_back();
    ledger_.nameScenario(0, defaultScenario);
}

Accounting::~Accounting() = default;
Accounting::Accounting(Accounting &&) noexcept = default;
Accounting &Accounting::operator=(Accounting &&) noexcept = default;

QString Accounting::scenarioKey(const QString &name)
{
    QString key;
    key.reserve(name.size());
    for (const QChar c : name)
        if (!c.isSpace())
            key += c;
    return key.toCaseFolded();
}

void Accounting::add(const InputRow &row, RowResult &result)
{
    const QString spelled = row.scenario();
    // Most rows spell their scenario as an earlier row did: found as
    // spelled, without folding it.
    int index = spelledIndex_.value(spelled, -1);
    if (index < 0) {
        const QString key = scenarioKey(spelled);
        index = scenarioIndex_.value(key, -1);
        if (index < 0) {
            index = static_cast<int>(totals_.size());
            scenarioIndex_.insert(key, index);
            totals_.push_back({spelled});
            codesSeen_.emplace_back();
            ledger_.nameScenario(index, spelled);
        }
        spelledIndex_.insert(spelled, index);
    }
    ScenarioTotals &totals = totals_[static_cast<std::size_t>(index)];
    const QString &scenario = totals.scenario;
    // Another spelling of a scenario already seen: said once per spelling.
    if (spelled != scenario && !spellingsWarned_.contains(spelled)) {
        spellingsWarned_.insert(spelled, scenario);
        result.problems.append({Problem::Warning, row.number, columnId(scenar), row.cell(scenar),
                                QStringLiteral("Scénář „") + spelled + QStringLiteral("“ se liší od scénáře „")
                                    + scenario
                                    + QStringLiteral("“ jen velikostí písmen nebo mezerami; počítá se jako „")
                                    + scenario + QStringLiteral("“.")});
    }

    const QString &code = row.cell(kod_obce);
    if (checkCodeFormat(row, result) && codesSeen_[static_cast<std::size_t>(index)].insert(code.toUInt()))
        markRepeated(row, scenario, result);
    plausibility(row, result, separator_);

    ++rows_;
    ++totals.tableRows;
    if (result.hasErrors())
        ++rowsWithErrors_;
    if (result.duplicate)
        return;
    bool any = false;
    for (const auto &f : result.figures)
        any = any || f.has_value();
    if (!any) {
        ledger_.idle(row.number, index);
        return;
    }
    addToTotals(totals, result);

    // The ledger and the check of inhabitants across scenarios.
    const QString placeCode = code.trimmed(), placeName = row.cell(obec).trimmed();
    Ledger::Values values;
    for (std::size_t f = 0; f < figureCount; ++f)
        values[f] = result.figures[f];
    if (result.figures[brkoKgNaObyvatele]) {
        // The BRKO module read this very text as a whole number.
        std::int32_t inhabitants = 0;
        try {
            inhabitants = strToInt(row.cell(obyvatel));
        } catch (const Failure &) {
        }
        values[Ledger::inhabitantsSlot] = static_cast<Extended>(inhabitants);
        Places::Place &p = places_->of(placeCode, placeName);
        if (p.seenIn == 0) {
            p = {inhabitants, index + 1};
        } else if (p.seenIn != index + 1 && p.inhabitants != inhabitants) {
            result.problems.append(
                {Problem::Warning, row.number, columnId(obyvatel), row.cell(obyvatel),
                 QStringLiteral("Obec má ve scénáři „%1“ %2 obyvatel, ve scénáři „%3“ %4; scénáře se liší i počtem "
                                "obyvatel.")
                     .arg(scenario)
                     .arg(inhabitants)
                     .arg(totals_[std::size_t(p.seenIn - 1)].scenario)
                     .arg(p.inhabitants)});
        }
    }
    ledger_.add(row.number, index, placeCode, placeName, values);
}

QList<ScenarioTotals> Accounting::totals() const
{
    QList<ScenarioTotals> list;
    for (const ScenarioTotals &t : totals_)
        if (t.tableRows > 0 || t.scenario == defaultScenario)
            list.append(t);
    return list;
}

TableHeader::TableHeader(const QStringList &header, const QString &fileName)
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
            problems_.append({Problem::Warning, 1, id, header[i],
                              QStringLiteral("Neznámý sloupec „") + id
                                  + QStringLiteral("“; jeho hodnoty se nepoužijí.")});
        }
    }
    if (!seen[obec])
        throw InputError(fileName + QStringLiteral(", řádek 1: v záhlaví chybí sloupec „obec“."));
}

bool TableHeader::isBlank(const QStringList &record)
{
    for (const QString &cell : record)
        if (!cell.isEmpty())
            return false;
    return true;
}

InputRow TableHeader::rowFrom(const QStringList &record, qint64 number, const QList<CellProblem> &cellProblems) const
{
    InputRow row;
    row.number = number;
    const std::size_t n = std::min(columnOfCell_.size(), static_cast<std::size_t>(record.size()));
    for (std::size_t i = 0; i < n; ++i)
        if (columnOfCell_[i] >= 0)
            row.cells[static_cast<std::size_t>(columnOfCell_[i])] = record[static_cast<qsizetype>(i)];
    for (const CellProblem &p : cellProblems)
        if (p.index >= 0 && static_cast<std::size_t>(p.index) < n && columnOfCell_[static_cast<std::size_t>(p.index)] >= 0) {
            const int column = columnOfCell_[static_cast<std::size_t>(p.index)];
            row.badCells.append({column, row.cell(column), p.message});
        }
    return row;
}

std::optional<Problem> TableHeader::extraCells(const QStringList &record, qint64 number) const
{
    for (qsizetype i = width(); i < record.size(); ++i)
        if (!record[i].isEmpty())
            return Problem{Problem::Warning, number, QString(), QString(),
                           QStringLiteral("Řádek má víc buněk než záhlaví; ty navíc se nepoužijí.")};
    return std::nullopt;
}

Batch::Batch(const QStringList &header, QChar separator, const QString &fileName, std::size_t ledgerBudget)
    : header_(header, fileName), engine_(separator), accounting_(separator, ledgerBudget)
{
}

RowResult Batch::compute(const InputRow &row)
{
    RowResult result = engine_.compute(row);
    accounting_.add(row, result);
    return result;
}

std::optional<Extended> differenceToDefault(const ScenarioTotals &scenario, const QList<ScenarioTotals> &all,
                                            int figure)
{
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
