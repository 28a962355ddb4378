#include "toolkit/form.h"

#include "toolkit/placement.h"
#include "toolkit/application.h"
#include "toolkit/controls.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace kel {

QFont formFont()
{
    static const QFont font = [] {
        // The designed font, else one with the same metrics as Arial, which
        // comes closest to it, else the system's sans-serif. Left to font
        // matching, which needs no scan of the font database at start-up.
        QFont f;
        f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
        f.setStyleHint(QFont::SansSerif);
        f.setPixelSize(11);
        return f;
    }();
    return font;
}

TForm::TForm(const QString &caption, int left, int top, int width, int height)
    : QWidget(nullptr), designed_(left, top, width, height)
{
    setWindowTitle(caption);
    setFont(formFont());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button); // the system's button-face colour
    move(left, top);
    resize(width, height);
}

void TForm::Show()
{
    if (!isVisible()) {
        runHandler([this] { FormShow(); });
        const bool first = !placement_;
        if (first)
            placeOnScreen();
        show();
        if (first)
            placement_->refresh();
        focusOnOpening();
        selectFocusedField();
    }
    raise();
    activateWindow();
}

void TForm::Hide() { hide(); }

namespace {

// What the user types into or ticks; a list's own line edit stands for the
// list.
QWidget *asInputField(QWidget *w)
{
    if (!w)
        return nullptr;
    if (auto *list = qobject_cast<QComboBox *>(w->parentWidget()); list && list->lineEdit() == w)
        return list;
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w))
        return w;
    return nullptr;
}

bool canTakeFocus(const QWidget *w, const QWidget *window)
{
    return w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// The first control, in tab order from the window's first tab stop once
// round the focus chain, that passes the test.
template <typename Test>
QWidget *firstInTabOrder(TForm *window, Test test)
{
    QWidget *stop = firstTabStop(window);
    if (!stop)
        return nullptr;
    // The chain runs through the window itself when a stop built last ends
    // it; the walk goes on past it.
    QWidget *w = stop;
    do {
        if (w != window)
            if (QWidget *found = test(w))
                return found;
        w = w->nextInFocusChain();
    } while (w && w != stop);
    return nullptr;
}

} // namespace

QWidget *TForm::firstInputField() const
{
    auto *self = const_cast<TForm *>(this);
    return firstInTabOrder(self, [self](QWidget *w) -> QWidget * {
        QWidget *field = asInputField(w);
        return field && field->window() == self && canTakeFocus(field, self) ? field : nullptr;
    });
}

void TForm::focusOnOpening()
{
    // A window opens on its first input field, so that the first key typed
    // goes into it whatever the tab order puts first (the buttons lead it
    // in several windows); a window left with the focus in one of its input
    // fields opens there again. A window that names its opening control
    // opens there the first time and then where the user left it.
    QWidget *current = focusWidget();
    if (current && current->isVisibleTo(this) && (openingFocus_ || asInputField(current)))
        return;
    QWidget *target = openingFocus_ && canTakeFocus(openingFocus_, this) ? openingFocus_ : firstInputField();
    if (!target) {
        // No input field in view: the first tab stop that can take the focus.
        target = firstInTabOrder(this, [this](QWidget *w) { return canTakeFocus(w, this) ? w : nullptr; });
    }
    if (target)
        target->setFocus(Qt::TabFocusReason);
}

void TForm::selectFocusedField()
{
    // As Tab would: what is typed replaces the field's text ("1000" over
    // the "0" it shows, not "01000").
    QWidget *focused = focusWidget();
    if (auto *combo = qobject_cast<QComboBox *>(focused))
        focused = combo->lineEdit();
    if (auto *edit = qobject_cast<QLineEdit *>(focused))
        edit->selectAll();
}

void TForm::keyPressEvent(QKeyEvent *event)
{
    // Enter in a field moves the window on, as its forward button does.
    // Fields pass Enter on (a list only when it is closed); a focused
    // button takes Enter itself.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && forward_
        && asInputField(focusWidget()) && forward_->isVisibleTo(this) && forward_->isEnabled()) {
        forward_->click();
        return;
    }
    // Esc leaves a module window the way its close box does. The controls
    // that use Esc themselves (an open list) never pass it on.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !mainForm_) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm::closeEvent(QCloseEvent *event)
{
    runHandler([this] { FormClose(); });
    event->accept();
    if (mainForm_)
        TApplication::Terminate();
}

void TForm::placeOnScreen()
{
    // The designed frame is the outer frame, kept on the screen; it is
    // placed again once the window system has framed the window. A screen
    // too small for it cuts the frame down, and its controls then scroll.
    new ContentScroller(this);
    placement_ = new FramePlacement(
        this, [this](const QMargins &) { return fitFrame(designed_, availableAreaFor(designed_)); }, true);
    placement_->place();
}

} // namespace kel
