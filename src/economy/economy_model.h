#pragma once

#include "common/numbers.h"

#include <QString>

#include <cstdint>

namespace kel {

// The values the economic balance keeps between calculations.
struct EconomyValues {
    // The last computed cost. Held in the extended type: every cost of
    // 32-bit inputs is a whole number of at most 64 bits there, so it is
    // exact, including the one sum (2 x 2^62) that a 64-bit integer cannot
    // hold.
    Extended balanceCost = 0;
};

// The cost of vessels: bins times their price plus containers times theirs,
// exact (no 32-bit wrap-around).
Extended vesselCost(std::int32_t bins, std::int32_t binPrice, std::int32_t containers, std::int32_t containerPrice);

// The cost of transport: kilometres times the price per kilometre, exact.
Extended transportCost(std::int32_t kilometres, std::int32_t pricePerKilometre);

// The result lines for the log, with the cost in the number format.
QString vesselCostLine(Extended cost, QChar decimalSeparator);
QString transportCostLine(Extended cost, QChar decimalSeparator);
// The same under the process's separator, as the windows log them.
QString vesselCostLine(Extended cost);
QString transportCostLine(Extended cost);

} // namespace kel
