#include "shell/instance.h"

#include <windows.h>

namespace kel {

// A named mutex in the user's session: the installer runs in the same
// session and needs nothing more than to find it. A second Kelvora opens
// the same mutex, which is fine: the name only has to exist while any of
// them runs, and the system drops it with the last handle, also when a
// program is killed.
RunningInstance::RunningInstance() : handle_(CreateMutexW(nullptr, FALSE, runningInstanceName)) {}

RunningInstance::~RunningInstance()
{
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
}

} // namespace kel
