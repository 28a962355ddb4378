#include "toolkit/application.h"

#include "common/localesetting.h"
#include "common/numbers.h"
#include "toolkit/form.h"

namespace kel {

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Only the main form's close ends the run, never the last hidden window.
    setQuitOnLastWindowClosed(false);
    setFont(formFont());
    watchRegionalSettings([] { readDecimalSeparatorFromLocale(); });
}

void TApplication::setTitle(const QString &title) { setApplicationName(title); }

QString TApplication::title() const { return applicationName(); }

int TApplication::Run(TForm *mainForm)
{
    mainForm->setMainForm(true);
    mainForm->Show();
    return exec();
}

namespace {
bool terminateAsked = false;
}

void TApplication::Terminate()
{
    terminateAsked = true;
    QCoreApplication::quit();
}

bool TApplication::terminateRequested() { return terminateAsked; }
void TApplication::resetTerminateRequest() { terminateAsked = false; }

bool TApplication::event(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange)
        readDecimalSeparatorFromLocale();
    return QApplication::event(event);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    runHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace kel
