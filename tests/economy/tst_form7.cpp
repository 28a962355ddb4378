/*
 * Drives the cost window through simulated clicks and typing, from the button in the main window
 * to the log line in Memo1 and the message box. init() builds a fresh WindowSession for each test
 * or data row and shows the main window, and cleanup() drops it; the tests reach the windows
 * through Form3 and Form7. To compute a cost, a test opens the window, picks a kind so that its
 * fields appear, types, then presses Button1. The session's boxes record messages and errors
 * separately, which tells a finished calculation from a failed conversion.
 */
#include "testsupport.h"

#include "economy/form7.h"
#include "shell/form3.h"
#include "shell/windowset.h"

#include <QAbstractItemView>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using kel::Form3;
using kel::Form7;

namespace {


// The edits run Edit1, Edit2, Edit5, Edit6, the same order as the vessel inputs in
// computesTheCost(). The list is built on each call, so it refers to the windows of the current
// session.
QList<QWidget *> vesselControls()
{
    return {Form7->Label1, Form7->Edit1, Form7->Label2, Form7->Edit2,
            Form7->Label6, Form7->Edit5, Form7->Label7, Form7->Edit6};
}

QList<QWidget *> transportControls() { return {Form7->Label3, Form7->Edit3, Form7->Label4, Form7->Edit4}; }

// Names come out in a fixed order, vessels before transport, whichever kind was chosen last;
// expected lists must follow it. The result depends on the object names given in init().
QStringList shownControls()
{
    QStringList names;
    for (QWidget *w : vesselControls() + transportControls())
        if (kel::shownInWindow(w))
            names << w->objectName();
    return names;
}

} // namespace

class Form7Test : public QObject {
    Q_OBJECT

    std::unique_ptr<kel::test::WindowSession> session;

    // Kept out of the slots, so Qt Test does not run it as a test of its own.
    void openFromMainWindow()
    {
        QTest::mouseClick(Form3->Button5, Qt::LeftButton);
        QVERIFY(Form7->isVisible());
    }

private slots:
    void init()
    {
        // The session has to exist before the lines below use Form7 and Form3.
        session = std::make_unique<kel::test::WindowSession>();
        // Names make the lists of shown controls readable in a failure.
        const std::pair<QWidget *, const char *> names[] = {
            {Form7->Label1, "Label1"}, {Form7->Edit1, "Edit1"}, {Form7->Label2, "Label2"}, {Form7->Edit2, "Edit2"},
            {Form7->Label3, "Label3"}, {Form7->Edit3, "Edit3"}, {Form7->Label4, "Label4"}, {Form7->Edit4, "Edit4"},
            {Form7->Label6, "Label6"}, {Form7->Edit5, "Edit5"}, {Form7->Label7, "Label7"}, {Form7->Edit6, "Edit6"}};
        for (const auto &[w, name] : names)
            w->setObjectName(QString::fromLatin1(name));
        Form3->Show();
    }

    // Runs after a failed test too, so windows left open there do not reach the next one.
    void cleanup()
    {
        session.reset();
    }

    // Opening swaps the windows: the main one is hidden while the cost window is up, and no field
    // shows until a kind is chosen.
    void firstOpening()
    {
        openFromMainWindow();
        QVERIFY(!Form3->isVisible());
        QCOMPARE(Form7->ComboBox1->ItemIndex(), -1);
        QCOMPARE(Form7->ComboBox1->Text(), QString());
        QCOMPARE(shownControls(), QStringList());
        // The fields start with a valid integer, so a kind can be computed before anything is
        // typed.
        for (kel::TEdit *edit : {Form7->Edit1, Form7->Edit2, Form7->Edit3, Form7->Edit4, Form7->Edit5, Form7->Edit6})
            QCOMPARE(edit->Text(), QStringLiteral("0"));
        QCOMPARE(Form7->Label5->text(), QStringLiteral("Výpočet ekonomické rozvahy"));
        QVERIFY(Form7->Label5->font().bold());
    }

    // Index 0 is vessels and index 1 is transport, the same numbers the data tables use as kind.
    void choosingAKindShowsItsFields()
    {
        openFromMainWindow();
        kel::test::pickItem(Form7->ComboBox1, 0);
        QCOMPARE(Form7->ComboBox1->Text(), QStringLiteral("Náklady na sběrné nádoby"));
        QCOMPARE(shownControls(),
                 QStringList({u"Label1"_s, u"Edit1"_s, u"Label2"_s, u"Edit2"_s, u"Label6"_s, u"Edit5"_s, u"Label7"_s, u"Edit6"_s}));
        // A second choice must also hide the controls of the first, which is why the whole list is
        // compared.
        kel::test::pickItem(Form7->ComboBox1, 1);
        QCOMPARE(shownControls(), QStringList({u"Label3"_s, u"Edit3"_s, u"Label4"_s, u"Edit4"_s}));
        // Typed text that is no kind changes nothing.
        kel::test::typeKeys(Form7->ComboBox1, QStringLiteral("x"));
        // The index falls back to -1 while the transport fields stay, so visible fields do not
        // prove that a kind is chosen.
        QCOMPARE(Form7->ComboBox1->ItemIndex(), -1);
        QCOMPARE(shownControls(), QStringList({u"Label3"_s, u"Edit3"_s, u"Label4"_s, u"Edit4"_s}));
    }

    // The cost is exact: no 32-bit wrap-around, negatives kept.
    void computesTheCost_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("inputs"); // the shown fields, top to bottom
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("cost");

        const QString vessels = QStringLiteral("Ekonomická rozvaha nákladů na sběrné nádoby je: ");
        const QString transport = QStringLiteral("Ekonomická rozvaha nákladů na dopravu je: ");
        QTest::newRow("vessels") << 0 << QStringList{u"10"_s, u"500"_s, u"2"_s, u"20000"_s} << vessels << u"45000"_s;
        QTest::newRow("transport") << 1 << QStringList{u"100"_s, u"25"_s} << transport << u"2500"_s;
        // 50000 * 50000 = 2500000000; less 2^32 that is the -1794967296 of the row's name.
        QTest::newRow("vessels, former wrap to -1794967296")
            << 0 << QStringList{u"50000"_s, u"50000"_s, u"0"_s, u"0"_s} << vessels << u"2500000000"_s;
        QTest::newRow("vessels, former wrap to -2147483648")
            << 0 << QStringList{u"65536"_s, u"32768"_s, u"0"_s, u"0"_s} << vessels << u"2147483648"_s;
        QTest::newRow("transport, former wrap") << 1 << QStringList{u"50000"_s, u"50000"_s} << transport << u"2500000000"_s;
        // -10 * 500 + 2 * -3 = -5006.
        QTest::newRow("vessels, negative") << 0 << QStringList{u"-10"_s, u"500"_s, u"2"_s, u"-3"_s} << vessels << u"-5006"_s;
        QTest::newRow("transport, negative") << 1 << QStringList{u"-100"_s, u"25"_s} << transport << u"-2500"_s;
        // Both notations are hexadecimal: $10 is 16 and x2 is 2, so the cost is 32. Leading spaces
        // pass; a trailing one does not, as the row with '3 ' in
        // convertsTheChosenKindsFields_data() shows.
        QTest::newRow("hex and leading spaces") << 1 << QStringList{u"  $10"_s, u"x2"_s} << transport << u"32"_s;
    }
    void computesTheCost()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, inputs);
        QFETCH(QString, line);
        QFETCH(QString, cost);

        openFromMainWindow();
        // The kind comes before the typing, because the fields of a kind that is not chosen are
        // hidden.
        kel::test::pickItem(Form7->ComboBox1, kind);
        // Inputs are matched to fields by position, so a row needs four values for vessels and two
        // for transport.
        const QList<kel::TEdit *> fields = kind == 0
            ? QList<kel::TEdit *>{Form7->Edit1, Form7->Edit2, Form7->Edit5, Form7->Edit6}
            : QList<kel::TEdit *>{Form7->Edit3, Form7->Edit4};
        for (int i = 0; i < fields.size(); ++i)
            kel::test::typeInto(fields[i], inputs[i]);

        // Starts as false, so the check further down also fails if no box came up.
        bool stayedDuringBox = false;
        // Runs while the click below is being handled and so sees the windows at the moment of the
        // box. It has to be set before that click.
        session->boxes->onBox = [&](const auto &) { stayedDuringBox = Form7->isVisible() && !Form3->isVisible(); };
        QTest::mouseClick(Form7->Button1, Qt::LeftButton);

        QCOMPARE(Form3->Memo1->Text(), line + cost + QStringLiteral(".\r\n"));
        QCOMPARE(session->boxes->errors(), QStringList());
        // The box repeats the cost in a sentence of its own, the same for both kinds.
        QCOMPARE(session->boxes->messages(),
                 QStringList{QStringLiteral("Ekonomická rozvaha je: ") + cost + QStringLiteral(" a byla uložena do výsledků.")});
        QVERIFY(stayedDuringBox);
        // The cost window also stays after the box, ready for another calculation.
        QVERIFY(Form7->isVisible());
        QVERIFY(!Form3->isVisible());
    }

    // The municipality typed in the main window becomes the prefix of the log line. Pressing twice
    // with unchanged fields appends the line again and raises a second box; equal results are not
    // merged.
    void logLineCarriesTheMunicipality()
    {
        kel::test::typeInto(Form3->obec, QStringLiteral("Lhota"));
        openFromMainWindow();
        kel::test::pickItem(Form7->ComboBox1, 1);
        kel::test::typeInto(Form7->Edit3, QStringLiteral("100"));
        kel::test::typeInto(Form7->Edit4, QStringLiteral("25"));
        QTest::mouseClick(Form7->Button1, Qt::LeftButton);
        QTest::mouseClick(Form7->Button1, Qt::LeftButton);
        const QString line = QStringLiteral("Lhota: Ekonomická rozvaha nákladů na dopravu je: 2500.\r\n");
        QCOMPARE(Form3->Memo1->Text(), line + line);
        QCOMPARE(session->boxes->messages().size(), 2);
    }

    void noKindChosen_data()
    {
        QTest::addColumn<QString>("typed"); // into the list before computing
        QTest::newRow("nothing chosen") << QString();
        // This row types into the list and still ends at index -1, so it must be answered just
        // like an untouched list.
        QTest::newRow("text that is no kind") << QStringLiteral("doprava");
    }
    void noKindChosen()
    {
        QFETCH(QString, typed);
        openFromMainWindow();
        // An empty value means the list is left alone, not that its text is cleared.
        if (!typed.isEmpty())
            kel::test::typeKeys(Form7->ComboBox1, typed);
        QCOMPARE(Form7->ComboBox1->ItemIndex(), -1);
        QTest::mouseClick(Form7->Button1, Qt::LeftButton);
        // The request to choose a kind arrives as an ordinary message, not as an error, and its
        // text ends with two full stops.
        QCOMPARE(session->boxes->messages(), QStringList{QStringLiteral("Prosím vyberte typ nákladu..")});
        QCOMPARE(session->boxes->errors(), QStringList());
        QCOMPARE(Form3->Memo1->Text(), QString());
        QVERIFY(Form7->isVisible());
    }

    // Only the chosen kind's fields are converted, in their order; the first
    // bad one ends the calculation with its text and nothing is logged.
    void convertsTheChosenKindsFields_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("edits"); // Edit1 to Edit6
        QTest::addColumn<QString>("error");     // empty: the calculation succeeds
        QTest::addColumn<QString>("line");

        const QString vessels = QStringLiteral("Ekonomická rozvaha nákladů na sběrné nádoby je: ");
        const QString transport = QStringLiteral("Ekonomická rozvaha nákladů na dopravu je: ");
        // 1 * 2 + 3 * 4 = 14, while abc and the empty text sit in Edit3 and Edit4.
        QTest::newRow("vessels ignore the transport fields")
            << 0 << QStringList{u"1"_s, u"2"_s, u"abc"_s, u""_s, u"3"_s, u"4"_s} << QString() << vessels + u"14."_s;
        // 5 * 6 = 30; converting any of the vessel fields here would fail.
        QTest::newRow("transport ignores the vessel fields")
            << 1 << QStringList{u"abc"_s, u""_s, u"5"_s, u"6"_s, u"1,5"_s, u"x"_s} << QString() << transport + u"30."_s;
        // Two fields are bad, 12,5 in Edit2 and x in Edit6, and the error names the earlier one.
        QTest::newRow("decimal comma price") << 0 << QStringList{u"10"_s, u"12,5"_s, u"0"_s, u"0"_s, u"2"_s, u"x"_s}
                                             << u"'12,5' is not a valid integer value."_s << QString();
        QTest::newRow("Edit2 before Edit5") << 0 << QStringList{u"10"_s, u"a"_s, u"0"_s, u"0"_s, u"b"_s, u"0"_s}
                                            << u"'a' is not a valid integer value."_s << QString();
        // An empty field is not read as zero: it is refused, with nothing between the quotes.
        QTest::newRow("Edit5 before Edit6") << 0 << QStringList{u"1"_s, u"1"_s, u"0"_s, u"0"_s, u""_s, u"c"_s}
                                            << u"'' is not a valid integer value."_s << QString();
        QTest::newRow("last vessel field") << 0 << QStringList{u"1"_s, u"1"_s, u"0"_s, u"0"_s, u"2"_s, u"3 "_s}
                                           << u"'3 ' is not a valid integer value."_s << QString();
        QTest::newRow("Edit3 before Edit4") << 1 << QStringList{u"1"_s, u"1"_s, u"12.5"_s, u"d"_s, u"0"_s, u"0"_s}
                                            << u"'12.5' is not a valid integer value."_s << QString();
        // 2^31 is one past the largest 32-bit integer and is refused rather than wrapped.
        QTest::newRow("beyond 32 bits") << 1 << QStringList{u"0"_s, u"0"_s, u"2147483648"_s, u"1"_s, u"0"_s, u"0"_s}
                                        << u"'2147483648' is not a valid integer value."_s << QString();
    }
    void convertsTheChosenKindsFields()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, edits);
        QFETCH(QString, error);
        QFETCH(QString, line);

        openFromMainWindow();
        // The other kind's fields are filled while they are shown, as a user
        // who changes their mind would.
        const QList<kel::TEdit *> all{Form7->Edit1, Form7->Edit2, Form7->Edit3, Form7->Edit4, Form7->Edit5, Form7->Edit6};
        // For kind 0 this picks 1 and then 0. The tested kind has to come last, because the choice
        // standing at the click decides what is computed.
        for (int k : {1 - kind, kind}) {
            kel::test::pickItem(Form7->ComboBox1, k);
            // The index runs over all six fields, so edits[i] keeps its place in the row; fields
            // hidden in this pass get their text in the other one.
            for (int i = 0; i < all.size(); ++i)
                if (kel::shownInWindow(all[i]))
                    kel::test::typeInto(all[i], edits[i]);
        }
        QTest::mouseClick(Form7->Button1, Qt::LeftButton);

        // Success leaves one message and one log line; failure leaves one error and neither of
        // those.
        if (error.isEmpty()) {
            QCOMPARE(session->boxes->errors(), QStringList());
            QCOMPARE(Form3->Memo1->Text(), line + QStringLiteral("\r\n"));
            QCOMPARE(session->boxes->messages().size(), 1);
        } else {
            QCOMPARE(session->boxes->errors(), QStringList{error});
            QCOMPARE(session->boxes->messages(), QStringList());
            QCOMPARE(Form3->Memo1->Text(), QString());
        }
        QVERIFY(Form7->isVisible());
    }

    // The first press stores 2500. The second converts 100, fails on 2,5 and must leave the stored
    // cost as it was instead of clearing it.
    void failureKeepsTheLastCost()
    {
        openFromMainWindow();
        kel::test::pickItem(Form7->ComboBox1, 1);
        kel::test::typeInto(Form7->Edit3, QStringLiteral("100"));
        kel::test::typeInto(Form7->Edit4, QStringLiteral("25"));
        QTest::mouseClick(Form7->Button1, Qt::LeftButton);
        kel::test::typeInto(Form7->Edit4, QStringLiteral("2,5"));
        QTest::mouseClick(Form7->Button1, Qt::LeftButton);
        QCOMPARE(kel::floatToStr(kel::economyValues.balanceCost), QStringLiteral("2500"));
        QCOMPARE(session->boxes->errors(), QStringList{QStringLiteral("'2,5' is not a valid integer value.")});
    }

    // balanceCost is kept outside the windows, so a value could carry over from one session to the
    // next; a new session has to start it at zero.
    void freshWindowsStartAtZeroCost()
    {
        kel::economyValues.balanceCost = 7;
        // The old session goes first. Assigning alone would build the new one while the old still
        // exists.
        session.reset();
        session = std::make_unique<kel::test::WindowSession>();
        QVERIFY(kel::economyValues.balanceCost == 0);
    }

    // Each opening clears the choice and hides the fields; the numbers typed
    // earlier come back with the kind.
    void reopeningResetsTheChoice_data()
    {
        QTest::addColumn<bool>("byCloseBox");
        QTest::newRow("Zpět") << false;
        QTest::newRow("close box") << true;
    }
    // Both ways of leaving, the button and the close box, must bring the main window back and give
    // the same reset at the next opening.
    void reopeningResetsTheChoice()
    {
        QFETCH(bool, byCloseBox);
        openFromMainWindow();
        kel::test::pickItem(Form7->ComboBox1, 0);
        kel::test::typeInto(Form7->Edit1, QStringLiteral("10"));
        kel::test::typeInto(Form7->Edit2, QStringLiteral("500"));
        kel::test::typeInto(Form7->Edit5, QStringLiteral("2"));
        kel::test::typeInto(Form7->Edit6, QStringLiteral("20000"));
        QTest::mouseClick(Form7->Button1, Qt::LeftButton);

        if (byCloseBox)
            Form7->close();
        else
            QTest::mouseClick(Form7->Button2, Qt::LeftButton);
        QVERIFY(!Form7->isVisible());
        QVERIFY(Form3->isVisible());
        // One visible window means the main one alone.
        QCOMPARE(kel::test::visibleWindows().size(), 1);

        openFromMainWindow();
        QCOMPARE(Form7->ComboBox1->ItemIndex(), -1);
        QCOMPARE(Form7->ComboBox1->Text(), QString());
        QCOMPARE(shownControls(), QStringList());

        // Nothing is retyped after this choice, so the second press must again give 10 * 500 + 2 *
        // 20000 = 45000 from the kept fields.
        kel::test::pickItem(Form7->ComboBox1, 0);
        QCOMPARE(Form7->Edit1->Text(), QStringLiteral("10"));
        QCOMPARE(Form7->Edit6->Text(), QStringLiteral("20000"));
        QTest::mouseClick(Form7->Button1, Qt::LeftButton);
        const QString line = QStringLiteral("Ekonomická rozvaha nákladů na sběrné nádoby je: 45000.\r\n");
        // The line logged before the window was left is still in the main window, and the new one
        // follows it.
        QCOMPARE(Form3->Memo1->Text(), line + line);
    }

    // Free text is treated differently from a choice: the text of a chosen entry is cleared on
    // reopening, as reopeningResetsTheChoice() shows, but text that is no kind stays. The fields
    // are hidden either way.
    void reopeningKeepsTextTypedIntoTheList()
    {
        openFromMainWindow();
        kel::test::pickItem(Form7->ComboBox1, 1);
        // Typing after a choice: the fields of the last kind stay until the
        // window is left.
        Form7->ComboBox1->lineEdit()->selectAll();
        // Replaces the selected text of the entry instead of adding to it.
        kel::test::typeKeys(Form7->ComboBox1, QStringLiteral("jiné"));
        QCOMPARE(Form7->ComboBox1->ItemIndex(), -1);
        QCOMPARE(shownControls(), QStringList({u"Label3"_s, u"Edit3"_s, u"Label4"_s, u"Edit4"_s}));
        QTest::mouseClick(Form7->Button2, Qt::LeftButton);
        openFromMainWindow();
        QCOMPARE(Form7->ComboBox1->Text(), QStringLiteral("jiné"));
        QCOMPARE(shownControls(), QStringList());

        // Typing the beginning of a kind chooses it.
        Form7->ComboBox1->lineEdit()->selectAll();
        // The last letter matters: "náklady na " also begins the vessel entry, "Náklady na sběrné
        // nádoby", and the d rules that one out. The lower-case n shows that case is ignored.
        kel::test::typeKeys(Form7->ComboBox1, QStringLiteral("náklady na d"));
        QCOMPARE(Form7->ComboBox1->ItemIndex(), 1);
        QCOMPARE(shownControls(), QStringList({u"Label3"_s, u"Edit3"_s, u"Label4"_s, u"Edit4"_s}));
    }
};

// Real windows are shown and clicked, so this test needs an application with widgets.
QTEST_MAIN(Form7Test)
#include "tst_form7.moc"
