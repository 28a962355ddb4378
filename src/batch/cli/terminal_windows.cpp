#include "batch/cli/terminal.h"

#include <cstdlib>
#include <io.h>
#include <windows.h>

namespace kel::batch {

namespace {

// The console behind a stream, or null for a pipe, a file or nothing.
HANDLE consoleOf(std::FILE *stream)
{
    const intptr_t os = _get_osfhandle(_fileno(stream));
    if (os == -1)
        return nullptr;
    const HANDLE handle = reinterpret_cast<HANDLE>(os);
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) ? handle : nullptr;
}

// Standard error's console mode before prepareConsole, given back at exit:
// the console belongs to the command prompt that started the program.
HANDLE errorConsole = nullptr;
DWORD errorConsoleMode = 0;
bool terminalSequences = false;

void restoreConsoleMode()
{
    if (errorConsole)
        SetConsoleMode(errorConsole, errorConsoleMode);
}

} // namespace

bool stderrIsTerminal() { return consoleOf(stderr) != nullptr; }

void prepareConsole()
{
    // The erase-line sequence needs the console's terminal mode, which
    // consoles before Windows 10 refuse; clearProgressLine then blanks the
    // line with spaces. The code page stays as it is: what reaches the
    // console goes as characters (writeText), and a code page changed
    // here would stay changed in the command prompt after the program.
    errorConsole = consoleOf(stderr);
    if (!errorConsole || !GetConsoleMode(errorConsole, &errorConsoleMode))
        return;
    terminalSequences = SetConsoleMode(errorConsole, errorConsoleMode | ENABLE_PROCESSED_OUTPUT
                                                         | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    if (terminalSequences)
        std::atexit(restoreConsoleMode);
}

void writeText(std::FILE *stream, const QString &text)
{
    std::fflush(stream);
    if (const HANDLE console = consoleOf(stream)) {
        // UTF-16 straight to the console: its code page (852 or 1250 on a
        // Czech system) plays no part.
        const wchar_t *p = reinterpret_cast<const wchar_t *>(text.utf16());
        qsizetype left = text.size();
        while (left > 0) {
            DWORD written = 0;
            const DWORD chunk = DWORD(qMin<qsizetype>(left, 8192));
            if (!WriteConsoleW(console, p, chunk, &written, nullptr) || written == 0)
                break;
            p += written;
            left -= written;
        }
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void clearProgressLine()
{
    if (terminalSequences) {
        writeText(stderr, QStringLiteral("\r\033[K"));
        return;
    }
    // Without the sequence: spaces over the line as wide as the console.
    const HANDLE console = consoleOf(stderr);
    CONSOLE_SCREEN_BUFFER_INFO info;
    const int width = console && GetConsoleScreenBufferInfo(console, &info) ? int(info.dwSize.X) : 80;
    writeText(stderr, u'\r' + QString(qMax(width - 1, 1), u' ') + u'\r');
}

} // namespace kel::batch
