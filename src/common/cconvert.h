#pragma once

#include "common/numbers.h"

namespace kel {

// Reads a decimal text without a decimal point ("-123E45") into the nearest
// Extended, whatever locale the process is in. Sets errno to ERANGE on
// overflow and underflow, as strtold does.
Extended cStrToExtended(const char *text);

} // namespace kel
