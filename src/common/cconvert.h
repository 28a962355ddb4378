#pragma once

#include "common/numbers.h"

namespace kel {

// Reads a decimal text without a decimal point ("-123E45") into the nearest
// Extended, whatever locale the process is in. Sets errno to ERANGE on
// overflow and underflow, as strtold does. glibc rounds by the x87 rounding
// mode, so this runs only under strToFloat's FpuGuard.
Extended cStrToExtended(const char *text);

} // namespace kel
