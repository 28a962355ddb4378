#pragma once

#include <QString>
#include <cstdio>

namespace kel::batch {

// Whether standard error goes to a terminal, where progress is shown.
bool stderrIsTerminal();

// Readies the console, where there is one, for the progress line; changes
// nothing that outlives the program.
void prepareConsole();

// Writes the text, flushed: to a console as characters, which it shows
// whatever its code page; to a pipe or a file as UTF-8.
void writeText(std::FILE *stream, const QString &text);

// Takes the progress line ("\rZpracováno řádků: …") off standard error's
// terminal, leaving the cursor at the start of the empty line.
void clearProgressLine();

} // namespace kel::batch
