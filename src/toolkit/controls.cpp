#include "toolkit/controls.h"

#include "common/numbers.h"
#include "toolkit/accessibleedit.h"
#include "toolkit/fieldreads.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionButton>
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

void TLabel::describes(QWidget *field, const QString &name, const QString &description)
{
    installAccessibleLineEdits();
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
    // Before a screen reader can first ask about the field.
    installAccessibleLineEdits();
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

// ---------------------------------------------------------------- TGroupBox

TGroupBox::TGroupBox(QWidget *parent, int left, int top, int width, int height, const QString &caption)
    : TControl<QGroupBox>(caption, parent)
{
    setGeometry(left, top, width, height);
}

} // namespace kel
