#include "toolkit/dialogs.h"
#include "common/numbers.h"
#include "files/interrupt.h"
#include "files/processend.h"
#include "shell/form3.h"
#include "shell/instance.h"
#include "shell/windowset.h"
#include "toolkit/application.h"
#include "toolkit/style.h"

#include <QTimer>

namespace {

int run(int argc, char **argv)
{
    kel::RunningInstance running;
    if (running.handOverToRunning())
        return 0;
    kel::TApplication app(argc, argv);
    // A log saved as the session ends leaves no half-written file beside it.
    kel::removeTemporariesOnInterrupt();
    kel::chooseStyle();
#ifdef KELVORA_DESKTOP_ID
    QGuiApplication::setDesktopFileName(QStringLiteral(KELVORA_DESKTOP_ID));
#endif
    app.setTitle(kel::applicationTitle);
    kel::readDecimalSeparatorFromLocale();
    kel::WindowSet windows;
    // Once the main window is shown, a later start finds it.
    QTimer::singleShot(0, &app, [&running] { running.publishMainWindow(kel::Form3->winId()); });
    return app.Run(kel::Form3);
}

} // namespace

int main(int argc, char **argv)
{
    return kel::endProcess(run(argc, argv));
}
