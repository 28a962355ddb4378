/*
 * Checks how TApplication behaves as the application object: its title, the decimal separator
 * after a LocaleChange event, and exceptions that leave an event handler. The tests reach it
 * through qApp and sendEvent, so main creates it before qExec runs.
 */
#include "testsupport.h"
#include "platform.h"
#include "common/numbers.h"
#include "shell/form3.h"
#include "shell/windowset.h"
#include "toolkit/application.h"

#include <QTest>
#include <QWindow>

using namespace kel;

// Runs with our own application object, as the program does.
class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void titleIsTheApplicationNameOnly()
    {
        auto *app = static_cast<TApplication *>(qApp);
        app->setTitle(QStringLiteral("Kelvora"));
        QCOMPARE(app->title(), QStringLiteral("Kelvora"));
        WindowSet windows;
        Form3->Show();
        // Qt adds the display name to every title once one is set.
        QCOMPARE(Form3->windowHandle()->title(), QStringLiteral("Modelování faktorů pro Kelvora"));
    }

    void settingsChangeRereadsTheSeparator()
    {
        QEvent change(QEvent::LocaleChange);
        {
            // LC_ALL outranks the other two variables, which the empty names unset on POSIX. The
            // inner block restores the old settings before the next locale is set.
            const test::LocaleSettings czech(QStringLiteral("cs_CZ.UTF-8"), QString(), QString());
            QCoreApplication::sendEvent(qApp, &change);
            QCOMPARE(decimalSeparator(), QChar(u','));
            QCOMPARE(floatToStr(12.5L), QStringLiteral("12,5"));
        }
        {
            const test::LocaleSettings english(QStringLiteral("en_US.UTF-8"), QString(), QString());
            QCoreApplication::sendEvent(qApp, &change);
            QCOMPARE(decimalSeparator(), QChar(u'.'));
            QCOMPARE(strToFloat(QStringLiteral("2.75")), 2.75L);
        }
    }

    void failureEscapingAnEventIsShownNotPropagated()
    {
        struct Thrower : QObject {
            bool event(QEvent *e) override
            {
                if (e->type() == QEvent::User)
                    throw Failure(QStringLiteral("Stream write error"));
                return QObject::event(e);
            }
        } thrower;
        test::BoxRecorder boxes;
        QEvent user(QEvent::User);
        // Qt delivers this through the application object, which has to catch the Failure: if it
        // escaped, this call would throw and the comparison below would never run.
        QCoreApplication::sendEvent(&thrower, &user);
        QCOMPARE(boxes.errors(), QStringList{QStringLiteral("Stream write error.")});
    }
};

// QTEST_MAIN would create a plain QApplication, and the cast to TApplication in the first test
// would then be invalid.
int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
