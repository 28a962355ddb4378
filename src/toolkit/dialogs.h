#pragma once

#include "common/failure.h" // errorBoxText

#include <QString>
#include <functional>

namespace kel {

// Every message box and error box of the program goes through these two
// functions, so a test can answer them instead of a person.
enum class BoxKind { Message, Error };

// Called instead of the real modal box when set. Receives the kind and the
// exact text the box would show (for errors: after the period rule).
using BoxHandler = std::function<void(BoxKind kind, const QString &text)>;

// Installs a handler (an empty one restores the real boxes) and returns the
// previous one.
BoxHandler setBoxHandler(BoxHandler handler);

// The modal message box: caption "Kelvora", no icon, word-wrapped text, one
// "OK" that Enter and Esc press. Returns when the box is closed.
void showMessage(const QString &text);

// The modal error box: caption "Kelvora", stop icon, one OK, the failure text
// after errorBoxText().
void showError(const QString &failureText);

// The caption of every box, and the application's title.
inline const QString applicationTitle = QStringLiteral("Kelvora");

} // namespace kel
