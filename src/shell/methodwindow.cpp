/*
 * Opens the method document at the section matching the active window, and offers that through one
 * F1 action shared by the program's windows. createMethodAction gives the action to its owner and
 * installs a WindowJoiner on the application, which adds it to each TForm being shown. Triggering
 * it runs showMethodWindow, which takes the section from methodSection.
 */
#include "shell/methodwindow.h"

#include "toolkit/application.h"
#include "toolkit/form.h"
#include "advisor/form5.h"
#include "brko/form1.h"
#include "brko/form2.h"
#include "bro/form4.h"
#include "bro/form8.h"
#include "containers/form6.h"
#include "containers/form9.h"
#include "economy/form7.h"

#include <QAction>
#include <QApplication>

namespace kel {

namespace {

// Lets the action join every window of the program as the window is shown,
// so F1 works there too.
class WindowJoiner : public QObject {
public:
    // The action is also the parent, so the joiner is deleted with it and does not outlive
    // action_.
    explicit WindowJoiner(QAction *action) : QObject(action), action_(action) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *window = qobject_cast<TForm *>(watched);
            // Show arrives again each time a hidden window reappears; one that already has the
            // action is skipped.
            if (window && !window->actions().contains(action_))
                window->addAction(action_);
        }
        // False lets the event travel on to the window; the joiner only watches.
        return false;
    }

private:
    QAction *action_;
};

} // namespace

QString methodSection(const QWidget *window)
{
    if (qobject_cast<const TForm1 *>(window) || qobject_cast<const TForm2 *>(window))
        return QStringLiteral("brko");
    if (qobject_cast<const TForm4 *>(window) || qobject_cast<const TForm8 *>(window))
        return QStringLiteral("bro");
    if (qobject_cast<const TForm5 *>(window))
        return QStringLiteral("advisor");
    if (qobject_cast<const TForm6 *>(window) || qobject_cast<const TForm9 *>(window))
        return QStringLiteral("containers");
    if (qobject_cast<const TForm7 *>(window))
        return QStringLiteral("economy");
    // A null window, as when none is active, fails each cast and ends here too.
    return {};
}

void showMethodWindow() { showMethodDocument(methodDocument(), methodSection(QApplication::activeWindow())); }

QAction *createMethodAction(QWidget *owner)
{
    auto *action = new QAction(methodWindowTitle, owner);
    action->setShortcut(QKeySequence(Qt::Key_F1));
    action->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(action, &QAction::triggered, owner, [] { runHandler([] { showMethodWindow(); }); });
    owner->addAction(action);
    // Needs the QApplication to exist already, since qApp is null before that.
    qApp->installEventFilter(new WindowJoiner(action));
    return action;
}

} // namespace kel
