/*
 * Checks a window's life cycle: creation, showing, hiding, closing, and what is left when one of
 * its own handlers throws. The Failing window sets a flag before it throws and, in its show
 * handler, another after, so a test can see how far the handler got while the box recorder holds
 * the error shown to the user. The form, recorder and watchdog are new for each test, and the form
 * is released first.
 */
#include "testsupport.h"
#include "common/failure.h"
#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>
#include <memory>

using namespace kel;

namespace {

// A window whose show and click handlers fail half-way when asked to.
struct Failing : TForm {
    Failing() : TForm(QStringLiteral("failing"), 20, 30, 300, 200)
    {
        button = new TButton(this, 10, 10, 75, 25, QStringLiteral("Go"));
        button->onClick(this, &Failing::ButtonClick);
    }
    void FormShow() override
    {
        ++shows;
        before = true;
        // Off by default, so tests that are not about a failing show handler see it run to its
        // end.
        if (fail)
            throw Failure(QStringLiteral("'x' is not a valid floating point value"));
        after = true;
    }
    // Throws on each click, so the flag set before it is the proof that the button was pressed.
    void ButtonClick()
    {
        clickBefore = true;
        throw Failure(failure_text::divisionByZero);
    }
    TButton *button;
    bool fail = false;
    int shows = 0;
    bool before = false;
    bool after = false;
    bool clickBefore = false;
};

} // namespace

class TestForm : public QObject {
    Q_OBJECT
    std::unique_ptr<Failing> form;
    std::unique_ptr<test::BoxRecorder> boxes;
    std::unique_ptr<test::Watchdog> watchdog;

private slots:
    void init()
    {
        watchdog = std::make_unique<test::Watchdog>();
        boxes = std::make_unique<test::BoxRecorder>();
        form = std::make_unique<Failing>();
    }
    void cleanup()
    {
        form.reset();
        boxes.reset();
        watchdog.reset();
    }

    void createdHiddenWithCaptionAndFrame()
    {
        QVERIFY(!form->isVisible());
        QCOMPARE(form->windowTitle(), QStringLiteral("failing"));
        QCOMPARE(form->designedFrame(), QRect(20, 30, 300, 200));
        QCOMPARE(form->font().pixelSize(), 11);
    }

    void fontFallsBackToArialMetrics()
    {
        const QFontInfo used(formFont());
        // The preferred family is checked if installed, else the fallback. With neither installed,
        // the pixel size alone is checked.
        if (QFontDatabase::families().contains(QStringLiteral("MS Sans Serif")))
            QCOMPARE(used.family(), QStringLiteral("MS Sans Serif"));
        else if (QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
            QCOMPARE(used.family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(used.pixelSize(), 11);
    }

    void showRunsTheShowHandlerEachTimeItBecomesVisible()
    {
        form->Show();
        form->Show(); // already visible: only brought to the front
        QCOMPARE(form->shows, 1);
        form->Hide();
        form->Show();
        // Hiding and showing again counts as a new showing, unlike the second Show() on a visible
        // window.
        QCOMPARE(form->shows, 2);
        QVERIFY(boxes->boxes().empty());
    }

    void failingShowHandlerStillShowsTheWindow()
    {
        form->fail = true;
        form->Show();
        QVERIFY(form->isVisible());
        QVERIFY(form->before);
        QVERIFY(!form->after);
        // The failure is thrown without a full stop, and the box is expected to show the text with
        // one.
        QCOMPARE(boxes->errors(), QStringList{QStringLiteral("'x' is not a valid floating point value.")});
    }

    void failingClickHandlerShowsTheErrorAndKeepsWhatItDid()
    {
        form->Show();
        QTest::mouseClick(form->button, Qt::LeftButton);
        QVERIFY(form->clickBefore);
        QCOMPARE(boxes->errors(), QStringList{QStringLiteral("Floating point division by zero.")});
        QVERIFY(form->isVisible());
    }

    void enterPressesTheFocusedButton()
    {
        form->Show();
        form->button->setFocus();
        QTest::keyClick(form->button, Qt::Key_Return);
        QVERIFY(form->clickBefore);
    }

    void closeBoxHidesOrEndsTheRun()
    {
        // The request is static and outlives the form, so it is cleared before the checks and
        // again after them, or it would reach other tests.
        TApplication::resetTerminateRequest();
        form->Show();
        form->close();
        QVERIFY(!form->isVisible());
        QVERIFY(!TApplication::terminateRequested());

        // Closing an ordinary window just hides it, so the same form can be shown again; as the
        // main form, its closing also asks the program to end.
        form->setMainForm(true);
        form->Show();
        form->close();
        QVERIFY(TApplication::terminateRequested());
        TApplication::resetTerminateRequest();
    }
};

QTEST_MAIN(TestForm)
#include "tst_form.moc"
