// Printing on a system without any printer: the print command says so and
// offers the PDF save instead of doing nothing.
#include "testsupport.h"

#include "shell/form3.h"
#include "shell/printers.h"
#include "shell/resultspages.h"
#include "shell/windowset.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace kel;
using test::fileBytes;

// Each data row fixes whether a printer exists and how the save dialog is answered, then presses
// Ctrl+P. The test counts both kinds of dialog and looks for the file, so it sees which way the
// command went as well as what it said.
class TestNoPrinter : public QObject {
    Q_OBJECT
    std::unique_ptr<test::WindowSession> session;
    std::unique_ptr<QTemporaryDir> dir;
    int printAsked = 0;

private slots:
    void init()
    {
        session = std::make_unique<test::WindowSession>();
        dir = std::make_unique<QTemporaryDir>();
        printAsked = 0;
        // Stands in for the print dialog: it counts the request and returns false, so nothing
        // waits for a person.
        setPrintChooser([this](QPrinter &) {
            ++printAsked;
            return false;
        });
        Form3->setMainForm(true);
        Form3->Show();
        QVERIFY(QTest::qWaitForWindowActive(Form3));
        Form3->vysledek(QStringLiteral("Množství BRO je: 20 tun."));
    }
    void cleanup()
    {
        setPrintChooser({});
        session.reset();
        dir.reset();
    }

    void printCommandOffersThePdfSave_data()
    {
        QTest::addColumn<bool>("printer");
        QTest::addColumn<bool>("saveChosen");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("printDialogs");
        QTest::addColumn<int>("saveDialogs");
        QTest::addColumn<bool>("written");
        const QStringList told{QStringLiteral("Není nainstalována žádná tiskárna. Výsledky můžete uložit jako PDF.")};
        // The columns after the name are printer, save chosen, messages, print dialogs, save
        // dialogs and file written.
        QTest::newRow("no printer, PDF saved") << false << true << told << 0 << 1 << true;
        QTest::newRow("no printer, save cancelled") << false << false << told << 0 << 1 << false;
        // With a printer the save dialog must not open, so the chosen path goes unused and no file
        // appears.
        QTest::newRow("a printer") << true << true << QStringList() << 1 << 0 << false;
    }
    void printCommandOffersThePdfSave()
    {
        QFETCH(bool, printer);
        QFETCH(bool, saveChosen);
        QFETCH(QStringList, messages);
        QFETCH(int, printDialogs);
        QFETCH(int, saveDialogs);
        QFETCH(bool, written);
        // The lambda copies the flag, so it stays valid after this function's local is gone.
        setPrinterCheck([printer] { return printer; });
        const QString path = dir->filePath(QStringLiteral("výsledky.pdf"));
        // An empty name cancels the dialog.
        test::SaveAnswer answer(saveChosen ? path : QString());
        QTest::keySequence(Form3, QKeySequence(Qt::CTRL | Qt::Key_P));
        QCOMPARE(session->boxes->messages(), messages);
        // Cancelling the save is not an error, so this list is empty in all three rows.
        QCOMPARE(session->boxes->errors(), QStringList());
        QCOMPARE(printAsked, printDialogs);
        QCOMPARE(answer.asked(), saveDialogs);
        // Checked on the cancelled row too, where a file left behind would be a failure.
        QCOMPARE(QFile::exists(path), written);
        if (written)
            QVERIFY(fileBytes(path).startsWith("%PDF-"));
    }
};

QTEST_MAIN(TestNoPrinter)
#include "tst_noprinter.moc"
