#pragma once

#include <QString>

class QComboBox;
class QWidget;

namespace kel {

// Has a screen reader read the text out now, wherever the focus is, as a
// notification of the window: for a change that shows away from the
// control in focus. Nothing changes on screen.
void announce(QWidget *window, const QString &text);
// The same, for a window that a dialog of its own has just left: the text
// is read out once the window is active again (at once if it is). A
// screen reader passes over what a window says while another one is
// active; the window that was in front is gone, but the window system
// gives this one the focus back a moment later.
void announceWhenActive(QWidget *window, const QString &text);
// Has a screen reader read a closed list's value whenever the list takes
// the focus and whenever its choice changes while it has it: through Qt
// 6.4's bridge a screen reader hears the list's label and role, never the
// item chosen, in the list or after the arrows change it.
void announceChoices(QComboBox *list);
// The text last read out for the window (empty when none).
QString lastAnnouncement(const QWidget *window);

} // namespace kel
