/*
 * Works out how many waste vessels a year's tonnage needs and words the result: a quotient of
 * tonnes over pickups, density and volume is rounded up by vesselCount, and the count becomes a
 * log line through floatToStr.
 */
#include "containers/containers_model.h"

#include "common/arith.h"
#include "common/fpuguard.h"

namespace kel {

QStringList choiceItems(std::span<const Extended> figures)
{
    QStringList items;
    for (const Extended figure : figures)
        items << floatToStr(figure);
    return items;
}

Extended containerQuotient(Extended tonnes, Extended pickups, Extended volume)
{
    const FpuGuard guard;
    return (Ext(tonnes) / pickups / containerDensity / volume).value();
}

// 10 tonnes, 52 pickups and 120 litres give about 5.34, which vesselCount turns into 6 bins.
Extended binQuotient(Extended tonnes, Extended pickups, Extended volume)
{
    const FpuGuard guard;
    return (Ext(tonnes) / pickups / binDensity * litresPerCubicMetre / volume).value();
}

std::int64_t vesselCount(Extended quotient)
{
    const FpuGuard guard;
    return ceil64(quotient);
}

QString containerCountLine(std::int64_t count)
{
    return QStringLiteral("Počet kontejnerů za dané období bude: ") + floatToStr(static_cast<Extended>(count));
}

QString binCountLine(std::int64_t count)
{
    return QStringLiteral("Počet sběrných nádob za dané období bude: ") + floatToStr(static_cast<Extended>(count));
}

} // namespace kel
