#pragma once

#include <functional>

namespace kel {

// Whether printing can go anywhere. On Windows without an installed
// printer the print dialog would not even open, so the print command says
// so instead and offers the PDF save. Qt's own dialog on Linux always
// offers printing to a PDF file, so there the answer is always yes.
bool printerInstalled();

// The seam: an empty function restores the system's answer.
void setPrinterCheck(std::function<bool()> check);

// The system's own answer, one unit per system.
bool systemHasPrinter();

} // namespace kel
