// "O programu a metodice": F1 opens it from every window, Esc or its button
// closes it, and it shows every coefficient of the models with its value in
// the program's number format.
#include "testsupport.h"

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
#include "shell/methodwindow.h"
#include "shell/windowset.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <memory>

using namespace kel;

namespace {

// What the window shows, row by row: QTextDocument puts each table cell
// on its own row.
QStringList shownRows(const QString &document)
{
    QTextDocument text;
    // Parsing the HTML lets the tests compare the text a reader sees, whatever the markup around
    // it.
    text.setHtml(document);
    QStringList rows;
    for (const QString &row : text.toPlainText().split(u'\n'))
        rows << row.trimmed();
    return rows;
}

// Runs f once the modal window is up (polling, with a time limit), so the
// test answers the real window as a person would.
void whenModalIsUp(std::function<void(QWidget *)> f)
{
    auto *timer = new QTimer;
    // Shared through a pointer because a lambda that is not mutable cannot change a captured
    // number.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, f] {
        QWidget *modal = QApplication::activeModalWidget();
        // While no modal window is up each tick adds one, so at 10 ms a tick the wait ends after
        // about two seconds. Then f is not called, and whatever it should have recorded stays
        // empty for the caller's checks to catch.
        if (modal || ++*tries > 200) {
            // Stopped before f runs, because f may let events through and another tick would call
            // it a second time.
            timer->stop();
            timer->deleteLater();
            if (modal)
                f(modal);
        }
    });
    // Call this before the key that opens the window. That key press does not return while the
    // window is open, and the timer then fires from the window's own event loop.
    timer->start(10);
}

} // namespace

// The tests look at the window in two ways. With useSeam() F1 hands the HTML document to the test
// and opens nothing, which suits the checks of keys and contents. Without it the real modal window
// opens, and whenModalIsUp() has to be there to close it.
class TestMethodWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::WindowSession> session;
    QStringList shown; // documents the seam received
    MethodWindowHandler previous;

    void useSeam()
    {
        // The handler holds this object and stays set until cleanup() takes it out.
        previous = setMethodWindowHandler([this](const QString &document) { shown << document; });
    }

private slots:
    void init()
    {
        session = std::make_unique<test::WindowSession>();
        // One test object serves every test and data row, and figuresAreTheModelConstants() counts
        // on exactly one document.
        shown.clear();
        Form3->setMainForm(true);
        Form3->Show();
        QVERIFY(QTest::qWaitForWindowActive(Form3));
    }
    void cleanup()
    {
        // An empty handler brings the real window back, which escOrTheButtonClosesTheRealWindow()
        // needs.
        setMethodWindowHandler({});
        session.reset();
    }

    void f1OpensItInEveryWindow()
    {
        useSeam();
        const QList<TForm *> windows = {Form3, Form2, Form1, Form4, Form5, Form6, Form7, Form8, Form9};
        for (TForm *window : windows) {
            // With the others hidden, the check below can demand that this window is the sole
            // visible one, and F1 cannot land elsewhere.
            for (TForm *other : windows)
                if (other != window)
                    other->Hide();
            window->Show();
            QVERIFY(QTest::qWaitForWindowActive(window));
            // Counted anew for each window, so a press that is missed or delivered twice shows up
            // at the window where it happened.
            const qsizetype before = shown.size();
            QTest::keyClick(window, Qt::Key_F1);
            QVERIFY2(shown.size() == before + 1, qPrintable(window->windowTitle()));
            QCOMPARE(test::visibleWindows(), QList<QWidget *>{window}); // no move between windows
        }
        QCOMPARE(Form3->MethodAction->text(), QStringLiteral("O programu a metodice"));
        QVERIFY(session->boxes->boxes().empty());
    }

    void escOrTheButtonClosesTheRealWindow_data()
    {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Esc") << true;
        QTest::newRow("Zavřít") << false;
    }
    void escOrTheButtonClosesTheRealWindow()
    {
        QFETCH(bool, byEsc);
        QString title;
        QString text;
        bool modal = false;
        // Capturing the locals by reference works because the F1 press below does not return until
        // the window is closed, and by then they are filled.
        whenModalIsUp([&](QWidget *window) {
            title = window->windowTitle();
            modal = window->isModal();
            // Without a browser the text stays empty and the checks after the key press fail.
            if (auto *browser = window->findChild<QTextBrowser *>())
                text = browser->toPlainText();
            if (byEsc) {
                QTest::keyClick(window, Qt::Key_Escape);
            } else {
                // The button is found by its label, so a renamed button would leave the window
                // open and the F1 press waiting.
                for (QPushButton *button : window->findChildren<QPushButton *>())
                    if (button->text() == QStringLiteral("Zavřít"))
                        QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        QTest::keyClick(Form3, Qt::Key_F1); // returns once the window is closed
        QCOMPARE(title, QStringLiteral("O programu a metodice"));
        QVERIFY(modal);
        QVERIFY(text.contains(QStringLiteral("Výpočet množství BRKO")));
        QVERIFY(text.contains(QStringLiteral("Kelvora, verze " KELVORA_VERSION)));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(test::visibleWindows(), QList<QWidget *>{Form3});
    }

    void figuresAreTheModelConstants_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("unit");
        // The coefficients as the models define them, written under a
        // decimal comma; lists of figures are separated by semicolons.
        const char *perWeek = "kg/obyv./týden";
        const char *share = "podíl z hmotnosti odpadu";
        const char *yield = "t/ha/rok";
        const char *pickups = "svozů/rok";
        const struct {
            const char *name;
            const char *value;
            const char *unit;
        } figures[] = {
            {"Produkce odpadu skupiny C v 1. období", "2,5", perWeek},
            {"Produkce odpadu skupiny C ve 2. období", "2,5", perWeek},
            {"Produkce odpadu skupiny P v 1. období", "3,8", perWeek},
            {"Produkce odpadu skupiny P ve 2. období", "2,3", perWeek},
            {"Délka 1. období", "30", "týdnů"},
            {"Délka 2. období", "22", "týdnů"},
            {"Podíl BRO ve skupině C", "0,189", share},
            {"Podíl BRO ve skupině P", "0,063", share},
            {"Výtěžnost", "70", "%"},
            {"Objemová hmotnost", "350", "kg/m3"},
            {"Zahrady", "8 - 15", yield},
            {"Parky", "12 - 15", yield},
            {"Hřiště", "15 - 30", yield},
            {"Louky", "8 - 15", yield},
            {"Pastviny", "0 - 10", yield},
            {"Rekreační a ostatní plochy", "8 - 15", yield},
            {"Objemová hmotnost odpadu v kontejneru", "0,35", "t/m3"},
            {"Objemová hmotnost odpadu ve sběrné nádobě", "0,3", "t/m3"},
            {"Litrů v krychlovém metru", "1000", "l/m3"},
            {"Nabízené objemy kontejnerů", "14; 18", "m3"},
            {"Nabízené objemy sběrných nádob", "120; 240", "l"},
            {"Nabízené počty svozů kontejnerů", "12; 18; 24", pickups},
            {"Nabízené počty svozů sběrných nádob", "52; 26", pickups},
        };
        // Each of the 23 figures is tried under both separators, which gives 46 rows.
        for (const QChar separator : {QChar(u','), QChar(u'.')}) {
            for (const auto &f : figures) {
                // The comma in the table can only be a decimal one, so "0,189" becomes "0.189"
                // while "14; 18" stays as it is.
                const QString value = QString::fromUtf8(f.value).replace(u',', separator);
                QTest::addRow("%s %s", separator == u',' ? "comma" : "point", f.name)
                    << separator << QString::fromUtf8(f.name) << value << QString::fromUtf8(f.unit);
            }
        }
    }
    void figuresAreTheModelConstants()
    {
        QFETCH(QChar, separator);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, unit);
        // Set before F1, because the document takes the separator in force when it is asked for.
        setDecimalSeparator(separator);
        useSeam();
        QTest::keyClick(Form3, Qt::Key_F1);
        QCOMPARE(shown.size(), 1);
        const QStringList rows = shownRows(shown.first());
        // indexOf() matches a whole row, so "Objemová hmotnost" does not stop at the longer names
        // that begin with the same words.
        const qsizetype at = rows.indexOf(name);
        QVERIFY2(at >= 0, qPrintable(name));
        // The value and the unit are the two cells after the name. mid() gives a shorter list at
        // the end of the document, so a missing cell fails the comparison instead of reading past
        // the end.
        QCOMPARE(rows.mid(at + 1, 2), (QStringList{value, unit}));
    }

    void figureTextFollowsTheDecimalSeparator()
    {
        useSeam();
        setDecimalSeparator(u'.');
        QTest::keyClick(Form3, Qt::Key_F1);
        // The separator changes between two presses in one session, so a document kept from the
        // first press would fail the checks for the comma.
        setDecimalSeparator(u',');
        QTest::keyClick(Form3, Qt::Key_F1);
        QCOMPARE(shown.size(), 2);
        const QString point = QTextDocumentFragment::fromHtml(shown.at(0)).toPlainText();
        const QString comma = QTextDocumentFragment::fromHtml(shown.at(1)).toPlainText();
        QVERIFY(point.contains(QStringLiteral("(nyní „.“)")));
        // Limits quoted in running text must follow the separator as well as the table does:
        // 0.0001 here, 0,0001 below.
        QVERIFY(point.contains(QStringLiteral("menší než 0.0001 a od 1E15")));
        QVERIFY(comma.contains(QStringLiteral("(nyní „,“)")));
        QVERIFY(comma.contains(QStringLiteral("menší než 0,0001 a od 1E15")));
        for (const char *topic : {"Výpočet množství BRKO", "Výpočet množství BRO", "Návrh systému sběru biomasy",
                                  "Výpočet počtu nádob", "Výpočet ekonomické rozvahy", "Windows-1250", "CR LF",
                                  "15 platnými číslicemi", "A4 s okraji 20 mm"})
            QVERIFY2(comma.contains(QString::fromUtf8(topic)), topic);
    }
};

QTEST_MAIN(TestMethodWindow)
#include "tst_methodwindow.moc"
