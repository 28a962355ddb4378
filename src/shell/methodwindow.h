#pragma once

// The desktop program's part of "O programu a metodice": which section a
// window opens at, and the F1 action. The text is kelvora_method's and the
// window the toolkit's; both are included here for this header's users.
#include "method/methoddocument.h"
#include "toolkit/methodview.h"

#include <QString>

class QAction;
class QWidget;

namespace kel {

// The anchor of the document's section on the module of this window (the
// empty text for the main window and any other): the window opens there.
QString methodSection(const QWidget *window);

// Shows the window "O programu a metodice" over the active window, at the
// section of that window, with the document built now (so in the decimal
// separator in force), modal like the boxes, and returns when it is closed
// (Esc or "Zavřít"); or hands the document to the installed handler.
void showMethodWindow();

// The one action that opens the window: F1 in every window of the program,
// each one joining as it is first shown, so a window never shown does not
// list it. Owned by owner; the shortcut goes when it does.
QAction *createMethodAction(QWidget *owner);

} // namespace kel
