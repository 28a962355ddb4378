#include "shell/printers.h"

namespace kel {

bool systemHasPrinter() { return true; }

} // namespace kel
