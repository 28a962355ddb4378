/*
 * Sets up the Qt application, runs the main form and guards event delivery. The constructor
 * prepares the font, focus frames, decimal separator and Qt's texts; Run then blocks in the event
 * loop until it quits. Events pass through notify, where runHandler turns an escaping exception
 * into an error box.
 */
#include "toolkit/application.h"

#include "common/localesetting.h"
#include "common/numbers.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"

#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace kel {

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Only the main form's close ends the run, never the last hidden window.
    setQuitOnLastWindowClosed(false);
    setFont(formFont());
    useStrongFocusFrames();
    watchRegionalSettings([] { readDecimalSeparatorFromLocale(); });
    loadQtTranslation(QLocale::system());
}

bool TApplication::loadQtTranslation(const QLocale &locale)
{
    // One translator at a time; loading another locale replaces it. It
    // belongs to the application object and goes with it.
    static QPointer<QTranslator> translator;
    // The QPointer turns null when the translator dies with its application object, so a later
    // application object starts clean here.
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    auto *loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // The previous translator is already gone, so after a failed load Qt's texts stay
        // untranslated.
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    translator = loaded;
    return true;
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
    // quit() leaves no trace when no loop runs; the flag stays set until resetTerminateRequest.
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
    // Stays false when delivery throws, so the event then counts as not handled.
    bool handled = false;
    runHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace kel
