/*
 * Drives the real windows with clicks and typed keys, and checks which windows are visible, what
 * Form3's log holds, which bytes a save leaves on disk and which boxes appear. The FormN names are
 * globals that point into the current WindowSet, so they can be used only between init, which
 * builds a set, and cleanup, which destroys it. Qt Test runs both around every test and data row,
 * so each starts from a fresh set. Results enter the log through vysledek, and Button8 saves it.
 */
#include "testsupport.h"
#include "platform.h"

#include "advisor/form5.h"
#include "brko/form1.h"
#include "brko/form2.h"
#include "bro/form4.h"
#include "bro/form8.h"
#include "common/numbers.h"
#include "containers/form6.h"
#include "containers/form9.h"
#include "economy/form7.h"
#include "shell/form3.h"
#include "shell/windowset.h"

#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace kel;
using test::fileBytes;
using test::writeFile;

class TestShell : public QObject {
    Q_OBJECT
    std::unique_ptr<test::Watchdog> watchdog;
    std::unique_ptr<test::BoxRecorder> boxes;
    std::unique_ptr<WindowSet> windows;
    std::unique_ptr<QTemporaryDir> dir;

    // Builds the list anew at each call because the globals change with every WindowSet; a stored
    // list would keep pointers to destroyed windows.
    QList<TForm *> allForms() const
    {
        return {Form3, Form2, Form1, Form4, Form5, Form6, Form7, Form8, Form9};
    }
    // Keeps the order of allForms. Comparing the result with a one-element list checks both that
    // this window is visible and that the other eight are hidden.
    QList<TForm *> visibleForms() const
    {
        QList<TForm *> out;
        for (TForm *f : allForms())
            if (f->isVisible())
                out << f;
        return out;
    }
    // The click runs the whole save before it returns, so the answer has to be in place first. An
    // empty name stands for a cancelled dialog.
    void save(const QString &name)
    {
        test::SaveAnswer answer(name);
        QTest::mouseClick(Form3->Button8, Qt::LeftButton);
    }

private slots:
    void init()
    {
        watchdog = std::make_unique<test::Watchdog>();
        setDecimalSeparator(u',');
        boxes = std::make_unique<test::BoxRecorder>();
        // The request is program-wide state, and konecAndTheCloseBoxEndTheRun finishes with it
        // set; a later test that expects none would fail without this reset.
        TApplication::resetTerminateRequest();
        windows = std::make_unique<WindowSet>();
        Form3->setMainForm(true);
        Form3->Show();
        dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        // The windows are destroyed while the recorder and the watchdog still live, so a modal box
        // raised on the way out is still timed.
        windows.reset();
        boxes.reset();
        dir.reset();
        watchdog.reset();
    }

    void startsWithTheMainWindowOnly()
    {
        QCOMPARE(visibleForms(), QList<TForm *>{Form3});
        QCOMPARE(Form3->windowTitle(), QStringLiteral("Modelování faktorů pro Kelvora"));
        QCOMPARE(Form3->Label1->text(), QStringLiteral("Modelování faktorů pro Kelvora"));
        QVERIFY(Form3->Label1->font().bold());
        QCOMPARE(Form3->Label1->font().pixelSize(), 23);
        QCOMPARE(Form3->Memo1->Text(), QString());
        QCOMPARE(Form3->obec->text(), QString());
        QVERIFY(boxes->boxes().empty());
    }

    void windowsHaveTheirCaptionsAndFrames()
    {
        struct Row {
            TForm *form;
            const char16_t *caption;
            QRect frame;
        };
        const Row rows[] = {
            {Form3, u"Modelování faktorů pro Kelvora", {252, 174, 761, 428}},
            {Form2, u"Modelování faktorů pro Kelvora", {295, 243, 705, 266}},
            {Form1, u"Logistika pro Kelvora", {402, 295, 467, 238}},
            {Form4, u"Výpočet množství BRO", {318, 234, 624, 312}},
            {Form5, u"Návrh systému sběru biomasy", {396, 226, 554, 375}},
            {Form6, u"Výpočet počtu nádob", {395, 222, 486, 400}},
            {Form7, u"Výpočet ekonomické rozvahy", {397, 220, 482, 374}},
            {Form8, u"Výpočet množství BRO", {340, 144, 607, 341}},
            {Form9, u"Výpočet počtu nádob", {396, 225, 486, 410}},
        };
        for (const Row &row : rows) {
            QCOMPARE(row.form->windowTitle(), QString::fromUtf16(row.caption));
            QCOMPARE(row.form->designedFrame(), row.frame);
        }
    }

    void mainWindowControlsAsDesigned()
    {
        QCOMPARE(Form3->GroupBox1->title(), QStringLiteral("Dostupné moduly "));
        QCOMPARE(Form3->Button1->parentWidget(), Form3->GroupBox1);
        QCOMPARE(Form3->Button1->geometry(), QRect(16, 40, 161, 25));
        QCOMPARE(Form3->Button4->parentWidget(), static_cast<QWidget *>(Form3));
        QCOMPARE(Form3->Button4->geometry(), QRect(32, 264, 161, 25));
        QCOMPARE(Form3->Memo1->geometry(), QRect(408, 160, 321, 161));
        QCOMPARE(Form3->obec->geometry(), QRect(584, 88, 121, 21));
        QCOMPARE(Form3->Button9->text(), QStringLiteral("Smazat poslední výsledek"));
        // Button4 lies over the group box and must take the clicks there.
        const QPoint inside = Form3->Button4->geometry().center();
        // The point is (112, 276), the middle of x 32 to 192 and y 264 to 288. It can go to
        // childAt unchanged because Button4's geometry is relative to its parent, Form3.
        QCOMPARE(Form3->childAt(inside), static_cast<QWidget *>(Form3->Button4));
    }

    void tabMovesThroughTheMainWindowAsDesigned()
    {
        const QList<QWidget *> expected = {Form3->Button1, Form3->Button2, Form3->Button3, Form3->Button5,
                                           Form3->Button4, Form3->Button6, Form3->Memo1,   Form3->Button7,
                                           Form3->Button8, Form3->Button9, Form3->obec};
        QCOMPARE(test::tabCycle(Form3), expected);
    }

    void everyFieldIsNamedByItsLabel()
    {
        for (TForm *form : allForms()) {
            // The search goes through all levels, so it finds fields inside group boxes and also
            // the text field that an editable list owns, which the loop skips.
            const auto fields = form->findChildren<QWidget *>();
            for (QWidget *w : fields) {
                if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<QComboBox *>(w))
                    continue;
                if (qobject_cast<QComboBox *>(w->parentWidget()))
                    continue; // a list's own text field
                QVERIFY2(!w->accessibleName().isEmpty(),
                         qPrintable(form->windowTitle() + QStringLiteral(": ") + w->objectName()));
            }
        }
        QCOMPARE(Form3->obec->accessibleName(), QStringLiteral("Zadejte název obce (volitelné)"));
        QCOMPARE(Form1->pocetobyvatel->accessibleName(), QStringLiteral("Počet obyvatel [obyv.]"));
    }

    void launchersOpenTheirModule_data()
    {
        QTest::addColumn<int>("launcher");
        QTest::addColumn<int>("opened"); // window number
        QTest::newRow("BRKO") << 1 << 1;
        QTest::newRow("BRO") << 2 << 4;
        QTest::newRow("advisor") << 3 << 5;
        QTest::newRow("containers") << 4 << 6;
        QTest::newRow("economy") << 5 << 7;
    }
    void launchersOpenTheirModule()
    {
        QFETCH(int, launcher);
        QFETCH(int, opened);
        // Launchers are counted from 1 but stored from 0, hence launcher - 1; forms has an empty
        // place at 0 so that the window number is the index. For BRO, buttons[1] is Button2 and
        // forms[4] is Form4.
        TButton *buttons[] = {Form3->Button1, Form3->Button2, Form3->Button3, Form3->Button4, Form3->Button5};
        TForm *forms[] = {nullptr, Form1, Form2, Form3, Form4, Form5, Form6, Form7, Form8, Form9};
        QTest::mouseClick(buttons[launcher - 1], Qt::LeftButton);
        QCOMPARE(visibleForms(), QList<TForm *>{forms[opened]});
        // The module's close box leads back and never ends the run.
        forms[opened]->close();
        QCOMPARE(visibleForms(), QList<TForm *>{Form3});
        QVERIFY(!TApplication::terminateRequested());
    }

    void everyModuleCloseBoxShowsTheMainWindow()
    {
        // The casts give the list one element type, which the loop needs to deduce it. Form3 is
        // left out because closing it requests the end of the run.
        for (TForm *f : {static_cast<TForm *>(Form1), static_cast<TForm *>(Form2), static_cast<TForm *>(Form4),
                         static_cast<TForm *>(Form5), static_cast<TForm *>(Form6), static_cast<TForm *>(Form7),
                         static_cast<TForm *>(Form8), static_cast<TForm *>(Form9)}) {
            f->Show();
            // With Form3 hidden first, its being visible afterwards can only come from the close.
            Form3->Hide();
            f->close();
            QCOMPARE(visibleForms(), QList<TForm *>{Form3});
        }
        QVERIFY(!TApplication::terminateRequested());
    }

    void konecAndTheCloseBoxEndTheRun()
    {
        Form3->vysledek(QStringLiteral("unsaved")); // ends all the same
        QTest::mouseClick(Form3->Button6, Qt::LeftButton);
        QVERIFY(TApplication::terminateRequested());
        // Without this reset the second check would pass on the request left by Button6.
        TApplication::resetTerminateRequest();
        Form3->close();
        QVERIFY(TApplication::terminateRequested());
        QVERIFY(boxes->boxes().empty());
    }

    void vysledekPrefixesTheMunicipality_data()
    {
        QTest::addColumn<QString>("obec");
        QTest::addColumn<QString>("typedBefore");
        QTest::addColumn<QString>("log");
        QTest::newRow("no name") << "" << "" << "Množství BRO je: 20 tun.\r\n";
        QTest::newRow("named") << "Horní Ves" << "" << "Horní Ves: Množství BRO je: 20 tun.\r\n";
        QTest::newRow("blanks are a name") << "  " << "" << "  : Množství BRO je: 20 tun.\r\n";
        QTest::newRow("typed with final break") << "" << "poznámka\r\n" << "poznámka\r\nMnožství BRO je: 20 tun.\r\n";
        // The break between the typed text and the result is supplied, but the log then ends as it
        // did before, without one. In the row above, the typed text already ends with a break, and
        // so does the result.
        QTest::newRow("typed without final break") << "" << "poznámka" << "poznámka\r\nMnožství BRO je: 20 tun.";
    }
    void vysledekPrefixesTheMunicipality()
    {
        QFETCH(QString, obec);
        QFETCH(QString, typedBefore);
        QFETCH(QString, log);
        test::typeInto(Form3->obec, obec);
        if (!typedBefore.isEmpty()) {
            Form3->Memo1->setFocus();
            // "poznámka\r\n" splits into two parts, the second empty, which gives one Return;
            // "poznámka" gives one part and no Return.
            const QStringList parts = typedBefore.split(QStringLiteral("\r\n"));
            for (int i = 0; i < parts.size(); ++i) {
                if (i > 0)
                    QTest::keyClick(Form3->Memo1, Qt::Key_Return);
                test::typeKeys(Form3->Memo1, parts[i]);
            }
        }
        Form3->vysledek(QStringLiteral("Množství BRO je: 20 tun."));
        QCOMPARE(Form3->Memo1->Text(), log);
        QVERIFY(!Form3->Memo1->isHidden());
    }

    void changingTheNameAffectsOnlyLaterLines()
    {
        test::typeInto(Form3->obec, QStringLiteral("A"));
        Form3->vysledek(QStringLiteral("x"));
        test::typeInto(Form3->obec, QStringLiteral("B"));
        Form3->vysledek(QStringLiteral("y"));
        QCOMPARE(Form3->Memo1->Text(), QStringLiteral("A: x\r\nB: y\r\n"));
    }

    void deleteButtonsShortenAndClearTheLog()
    {
        QTest::mouseClick(Form3->Button9, Qt::LeftButton); // empty: nothing
        QCOMPARE(Form3->Memo1->Text(), QString());
        Form3->vysledek(QStringLiteral("a"));
        Form3->vysledek(QString(300, u'w')); // wraps on screen, one line
        QTest::mouseClick(Form3->Button9, Qt::LeftButton);
        QCOMPARE(Form3->Memo1->Text(), QStringLiteral("a\r\n"));
        // With two lines in the log, only a full clear gives an empty text; removing just the last
        // line would leave "a".
        Form3->vysledek(QStringLiteral("b"));
        QTest::mouseClick(Form3->Button7, Qt::LeftButton);
        QCOMPARE(Form3->Memo1->Text(), QString());
        QVERIFY(boxes->boxes().empty());
    }

    void savesTheLogByteForByte()
    {
        test::typeInto(Form3->obec, QStringLiteral("Žďár"));
        Form3->vysledek(QStringLiteral("Množství BRKO je 18,889tun, což je 37m3."));
        Form3->vysledek(QStringLiteral("Množství BRO je: 20 tun."));
        const QString path = dir->filePath(QStringLiteral("výsledky.txt"));
        save(path);
        // One byte per character, as in Windows-1250: Ž is 8E, where UTF-8 would need two bytes. A
        // hex escape swallows every hex digit after it, so a letter from a to f right after one
        // needs the literal split.
        QCOMPARE(fileBytes(path), QByteArray("\x8E\xEF\xE1r: Mno\x9Estv\xED BRKO je 18,889tun, co\x9E je 37m3.\r\n"
                                             "\x8E\xEF\xE1r: Mno\x9Estv\xED BRO je: 20 tun.\r\n"));
        QVERIFY(boxes->boxes().empty());
    }

    void emptyLogSavesZeroBytesOverAnEarlierFile()
    {
        const QString path = dir->filePath(QStringLiteral("a.txt"));
        // Gives the file content to lose: an empty result then proves that it was overwritten, and
        // fileBytes would give "<missing>" had it been deleted.
        writeFile(path, "old contents");
        Form3->vysledek(QStringLiteral("a"));
        QTest::mouseClick(Form3->Button7, Qt::LeftButton);
        save(path);
        QVERIFY(QFile::exists(path));
        QCOMPARE(fileBytes(path), QByteArray());
    }

    void cancelWritesNothingAndTheDialogStartsFromTheLastName()
    {
        const QString path = dir->filePath(QStringLiteral("a.txt"));
        Form3->vysledek(QStringLiteral("a"));
        save(path);
        Form3->vysledek(QStringLiteral("b"));
        // Braces are needed: with parentheses, QString() would be read as a parameter and the line
        // would declare a function.
        test::SaveAnswer cancel{QString()};
        QTest::mouseClick(Form3->Button8, Qt::LeftButton);
        QCOMPARE(cancel.asked(), 1);
        QCOMPARE(cancel.lastInitialName(), path);
        QCOMPARE(fileBytes(path), QByteArray("a\r\n"));
        QCOMPARE(Form3->SaveDialog1->Filter(), QStringLiteral("Textové soubory|*.txt"));
        QCOMPARE(Form3->SaveDialog1->DefaultExt(), QStringLiteral("txt"));
    }

    // Tests run as root, which may write anywhere a permission would stop a
    // user: use places no one can create a file in.
    void unwritablePlacesShowTheSystemReason_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << test::pathInMissingFolder() << test::reasonMissingFolder();
        // FILE is a placeholder: Qt Test calls the _data function before init, when this row's
        // temporary folder does not exist yet, so the test itself puts the path in.
        QTest::newRow("parent is a file") << "FILE/a.txt" << test::reasonParentIsFile();
    }
    void unwritablePlacesShowTheSystemReason()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        const QString file = dir->filePath(QStringLiteral("plain"));
        writeFile(file, "x");
        path.replace(QStringLiteral("FILE"), file);
        Form3->vysledek(QStringLiteral("a"));
        save(path);
        QCOMPARE(boxes->errors(),
                 QStringList{QStringLiteral("Cannot create file \"") + test::pathAsShown(path) + QStringLiteral("\". ") + reason +
                             u'.'});
        QCOMPARE(Form3->Memo1->Text(), QStringLiteral("a\r\n"));
    }

    void failedWriteKeepsTheEarlierFile()
    {
        const QString path = dir->filePath(QStringLiteral("a.txt"));
        writeFile(path, "earlier results\r\n");
        // Each line is 24 characters and a two-byte break, 26 bytes in the file, so 200 lines make
        // 5200 bytes, far above the limit of 100 set below.
        for (int i = 0; i < 200; ++i)
            Form3->vysledek(QStringLiteral("Množství BRO je: 20 tun."));
        const QString logBefore = Form3->Memo1->Text();

        // A file size limit makes the write fail part-way.
        {
            test::FileSizeLimit limit(100);
            save(path);
        }

        QCOMPARE(boxes->errors(), QStringList{QStringLiteral("Stream write error.")});
        // Holds only if the save leaves the target alone until the whole text is written; opening
        // it directly for writing would have emptied it.
        QCOMPARE(fileBytes(path), QByteArray("earlier results\r\n"));
        QCOMPARE(Form3->Memo1->Text(), logBefore);
        // No half-written temporary file is left behind.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.txt")});
    }
};

// The class is defined in a source file, so the output of moc has to be included after it, as the
// next line does.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
