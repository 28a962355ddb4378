/*
 * Computes a window's outer frame and holds the window to it while its frame margins may still
 * change. place() asks wanted_ for the frame, moves the window and records what it was placed for.
 * Events and a short-lived timer then lead to refresh(), which places again only if those records
 * no longer match. Hiding the window ends this until place() runs again.
 */
#include "toolkit/placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace kel {

QRect fitFrame(const QRect &designed, const QRect &available)
{
    if (available.isEmpty())
        return designed;
    QRect frame = designed;
    frame.setWidth(std::min(frame.width(), available.width()));
    frame.setHeight(std::min(frame.height(), available.height()));
    // The frame was shrunk first, so clamp's lower bound can't pass its upper one. right() is
    // inclusive, hence the + 1: on 0..1919, a 300-wide frame gets at most left 1620.
    frame.moveLeft(std::clamp(frame.left(), available.left(), available.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), available.top(), available.bottom() + 1 - frame.height()));
    return frame;
}

QRect availableAreaFor(const QRect &frame)
{
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        // Strictly greater: a screen that doesn't overlap has area 0 and never wins, which leaves
        // the primary screen as fallback.
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

FramePlacement::FramePlacement(QWidget *window, Wanted wanted, bool resize)
    : QObject(window), window_(window), wanted_(std::move(wanted)), resize_(resize)
{
    window_->installEventFilter(this);
    settle_.setInterval(50);
    connect(&settle_, &QTimer::timeout, this, [this] {
        refresh();
        // place() resets the count, so polling ends after 40 ticks of 50 ms, about two seconds,
        // without a change.
        if (++quietTicks_ >= 40)
            settle_.stop();
    });
}

QMargins FramePlacement::margins() const
{
    const QRect frame = window_->frameGeometry();
    const QRect client = window_->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

void FramePlacement::place()
{
    placedFor_ = margins();
    const QRect frame = wanted_(placedFor_);
    // resize() takes the client size, so the margins come off first.
    if (resize_)
        window_->resize(frame.size().shrunkBy(placedFor_));
    // move() places the frame's top-left corner, the frame included.
    window_->move(frame.topLeft());
    placedSize_ = window_->size();
    following_ = true;
    quietTicks_ = 0;
    settle_.start();
}

void FramePlacement::refresh()
{
    // A user's move alone changes neither value, so the window isn't pulled back. Size counts only
    // where wanted_ depends on it, as in centring.
    if (margins() != placedFor_ || (!resize_ && window_->size() != placedSize_))
        place();
}

bool FramePlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_ && following_) {
        switch (event->type()) {
        // A window manager may frame a window around the place it was
        // mapped at, which moves nothing in the client area: the margins
        // then change without a move, and the first paint or activation is
        // the first moment they are known.
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            refresh();
            break;
        case QEvent::Hide:
            following_ = false;
            settle_.stop();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kel
