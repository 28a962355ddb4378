#pragma once

#include <QColor>
#include <QPalette>

namespace kel {

// Draws the focus frame of edit fields, lists and the log strong enough to
// tell from an unfocused frame (a contrast of at least 3:1), over the
// application's own style. The application object sets it up.
void useStrongFocusFrames();
// The colour of that frame in this palette.
QColor focusFrameColour(const QPalette &palette);
// The contrast ratio of two colours, 1 to 21, as accessibility guidelines
// measure it.
double contrastRatio(const QColor &a, const QColor &b);

} // namespace kel
