/*
 * Answers whether a printer exists, letting an installed check override the system's answer.
 */
#include "shell/printers.h"

#include <utility>

namespace kel {

namespace {

std::function<bool()> &printerCheck()
{
    // Starts empty, so the system answers until a check is set.
    static std::function<bool()> check;
    return check;
}

} // namespace

bool printerInstalled() { return printerCheck() ? printerCheck()() : systemHasPrinter(); }

void setPrinterCheck(std::function<bool()> check) { printerCheck() = std::move(check); }

} // namespace kel
