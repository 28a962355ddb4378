#include "batch/cli/terminal.h"

#include <io.h>
#include <stdio.h>
#include <windows.h>

namespace kel::batch {

bool stderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

void prepareConsole()
{
    SetConsoleOutputCP(CP_UTF8);
}

} // namespace kel::batch
