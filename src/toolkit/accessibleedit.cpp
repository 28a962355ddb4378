/*
 * Answers a screen reader's questions from the live field on each call, keeping no copy of its
 * text, caret or selection. Reads of the text and measurements of characters start from
 * shownText(), so offsets count positions in what is displayed. Changes go to the field itself,
 * and those that alter the text first check that it is not read-only. Qt obtains these objects
 * through the factory at the end, once installAccessibleLineEdits() has registered it.
 */
#include "toolkit/accessibleedit.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <algorithm>

namespace kel {

AccessibleLineEdit::AccessibleLineEdit(QLineEdit *edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

QLineEdit *AccessibleLineEdit::edit() const { return static_cast<QLineEdit *>(widget()); }

// With the NoEcho mode the displayed text is empty, so characterCount() gives 0 and
// characterRect() an empty rectangle.
QString AccessibleLineEdit::shownText() const
{
    return edit()->echoMode() == QLineEdit::Normal ? edit()->text() : edit()->displayText();
}

void *AccessibleLineEdit::interface_cast(QAccessible::InterfaceType type)
{
    // Each base has its own address within the object, and the caller turns the void pointer
    // straight back into the interface it asked for, so the cast to that base must come first.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State AccessibleLineEdit::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    if (edit()->isReadOnly())
        s.readOnly = true;
    else
        s.editable = true;
    if (edit()->echoMode() != QLineEdit::Normal)
        s.passwordEdit = true;
    s.selectableText = true;
    return s;
}

QString AccessibleLineEdit::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return shownText();
    QString s = QAccessibleWidget::text(t);
    // A description set on the field wins; the placeholder only fills the gap.
    if (s.isEmpty() && t == QAccessible::Description)
        s = edit()->placeholderText();
    return s;
}

void AccessibleLineEdit::setText(QAccessible::Text t, const QString &text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    // Read-only stops the user's typing, not calls from the program, so this check and those in
    // the editing methods below have to be made here.
    if (!edit()->isReadOnly())
        edit()->setText(text);
}

void AccessibleLineEdit::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // A field has at most one selection, at index 0; any other index leaves both offsets 0. The
    // end is exclusive: "43" selected in "143,84" gives 1 and 3.
    if (selectionIndex != 0 || !edit()->hasSelectedText())
        return;
    *startOffset = edit()->selectionStart();
    *endOffset = edit()->selectionEnd();
}

int AccessibleLineEdit::selectionCount() const { return edit()->hasSelectedText() ? 1 : 0; }

void AccessibleLineEdit::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void AccessibleLineEdit::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        edit()->deselect();
}

void AccessibleLineEdit::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    // The field takes a start and a length: 2 to 5 becomes length 3.
    edit()->setSelection(startOffset, endOffset - startOffset);
}

int AccessibleLineEdit::cursorPosition() const { return edit()->cursorPosition(); }

void AccessibleLineEdit::setCursorPosition(int position) { edit()->setCursorPosition(position); }

QString AccessibleLineEdit::text(int startOffset, int endOffset) const
{
    const QString all = shownText();
    // A negative end means the end of the text. It is settled first because the clamp needs an
    // upper bound of at least 0. In "143,84", 2 to -1 gives "3,84", and 5 to 3 gives an empty
    // text.
    if (endOffset < 0 || endOffset > all.size())
        endOffset = all.size();
    startOffset = std::clamp(startOffset, 0, endOffset);
    return all.mid(startOffset, endOffset - startOffset);
}

int AccessibleLineEdit::characterCount() const { return shownText().size(); }

QRect AccessibleLineEdit::characterRect(int offset) const
{
    // Measured from the caret, whose place the field tells, so that a text
    // scrolled in a narrow field comes out where it is drawn.
    const QString all = shownText();
    if (offset < 0 || offset >= all.size())
        return {};
    const QFontMetrics metrics = edit()->fontMetrics();
    const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int caretAt = edit()->cursorPosition();
    // With the caret at 4 in "143,84", offset 1 lies left of it by the width of "43," and offset 5
    // lies right of it by the width of "8".
    int x = caret.center().x();
    if (offset >= caretAt)
        x += metrics.horizontalAdvance(all.mid(caretAt, offset - caretAt));
    else
        x -= metrics.horizontalAdvance(all.mid(offset, caretAt - offset));
    const QRect local(x, caret.top(), metrics.horizontalAdvance(all.at(offset)), caret.height());
    return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
}

int AccessibleLineEdit::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = edit()->mapFromGlobal(point);
    // Checked first, since cursorPositionAt() gives a position even for a point outside the field.
    if (!edit()->rect().contains(local))
        return -1;
    return edit()->cursorPositionAt(local);
}

void AccessibleLineEdit::scrollToSubstring(int startIndex, int endIndex)
{
    // A field scrolls to show its caret, and no other way.
    edit()->setCursorPosition(endIndex);
    // The start comes last so that it is in view even when the whole range does not fit; the caret
    // stays there.
    edit()->setCursorPosition(startIndex);
}

QString AccessibleLineEdit::attributes(int offset, int *startOffset, int *endOffset) const
{
    // A field has one font and one colour throughout: one run, with no
    // attributes of its own, from the first character to the end.
    const int count = characterCount();
    // An offset equal to the count, where the caret stands after the last character, still gets
    // the whole run. Beyond that the run is empty at the nearest end: 9 in "143,84" gives 6 and 6.
    if (count == 0 || offset < 0 || offset > count) {
        *startOffset = *endOffset = std::clamp(offset, 0, count);
        return {};
    }
    *startOffset = 0;
    *endOffset = count;
    return {};
}

void AccessibleLineEdit::deleteText(int startOffset, int endOffset)
{
    if (edit()->isReadOnly())
        return;
    edit()->setSelection(startOffset, endOffset - startOffset);
    edit()->del();
}

void AccessibleLineEdit::insertText(int offset, const QString &text)
{
    if (edit()->isReadOnly())
        return;
    // Moving the caret also drops any selection, which insert() would otherwise replace.
    edit()->setCursorPosition(offset);
    edit()->insert(text);
}

void AccessibleLineEdit::replaceText(int startOffset, int endOffset, const QString &text)
{
    if (edit()->isReadOnly())
        return;
    edit()->setSelection(startOffset, endOffset - startOffset);
    edit()->insert(text);
}

namespace {

QAccessibleInterface *lineEditInterface(const QString &, QObject *object)
{
    // The cast also accepts derived classes such as TEdit; null leaves the object to Qt's other
    // factories.
    auto *edit = qobject_cast<QLineEdit *>(object);
    // A spin box reads its own field as part of itself.
    if (!edit || edit->objectName() == QLatin1String("qt_spinbox_lineedit"))
        return nullptr;
    return new AccessibleLineEdit(edit);
}

} // namespace

void installAccessibleLineEdits()
{
    // The static's initialiser runs once, so each TEdit and each TLabel::describes() can call this
    // without registering the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(lineEditInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace kel
