#include "testsupport.h"
#include "toolkit/controls.h"

#include <QStyleOptionButton>
#include <QTest>
#include <functional>
#include <memory>

using namespace kel;
using namespace Qt::StringLiterals;

namespace {

enum class Kind { Label, Button, CheckBox };

// What a caption needs at a given font, measured the way the control itself
// measures it: a label or a check box by its size hint, a button by its text
// and the style's padding (a button's size hint has a minimum width of its
// own that says nothing about the text).
int needs(QWidget *control, Kind kind)
{
    if (kind != Kind::Button)
        return control->sizeHint().width();
    auto *button = static_cast<QPushButton *>(control);
    QStyleOptionButton option;
    option.initFrom(button);
    option.features = QStyleOptionButton::AutoDefaultButton;
    const QFontMetrics metrics = button->fontMetrics();
    return metrics.horizontalAdvance(button->text())
           + button->style()
                 ->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, metrics.height()), button)
                 .width();
}

QWidget *make(Kind kind, QWidget *parent, int room, const QString &caption)
{
    switch (kind) {
    case Kind::Label: return new TLabel(parent, 0, 0, room, 13, caption);
    case Kind::Button: return new TButton(parent, 0, 0, room, 25, caption);
    case Kind::CheckBox: return new TCheckBox(parent, 0, 0, room, 17, caption);
    }
    return nullptr;
}

// What the caption needs at the given stretch (0: the plain font).
int needsAt(Kind kind, const QString &caption, int stretch)
{
    QWidget parent;
    QWidget *control = make(kind, &parent, 10000, caption);
    if (stretch) {
        QFont f = control->font();
        f.setStretch(stretch);
        control->setFont(f);
    }
    return needs(control, kind);
}

} // namespace

class TestControls : public QObject {
    Q_OBJECT

private slots:
    // A caption too wide for its room is condensed to the widest stretch
    // (in steps of 2%, down to 70%) at which it fits; one that fits keeps
    // the plain font. Short captions are where whole-pixel glyph widths
    // make the narrowing least proportional to the stretch.
    void aCaptionGetsTheWidestStretchThatFits_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("lacking"); // pixels the room lacks at the plain font
        const QString captions[] = {u"ha"_s, u"Kontejner "_s, u"Dřevní hmota"_s,
                                    u"Prosím vyberte modul, který se má počítat"_s};
        const std::pair<Kind, const char *> kinds[] = {
            {Kind::Label, "label"}, {Kind::Button, "button"}, {Kind::CheckBox, "check box"}};
        for (const auto &[kind, kindName] : kinds)
            for (const QString &caption : captions)
                for (int lacking : {0, 1, 2, 5, 12})
                    QTest::addRow("%s '%s' %d px short", kindName, qPrintable(caption), lacking)
                        << kind << caption << lacking;
    }
    void aCaptionGetsTheWidestStretchThatFits()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, caption);
        QFETCH(int, lacking);
        const int room = needsAt(kind, caption, 0) - lacking;

        QWidget parent;
        QWidget *control = make(kind, &parent, room, caption);
        const int stretch = control->font().stretch();
        if (lacking == 0) {
            QVERIFY2(stretch == QFont::AnyStretch || stretch == QFont::Unstretched, qPrintable(QString::number(stretch)));
            return;
        }
        QVERIFY2(stretch >= 70 && stretch <= 98 && stretch % 2 == 0, qPrintable(QString::number(stretch)));
        if (stretch > 70)
            QVERIFY2(needs(control, kind) <= room, qPrintable(u"needs %1, room %2"_s.arg(needs(control, kind)).arg(room)));
        if (stretch < 98)
            QVERIFY2(needsAt(kind, caption, stretch + 2) > room,
                     qPrintable(u"%1% would fit as well"_s.arg(stretch + 2)));
    }

    // A new caption or a new font is fitted again from the plain font: a
    // short caption after a long one is not left condensed, and the title
    // font is condensed only as far as it must be.
    void aLabelIsFittedAfreshOnEveryChange()
    {
        QWidget parent;
        const QString longCaption = u"Prosím vyberte modul, který se má počítat"_s;
        const int room = needsAt(Kind::Label, longCaption, 0) - 12;
        auto *label = new TLabel(&parent, 0, 0, room, 13, longCaption);
        QVERIFY(label->font().stretch() < 100 && label->font().stretch() > 0);

        label->setCaption(u"ha"_s);
        QVERIFY(label->font().stretch() == QFont::AnyStretch || label->font().stretch() == QFont::Unstretched);
        QCOMPARE(label->width(), needsAt(Kind::Label, u"ha"_s, 0));

        label->setCaption(longCaption);
        const int condensed = label->font().stretch();
        QVERIFY(condensed < 100 && condensed > 0);
        QCOMPARE(label->Caption(), longCaption);
        QVERIFY(label->width() <= room);
    }

    // The list's rules are its own: Qt's completion (which keeps the old
    // index) has no part in them.
    void aListHasNoCompleter()
    {
        QWidget parent;
        auto *list = new TComboBox(&parent, 0, 0, 145, 21, {u"14"_s, u"18"_s, u"Jiný objem"_s}, 0);
        QVERIFY(list->isEditable());
        QCOMPARE(list->completer(), nullptr);
        QCOMPARE(list->lineEdit()->completer(), nullptr);
        QCOMPARE(list->lineEdit()->text(), u"14"_s);
    }
};

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
