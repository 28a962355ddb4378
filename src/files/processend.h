#pragma once

namespace kel {

// The last step of main, once every object of the program is gone: the
// program's exit code, returned from main on POSIX systems.
//
// On Windows the process ends here, its standard streams flushed first.
// A normal exit lets each library clean up as it is unloaded; once worker
// threads had come and gone, the MinGW C++ runtime at times found the lock
// on its thread-local keys held by no living thread, and the process
// waited for ever with its work done. Nothing of ours is left for that
// step: files are closed and temporaries removed before main ends.
int endProcess(int code);

} // namespace kel
