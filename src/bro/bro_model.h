#pragma once

#include "common/numbers.h"

#include <QString>

namespace kel {

// The fifteen figures of one BRO calculation, already converted: the areas
// (ha) of Form4 with the yields (t/ha) of Form8, and the three masses (t).
struct BroInputs {
    Extended zahrady = 0;
    Extended zahrady2 = 0;
    Extended parky = 0;
    Extended parky2 = 0;
    Extended hriste = 0;
    Extended hriste2 = 0;
    Extended louky = 0;
    Extended louky2 = 0;
    Extended pastviny = 0;
    Extended pastviny2 = 0;
    Extended drevo = 0;
    Extended zelen = 0;
    Extended osthm = 0;
    Extended ostploch = 0;
    Extended ostpl2 = 0;
};

// The recommended yield of one kind of area, t/ha/year. It is shown beside
// the yield field and in the method window; nothing checks the typed yields
// against it.
struct YieldRange {
    Extended low;
    Extended high;
};
inline constexpr YieldRange gardenYield{8, 15};
inline constexpr YieldRange parkYield{12, 15};
inline constexpr YieldRange playgroundYield{15, 30};
inline constexpr YieldRange meadowYield{8, 15};
inline constexpr YieldRange pastureYield{0, 10};
inline constexpr YieldRange otherAreaYield{8, 15};

// "8 - 15": the two ends in the number format.
QString yieldRangeFigures(const YieldRange &range);
// "8 - 15 t/ha/rok", as the yield window shows it.
QString yieldRangeText(const YieldRange &range);

// The total in tonnes, in extended precision, accumulated strictly left to
// right: each area times the yield of its own row, the three masses as they
// are, the other areas last. Throws the overflow failure.
Extended broTotal(const BroInputs &in);

// "Množství BRO je: <total> tun." with the number text of the stored total.
QString broResultText(double totalTons, QChar decimalSeparator);
QString broResultText(double totalTons);

} // namespace kel
