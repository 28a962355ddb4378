#include "batch/cli/terminal.h"

#include <unistd.h>

namespace kel::batch {

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }
void prepareConsole() {}

} // namespace kel::batch
