#include "testsupport.h"
#include "toolkit/form.h"
#include "toolkit/savedialog.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace kel;

namespace {

// Answers the real save dialog as a user would: types the name into its
// name field and presses Enter. Any question box that opens on top is
// recorded and refused, and the dialog then cancelled, so the test goes on.
class DialogDriver : public QObject {
public:
    explicit DialogDriver(QString typed) : typed_(std::move(typed))
    {
        connect(&poll_, &QTimer::timeout, this, &DialogDriver::step);
        poll_.start(20);
    }
    QStringList questions;

private:
    void step()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            questions << box->text();
            box->reject();
            if (auto *dialog = qobject_cast<QFileDialog *>(box->parentWidget()))
                QTimer::singleShot(0, dialog, &QDialog::reject);
            return;
        }
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog || typedOnce_)
            return;
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name || !name->isVisible())
            return;
        typedOnce_ = true;
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, typed_);
        // Pressed from its own event: a question box opened by it runs a
        // loop of its own, and this poll must go on meanwhile.
        QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
    }

    QString typed_;
    QTimer poll_;
    bool typedOnce_ = false;
};

} // namespace

class TestSaveDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<test::Watchdog> watchdog;
    std::unique_ptr<TForm> owner;
    std::unique_ptr<QTemporaryDir> dir;

private slots:
    void init()
    {
        watchdog = std::make_unique<test::Watchdog>();
        owner = std::make_unique<TForm>(QStringLiteral("owner"), 10, 10, 300, 200);
        owner->Show();
        dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        owner.reset();
        dir.reset();
        watchdog.reset();
    }

    void nameGetsTheDefaultExtension_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain name") << "/d/vysledky" << "/d/vysledky.txt";
        QTest::newRow("final dot") << "/d/vysledky." << "/d/vysledky.txt";
        QTest::newRow("final dots") << "/d/vysledky..." << "/d/vysledky.txt";
        QTest::newRow("own extension kept") << "/d/vysledky.csv" << "/d/vysledky.csv";
        QTest::newRow("txt kept") << "/d/vysledky.txt" << "/d/vysledky.txt";
        QTest::newRow("dot in the folder only") << "/d.e/vysledky" << "/d.e/vysledky.txt";
        QTest::newRow("czech letters") << "/d/výsledky obce." << "/d/výsledky obce.txt";
    }
    void nameGetsTheDefaultExtension()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, name);
        TSaveDialog dialog(owner.get(), QStringLiteral("Textové soubory|*.txt"), QStringLiteral("txt"));
        test::SaveAnswer answer(chosen);
        QVERIFY(dialog.Execute());
        QCOMPARE(dialog.FileName(), name);
    }

    // The real dialog, as the program runs it: an existing file is replaced
    // without a question, and a final dot gives one ".txt".
    void systemDialogReplacesWithoutAsking_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("existing file") << "a.txt" << "a.txt";
        QTest::newRow("existing file, no extension typed") << "a" << "a.txt";
        QTest::newRow("final dot") << "vysledky." << "vysledky.txt";
    }
    void systemDialogReplacesWithoutAsking()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFile existing(dir->filePath(QStringLiteral("a.txt")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();

        TSaveDialog dialog(owner.get(), QStringLiteral("Textové soubory|*.txt"), QStringLiteral("txt"));
        // Start in the folder: the dialog opens on the last name chosen.
        {
            test::SaveAnswer start(dir->filePath(QStringLiteral("start.txt")));
            QVERIFY(dialog.Execute());
        }
        DialogDriver driver(typed);
        const bool chosen = dialog.Execute();
        QCOMPARE(driver.questions, QStringList());
        QVERIFY(chosen);
        QCOMPARE(dialog.FileName(), dir->filePath(name));
    }
};

QTEST_MAIN(TestSaveDialog)
#include "tst_savedialog.moc"
