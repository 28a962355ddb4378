#pragma once

// How the start-up programs report: once the window's first expose has been
// handled (under X: the server has mapped it; offscreen: it is shown) and
// the event loop is back, the monotonic clock in nanoseconds goes to stdout,
// for the driver to set against the moment it started the program; then the
// program quits. With KELVORA_BENCH_STAY set it stays open, for a driver
// that watches the X server itself.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace bench {

class ShownClock : public QObject {
public:
    explicit ShownClock(QObject *parent) : QObject(parent) { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!done_ && event->type() == QEvent::Expose && watched->isWindowType() &&
            static_cast<QWindow *>(watched)->isExposed()) {
            done_ = true;
            QTimer::singleShot(0, this, [] {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
                if (!std::getenv("KELVORA_BENCH_STAY"))
                    QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool done_ = false;
};

} // namespace bench
