#include "batch/engine/summary.h"

#include "common/fpuguard.h"

#include <QHash>
#include <algorithm>

namespace kel::batch {

namespace {

const QChar noBreakSpace(0x00A0);
const QChar minusSign(0x2212);

// Czech counts of municipalities: 1 obec, 2 obce, 5 obcí.
QString municipalities(qsizetype n)
{
    const char *word = n == 1 ? "obec" : (n >= 2 && n <= 4) ? "obce" : "obcí";
    return groupedCount(n) + u' ' + QString::fromUtf8(word);
}

QString groupDigits(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += noBreakSpace;
        out += digits[i];
    }
    return out;
}

// "jen ve výchozím" for the default scenario, "jen ve scénáři „X“" else.
QString onlyIn(const QString &scenario)
{
    return scenario == defaultScenario ? QStringLiteral("jen ve výchozím")
                                       : QStringLiteral("jen ve scénáři „") + scenario + QStringLiteral("“");
}

Extended add(Extended a, Extended b)
{
    FpuGuard::pin(a, b);
    Extended s = a + b;
    FpuGuard::pin(s);
    return s;
}

Extended subtract(Extended a, Extended b)
{
    FpuGuard::pin(a, b);
    Extended s = a - b;
    FpuGuard::pin(s);
    return s;
}

// Σ amount × 1000 / Σ inhabitants: kilograms from tonnes, per inhabitant.
Extended rate(Extended amount, Extended inhabitants)
{
    FpuGuard::pin(amount, inhabitants);
    Extended r = amount * 1000;
    FpuGuard::pin(r);
    r = r / inhabitants;
    FpuGuard::pin(r);
    return r;
}

// A sum of one figure, or of a rate's amount and inhabitants.
struct Sum {
    Extended amount = 0, inhabitants = 0;
    qint64 count = 0;

    // Adds the entry's share; false when it lacks the figure.
    bool take(const Ledger &ledger, const Ledger::Entry &e, int figure)
    {
        if (!e.has(figure))
            return false;
        if (figureIsRate(figure)) {
            if (!e.has(brkoCelkemT) || !e.has(Ledger::inhabitantsSlot))
                return false;
            amount = add(amount, ledger.value(e, brkoCelkemT));
            inhabitants = add(inhabitants, ledger.value(e, Ledger::inhabitantsSlot));
        } else {
            amount = add(amount, ledger.value(e, figure));
        }
        ++count;
        return true;
    }
    std::optional<Extended> value(int figure) const
    {
        if (count == 0)
            return std::nullopt;
        if (figureIsRate(figure))
            return inhabitants == 0 ? std::nullopt : std::optional<Extended>(rate(amount, inhabitants));
        return amount;
    }
};

} // namespace

QString groupedFigure(Extended value, int decimals, bool signedDifference)
{
    // From the figure's 15 printed digits, so the rounded text never
    // disagrees with the exact digits the files keep.
    const QString printed = floatToStr(value, u'.');
    if (printed.contains(u'N') || printed.contains(u'I'))
        return printed;
    QString text = printed;
    bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    int exponent = 0;
    if (const qsizetype e = text.indexOf(u'E'); e >= 0) {
        exponent = text.mid(e + 1).toInt();
        text.truncate(e);
    }
    qsizetype point = text.indexOf(u'.');
    if (point < 0)
        point = text.size();
    QString digits = text;
    digits.remove(u'.');
    // The decimal point after `intDigits` of `digits`.
    qsizetype intDigits = point + exponent;
    while (intDigits <= 0) {
        digits.prepend(u'0');
        ++intDigits;
    }
    while (digits.size() < intDigits + decimals + 1)
        digits.append(u'0');
    // Half away from zero at the last kept decimal.
    const qsizetype keep = intDigits + decimals;
    const bool up = digits[keep] >= u'5';
    digits.truncate(keep);
    if (up) {
        qsizetype i = keep - 1;
        for (; i >= 0; --i) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            digits.prepend(u'1');
            ++intDigits;
        }
    }
    QString whole = digits.left(intDigits);
    while (whole.size() > 1 && whole[0] == u'0')
        whole.remove(0, 1);
    const QString fraction = digits.mid(intDigits);
    bool zero = true;
    for (const QChar c : digits)
        zero = zero && c == u'0';
    if (zero)
        negative = false;
    QString out = groupDigits(whole);
    if (decimals > 0)
        out += u',' + fraction;
    if (negative)
        return minusSign + out;
    if (signedDifference && !zero)
        return u'+' + out;
    return out;
}

QString groupedFigure(Extended value, Unit unit, bool signedDifference)
{
    return groupedFigure(value, unitDecimals(unit), signedDifference);
}

QString groupedCount(qint64 count)
{
    const QString digits = QString::number(count < 0 ? -count : count);
    return (count < 0 ? QString(minusSign) : QString()) + groupDigits(digits);
}

QString figureFormula(int figure)
{
    if (figureIsRate(figure))
        return figureTitle(figure) + QStringLiteral(" scénáře = Σ ") + figureTitle(brkoCelkemT)
               + QStringLiteral(" × 1000 / Σ obyvatel, obojí přes řádky, které spočetly výsledek BRKO; nikdy "
                                "součet sazeb jednotlivých obcí.");
    return figureTitle(figure) + QStringLiteral(" scénáře = Σ ") + figureTitle(figure)
           + QStringLiteral(" přes řádky, které tento výsledek spočetly.");
}

const ScenarioSummary *Summary::find(const QString &scenario) const
{
    const QString key = Accounting::scenarioKey(scenario);
    for (const ScenarioSummary &s : scenarios)
        if (Accounting::scenarioKey(s.scenario) == key)
            return &s;
    return nullptr;
}

QStringList differenceColumns()
{
    QStringList c{columnId(kod_obce), columnId(obec), columnId(scenar)};
    for (int f = 0; f < figureCount; ++f)
        c << figureTitle(f);
    return c;
}

Summary summarize(const Ledger &ledger, const QList<ScenarioTotals> &totals, const QString &baseline,
                  const DifferenceSink &each, std::size_t kept, const CheckSink &eachCheck)
{
    // Differences and ratios at 64-bit precision whatever the caller's
    // control word, as the totals are summed.
    const FpuGuard guard;
    Summary summary;
    const auto check = [&](Problem &&p) {
        ++summary.checkCount;
        if (eachCheck)
            eachCheck(p);
        if (std::size_t(summary.checks.size()) < kept)
            summary.checks.append(std::move(p));
    };
    const std::vector<QString> &names = ledger.scenarios();
    const std::size_t scenarioCount = names.size();
    const std::size_t placeCount = ledger.placeCount();
    const auto &entries = ledger.entries();

    // Each scenario's entries, and its first entry per place; a place's
    // later entries in the same scenario (a name without a code, twice)
    // pair with nothing. One scenario at a time, with a mark per place of
    // the scenario that last saw it, so the memory is a few bytes a row
    // however the table mixes its scenarios.
    std::vector<std::vector<std::uint32_t>> ofScenario(scenarioCount);
    for (std::uint32_t i = 0; i < entries.size(); ++i)
        ofScenario[std::size_t(entries[i].scenario)].push_back(i);
    struct Repeat {
        std::uint32_t entry, first;
    };
    std::vector<Repeat> repeats;
    {
        std::vector<std::int32_t> seenBy(placeCount, -1);
        std::vector<std::uint32_t> firstOf(placeCount, 0);
        for (std::size_t sc = 0; sc < scenarioCount; ++sc) {
            std::vector<std::uint32_t> &list = ofScenario[sc];
            std::size_t firsts = 0;
            for (const std::uint32_t i : list) {
                const std::size_t place = std::size_t(entries[i].place);
                if (seenBy[place] == std::int32_t(sc)) {
                    repeats.push_back({i, firstOf[place]});
                    continue;
                }
                seenBy[place] = std::int32_t(sc);
                firstOf[place] = i;
                list[firsts++] = i;
            }
            list.resize(firsts);
        }
    }
    // Said in the table's row order, whichever scenario they are of.
    std::sort(repeats.begin(), repeats.end(), [](const Repeat &a, const Repeat &b) { return a.entry < b.entry; });
    for (const Repeat &r : repeats) {
        const Ledger::Entry &e = entries[r.entry];
        check(
            {Problem::Warning, e.row, columnId(obec), ledger.name(e.place),
             QStringLiteral("Obec „") + ledger.name(e.place)
                 + QStringLiteral("“ je ve scénáři „") + names[std::size_t(e.scenario)]
                 + QStringLiteral("“ víckrát bez kódu; do srovnání jde jen její první řádek (řádek %1).")
                       .arg(entries[r.first].row)});
    }
    repeats = {};

    int base = -1;
    const QString key = Accounting::scenarioKey(baseline.trimmed().isEmpty() ? defaultScenario : baseline.trimmed());
    for (std::size_t s = 0; s < scenarioCount; ++s)
        if (Accounting::scenarioKey(names[s]) == key)
            base = int(s);
    summary.baseline = base >= 0 ? names[std::size_t(base)] : baseline.trimmed();
    summary.baselineFound = false;
    for (const ScenarioTotals &t : totals)
        if (base >= 0 && t.scenario == names[std::size_t(base)])
            summary.baselineFound = true;
    // The baseline's entry of each place, for pairing in one pass.
    std::vector<std::int64_t> baseEntry(placeCount, -1);
    if (summary.baselineFound)
        for (const std::uint32_t i : ofScenario[std::size_t(base)])
            baseEntry[std::size_t(entries[i].place)] = i;

    std::vector<QList<qint64>> idle(scenarioCount);
    for (const Ledger::Idle &i : ledger.idleRows())
        idle[std::size_t(i.scenario)].append(i.row);

    for (const ScenarioTotals &t : totals) {
        ScenarioSummary s;
        s.scenario = t.scenario;
        s.tableRows = t.tableRows;
        s.rowsSummed = t.rows;
        int index = -1;
        for (std::size_t n = 0; n < scenarioCount; ++n)
            if (names[n] == t.scenario)
                index = int(n);
        s.isBaseline = summary.baselineFound && index == base;
        if (index >= 0)
            s.idleRows = idle[std::size_t(index)];

        std::array<Sum, figureCount> all{}, mine{}, theirs{};
        std::vector<bool> paired(placeCount, false);
        if (index >= 0)
            for (const std::uint32_t i : ofScenario[std::size_t(index)]) {
                const Ledger::Entry &e = entries[i];
                for (int f = 0; f < figureCount; ++f)
                    all[std::size_t(f)].take(ledger, e, f);
                if (!summary.baselineFound || s.isBaseline)
                    continue;
                const std::int64_t b = baseEntry[std::size_t(e.place)];
                if (b < 0) {
                    s.onlyHere << ledger.name(e.place);
                    continue;
                }
                paired[std::size_t(e.place)] = true;
                ++s.pairs;
                ++summary.differenceCount;
                const Ledger::Entry &be = entries[std::size_t(b)];
                // A row nobody takes is not made: past the rows kept, a
                // summary for its sums alone only adds up the pairs.
                const bool wanted = each || summary.differences.size() < kept;
                DifferenceRow d;
                if (wanted)
                    d = {ledger.code(e.place), ledger.name(e.place), s.scenario, e.row, be.row, {}};
                for (int f = 0; f < figureCount; ++f) {
                    Sum one, other;
                    if (!one.take(ledger, e, f) || !other.take(ledger, be, f))
                        continue;
                    mine[std::size_t(f)].take(ledger, e, f);
                    theirs[std::size_t(f)].take(ledger, be, f);
                    if (!wanted)
                        continue;
                    const std::optional<Extended> a = one.value(f), b2 = other.value(f);
                    if (figureIsRate(f)) {
                        // A municipality's own rate is the model's figure.
                        d.differences[std::size_t(f)] = subtract(ledger.value(e, f), ledger.value(be, f));
                    } else if (a && b2) {
                        d.differences[std::size_t(f)] = subtract(*a, *b2);
                    }
                }
                if (each)
                    each(d);
                if (summary.differences.size() < kept)
                    summary.differences.push_back(std::move(d));
            }
        if (summary.baselineFound && !s.isBaseline)
            for (const std::uint32_t i : ofScenario[std::size_t(base)])
                if (!paired[std::size_t(entries[i].place)])
                    s.onlyInBaseline << ledger.name(entries[i].place);

        for (int f = 0; f < figureCount; ++f) {
            FigureSummary &fs = s.figures[std::size_t(f)];
            fs.value = all[std::size_t(f)].value(f);
            fs.count = all[std::size_t(f)].count;
            if (fs.value)
                fs.valueText = groupedFigure(*fs.value, figureUnit(f));
            if (summary.baselineFound && !s.isBaseline) {
                fs.pairs = mine[std::size_t(f)].count;
                fs.paired = mine[std::size_t(f)].value(f);
                fs.pairedBaseline = theirs[std::size_t(f)].value(f);
                if (fs.paired && fs.pairedBaseline) {
                    fs.difference = subtract(*fs.paired, *fs.pairedBaseline);
                    fs.differenceText = groupedFigure(*fs.difference, figureUnit(f), true);
                }
            }
        }

        s.rowsText = QStringLiteral("Řádků v součtu: ") + groupedCount(s.rowsSummed) + QStringLiteral(" z ")
                     + groupedCount(s.tableRows);
        if (s.isBaseline)
            s.pairsText = QStringLiteral("srovnávací scénář");
        else if (summary.baselineFound)
            s.pairsText = QStringLiteral("Párů s „") + summary.baseline + QStringLiteral("“: ") + groupedCount(s.pairs);
        if (!s.onlyInBaseline.isEmpty())
            s.notes << municipalities(s.onlyInBaseline.size()) + u' ' + onlyIn(summary.baseline)
                           + QStringLiteral(": ") + s.onlyInBaseline.join(QStringLiteral(", "));
        if (!s.onlyHere.isEmpty())
            s.notes << municipalities(s.onlyHere.size()) + u' ' + onlyIn(s.scenario) + QStringLiteral(": ")
                           + s.onlyHere.join(QStringLiteral(", "));
        if (!s.idleRows.isEmpty()) {
            QStringList rows;
            for (const qint64 r : s.idleRows)
                rows << QString::number(r);
            s.notes << QStringLiteral("Řádky bez jediného výsledku, mimo součty: ") + rows.join(QStringLiteral(", "));
        }
        for (const QString &note : s.notes)
            check({Problem::Warning, 0, columnId(scenar), s.scenario,
                                   QStringLiteral("Scénář „") + s.scenario + QStringLiteral("“: ") + note + u'.'});
        summary.scenarios.push_back(std::move(s));
    }
    if (!summary.baselineFound)
        check({Problem::Warning, 0, columnId(scenar), summary.baseline,
                               QStringLiteral("Srovnávací scénář „") + summary.baseline
                                   + QStringLiteral("“ v tabulce není; rozdíly se nepočítají.")});
    return summary;
}

} // namespace kel::batch
