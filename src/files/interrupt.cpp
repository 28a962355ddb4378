#include "files/interrupt.h"

#include "files/interruptslots.h"

#include <QDir>

namespace kel {

namespace interrupt {

namespace {

// The process's one table (interrupt.h). Constant-initialized: a signal may
// come before its first use, when a guarded start-up would deadlock.
constinit Slot table[slotCount]{};
constinit std::atomic<int> rewrites{0};
constinit std::atomic<int> waitingSignal{0};

} // namespace

Slot *slotTable() { return table; }

std::atomic<int> &waiting() { return rewrites; }

std::atomic<int> &pendingSignal() { return waitingSignal; }

void removeAll()
{
    // Programs first, so that none is still writing into what goes next;
    // a folder goes once its files are gone.
    for (const int kind : {OnInterrupt::Program, OnInterrupt::File, OnInterrupt::Folder}) {
        for (int i = 0; i < slotCount; ++i) {
            Slot &slot = table[i];
            if (slot.state.load(std::memory_order_acquire) != Set || slot.kind != kind)
                continue;
            if (kind == OnInterrupt::Program)
                endProgram(slot);
            else if (kind == OnInterrupt::File)
                removeFile(slot);
            else
                removeFolder(slot);
        }
    }
}

namespace {

int claim()
{
    for (int i = 0; i < slotCount; ++i) {
        int expected = Free;
        if (table[i].state.compare_exchange_strong(expected, Writing, std::memory_order_acq_rel))
            return i;
    }
    return -1;
}

} // namespace

} // namespace interrupt

using namespace interrupt;

OnInterrupt::OnInterrupt(Kind kind, const QString &path)
{
    const int i = claim();
    if (i < 0)
        return;
    Slot &slot = slotTable()[i];
    slot.kind = kind;
    slot.processId = 0;
    // The absolute path: the handler must not depend on the folder the
    // program is in by then.
    const QString name = QDir::toNativeSeparators(QDir().absoluteFilePath(path));
    if (!putName(slot, reinterpret_cast<const char16_t *>(name.utf16()), std::size_t(name.size()))) {
        slot.state.store(Free, std::memory_order_release);
        return;
    }
    slot.state.store(Set, std::memory_order_release);
    slot_ = i;
}

OnInterrupt::OnInterrupt(qint64 processId)
{
    if (processId <= 0)
        return;
    const int i = claim();
    if (i < 0)
        return;
    Slot &slot = slotTable()[i];
    slot.kind = Program;
    slot.processId = processId;
    slot.name[0] = slot.name[1] = 0;
    slot.state.store(Set, std::memory_order_release);
    slot_ = i;
}

OnInterrupt &OnInterrupt::operator=(OnInterrupt &&other) noexcept
{
    if (this != &other) {
        release();
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

void OnInterrupt::release()
{
    if (slot_ < 0)
        return;
    slotTable()[slot_].state.store(Free, std::memory_order_release);
    slot_ = -1;
}

InterruptsWait::InterruptsWait() { waiting().fetch_add(1, std::memory_order_acq_rel); }

InterruptsWait::~InterruptsWait()
{
    if (waiting().fetch_sub(1, std::memory_order_acq_rel) == 1) {
        const int signal = pendingSignal().exchange(0, std::memory_order_acq_rel);
        if (signal != 0)
            raisePending(signal);
    }
}

} // namespace kel
