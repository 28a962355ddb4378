#include "toolkit/form.h"

#include "toolkit/application.h"
#include "toolkit/controls.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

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
        const bool first = !framed_;
        if (first)
            placeOnScreen();
        show();
        // A window opens on its first tab stop, later on the control the
        // user left it on.
        if (first)
            focusFirstTabStop();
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

void TForm::closeEvent(QCloseEvent *event)
{
    runHandler([this] { FormClose(); });
    event->accept();
    if (mainForm_)
        TApplication::Terminate();
}

void TForm::placeOnScreen()
{
    // The designed size is the outer size; the frame's margins are known only
    // once the window system has framed the window, so fit after showing.
    framed_ = true;
    QRect frame = designed_;
    if (QScreen *screen = QGuiApplication::screenAt(frame.topLeft()) ? QGuiApplication::screenAt(frame.topLeft())
                                                                      : QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        if (!avail.contains(frame)) {
            frame.moveLeft(std::max(avail.left(), std::min(frame.left(), avail.right() + 1 - frame.width())));
            frame.moveTop(std::max(avail.top(), std::min(frame.top(), avail.bottom() + 1 - frame.height())));
        }
    }
    move(frame.topLeft());
    show();
    const QSize margins = frameGeometry().size() - size();
    if (margins.width() > 0 || margins.height() > 0)
        resize(frame.width() - margins.width(), frame.height() - margins.height());
}

} // namespace kel
