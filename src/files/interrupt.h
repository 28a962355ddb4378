#pragma once

#include <QString>
#include <QtGlobal>

namespace kel {

// A program ended by Ctrl+C, SIGTERM, its terminal or console closing, or
// the user logging off would leave behind what a save had under way: the
// new content beside the file it was to replace, a report drawn in a folder
// of its own, the program drawing it. What is named here is removed (or
// ended) first, and then the program ends as the signal would have ended it.
//
// The names live in one table of the process, since a signal reaches the
// process and not the code that made them; it is filled and read without
// locks, so the handler may read it at any moment.

// Puts the handlers in place; once, at the start of main. A signal the
// program was started to ignore (nohup) stays ignored.
void removeTemporariesOnInterrupt();

// One file, folder or program removed on an interrupt while this lives.
// A full table (more than 64 at once) names nothing, which only means that
// one is left behind.
class OnInterrupt {
public:
    enum Kind { File, Folder, Program };
    OnInterrupt() = default;
    OnInterrupt(Kind kind, const QString &path);
    // A program by its process id, ended and waited for.
    explicit OnInterrupt(qint64 processId);
    ~OnInterrupt() { release(); }
    OnInterrupt(const OnInterrupt &) = delete;
    OnInterrupt &operator=(const OnInterrupt &) = delete;
    OnInterrupt(OnInterrupt &&other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
    OnInterrupt &operator=(OnInterrupt &&other) noexcept;

    // No longer removed: it was put in place, or removed already.
    void release();

private:
    int slot_ = -1;
};

// While one lives, an interrupt waits: a file rewritten in place is either
// its old bytes or its new ones, never half of each. The signal then takes
// effect as the last one ends.
class InterruptsWait {
public:
    InterruptsWait();
    ~InterruptsWait();
    InterruptsWait(const InterruptsWait &) = delete;
    InterruptsWait &operator=(const InterruptsWait &) = delete;
};

} // namespace kel
