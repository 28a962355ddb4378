#include "common/cconvert.h"

// MinGW-w64's strtold (gdtoa) rounds correctly into the 80-bit type and sets
// ERANGE as glibc does; it takes the decimal point from the C library's
// locale, which a program or a test may switch to a comma one, but a text
// without a point reads the same in every locale.
extern "C" long double __mingw_strtold(const char *, char **);

namespace kel {

Extended cStrToExtended(const char *text) { return __mingw_strtold(text, nullptr); }

} // namespace kel
