#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <functional>

#include "toolkit/controlbase.h"

namespace kel {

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

} // namespace kel
