#include "toolkit/controls.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVariant>

namespace kel {

// ---------------------------------------------------------------- TLabel

namespace {

// The layout was designed for a font narrower than most fallbacks. A caption
// that would not fit its designed room is condensed just enough to fit, so
// no text is cut off and no label runs into the field beside it.
template <typename Needed>
void condenseToFit(QWidget *w, int room, Needed needed)
{
    QFont f = w->font();
    if (f.stretch() == QFont::AnyStretch || f.stretch() == QFont::Unstretched) {
        if (needed() <= room)
            return; // the common case: nothing to change, nothing to set
    } else {
        f.setStretch(QFont::Unstretched);
        w->setFont(f);
    }
    for (int stretch = 98; stretch >= 70 && needed() > room; stretch -= 2) {
        f.setStretch(stretch);
        w->setFont(f);
    }
}

void condenseToFit(QWidget *w, int room)
{
    condenseToFit(w, room, [w] { return w->sizeHint().width(); });
}

// What a button's caption needs: the text and the style's padding, without
// the minimum width styles give every button whatever its text.
int buttonNeeds(QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.features = button->autoDefault() ? QStyleOptionButton::AutoDefaultButton : QStyleOptionButton::None;
    const QFontMetrics metrics = button->fontMetrics();
    const int padding =
        button->style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, metrics.height()), button).width();
    return metrics.horizontalAdvance(button->text()) + padding;
}

} // namespace

TLabel::TLabel(QWidget *parent, int left, int top, int width, int height, const QString &caption)
    : QLabel(caption, parent), room_(width)
{
    // Labels size themselves to their text within their designed room; a
    // label without a designed width (0) simply fits its text.
    setGeometry(left, top, width, height);
    fit();
}

void TLabel::fit()
{
    if (wordWrap())
        return;
    if (room_ > 0)
        condenseToFit(this, room_);
    adjustSize();
}

void TLabel::setCaption(const QString &caption)
{
    setText(caption);
    fit();
}

void TLabel::setTitleFont(int pixelHeight)
{
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(pixelHeight);
    setFont(f);
    fit();
}

void TLabel::describes(QWidget *field)
{
    setBuddy(field);
    QString name = text().trimmed();
    if (name.endsWith(u':'))
        name.chop(1);
    field->setAccessibleName(name);
}

// ---------------------------------------------------------------- TEdit

TEdit::TEdit(QWidget *parent, int left, int top, int width, int height, const QString &text)
    : QLineEdit(text, parent)
{
    setGeometry(left, top, width, height);
}

// ---------------------------------------------------------------- TButton

TButton::TButton(QWidget *parent, int left, int top, int width, int height, const QString &caption)
    : QPushButton(caption, parent)
{
    setGeometry(left, top, width, height);
    // Enter presses the focused button, as Space does.
    setAutoDefault(true);
    condenseToFit(this, width, [this] { return buttonNeeds(this); });
}

// ---------------------------------------------------------------- TCheckBox

TCheckBox::TCheckBox(QWidget *parent, int left, int top, int width, int height, const QString &caption)
    : QCheckBox(caption, parent)
{
    setGeometry(left, top, width, height);
    condenseToFit(this, width);
}

// ---------------------------------------------------------------- TComboBox

TComboBox::TComboBox(QWidget *parent, int left, int top, int width, int height, const QStringList &items,
                     int itemIndex, const QString &text)
    : QComboBox(parent)
{
    setEditable(true);
    // Qt's own completion keeps the old index and Return would add items;
    // the list rules are done by hand in textTyped().
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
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

QString TComboBox::Item(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return itemText(index);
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

// ---------------------------------------------------------------- TGroupBox

TGroupBox::TGroupBox(QWidget *parent, int left, int top, int width, int height, const QString &caption)
    : QGroupBox(caption, parent)
{
    setGeometry(left, top, width, height);
}

// ---------------------------------------------------------------- tab order

namespace {

// A container (a group box) takes no focus itself, and Qt ignores a tab-order
// link that names one; its own tab stops stand in for it.
const char *const firstStopProperty = "kelvoraFirstTabStop";
const char *const lastStopProperty = "kelvoraLastTabStop";

QWidget *stopProperty(QWidget *w, const char *name)
{
    QWidget *stop = qobject_cast<QWidget *>(w->property(name).value<QObject *>());
    return stop ? stop : w;
}

} // namespace

void tabOrder(std::initializer_list<QWidget *> controls)
{
    if (controls.size() == 0)
        return;
    QWidget *previous = nullptr;
    for (QWidget *w : controls) {
        if (previous)
            QWidget::setTabOrder(stopProperty(previous, lastStopProperty), stopProperty(w, firstStopProperty));
        previous = w;
    }
    QWidget *parent = (*controls.begin())->parentWidget();
    if (!parent)
        return;
    parent->setProperty(firstStopProperty,
                        QVariant::fromValue<QObject *>(stopProperty(*controls.begin(), firstStopProperty)));
    parent->setProperty(lastStopProperty, QVariant::fromValue<QObject *>(stopProperty(previous, lastStopProperty)));
}

QWidget *firstTabStop(QWidget *parent)
{
    QWidget *stop = stopProperty(parent, firstStopProperty);
    return stop == parent ? nullptr : stop;
}

} // namespace kel
