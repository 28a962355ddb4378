#pragma once

#include <QAccessibleWidget>

class QLineEdit;

namespace kel {

// What a screen reader is given for a single-line field: its name, its
// value, and its text with the caret, the selection and the attribute runs.
// The attribute run at any offset covers the whole text. Qt's own interface
// for a line edit answers each offset with an empty run that starts and
// ends at it, and Orca, which reads a field's value run by run, then drops
// the last character ("143,8" for 143,84).
class AccessibleLineEdit : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit AccessibleLineEdit(QLineEdit *edit);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;

    // Text
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // Editable text
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    QLineEdit *edit() const;
    // The text as the screen shows it: a password field's dots, never its
    // characters.
    QString shownText() const;
};

// Makes every single-line field of the program use that interface. Safe to
// call any number of times; the first call installs it for the whole run,
// so call it before a screen reader first asks about a field.
void installAccessibleLineEdits();

} // namespace kel
