#include "toolkit/combobox.h"

#include "toolkit/application.h"
#include "toolkit/fieldreads.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <limits>

namespace kel {

namespace {

QCompleter *standInCompleter()
{
    static QPointer<QCompleter> standIn;
    if (!standIn)
        standIn = new QCompleter(QCoreApplication::instance());
    return standIn;
}

} // namespace

TComboBox::TComboBox(QWidget *parent, int left, int top, int width, int height, const QStringList &items,
                     int itemIndex, const QString &text)
    : TControl<QComboBox>(parent)
{
    // Qt's own completion keeps the old index and Return would add items;
    // the list rules are done by hand in textTyped(). Qt gives a new line
    // edit a completer of its own unless it has one already: lending it the
    // stand-in below, which setCompleter(nullptr) takes off again, keeps a
    // completer from being made only to be thrown away. (setEditable would
    // also set up the popup list at once; it is set up for an editable list
    // when it first opens.)
    auto *edit = new QLineEdit(this);
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setPalette(palette());
    edit->setCompleter(standInCompleter());
    setLineEdit(edit);
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    addItems(items);
    setGeometry(left, top, width, height);
    {
        const QSignalBlocker block(this);
        setCurrentIndex(itemIndex);
        if (itemIndex < 0)
            setEditText(text);
    }
    connect(lineEdit(), &QLineEdit::textEdited, this, &TComboBox::textTyped);
    connect(this, &QComboBox::activated, this, &TComboBox::picked);
}

void TComboBox::setItemIndex(int index)
{
    const QSignalBlocker block(this);
    const QSignalBlocker blockEdit(lineEdit());
    if (index < 0 || index >= count()) {
        if (currentIndex() >= 0)
            setCurrentIndex(-1); // empties the text; typed text stays otherwise
        return;
    }
    setCurrentIndex(index);
}

QString TComboBox::Text() const
{
    const QString current = currentText();
    noteFieldRead(this, current);
    return current;
}

QString TComboBox::Item(int index) const
{
    const QString item = index < 0 || index >= count() ? QString() : itemText(index);
    noteFieldRead(this, item);
    return item;
}

void TComboBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Neither inserts nor re-picks: the choice is made by typing or picking.
        event->ignore();
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Completing after a deletion would put back what the user removed.
        completeNext_ = false;
        break;
    default:
        completeNext_ = true;
        break;
    }
    QComboBox::keyPressEvent(event);
}

void TComboBox::textTyped(const QString &typed)
{
    const bool complete = completeNext_;
    completeNext_ = true;

    int found = -1;
    if (!typed.isEmpty()) {
        for (int i = 0; i < count(); ++i) {
            const QString item = itemText(i);
            const bool match = complete ? item.startsWith(typed, Qt::CaseInsensitive)
                                        : item.compare(typed, Qt::CaseInsensitive) == 0;
            if (match) {
                found = i;
                break;
            }
        }
    }

    {
        const QSignalBlocker block(this);
        const QSignalBlocker blockEdit(lineEdit());
        QLineEdit *edit = lineEdit();
        if (found >= 0 && complete) {
            const QString item = itemText(found);
            setCurrentIndex(found);
            edit->setText(item);
            edit->setSelection(static_cast<int>(item.size()), -static_cast<int>(item.size() - typed.size()));
        } else if (found >= 0) {
            const int cursor = edit->cursorPosition();
            setCurrentIndex(found);
            edit->setText(typed);
            edit->setCursorPosition(cursor);
        } else {
            const int cursor = edit->cursorPosition();
            setCurrentIndex(-1);
            edit->setText(typed);
            edit->setCursorPosition(cursor);
        }
    }
    runChange();
}

void TComboBox::picked(int) { runChange(); }

void TComboBox::runChange()
{
    if (changeHandler_)
        runHandler(changeHandler_);
}

} // namespace kel
