#include "toolkit/controls.h"

#include "common/numbers.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QColor>
#include <QCompleter>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProxyStyle>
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
#include <vector>

namespace kel {

// ---------------------------------------------------------------- field reads

namespace {

struct FieldRead {
    QPointer<QWidget> field;
    QString text;
};

// The reads of the handler that runs now, the latest last. A handler reads
// a few fields; the list is bounded anyway, should one read in a loop.
std::vector<FieldRead> &fieldReads()
{
    static std::vector<FieldRead> reads;
    return reads;
}
int handlerDepth = 0;
constexpr std::size_t maxReadsKept = 64;

void noteFieldRead(const QWidget *field, const QString &text)
{
    if (handlerDepth == 0)
        return;
    std::vector<FieldRead> &reads = fieldReads();
    if (reads.size() >= maxReadsKept)
        reads.erase(reads.begin());
    reads.push_back({const_cast<QWidget *>(field), text});
}

} // namespace

void startHandlerReads()
{
    // A handler inside another (a window's show inside a click) adds to the
    // reads of the one that runs it.
    if (handlerDepth++ == 0)
        fieldReads().clear();
}

void endHandlerReads()
{
    if (--handlerDepth == 0)
        fieldReads().clear();
}

void focusFailingField(const QString &failureText)
{
    // The conversion failures quote the text they could not convert first:
    // "'12.5' is not a valid floating point value". The latest field read
    // with that text is the one that failed.
    const std::vector<FieldRead> &reads = fieldReads();
    for (auto it = reads.rbegin(); it != reads.rend(); ++it) {
        if (!failureText.startsWith(u'\'' + it->text + QStringLiteral("' ")))
            continue;
        QWidget *field = it->field;
        if (!field || !field->window()->isVisible() || !field->isVisible() || !field->isEnabled())
            return;
        field->setFocus(Qt::OtherFocusReason);
        QLineEdit *edit = qobject_cast<QLineEdit *>(field);
        if (auto *list = qobject_cast<QComboBox *>(field))
            edit = list->lineEdit();
        if (edit)
            edit->selectAll();
        return;
    }
}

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

void TLabel::describes(QWidget *field, const QString &name, const QString &description)
{
    setBuddy(field);
    QString spoken = name;
    if (spoken.isEmpty()) {
        spoken = text().trimmed();
        if (spoken.endsWith(u':'))
            spoken.chop(1);
    }
    field->setAccessibleName(spoken);
    if (!description.isEmpty())
        field->setAccessibleDescription(description);
    // Orca reads a field by the label that names it rather than by the
    // field's own name (and a list has no other name there than its text);
    // other screen readers take the field's name. Both say the same.
    if (!name.isEmpty())
        setAccessibleName(spoken);
    if (auto *list = qobject_cast<QComboBox *>(field)) {
        if (QLineEdit *edit = list->lineEdit()) {
            edit->setAccessibleName(spoken);
            if (!description.isEmpty())
                edit->setAccessibleDescription(description);
        }
    }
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

QString TEdit::Text() const
{
    const QString current = text();
    noteFieldRead(this, current);
    return current;
}

void TEdit::keyPressEvent(QKeyEvent *event)
{
    // The keypad's decimal key types what its key cap shows on some layouts
    // and "." on others; in a number field it types the separator that the
    // number rules accept. Nothing else of the rules changes.
    const bool keypadDecimal = (event->modifiers() & Qt::KeypadModifier)
                               && (event->key() == Qt::Key_Period || event->key() == Qt::Key_Comma)
                               && event->text().size() == 1;
    const QString separator(decimalSeparator());
    if (numberField_ && keypadDecimal && event->text() != separator) {
        QKeyEvent typed(event->type(), separator == QStringLiteral(",") ? Qt::Key_Comma : Qt::Key_Period,
                        event->modifiers(), separator, event->isAutoRepeat(), event->count());
        QLineEdit::keyPressEvent(&typed);
        event->setAccepted(typed.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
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

// ---------------------------------------------------------------- TGroupBox

TGroupBox::TGroupBox(QWidget *parent, int left, int top, int width, int height, const QString &caption)
    : TControl<QGroupBox>(caption, parent)
{
    setGeometry(left, top, width, height);
}

// ---------------------------------------------------------------- announcements

namespace {

// An empty, unfocusable child of the window that a screen reader sees as a
// notification; showing it again has the text read out.
class Announcement : public QWidget {
public:
    explicit Announcement(QWidget *window) : QWidget(window)
    {
        setObjectName(QStringLiteral("kelvoraAnnouncement"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
        QWidget::hide();
    }
    QString text;
};

class AccessibleAnnouncement : public QAccessibleWidget {
public:
    explicit AccessibleAnnouncement(Announcement *w) : QAccessibleWidget(w, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const Announcement *>(widget())->text;
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *announcementInterface(const QString &, QObject *object)
{
    if (auto *announcement = dynamic_cast<Announcement *>(object))
        return new AccessibleAnnouncement(announcement);
    return nullptr;
}

Announcement *announcementOf(const QWidget *window)
{
    // Found by its name: the class has no meta-object of its own to find it by.
    return dynamic_cast<Announcement *>(
        window->findChild<QWidget *>(QStringLiteral("kelvoraAnnouncement"), Qt::FindDirectChildrenOnly));
}

} // namespace

void announce(QWidget *window, const QString &text)
{
    static const bool factory = [] {
        QAccessible::installFactory(announcementInterface);
        return true;
    }();
    Q_UNUSED(factory);
    Announcement *announcement = announcementOf(window);
    if (!announcement)
        announcement = new Announcement(window);
    announcement->QWidget::hide();
    announcement->text = text;
    announcement->QWidget::show();
}

QString lastAnnouncement(const QWidget *window)
{
    const Announcement *announcement = announcementOf(window);
    return announcement ? announcement->text : QString();
}

// ---------------------------------------------------------------- focus frame

namespace {

double relativeLuminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// The style's own focus frame is a light tint of the highlight over a grey
// frame; a darker frame of the highlight's hue, two pixels wide, is drawn
// over it.
class StrongFocusStyle : public QProxyStyle {
public:
    explicit StrongFocusStyle(const QString &base) : QProxyStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if ((element == PE_FrameLineEdit || (element == PE_Frame && qobject_cast<const QPlainTextEdit *>(widget)))
            && (option->state & State_HasFocus) && !qobject_cast<const QComboBox *>(widget ? widget->parentWidget() : nullptr))
            strongFrame(option->rect, option->palette, painter);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control == CC_ComboBox && (option->state & State_HasFocus))
            strongFrame(option->rect, option->palette, painter);
    }

private:
    static void strongFrame(const QRect &rect, const QPalette &palette, QPainter *painter)
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        QPen pen(focusFrameColour(palette));
        pen.setWidth(2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
};

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor focusFrameColour(const QPalette &palette)
{
    // The highlight's hue, darkened (or, on a dark background, lightened)
    // until it stands 7:1 from the window's background; the unfocused frame
    // lies between the two, a little way from the background, so it stays
    // well apart from it too.
    const QColor background = palette.color(QPalette::Window);
    const bool darkBackground = relativeLuminance(background) < 0.18;
    QColor colour = palette.color(QPalette::Highlight);
    for (int step = 0; step < 40 && contrastRatio(colour, background) < 7; ++step)
        colour = darkBackground ? colour.lighter(110) : colour.darker(110);
    if (contrastRatio(colour, background) < 7)
        colour = darkBackground ? QColor(Qt::white) : QColor(Qt::black);
    return colour;
}

void useStrongFocusFrames()
{
    if (dynamic_cast<StrongFocusStyle *>(QApplication::style()))
        return;
    QApplication::setStyle(new StrongFocusStyle(QApplication::style()->name()));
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
