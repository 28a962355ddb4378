/*
 * Adds warnings to a row's result for input that can be read but looks doubtful, and leaves the
 * result's other members alone. Three tests run over the cells: negative amounts, an area without
 * its yield or the reverse, and a yield outside its recommended range. All of them read cells
 * through numberIn, where an empty optional stands for blank, link and unreadable cells alike, so
 * the pairing test looks at the cell again to tell a blank from the others.
 */
#include "batch/engine/engine.h"

#include "bro/bro_model.h"
#include "common/failure.h"
#include "common/fpuguard.h"

namespace kel::batch {

namespace {

// A cell's number, when it holds one; links and texts are none.
std::optional<Extended> numberIn(const InputRow &row, int column, QChar separator)
{
    const QString &text = row.cell(column);
    if (text.isEmpty() || row.badCell(column) || text == linkBrko || text == linkBro || text == linkCount)
        return std::nullopt;
    // strToFloat reports unreadable text by throwing; here that only means there is no number to
    // judge.
    try {
        return strToFloat(text, separator);
    } catch (const Failure &) {
        return std::nullopt;
    }
}

// Ties an area column to its yield column and to the bounds that yield is held against.
struct AreaRow {
    int area, yield;
    const YieldRange *range;
};

} // namespace

void plausibility(const InputRow &row, RowResult &result, QChar separator)
{
    // The comparisons meet whatever the cells hold, subnormal numbers too.
    const FpuGuard guard;
    const auto warn = [&](int column, const QString &message) {
        result.problems.append({Problem::Warning, row.number, columnId(column), row.cell(column), message});
    };
    // The yield columns are not listed, as they get the range test further down.
    static constexpr int negativeChecked[] = {
        obyvatel,       obyvatel_c,      obyvatel_p,      zahrady_ha,      parky_ha,        hriste_ha,
        louky_ha,       pastviny_ha,     ostatni_plochy_ha, drevni_hmota_t, verejna_zelen_t, ostatni_hmota_t,
        kontejner_t,    nadoba_t,        nadoby_ks,       cena_nadoby_kc,  kontejnery_ks,   cena_kontejneru_kc,
        km,             cena_km_kc};
    for (const int c : negativeChecked) {
        // Only a text that starts with a minus can be negative, which
        // spares parsing every other number twice.
        const QString &text = row.cell(c);
        // Leading spaces are passed over, so "  -5" stops at index 2 and goes on to be parsed.
        qsizetype i = 0;
        while (i < text.size() && text[i] == u' ')
            ++i;
        if (i >= text.size() || text[i] != u'-')
            continue;
        // The minus alone proves nothing: "-0" is not below zero and "-abc" holds no number, so
        // neither warns.
        const std::optional<Extended> v = numberIn(row, c, separator);
        if (v && *v < 0)
            warn(c, QStringLiteral("Záporná hodnota ve sloupci „") + columnTitle(c)
                        + QStringLiteral("“; počítá se s ní, jak je zadána."));
    }
    static const AreaRow areas[] = {{zahrady_ha, zahrady_t_ha, &gardenYield},
                                    {parky_ha, parky_t_ha, &parkYield},
                                    {hriste_ha, hriste_t_ha, &playgroundYield},
                                    {louky_ha, louky_t_ha, &meadowYield},
                                    {pastviny_ha, pastviny_t_ha, &pastureYield},
                                    {ostatni_plochy_ha, ostatni_plochy_t_ha, &otherAreaYield}};
    for (const AreaRow &a : areas) {
        const std::optional<Extended> area = numberIn(row, a.area, separator);
        const std::optional<Extended> yield = numberIn(row, a.yield, separator);
        // A cell that holds no number has its error already; what it was
        // meant to hold is not known.
        const bool areaKnown = area || (row.cell(a.area).isEmpty() && !row.badCell(a.area));
        // A blank counts as known to be nothing. With area 5 and yield "abc" the yield is not
        // known, and the pair is skipped instead of being called incomplete.
        const bool yieldKnown = yield || (row.cell(a.yield).isEmpty() && !row.badCell(a.yield));
        if (!areaKnown || !yieldKnown)
            continue;
        // Zero and blank weigh the same here, so two blanks, or a blank beside a 0, give no
        // warning.
        const bool hasArea = area && *area != 0;
        const bool hasYield = yield && *yield != 0;
        if (hasArea && !hasYield) {
            warn(a.yield, QStringLiteral("Plocha „") + columnTitle(a.area)
                              + QStringLiteral("“ je zadána, ale výtěžnost je prázdná nebo nulová; plocha nedá nic."));
        } else if (hasYield && !hasArea) {
            warn(a.yield, QStringLiteral("Výtěžnost je zadána, ale plocha „") + columnTitle(a.area)
                              + QStringLiteral("“ je prázdná nebo nulová."));
        }
        // Both bounds belong to the range. The test does not depend on the pairing above, so one
        // yield can get two warnings.
        if (yield && (*yield < a.range->low || *yield > a.range->high))
            warn(a.yield, QStringLiteral("Výtěžnost ") + row.cell(a.yield)
                              + QStringLiteral(" t/ha/rok je mimo doporučený rozsah ") + floatToStr(a.range->low, separator)
                              + QStringLiteral(" - ") + floatToStr(a.range->high, separator)
                              + QStringLiteral(" t/ha/rok."));
    }
}

} // namespace kel::batch
