#pragma once

namespace kel::batch {

// Whether standard error goes to a terminal, where progress is shown.
bool stderrIsTerminal();
// Lets the console show the program's UTF-8 text as it is.
void prepareConsole();

} // namespace kel::batch
