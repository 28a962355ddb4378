/*
 * Compares the scenarios of one table by pairing each scenario's rows with the baseline's,
 * municipality by municipality. pairRows walks the ledger by municipality and writes its findings
 * as packed records into a SpillSort, under keys that restore scenario and row order. sumUp reads
 * those records back, adds up each scenario's figures and pairs, and formats values, differences,
 * notes and checks as Czech text. The pairing is not changed by summing, so sumUp can run over it
 * again for another taker. What one writes the other must read field by field in the same order.
 */
#include "batch/engine/summary.h"

#include "batch/engine/packed.h"
#include "common/fpuguard.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <string_view>

namespace kel::batch {

namespace {

const QChar noBreakSpace(0x00A0);
const QChar minusSign(0x2212);

// Czech counts of municipalities: 1 obec, 2 obce, 5 obcí.
QString municipalities(qsizetype n)
{
    // 0 and anything from 5 up take the last form, 22 as well as 5.
    const char *word = n == 1 ? "obec" : (n >= 2 && n <= 4) ? "obce" : "obcí";
    return groupedCount(n) + u' ' + QString::fromUtf8(word);
}

// Expects digits alone, without sign or separator. A gap goes in where the digits still to come
// are a multiple of three: in "1234567" before the 2 (six left) and the 5 (three left), giving "1
// 234 567".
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
    // 50 tonnes over 200 inhabitants give 50 × 1000 / 200 = 250. Inhabitants of zero must be ruled
    // out by the caller, as Sum::value does.
    FpuGuard::pin(amount, inhabitants);
    Extended r = amount * 1000;
    FpuGuard::pin(r);
    r = r / inhabitants;
    FpuGuard::pin(r);
    return r;
}

// A row's figures as the comparison carries them: every slot at its own
// place, ten bytes each, and which of them the row computed.
constexpr std::size_t valueBytes = 10;
// Every slot has its place even when not computed, so a slot's offset is its number times ten. The
// mask has 16 bits, which limits the slots to 16.
constexpr std::size_t figuresBytes = valueBytes * std::size_t(Ledger::slotCount);

// Owns nothing: values points into the record being visited and is good only during that visit.
struct Figures {
    std::uint16_t mask = 0;
    const char *values = nullptr; // figuresBytes

    bool has(int slot) const { return (mask >> slot) & 1U; }
    Extended value(int slot) const
    {
        // Only ten bytes are copied in, so whatever further bytes an Extended has keep the zero
        // set here. memcpy is needed because steps of ten bytes leave the values unaligned.
        Extended v = 0;
        std::memcpy(&v, values + std::size_t(slot) * valueBytes, valueBytes);
        return v;
    }
};

// A sum of one figure, or of a rate's amount and inhabitants.
struct Sum {
    // For a figure that is not a rate, inhabitants stays zero and is not used.
    Extended amount = 0, inhabitants = 0;
    qint64 count = 0;

    // Adds the row's share; false when it lacks the figure.
    bool take(const Figures &e, int figure)
    {
        if (!e.has(figure))
            return false;
        // A rate needs its own bit and both its parts. All are tested before anything is added, so
        // a row that returns false leaves the sum as it was.
        if (figureIsRate(figure)) {
            if (!e.has(brkoCelkemT) || !e.has(Ledger::inhabitantsSlot))
                return false;
            amount = add(amount, e.value(brkoCelkemT));
            inhabitants = add(inhabitants, e.value(Ledger::inhabitantsSlot));
        } else {
            amount = add(amount, e.value(figure));
        }
        ++count;
        return true;
    }
    std::optional<Extended> value(int figure) const
    {
        // No row with the figure means no value, which is different from a sum of zero.
        if (count == 0)
            return std::nullopt;
        // The rate comes from the sums, not from the rows' rates: 10 tonnes over 100 inhabitants
        // and 10 over 400 give 20 × 1000 / 500 = 40, while the two rates are 100 and 25.
        if (figureIsRate(figure))
            return inhabitants == 0 ? std::nullopt : std::optional<Extended>(rate(amount, inhabitants));
        return amount;
    }
};

// The order of the pairing's records: the scenario's place among the
// totals (0 for the repeats, said first), the kind, the row's order in
// the ledger; big-endian, so bytes compare as the numbers.
std::string_view orderKey(char (&key)[13], std::uint32_t rank, std::uint8_t kind, std::uint64_t seq)
{
    // The highest byte goes first: rank 258 is written as 0, 0, 1, 2 and so sorts after 255,
    // written 0, 0, 0, 255.
    for (int i = 0; i < 4; ++i)
        key[i] = char(rank >> (24 - 8 * i));
    key[4] = char(kind);
    for (int i = 0; i < 8; ++i)
        key[5 + i] = char(seq >> (56 - 8 * i));
    // The view points into the caller's array, which the next call overwrites; SpillSort::add
    // copies it at once.
    return {key, sizeof key};
}

std::uint32_t rankOf(std::string_view key)
{
    std::uint32_t r = 0;
    // The cast to unsigned matters where char is signed: a byte from 0x80 up would otherwise fill
    // the upper bits with ones.
    for (int i = 0; i < 4; ++i)
        r = (r << 8) | std::uint8_t(key[std::size_t(i)]);
    return r;
}

// The values are part of the sort key: within a scenario all its own rows come first, then the
// municipalities it lacks.
enum Kind : std::uint8_t {
    FirstRow = 0,      // a scenario's first row of a municipality, with the baseline's when paired
    OnlyInBaseline = 1 // a municipality of the baseline the scenario lacks
};

} // namespace

// Rounds on the decimal text, not in binary. 1234.565 to two decimals: the digits are 1234565 with
// four before the point, six are kept, the seventh is a 5 and rounds up, so the result is "1
// 234,57".
QString groupedFigure(Extended value, int decimals, bool signedDifference)
{
    // From the figure's 15 printed digits, so the rounded text never
    // disagrees with the exact digits the files keep.
    const QString printed = floatToStr(value, u'.');
    // A text with these letters is not made of digits and goes out as printed.
    if (printed.contains(u'N') || printed.contains(u'I'))
        return printed;
    QString text = printed;
    bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    // The exponent is taken off the text and later only moves the decimal point, so the digits
    // themselves stay as printed.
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
    // "1.5E-5" has digits 15 and the point at 1 - 5 = -4; five zeros in front bring it to 0000015
    // with one digit before the point.
    while (intDigits <= 0) {
        digits.prepend(u'0');
        ++intDigits;
    }
    // Makes sure the first dropped digit exists, since it decides the rounding just below.
    while (digits.size() < intDigits + decimals + 1)
        digits.append(u'0');
    // Half away from zero at the last kept decimal.
    const qsizetype keep = intDigits + decimals;
    const bool up = digits[keep] >= u'5';
    digits.truncate(keep);
    if (up) {
        // Carries through the nines: 9.996 to two decimals keeps 999, which turns to 000 and gets
        // a 1 in front. The point moves along with it, giving "10,00" and not "1,000".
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
    // Tested after rounding, so -0.004 to two decimals is "0,00", with no minus and, as a
    // difference, no plus.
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
    // The sign is taken off first, because groupDigits would count it as a digit: -123 would get a
    // gap after its minus.
    const QString digits = QString::number(count < 0 ? -count : count);
    return (count < 0 ? QString(minusSign) : QString()) + groupDigits(digits);
}

// Puts into words what Sum::take and Sum::value compute; a change to either needs the same change
// here.
QString figureFormula(int figure)
{
    if (figureIsRate(figure))
        return figureTitle(figure) + QStringLiteral(" scénáře = Σ ") + figureTitle(brkoCelkemT)
               + QStringLiteral(" × 1000 / Σ obyvatel, obojí přes řádky, které spočetly výsledek BRKO; nikdy "
                                "součet sazeb jednotlivých obcí.");
    return figureTitle(figure) + QStringLiteral(" scénáře = Σ ") + figureTitle(figure)
           + QStringLiteral(" přes řádky, které tento výsledek spočetly.");
}

// Both sides go through scenarioKey, so spellings with the same key match. The pointer leads into
// scenarios and lasts only while that list is unchanged; null when there is no match.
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
    // The figures follow in the order of their indexes, the same order DifferenceRow::differences
    // is filled in.
    QStringList c{columnId(kod_obce), columnId(obec), columnId(scenar)};
    for (int f = 0; f < figureCount; ++f)
        c << figureTitle(f);
    return c;
}

// The baseline is looked up by key and a blank one means the default scenario. When it is not
// found, the rows are still recorded, only without pairs, so the scenarios can be summed all the
// same.
Pairing pairRows(const Ledger &ledger, const QList<ScenarioTotals> &totals, const QString &baseline)
{
    Pairing pairing(ledger.budget());
    pairing.names = ledger.scenarios();
    pairing.totals = totals;
    const std::vector<QString> &names = pairing.names;
    const std::size_t scenarioCount = names.size();
    int base = -1;
    const QString key = Accounting::scenarioKey(baseline.trimmed().isEmpty() ? defaultScenario : baseline.trimmed());
    for (std::size_t s = 0; s < scenarioCount; ++s)
        if (Accounting::scenarioKey(names[s]) == key)
            base = int(s);
    pairing.baseline = base >= 0 ? names[std::size_t(base)] : baseline.trimmed();
    // The baseline must be among the totals too, not just named in the ledger. A true value
    // therefore implies that base is a valid index.
    pairing.baselineFound = false;
    for (const ScenarioTotals &t : totals)
        if (base >= 0 && t.scenario == names[std::size_t(base)])
            pairing.baselineFound = true;
    // Each scenario's place among the totals, from 1; 0 for none.
    std::vector<std::uint32_t> rank(scenarioCount, 0);
    // With totals for A and B, A gets 1 and B gets 2. Zero also serves as the rank of repeat notes
    // in the keys, so endPlace must not write rows under it.
    for (std::size_t n = 0; n < scenarioCount; ++n)
        for (qsizetype t = 0; t < totals.size(); ++t)
            if (names[n] == totals[t].scenario)
                rank[n] = std::uint32_t(t + 1);

    // The first pass goes through the ledger a municipality at a time: a
    // scenario's first row of it pairs with the baseline's first row, a
    // later row in the same scenario (a name without a code, twice) pairs
    // with nothing. What it finds is sorted back into each scenario's row
    // order for the second pass, which sums in that order as the table
    // reads. Both keep a municipality's rows alone in memory.
    SpillSort &found = pairing.found;
    {
        // A copy of a scenario's first row, because the pair is written only once all rows of the
        // municipality have gone by.
        struct First {
            bool seen = false;
            std::uint64_t seq = 0;
            qint64 row = 0;
            std::uint16_t mask = 0;
            std::array<char, figuresBytes> values{};
        };
        std::vector<First> firsts(scenarioCount);
        // Which scenarios have a row here, so that the reset between municipalities goes through
        // those and not through all of them.
        std::vector<std::size_t> touched;
        QString code, name;
        std::vector<char> payload;
        char order[13];
        const auto keep = [](First &f, const Ledger::Entry &e) {
            f.seen = true;
            f.seq = e.seq;
            f.row = e.row;
            f.mask = e.mask;
            // A slot the row did not compute must hold zeros, not the bytes of the municipality
            // before.
            f.values.fill(0);
            for (int s = 0; s < Ledger::slotCount; ++s)
                if (e.has(s)) {
                    const Extended v = e.value(s);
                    std::memcpy(f.values.data() + std::size_t(s) * valueBytes, &v, valueBytes);
                }
        };
        // Closes a municipality: writes one record for each scenario seen in it, then one for each
        // scenario that lacks it though the baseline has it, and clears the marks for the next.
        const auto endPlace = [&] {
            const First *b = pairing.baselineFound && firsts[std::size_t(base)].seen ? &firsts[std::size_t(base)] : nullptr;
            for (const std::size_t s : touched) {
                const First &f = firsts[s];
                if (rank[s] == 0)
                    continue;
                PackedOut w(payload);
                // sumUp reads these fields in exactly this order: row, mask, the paired flag, the
                // figures, the baseline's row, mask and figures if paired, then code and name.
                w.put(f.row);
                w.put(f.mask);
                const bool paired = b && int(s) != base;
                w.put(std::uint16_t(paired));
                w.bytes(f.values.data(), figuresBytes);
                if (paired) {
                    w.put(b->row);
                    w.put(b->mask);
                    w.bytes(b->values.data(), figuresBytes);
                }
                w.text(code);
                w.text(name);
                found.add(orderKey(order, rank[s], FirstRow, f.seq), {payload.data(), payload.size()});
            }
            if (b)
                for (std::size_t s = 0; s < scenarioCount; ++s)
                    if (int(s) != base && rank[s] != 0 && !firsts[s].seen) {
                        PackedOut w(payload);
                        w.text(name);
                        // Filed under the baseline row's place, so a scenario's missing
                        // municipalities come out in the order the baseline lists them.
                        found.add(orderKey(order, rank[s], OnlyInBaseline, b->seq), {payload.data(), payload.size()});
                    }
            for (const std::size_t s : touched)
                firsts[s].seen = false;
            touched.clear();
        };
        ledger.walk([&](const Ledger::Entry &e, bool firstOfPlace) {
            if (firstOfPlace) {
                // Before the very first municipality nothing is marked as seen, so this call
                // writes nothing.
                endPlace();
                // A municipality is named as its first row spells it.
                code = e.code.toString();
                name = e.name.toString();
            }
            First &f = firsts[std::size_t(e.scenario)];
            // A later row of the same scenario leaves only this note; its figures go neither into
            // a pair nor into a record of their own. Rank 0 sorts the notes ahead of every
            // scenario.
            if (f.seen) {
                // Said in the table's row order, whichever scenario they are of.
                PackedOut w(payload);
                w.put(e.row);
                w.put(f.row);
                w.put(std::int32_t(e.scenario));
                w.text(name);
                found.add(orderKey(order, 0, FirstRow, e.seq), {payload.data(), payload.size()});
                return;
            }
            keep(f, e);
            touched.push_back(std::size_t(e.scenario));
        });
        // The last municipality has no next one to close it.
        endPlace();
    }

    pairing.idle.resize(scenarioCount);
    for (const Ledger::Idle &i : ledger.idleRows())
        pairing.idle[std::size_t(i.scenario)].append(i.row);
    pairing.base = base;
    return pairing;
}

// Goes through the records once, with one scenario open at a time. Up to kept difference rows and
// checks stay in the summary, while the two sinks, where given, get every one; a kept of 0 serves
// a caller that wants the sinks alone.
Summary sumUp(const Pairing &pairing, const DifferenceSink &each, std::size_t kept, const CheckSink &eachCheck)
{
    // Differences and ratios at 64-bit precision whatever the caller's
    // control word, as the totals are summed.
    const FpuGuard guard;
    Summary summary;
    summary.baseline = pairing.baseline;
    summary.baselineFound = pairing.baselineFound;
    const auto check = [&](Problem &&p) {
        // Counted whether kept or not, so checkCount may exceed the size of checks. The sink comes
        // before the append, which moves the problem away.
        ++summary.checkCount;
        if (eachCheck)
            eachCheck(p);
        if (std::size_t(summary.checks.size()) < kept)
            summary.checks.append(std::move(p));
    };
    const std::vector<QString> &names = pairing.names;
    const std::size_t scenarioCount = names.size();
    const QList<ScenarioTotals> &totals = pairing.totals;
    const std::vector<QList<qint64>> &idle = pairing.idle;
    const int base = pairing.base;
    const SpillSort &found = pairing.found;

    // The scenario being summed, by its place among the totals.
    struct Open {
        // all sums every first row of the scenario; mine and theirs sum only pairs in which both
        // rows have the figure, so the two cover the same municipalities.
        ScenarioSummary s;
        std::array<Sum, figureCount> all{}, mine{}, theirs{};
    };
    std::optional<Open> open;
    qsizetype next = 0; // the next of the totals to open
    const auto finish = [&] {
        if (!open)
            return;
        ScenarioSummary &s = open->s;
        for (int f = 0; f < figureCount; ++f) {
            FigureSummary &fs = s.figures[std::size_t(f)];
            fs.value = open->all[std::size_t(f)].value(f);
            fs.count = open->all[std::size_t(f)].count;
            if (fs.value)
                fs.valueText = groupedFigure(*fs.value, figureUnit(f));
            // The baseline has no pairs with itself, and without a baseline there are none at all;
            // value and count above are filled in either case.
            if (summary.baselineFound && !s.isBaseline) {
                fs.pairs = open->mine[std::size_t(f)].count;
                fs.paired = open->mine[std::size_t(f)].value(f);
                fs.pairedBaseline = open->theirs[std::size_t(f)].value(f);
                // Taken between the sums over pairs, not between the scenarios' full values: a
                // municipality that only one side has would otherwise show up as a difference.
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
        // Each note becomes a warning of its own, with row 0 as it belongs to no single row. This
        // has to come before the scenario is moved into the summary.
        for (const QString &note : s.notes)
            check({Problem::Warning, 0, columnId(scenar), s.scenario,
                   QStringLiteral("Scénář „") + s.scenario + QStringLiteral("“: ") + note + u'.'});
        summary.scenarios.push_back(std::move(s));
        open.reset();
    };
    // Opens the totals up to the one of rank (from 1), closing the others.
    const auto openUpTo = [&](qsizetype upTo) {
        // Goes through the totals one by one, so a scenario without any record still gets its
        // summary: if the first record has rank 3, the first two are opened and closed empty and
        // the third stays open.
        while (next < upTo) {
            finish();
            const ScenarioTotals &t = totals[next++];
            open.emplace();
            ScenarioSummary &s = open->s;
            s.scenario = t.scenario;
            s.tableRows = t.tableRows;
            s.rowsSummed = t.rows;
            // Stays -1 for a scenario of the totals that the ledger does not name; it then has no
            // idle rows. It cannot pass for the baseline, since baselineFound rules out a base of
            // -1.
            int index = -1;
            for (std::size_t n = 0; n < scenarioCount; ++n)
                if (names[n] == t.scenario)
                    index = int(n);
            s.isBaseline = summary.baselineFound && index == base;
            if (index >= 0)
                s.idleRows = idle[std::size_t(index)];
        }
    };

    found.walk([&](std::string_view orderBytes, std::string_view payload) {
        const std::uint32_t r = rankOf(orderBytes);
        PackedIn in(payload.data());
        if (r == 0) {
            // Declarators are evaluated from left to right, so the two reads keep their order; as
            // arguments of one call they would not be sure to.
            const qint64 row = in.get<qint64>(), firstRow = in.get<qint64>();
            const std::int32_t scenario = in.get<std::int32_t>();
            const QString place = in.text();
            check({Problem::Warning, row, columnId(obec), place,
                   QStringLiteral("Obec „") + place + QStringLiteral("“ je ve scénáři „")
                       + names[std::size_t(scenario)]
                       + QStringLiteral("“ víckrát bez kódu; do srovnání jde jen její první řádek (řádek %1).")
                             .arg(firstRow)});
            return;
        }
        // Keys come in rising order, so ranks never go back and a closed scenario is not needed
        // again.
        openUpTo(qsizetype(r));
        Open &o = *open;
        ScenarioSummary &s = o.s;
        if (std::uint8_t(orderBytes[4]) == OnlyInBaseline) {
            s.onlyInBaseline << in.text();
            return;
        }
        const qint64 row = in.get<qint64>();
        Figures e;
        e.mask = in.get<std::uint16_t>();
        const bool paired = in.get<std::uint16_t>() != 0;
        e.values = in.take(figuresBytes);
        Figures be;
        qint64 baselineRow = 0;
        // Read only when flagged: an unpaired record has the code and the name at this place.
        if (paired) {
            baselineRow = in.get<qint64>();
            be.mask = in.get<std::uint16_t>();
            be.values = in.take(figuresBytes);
        }
        // Done before the returns below, so that unpaired rows and the baseline's own count in the
        // scenario's value.
        for (int f = 0; f < figureCount; ++f)
            o.all[std::size_t(f)].take(e, f);
        if (!summary.baselineFound || s.isBaseline)
            return;
        if (!paired) {
            // Read only to get past it to the name.
            in.text(); // the code
            s.onlyHere << in.text();
            return;
        }
        ++s.pairs;
        ++summary.differenceCount;
        // A row nobody takes is not made: past the rows kept, a summary
        // for its sums alone only adds up the pairs.
        const bool wanted = each || summary.differences.size() < kept;
        DifferenceRow d;
        if (wanted) {
            d.code = in.text();
            d.name = in.text();
            d.scenario = s.scenario;
            d.row = row;
            d.baselineRow = baselineRow;
        }
        for (int f = 0; f < figureCount; ++f) {
            Sum one, other;
            // Both rows are tried on throwaway sums first, so a figure that one of them lacks
            // enters neither mine nor theirs, and its difference in this row stays unset.
            if (!one.take(e, f) || !other.take(be, f))
                continue;
            o.mine[std::size_t(f)].take(e, f);
            o.theirs[std::size_t(f)].take(be, f);
            if (!wanted)
                continue;
            const std::optional<Extended> a = one.value(f), b = other.value(f);
            if (figureIsRate(f)) {
                // A municipality's own rate is the model's figure.
                d.differences[std::size_t(f)] = subtract(e.value(f), be.value(f));
            } else if (a && b) {
                d.differences[std::size_t(f)] = subtract(*a, *b);
            }
        }
        // The sink sees the row before it is moved into the summary.
        if (each)
            each(d);
        if (summary.differences.size() < kept)
            summary.differences.push_back(std::move(d));
    });
    // Opens the scenarios after the last one with a record, so each of the totals ends up in the
    // summary.
    openUpTo(totals.size());
    finish();
    if (!summary.baselineFound)
        check({Problem::Warning, 0, columnId(scenar), summary.baseline,
               QStringLiteral("Srovnávací scénář „") + summary.baseline
                   + QStringLiteral("“ v tabulce není; rozdíly se nepočítají.")});
    return summary;
}

// Pairs and sums in one go, for a caller that needs a single pass; the pairing is gone afterwards,
// so a second pass would have to pair again.
Summary summarize(const Ledger &ledger, const QList<ScenarioTotals> &totals, const QString &baseline,
                  const DifferenceSink &each, std::size_t kept, const CheckSink &eachCheck)
{
    return sumUp(pairRows(ledger, totals, baseline), each, kept, eachCheck);
}

} // namespace kel::batch
