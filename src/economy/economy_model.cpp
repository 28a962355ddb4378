#include "economy/economy_model.h"

#include "common/arith.h"
#include "common/fpuguard.h"

namespace kel {

namespace {

// A product of two 32-bit values needs at most 63 bits with its sign.
std::int64_t exactProduct(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int64_t>(a) * static_cast<std::int64_t>(b);
}

} // namespace

Extended vesselCost(std::int32_t bins, std::int32_t binPrice, std::int32_t containers, std::int32_t containerPrice)
{
    const FpuGuard guard;
    // The sum of two such products can reach 2^63, one past the 64-bit
    // range; the extended type's 64-bit mantissa holds every such sum exactly.
    return (Ext::fromInt(exactProduct(bins, binPrice)) + Ext::fromInt(exactProduct(containers, containerPrice)))
        .value();
}

Extended transportCost(std::int32_t kilometres, std::int32_t pricePerKilometre)
{
    const FpuGuard guard;
    return static_cast<Extended>(exactProduct(kilometres, pricePerKilometre));
}

QString vesselCostLine(Extended cost) { return vesselCostLine(cost, decimalSeparator()); }

QString vesselCostLine(Extended cost, QChar separator)
{
    return QStringLiteral("Ekonomická rozvaha nákladů na sběrné nádoby je: ") + floatToStr(cost, separator) + u'.';
}

QString transportCostLine(Extended cost) { return transportCostLine(cost, decimalSeparator()); }

QString transportCostLine(Extended cost, QChar separator)
{
    return QStringLiteral("Ekonomická rozvaha nákladů na dopravu je: ") + floatToStr(cost, separator) + u'.';
}

} // namespace kel
