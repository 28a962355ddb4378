/*
 * Checks a population against its two groups, then computes their waste, its biodegradable part
 * and the line that reports it. Check belongs before Compute, which divides by the population and
 * does not compare it with the groups. Within Compute the order of steps matters, as later figures
 * build on earlier ones.
 */
#include "brko/brko_model.h"

#include "common/arith.h"
#include "common/fpuguard.h"

namespace kel::brko {

ModuleValues moduleValues;

CheckOutcome Check(std::int32_t population, std::int32_t c, std::int32_t p)
{
    // Tested first, or 0 + 0 would pass as a matching sum and reach the division.
    if (population == 0)
        return CheckOutcome::PopulationZero;
    // In 32 bits, 2000000000 twice would wrap to -294967296.
    if (static_cast<std::int64_t>(c) + static_cast<std::int64_t>(p) != population)
        return CheckOutcome::SumMismatch;
    return CheckOutcome::Accepted;
}

QString checkMessage(CheckOutcome outcome)
{
    switch (outcome) {
    case CheckOutcome::PopulationZero:
        return QStringLiteral("Počet obyvatel nesmí být 0");
    case CheckOutcome::SumMismatch:
        return QStringLiteral("Součet C a P musí dát počet obyvatel");
    case CheckOutcome::Accepted:
        break;
    }
    return {};
}

namespace {

Ext trunc(Ext value) { return Ext::fromInt(truncToInt64(value.value())); }

} // namespace

void Compute(std::int32_t c, std::int32_t p, const QString &populationText)
{
    Compute(moduleValues, c, p, populationText, decimalSeparator());
}

void Compute(ModuleValues &v, std::int32_t c, std::int32_t p, const QString &populationText, QChar separator)
{
    const FpuGuard guard;
    const Ext groupC = Ext::fromInt(c);
    const Ext groupP = Ext::fromInt(p);

    v.groupCKg = ((groupC * rateCPeriodA * periodAFactor) + (groupC * rateCPeriodB * periodBFactor)).value();
    v.groupPKg = ((groupP * ratePPeriodA * periodAFactor) + (groupP * ratePPeriodB * periodBFactor)).value();
    v.periodAKg = ((groupC * rateCPeriodA * periodAFactor) + (groupP * ratePPeriodA * periodAFactor)).value();
    v.periodBKg = ((groupC * rateCPeriodB * periodBFactor) + (groupP * ratePPeriodB * periodBFactor)).value();
    v.brkoTotalTons = ((Ext(v.periodAKg) + Ext(v.periodBKg)) / 1000.0L).value();

    // The population is read once more, now as a decimal number: a text the
    // whole-number conversion took (e.g. hexadecimal "$10") can fail here.
    const Ext populationDecimal = strToFloat(populationText, separator);
    // Cut, not rounded, to three decimals: C = 100 and P = 50 give 21.23 t, 141.5333 kg each,
    // stored as 141.533.
    v.kgPerInhabitant = (trunc(Ext(v.brkoTotalTons) * 1000.0L / populationDecimal * 1000.0L) / 1000.0L).value();

    const Ext bioKg = trunc((Ext(v.groupCKg) * bioShareC) + (Ext(v.groupPKg) * bioShareP));
    v.bioTons = (bioKg / 1000.0L).value();

    // Starts from the kilograms already cut: for the same groups 2975.49 became 2975, 70 % is
    // 2082.5, cut to 2082, and the volume 5.95 becomes 5.
    const Ext yieldKg = trunc(bioKg * (Ext(yieldPercent) / 100.0L));
    v.bioYieldTons = (yieldKg / 1000.0L).value();

    v.bioVolumeM3 = trunc(Ext(v.bioYieldTons) * 1000.0L / densityKgPerM3).value();

    v.brkoResultLine = QStringLiteral("Množství BRKO je ") + floatToStr(v.bioTons, separator)
                       + QStringLiteral("tun, což je ") + floatToStr(v.bioVolumeM3, separator) + QStringLiteral("m3.");
}

} // namespace kel::brko
