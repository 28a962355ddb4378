#include "toolkit/form.h"

#include "toolkit/placement.h"
#include "toolkit/application.h"
#include "toolkit/controls.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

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
        // A window opens on its first tab stop, later on the control the
        // user left it on.
        if (first)
            focusFirstTabStop();
        selectFocusedField();
    }
    raise();
    activateWindow();
}

void TForm::Hide() { hide(); }

void TForm::focusFirstTabStop()
{
    QWidget *stop = firstTabStop(this);
    if (!stop || focusWidget())
        return;
    // The designed first stop may be hidden at the moment: take the next one.
    for (QWidget *w = stop; w && w != this; w = w->nextInFocusChain()) {
        if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
        if (w->nextInFocusChain() == stop)
            break;
    }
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
    // placed again once the window system has framed the window.
    placement_ = new FramePlacement(
        this, [this](const QMargins &) { return fitFrame(designed_, availableAreaFor(designed_)); }, true);
    placement_->place();
}

} // namespace kel
