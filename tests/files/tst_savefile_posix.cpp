// Saving where the system's permissions decide: a file the user may not
// write to, a folder that takes no new files, a shared folder with the
// sticky bit. Tests usually run as root, who may write anywhere, so the
// saves themselves run as the unprivileged user "nobody".
#include "testsupport.h"

#include "common/failure.h"
#include "common/win1250.h"
#include "files/resultsfile.h"
#include "shell/resultspages.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <grp.h>
#include <memory>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kel;
using test::fileBytes;
using test::writeFile;

namespace {

constexpr uid_t nobody = 65534;

// Runs f with the effective user and group "nobody" when running as root
// (the real user stays root, so the change can be undone).
template <typename F>
void asOrdinaryUser(F &&f)
{
    const bool root = ::geteuid() == 0;
    if (root && (::setegid(nobody) != 0 || ::seteuid(nobody) != 0))
        QSKIP("cannot take the identity of an ordinary user here");
    f();
    if (root) {
        QVERIFY(::seteuid(0) == 0);
        QVERIFY(::setegid(0) == 0);
    }
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

struct stat lstatOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

// Runs f in a child process that is the user "nobody" through and through
// (real, effective and saved ids, no extra groups, so no privilege of
// root's is left), and returns what f returned. A child that is not done
// in ten seconds is a save that blocks: it is killed and the test fails.
QString inChildAsNobody(const std::function<QString()> &f, bool asRoot = false)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("<no pipe>");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (!asRoot && (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
                        ::setresuid(nobody, nobody, nobody) != 0))
            ::_exit(3);
        const QByteArray said = f().toUtf8();
        (void)!::write(channel[1], said.constData(), static_cast<size_t>(said.size()));
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray said;
    pollfd wait{channel[0], POLLIN, 0};
    bool hung = false;
    for (;;) {
        const int ready = ::poll(&wait, 1, 10000);
        if (ready <= 0) {
            hung = true;
            ::kill(child, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        said.append(buffer, n);
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (hung)
        return QStringLiteral("<hung>");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<child ended with status %1>").arg(status);
    return QString::fromUtf8(said);
}

// Fills the file system that holds the folder, as root, to the last byte.
void fillDisk(const QString &folder)
{
    const int fd = ::open(encoded(folder + QStringLiteral("/.filler")).constData(), O_WRONLY | O_CREAT, 0600);
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), static_cast<size_t>(block.size())) > 0) {
    }
    while (::write(fd, block.constData(), 1) > 0) {
    }
    ::close(fd);
}

// The lines of a log longer than a few blocks of the disk.
QString longLog()
{
    QString log;
    for (int i = 0; i < 600; ++i)
        log += QStringLiteral("Horní Ves: Množství BRO je: %1,5 tun.\r\n").arg(i);
    return log;
}

} // namespace

class TestSaveFilePermissions : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> tmp;
    QString folder;
    // Where a file rewritten in place keeps its earlier content meanwhile.
    QString cache;

private slots:
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        ::chmod(QFile::encodeName(tmp->path()).constData(), 0711);
        folder = tmp->filePath(QStringLiteral("složka"));
        QVERIFY(QDir().mkdir(folder));
        cache = tmp->filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkdir(cache));
        ::chmod(QFile::encodeName(cache).constData(), 0777);
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    }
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
        QTest::addColumn<bool>("cacheWritable");
        QTest::newRow("read-only file") << 0777 << 0444 << "Permission denied" << false << true;
        QTest::newRow("writable file, closed folder") << 0555 << 0666 << "" << true << true;
        QTest::newRow("writable file, shared folder of another user") << 01777 << 0666 << "" << true << true;
        QTest::newRow("new file, closed folder") << 0555 << -1 << "Permission denied" << false << true;
        QTest::newRow("someone else's writable file, open folder: rewritten, so it stays theirs")
            << 0777 << 0646 << "" << true << true;
        QTest::newRow("new file, open folder") << 0777 << -1 << "" << false << true;
        // Rewritten in place, a file would have nothing to fall back on:
        // refused with the folder's reason, so another folder is chosen.
        QTest::newRow("writable file, closed folder, no room to keep the earlier content")
            << 0555 << 0666 << "Permission denied" << false << false;
        QTest::newRow("someone else's file, no room to keep the earlier content")
            << 0777 << 0646 << "Permission denied" << false << false;
    }
    void permissionsDecideHowTheFileIsSaved()
    {
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        QFETCH(QString, error);
        QFETCH(bool, inPlace);
        QFETCH(bool, cacheWritable);
        if (!cacheWritable)
            ::chmod(QFile::encodeName(cache).constData(), 0555);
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
        // Nothing but the target is ever left in the folder, and no copy
        // of the earlier content once the new one is whole.
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(left, fileMode >= 0 || error.isEmpty() ? QStringList{QStringLiteral("výsledky.txt")} : QStringList());
        const QString copies = cache + QStringLiteral("/kelvora/zalohy");
        QCOMPARE(QDir(copies).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
        if (inPlace)
            QCOMPARE(int(statOf(copies).st_mode & 0777), 0700);
    }

    // Faults of the disk and of the file system, each on a small file system
    // of its own, the save made by an ordinary user in a child process.
    void faultsLeaveTheEarlierFileWholeAndSayWhy_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error");   // empty: saved
        QTest::addColumn<bool>("earlierKept"); // else the new content is there
        QTest::newRow("full disk") << "full disk" << "Stream write error" << true;
        QTest::newRow("full disk in a folder that takes no new files")
            << "full disk, closed folder" << "Cannot create file \"%1\". No space left on device" << true;
        QTest::newRow("someone else's file on a full disk")
            << "full disk, another's file" << "Cannot create file \"%1\". No space left on device" << true;
        QTest::newRow("quota") << "quota" << "Cannot create file \"%1\". Disk quota exceeded" << true;
        QTest::newRow("read-only file") << "read-only file" << "Cannot create file \"%1\". Permission denied" << true;
        QTest::newRow("read-only folder, no file yet")
            << "read-only folder" << "Cannot create file \"%1\". Permission denied" << true;
        QTest::newRow("read-only mount") << "read-only mount" << "Cannot create file \"%1\". Read-only file system"
                                         << true;
        QTest::newRow("named pipe without a reader, closed folder")
            << "fifo" << "Cannot create file \"%1\". Is a named pipe" << true;
        QTest::newRow("named pipe, saved by root") << "root, fifo" << "Cannot create file \"%1\". Is a named pipe" << true;
        QTest::newRow("device node") << "device" << "Cannot create file \"%1\". Is a device" << true;
        QTest::newRow("folder") << "folder" << "Cannot create file \"%1\". Is a directory" << true;
        QTest::newRow("dangling link: the file it names is made") << "dangling link" << "" << false;
        // Two links naming each other name no file: neither becomes one.
        QTest::newRow("a loop of links") << "link loop" << "Cannot create file \"%1\". Too many levels of symbolic links"
                                         << true;
        QTest::newRow("name of 255 bytes over an earlier file") << "long name" << "" << false;
        QTest::newRow("someone else's writable file stays theirs") << "another's file" << "" << false;
        QTest::newRow("own set-group-id file keeps its bit") << "own setgid file" << "" << false;
        QTest::newRow("root keeps another's set-user-id file theirs") << "root, setuid file" << "" << false;
        QTest::newRow("print to file on a full disk") << "print, full disk" << "Stream write error" << true;
    }
    void faultsLeaveTheEarlierFileWholeAndSayWhy()
    {
        QFETCH(QString, fault);
        QFETCH(QString, error);
        QFETCH(bool, earlierKept);
        if (::geteuid() != 0)
            QSKIP("mounting the small file systems needs root");
        // The mounts live in a namespace of this test program's own.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            QSKIP("this machine gives no mount namespace");

        const QString disk = tmp->filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkdir(disk));
        QByteArray options = fault.contains(QStringLiteral("full disk")) ? "size=64k,mode=0777" : "size=1m,mode=0777";
        if (fault == QStringLiteral("quota"))
            options += ",usrquota,usrquota_block_hardlimit=65536";
        if (::mount("none", encoded(disk).constData(), "tmpfs", 0, options.constData()) != 0) {
            if (fault == QStringLiteral("quota"))
                QSKIP(qPrintable(QStringLiteral("this kernel's tmpfs keeps no quota (%1), and it has no other "
                                                "file system with quotas to mount")
                                     .arg(QString::fromLocal8Bit(std::strerror(errno)))));
            QFAIL("cannot mount a tmpfs");
        }
        struct Unmount {
            QByteArray at;
            ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
        } unmount{encoded(disk)};

        const QString folder = disk + QStringLiteral("/výsledky");
        QVERIFY(QDir().mkdir(folder));
        ::chmod(encoded(folder).constData(), 0777);
        QString name = fault.startsWith(QStringLiteral("print")) ? QStringLiteral("tisk.pdf") : QStringLiteral("log.txt");
        if (fault == QStringLiteral("long name"))
            name = u'a' + QString(125, u'ž') + QStringLiteral(".txt");
        QCOMPARE(encoded(name).size() <= 255, true);
        const QString path = folder + u'/' + name;
        const QByteArray earlier = "earlier results\r\n";
        const auto earlierFile = [&](mode_t mode, uid_t owner) {
            writeFile(path, earlier);
            ::chown(encoded(path).constData(), owner, owner);
            ::chmod(encoded(path).constData(), mode);
        };

        QString savedAs = path; // where the new content goes
        if (fault == QStringLiteral("full disk") || fault == QStringLiteral("print, full disk")) {
            earlierFile(0644, nobody);
            fillDisk(folder);
        } else if (fault == QStringLiteral("full disk, closed folder")) {
            earlierFile(0666, 0);
            fillDisk(folder);
            ::chmod(encoded(folder).constData(), 0555);
        } else if (fault == QStringLiteral("full disk, another's file")) {
            earlierFile(0666, 0);
            fillDisk(folder);
        } else if (fault == QStringLiteral("quota")) {
            earlierFile(0666, nobody);
        } else if (fault == QStringLiteral("read-only file")) {
            earlierFile(0444, 0);
        } else if (fault == QStringLiteral("read-only folder")) {
            ::chmod(encoded(folder).constData(), 0555);
        } else if (fault == QStringLiteral("read-only mount")) {
            earlierFile(0666, nobody);
            QVERIFY(::mount("none", encoded(disk).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
        } else if (fault == QStringLiteral("fifo") || fault == QStringLiteral("root, fifo")) {
            QVERIFY(::mkfifo(encoded(path).constData(), 0666) == 0);
            ::chmod(encoded(path).constData(), 0666);
            ::chmod(encoded(folder).constData(), 0555);
        } else if (fault == QStringLiteral("device")) {
            QVERIFY(::mknod(encoded(path).constData(), S_IFCHR | 0666, ::makedev(1, 3)) == 0);
            ::chmod(encoded(path).constData(), 0666);
        } else if (fault == QStringLiteral("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (fault == QStringLiteral("dangling link")) {
            savedAs = folder + QStringLiteral("/nové výsledky.txt");
            QVERIFY(::symlink("nové výsledky.txt", encoded(path).constData()) == 0);
        } else if (fault == QStringLiteral("link loop")) {
            QVERIFY(::symlink("druhý.txt", encoded(path).constData()) == 0);
            QVERIFY(::symlink(encoded(name).constData(), encoded(folder + QStringLiteral("/druhý.txt")).constData())
                    == 0);
        } else if (fault == QStringLiteral("long name")) {
            earlierFile(0644, nobody);
        } else if (fault == QStringLiteral("another's file")) {
            earlierFile(0666, 0);
        } else if (fault == QStringLiteral("own setgid file")) {
            earlierFile(02664, nobody);
        } else if (fault == QStringLiteral("root, setuid file")) {
            earlierFile(04755, nobody);
        }
        const struct stat before = lstatOf(path);
        const QStringList entriesBefore = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                 | QDir::NoDotAndDotDot);

        const bool print = fault.startsWith(QStringLiteral("print"));
        const QString log = longLog();
        const QString said = inChildAsNobody(
            [&] {
                return test::failureText([&] {
                    if (!print)
                        return saveResultsFile(path, log);
                    setProgressDelay(1 << 30);
                    setPrintChooser([&](QPrinter &printer) {
                        printer.setOutputFormat(QPrinter::PdfFormat);
                        printer.setOutputFileName(path);
                        return true;
                    });
                    printResults(nullptr, ResultsPages::of(log.split(QStringLiteral("\r\n")), {}, {}));
                });
            },
            fault.startsWith(QStringLiteral("root")));

        QCOMPARE(said, QString(error).replace(QStringLiteral("%1"), path));
        // A pipe is never opened here either: with no writer it would wait.
        const QByteArray now = S_ISREG(statOf(savedAs).st_mode) ? fileBytes(savedAs) : QByteArray("<not a file>");
        if (earlierKept) {
            if (S_ISREG(before.st_mode))
                QCOMPARE(now, earlier);
            // What was there is still what it was: a pipe stays a pipe.
            QCOMPARE(lstatOf(path).st_mode, before.st_mode);
            QCOMPARE(lstatOf(path).st_ino, before.st_ino);
        } else if (print) {
            QVERIFY(now.startsWith("%PDF"));
        } else {
            QCOMPARE(now, toWindows1250(log));
        }
        if (fault == QStringLiteral("dangling link") || fault == QStringLiteral("link loop"))
            QVERIFY(S_ISLNK(lstatOf(path).st_mode));
        // The system clears the set-id bits of a file that someone else
        // writes to; everywhere else they stay, and so does the owner.
        if (!earlierKept && S_ISREG(before.st_mode)) {
            QCOMPARE(int(statOf(path).st_mode & 07777), int(before.st_mode & 07777));
            QCOMPARE(statOf(path).st_uid, before.st_uid);
            QCOMPARE(statOf(path).st_gid, before.st_gid);
        }
        // No temporary file is ever left behind.
        QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                     | QDir::NoDotAndDotDot);
        if (fault == QStringLiteral("dangling link"))
            entries.removeAll(QStringLiteral("nové výsledky.txt"));
        QCOMPARE(entries, entriesBefore);
    }
};

QTEST_MAIN(TestSaveFilePermissions)
#include "tst_savefile_posix.moc"
