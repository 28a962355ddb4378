#pragma once

#include <QtGlobal>

namespace kel {

// The name by which the installer and the uninstaller see that Kelvora is
// running (packaging/windows/kelvora.nsi asks for the same name): a running
// program's files are locked, and replacing or removing them half-way would
// leave a broken installation behind.
inline constexpr const wchar_t *runningInstanceName = L"cz.kelvora.Kelvora.running";

// Marks the program as running for as long as the object lives, and lets a
// second start of the same user hand over to the first. Where no installer
// looks (Linux, where a package manager replaces files in use safely) it
// does nothing, and every start opens a window of its own.
class RunningInstance {
public:
    RunningInstance();
    ~RunningInstance();
    RunningInstance(const RunningInstance &) = delete;
    RunningInstance &operator=(const RunningInstance &) = delete;

    // When Kelvora already runs for this user, brings its main window to
    // the front (restored when minimised, with any box it has open) and
    // returns true: this start then ends, as a planner who starts the
    // program again is looking for the one he has, and a second main window
    // over the first would hide it and split his work in two. A Kelvora
    // still starting is given a few seconds to show its window; when none
    // appears (it hangs, or is ending), false, and this start goes on.
    bool handOverToRunning();

    // Makes this native window the one that a later start brings to the
    // front.
    void publishMainWindow(quintptr nativeWindow);

private:
    void *handle_ = nullptr;
    void *note_ = nullptr;
    bool othersRan_ = false;
};

} // namespace kel
