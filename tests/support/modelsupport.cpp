/*
 * Gives the tests byte-exact file access, a time limit and a printable form of extended values.
 */
#include "modelsupport.h"

#include <QFile>
#include <QTest>
#include <cstdio>
#include <cstdlib>

namespace kel::test {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed QVERIFY returns only from this helper; the caller runs on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

Watchdog::Watchdog(int milliseconds) : timer_(new QTimer)
{
    timer_->setSingleShot(true);
    // The timeout needs a running event loop, which a modal box has; _Exit then ends the program
    // without unwinding.
    QObject::connect(timer_, &QTimer::timeout, timer_, [] {
        std::fprintf(stderr, "FAIL: watchdog: the test did not finish (a modal box waiting?)\n");
        std::fflush(stderr);
        std::_Exit(3);
    });
    timer_->start(milliseconds);
}

Watchdog::~Watchdog() { delete timer_; }

QByteArray describeExtended(long double value)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.21Lg (%La)", value, value);
    return buffer;
}

} // namespace kel::test
