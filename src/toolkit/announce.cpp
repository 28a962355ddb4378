#include "toolkit/announce.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

namespace kel {

namespace {

// An empty, unfocusable child of the window that a screen reader sees as a
// notification; showing it again has the text read out.
class Announcement : public QWidget {
public:
    explicit Announcement(QWidget *window) : QWidget(window)
    {
        setObjectName(QStringLiteral("kelvoraAnnouncement"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
        QWidget::hide();
        window->installEventFilter(this);
    }
    QString text;
    // Waits for the window to be active again.
    bool pending = false;

    void say()
    {
        pending = false;
        QWidget::hide();
        QWidget::show();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent())
            return false;
        // Said once, when it is made. Left showing, it would be shown again
        // with its window, and read out again every time the window comes
        // back.
        if (event->type() == QEvent::Hide) {
            pending = false;
            QWidget::hide();
        }
        if (event->type() == QEvent::WindowActivate && pending)
            say();
        return false;
    }
};

class AccessibleAnnouncement : public QAccessibleWidget {
public:
    explicit AccessibleAnnouncement(Announcement *w) : QAccessibleWidget(w, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const Announcement *>(widget())->text;
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *announcementInterface(const QString &, QObject *object)
{
    if (auto *announcement = dynamic_cast<Announcement *>(object))
        return new AccessibleAnnouncement(announcement);
    return nullptr;
}

Announcement *announcementOf(const QWidget *window)
{
    // Found by its name: the class has no meta-object of its own to find it by.
    return dynamic_cast<Announcement *>(
        window->findChild<QWidget *>(QStringLiteral("kelvoraAnnouncement"), Qt::FindDirectChildrenOnly));
}

Announcement *announcementFor(QWidget *window, const QString &text)
{
    static const bool factory = [] {
        QAccessible::installFactory(announcementInterface);
        return true;
    }();
    Q_UNUSED(factory);
    Announcement *announcement = announcementOf(window);
    if (!announcement)
        announcement = new Announcement(window);
    announcement->text = text;
    return announcement;
}

} // namespace

void announce(QWidget *window, const QString &text) { announcementFor(window, text)->say(); }

void announceWhenActive(QWidget *window, const QString &text)
{
    Announcement *announcement = announcementFor(window, text);
    if (window->isActiveWindow() || !window->isVisible()) {
        announcement->say();
        return;
    }
    announcement->pending = true;
    announcement->QWidget::hide();
}

namespace {

class ChoiceVoice : public QObject {
public:
    explicit ChoiceVoice(QComboBox *list) : QObject(list) { list->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Back from its own popup too: the choice made there is said then.
        if (event->type() == QEvent::FocusIn)
            sayChoice(static_cast<QComboBox *>(watched));
        return false;
    }

public:
    static void sayChoice(QComboBox *list)
    {
        if (!list->currentText().isEmpty())
            announce(list->window(), list->currentText());
    }
};

} // namespace

void announceChoices(QComboBox *list)
{
    new ChoiceVoice(list);
    QObject::connect(list, &QComboBox::currentIndexChanged, list, [list] {
        if (list->hasFocus())
            ChoiceVoice::sayChoice(list);
    });
}

QString lastAnnouncement(const QWidget *window)
{
    const Announcement *announcement = announcementOf(window);
    return announcement ? announcement->text : QString();
}

} // namespace kel
