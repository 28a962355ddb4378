#include "batch/cli/terminal.h"

#include <unistd.h>

namespace kel::batch {

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

// Terminals here take UTF-8 and the erase-line sequence as they are.
void prepareConsole() {}

void writeText(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void clearProgressLine() { writeText(stderr, QStringLiteral("\r\033[K")); }

} // namespace kel::batch
