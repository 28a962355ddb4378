// The log's right-click menu and the shortcuts of its entries: each entry is
// reached by the keyboard alone (the context-menu key, arrows, Return), and
// each shortcut works without the menu while the main window is active.
#include "testsupport.h"

#include "brko/form1.h"
#include "shell/form3.h"
#include "shell/resultspages.h"
#include "shell/windowset.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace kel;
using test::fileBytes;

namespace {

enum class Entry { CopyAll, Print, SavePdf, SaveTxt };

} // namespace

// init() puts one line in the log and a marker text on the clipboard, and replaces the print
// dialog with a counter. A test then triggers an entry by menu or shortcut and hands over to
// checkEffect(), which looks at every possible effect and not just the expected one. An entry that
// also did another entry's work would therefore fail.
class TestLogMenu : public QObject {
    Q_OBJECT
    std::unique_ptr<test::WindowSession> session;
    std::unique_ptr<QTemporaryDir> dir;
    // Calls of the print chooser since init(); the one test object serves every data row, so
    // init() sets it back to zero.
    int printAsked = 0;

    // The menu as the context-menu key opens it: the platform turns the key
    // into a context-menu event for the focused log.
    QMenu *openMenuByKeyboard()
    {
        Form3->Memo1->setFocus();
        const QPoint at = Form3->Memo1->cursorRect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, Form3->Memo1->mapToGlobal(at));
        // sendEvent() returns when the log has handled the event, so the menu must be open by then
        // without blocking. The cast gives null when no menu came up, which callers check before
        // they use it.
        QApplication::sendEvent(Form3->Memo1, &event);
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }

    // What each entry does, seen from outside: a file, a print, the clipboard.
    struct Effects {
        QString txt;
        QString pdf;
    };
    // These are just names in the temporary directory; nothing exists there until an entry saves.
    Effects effectPaths() const
    {
        return {dir->filePath(QStringLiteral("v.txt")), dir->filePath(QStringLiteral("v.pdf"))};
    }
    // A failed QCOMPARE leaves this function but not its caller, so the tests call it as their
    // last step.
    void checkEffect(Entry entry, const test::SaveAnswer &answer)
    {
        const Effects paths = effectPaths();
        const bool txt = entry == Entry::SaveTxt;
        const bool pdf = entry == Entry::SavePdf;
        QCOMPARE(answer.asked(), txt || pdf ? 1 : 0);
        // The saved line is Windows-1250 with CR LF, í being the byte ED. "<missing>" is what
        // fileBytes() gives for a file that does not exist, so an empty file would fail here too.
        QCOMPARE(fileBytes(paths.txt), txt ? QByteArray("Horn\xED Ves: a\r\n") : QByteArray("<missing>"));
        QCOMPARE(fileBytes(paths.pdf).startsWith("%PDF-"), pdf);
        QCOMPARE(printAsked, entry == Entry::Print ? 1 : 0);
        // The clipboard text ends its line with a bare \n, unlike the saved file. For the other
        // entries the marker from init() must still be there.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 entry == Entry::CopyAll ? QStringLiteral("Horní Ves: a\n") : QStringLiteral("untouched"));
        QVERIFY(session->boxes->boxes().empty());
    }

private slots:
    void init()
    {
        session = std::make_unique<test::WindowSession>();
        dir = std::make_unique<QTemporaryDir>();
        printAsked = 0;
        // Counts the request and returns false, so no dialog waits for a person.
        setPrintChooser([this](QPrinter &) {
            ++printAsked;
            return false;
        });
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
        Form3->setMainForm(true);
        Form3->Show();
        // Window shortcuts fire just in the active window, so the tests must not send keys before
        // this.
        QVERIFY(QTest::qWaitForWindowActive(Form3));
        test::typeInto(Form3->obec, QStringLiteral("Horní Ves"));
        // With the municipality filled in above, the log line becomes "Horní Ves: a", the text
        // checkEffect() expects.
        Form3->vysledek(QStringLiteral("a"));
    }
    void cleanup()
    {
        // A test that failed halfway may leave its menu open, and an open popup would take the
        // next test's keys.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        setPrintChooser({});
        session.reset();
        dir.reset();
    }

    void menuOffersTheLogEntriesAfterQtsOwn()
    {
        QMenu *menu = openMenuByKeyboard();
        QVERIFY(menu);
        const QList<QAction *> actions = menu->actions();
        // The last five actions are a separator and the log's four, so more than five means at
        // least one standard entry stands before them. It also keeps the index size() - 5 below in
        // range: with 12 actions the separator is at 7 and the log's own are 8 to 11.
        QVERIFY2(actions.size() > 5, "Qt's standard entries come first");
        const QList<QAction *> ours = actions.mid(actions.size() - 4);
        QVERIFY(actions.at(actions.size() - 5)->isSeparator());
        QStringList texts;
        QStringList keys;
        for (QAction *a : ours) {
            texts << a->text();
            // The portable form keeps the key names the same in every language.
            keys << a->shortcut().toString(QKeySequence::PortableText);
        }
        QCOMPARE(texts, (QStringList{QStringLiteral("Kopírovat vše"), QStringLiteral("Tisk výsledků…"),
                                     QStringLiteral("Uložit výsledky jako PDF…"),
                                     QStringLiteral("Uložit výsledky jako TXT…")}));
        // Copying everything has no shortcut, hence the empty first string.
        QCOMPARE(keys, (QStringList{QString(), QStringLiteral("Ctrl+P"), QStringLiteral("Ctrl+Shift+S"),
                                    QStringLiteral("Ctrl+S")}));
        // The same actions that the window's shortcuts run.
        QCOMPARE(ours, (QList<QAction *>{Form3->CopyAllAction, Form3->PrintAction, Form3->SavePdfAction,
                                         Form3->SaveTxtAction}));
        // Being among the window's own actions is what lets a shortcut work while the menu is
        // closed.
        for (QAction *a : ours)
            QVERIFY(Form3->actions().contains(a));
    }

    void everyEntryIsReachedByArrowsAndReturn_data()
    {
        QTest::addColumn<int>("upPresses"); // from the bottom of the menu
        QTest::addColumn<int>("entry");
        // In a menu with nothing selected the first Up goes to the bottom entry, so one press
        // reaches the TXT save and four reach "Kopírovat vše".
        QTest::newRow("Uložit výsledky jako TXT…") << 1 << int(Entry::SaveTxt);
        QTest::newRow("Uložit výsledky jako PDF…") << 2 << int(Entry::SavePdf);
        QTest::newRow("Tisk výsledků…") << 3 << int(Entry::Print);
        QTest::newRow("Kopírovat vše") << 4 << int(Entry::CopyAll);
    }
    void everyEntryIsReachedByArrowsAndReturn()
    {
        QFETCH(int, upPresses);
        QFETCH(int, entry);
        const Effects paths = effectPaths();
        // Made before Return is pressed, since the save dialog opens while the entry runs.
        // Printing and copying get the PDF path too, but there checkEffect() expects that no
        // dialog asked for it.
        test::SaveAnswer answer(Entry(entry) == Entry::SaveTxt ? paths.txt : paths.pdf);
        QMenu *menu = openMenuByKeyboard();
        QVERIFY(menu);
        for (int i = 0; i < upPresses; ++i)
            QTest::keyClick(menu, Qt::Key_Up);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(!menu->isVisible());
        checkEffect(Entry(entry), answer);
    }

    void shortcutsWorkWithoutTheMenu_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<int>("entry");
        QTest::newRow("Ctrl+S") << QKeySequence(Qt::CTRL | Qt::Key_S) << int(Entry::SaveTxt);
        QTest::newRow("Ctrl+Shift+S") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) << int(Entry::SavePdf);
        QTest::newRow("Ctrl+P") << QKeySequence(Qt::CTRL | Qt::Key_P) << int(Entry::Print);
    }
    void shortcutsWorkWithoutTheMenu()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(int, entry);
        const Effects paths = effectPaths();
        test::SaveAnswer answer(Entry(entry) == Entry::SaveTxt ? paths.txt : paths.pdf);
        // From whichever control of the main window has the focus.
        Form3->obec->setFocus();
        QTest::keySequence(Form3, keys);
        checkEffect(Entry(entry), answer);
    }

    void shortcutsBelongToTheMainWindowAlone()
    {
        // The path is of no interest here; the answer is there to count dialogs, and none may
        // open.
        test::SaveAnswer answer(effectPaths().txt);
        Form1->Show();
        Form3->Hide();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                                         QKeySequence(Qt::CTRL | Qt::Key_P)})
            QTest::keySequence(Form1, keys);
        QCOMPARE(answer.asked(), 0);
        QCOMPARE(printAsked, 0);
    }

    void txtEntryIsTheButtonsOwnSave()
    {
        // One save: the button's dialog starts from the name the shortcut chose.
        const QString path = effectPaths().txt;
        {
            // The block ends this answer before the next one is set up, so cancel.asked() below
            // counts the button's dialog alone.
            test::SaveAnswer answer(path);
            QTest::keySequence(Form3, QKeySequence(Qt::CTRL | Qt::Key_S));
        }
        // An empty name stands for a cancelled dialog. The braces matter: with round brackets this
        // line would declare a function.
        test::SaveAnswer cancel{QString()};
        QTest::mouseClick(Form3->Button8, Qt::LeftButton);
        QCOMPARE(cancel.asked(), 1);
        QCOMPARE(cancel.lastInitialName(), path);
        // The PDF's dialog is a dialog of its own, for its own file type.
        QCOMPARE(Form3->SaveDialog2->Filter(), QStringLiteral("Dokumenty PDF|*.pdf"));
        QCOMPARE(Form3->SaveDialog2->DefaultExt(), QStringLiteral("pdf"));
        // Still empty after the TXT save, so the name chosen there does not spill over into the
        // PDF dialog.
        QCOMPARE(Form3->SaveDialog2->FileName(), QString());
    }
};

QTEST_MAIN(TestLogMenu)
#include "tst_logmenu.moc"
