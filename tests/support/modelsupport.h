#pragma once

// What every test needs, the tests of the models included: nothing here
// links a GUI.

#include "common/failure.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

namespace kel::test {

// The text of the failure that f throws, or the empty text when none.
template <typename F>
QString failureText(F &&f)
{
    try {
        f();
    } catch (const Failure &failure) {
        return failure.text();
    }
    return QString();
}

// The bytes of a file, or "<missing>" when it cannot be read.
QByteArray fileBytes(const QString &path);

// Writes a file anew with these bytes (a failed open fails the test).
void writeFile(const QString &path, const QByteArray &bytes);

// An extended value in decimal and in hexadecimal, for failure messages.
QByteArray describeExtended(long double value);

// Fails the running test (and ends the program) if it is still going after
// the given time, e.g. because a real modal box waits for a person.
class Watchdog {
public:
    explicit Watchdog(int milliseconds = 20000);
    ~Watchdog();

private:
    QTimer *timer_;
};

} // namespace kel::test
