#pragma once

#include "common/numbers.h"

namespace kel {

// Reads a decimal text of the C library's own grammar ("-0.123E45", a point
// as separator) into the nearest Extended, whatever locale the process is
// in. Sets errno to ERANGE on overflow and underflow, as strtold does.
Extended cStrToExtended(const char *text);

} // namespace kel
