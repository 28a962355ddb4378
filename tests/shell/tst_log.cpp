// The results log as the planner meets it in the main window: what is
// saved is what the log shows, and its buttons can be taken back.
#include "testsupport.h"

#include "shell/form3.h"
#include "shell/windowset.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kel;

// Each test acts on Form3 as a user would, through clicks and keys, and then reads the result back
// as file bytes through saved(). init() makes the session before it touches Form3, and cleanup()
// ends both the session and the directory, so no log text or file carries over to the next test.
class TestLog : public QObject {
    Q_OBJECT
    std::unique_ptr<test::WindowSession> session;
    std::unique_ptr<QTemporaryDir> dir;

    QByteArray saved()
    {
        const QString path = dir->filePath(QStringLiteral("výsledky.txt"));
        // The answer has to stand before the click, because the click opens the dialog it answers.
        test::SaveAnswer answer(path);
        QTest::mouseClick(Form3->Button8, Qt::LeftButton);
        return test::fileBytes(path);
    }

private slots:
    void init()
    {
        session = std::make_unique<test::WindowSession>();
        Form3->Show();
        dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        session.reset();
        dir.reset();
    }

    void noBreakSpaceReachesTheFile()
    {
        // As pasted from a register of municipalities.
        Form3->obec->setFocus();
        Form3->obec->insert(QStringLiteral("Ústí\u00A0nad Labem"));
        Form3->vysledek(QStringLiteral("Množství BRO je: 20 tun."));
        // The bytes are Windows-1250, one per character: Ú is DA, í is ED, ž is 9E. The no-break
        // space must stay A0 and not become a plain space, 20.
        QCOMPARE(saved(), QByteArray("\xDAst\xED\xA0nad Labem: Mno\x9Estv\xED BRO je: 20 tun.\r\n"));
    }

    void shiftEnterStartsALineTheButtonsCount()
    {
        Form3->vysledek(QStringLiteral("a"));
        Form3->Memo1->setFocus();
        Form3->Memo1->moveCursor(QTextCursor::End);
        test::typeKeys(Form3->Memo1, QStringLiteral("poznámka"));
        QTest::keyClick(Form3->Memo1, Qt::Key_Return, Qt::ShiftModifier);
        test::typeKeys(Form3->Memo1, QStringLiteral("druhá"));
        QTest::mouseClick(Form3->Button9, Qt::LeftButton);
        Form3->vysledek(QStringLiteral("b"));
        // Button9 took away "druhá" and left "poznámka", so the line begun with Shift+Enter counts
        // as a line of its own.
        QCOMPARE(saved(), QByteArray("a\r\npozn\xE1mka\r\nb\r\n"));
    }

    void clearedLogComesBackWithCtrlZ()
    {
        Form3->vysledek(QStringLiteral("a"));
        Form3->vysledek(QStringLiteral("b"));
        QTest::mouseClick(Form3->Button7, Qt::LeftButton);
        // An empty file, not an absent one: the cleared log is still written.
        QCOMPARE(saved(), QByteArray());
        Form3->Memo1->setFocus();
        QTest::keyClick(Form3->Memo1, Qt::Key_Z, Qt::ControlModifier);
        // One Ctrl+Z brings back both lines, so clearing is a single undo step.
        QCOMPARE(saved(), QByteArray("a\r\nb\r\n"));
    }
};

QTEST_MAIN(TestLog)
#include "tst_log.moc"
