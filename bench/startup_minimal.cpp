// The baseline for start-up: a minimal Qt Widgets program with one window,
// left the same way as startup_kelvora once its window has been shown.

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTimer::singleShot(0, &app, [&app] { QTimer::singleShot(0, &app, &QCoreApplication::quit); });
    QWidget window;
    window.resize(761, 428);
    window.show();
    return app.exec();
}
