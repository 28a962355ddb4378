#pragma once

#include <QRect>
#include <QString>
#include <QFont>
#include <QWidget>

class QCloseEvent;
class QPushButton;

namespace kel {

class FramePlacement;

// A top-level window of the program. It is created once, hidden, with its
// caption, designed screen position and outer size; Show and Hide move
// between windows and keep every control as the user left it.
class TForm : public QWidget {
    Q_OBJECT
public:
    TForm(const QString &caption, int left, int top, int width, int height);

    QString Caption() const { return windowTitle(); }

    // Makes the window visible and brings it to the front. When the window
    // was hidden, FormShow runs first; a failure inside it is shown in the
    // error box, the rest of FormShow is skipped and the window is shown all
    // the same, and the caller goes on.
    void Show();
    void Hide();
    bool Visible() const { return isVisible(); }

    // The designed frame: top-left corner and outer size.
    QRect designedFrame() const { return designed_; }

    // The main form ends the program when closed; others just hide.
    void setMainForm(bool isMain) { mainForm_ = isMain; }
    bool isMainForm() const { return mainForm_; }

    // The button that Enter in a field presses: the one that moves the
    // window on ("Počítat", "Další", "Pokračovat"), never "Zpět". A window
    // without one lets Enter do nothing.
    void setForwardButton(QPushButton *button) { forward_ = button; }
    QPushButton *forwardButton() const { return forward_; }
    // The control the window opens on when no input field is left focused:
    // by default the first input field of the tab order (an edit field, a
    // list or a check box); a window of buttons names its own.
    void setOpeningFocus(QWidget *control) { openingFocus_ = control; }
    // The first input field of the tab order that can take the focus now.
    QWidget *firstInputField() const;

protected:
    // Event handlers of the window; the defaults do nothing.
    virtual void FormShow() {}
    virtual void FormClose() {}

    // Gives the focus as the window opens; runs on every show.
    virtual void focusOnOpening();

    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placeOnScreen();
    void selectFocusedField();

    QRect designed_;
    bool mainForm_ = false;
    QPushButton *forward_ = nullptr;
    QWidget *openingFocus_ = nullptr;
    FramePlacement *placement_ = nullptr;
};

// The font of every window: "MS Sans Serif" 11 px where present, otherwise
// the system's sans-serif at 11 px.
QFont formFont();

} // namespace kel
