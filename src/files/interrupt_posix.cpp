#include "files/interrupt.h"

#include "files/interruptslots.h"

#include <QFile>
#include <QString>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace kel {

namespace interrupt {

bool putName(Slot &slot, const char16_t *utf16, std::size_t length)
{
    const QByteArray name = QFile::encodeName(QString::fromUtf16(utf16, qsizetype(length)));
    if (std::size_t(name.size()) + 1 > nameBytes)
        return false;
    std::memcpy(slot.name, name.constData(), std::size_t(name.size()) + 1);
    return true;
}

void removeFile(const Slot &slot) { ::unlink(slot.name); }

// Its files are gone by now: the program that drew them removed its own
// as it ended, and ours are named one by one.
void removeFolder(const Slot &slot) { ::rmdir(slot.name); }

void endProgram(const Slot &slot)
{
    const pid_t pid = pid_t(slot.processId);
    if (::kill(pid, SIGTERM) == 0) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

namespace {

void endAs(int signal)
{
    removeAll();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

extern "C" void onInterrupt(int signal)
{
    const int saved = errno;
    // A rewrite in place finishes first; the last one to end raises the
    // signal again.
    if (waiting().load(std::memory_order_acquire) > 0)
        pendingSignal().store(signal, std::memory_order_release);
    else
        endAs(signal);
    errno = saved;
}

} // namespace

void raisePending(int signal)
{
    endAs(signal);
}

} // namespace interrupt

void removeTemporariesOnInterrupt()
{
    // SIGHUP: the terminal was closed.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction now {};
        if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler == SIG_IGN)
            continue;
        struct sigaction handler {};
        handler.sa_handler = interrupt::onInterrupt;
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = SA_RESTART;
        ::sigaction(signal, &handler, nullptr);
    }
}

} // namespace kel
