/*
 * Prepares the application's style, title and decimal separator, then builds the windows and runs.
 */
#include "toolkit/dialogs.h"
#include "common/numbers.h"
#include "shell/form3.h"
#include "shell/instance.h"
#include "shell/windowset.h"
#include "toolkit/application.h"
#include "toolkit/style.h"

int main(int argc, char **argv)
{
    // Declared first, so it is destroyed last, after the windows and the application.
    const kel::RunningInstance running;
    kel::TApplication app(argc, argv);
    kel::chooseStyle();
#ifdef KELVORA_DESKTOP_ID
    QGuiApplication::setDesktopFileName(QStringLiteral(KELVORA_DESKTOP_ID));
#endif
    app.setTitle(kel::applicationTitle);
    kel::readDecimalSeparatorFromLocale();
    kel::WindowSet windows;
    return app.Run(kel::Form3);
}
