#include "common/cconvert.h"

#include <cstdlib>
#include <locale.h>

namespace kel {

namespace {

// The application switches the C library to the user's locale at start; the
// conversions go through this one "C" locale instead, so that the reading
// never depends on what the process locale is.
locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

Extended cStrToExtended(const char *text) { return strtold_l(text, nullptr, cLocale()); }

} // namespace kel
