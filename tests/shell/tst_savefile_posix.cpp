// Saving where the system's permissions decide: a file the user may not
// write to, a folder that takes no new files, a shared folder with the
// sticky bit. Tests usually run as root, who may write anywhere, so the
// saves themselves run as the unprivileged user "nobody".
#include "testsupport.h"

#include "common/failure.h"
#include "shell/resultsfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace kel;
using test::fileBytes;

namespace {

// Serves as the user id and as the group id.
constexpr uid_t nobody = 65534;

// Runs f with the effective user and group "nobody" when running as root
// (the real user stays root, so the change can be undone).
template <typename F>
void asOrdinaryUser(F &&f)
{
    const bool root = ::geteuid() == 0;
    // The group changes first, because once the effective user is no longer root the process may
    // not change its group. On the way back the user comes first for the same reason.
    if (root && (::setegid(nobody) != 0 || ::seteuid(nobody) != 0))
        QSKIP("cannot take the identity of an ordinary user here");
    // f must not throw: an exception would pass over the lines below and leave the test program
    // running as "nobody". The caller therefore wraps the save in failureText, which gives the
    // error as text.
    f();
    if (root) {
        QVERIFY(::seteuid(0) == 0);
        QVERIFY(::setegid(0) == 0);
    }
}

// Follows links. For a path that does not exist the result stays all zeros, so S_ISREG is false
// and the inode is 0.
struct stat statOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

} // namespace

class TestSaveFilePermissions : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> tmp;
    // Belongs to the user who runs the tests, so under root it is the permissions for others that
    // decide what "nobody" may do here.
    QString folder;

private slots:
    void init()
    {
        // QTemporaryDir makes a folder that only its owner may enter. Mode 0711 lets "nobody" pass
        // through to the folder inside.
        tmp = std::make_unique<QTemporaryDir>();
        ::chmod(QFile::encodeName(tmp->path()).constData(), 0711);
        folder = tmp->filePath(QStringLiteral("složka"));
        QVERIFY(QDir().mkdir(folder));
    }
    // A test may leave the folder at 0555, and an ordinary user could not delete the files in it
    // then. The owner's rights come back first, so that the temporary folder can be removed.
    void cleanup()
    {
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        tmp.reset();
    }

    void permissionsDecideHowTheFileIsSaved_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode"); // -1: no file there yet
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("read-only file") << 0777 << 0444 << "Permission denied" << false;
        QTest::newRow("writable file, closed folder") << 0555 << 0666 << "" << true;
        QTest::newRow("writable file, shared folder of another user") << 01777 << 0666 << "" << true;
        QTest::newRow("new file, closed folder") << 0555 << -1 << "Permission denied" << false;
        QTest::newRow("writable file, open folder: replaced in one step") << 0777 << 0646 << "" << false;
        QTest::newRow("new file, open folder") << 0777 << -1 << "" << false;
    }
    void permissionsDecideHowTheFileIsSaved()
    {
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        QFETCH(QString, error);
        QFETCH(bool, inPlace);
        const QString path = QDir(folder).filePath(QStringLiteral("výsledky.txt"));
        const QByteArray earlier = "earlier results\r\n";
        if (fileMode >= 0) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(earlier);
            f.close();
            ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(fileMode));
        }
        ::chmod(QFile::encodeName(folder).constData(), static_cast<mode_t>(folderMode));
        const ino_t inodeBefore = statOf(path).st_ino;

        QString failure;
        asOrdinaryUser([&] {
            failure = test::failureText([&] { saveResultsFile(path, QStringLiteral("Horní Ves: 20 tun.\r\n")); });
        });

        if (!error.isEmpty()) {
            QCOMPARE(failure, QStringLiteral("Cannot create file \"") + path + QStringLiteral("\". ") + error);
            QCOMPARE(fileBytes(path), fileMode >= 0 ? earlier : QByteArray("<missing>"));
        } else {
            QCOMPARE(failure, QString());
            QCOMPARE(fileBytes(path), QByteArray("Horn\xED Ves: 20 tun.\r\n"));
            if (fileMode >= 0) {
                QCOMPARE(statOf(path).st_ino == inodeBefore, inPlace);
                QCOMPARE(int(statOf(path).st_mode & 07777), fileMode);
            }
        }
        // Nothing but the target is ever left in the folder.
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(left, fileMode >= 0 || error.isEmpty() ? QStringList{QStringLiteral("výsledky.txt")} : QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSaveFilePermissions)
#include "tst_savefile_posix.moc"
