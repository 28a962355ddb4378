/*
 * Drives a list of five items with simulated keys, a popup pick and direct calls, and checks its
 * text, its chosen index and its change handler together. Host attaches its own handler to the
 * list and keeps a count and a copy of what the list reported at that moment, so a test can tell
 * how often the handler ran and whether the list was already up to date. QtTest calls init() and
 * cleanup() around each test and each data row, so the count starts at zero on a new window.
 */
#include "testsupport.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace kel;

namespace {

// A window with one list, counting the runs of its change handler and
// remembering what the handler saw.
struct Host : TForm {
    Host() : TForm(QStringLiteral("list"), 10, 10, 300, 100)
    {
        list = new TComboBox(this, 10, 10, 145, 21,
                             {QStringLiteral("Kuchyňský odpad"), QStringLiteral("BRO ze zahrad"),
                              QStringLiteral("BRO z obce"), QStringLiteral("Dřevní odpad"),
                              QStringLiteral("Ostatní odpady")},
                             -1, QStringLiteral("Druh bioodpadu"));
        // Attached after the list is built, so setting up its items and its starting text cannot
        // count as a run.
        list->onChange(this, &Host::changed);
    }
    void changed()
    {
        ++runs;
        seenIndex = list->ItemIndex();
        seenText = list->Text();
    }
    TComboBox *list;
    int runs = 0;
    // Starts at -2, which is neither an item nor the -1 of "no item", so a handler that never ran
    // cannot pass for one that saw -1.
    int seenIndex = -2;
    QString seenText;
};

} // namespace

class TestComboBox : public QObject {
    Q_OBJECT
    std::unique_ptr<Host> host;

private slots:
    void init()
    {
        host = std::make_unique<Host>();
        host->Show();
        host->list->setFocus();
    }
    void cleanup() { host.reset(); }

    void startsWithTextAndNoItem()
    {
        QCOMPARE(host->list->ItemIndex(), -1);
        QCOMPARE(host->list->Text(), QStringLiteral("Druh bioodpadu"));
        // An index below or above the items is expected to give an empty string.
        QCOMPARE(host->list->Item(-1), QString());
        QCOMPARE(host->list->Item(99), QString());
        QCOMPARE(host->runs, 0);
    }

    // Each row types one more key into an emptied list and expects the text,
    // the chosen item and the selected (completed) tail after it.
    void typingCompletes_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("selected");
        QTest::newRow("first letter, case ignored") << "b" << "BRO ze zahrad" << 1 << "RO ze zahrad";
        QTest::newRow("two letters") << "br" << "BRO ze zahrad" << 1 << "O ze zahrad";
        QTest::newRow("first of two matches") << "bro z" << "BRO ze zahrad" << 1 << "e zahrad";
        QTest::newRow("second item by more letters") << "bro z o" << "BRO z obce" << 2 << "bce";
        QTest::newRow("whole item") << "ostatní odpady" << "Ostatní odpady" << 4 << "";
        QTest::newRow("no such item") << "x" << "x" << -1 << "";
        // The completed letters keep the item's case, as they were replaced.
        QTest::newRow("match lost on the way") << "bx" << "Bx" << -1 << "";
    }
    void typingCompletes()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(QString, selected);
        // The list starts with its own text in the edit line; with all of it selected, the first
        // key replaces it.
        host->list->lineEdit()->selectAll();
        // Keys go one at a time because the completion after one key shapes the next. For "br",
        // "b" gives "BRO ze zahrad" with "RO ze zahrad" selected; "r" overwrites that tail, and
        // the match is completed again with "O ze zahrad" selected.
        for (int i = 0; i < keys.size(); ++i) {
            kel::test::typeKeys(host->list, keys.mid(i, 1));
            QCOMPARE(host->runs, i + 1); // once per keystroke
        }
        QCOMPARE(host->list->Text(), text);
        QCOMPARE(host->list->ItemIndex(), index);
        QCOMPARE(host->list->lineEdit()->selectedText(), selected);
        QCOMPARE(host->seenIndex, index);
        QCOMPARE(host->seenText, text);
    }

    void backspaceRemovesTheCompletedTail()
    {
        host->list->lineEdit()->selectAll();
        QTest::keyClicks(host->list, QStringLiteral("k"));
        QCOMPARE(host->list->Text(), QStringLiteral("Kuchyňský odpad"));
        // The completed tail is selected, so Backspace deletes "uchyňský odpad" and leaves "K".
        // The deletion must not complete again, although "K" still begins the first item.
        QTest::keyClick(host->list, Qt::Key_Backspace);
        QCOMPARE(host->list->Text(), QStringLiteral("K"));
        QCOMPARE(host->list->ItemIndex(), -1);
        QCOMPARE(host->runs, 2);
        // Typing on completes again.
        QTest::keyClicks(host->list, QStringLiteral("u"));
        QCOMPARE(host->list->Text(), QStringLiteral("Kuchyňský odpad"));
        QCOMPARE(host->list->ItemIndex(), 0);
    }

    void returnNeitherInsertsNorRunsTheHandler()
    {
        host->list->lineEdit()->selectAll();
        QTest::keyClicks(host->list, QStringLiteral("new"));
        // Taken after the three typed keys, so the later comparison covers Return alone.
        const int runs = host->runs;
        QTest::keyClick(host->list, Qt::Key_Return);
        // An editable QComboBox by default adds unknown text as a new item on Return; the count
        // must stay at five.
        QCOMPARE(host->list->count(), 5);
        QCOMPARE(host->list->ItemIndex(), -1);
        QCOMPARE(host->list->Text(), QStringLiteral("new"));
        QCOMPARE(host->runs, runs);
    }

    void arrowKeyPicksAndRunsTheHandlerOnce()
    {
        QTest::keyClick(host->list, Qt::Key_Down);
        QCOMPARE(host->list->ItemIndex(), 0);
        QCOMPARE(host->list->Text(), QStringLiteral("Kuchyňský odpad"));
        QCOMPARE(host->runs, 1);
        QTest::keyClick(host->list, Qt::Key_Down);
        // Read through the handler's copy, which shows that the index had already moved when the
        // handler ran.
        QCOMPARE(host->seenIndex, 1);
        QCOMPARE(host->runs, 2);
    }

    void pickFromPopupRunsTheHandlerOnce()
    {
        host->list->showPopup();
        // This moves the highlight to the second row; Return in the popup's view then makes the
        // choice.
        host->list->view()->setCurrentIndex(host->list->model()->index(1, 0));
        QTest::keyClick(host->list->view(), Qt::Key_Return);
        QCOMPARE(host->list->ItemIndex(), 1);
        QCOMPARE(host->list->Text(), QStringLiteral("BRO ze zahrad"));
        QCOMPARE(host->runs, 1);
    }

    void settingNoItemByProgram()
    {
        host->list->setItemIndex(2);
        QCOMPARE(host->list->Text(), QStringLiteral("BRO z obce"));
        host->list->setItemIndex(-1);
        QCOMPARE(host->list->Text(), QString()); // a chosen item's text goes
        QCOMPARE(host->list->ItemIndex(), -1);

        host->list->lineEdit()->selectAll();
        kel::test::typeKeys(host->list, QStringLiteral("vlastní"));
        const int runs = host->runs;
        host->list->setItemIndex(-1);
        QCOMPARE(host->list->Text(), QStringLiteral("vlastní")); // typed text stays
        QCOMPARE(host->runs, runs);
        // "vlastní" has seven letters, so the three setItemIndex() calls added nothing to the
        // count.
        QCOMPARE(host->runs, 7); // only the typed keys ran it
    }
};

QTEST_MAIN(TestComboBox)
#include "tst_combobox.moc"
