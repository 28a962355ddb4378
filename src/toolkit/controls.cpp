#include "toolkit/controls.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kel {

// ---------------------------------------------------------------- TLabel

namespace {

// The layout was designed for a font narrower than most fallbacks. A caption
// that would not fit its designed room is condensed just enough to fit, so
// no text is cut off and no label runs into the field beside it: the widest
// stretch, in steps of 2% down to 70%, at which it fits.
//
// Giving a control a font re-polishes it and lays its text out again, so
// the stretches are tried on the text alone, with the font metrics of each
// stretch: only the text narrows (a button's padding or a check box's
// indicator stays). The first stretch tried is worked out from the plain
// width, so a caption tries one or two stretches, each a font some caption
// keeps. The control gets its font once, and the fit is checked once on the
// control itself; should the control need more than its text measured, the
// caption goes down further there.
constexpr int narrowestStretch = 70;
constexpr int widestStretch = 98;
constexpr int stretchStep = 2;

template <typename Needed, typename TextNeeds>
void condenseToFit(QWidget *w, int room, Needed needed, TextNeeds textNeeds)
{
    QFont f = w->font();
    if (f.stretch() != QFont::AnyStretch && f.stretch() != QFont::Unstretched) {
        // Fitted before (a new caption or font): start again from plain.
        f.setStretch(QFont::Unstretched);
        w->setFont(f);
    }
    const int plainNeed = needed();
    if (plainNeed <= room)
        return; // the common case: nothing to change, nothing to set

    const int plainText = textNeeds(QFontMetrics(f));
    const int fixedPart = plainNeed - plainText;
    const auto fitsAt = [&](int stretch) {
        QFont condensed = f;
        condensed.setStretch(stretch);
        return fixedPart + textNeeds(QFontMetrics(condensed)) <= room;
    };

    int stretch = narrowestStretch;
    if (plainText > 0) {
        const double fitting = 100.0 * (room - fixedPart) / plainText;
        stretch = static_cast<int>(std::floor(fitting / stretchStep)) * stretchStep;
        stretch = std::clamp(stretch, narrowestStretch, widestStretch);
    }
    if (fitsAt(stretch)) {
        // Glyph widths are whole pixels: a wider stretch may fit as well.
        while (stretch < widestStretch && fitsAt(stretch + stretchStep))
            stretch += stretchStep;
    } else {
        while (stretch > narrowestStretch && !fitsAt(stretch - stretchStep))
            stretch -= stretchStep;
        stretch = std::max(stretch - stretchStep, narrowestStretch);
    }

    for (;;) {
        f.setStretch(stretch);
        w->setFont(f);
        if (stretch <= narrowestStretch || needed() <= room)
            return;
        stretch -= stretchStep;
    }
}

// What a label or a check box needs for its text, measured as they measure
// it for their size hint.
int textBlockNeeds(const QFontMetrics &metrics, const QString &text, int flags)
{
    return metrics.boundingRect(0, 0, 2000, 2000, flags, text).width();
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
    : TControl<QLabel>(caption, parent), room_(width)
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
        condenseToFit(
            this, room_, [this] { return sizeHint().width(); },
            [this](const QFontMetrics &m) { return textBlockNeeds(m, text(), Qt::AlignLeft); });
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
    : TControl<QLineEdit>(parent)
{
    // Qt cuts a text at 32767 characters without a word; the toolkit's edit
    // takes any length. Set before the text, which would be cut too.
    setMaxLength(std::numeric_limits<int>::max());
    setText(text);
    setGeometry(left, top, width, height);
}

// ---------------------------------------------------------------- TButton

TButton::TButton(QWidget *parent, int left, int top, int width, int height, const QString &caption)
    : TControl<QPushButton>(caption, parent)
{
    setGeometry(left, top, width, height);
    // Enter presses the focused button, as Space does.
    setAutoDefault(true);
    condenseToFit(
        this, width, [this] { return buttonNeeds(this); },
        [this](const QFontMetrics &m) { return m.horizontalAdvance(text()); });
}

// ---------------------------------------------------------------- TCheckBox

TCheckBox::TCheckBox(QWidget *parent, int left, int top, int width, int height, const QString &caption)
    : TControl<QCheckBox>(caption, parent)
{
    setGeometry(left, top, width, height);
    condenseToFit(
        this, width, [this] { return sizeHint().width(); },
        [this](const QFontMetrics &m) { return textBlockNeeds(m, text(), Qt::TextShowMnemonic); });
}

// ---------------------------------------------------------------- TComboBox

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
    : TControl<QGroupBox>(caption, parent)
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
