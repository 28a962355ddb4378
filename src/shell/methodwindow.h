#pragma once

#include <QString>
#include <functional>

class QAction;
class QWidget;

namespace kel {

inline const QString methodWindowTitle = QStringLiteral("O programu a metodice");

// The window's text as HTML: the version, each module's formula in words,
// every coefficient with its value and unit, how figures are shown and what
// the saved files hold. Every figure is read from the model's constants and
// written in the number format with the decimal separator in force now, so
// it is built afresh each time the window opens.
QString methodDocument();

// The anchor of the document's section on the module of this window (the
// empty text for the main window and any other): the window opens there.
QString methodSection(const QWidget *window);

// Shows the window "O programu a metodice" over the active window, modal
// like the boxes, and returns when it is closed (Esc or "Zavřít").
void showMethodWindow();

// The seam: called instead of the real window with the document it would
// show. Installs the handler (an empty one restores the window) and returns
// the previous one.
using MethodWindowHandler = std::function<void(const QString &document)>;
MethodWindowHandler setMethodWindowHandler(MethodWindowHandler handler);

// The one action that opens the window: F1 in every window of the program,
// each one joining as it is first shown, so a window never shown does not
// list it. Owned by owner; the shortcut goes when it does.
QAction *createMethodAction(QWidget *owner);

} // namespace kel
