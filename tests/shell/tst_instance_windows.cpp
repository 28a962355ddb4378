#include "shell/instance.h"

#include <QTest>

#include <future>
#include <thread>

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

// A top-level window of this process, as the running Kelvora's main window
// or one of its computations would be.
struct Window {
    explicit Window(const wchar_t *title, int show = SW_SHOWNORMAL, HWND owner = nullptr)
        : handle(CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW, 40, 40, 300, 200, owner, nullptr,
                                 GetModuleHandleW(nullptr), nullptr))
    {
        if (show != SW_HIDE)
            ShowWindow(handle, show);
    }
    ~Window() { DestroyWindow(handle); }
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;
    quintptr id() const { return reinterpret_cast<quintptr>(handle); }
    HWND handle;
};

} // namespace

class TestInstance : public QObject {
    Q_OBJECT

private slots:
    // The installer and the uninstaller refuse to touch the files while
    // the program runs; they see it by the name it holds.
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

    // The first start goes on at once.
    void firstStartOpensItsWindow()
    {
        RunningInstance first;
        QVERIFY(!first.handOverToRunning());
    }

    // A second start brings the running main window back from the task
    // bar and to the front, and then ends.
    void secondStartBringsTheRunningWindowForward()
    {
        RunningInstance first;
        const Window other(L"Jiný program");
        const Window main(L"Modelování faktorů pro Kelvora", SW_SHOWMINIMIZED);
        QVERIFY(IsIconic(main.handle));
        first.publishMainWindow(main.id());
        SetForegroundWindow(other.handle);

        RunningInstance second;
        QVERIFY(second.handOverToRunning());
        QVERIFY(!IsIconic(main.handle));
        QVERIFY(IsWindowVisible(main.handle));
        QCOMPARE(GetForegroundWindow(), main.handle);
    }

    // With the main window hidden behind one of the computations, that
    // window comes forward; with a box open, the box does.
    void theWindowInUseComesForward()
    {
        RunningInstance first;
        const Window main(L"Modelování faktorů pro Kelvora");
        first.publishMainWindow(main.id());
        ShowWindow(main.handle, SW_HIDE);
        const Window computation(L"BRKO", SW_SHOWMINIMIZED);
        {
            RunningInstance second;
            QVERIFY(second.handOverToRunning());
            QVERIFY(!IsIconic(computation.handle));
            QCOMPARE(GetForegroundWindow(), computation.handle);
            QVERIFY(!IsWindowVisible(main.handle));
        }
        ShowWindow(computation.handle, SW_HIDE);
        ShowWindow(main.handle, SW_SHOWNORMAL);
        const Window box(L"Kelvora", SW_SHOWNORMAL, main.handle);
        SetForegroundWindow(box.handle);
        const Window other(L"Jiný program");
        SetForegroundWindow(other.handle);
        RunningInstance third;
        QVERIFY(third.handOverToRunning());
        QCOMPARE(GetForegroundWindow(), box.handle);
    }

    // A start while the first is still starting waits for its window
    // rather than opening a second one.
    void secondStartWaitsForTheFirstWindow()
    {
        RunningInstance first;
        RunningInstance second;
        auto handedOver = std::async(std::launch::async, [&second] { return second.handOverToRunning(); });
        QThread::msleep(500);
        QCOMPARE(handedOver.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
        const Window main(L"Modelování faktorů pro Kelvora");
        first.publishMainWindow(main.id());
        QVERIFY(handedOver.get());
    }

    // A Kelvora that shows no window (it is ending, or hangs) does not keep
    // the planner from starting one; nor does a noted window that is gone.
    void noWindowLetsTheSecondStart()
    {
        RunningInstance first;
        {
            const Window main(L"Modelování faktorů pro Kelvora");
            first.publishMainWindow(main.id());
        }
        RunningInstance second;
        QVERIFY(!second.handOverToRunning());
    }
};

QTEST_GUILESS_MAIN(TestInstance)
#include "tst_instance_windows.moc"
