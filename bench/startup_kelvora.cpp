// Start-up of the program to its main window shown: the very steps of
// src/main.cpp, reported and left as startup_clock.h says.

#include "toolkit/dialogs.h"
#include "common/numbers.h"
#include "shell/form3.h"
#include "shell/windowset.h"
#include "startup_clock.h"
#include "toolkit/application.h"

int main(int argc, char **argv)
{
    kel::TApplication app(argc, argv);
    bench::ShownClock clock(&app);
    app.setTitle(kel::applicationTitle);
    kel::readDecimalSeparatorFromLocale();
    kel::WindowSet windows;
    return app.Run(kel::Form3);
}
