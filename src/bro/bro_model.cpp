#include "bro/bro_model.h"

#include "common/arith.h"
#include "common/fpuguard.h"

namespace kel {

Extended broTotal(const BroInputs &in)
{
    const FpuGuard guard;
    // One addition per statement: rounding makes the sum depend on its order,
    // and a product is formed only when the sum reaches it.
    Ext total = Ext(in.zahrady) * in.zahrady2;
    total = total + Ext(in.parky) * in.parky2;
    total = total + Ext(in.hriste) * in.hriste2;
    total = total + Ext(in.louky) * in.louky2;
    total = total + Ext(in.pastviny) * in.pastviny2;
    total = total + in.drevo;
    total = total + in.zelen;
    total = total + in.osthm;
    total = total + Ext(in.ostploch) * in.ostpl2;
    return total.value();
}

QString yieldRangeFigures(const YieldRange &range)
{
    return floatToStr(range.low) + QStringLiteral(" - ") + floatToStr(range.high);
}

QString yieldRangeText(const YieldRange &range) { return yieldRangeFigures(range) + QStringLiteral(" t/ha/rok"); }

QString broResultText(double totalTons)
{
    return broResultText(totalTons, decimalSeparator());
}

// The stored total is a double; widened under the guard, since a subnormal
// one would trap on the way under a caller's unmasked denormal exception.
QString broResultText(double totalTons, QChar separator)
{
    return QStringLiteral("Množství BRO je: ") + floatToStr(toExtended(totalTons), separator)
           + QStringLiteral(" tun.");
}

} // namespace kel
