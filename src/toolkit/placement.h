#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <functional>

class QWidget;

namespace kel {

// Where a window of the designed outer frame goes in an available screen
// area: where it was designed when it fits, else moved just enough to lie
// inside, and made smaller only when it is larger than the area.
QRect fitFrame(const QRect &designed, const QRect &available);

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

} // namespace kel
