/*
 * Drives the two container windows with simulated clicks and keys and checks what they show, store
 * and log. The path runs from the main window Form3 to Form6, where kinds and volumes are chosen,
 * and on to Form9, where pickups and tonnes are entered; the results end as lines in the main
 * window's memo. Form6 hands the volumes over as text in containerTypeValues, and
 * containerCountValues holds the numbers used in the count. Each test function, and each data row,
 * begins with a new session and the main window shown; message boxes are read back from that
 * session.
 */
#include "testsupport.h"

#include "common/numbers.h"
#include "containers/form6.h"
#include "containers/form9.h"
#include "shell/form3.h"
#include "shell/windowset.h"

#include <QApplication>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using kel::Form3;
using kel::Form6;
using kel::Form9;

namespace {

void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

// A check box wider than its text is missed by a click in its middle.
void tick(kel::TCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, box->height() / 2)); }

// Replaces the text of a list as a user would: select it all and type.
void typeIntoList(kel::TComboBox *list, const QString &text)
{
    list->setFocus();
    list->lineEdit()->selectAll();
    // The keys arrive one by one, so the list's completion runs as it does for a user: "1" ends as
    // "14", while "18" ends as "18". Text that matches no item stays in the field and leaves the
    // list without a chosen item.
    QTest::keyClicks(list, text);
}

// The count window writes its results to the main window's memo, so they are read there even while
// Form9 is the window in front.
QStringList logLines() { return Form3->Memo1->Lines(); }

} // namespace

class TstContainersWindows : public QObject {
    Q_OBJECT

private slots:
    // QTest calls init() and cleanup() around each test function, and around each row of a
    // function with data.
    void init();
    void cleanup();

    void typeWindowStartsAsDesigned();
    void countWindowStartsAsDesigned();
    void tabOrder_data();
    void tabOrder();
    void ownValueFieldsFollowTheLists_data();
    void ownValueFieldsFollowTheLists();
    void continueNeedsAKind();
    void continueStoresTheChosenVolumes_data();
    void continueStoresTheChosenVolumes();
    void backAndCloseBoxes();
    void rowsFollowTheTickedKinds_data();
    void rowsFollowTheTickedKinds();
    void ownFieldsKeepTheirVisibilityUnderAHiddenList();
    void newUserCountsContainersAndBins();
    void ownPickupsAndVolumes();
    void clickFailures_data();
    void clickFailures();
    void clickLogsAllOrNothing();
    void failedVolumeIsNeverReplacedByAnEarlierOne();
    void typedOverVolumeListFails();

private:
    // From the main window to the count window with the given choices.
    void openCountWindow(bool containers, bool bins);

    // Owned for the length of one test or row. Its boxes member collects the message boxes:
    // messages() for plain ones, errors() for failed conversions and divisions, boxes() for checks
    // that there were none at all.
    std::unique_ptr<kel::test::WindowSession> session_;
};

void TstContainersWindows::init()
{
    // The tests count on untouched windows and on start values such as "0" in containerTypeValues,
    // so no session is carried over from one row to the next.
    session_ = std::make_unique<kel::test::WindowSession>();
    Form3->Show();
}

void TstContainersWindows::cleanup()
{
    // Without this the old session would still live while init() builds the next one, because the
    // assignment there destroys the old object after the new one is made.
    session_.reset();
}

// Needs the main window in front and at least one kind set to true; with neither ticked, Form6
// shows a message and does not move on. It returns void because the QTest check macros contain a
// plain return.
void TstContainersWindows::openCountWindow(bool containers, bool bins)
{
    click(Form3->Button4);
    QVERIFY(Form6->isVisible());
    // The boxes keep their state between visits and a click toggles them, so a box is clicked when
    // it differs from the wanted state and left alone otherwise.
    if (containers != Form6->CheckBox1->Checked())
        tick(Form6->CheckBox1);
    if (bins != Form6->CheckBox2->Checked())
        tick(Form6->CheckBox2);
    // A click that missed its box would otherwise show up later as a puzzling failure in the
    // calling test.
    QCOMPARE(Form6->CheckBox1->Checked(), containers);
    QCOMPARE(Form6->CheckBox2->Checked(), bins);
    click(Form6->Button1);
}

void TstContainersWindows::typeWindowStartsAsDesigned()
{
    QCOMPARE(Form6->Label5->Caption(), u"Výpočet počtu nádob 1/2"_s);
    QVERIFY(Form6->Label5->font().bold());
    QCOMPARE(Form6->Label5->font().pixelSize(), 23);
    QCOMPARE(Form6->Label1->Caption(), u"Zadejte typ nádoby:"_s);
    QCOMPARE(Form6->Label2->Caption(), u"Objem [m3]"_s);
    QCOMPARE(Form6->Label3->Caption(), u"Objem [l]"_s);
    QCOMPARE(Form6->CheckBox1->text(), u"Kontejner (VOK)"_s);
    QCOMPARE(Form6->CheckBox2->text(), u"Sběrná nádoba"_s);
    QVERIFY(!Form6->CheckBox1->Checked());
    QVERIFY(!Form6->CheckBox2->Checked());
    QCOMPARE(Form6->Button1->text(), u"Pokračovat"_s);
    QCOMPARE(Form6->Button2->text(), u"Zpět"_s);

    const QStringList containerItems{u"14"_s, u"18"_s, u"Vlastní objem"_s};
    // Both own-value items start with "Vla". Other tests choose them by typing "v", "V", "Vl" or
    // "Vla", so a new item with the same beginning would change what those keys complete to.
    const QStringList binItems{u"120"_s, u"240"_s, u"Vlatní objem"_s};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(Form6->ComboBox1->Item(i), containerItems[i]);
        QCOMPARE(Form6->ComboBox2->Item(i), binItems[i]);
    }
    // The loop reads the first three items; the count shows that no further ones follow.
    QCOMPARE(Form6->ComboBox1->count(), 3);
    QCOMPARE(Form6->ComboBox2->count(), 3);
    QCOMPARE(Form6->ComboBox1->ItemIndex(), 0);
    QCOMPARE(Form6->ComboBox1->Text(), u"14"_s);
    QCOMPARE(Form6->ComboBox2->ItemIndex(), 0);
    QCOMPARE(Form6->ComboBox2->Text(), u"120"_s);

    QCOMPARE(Form6->Edit1->Text(), u"0"_s);
    QCOMPARE(Form6->Edit2->Text(), u"0"_s);
    QCOMPARE(Form6->Label4->Caption(), u"Vlastí objem"_s);
    QCOMPARE(Form6->Label6->Caption(), u"Vlastí objem"_s);
    // Form6 has not been opened yet, and isVisible() is false for every child of a hidden window.
    // shownInWindow() is used so that hidden and shown controls can still be told apart here.
    for (QWidget *hidden : {static_cast<QWidget *>(Form6->Edit1), static_cast<QWidget *>(Form6->Label4),
                            static_cast<QWidget *>(Form6->Edit2), static_cast<QWidget *>(Form6->Label6)})
        QVERIFY(!kel::shownInWindow(hidden));
    QVERIFY(kel::shownInWindow(Form6->ComboBox1));
    QVERIFY(kel::shownInWindow(Form6->ComboBox2));

    QCOMPARE(Form6->ComboBox1->geometry(), QRect(256, 112, 145, 21));
    QCOMPARE(Form6->Edit2->geometry(), QRect(256, 272, 121, 21));
    QCOMPARE(Form6->Button1->geometry(), QRect(104, 328, 75, 25));
    QCOMPARE(Form6->CheckBox2->geometry(), QRect(24, 232, 97, 17));

    // The texts stay "0" until Form6 stores a choice. The rows of continueStoresTheChosenVolumes()
    // rely on this for the kind that is not ticked.
    QCOMPARE(kel::containerTypeValues.containerVolumeText, u"0"_s);
    QCOMPARE(kel::containerTypeValues.binVolumeText, u"0"_s);
}

void TstContainersWindows::countWindowStartsAsDesigned()
{
    QCOMPARE(Form9->Label5->Caption(), u"Výpočet počtu nádob 2/2"_s);
    QCOMPARE(Form9->Label5->font().pixelSize(), 23);
    QCOMPARE(Form9->Label1->Caption(), u"Počet svozů za rok"_s);
    // The comparison is exact, so the space at the end of this caption and the next one counts.
    QCOMPARE(Form9->Label2->Caption(), u"Kontejner "_s);
    QCOMPARE(Form9->Label3->Caption(), u"Sběrná nádoba "_s);
    QCOMPARE(Form9->Label4->Caption(), u"Zadejte požadované množství odpadu pro odvoz za rok"_s);
    QCOMPARE(Form9->Label6->Caption(), u"Kontejnerem"_s);
    QCOMPARE(Form9->Label7->Caption(), u"Sběrnou nádobou"_s);
    QCOMPARE(Form9->Label8->Caption(), u"tun"_s);
    QCOMPARE(Form9->Label9->Caption(), u"tun"_s);
    QCOMPARE(Form9->Label10->Caption(), u"Vlastí objem"_s);
    QCOMPARE(Form9->Label11->Caption(), u"Vlastí objem"_s);
    QCOMPARE(Form9->Button1->text(), u"Počítat"_s);
    QCOMPARE(Form9->Button2->text(), u"Zpět"_s);

    const QStringList containerItems{u"12"_s, u"18"_s, u"24"_s, u"Vlastní hodnota"_s};
    QCOMPARE(Form9->ComboBox1->count(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(Form9->ComboBox1->Item(i), containerItems[i]);
    const QStringList binItems{u"52"_s, u"26"_s, u"Vlastní hodnota"_s};
    QCOMPARE(Form9->ComboBox2->count(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Form9->ComboBox2->Item(i), binItems[i]);
    QCOMPARE(Form9->ComboBox1->Text(), u"12"_s);
    QCOMPARE(Form9->ComboBox2->Text(), u"52"_s);
    // Edit1 and Edit2 take own pickups for containers and bins, Edit3 and Edit4 the tonnes. They
    // start with "0", not empty, which matters because an empty text is an error in the count.
    for (kel::TEdit *edit : {Form9->Edit1, Form9->Edit2, Form9->Edit3, Form9->Edit4})
        QCOMPARE(edit->Text(), u"0"_s);

    // Before a kind has been chosen, just the title, the two headings and the buttons may show. A
    // control added to the window must go into this list if it is meant to be seen from the start.
    const QList<QWidget *> shown{Form9->Label5, Form9->Label1, Form9->Label4, Form9->Button1, Form9->Button2};
    // Direct children only: the parts inside a control, such as the line edit of a list, are not
    // in the list above and would fail the comparison.
    for (QWidget *child : Form9->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        QCOMPARE(kel::shownInWindow(child), shown.contains(child));

    QCOMPARE(Form9->ComboBox1->geometry(), QRect(120, 120, 145, 21));
    QCOMPARE(Form9->Edit4->geometry(), QRect(136, 264, 121, 21));
    QCOMPARE(Form9->Button1->geometry(), QRect(120, 328, 75, 25));
}

void TstContainersWindows::tabOrder_data()
{
    // QTest runs a data function before init(), so a row cannot point at widgets of the coming
    // session. It holds a number, and tabOrder() picks the widgets.
    QTest::addColumn<int>("form");
    QTest::newRow("type window") << 6;
    QTest::newRow("count window") << 9;
}

void TstContainersWindows::tabOrder()
{
    QFETCH(int, form);
    QList<QWidget *> expected;
    if (form == 6) {
        expected = {Form6->Button1, Form6->Button2, Form6->CheckBox1, Form6->CheckBox2,
                    Form6->ComboBox1, Form6->Edit1, Form6->ComboBox2, Form6->Edit2};
    } else {
        // Not the order of the numbers: Button1 comes between the own pickups and the tonnes.
        expected = {Form9->ComboBox1, Form9->ComboBox2, Form9->Edit1, Form9->Edit2,
                    Form9->Button1, Form9->Edit3, Form9->Edit4, Form9->Button2};
    }
    // The chain in tab order, as Tab walks it (hidden controls included).
    QWidget *w = expected.first();
    // The focus chain is a ring that can also hold widgets outside the list, such as the inner
    // line edits. The inner loop steps over those and stops at the next expected widget, so a
    // swapped pair fails at its first member.
    for (int i = 1; i < expected.size(); ++i) {
        do
            w = w->nextInFocusChain();
        while (!expected.contains(w) && w != expected.first());
        QCOMPARE(w, expected[i]);
    }
}

void TstContainersWindows::ownValueFieldsFollowTheLists_data()
{
    QTest::addColumn<bool>("bins");
    QTest::newRow("containers") << false;
    QTest::newRow("bins") << true;
}

void TstContainersWindows::ownValueFieldsFollowTheLists()
{
    QFETCH(bool, bins);
    kel::TComboBox *list = bins ? Form6->ComboBox2 : Form6->ComboBox1;
    kel::TEdit *own = bins ? Form6->Edit2 : Form6->Edit1;
    QLabel *label = bins ? Form6->Label6 : Form6->Label4;
    click(Form3->Button4);

    typeIntoList(list, u"v"_s); // completes to the own-value item
    QCOMPARE(list->ItemIndex(), 2);
    QVERIFY(kel::shownInWindow(own));
    QVERIFY(kel::shownInWindow(label));
    kel::test::typeInto(own, u"20"_s);

    typeIntoList(list, u"2"_s); // "240" for bins; no container volume starts with 2
    // For bins "2" completes to "240", item 1. For containers nothing matches, so the index is -1;
    // both cases must hide the own field, not just the choice of another item.
    QCOMPARE(list->ItemIndex(), bins ? 1 : -1);
    QVERIFY(!kel::shownInWindow(own));
    QVERIFY(!kel::shownInWindow(label));

    typeIntoList(list, u"Vl"_s);
    QVERIFY(kel::shownInWindow(own));
    // Hiding the field does not clear it: the "20" typed before is back when the own-value item is
    // chosen again.
    QCOMPARE(own->Text(), u"20"_s);
    // The check boxes have no part in it: the list works with its box unticked.
    QVERIFY(!Form6->CheckBox1->Checked() && !Form6->CheckBox2->Checked());
    QVERIFY(session_->boxes->boxes().empty());
}

void TstContainersWindows::continueNeedsAKind()
{
    click(Form3->Button4);
    click(Form6->Button1);
    // A missing choice is a plain message and not an error, and Form6 stays open so that the user
    // can correct it.
    QCOMPARE(session_->boxes->messages(), QStringList{u"Musíte vybrat typ nádoby"_s});
    QVERIFY(session_->boxes->errors().isEmpty());
    QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>{Form6});
}

void TstContainersWindows::continueStoresTheChosenVolumes_data()
{
    QTest::addColumn<bool>("containers");
    QTest::addColumn<bool>("bins");
    QTest::addColumn<QString>("containerList"); // typed into the list; empty: left as it is
    QTest::addColumn<QString>("containerOwn");
    QTest::addColumn<QString>("binList");
    QTest::addColumn<QString>("binOwn");
    QTest::addColumn<QString>("containerText");
    QTest::addColumn<QString>("binText");

    // With the list untouched its first item is stored. The kind that is not ticked keeps the
    // start text "0", even though its list shows an item too.
    QTest::newRow("containers at start") << true << false << QString() << QString() << QString() << QString()
                                         << u"14"_s << u"0"_s;
    QTest::newRow("containers 18") << true << false << u"18"_s << QString() << QString() << QString() << u"18"_s
                                   << u"0"_s;
    QTest::newRow("typing 1 completes to 14") << true << false << u"1"_s << QString() << QString() << QString()
                                              << u"14"_s << u"0"_s;
    QTest::newRow("containers own 20") << true << false << u"V"_s << u"20"_s << QString() << QString() << u"20"_s
                                       << u"0"_s;
    // The own text is taken unchecked.
    QTest::newRow("containers own text") << true << false << u"V"_s << u"abc"_s << QString() << QString()
                                         << u"abc"_s << u"0"_s;
    // The typed "20" stays in the hidden field; the chosen item decides which of the two texts is
    // stored.
    QTest::newRow("own field ignored without own item") << true << false << u"18"_s << u"20"_s << QString()
                                                        << QString() << u"18"_s << u"0"_s;
    QTest::newRow("bins 240") << false << true << QString() << QString() << u"240"_s << QString() << u"0"_s
                              << u"240"_s;
    QTest::newRow("bins own 1100") << false << true << QString() << QString() << u"Vla"_s << u"1100"_s << u"0"_s
                                   << u"1100"_s;
    QTest::newRow("both") << true << true << u"18"_s << QString() << u"V"_s << u"60"_s << u"18"_s << u"60"_s;
    // A list whose text was typed over has no item: its item text is empty.
    QTest::newRow("container list typed over") << true << true << u"16"_s << QString() << QString() << QString()
                                               << QString() << u"120"_s;
    QTest::newRow("bin list typed over") << false << true << QString() << QString() << u"360"_s << QString()
                                         << u"0"_s << QString();
}

void TstContainersWindows::continueStoresTheChosenVolumes()
{
    QFETCH(bool, containers);
    QFETCH(bool, bins);
    QFETCH(QString, containerList);
    QFETCH(QString, containerOwn);
    QFETCH(QString, binList);
    QFETCH(QString, binOwn);
    QFETCH(QString, containerText);
    QFETCH(QString, binText);

    click(Form3->Button4);
    // Null means that the control is not touched. An empty but non-null text would select the old
    // text and type nothing over it.
    if (!containerList.isNull())
        typeIntoList(Form6->ComboBox1, containerList);
    if (!containerOwn.isNull())
        kel::test::typeInto(Form6->Edit1, containerOwn);
    if (!binList.isNull())
        typeIntoList(Form6->ComboBox2, binList);
    if (!binOwn.isNull())
        kel::test::typeInto(Form6->Edit2, binOwn);
    // The boxes are ticked after the lists and fields are filled, so the rows also show that a
    // volume can be chosen before its kind.
    if (containers)
        tick(Form6->CheckBox1);
    if (bins)
        tick(Form6->CheckBox2);
    click(Form6->Button1);

    // QString treats null and empty as equal, so the QString() in the typed-over rows matches an
    // empty stored text.
    QCOMPARE(kel::containerTypeValues.containerVolumeText, containerText);
    QCOMPARE(kel::containerTypeValues.binVolumeText, binText);
    // Errors are left out of this check on purpose of the rows: "abc" and the typed-over lists are
    // stored as they are and fail when the count window converts them.
    QVERIFY(session_->boxes->messages().isEmpty());
    // The window moves on even when a volume cannot be converted.
    QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>{Form9});
}

void TstContainersWindows::backAndCloseBoxes()
{
    click(Form3->Button4);
    click(Form6->Button2);
    QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>{Form3});

    click(Form3->Button4);
    // Closing the first window has the same effect as its back button.
    Form6->close();
    QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>{Form3});

    openCountWindow(true, false);
    QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>{Form9});
    click(Form9->Button2);
    // Back to the first step, not to the main window, with the choices kept.
    QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>{Form6});
    QVERIFY(Form6->CheckBox1->Checked());

    click(Form6->Button1);
    // Closing the second window skips the first step and leads to the main window, unlike Button2
    // above.
    Form9->close();
    QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>{Form3});
    QVERIFY(logLines().isEmpty());
    QVERIFY(session_->boxes->boxes().empty());
}

void TstContainersWindows::rowsFollowTheTickedKinds_data()
{
    QTest::addColumn<bool>("firstContainers"); // an earlier visit, so that a row must also hide
    QTest::addColumn<bool>("firstBins");
    QTest::addColumn<bool>("containers");
    QTest::addColumn<bool>("bins");
    QTest::newRow("containers after bins") << false << true << true << false;
    QTest::newRow("bins after containers") << true << false << false << true;
    QTest::newRow("both after containers") << true << false << true << true;
    QTest::newRow("containers after both") << true << true << true << false;
}

void TstContainersWindows::rowsFollowTheTickedKinds()
{
    QFETCH(bool, firstContainers);
    QFETCH(bool, firstBins);
    QFETCH(bool, containers);
    QFETCH(bool, bins);
    // The own pickups fields and their labels are not part of the rows: they follow the item
    // chosen in the list, not the ticked kind.
    const QList<QWidget *> containerRow{Form9->ComboBox1, Form9->Edit3, Form9->Label2, Form9->Label6,
                                        Form9->Label8};
    const QList<QWidget *> binRow{Form9->ComboBox2, Form9->Edit4, Form9->Label3, Form9->Label7, Form9->Label9};
    auto checkRows = [&](bool c, bool b) {
        for (QWidget *w : containerRow)
            QCOMPARE(kel::shownInWindow(w), c);
        for (QWidget *w : binRow)
            QCOMPARE(kel::shownInWindow(w), b);
    };

    openCountWindow(firstContainers, firstBins);
    checkRows(firstContainers, firstBins);
    // The way back leads to Form6 with its ticks kept, so the boxes below are compared with the
    // wanted state before they are clicked.
    click(Form9->Button2);
    if (containers != Form6->CheckBox1->Checked())
        tick(Form6->CheckBox1);
    if (bins != Form6->CheckBox2->Checked())
        tick(Form6->CheckBox2);
    click(Form6->Button1);
    checkRows(containers, bins);
    // A visit sets the volumes of its ticked kinds and leaves the other one alone. In "containers
    // after both" the second visit has no bins, yet the bin volume is still 120 from the first.
    // Whole numbers are exact in long double, so they can be compared directly.
    QCOMPARE(kel::containerCountValues.containerVolume, containers || firstContainers ? 14.0L : 0.0L);
    QCOMPARE(kel::containerCountValues.binVolume, bins || firstBins ? 120.0L : 0.0L);
    QVERIFY(session_->boxes->boxes().empty());
}

void TstContainersWindows::ownFieldsKeepTheirVisibilityUnderAHiddenList()
{
    openCountWindow(true, false);
    typeIntoList(Form9->ComboBox1, u"v"_s);
    QVERIFY(kel::shownInWindow(Form9->Edit1));
    click(Form9->Button2);
    // This click clears the container box, which was ticked on the first visit; the next one ticks
    // the bins.
    tick(Form6->CheckBox1);
    tick(Form6->CheckBox2);
    click(Form6->Button1);
    QVERIFY(!kel::shownInWindow(Form9->ComboBox1));
    QVERIFY(kel::shownInWindow(Form9->Edit1));
    QVERIFY(kel::shownInWindow(Form9->Label10));
    // They take no part in the count of bins.
    kel::test::typeInto(Form9->Edit1, u"abc"_s);
    kel::test::typeInto(Form9->Edit4, u"10"_s);
    click(Form9->Button1);
    QVERIFY(session_->boxes->boxes().empty());
    // 10 / 52 / 0,3 * 1000 / 120 is about 5,3, rounded up to 6. The "abc" raises no error because
    // the fields of an unticked kind are not converted.
    QCOMPARE(logLines(), QStringList{u"Počet sběrných nádob za dané období bude: 6"_s});
}

void TstContainersWindows::newUserCountsContainersAndBins()
{
    click(Form3->Button4);
    tick(Form6->CheckBox1);
    tick(Form6->CheckBox2);
    click(Form6->Button1);
    QCOMPARE(Form9->ComboBox1->Text(), u"12"_s);
    QCOMPARE(Form9->ComboBox2->Text(), u"52"_s);
    kel::test::typeInto(Form9->Edit3, u"100"_s);
    kel::test::typeInto(Form9->Edit4, u"10"_s);
    // Containers: 100 / 12 / 0,35 / 14 is about 1,7 and gives 2. Bins: 10 / 52 / 0,3 * 1000 / 120
    // is about 5,3 and gives 6, because a started container counts as a whole one. The factor 1000
    // is there since bin volumes are in litres and container volumes in m3.
    click(Form9->Button1);

    QVERIFY(session_->boxes->boxes().empty());
    // The whole text is compared here to pin the CRLF after each line, the last one included. No
    // municipality was entered, so the lines have no prefix.
    QCOMPARE(Form3->Memo1->Text(),
             u"Počet kontejnerů za dané období bude: 2\r\nPočet sběrných nádob za dané období bude: 6\r\n"_s);
    QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>{Form3});
}

void TstContainersWindows::ownPickupsAndVolumes()
{
    // Own values in both windows, with a municipality name and decimals.
    kel::test::typeInto(Form3->obec, u"Lhota"_s);
    click(Form3->Button4);
    typeIntoList(Form6->ComboBox1, u"V"_s);
    kel::test::typeInto(Form6->Edit1, u"20"_s);
    typeIntoList(Form6->ComboBox2, u"V"_s);
    kel::test::typeInto(Form6->Edit2, u"1100"_s);
    tick(Form6->CheckBox1);
    tick(Form6->CheckBox2);
    click(Form6->Button1);

    typeIntoList(Form9->ComboBox1, u"VLAST"_s); // case ignored
    QVERIFY(kel::shownInWindow(Form9->Edit1));
    QVERIFY(kel::shownInWindow(Form9->Label10));
    // The decimal sign is a comma; clickFailures_data() has "12.5" with a point as an invalid
    // number.
    kel::test::typeInto(Form9->Edit1, u"6,5"_s);
    typeIntoList(Form9->ComboBox2, u"v"_s);
    QVERIFY(kel::shownInWindow(Form9->Edit2));
    QVERIFY(kel::shownInWindow(Form9->Label11));
    kel::test::typeInto(Form9->Edit2, u"104"_s);
    kel::test::typeInto(Form9->Edit3, u"273"_s);    // 273 / 6,5 / 0,35 / 20 = 6
    kel::test::typeInto(Form9->Edit4, u"171,6"_s);  // 171,6 / 104 / 0,3 * 1000 / 1100 = 5
    click(Form9->Button1);

    QVERIFY(session_->boxes->boxes().empty());
    // Both quotients come out whole, so rounding up must not add one: 6 and 5, not 7 and 6. The
    // municipality name and a colon stand before each line.
    QCOMPARE(logLines(), (QStringList{u"Lhota: Počet kontejnerů za dané období bude: 6"_s,
                                      u"Lhota: Počet sběrných nádob za dané období bude: 5"_s}));
    // 6.5 has an exact binary form, so the converted text can be compared without a tolerance.
    QCOMPARE(kel::containerCountValues.containerPickups, 6.5L);
    QCOMPARE(kel::containerCountValues.binPickups, 104.0L);
}

void TstContainersWindows::clickFailures_data()
{
    QTest::addColumn<bool>("bins");
    QTest::addColumn<QString>("volumeOwn");   // typed as an own volume in the type window; null: the first item
    QTest::addColumn<QString>("pickupsList"); // typed into the pickups list; null: left at its first item
    QTest::addColumn<QString>("pickupsOwn");
    QTest::addColumn<QString>("tonnes");
    QTest::addColumn<QString>("error");

    const QString byZero = u"Floating point division by zero."_s;
    // The list is set to its own-value item and "0" is typed as the number of pickups, so 100 is
    // divided by zero.
    QTest::newRow("containers, zero pickups") << false << QString() << u"V"_s << u"0"_s << u"100"_s << byZero;
    QTest::newRow("bins, zero pickups") << true << QString() << u"V"_s << u"0"_s << u"10"_s << byZero;
    QTest::newRow("containers, zero volume") << false << u"0"_s << QString() << QString() << u"100"_s << byZero;
    QTest::newRow("bins, zero volume") << true << u"0"_s << QString() << QString() << u"10"_s << byZero;
    // Zero divided by zero is a different error from 100 divided by zero, so this row has its own
    // text.
    QTest::newRow("containers, 0 t with zero pickups")
        << false << QString() << u"V"_s << u"0"_s << u"0"_s << u"Invalid floating point operation."_s;
    QTest::newRow("containers, own pickups not a number")
        << false << QString() << u"V"_s << u"12.5"_s << u"100"_s << u"'12.5' is not a valid floating point value."_s;
    QTest::newRow("bins, amount not a number")
        << true << QString() << QString() << QString() << u"10 t"_s << u"'10 t' is not a valid floating point value."_s;
    // The null amount is still typed, which empties the field that starts with "0".
    QTest::newRow("containers, empty amount")
        << false << QString() << QString() << QString() << QString() << u"'' is not a valid floating point value."_s;
    // Typed over: no item is chosen and the typed text is not used.
    QTest::newRow("containers, pickups list typed over")
        << false << QString() << u"30"_s << QString() << u"100"_s << u"'' is not a valid floating point value."_s;
    QTest::newRow("bins, pickups list typed over")
        << true << QString() << u"13"_s << QString() << u"10"_s << u"'' is not a valid floating point value."_s;
}

void TstContainersWindows::clickFailures()
{
    QFETCH(bool, bins);
    QFETCH(QString, volumeOwn);
    QFETCH(QString, pickupsList);
    QFETCH(QString, pickupsOwn);
    QFETCH(QString, tonnes);
    QFETCH(QString, error);

    click(Form3->Button4);
    if (!volumeOwn.isNull()) {
        typeIntoList(bins ? Form6->ComboBox2 : Form6->ComboBox1, u"V"_s);
        kel::test::typeInto(bins ? Form6->Edit2 : Form6->Edit1, volumeOwn);
    }
    tick(bins ? Form6->CheckBox2 : Form6->CheckBox1);
    click(Form6->Button1);
    // Nothing may have failed so far: a volume of "0" is a valid number and causes its error
    // later, in the division.
    QVERIFY(session_->boxes->boxes().empty());

    if (!pickupsList.isNull())
        typeIntoList(bins ? Form9->ComboBox2 : Form9->ComboBox1, pickupsList);
    if (!pickupsOwn.isNull())
        kel::test::typeInto(bins ? Form9->Edit2 : Form9->Edit1, pickupsOwn);
    // Unlike the texts above, the amount is typed in every row, null or not; skipping null would
    // leave the "0" in place and the empty-amount row would test something else.
    kel::test::typeInto(bins ? Form9->Edit4 : Form9->Edit3, tonnes);
    click(Form9->Button1);

    // One click gives exactly one error, writes no line and leaves the count window open.
    QCOMPARE(session_->boxes->errors(), QStringList{error});
    QVERIFY(logLines().isEmpty());
    QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>{Form9});
}

void TstContainersWindows::clickLogsAllOrNothing()
{
    openCountWindow(true, true);
    kel::test::typeInto(Form9->Edit3, u"100"_s);
    kel::test::typeInto(Form9->Edit4, u"abc"_s);
    click(Form9->Button1);
    QCOMPARE(session_->boxes->errors(), QStringList{u"'abc' is not a valid floating point value."_s});
    // The container step succeeded, but its line waits for the bin step.
    QVERIFY(logLines().isEmpty());
    // The quotient reads 0 after the failed click, although 100 / 12 / 0,35 / 14 would be about
    // 1,7.
    QCOMPARE(kel::containerCountValues.containerQuotient, 0.0L);
    QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>{Form9});

    // Only the bad field is typed again; the 100 in Edit3 has survived the error.
    kel::test::typeInto(Form9->Edit4, u"10"_s);
    click(Form9->Button1);
    // Still the one error from the first click: the second click added none.
    QCOMPARE(session_->boxes->errors().size(), 1);
    QCOMPARE(logLines(), (QStringList{u"Počet kontejnerů za dané období bude: 2"_s,
                                      u"Počet sběrných nádob za dané období bude: 6"_s}));
    QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>{Form3});
}

void TstContainersWindows::failedVolumeIsNeverReplacedByAnEarlierOne()
{
    // A first visit counts with 14 m3.
    openCountWindow(true, true);
    kel::test::typeInto(Form9->Edit3, u"100"_s);
    kel::test::typeInto(Form9->Edit4, u"10"_s);
    click(Form9->Button1);
    // One line for containers and one for bins; the later checks count on from these two.
    QCOMPARE(logLines().size(), 2);

    // Then an own container volume that is not a number.
    click(Form3->Button4);
    // Nothing is ticked on this visit: both boxes are still ticked from the first one.
    typeIntoList(Form6->ComboBox1, u"V"_s);
    kel::test::typeInto(Form6->Edit1, u"14 m3"_s);
    typeIntoList(Form6->ComboBox2, u"240"_s);
    click(Form6->Button1);
    const QString error = u"'14 m3' is not a valid floating point value."_s;
    QCOMPARE(session_->boxes->errors(), QStringList{error});
    // The show went no further: the earlier volumes stay, and the window is shown.
    QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>{Form9});
    QCOMPARE(kel::containerCountValues.containerVolume, 14.0L);
    // The new bin volume 240 is a valid number, yet 120 stays, because the failed container volume
    // ended the conversion before the bins were reached.
    QCOMPARE(kel::containerCountValues.binVolume, 120.0L);

    // The tonnes from the first visit are still in their fields, so a count with the old 14 would
    // succeed. The click must convert the volume again and report the same error instead.
    click(Form9->Button1);
    QCOMPARE(session_->boxes->errors(), (QStringList{error, error}));
    QCOMPARE(logLines().size(), 2);
    QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>{Form9});

    // Corrected, the click counts with the volumes now chosen.
    click(Form9->Button2);
    // The own-value item is still chosen in Form6, so typing into its field is enough to correct
    // the volume.
    kel::test::typeInto(Form6->Edit1, u"7"_s);
    click(Form6->Button1);
    click(Form9->Button1);
    QCOMPARE(session_->boxes->errors().size(), 2);
    // Containers: 100 / 12 / 0,35 / 7 is about 3,4 and gives 4. Bins: 10 / 52 / 0,3 * 1000 / 240
    // is about 2,7 and gives 3. mid(2) skips the lines of the first visit.
    QCOMPARE(logLines().mid(2), (QStringList{u"Počet kontejnerů za dané období bude: 4"_s,
                                             u"Počet sběrných nádob za dané období bude: 3"_s}));
}

void TstContainersWindows::typedOverVolumeListFails()
{
    click(Form3->Button4);
    typeIntoList(Form6->ComboBox2, u"360"_s);
    QCOMPARE(Form6->ComboBox2->ItemIndex(), -1);
    tick(Form6->CheckBox2);
    click(Form6->Button1);
    // The error quotes an empty text and not "360": the volume comes from the chosen item, and
    // there is none.
    const QString error = u"'' is not a valid floating point value."_s;
    QCOMPARE(session_->boxes->errors(), QStringList{error});
    QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>{Form9});
    // The failed conversion must not keep the row of the ticked kind from being shown.
    QVERIFY(kel::shownInWindow(Form9->ComboBox2));

    // With a valid amount the volume is the one thing left to fail, so the second error comes from
    // converting it again at the click.
    kel::test::typeInto(Form9->Edit4, u"10"_s);
    click(Form9->Button1);
    QCOMPARE(session_->boxes->errors(), (QStringList{error, error}));
    QVERIFY(logLines().isEmpty());
}

// The windows are widgets and need a QApplication, which this macro creates; the guiless variant
// would not do.
QTEST_MAIN(TstContainersWindows)
#include "tst_containers_forms.moc"
