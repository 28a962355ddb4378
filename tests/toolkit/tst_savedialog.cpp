#include "testsupport.h"
#include "toolkit/form.h"
#include "toolkit/savedialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QStandardPaths>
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

// Looks at the real save dialog when it opens: the folder it shows and the
// name in its name field. Then browses to another folder, when given one,
// and there types the name and presses Enter, or cancels when given none.
class DialogWatcher : public QObject {
public:
    DialogWatcher(QString browseTo, QString typed) : browseTo_(std::move(browseTo)), typed_(std::move(typed))
    {
        connect(&poll_, &QTimer::timeout, this, &DialogWatcher::step);
        poll_.start(20);
    }
    QString folder;
    QString name;

private:
    void step()
    {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *edit = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!edit || !edit->isVisible() || done_)
            return;
        done_ = true;
        folder = dialog->directory().absolutePath();
        name = edit->text();
        if (!browseTo_.isEmpty())
            dialog->setDirectory(browseTo_);
        if (typed_.isEmpty()) {
            QTimer::singleShot(0, dialog, &QDialog::reject);
            return;
        }
        edit->setFocus();
        edit->selectAll();
        test::typeKeys(edit, typed_);
        QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
    }

    QString browseTo_;
    QString typed_;
    QTimer poll_;
    bool done_ = false;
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

    // Started from its own folder (the portable zip), the program still
    // offers the user's documents first; then the folder of the last name
    // chosen, with that name, whatever a cancelled dialog was browsed to.
    void dialogStartsInDocumentsThenAtTheLastName()
    {
        // A home of the test's own where the system takes it from the
        // environment, so the documents folder made here is the test's.
        const QByteArray home = qgetenv("HOME");
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        const QString started = QDir::currentPath();
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", home);
            qputenv("XDG_CONFIG_HOME", config);
            QDir::setCurrent(started);
        });
        qputenv("HOME", QFile::encodeName(dir->filePath(QStringLiteral("home"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir->filePath(QStringLiteral("home/.config"))));

        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(!documents.isEmpty());
        QVERIFY(QDir().mkpath(documents));
        const QString programFolder = dir->filePath(QStringLiteral("Kelvora"));
        const QString results = dir->filePath(QStringLiteral("výsledky"));
        const QString elsewhere = dir->filePath(QStringLiteral("jinde"));
        for (const QString &folder : {programFolder, results, elsewhere})
            QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir::setCurrent(programFolder));

        TSaveDialog dialog(owner.get(), QStringLiteral("Textové soubory|*.txt"), QStringLiteral("txt"));
        {
            DialogWatcher first(elsewhere, QString());
            QVERIFY(!dialog.Execute());
            QCOMPARE(first.folder, QDir(documents).absolutePath());
            QCOMPARE(first.name, QString());
        }
        {
            // Cancelled in another folder: the next one is the first again.
            DialogWatcher again(results, QStringLiteral("obec"));
            QVERIFY(dialog.Execute());
            QCOMPARE(again.folder, QDir(documents).absolutePath());
        }
        QCOMPARE(dialog.FileName(), results + QStringLiteral("/obec.txt"));
        {
            DialogWatcher cancelled(elsewhere, QString());
            QVERIFY(!dialog.Execute());
            QCOMPARE(cancelled.folder, results);
            QCOMPARE(cancelled.name, QStringLiteral("obec.txt"));
        }
        QCOMPARE(dialog.FileName(), results + QStringLiteral("/obec.txt"));
        {
            // A bare name goes to the folder the dialog shows.
            DialogWatcher next(QString(), QStringLiteral("druhá"));
            QVERIFY(dialog.Execute());
            QCOMPARE(next.folder, results);
            QCOMPARE(next.name, QStringLiteral("obec.txt"));
        }
        QCOMPARE(dialog.FileName(), results + QStringLiteral("/druhá.txt"));
    }
};

QTEST_MAIN(TestSaveDialog)
#include "tst_savedialog.moc"
