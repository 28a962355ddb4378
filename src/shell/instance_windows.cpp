#include "shell/instance.h"

#include <windows.h>

namespace kel {

namespace {

// The note in which the running Kelvora leaves its main window for a later
// start, in the same session as the mutex.
constexpr const wchar_t *mainWindowNoteName = L"cz.kelvora.Kelvora.mainwindow";

struct MainWindowNote {
    DWORD process;
    quint64 window;
};

struct Search {
    DWORD process;
    HWND found;
};

// The first visible window of the process in the order of the screen, top
// first, preferring one that no other window owns.
BOOL CALLBACK topWindowOf(HWND window, LPARAM lparam)
{
    auto &search = *reinterpret_cast<Search *>(lparam);
    DWORD owner = 0;
    if (!IsWindowVisible(window) || !GetWindowThreadProcessId(window, &owner) || owner != search.process)
        return TRUE;
    if (!GetWindow(window, GW_OWNER)) {
        search.found = window;
        return FALSE;
    }
    if (!search.found)
        search.found = window;
    return TRUE;
}

// The running Kelvora's window to bring forward, or null while it has none
// to show. That is its main window, unless the planner has gone on from it
// to one of the computations, which then stands in its place.
HWND runningWindow()
{
    const HANDLE note = OpenFileMappingW(FILE_MAP_READ, FALSE, mainWindowNoteName);
    if (!note)
        return nullptr;
    HWND window = nullptr;
    if (const void *view = MapViewOfFile(note, FILE_MAP_READ, 0, 0, sizeof(MainWindowNote))) {
        const MainWindowNote seen = *static_cast<const MainWindowNote *>(view);
        UnmapViewOfFile(view);
        const HWND main = reinterpret_cast<HWND>(static_cast<quintptr>(seen.window));
        DWORD owner = 0;
        // A window handle outlives nothing: the one noted may since have
        // gone, or been given to another program.
        if (main && IsWindow(main) && GetWindowThreadProcessId(main, &owner) && owner == seen.process) {
            if (IsWindowVisible(main) || IsIconic(main)) {
                window = main;
            } else {
                Search search{seen.process, nullptr};
                EnumWindows(topWindowOf, reinterpret_cast<LPARAM>(&search));
                window = search.found;
            }
        }
    }
    CloseHandle(note);
    return window;
}

} // namespace

// A named mutex in the user's session: the installer runs in the same
// session and needs nothing more than to find it. A second Kelvora opens
// the same mutex, which is fine: the name only has to exist while any of
// them runs, and the system drops it with the last handle, also when a
// program is killed.
RunningInstance::RunningInstance()
    : handle_(CreateMutexW(nullptr, FALSE, runningInstanceName)), othersRan_(GetLastError() == ERROR_ALREADY_EXISTS)
{
}

RunningInstance::~RunningInstance()
{
    if (note_)
        CloseHandle(static_cast<HANDLE>(note_));
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
}

bool RunningInstance::handOverToRunning()
{
    if (!othersRan_)
        return false;
    HWND window = nullptr;
    for (int wait = 0; wait < 50 && !(window = runningWindow()); ++wait)
        Sleep(100);
    if (!window)
        return false;
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    // A box the window has open is what the planner has to answer first.
    // Started by the user, this process may give the foreground away.
    SetForegroundWindow(GetLastActivePopup(window));
    return true;
}

void RunningInstance::publishMainWindow(quintptr nativeWindow)
{
    if (!note_)
        note_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(MainWindowNote),
                                   mainWindowNoteName);
    if (!note_)
        return;
    if (void *view = MapViewOfFile(static_cast<HANDLE>(note_), FILE_MAP_WRITE, 0, 0, sizeof(MainWindowNote))) {
        *static_cast<MainWindowNote *>(view) = {GetCurrentProcessId(), quint64(nativeWindow)};
        UnmapViewOfFile(view);
    }
}

} // namespace kel
