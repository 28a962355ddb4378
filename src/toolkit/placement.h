#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <functional>

class QScrollBar;
class QWidget;

namespace kel {

// Where a window of the designed outer frame goes in an available screen
// area: where it was designed when it fits, else moved just enough to lie
// inside, and made smaller only when it is larger than the area.
QRect fitFrame(const QRect &designed, const QRect &available);

// The outer frame of a window whose client area was designed at this size:
// centred in the available area, the frame included, and cut down to the
// area where it is larger.
QRect centredFrame(const QSize &client, const QMargins &margins, const QRect &available);

// The available area of the screen a frame mostly lies on (the primary
// screen when it lies on none).
QRect availableAreaFor(const QRect &frame);

// Keeps a top-level window at the outer frame it should have. A window
// manager frames a window only after it is shown, so the frame's margins
// (caption, borders) are known late; until the window is first hidden, every
// change of those margins places the window again. wanted gives the outer
// frame for the margins known at the time; with resize, the client area is
// sized so that the outer size is the wanted one, else the window keeps its
// size and is only moved, and moved again when its size changes (a box
// lays itself out once more when it is shown).
class FramePlacement : public QObject {
public:
    using Wanted = std::function<QRect(const QMargins &margins)>;
    FramePlacement(QWidget *window, Wanted wanted, bool resize);

    // Places the window now, for the margins known now; while the window is
    // shown, later margins follow.
    void place();
    // Places it again if the margins (or, for a window that is only moved,
    // its size) changed since: some window systems know them right after
    // show(), without an event.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMargins margins() const;

    QWidget *window_;
    Wanted wanted_;
    bool resize_;
    bool following_ = false;
    QMargins placedFor_;
    QSize placedSize_;
    // Looks at the margins a while after each placing: a window manager
    // may report them with no event to the window at all, and on a busy
    // machine after the last paint and activation.
    QTimer settle_;
    int quietTicks_ = 0;
};

// Opens a window of its own layout (a main window, a dialog) at its
// designed client size where the screen it opens on has room for that and
// its frame, else as large as the room allows, centred there; the frame is
// followed once the window system knows it. Called before the window is
// first shown; its later shows keep where the user left it.
void fitToScreen(QWidget *window, const QSize &designedClient);

// Keeps every control of a window of fixed layout within reach when the
// window is smaller than its controls need (a small screen at a large
// scale): scroll bars then appear along the right and bottom edges, and a
// control that takes the focus is scrolled into view. The bars are made the
// first time they are needed and shown only while they are; at the designed
// size nothing changes.
class ContentScroller : public QObject {
    Q_OBJECT
public:
    explicit ContentScroller(QWidget *window);

    // Scrolls so that the control (any widget inside the window) lies in
    // the part of the window in view, as far as the window's size allows.
    void ensureVisible(QWidget *control);
    // The part of the window that shows the controls: the client area less
    // the bars in view.
    QRect viewport() const;
    // How far the controls are scrolled from their designed places.
    QPoint offset() const { return offset_; }

    // Lays the bars out again for the window's size and its controls.
    void update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QScrollBar *bar(Qt::Orientation orientation);
    bool isControl(const QWidget *child) const;
    void scrollTo(const QPoint &offset);
    void watchChildren();

    QWidget *window_;
    QScrollBar *horizontal_ = nullptr;
    QScrollBar *vertical_ = nullptr;
    QPoint offset_;
    bool updating_ = false;
};

} // namespace kel
