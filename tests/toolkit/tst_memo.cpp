/*
 * Tests the log control by filling it through typing, pasting, setText() and Add(), then comparing
 * its text, line count, file bytes and undo steps. Text() gives breaks as CR LF however they were
 * made, and a final break ends a line without starting another. Whatever the text came through,
 * the log is to hold just what windows-1250 can store, so the screen and the file agree. Each test
 * and data row gets a new window with an empty memo.
 */
#include "common/win1250.h"
#include "testsupport.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <memory>

using namespace kel;

class TestMemo : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm> window;
    // Belongs to the window, its parent, so it is valid between init() and cleanup() and must not
    // be deleted on its own.
    TMemo *memo = nullptr;

private slots:
    void init()
    {
        window = std::make_unique<TForm>(QStringLiteral("memo"), 10, 10, 400, 300);
        memo = new TMemo(window.get(), 8, 8, 321, 161);
        window->Show();
    }
    void cleanup() { window.reset(); }

    // Each row gives the log before and after one Add("a"). These rows serve the undo test as
    // well, so a new one must hold there too.
    void addPutsEachLineAfterTheLast_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty log") << "" << "a\r\n";
        QTest::newRow("after a result") << "a\r\n" << "a\r\na\r\n";
        // The user typed after the last break: the break goes first.
        QTest::newRow("typed, no final break") << "x" << "x\r\na";
        QTest::newRow("typed, final break") << "x\r\n" << "x\r\na\r\n";
        QTest::newRow("empty line typed") << "\r\n" << "\r\na\r\n";
    }

    // One result is one step of Ctrl+Z, and a caret at the end of the log
    // stays at its end.
    void anAppendIsOneUndoStep()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        memo->setText(before);
        QTextCursor caret = memo->textCursor();
        caret.movePosition(QTextCursor::End);
        memo->setTextCursor(caret);
        memo->Add(QStringLiteral("a"));
        QCOMPARE(memo->Text(), after);
        // QTextDocument counts one closing separator beyond the last caret position. For "a\r\n"
        // the count is 3, as the break is one character in the document, and the end is position
        // 2.
        QCOMPARE(memo->textCursor().position(), memo->document()->characterCount() - 1);
        memo->setFocus();
        // When the log had no final break, Add() puts in a break and the text; a single undo must
        // remove both.
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->Text(), before);
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(memo->Text(), after);
    }
    void anAppendIsOneUndoStep_data() { addPutsEachLineAfterTheLast_data(); }

    // The file's bytes are the log's text in the code page, however long
    // (the long log is encoded in more than one piece).
    void fileBytesAreTheTextInTheCodePage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("no final break") << "Horní Ves: 20 tun.\r\nč";
        QString log;
        // The number makes each line differ, so a piece lost, repeated or out of place would show
        // in the comparison.
        for (int i = 0; i < 3000; ++i)
            log += QStringLiteral("Dvůr\u00A0Králové: %1 €\r\n").arg(i);
        QTest::newRow("long log") << log;
    }
    void fileBytesAreTheTextInTheCodePage()
    {
        QFETCH(QString, text);
        memo->setText(text);
        QCOMPARE(memo->FileBytes(), toWindows1250(text));
        // Edited in the middle, the document keeps its text out of order.
        QTextCursor edit(memo->document());
        // The halving stays in range for the empty log too: its count is 1, and 1 / 2 gives
        // position 0.
        edit.setPosition(memo->document()->characterCount() / 2);
        edit.insertText(QStringLiteral("ž\n"));
        // Compared with the log's current text, since the row's text no longer applies after the
        // edit.
        QCOMPARE(memo->FileBytes(), toWindows1250(memo->Text()));
    }

    void addKeepsOneResultOnOneLine()
    {
        // Each break inside a result becomes one space, and the pair CR LF counts as a single
        // break, so "Dolní\r\nVes" gets one space and not two.
        memo->Add(QStringLiteral("Dolní\r\nVes: x\ny\rz"));
        QCOMPARE(memo->Text(), QStringLiteral("Dolní Ves: x y z\r\n"));
        QCOMPARE(memo->Count(), 1);
    }
    void addPutsEachLineAfterTheLast()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        memo->setText(before);
        QCOMPARE(memo->Text(), before);
        memo->Add(QStringLiteral("a"));
        QCOMPARE(memo->Text(), after);
    }

    // The count shows how breaks are read: "a\r\n" is one line, "a\r\n\r\n" is two, and a lone
    // break is one empty line. Deleting the "b" of "a\r\nb" keeps the break before it, as that
    // break ends the line "a".
    void deleteLastRemovesOneWholeLine_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("after");
        const QString longLine(400, u'w');
        QTest::newRow("empty log") << "" << 0 << "";
        QTest::newRow("one result") << "a\r\n" << 1 << "";
        QTest::newRow("two results") << "a\r\nb\r\n" << 2 << "a\r\n";
        QTest::newRow("typed, no final break") << "a\r\nb" << 2 << "a\r\n";
        QTest::newRow("empty last line") << "a\r\n\r\n" << 2 << "a\r\n";
        QTest::newRow("lone break") << "\r\n" << 1 << "";
        // 400 letters take several rows on a memo 321 pixels wide, yet they are one line and must
        // go in one deletion.
        QTest::newRow("long wrapped line") << QStringLiteral("short\r\n") + longLine + QStringLiteral("\r\n") << 2
                                           << "short\r\n";
    }
    void deleteLastRemovesOneWholeLine()
    {
        QFETCH(QString, before);
        QFETCH(int, count);
        QFETCH(QString, after);
        memo->setText(before);
        QCOMPARE(memo->Count(), count);
        QCOMPARE(memo->Lines().size(), qsizetype(count));
        memo->DeleteLast();
        QCOMPARE(memo->Text(), after);
    }

    void clearEmptiesTheLog()
    {
        memo->Add(QStringLiteral("a"));
        memo->Clear();
        QCOMPARE(memo->Text(), QString());
        QCOMPARE(memo->Count(), 0);
    }

    // What the log shows is what the file gets: a character the code page
    // cannot hold turns into "?" as soon as it arrives.
    void keepsOnlyCodePageCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("czech letters") << "žluťoučký kůň ĚŠČŘŽÝÁÍÉ" << "žluťoučký kůň ĚŠČŘŽÝÁÍÉ";
        QTest::newRow("euro and quotes") << "€ „ahoj“ – ‰" << "€ „ahoj“ – ‰";
        QTest::newRow("polish and slovak") << "łĽľŕ" << "łĽľŕ";
        QTest::newRow("spanish n") << "año" << "a?o";
        QTest::newRow("greek") << "Ωx" << "?x";
        // The emoji takes two UTF-16 units, so a replacement made unit by unit would give two
        // marks and fail here.
        QTest::newRow("emoji, one mark per character") << QStringLiteral("a\U0001F600b") << "a?b";
    }
    void keepsOnlyCodePageCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        memo->setFocus();
        test::typeKeys(memo, QStringLiteral("x"));
        memo->insertPlainText(typed); // as a paste would
        QCOMPARE(memo->Text(), QStringLiteral("x") + shown);

        // The same characters go in once more through Add(), because text put in by program must
        // follow the same rule as pasted text.
        memo->Clear();
        memo->Add(typed);
        QCOMPARE(memo->Text(), shown + QStringLiteral("\r\n"));
    }

    void typedCharactersAreCheckedToo()
    {
        memo->setFocus();
        test::typeKeys(memo, QStringLiteral("ñž"));
        QCOMPARE(memo->Text(), QStringLiteral("?ž"));
        // The "?" came with the key: one Ctrl+Z takes both away.
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        // The undo takes back the "ž" alone; the "?" stays, and the "ñ" does not return in its
        // place.
        QCOMPARE(memo->Text(), QStringLiteral("?"));
    }

    // A line break is a line break however it was made: counting, deleting
    // and appending all see the lines the user sees.
    void everyLineBreakIsOne_data()
    {
        QTest::addColumn<bool>("typed"); // else pasted
        QTest::newRow("Shift+Enter") << true;
        QTest::newRow("pasted line separator") << false;
    }
    void everyLineBreakIsOne()
    {
        QFETCH(bool, typed);
        memo->setFocus();
        if (typed) {
            test::typeKeys(memo, QStringLiteral("a"));
            // In a QTextEdit, Shift+Enter puts in a line separator, U+2028, and not a new
            // paragraph. The other row pastes that same character.
            QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
            test::typeKeys(memo, QStringLiteral("b"));
        } else {
            memo->insertPlainText(QStringLiteral("a\u2028b"));
        }
        QCOMPARE(memo->Text(), QStringLiteral("a\r\nb"));
        QCOMPARE(memo->Count(), 2);
        QCOMPARE(memo->Lines(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        memo->DeleteLast();
        QCOMPARE(memo->Text(), QStringLiteral("a\r\n"));
        memo->Add(QStringLiteral("c"));
        // After the deletion the log ends in a break, so "c" goes straight on the new line and
        // gets a break of its own.
        QCOMPARE(memo->Text(), QStringLiteral("a\r\nc\r\n"));
    }

    // QTextEdit::toPlainText() turns a no-break space into an ordinary one, so Text() and Lines()
    // must not take over its result unchanged.
    void noBreakSpaceIsKept()
    {
        memo->setFocus();
        memo->insertPlainText(QStringLiteral("Ústí\u00A0nad Labem"));
        memo->Add(QStringLiteral("Dvůr\u00A0Králové"));
        QCOMPARE(memo->Text(), QStringLiteral("Ústí\u00A0nad Labem\r\nDvůr\u00A0Králové"));
        QCOMPARE(memo->Lines().constLast(), QStringLiteral("Dvůr\u00A0Králové"));
    }

    void removalsCanBeUndone_data()
    {
        QTest::addColumn<bool>("clearAll"); // else the last line only
        QTest::newRow("clear") << true;
        QTest::newRow("last line") << false;
    }
    void removalsCanBeUndone()
    {
        QFETCH(bool, clearAll);
        memo->Add(QStringLiteral("a"));
        memo->Add(QStringLiteral("b"));
        // QTextEdit::clear() would drop the undo history, so Clear() has to remove the text as an
        // edit that can be undone.
        clearAll ? memo->Clear() : memo->DeleteLast();
        QCOMPARE(memo->Text(), clearAll ? QString() : QStringLiteral("a\r\n"));
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        // One undo restores the removed text and leaves both earlier Add() calls in place.
        QCOMPARE(memo->Text(), QStringLiteral("a\r\nb\r\n"));
    }

    // Each appended line is scrolled into view, whether the log was on
    // screen then or shown later; the caret and the selection stay put.
    void newestLineIsInView_data()
    {
        QTest::addColumn<bool>("shownWhileAppending");
        QTest::newRow("shown") << true;
        QTest::newRow("hidden, shown afterwards") << false;
    }
    void newestLineIsInView()
    {
        QFETCH(bool, shownWhileAppending);
        memo->setFocus();
        test::typeKeys(memo, QStringLiteral("poznámka"));
        QTextCursor selection = memo->textCursor();
        // Selects "ozn" from "poznámka", positions 1 to 4, so a caret moved by the appending or
        // scrolling would show.
        selection.setPosition(1);
        selection.setPosition(4, QTextCursor::KeepAnchor);
        memo->setTextCursor(selection);
        if (!shownWhileAppending)
            window->Hide();
        for (int i = 0; i < 40; ++i)
            memo->Add(QStringLiteral("Množství BRO je: %1 tun.").arg(i) + (i % 7 ? QString() : QString(120, u'w')));
        if (!shownWhileAppending)
            window->Show();
        // Lets pending layout and scrolling finish before positions are measured.
        QCoreApplication::processEvents();

        // Block numbers start at 0. The typed note and 40 results make 41 lines, so the newest is
        // block 40.
        QTextCursor newest(memo->document()->findBlockByNumber(memo->Count() - 1));
        const QRect start = memo->cursorRect(newest);
        newest.movePosition(QTextCursor::EndOfBlock);
        const QRect end = memo->cursorRect(newest);
        // cursorRect() is in viewport coordinates, so it can be tested against the viewport
        // directly. Both ends are checked, so a line cut off at either one fails.
        QVERIFY2(memo->viewport()->rect().contains(start) && memo->viewport()->rect().contains(end),
                 qPrintable(QStringLiteral("last line at %1..%2").arg(start.top()).arg(end.bottom())));
        QCOMPARE(memo->textCursor().selectionStart(), 1);
        QCOMPARE(memo->textCursor().selectionEnd(), 4);
    }
};

QTEST_MAIN(TestMemo)
#include "tst_memo.moc"
