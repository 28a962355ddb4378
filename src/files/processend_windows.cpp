/*
 * Flushes the C++ and C output streams, then ends the process without normal exit clean-up.
 */
#include "files/processend.h"

#include <cstdio>
#include <iostream>
#include <windows.h>

namespace kel {

int endProcess(int code)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    return code;
}

} // namespace kel
