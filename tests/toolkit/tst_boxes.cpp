/*
 * Tests the text, icon, buttons and size of the message and error boxes, mostly on real modal
 * boxes. Since showing such a box blocks the test, each test first arms answerRealBox, whose timer
 * fires inside the box's own event loop, copies what it sees into the test's locals and presses a
 * key. The comparisons follow once the show call has returned. The last test uses BoxRecorder
 * instead, so no box opens.
 */
#include "testsupport.h"
#include "toolkit/dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace kel;

namespace {

// Waits for the real modal box, hands it to `inspect`, then presses `key`.
void answerRealBox(std::function<void(QMessageBox *)> inspect, Qt::Key key)
{
    // On the heap because the timer must outlive this function, which returns before the box
    // exists; it deletes itself once a box is found.
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, inspect, key] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before inspect and the key press, either of which may run events, so that a
        // further tick cannot answer the same box twice.
        poll->stop();
        poll->deleteLater();
        // Runs while the box is still open, so its geometry and texts are those on the screen.
        // What inspect captures by reference stays valid because the caller is still blocked in
        // its show call.
        inspect(box);
        QTest::keyClick(box, key);
    });
    poll->start();
}

} // namespace

class TestBoxes : public QObject {
    Q_OBJECT

private slots:
    void errorTextGetsAPeriodAfterLettersAndDigits_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("shown");
        // The rows fix the rule by the last character's code: above U+002E, the period, one is
        // added. So "7" (U+0037), "/" (U+002F) and "ž" (U+017E) get a period, while "!" (U+0021),
        // both quotes, ")" (U+0029), the space and the line break do not. An empty text stays
        // empty.
        QTest::newRow("letter") << "Stream write error" << "Stream write error.";
        QTest::newRow("digit") << "code 7" << "code 7.";
        QTest::newRow("period") << "Done." << "Done.";
        QTest::newRow("exclamation") << "Stop!" << "Stop!";
        QTest::newRow("quote") << "'x'" << "'x'";
        QTest::newRow("parenthesis") << "(a)" << "(a)";
        QTest::newRow("space") << "a " << "a ";
        QTest::newRow("line break") << "a\n" << "a\n";
        QTest::newRow("slash is after the period") << "a/" << "a/.";
        QTest::newRow("czech letter") << "ž" << "ž.";
        QTest::newRow("double quote") << "file \"x\"" << "file \"x\"";
        QTest::newRow("empty") << "" << "";
    }
    void errorTextGetsAPeriodAfterLettersAndDigits()
    {
        QFETCH(QString, failure);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(failure), shown);
    }

    void messageBoxLooksAsDesignedAndClosesOnEnterAndEsc_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("enter") << int(Qt::Key_Return);
        QTest::newRow("esc") << int(Qt::Key_Escape);
    }
    void messageBoxLooksAsDesignedAndClosesOnEnterAndEsc()
    {
        QFETCH(int, key);
        test::Watchdog watchdog(10000);
        QString title, text;
        // No icon has the value -1, so the comparison fails if the box was never inspected. NoIcon
        // is 0 and would pass unnoticed as a start value.
        int icon = -1;
        QStringList buttons;
        answerRealBox(
            [&](QMessageBox *box) {
                title = box->windowTitle();
                text = box->text();
                icon = box->icon();
                for (auto *b : box->buttons())
                    buttons << b->text();
            },
            Qt::Key(key));
        // Returns only when the key has closed the box, so getting past this line is itself the
        // check for Enter and Esc.
        showMessage(QStringLiteral("Musíte vybrat typ nádoby"));
        QCOMPARE(title, QStringLiteral("Kelvora"));
        QCOMPARE(text, QStringLiteral("Musíte vybrat typ nádoby"));
        QCOMPARE(icon, int(QMessageBox::NoIcon));
        QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
    }

    void longMessageWrapsInsideTheScreen()
    {
        test::Watchdog watchdog(10000);
        bool wraps = false;
        bool fits = false;
        answerRealBox(
            [&](QMessageBox *box) {
                // This is the object name Qt gives the box's text label. If no label is found,
                // wraps stays false and the test fails.
                if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                    wraps = label->wordWrap();
                fits = box->width() <= box->screen()->availableGeometry().width();
            },
            Qt::Key_Return);
        // 37 characters repeated 12 times make 444, with spaces at which the label can break the
        // line.
        showMessage(QStringLiteral("Součet C a P musí dát počet obyvatel ").repeated(12));
        QVERIFY(wraps);
        QVERIFY(fits);
    }

    // A 10 000-digit entry, or a path without a space, cannot wrap: the box
    // shows the middle of it as "…" and stays on the screen, its last words
    // readable.
    void longErrorTextStaysOnTheScreen_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // A 1 and 9999 nines make the 10 000 digits. The expected end has a period that the
        // failure text lacks, because showError adds it.
        QTest::newRow("10 000 digits") << QStringLiteral("'1") + QString(9999, u'9') + QStringLiteral("' is not a valid integer value")
                                       << "'19" << "9' is not a valid integer value.";
        QTest::newRow("long path") << QStringLiteral("Cannot create file \"/home/") + QStringLiteral("složka/").repeated(300) +
                                          QStringLiteral("a.txt\". No such file or directory")
                                   << "Cannot create file \"/home/" << "a.txt\". No such file or directory.";
        // Unlike the rows above, this text has spaces to wrap at: 3333 times "ab " gives 9999
        // characters. It must be shortened all the same, as wrapped lines would make the box too
        // tall.
        QTest::newRow("10 000 words") << QStringLiteral("'") + QStringLiteral("ab ").repeated(3333) + QStringLiteral("' is not a valid floating point value")
                                      << "'ab ab" << "' is not a valid floating point value.";
    }
    void longErrorTextStaysOnTheScreen()
    {
        QFETCH(QString, failure);
        QFETCH(QString, start);
        QFETCH(QString, end);
        test::Watchdog watchdog(10000);
        QString shown;
        QRect frame, screen;
        answerRealBox(
            [&](QMessageBox *box) {
                shown = box->text();
                frame = box->frameGeometry();
                screen = box->screen()->availableGeometry();
            },
            Qt::Key_Return);
        showError(failure);
        // Compares the whole frame with the title bar, not just the width, so a box that is too
        // tall or placed partly off the screen fails too.
        QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("box %1x%2+%3+%4")
                                                        .arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y())));
        // Both ends must survive the shortening, so that the reason at the end stays readable. The
        // failure report itself is cut to 80 characters from each end.
        QVERIFY2(shown.startsWith(start) && shown.endsWith(end), qPrintable(shown.left(80) + u'…' + shown.right(80)));
        QVERIFY(shown.contains(u'…'));
    }

    void errorBoxHasTheStopIconAndThePeriod()
    {
        test::Watchdog watchdog(10000);
        QString text;
        int icon = -1;
        answerRealBox(
            [&](QMessageBox *box) {
                text = box->text();
                icon = box->icon();
            },
            Qt::Key_Return);
        showError(QStringLiteral("'abc' is not a valid integer value"));
        QCOMPARE(text, QStringLiteral("'abc' is not a valid integer value."));
        QCOMPARE(icon, int(QMessageBox::Critical));
    }

    void recorderAnswersInsteadOfAPerson()
    {
        test::BoxRecorder boxes;
        showMessage(QStringLiteral("a"));
        showError(QStringLiteral("b"));
        // Each list holds only its own kind of box, and the error text is recorded with its
        // period, as "b.".
        QCOMPARE(boxes.messages(), QStringList{QStringLiteral("a")});
        QCOMPARE(boxes.errors(), QStringList{QStringLiteral("b.")});
    }
};

QTEST_MAIN(TestBoxes)
#include "tst_boxes.moc"
