/*
 * Takes one listed printer name as enough to print.
 */
#include "shell/printers.h"

#include <QPrinterInfo>

namespace kel {

bool systemHasPrinter() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

} // namespace kel
