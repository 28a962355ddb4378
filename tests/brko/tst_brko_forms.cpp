/*
 * Drives the BRKO windows as a user would, with mouse clicks and typed text, and checks the
 * fields, the log, the message boxes and which windows are visible. Control goes from the main
 * window Form3 to the input window Form1; a successful calculation adds a line to Form3's log and
 * then shows Form3, or Form2 with the intermediate results if the box was ticked. The forms are
 * reached through global pointers, so a fresh session surrounds each test, and no field or log
 * line passes from one to the next. Rejected input has to leave Form1 open and the log unchanged.
 */
#include "brko/brko_model.h"
#include "brko/form1.h"
#include "brko/form2.h"
#include "shell/form3.h"
#include "shell/windowset.h"
#include "testsupport.h"

#include <QApplication>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using kel::Form1;
using kel::Form2;
using kel::Form3;

namespace {

// The line expected for 1000 inhabitants split into 600 and 400, the input that most successful
// runs here use.
const QString resultLine = u"Množství BRKO je 18,889tun, což je 37m3."_s;

// Collects the result fields in the order that the expected lists below use; changing the order
// here means changing those lists too.
QStringList form2Fields()
{
    return {Form2->vysledek->Text(), Form2->vysledekkg->Text(), Form2->biotun->Text(), Form2->biovyteznost->Text(),
            Form2->objem->Text()};
}

} // namespace

// Holds the user's steps as private helpers and the tests as private slots. The helpers expect a
// running session, and apart from openForm1() they expect Form1 to be open.
class TstBrkoWindows : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<kel::test::WindowSession> session_;

    // From the main window, as a user gets there.
    void openForm1()
    {
        Form3->Show();
        QTest::mouseClick(Form3->Button1, Qt::LeftButton);
        QVERIFY(Form1->isVisible());
    }

    // Replaces all three fields but does not calculate, so a test can still tick the box or change
    // a field before it clicks.
    void enter(const QString &population, const QString &c, const QString &p)
    {
        kel::test::typeInto(Form1->pocetobyvatel, population);
        kel::test::typeInto(Form1->c, c);
        kel::test::typeInto(Form1->p, p);
    }

    void tick()
    {
        // The click lands near the left edge at half height, on the box itself and not in the
        // middle of a possibly wider widget. A click toggles, so the helper is for an unticked
        // box; on a ticked one the next check fails.
        QTest::mouseClick(Form1->CheckBox1, Qt::LeftButton, {}, QPoint(2, Form1->CheckBox1->height() / 2));
        QVERIFY(Form1->CheckBox1->Checked());
    }

    void calculate() { QTest::mouseClick(Form1->calculate, Qt::LeftButton); }

    // Leaves one line in the log and Form1 open again. The whole log is compared with that single
    // line, so it has to be empty beforehand, and the box must be unticked when the caller
    // arrives.
    void succeedOnce()
    {
        enter(u"1000"_s, u"600"_s, u"400"_s);
        calculate();
        QCOMPARE(Form3->Memo1->Text(), resultLine + u"\r\n"_s);
        openForm1();
    }

private slots:
    void init()
    {
        // A new session for each test and each data row; the tests that expect zeros and an empty
        // log depend on it.
        session_ = std::make_unique<kel::test::WindowSession>();
    }

    void cleanup()
    {
        session_.reset();
    }

    void firstOpeningShowsZeros()
    {
        openForm1();
        QCOMPARE(Form1->Caption(), u"Logistika pro Kelvora"_s);
        QCOMPARE(Form1->pocetobyvatel->Text(), u"0"_s);
        QCOMPARE(Form1->c->Text(), u"0"_s);
        QCOMPARE(Form1->p->Text(), u"0"_s);
        QVERIFY(!Form1->CheckBox1->Checked());
        QCOMPARE(Form1->calculate->text(), u"Počítat"_s);
        QCOMPARE(Form1->CheckBox1->text(), u"Zobrazit mezivýpočty"_s);
        QCOMPARE(Form1->Button1->text(), u"Zpět"_s);
        QVERIFY(!Form3->isVisible());
    }

    void form2BeforeAnyCalculationShowsZeros()
    {
        Form2->Show();
        QCOMPARE(form2Fields(), QStringList({u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
    }

    void successUntickedLogsAndReturns()
    {
        openForm1();
        enter(u"1000"_s, u"600"_s, u"400"_s);
        calculate();
        QVERIFY(session_->boxes->boxes().empty());
        QCOMPARE(Form3->Memo1->Text(), resultLine + u"\r\n"_s);
        // The list holds every visible window, so this proves both that Form3 came back and that
        // Form1 and Form2 are hidden.
        QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>({Form3}));
    }

    void successIsPrefixedWithMunicipality()
    {
        Form3->Show();
        kel::test::typeInto(Form3->obec, u"Dolní Lhota"_s);
        QTest::mouseClick(Form3->Button1, Qt::LeftButton);
        enter(u"1000"_s, u"600"_s, u"400"_s);
        calculate();
        QCOMPARE(Form3->Memo1->Text(), u"Dolní Lhota: "_s + resultLine + u"\r\n"_s);
    }

    void successTickedShowsIntermediateResults()
    {
        openForm1();
        enter(u"1000"_s, u"600"_s, u"400"_s);
        tick();
        calculate();
        QVERIFY(session_->boxes->boxes().empty());
        QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>({Form2}));
        // The first two fields agree only because of the population: 143,84 * 1000 / 1000 =
        // 143,84. With one inhabitant, as in the next test, 0,13 becomes 130.
        QCOMPARE(form2Fields(), QStringList({u"143,84"_s, u"143,84"_s, u"18,889"_s, u"13,222"_s, u"37"_s}));
        QCOMPARE(Form3->Memo1->Text(), resultLine + u"\r\n"_s);

        QTest::mouseClick(Form2->Button2, Qt::LeftButton);
        QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>({Form3}));
        // The way back from Form2 must not log again: the result was already written when it was
        // calculated.
        QCOMPARE(Form3->Memo1->Text(), resultLine + u"\r\n"_s);
    }

    void form2RefreshesOnEveryShow()
    {
        openForm1();
        enter(u"1000"_s, u"600"_s, u"400"_s);
        tick();
        calculate();
        // Foreign text is put into a result field, so the second visit can prove that showing
        // Form2 fills it again.
        kel::test::typeInto(Form2->objem, u"typed"_s);
        QTest::mouseClick(Form2->Button2, Qt::LeftButton);

        openForm1();
        // No tick() here: the box is still ticked from the first visit, and another click would
        // clear it.
        enter(u"1"_s, u"1"_s, u"0"_s);
        calculate();
        QCOMPARE(form2Fields(), QStringList({u"0,13"_s, u"130"_s, u"0,024"_s, u"0,016"_s, u"0"_s}));
        QCOMPARE(Form3->Memo1->Text(),
                 resultLine + u"\r\nMnožství BRKO je 0,024tun, což je 0m3.\r\n"_s);
    }

    // Rows marked as earlier success first run a valid calculation, to show that old results
    // neither hide the error nor change the log. The expected message tells which check came
    // first.
    void rejectedInputStaysAndLogsNothing_data()
    {
        QTest::addColumn<bool>("earlierSuccess");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("population");
        QTest::addColumn<QString>("c");
        QTest::addColumn<QString>("p");
        QTest::addColumn<QString>("message");

        const QString zero = u"Počet obyvatel nesmí být 0"_s;
        const QString sum = u"Součet C a P musí dát počet obyvatel"_s;
        QTest::newRow("zero right after start") << false << false << u"0"_s << u"0"_s << u"0"_s << zero;
        // "abc" and the empty text would not convert, yet the message is about the zero, so the
        // population has to be checked before the other two fields are read.
        QTest::newRow("zero, groups not read") << false << false << u"0"_s << u"abc"_s << u""_s << zero;
        QTest::newRow("zero, box ticked") << false << true << u"0"_s << u"0"_s << u"0"_s << zero;
        // A leading "$" marks a hexadecimal number, so "$0" counts as zero and not as unreadable
        // text.
        QTest::newRow("zero in hex") << false << false << u"$0"_s << u"0"_s << u"0"_s << zero;
        QTest::newRow("sum short after a success") << true << false << u"10"_s << u"5"_s << u"4"_s << sum;
        QTest::newRow("sum short, box ticked, after a success") << true << true << u"10"_s << u"5"_s << u"4"_s << sum;
        QTest::newRow("zero after a success") << true << false << u"0"_s << u"600"_s << u"400"_s << zero;
        // 2147483647 + 2147483647 = 4294967294, which is -2 in 32 bits and would equal the
        // population. The message shows that the sum must be compared without that wrap.
        QTest::newRow("32-bit sum wraps to population")
            << false << false << u"-2"_s << u"2147483647"_s << u"2147483647"_s << sum;
    }

    void rejectedInputStaysAndLogsNothing()
    {
        QFETCH(bool, earlierSuccess);
        QFETCH(bool, ticked);
        QFETCH(QString, population);
        QFETCH(QString, c);
        QFETCH(QString, p);
        QFETCH(QString, message);

        openForm1();
        if (earlierSuccess)
            succeedOnce();
        const QString logBefore = Form3->Memo1->Text();
        // Ticked only after the earlier success, since a ticked box would have sent that run to
        // Form2.
        if (ticked)
            tick();
        enter(population, c, p);
        calculate();

        // Messages and conversion errors are recorded apart: a refused input gives exactly one
        // message and no error.
        QCOMPARE(session_->boxes->messages(), QStringList{message});
        QVERIFY(session_->boxes->errors().isEmpty());
        QCOMPARE(Form3->Memo1->Text(), logBefore);
        QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>({Form1}));
        QCOMPARE(Form1->pocetobyvatel->Text(), population);
        QCOMPARE(Form1->c->Text(), c);
        QCOMPARE(Form1->p->Text(), p);
    }

    void correctedInputThenSucceeds()
    {
        openForm1();
        // 600 + 300 = 900 is not 1000, so the first click is refused. Correcting the one field
        // then has to be enough, without reopening the window.
        enter(u"1000"_s, u"600"_s, u"300"_s);
        calculate();
        QCOMPARE(session_->boxes->messages().size(), 1);
        kel::test::typeInto(Form1->p, u"400"_s);
        calculate();
        QCOMPARE(Form3->Memo1->Text(), resultLine + u"\r\n"_s);
        QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>({Form3}));
    }

    void fieldThatDoesNotConvert_data()
    {
        QTest::addColumn<QString>("population");
        QTest::addColumn<QString>("c");
        QTest::addColumn<QString>("p");
        QTest::addColumn<QString>("error");

        QTest::newRow("empty population") << u""_s << u"0"_s << u"0"_s << u"'' is not a valid integer value."_s;
        QTest::newRow("decimal population") << u"12,5"_s << u"0"_s << u"0"_s
                                            << u"'12,5' is not a valid integer value."_s;
        QTest::newRow("letters in c") << u"1000"_s << u"abc"_s << u"400"_s << u"'abc' is not a valid integer value."_s;
        QTest::newRow("empty p") << u"1000"_s << u"600"_s << u""_s << u"'' is not a valid integer value."_s;
        QTest::newRow("trailing space in c") << u"1000"_s << u"600 "_s << u"400"_s
                                             << u"'600 ' is not a valid integer value."_s;
        // 2147483648 is one more than the largest signed 32-bit integer.
        QTest::newRow("population out of range") << u"2147483648"_s << u"0"_s << u"0"_s
                                                 << u"'2147483648' is not a valid integer value."_s;
        // Taken as the whole number 16, then refused as a decimal one.
        QTest::newRow("hex population") << u"$10"_s << u"10"_s << u"6"_s
                                        << u"'$10' is not a valid floating point value."_s;
    }

    void fieldThatDoesNotConvert()
    {
        QFETCH(QString, population);
        QFETCH(QString, c);
        QFETCH(QString, p);
        QFETCH(QString, error);

        openForm1();
        // The valid run comes first so that there is an earlier result to protect; the checks
        // below expect the log and the stored line to be still those of that run.
        succeedOnce();
        tick();
        enter(population, c, p);
        calculate();

        QCOMPARE(session_->boxes->errors(), QStringList{error});
        QVERIFY(session_->boxes->messages().isEmpty());
        QCOMPARE(Form3->Memo1->Text(), resultLine + u"\r\n"_s);
        QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>({Form1}));
        // The shared result line is set only by a calculation that succeeds; a failed conversion
        // must leave the old text there.
        QCOMPARE(kel::brko::moduleValues.brkoResultLine, resultLine);
    }

    void backButtonAndFieldsKeptBetweenVisits()
    {
        openForm1();
        // 10000 + 2 does not give 12345, so these values would be refused by a calculation. The
        // back button must leave without checking them and without a message.
        enter(u"12345"_s, u"10000"_s, u"2"_s);
        tick();
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>({Form3}));
        QCOMPARE(Form3->Memo1->Text(), QString());

        openForm1();
        QCOMPARE(Form1->pocetobyvatel->Text(), u"12345"_s);
        QCOMPARE(Form1->c->Text(), u"10000"_s);
        QCOMPARE(Form1->p->Text(), u"2"_s);
        QVERIFY(Form1->CheckBox1->Checked());
    }

    void fieldsKeptAfterCalculation()
    {
        openForm1();
        succeedOnce();
        QCOMPARE(Form1->pocetobyvatel->Text(), u"1000"_s);
        QCOMPARE(Form1->c->Text(), u"600"_s);
        QCOMPARE(Form1->p->Text(), u"400"_s);
    }

    // The data row picks the window to close: Form1 directly after opening, or Form2 after a
    // ticked calculation.
    void closeBoxesReturnToMainWindow_data()
    {
        QTest::addColumn<bool>("second");
        QTest::newRow("Form1") << false;
        QTest::newRow("Form2") << true;
    }

    void closeBoxesReturnToMainWindow()
    {
        QFETCH(bool, second);
        openForm1();
        kel::TForm *window = Form1;
        if (second) {
            tick();
            enter(u"1000"_s, u"600"_s, u"400"_s);
            calculate();
            window = Form2;
        }
        QVERIFY(window->isVisible());
        // close() takes the same way as the close box in the title bar. Whichever window is
        // closed, the main window must come back, or the program would be left without a visible
        // one.
        window->close();
        QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>({Form3}));
    }

    void tabOrder_data()
    {
        QTest::addColumn<bool>("second");
        QTest::newRow("Form1") << false;
        QTest::newRow("Form2") << true;
    }

    void tabOrder()
    {
        QFETCH(bool, second);
        QList<QWidget *> order;
        kel::TForm *window;
        if (second) {
            window = Form2;
            order = {Form2->vysledek, Form2->vysledekkg, Form2->biotun, Form2->biovyteznost, Form2->objem,
                     Form2->Button2};
        } else {
            window = Form1;
            order = {Form1->pocetobyvatel, Form1->c, Form1->p, Form1->calculate, Form1->CheckBox1, Form1->Button1};
        }
        window->Show();
        // Tab moves the focus only in an active window, and focusWidget() is null without one, so
        // the window is activated and waited for first.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        order.first()->setFocus();
        // Runs one step beyond the last widget: with six of them, i = 6 gives index 0, which
        // checks that Tab returns from the last to the first.
        for (int i = 1; i <= order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i % order.size()]);
        }
    }
};

QTEST_MAIN(TstBrkoWindows)
#include "tst_brko_forms.moc"
