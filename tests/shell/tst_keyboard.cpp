// The keyboard as a planner uses it when a window opens: the first field's
// text is selected, so typing replaces it; Esc leaves a module window the
// way its close box does.
#include "testsupport.h"

#include "advisor/form5.h"
#include "brko/form1.h"
#include "brko/form2.h"
#include "bro/form4.h"
#include "bro/form8.h"
#include "containers/form6.h"
#include "containers/form9.h"
#include "economy/form7.h"
#include "shell/form3.h"
#include "shell/windowset.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>

using namespace kel;

namespace {

void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }

// Opens one module window the way a user reaches it; returns it.
using Route = std::function<TForm *()>;

// Needs the main window showing. Like the other routes it returns its window whether or not that
// opened, so the callers check that it is visible.
TForm *toForm1()
{
    click(Form3->Button1);
    return Form1;
}
// The entry has to be complete, with 600 and 400 adding up to 1000, and the box ticked before
// calculating, or the way would not lead through Form2.
TForm *toForm2()
{
    toForm1();
    test::typeInto(Form1->pocetobyvatel, QStringLiteral("1000"));
    test::typeInto(Form1->c, QStringLiteral("600"));
    test::typeInto(Form1->p, QStringLiteral("400"));
    // Clicks at the left edge, on the box itself. The middle of a wide check box can lie beyond
    // its text, where a click does not toggle it.
    QTest::mouseClick(Form1->CheckBox1, Qt::LeftButton, {}, QPoint(2, Form1->CheckBox1->height() / 2));
    click(Form1->calculate);
    return Form2;
}
TForm *toForm4()
{
    click(Form3->Button2);
    return Form4;
}
TForm *toForm8()
{
    // Nothing is typed in Form4: its values as opened are enough to go on to the second step.
    toForm4();
    click(Form4->Button1);
    return Form8;
}
TForm *toForm5()
{
    click(Form3->Button3);
    return Form5;
}
TForm *toForm6()
{
    click(Form3->Button4);
    return Form6;
}
TForm *toForm9()
{
    toForm6();
    // The tick must come before Button1, as it opens the way to Form9. It is aimed at the left
    // edge as in toForm2().
    QTest::mouseClick(Form6->CheckBox1, Qt::LeftButton, {}, QPoint(2, Form6->CheckBox1->height() / 2));
    click(Form6->Button1);
    return Form9;
}
TForm *toForm7()
{
    click(Form3->Button5);
    return Form7;
}

// Gives null for a list that cannot be typed into, for any other widget and for a null pointer, so
// a caller can skip windows that do not open on a text.
QLineEdit *asLineEdit(QWidget *w)
{
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->lineEdit();
    return qobject_cast<QLineEdit *>(w);
}

} // namespace

// Lets a test table hold a Route in a column and QFETCH read it back.
Q_DECLARE_METATYPE(Route)

class TestKeyboard : public QObject {
    Q_OBJECT
    std::unique_ptr<test::WindowSession> session;

    // Shared by two data functions. It stands outside the private slots, so Qt Test does not run
    // it as a test. It stores the functions and not their windows, because the table is filled
    // before init() has made the session.
    void routes()
    {
        QTest::addColumn<Route>("route");
        QTest::newRow("Form1") << Route(toForm1);
        QTest::newRow("Form2") << Route(toForm2);
        QTest::newRow("Form4") << Route(toForm4);
        QTest::newRow("Form8") << Route(toForm8);
        QTest::newRow("Form5") << Route(toForm5);
        QTest::newRow("Form6") << Route(toForm6);
        QTest::newRow("Form9") << Route(toForm9);
        QTest::newRow("Form7") << Route(toForm7);
    }

private slots:
    void init()
    {
        session = std::make_unique<test::WindowSession>();
        Form3->setMainForm(true);
        Form3->Show();
        // The request belongs to the application and not to the session, so one left by an earlier
        // test would still be seen.
        TApplication::resetTerminateRequest();
    }
    void cleanup() { session.reset(); }

    void typingReplacesTheFirstField()
    {
        toForm1();
        QVERIFY(Form1->focusWidget());
        // Nothing is selected or cleared here first: had the window opened without its text
        // selected, the digits would be added to what was there.
        QTest::keyClicks(Form1->focusWidget(), QStringLiteral("1000"));
        QCOMPARE(Form1->pocetobyvatel->Text(), QStringLiteral("1000"));
    }

    // Wherever a window opens on a field, its whole text is selected.
    void openingSelectsTheFocusedField_data() { routes(); }
    void openingSelectsTheFocusedField()
    {
        QFETCH(Route, route);
        TForm *form = route();
        QVERIFY(form->isVisible());
        // (The economy window opens on its list, emptied by its show.)
        if (QLineEdit *edit = asLineEdit(form->focusWidget()))
            QCOMPARE(edit->selectedText(), edit->text());
    }

    void escLeavesAModuleWindow_data() { routes(); }
    void escLeavesAModuleWindow()
    {
        QFETCH(Route, route);
        TForm *form = route();
        QVERIFY(form->isVisible());
        QTest::keyClick(form->focusWidget() ? form->focusWidget() : form, Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        // Form2, Form8 and Form9 are reached through another window, so this also checks that the
        // earlier step does not stay open or come back.
        QCOMPARE(test::visibleWindows(), QList<QWidget *>{Form3});
        // Leaving asks no question and shows no error, even with an entry half done.
        QVERIFY(session->boxes->boxes().empty());
    }

    void escInTheMainWindowEndsNothing()
    {
        QTest::keyClick(Form3->focusWidget() ? Form3->focusWidget() : Form3, Qt::Key_Escape);
        QVERIFY(Form3->isVisible());
        QVERIFY(!TApplication::terminateRequested());
    }

    // An open list takes its Esc itself: only the list closes.
    void escClosesAnOpenListFirst()
    {
        toForm5();
        Form5->ComboBox1->setFocus();
        Form5->ComboBox1->showPopup();
        // The list may open and close with a delay, so both states are waited for and not checked
        // at once.
        QTRY_VERIFY(Form5->ComboBox1->view()->isVisible());
        // Sent to the list's view, which has the keyboard while it is open; the window behind must
        // not take the same key as its own.
        QTest::keyClick(Form5->ComboBox1->view(), Qt::Key_Escape);
        QTRY_VERIFY(!Form5->ComboBox1->view()->isVisible());
        QVERIFY(Form5->isVisible());
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
