/*
 * Turns yearly tonnage, pickups and vessel volume into a number of vessels and its log line. The
 * quotients stay unrounded so that rounding up happens once, in vesselCount. Overloads without a
 * separator pass on the process's own.
 */
#include "containers/containers_model.h"

#include "common/arith.h"
#include "common/fpuguard.h"

namespace kel {

QStringList choiceItems(std::span<const Extended> figures) { return choiceItems(figures, decimalSeparator()); }

QStringList choiceItems(std::span<const Extended> figures, QChar separator)
{
    QStringList items;
    for (const Extended figure : figures)
        items << floatToStr(figure, separator);
    return items;
}

Extended containerQuotient(Extended tonnes, Extended pickups, Extended volume)
{
    const FpuGuard guard;
    return (Ext(tonnes) / pickups / containerDensity / volume).value();
}

Extended binQuotient(Extended tonnes, Extended pickups, Extended volume)
{
    const FpuGuard guard;
    // The volume is in litres, so the factor of 1000 comes in before the last division: 52 tonnes
    // over 26 pickups at 240 litres give 2 / 0.3 * 1000 / 240, about 27.8, hence 28 bins.
    return (Ext(tonnes) / pickups / binDensity * litresPerCubicMetre / volume).value();
}

std::int64_t vesselCount(Extended quotient)
{
    const FpuGuard guard;
    return ceil64(quotient);
}

QString containerCountLine(std::int64_t count) { return containerCountLine(count, decimalSeparator()); }

QString containerCountLine(std::int64_t count, QChar separator)
{
    return QStringLiteral("Počet kontejnerů za dané období bude: ")
           + floatToStr(static_cast<Extended>(count), separator);
}

QString binCountLine(std::int64_t count) { return binCountLine(count, decimalSeparator()); }

QString binCountLine(std::int64_t count, QChar separator)
{
    return QStringLiteral("Počet sběrných nádob za dané období bude: ")
           + floatToStr(static_cast<Extended>(count), separator);
}

} // namespace kel
