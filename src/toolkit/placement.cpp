#include "toolkit/placement.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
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

QRect centredFrame(const QSize &client, const QMargins &margins, const QRect &available)
{
    QRect frame(QPoint(), client.grownBy(margins));
    if (available.isEmpty())
        return frame;
    frame.setWidth(std::min(frame.width(), available.width()));
    frame.setHeight(std::min(frame.height(), available.height()));
    frame.moveCenter(available.center());
    return fitFrame(frame, available);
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

namespace {

// Places a window of its own layout at its first show, when the screen it
// opens on is known, and from then on as long as its frame settles.
class FirstShowFit : public QObject {
public:
    FirstShowFit(QWidget *window, const QSize &designed) : QObject(window), window_(window)
    {
        placement_ = new FramePlacement(
            window,
            [window, designed](const QMargins &margins) {
                const QScreen *screen = window->screen();
                const QRect available = screen ? screen->availableGeometry() : QRect();
                // Never smaller than its layout allows: a window cut below
                // its minimum would overlap its own controls.
                const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
                QSize client = designed;
                if (!available.isEmpty())
                    client = client.boundedTo(available.size().shrunkBy(margins));
                return centredFrame(client.expandedTo(least), margins, available);
            },
            true);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && event->type() == QEvent::Show) {
            window_->removeEventFilter(this);
            scrollWhatCannotShrink();
            placement_->place();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A main window whose controls need more room than the screen has (a
    // small screen at a large scale) keeps its menus and status bar in view,
    // and what lies between them scrolls.
    void scrollWhatCannotShrink()
    {
        auto *main = qobject_cast<QMainWindow *>(window_);
        const QScreen *screen = window_->screen();
        if (!main || !main->centralWidget() || !screen)
            return;
        const QRect frame = window_->frameGeometry();
        const QRect client = window_->geometry();
        QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
        // Before a window manager has framed the window, room is kept for
        // a caption and borders.
        if (margins.isNull())
            margins = QMargins(8, 32, 8, 8);
        const QSize room = screen->availableGeometry().size().shrunkBy(margins);
        const QSize least = main->minimumSizeHint();
        if (least.width() <= room.width() && least.height() <= room.height())
            return;
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(main->takeCentralWidget());
        main->setCentralWidget(scroll);
        // The window's least size follows its new content now, before it
        // is placed.
        if (QLayout *layout = main->layout())
            layout->activate();
    }

    QWidget *window_;
    FramePlacement *placement_;
};

} // namespace

void fitToScreen(QWidget *window, const QSize &designedClient)
{
    // The designed size until the window is shown, so that all that lays
    // it out before then sees the size it was designed at.
    window->resize(designedClient);
    new FirstShowFit(window, designedClient);
}

ContentScroller::ContentScroller(QWidget *window) : QObject(window), window_(window)
{
    window_->installEventFilter(this);
    watchChildren();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && now->window() == window_ && (horizontal_ || vertical_))
            ensureVisible(now);
    });
    update();
}

bool ContentScroller::isControl(const QWidget *child) const
{
    return child && !child->isWindow() && child != horizontal_ && child != vertical_;
}

void ContentScroller::watchChildren()
{
    for (QObject *child : window_->children())
        if (auto *w = qobject_cast<QWidget *>(child); isControl(w))
            w->installEventFilter(this);
}

QScrollBar *ContentScroller::bar(Qt::Orientation orientation)
{
    QScrollBar *&bar = orientation == Qt::Horizontal ? horizontal_ : vertical_;
    if (!bar) {
        bar = new QScrollBar(orientation, window_);
        // The keyboard reaches every control by Tab, which scrolls it into
        // view; the bars are for the mouse only and keep out of the tab
        // order the window was designed with.
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setSingleStep(16);
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            scrollTo(QPoint(horizontal_ ? horizontal_->value() : 0, vertical_ ? vertical_->value() : 0));
        });
    }
    return bar;
}

QRect ContentScroller::viewport() const
{
    QRect view = window_->rect();
    if (vertical_ && !vertical_->isHidden())
        view.setWidth(vertical_->x());
    if (horizontal_ && !horizontal_->isHidden())
        view.setHeight(horizontal_->y());
    return view;
}

void ContentScroller::scrollTo(const QPoint &offset)
{
    const QPoint shift = offset_ - offset;
    if (shift.isNull())
        return;
    offset_ = offset;
    for (QObject *child : window_->children())
        if (auto *w = qobject_cast<QWidget *>(child); isControl(w))
            w->move(w->pos() + shift);
}

void ContentScroller::update()
{
    if (updating_)
        return;
    updating_ = true;
    // Where the controls reach at their designed places (hidden ones do not
    // count until they are shown).
    QRect reach;
    for (QObject *child : window_->children())
        if (auto *w = qobject_cast<QWidget *>(child); isControl(w) && !w->isHidden())
            reach |= w->geometry().translated(offset_);
    const QSize needed(std::max(0, reach.right() + 1), std::max(0, reach.bottom() + 1));
    const int extent = window_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window_);
    QSize room = window_->size();
    bool across = needed.width() > room.width();
    bool down = needed.height() > room.height();
    // Each bar takes room from the other direction.
    if (across)
        room.rheight() -= extent;
    if (!down && needed.height() > room.height())
        down = true;
    if (down)
        room.rwidth() -= extent;
    if (!across && needed.width() > room.width()) {
        across = true;
        room.rheight() -= extent;
    }
    room = room.expandedTo(QSize(1, 1));
    const auto layOut = [&](Qt::Orientation orientation, bool needed_, int content, int view, const QRect &place) {
        QScrollBar *&existing = orientation == Qt::Horizontal ? horizontal_ : vertical_;
        if (!needed_) {
            if (existing) {
                existing->setValue(0);
                existing->hide();
            }
            return;
        }
        QScrollBar *b = bar(orientation);
        b->setGeometry(place);
        b->setPageStep(view);
        b->setRange(0, content - view);
        b->raise();
        b->show();
    };
    layOut(Qt::Horizontal, across, needed.width(), room.width(), QRect(0, room.height(), room.width(), extent));
    layOut(Qt::Vertical, down, needed.height(), room.height(), QRect(room.width(), 0, extent, room.height()));
    // A window grown again shows its controls where they were designed.
    scrollTo(QPoint(horizontal_ ? horizontal_->value() : 0, vertical_ ? vertical_->value() : 0));
    updating_ = false;
}

void ContentScroller::ensureVisible(QWidget *control)
{
    if (!control || control == window_ || !window_->isAncestorOf(control))
        return;
    const QRect view = viewport();
    const QRect rect(control->mapTo(window_, QPoint()), control->size());
    QPoint target = offset_;
    const auto follow = [](int start, int end, int viewEnd, int &value) {
        // Brings the start into view when the control is longer than the
        // view: a field's beginning and a label's first word matter most.
        if (end > viewEnd)
            value += std::min(end - viewEnd, start);
        else if (start < 0)
            value += start;
    };
    follow(rect.left(), rect.right() + 1, view.right() + 1, target.rx());
    follow(rect.top(), rect.bottom() + 1, view.bottom() + 1, target.ry());
    if (target == offset_)
        return;
    if (horizontal_ && !horizontal_->isHidden())
        horizontal_->setValue(target.x());
    if (vertical_ && !vertical_->isHidden())
        vertical_->setValue(target.y());
}

bool ContentScroller::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
            update();
            break;
        case QEvent::ChildAdded:
            if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()); isControl(w))
                w->installEventFilter(this);
            break;
        case QEvent::Wheel:
            // A turn of the wheel over the window's background scrolls it.
            if (vertical_ && !vertical_->isHidden()) {
                QCoreApplication::sendEvent(vertical_, event);
                return true;
            }
            break;
        default:
            break;
        }
    } else if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        // A control that grows, appears or goes may change what needs room.
        if (watched->parent() == window_ && isControl(qobject_cast<QWidget *>(watched)))
            update();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kel
