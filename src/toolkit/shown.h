#pragma once

#include <QWidget>
#include <initializer_list>

namespace kel {

// Whether a control is shown within its window (independent of whether the
// window itself is in view).
inline bool shownInWindow(const QWidget *control) { return !control->isHidden(); }

// Shows or hides a group of controls together.
inline void setShown(std::initializer_list<QWidget *> controls, bool shown)
{
    for (QWidget *control : controls)
        control->setVisible(shown);
}

} // namespace kel
