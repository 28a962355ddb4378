#pragma once

#include "common/numbers.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <span>

namespace kel {

// Tonnes of hauled waste per cubic metre, in containers and in bins.
inline constexpr Extended containerDensity = 0.35L;
inline constexpr Extended binDensity = 0.3L;
inline constexpr Extended litresPerCubicMetre = 1000;

// The choices the lists offer before their own-value item: container volumes
// (m3) and bin volumes (litres) in the container type window, pickups per
// year in the count window.
inline constexpr std::array<Extended, 2> containerVolumesM3{14, 18};
inline constexpr std::array<Extended, 2> binVolumesLitres{120, 240};
inline constexpr std::array<Extended, 3> containerPickupsPerYear{12, 18, 24};
inline constexpr std::array<Extended, 2> binPickupsPerYear{52, 26};

// The figures as list items, in the number format (the count window converts
// the chosen item's text back).
QStringList choiceItems(std::span<const Extended> figures, QChar decimalSeparator);
QStringList choiceItems(std::span<const Extended> figures);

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

// The result lines for the log; a count past 1E15 is written in the
// scientific form, which has a separator.
QString containerCountLine(std::int64_t count, QChar decimalSeparator);
QString binCountLine(std::int64_t count, QChar decimalSeparator);
// The same under the process's separator, as the windows log them.
QString containerCountLine(std::int64_t count);
QString binCountLine(std::int64_t count);

} // namespace kel
