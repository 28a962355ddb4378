#pragma once

#include <QString>

class QWidget;

namespace kel {

// Has a screen reader read the text out now, wherever the focus is, as a
// notification of the window: for a change that shows away from the
// control in focus. Nothing changes on screen.
void announce(QWidget *window, const QString &text);
// The text last read out for the window (empty when none).
QString lastAnnouncement(const QWidget *window);

} // namespace kel
