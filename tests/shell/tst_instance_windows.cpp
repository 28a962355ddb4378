#include "shell/instance.h"

#include <QTest>

#include <windows.h>

using namespace kel;

namespace {

// What the installer asks the system: does anything hold the name?
bool seenRunning()
{
    const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, L"cz.kelvora.Kelvora.running");
    if (!mutex)
        return false;
    CloseHandle(mutex);
    return true;
}

} // namespace

// The installer and the uninstaller refuse to touch the files while the
// program runs; they see it by the name it holds.
class TestInstance : public QObject {
    Q_OBJECT

private slots:
    void nameIsHeldWhileTheProgramRuns()
    {
        QVERIFY(!seenRunning());
        {
            const RunningInstance first;
            QVERIFY(seenRunning());
            {
                // A second Kelvora of the same user.
                const RunningInstance second;
                QVERIFY(seenRunning());
            }
            QVERIFY(seenRunning());
        }
        QVERIFY(!seenRunning());
    }
};

QTEST_GUILESS_MAIN(TestInstance)
#include "tst_instance_windows.moc"
