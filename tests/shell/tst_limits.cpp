// What the program does at the edges of size and memory: a pasted text of
// any length stays whole in every kind of edit field, and running out of
// memory in a handler is told in the error box while the log and the
// program go on.
#include "testsupport.h"

#include "containers/form6.h"
#include "shell/form3.h"
#include "shell/windowset.h"
#include "toolkit/application.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <new>

using namespace kel;

class TestLimits : public QObject {
    Q_OBJECT
    std::unique_ptr<test::WindowSession> session;

private slots:
    void init() { session = std::make_unique<test::WindowSession>(); }
    void cleanup() { session.reset(); }

    void pastedTextOfAnyLengthStaysWhole_data()
    {
        QTest::addColumn<bool>("list"); // the typed text of a list, else an edit field
        QTest::addColumn<int>("length");
        QTest::newRow("edit, one past Qt's default limit") << false << 32768;
        QTest::newRow("edit, 100000 characters") << false << 100000;
        QTest::newRow("list, 100000 characters") << true << 100000;
    }
    void pastedTextOfAnyLengthStaysWhole()
    {
        QFETCH(bool, list);
        QFETCH(int, length);
        QWidget *window = list ? static_cast<QWidget *>(Form6) : Form3;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QLineEdit *edit = list ? Form6->ComboBox1->lineEdit() : Form3->obec;
        edit->setFocus();
        const QString text = QString(length - 1, u'ž') + u'x';
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text().size(), qsizetype(length));
        QCOMPARE(edit->text(), text);
        if (!list) {
            // The whole name goes before the line.
            Form3->vysledek(QStringLiteral("Množství BRO je: 20 tun."));
            QCOMPARE(Form3->Memo1->Lines(), QStringList{text + QStringLiteral(": Množství BRO je: 20 tun.")});
        }
        QVERIFY(session->boxes->boxes().empty());
    }

    void runningOutOfMemoryInAHandlerIsToldAndTheProgramGoesOn()
    {
        Form3->Show();
        Form3->vysledek(QStringLiteral("Množství BRO je: 20 tun."));
        const QString log = Form3->Memo1->Text();
        // A handler that runs out of memory part-way: what it did before
        // stays done, the rest is skipped.
        int steps = 0;
        TButton button(Form3, 0, 0, 10, 10, QStringLiteral("x"));
        QObject::connect(&button, &QPushButton::clicked, Form3, [&] {
            runHandler([&] {
                ++steps;
                throw std::bad_alloc();
            });
        });
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(session->boxes->errors(), QStringList{QStringLiteral("Nedostatek paměti.")});
        QCOMPARE(Form3->Memo1->Text(), log);

        // And the next action works as ever.
        QTest::mouseClick(Form3->Button9, Qt::LeftButton);
        QCOMPARE(Form3->Memo1->Count(), 0);
        QCOMPARE(steps, 1);
    }
};

QTEST_MAIN(TestLimits)
#include "tst_limits.moc"
