#pragma once

#include "modelsupport.h"
#include "toolkit/dialogs.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWidget;
class QLineEdit;
class QComboBox;

namespace kel {
class WindowSet;
}

namespace kel::test {

QByteArray prepareRuntimeDir();

// Every test runs headless and never opens a native dialog, also when run
// outside CTest; this runs before main() in each test program.
inline const bool headlessEnvironment = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", prepareRuntimeDir());
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    return true;
}();

// Types text key by key into the widget, letters outside ASCII included
// (QTest::keyClicks only takes ASCII).
void typeKeys(QWidget *widget, const QString &text);

// Picks an item from a list's popup with the mouse, as a user would.
void pickItem(QComboBox *list, int index);

// Replaces the text of an edit field as a user would: select all, type.
void typeInto(QLineEdit *edit, const QString &text);

// The controls that take the focus, in order, as Tab presses move it round
// the window once, starting where the window put it when it opened.
QList<QWidget *> tabCycle(QWidget *window);

// The top-level windows now visible, in no particular order.
QList<QWidget *> visibleWindows();

// Answers every message box and error box instead of a person, and keeps
// what they said, in order. Restores the real boxes when it goes.
class BoxRecorder {
public:
    struct Box {
        BoxKind kind;
        QString text;
    };

    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder &) = delete;
    BoxRecorder &operator=(const BoxRecorder &) = delete;

    const std::vector<Box> &boxes() const { return boxes_; }
    QStringList messages() const; // texts of message boxes
    QStringList errors() const;   // texts of error boxes (period rule applied)
    void clear() { boxes_.clear(); }

    // Runs while a box is "open", e.g. to check which windows are visible then.
    std::function<void(const Box &)> onBox;

private:
    std::vector<Box> boxes_;
    BoxHandler previous_;
};

// Chooses the save dialog's answer without a dialog. An empty name stands
// for Cancel. Records how often the dialog was asked and what it started from.
class SaveAnswer {
public:
    explicit SaveAnswer(QString fileName);
    ~SaveAnswer();
    void set(QString fileName) { answer_ = std::move(fileName); }
    int asked() const { return asked_; }
    QString lastInitialName() const { return lastInitial_; }

private:
    QString answer_;
    int asked_ = 0;
    QString lastInitial_;
};

// The titles of all visible top-level windows.
QStringList visibleWindowTitles();

// What a window test starts from: a watchdog, a decimal comma, a fresh set
// of the nine windows (all hidden) and every box answered and recorded.
class WindowSession {
public:
    WindowSession();
    ~WindowSession();
    std::unique_ptr<BoxRecorder> boxes;

private:
    Watchdog watchdog_;
    std::unique_ptr<WindowSet> windows_;
};

} // namespace kel::test
