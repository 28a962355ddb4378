#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include "toolkit/application.h"
#include "toolkit/controlbase.h"
#include "toolkit/memo.h"
#include "toolkit/savedialog.h"

// A window's form takes its controls and the helpers that go with them
// (focus, tab order, announcements) from this one header.
#include "toolkit/announce.h"
#include "toolkit/combobox.h"
#include "toolkit/focusframe.h"
#include "toolkit/shown.h"
#include "toolkit/taborder.h"

namespace kel {

// Every control is placed at its designed position and size inside its
// parent (a form or a group box), as in the window tables.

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

class TGroupBox : public TControl<QGroupBox> {
    Q_OBJECT
public:
    TGroupBox(QWidget *parent, int left, int top, int width, int height, const QString &caption);
};

} // namespace kel
