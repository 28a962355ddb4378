// Where start-up goes: the steps of src/main.cpp with the main window
// created alone, none of the eight module windows; reported and left as
// startup_clock.h says. Not a program a planner can run, only a measure of
// what the module windows add.

#include "toolkit/dialogs.h"
#include "common/numbers.h"
#include "shell/form3.h"
#include "startup_clock.h"
#include "toolkit/application.h"

int main(int argc, char **argv)
{
    kel::TApplication app(argc, argv);
    bench::ShownClock clock(&app);
    app.setTitle(kel::applicationTitle);
    kel::readDecimalSeparatorFromLocale();
    kel::TForm3 main;
    return app.Run(&main);
}
