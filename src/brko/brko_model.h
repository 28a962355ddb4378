#pragma once

#include "common/numbers.h"

#include <QString>
#include <cstdint>

namespace kel::brko {

// Waste of one inhabitant per unit of each period, kg: group C, group P.
inline constexpr Extended rateCPeriodA = 2.5L;
inline constexpr Extended rateCPeriodB = 2.5L;
inline constexpr Extended ratePPeriodA = 3.8L;
inline constexpr Extended ratePPeriodB = 2.3L;
// Lengths of the two periods (30 + 22 = 52).
inline constexpr Extended periodAFactor = 30.0L;
inline constexpr Extended periodBFactor = 22.0L;
// Biodegradable shares of group C and group P waste.
inline constexpr Extended bioShareC = 0.189L;
inline constexpr Extended bioShareP = 0.063L;
inline constexpr Extended yieldPercent = 70.0L;
inline constexpr Extended densityKgPerM3 = 350.0L;

inline const QString initialResultLine = QStringLiteral("Chyba ve výpočtu BRKO,zkuste znovu");

// The figures of the last calculation that reached them; the intermediate
// results window reads them. Kept for the whole run.
struct ModuleValues {
    Extended groupCKg = 0;
    Extended groupPKg = 0;
    Extended periodAKg = 0;
    Extended periodBKg = 0;
    Extended brkoTotalTons = 0;
    Extended kgPerInhabitant = 0;
    Extended bioTons = 0;
    Extended bioYieldTons = 0;
    Extended bioVolumeM3 = 0;
    // Replaced only by a complete calculation.
    QString brkoResultLine = initialResultLine;
};

// The one instance, written by Compute; started afresh with each window set.
extern ModuleValues moduleValues;

enum class CheckOutcome { PopulationZero, SumMismatch, Accepted };

// C + P is added in 64 bits, so two huge groups whose 32-bit sum wraps can
// never pass for a small population. Negative groups are accepted when the
// sum matches.
CheckOutcome Check(std::int32_t population, std::int32_t c, std::int32_t p);

// The message box text of a rejected outcome (empty for Accepted).
QString checkMessage(CheckOutcome outcome);

// Runs the model on the values given. Each value is stored as soon as its
// step is done, so a failure (thrown as Failure) leaves the earlier steps'
// values replaced and the later ones, and brkoResultLine, as they were. The
// population text is converted here as a decimal number, with the decimal
// separator given, which the result line's figures use too. Touches nothing
// else, so rows can be computed on several threads at once.
void Compute(ModuleValues &values, std::int32_t c, std::int32_t p, const QString &populationText,
             QChar decimalSeparator);

// The windows' form: on moduleValues, under the process's separator.
void Compute(std::int32_t c, std::int32_t p, const QString &populationText);

} // namespace kel::brko
