// The baseline for start-up: a one-window Qt Widgets program with one label
// and one button, the size of the main window, left the same way as
// startup_kelvora once its window has been shown.

#include "startup_clock.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::ShownClock clock(&app);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Modelování faktorů"));
    window.resize(761, 428);
    QLabel label(QStringLiteral("Název obce:"), &window);
    label.move(16, 16);
    QPushButton button(QStringLiteral("Konec"), &window);
    button.move(16, 48);
    window.show();
    return app.exec();
}
