#pragma once

#include "toolkit/dialogs.h"
#include "common/failure.h"

#include <QApplication>
#include <QLocale>
#include <exception>
#include <new>

namespace kel {

// The fields a handler reads (fieldreads.cpp). After a failure that names the
// text it could not convert, the focus goes back to the field that text was
// read from, with the text selected for correction, when the field is in the
// window in view.
void startHandlerReads();
void endHandlerReads();
void focusFailingField(const QString &failureText);

// Runs one event handler. A failure that escapes it ends the handler where it
// happened (what it did before stays done) and is shown in the error box;
// nothing ever propagates into Qt's event loop.
template <typename F>
void runHandler(F &&handler) noexcept
{
    startHandlerReads();
    try {
        handler();
    } catch (const Failure &failure) {
        showError(failure.text());
        focusFailingField(failure.text());
    } catch (const std::bad_alloc &) {
        // What the handler held is given back by now, and the log was never
        // its to free: the user can still save it.
        showError(QStringLiteral("Nedostatek paměti"));
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    } catch (...) {
        showError(QStringLiteral("Unknown failure"));
    }
    endHandlerReads();
}

// The application object: title, run, terminate, and the last line of
// defence for anything that still escapes an event.
class TApplication : public QApplication {
public:
    TApplication(int &argc, char **argv);

    // Sets the application name (task bar), never the display name, which
    // Qt would append to every window title.
    void setTitle(const QString &title);
    QString title() const;

    // Shows the main form and runs the event loop until Terminate.
    int Run(class TForm *mainForm);

    // Asks the event loop to stop once the current handler has finished.
    static void Terminate();
    // Whether Terminate was asked since the last reset (for tests, which run
    // no event loop of their own to stop).
    static bool terminateRequested();
    static void resetTerminateRequest();

    bool notify(QObject *receiver, QEvent *event) override;

    // Qt's own texts (the save dialog, the log's right-click menu, standard
    // buttons) in the language of the given locale where Qt has a
    // translation for it; the application object loads the user's.
    static bool loadQtTranslation(const QLocale &locale);

protected:
    // A change of the system's settings rereads the decimal separator.
    bool event(QEvent *event) override;
};

} // namespace kel
