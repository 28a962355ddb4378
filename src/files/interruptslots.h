#pragma once

// The table behind OnInterrupt, shared by the common part and the system's
// handler. Nothing here allocates or locks, so a signal handler may use it.

#include <atomic>
#include <cstddef>

namespace kel::interrupt {

inline constexpr int slotCount = 64;
// Bytes of a name as the system takes it (UTF-8 on POSIX, UTF-16 on Windows,
// terminated).
inline constexpr std::size_t nameBytes = 8192;

enum State : int { Free = 0, Writing = 1, Set = 2 };

struct Slot {
    std::atomic<int> state{Free};
    int kind = 0;
    long long processId = 0;
    alignas(8) char name[nameBytes]{};
};

Slot *slotTable();

// How many rewrites are under way, and the interrupt that waits for them
// (0 when none).
std::atomic<int> &waiting();
std::atomic<int> &pendingSignal();

// Ends the programs, removes the files and then the folders that are set.
// Async-signal-safe.
void removeAll();

// The system's half: the name's bytes into slot, false when too long; and
// what happens with a signal that waited.
bool putName(Slot &slot, const char16_t *utf16, std::size_t length);
void removeFile(const Slot &slot);
void removeFolder(const Slot &slot);
void endProgram(const Slot &slot);
void raisePending(int signal);

} // namespace kel::interrupt
