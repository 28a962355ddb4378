#pragma once

#include "common/numbers.h"

#include <QString>
#include <cstdint>

namespace kel {

// Tonnes of hauled waste per cubic metre, in containers and in bins.
inline constexpr Extended containerDensity = 0.35L;
inline constexpr Extended binDensity = 0.3L;
inline constexpr Extended litresPerCubicMetre = 1000;

// The unrounded number of containers: tonnes / pickups / 0.35 / volume (m3),
// divided left to right with checked extended arithmetic.
Extended containerQuotient(Extended tonnes, Extended pickups, Extended volume);

// The unrounded number of bins: tonnes / pickups / 0.3 * 1000 / volume
// (litres), left to right with checked extended arithmetic.
Extended binQuotient(Extended tonnes, Extended pickups, Extended volume);

// The number of vessels needed: the true ceiling of the quotient, so a huge
// amount never wraps to a negative count; a quotient beyond the 64-bit range
// is an invalid operation.
std::int64_t vesselCount(Extended quotient);

// The result lines for the log.
QString containerCountLine(std::int64_t count);
QString binCountLine(std::int64_t count);

} // namespace kel
