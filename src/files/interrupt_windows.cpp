#include "files/interrupt.h"

#include "files/interruptslots.h"

#include <windows.h>

#include <cstring>

namespace kel {

namespace interrupt {

bool putName(Slot &slot, const char16_t *utf16, std::size_t length)
{
    if ((length + 1) * sizeof(wchar_t) > nameBytes)
        return false;
    std::memcpy(slot.name, utf16, length * sizeof(wchar_t));
    reinterpret_cast<wchar_t *>(slot.name)[length] = 0;
    return true;
}

namespace {

const wchar_t *nameOf(const Slot &slot) { return reinterpret_cast<const wchar_t *>(slot.name); }

} // namespace

// A file still open for writing goes once the program has ended: it was
// opened to be shared for deletion.
void removeFile(const Slot &slot) { DeleteFileW(nameOf(slot)); }

// A program ended from outside leaves what it had under way in the folder;
// the handler runs in a thread of its own, where a folder may be listed.
void removeFolder(const Slot &slot)
{
    std::wstring folder = nameOf(slot);
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((folder + L"\\" + found.cFileName).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

void endProgram(const Slot &slot)
{
    const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, DWORD(slot.processId));
    if (!process)
        return;
    if (TerminateProcess(process, 3))
        WaitForSingleObject(process, 2000);
    CloseHandle(process);
}

// Nothing is raised on Windows: the console's handler waits for the
// rewrite itself.
void raisePending(int) {}

namespace {

BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    // A closing console allows the program about five seconds.
    for (int i = 0; i < 225 && waiting().load(std::memory_order_acquire) > 0; ++i)
        Sleep(20);
    removeAll();
    // Ended here rather than by the system's handler, whose exit unloads
    // the libraries one by one: after worker threads that is the step that
    // can wait for ever (see files/processend.h). Nothing is flushed: a
    // thread stopped in the middle of a write may hold the stream.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

} // namespace

} // namespace interrupt

void removeTemporariesOnInterrupt() { SetConsoleCtrlHandler(interrupt::onConsoleEvent, TRUE); }

} // namespace kel
