// Start-up of the program to its main window shown: the very steps of
// src/main.cpp, then the event loop is left as soon as the window has been
// shown and one round of its events (expose, first paint) has run.

#include "common/dialogs.h"
#include "common/numbers.h"
#include "shell/form3.h"
#include "shell/windowset.h"
#include "toolkit/application.h"

#include <QTimer>

int main(int argc, char **argv)
{
    kel::TApplication app(argc, argv);
    app.setTitle(kel::applicationTitle);
    kel::readDecimalSeparatorFromLocale();
    kel::WindowSet windows;
    // Queued before Run shows the window: the first hop runs in the loop's
    // first round, the quit in the next, after the window's own events.
    QTimer::singleShot(0, &app, [&app] { QTimer::singleShot(0, &app, &QCoreApplication::quit); });
    return app.Run(kel::Form3);
}
