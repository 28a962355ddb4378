#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <functional>
#include <initializer_list>

#include "toolkit/application.h"
#include "toolkit/memo.h"
#include "toolkit/savedialog.h"

namespace kel {

// Every control is placed at its designed position and size inside its
// parent (a form or a group box), as in the window tables.

// What every control answers to, in the words the windows use: Show and
// Hide within its window, and whether it is shown there (independent of
// whether the window itself is in view).
template <class Widget>
class TControl : public Widget {
public:
    using Widget::Widget;
    void Show() { Widget::show(); }
    void Hide() { Widget::hide(); }
    bool Visible() const { return !Widget::isHidden(); }
};

class TLabel : public TControl<QLabel> {
    Q_OBJECT
public:
    // The label fits its text within its designed width (condensing the
    // font if it must); width 0: it fits its text at any width.
    TLabel(QWidget *parent, int left, int top, int width, int height, const QString &caption);
    QString Caption() const { return text(); }
    void setCaption(const QString &caption);
    // The bold title style of the windows: bold at the given pixel height.
    void setTitleFont(int pixelHeight);
    // Makes this label the name of the field beside it, for screen readers
    // (and for its mnemonic, should it get one). The spoken name is the
    // caption, or the given name where the caption alone does not say what
    // the field holds and in which unit ("Zahrady [ha]"); the description
    // is read after it (a recommended range, what a group means).
    void describes(QWidget *field, const QString &name = {}, const QString &description = {});

private:
    void fit();
    int room_ = 0;
};

class TEdit : public TControl<QLineEdit> {
    Q_OBJECT
public:
    TEdit(QWidget *parent, int left, int top, int width, int height, const QString &text = {});
    // The text as a handler reads it; the read is noted, so that after a
    // failed conversion the focus can go back to this field.
    QString Text() const;
    void setText(const QString &text) { QLineEdit::setText(text); }

    // A number field (the default) types the locale's decimal separator
    // for the keypad's decimal key, whatever the key itself would type; a
    // field of plain text keeps the key's own character.
    void setNumberField(bool number) { numberField_ = number; }
    bool isNumberField() const { return numberField_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool numberField_ = true;
};

class TButton : public TControl<QPushButton> {
    Q_OBJECT
public:
    TButton(QWidget *parent, int left, int top, int width, int height, const QString &caption);

    // Connects the click to a handler method of the form; a failure that
    // escapes the handler is shown in the error box.
    template <typename Form>
    void onClick(Form *form, void (Form::*handler)())
    {
        connect(this, &QPushButton::clicked, form, [form, handler] { runHandler([&] { (form->*handler)(); }); });
    }
};

class TCheckBox : public TControl<QCheckBox> {
    Q_OBJECT
public:
    TCheckBox(QWidget *parent, int left, int top, int width, int height, const QString &caption);
    bool Checked() const { return isChecked(); }
    void setChecked(bool checked) { QCheckBox::setChecked(checked); }
};

// A drop-down list whose text can also be typed. Typing the beginning of an
// item (case ignored) completes the text to that item and chooses it; other
// text leaves no item chosen (index -1). A pick and every change of the text
// run the change handler once.
class TComboBox : public TControl<QComboBox> {
    Q_OBJECT
public:
    // itemIndex -1 with a text shows that text with no item chosen.
    TComboBox(QWidget *parent, int left, int top, int width, int height, const QStringList &items,
              int itemIndex, const QString &text = {});

    int ItemIndex() const { return currentIndex(); }
    // Set by program: runs no handler; -1 empties the text only when an item
    // was chosen.
    void setItemIndex(int index);
    // Both reads are noted, as a field's are (TEdit::Text).
    QString Text() const;
    // The text of the item at index; the empty text for -1 (and any index
    // outside the list).
    QString Item(int index) const;

    template <typename Form>
    void onChange(Form *form, void (Form::*handler)())
    {
        changeHandler_ = [form, handler] { (form->*handler)(); };
        changeContext_ = form;
    }

private:
    void textTyped(const QString &typed);
    void picked(int index);
    void runChange();

    std::function<void()> changeHandler_;
    QObject *changeContext_ = nullptr;
    bool completeNext_ = true;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class TGroupBox : public TControl<QGroupBox> {
    Q_OBJECT
public:
    TGroupBox(QWidget *parent, int left, int top, int width, int height, const QString &caption);
};

// Has a screen reader read the text out now, wherever the focus is, as a
// notification of the window: for a change that shows away from the
// control in focus. Nothing changes on screen.
void announce(QWidget *window, const QString &text);
// The text last read out for the window (empty when none).
QString lastAnnouncement(const QWidget *window);

// Draws the focus frame of edit fields, lists and the log strong enough to
// tell from an unfocused frame (a contrast of at least 3:1), over the
// application's own style. The application object sets it up.
void useStrongFocusFrames();
// The colour of that frame in this palette.
QColor focusFrameColour(const QPalette &palette);
// The contrast ratio of two colours, 1 to 21, as accessibility guidelines
// measure it.
double contrastRatio(const QColor &a, const QColor &b);

// Chains the tab order of sibling controls, given in their tab index order.
// A group box in the list stands for its own chain, set up before it.
void tabOrder(std::initializer_list<QWidget *> controls);
// The first tab stop set up by tabOrder for the children of parent.
QWidget *firstTabStop(QWidget *parent);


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
