// A file the batch cannot write is reported in Czech, with the path as the
// system writes it, whatever language the system gave its reason in.
#include "batch/engine/reasons.h"
#include "common/failure.h"
#include "files/resultsfile.h"
#include "platform.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kel::batch;

namespace {

// The path holds a space and accented letters and is written with forward slashes. The rows of
// systemReasons_data quote the same file with backslashes inside the failure text, while the
// expected message is built from this constant.
const QString table = QStringLiteral("C:/Users/Jana Nováková/Documents/kraj.csv");

// The message as the save shows it for this path and reason.
QString expected(const QString &path, const QString &czech)
{
    // The closing period is added here, so the Czech reason must be passed without one. For
    // example „přístup odepřen“ ends the message as "nelze zapsat: přístup odepřen."
    return QStringLiteral("Soubor „") + kel::test::pathAsShown(path) + QStringLiteral("“ nelze zapsat: ") + czech
           + u'.';
}

// Runs a save that ought to fail and hands back the text of its Failure. An empty string means
// that nothing was thrown, so callers test for that before they compare the wording. Any other
// type of exception passes through and fails the test by itself.
QString failureOf(const std::function<void()> &save)
{
    // The save runs inside the try, so the text is taken from the very exception that the files
    // layer raised on this system and not from a written sample.
    try {
        save();
    } catch (const kel::Failure &f) {
        return f.text();
    }
    return {};
}

} // namespace

// Checks czechFileFailure from two sides. The table of rows feeds it known wordings without
// touching the disk, and realFailures provokes errors from the running system, so a wording that
// the table has missed shows up on the platform where it occurs.
class TestReasons : public QObject {
    Q_OBJECT

private slots:
    // The reasons as glibc, Qt, Windows and Wine (in English and in Czech)
    // word them, in the files layer's Failure text or alone, as Qt's
    // errorString gives them (with Windows' period).
    void systemReasons_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("czech");
        // Puts the reason after the sentence with which the files layer opens its failures. "Text
        // file busy" thus arrives as the second sentence, after the quoted path and its period,
        // and the translation has to find it there. Rows that need a bare reason bypass this
        // helper and call newRow themselves.
        const auto row = [](const char *name, const QString &reason, const char *czech) {
            QTest::newRow(name) << QStringLiteral("Cannot create file \"C:\\Users\\Jana Nováková\\Documents\\kraj.csv\". ")
                                       + reason
                                << QString::fromUtf8(czech);
        };
        row("Windows: ERROR_SHARING_VIOLATION",
            QStringLiteral("The process cannot access the file because it is being used by another process"),
            "soubor je otevřen v jiném programu");
        row("Wine: ERROR_SHARING_VIOLATION", QStringLiteral("Sharing violation"), "soubor je otevřen v jiném programu");
        // A lock on part of the file and a file held open are told to the planner in the same
        // words, because several system errors share one Czech reason.
        row("Windows: ERROR_LOCK_VIOLATION",
            QStringLiteral("The process cannot access the file because another process has locked a portion of the "
                           "file"),
            "soubor je otevřen v jiném programu");
        row("Wine cs: ERROR_LOCK_VIOLATION", QStringLiteral("Porušení zámku"), "soubor je otevřen v jiném programu");
        row("Windows: ERROR_USER_MAPPED_FILE",
            QStringLiteral("The requested operation cannot be performed on a file with a user-mapped section open"),
            "soubor je otevřen v jiném programu");
        row("Linux: ETXTBSY", QStringLiteral("Text file busy"), "soubor je otevřen v jiném programu");
        // The system's text speaks of a file or a directory, but for a file about to be written
        // the Czech names the folder as what is missing.
        row("Linux: ENOENT", QStringLiteral("No such file or directory"), "složka neexistuje");
        row("Windows: ERROR_PATH_NOT_FOUND", QStringLiteral("The system cannot find the path specified"),
            "složka neexistuje");
        row("Wine: ERROR_PATH_NOT_FOUND", QStringLiteral("Path not found"), "složka neexistuje");
        row("Wine cs: ERROR_PATH_NOT_FOUND", QStringLiteral("Cesta nenalezena"), "složka neexistuje");
        row("Linux: ENOSPC", QStringLiteral("No space left on device"), "nedostatek místa na disku");
        row("Windows: ERROR_DISK_FULL", QStringLiteral("There is not enough space on the disk"),
            "nedostatek místa na disku");
        row("Windows: ERROR_HANDLE_DISK_FULL", QStringLiteral("The disk is full"), "nedostatek místa na disku");
        row("Wine: ERROR_DISK_FULL", QStringLiteral("Disk full"), "nedostatek místa na disku");
        row("Wine cs: ERROR_DISK_FULL", QStringLiteral("Disk je plný"), "nedostatek místa na disku");
        // A used-up quota has its own Czech reason, apart from a full disk, although both stop a
        // write for want of room.
        row("Linux: EDQUOT", QStringLiteral("Disk quota exceeded"), "vyčerpána kvóta místa na disku");
        row("Windows: ERROR_NOT_ENOUGH_QUOTA", QStringLiteral("Not enough quota is available to process this command"),
            "vyčerpána kvóta místa na disku");
        row("Linux: EACCES", QStringLiteral("Permission denied"), "přístup odepřen");
        row("Windows: ERROR_ACCESS_DENIED", QStringLiteral("Access is denied"), "přístup odepřen");
        row("Wine: ERROR_ACCESS_DENIED", QStringLiteral("Access denied"), "přístup odepřen");
        row("Wine cs: ERROR_ACCESS_DENIED", QStringLiteral("Přístup odepřen"), "přístup odepřen");
        row("Linux: EROFS", QStringLiteral("Read-only file system"), "disk je chráněn proti zápisu");
        row("Windows: ERROR_WRITE_PROTECT", QStringLiteral("The media is write protected"),
            "disk je chráněn proti zápisu");
        row("Linux: ENOTDIR", QStringLiteral("Not a directory"), "část cesty není složka");
        row("Windows: ERROR_DIRECTORY", QStringLiteral("The directory name is invalid"), "část cesty není složka");
        row("Windows: ERROR_INVALID_NAME",
            QStringLiteral("The filename, directory name, or volume label syntax is incorrect"),
            "název souboru není platný");
        row("Linux: ENAMETOOLONG", QStringLiteral("File name too long"), "název je příliš dlouhý");
        row("Windows: ERROR_FILENAME_EXCED_RANGE", QStringLiteral("The filename or extension is too long"),
            "název je příliš dlouhý");
        row("Windows: ERROR_BAD_NETPATH", QStringLiteral("The network path was not found"), "síťová cesta není dostupná");
        row("Windows: ERROR_NOT_READY", QStringLiteral("The device is not ready"), "disk není připraven");
        row("Linux: EFBIG", QStringLiteral("File too large"), "soubor je pro tento disk příliš velký");
        row("Linux: ELOOP, and a loop of links", QStringLiteral("Too many levels of symbolic links"),
            "symbolické odkazy tvoří smyčku");
        row("the files layer: a folder", QStringLiteral("Is a directory"), "je to složka");
        row("the files layer: a named pipe", QStringLiteral("Is a named pipe"), "je to pojmenovaná roura");
        row("the files layer: a device", QStringLiteral("Is a device"), "je to zařízení");
        // Qt's errorString keeps the period and the line break of
        // FormatMessage; the files layer drops them.
        QTest::newRow("Qt on Windows: a reason alone, with its period")
            << QStringLiteral("The process cannot access the file because it is being used by another process.\r\n")
            << QStringLiteral("soubor je otevřen v jiném programu");
        // Here the reason stands alone, with no sentence about a path before it, so the
        // translation may not depend on finding that opening.
        QTest::newRow("Qt on Linux: a reason alone") << QStringLiteral("Permission denied")
                                                     << QStringLiteral("přístup odepřen");
        QTest::newRow("the files layer: a write that failed part-way") << QStringLiteral("Stream write error")
                                                                       << QStringLiteral("zápis na disk se nezdařil");
        // A reason of a Czech Windows, unknown here, in its own words, on
        // in lower case after the colon.
        row("Windows cs: an unknown reason", QStringLiteral("Zařízení nerozpoznalo příkaz."),
            "zařízení nerozpoznalo příkaz");
        // The first word keeps its capitals, while "Zařízení" in the row above becomes "zařízení".
        // Putting the start of an unknown reason in lower case must therefore leave a word such as
        // NTFS as it is.
        row("an unknown reason in capitals", QStringLiteral("NTFS je poškozen"), "NTFS je poškozen");
    }

    void systemReasons()
    {
        QFETCH(QString, failure);
        QFETCH(QString, czech);
        // The path in the message comes from the first argument. Each row is compared as a whole
        // sentence, so a doubled period or a left-over line break fails as surely as a wrong
        // reason.
        QCOMPARE(czechFileFailure(table, failure), expected(table, czech));
    }

    // A file rewritten in place that failed part-way names where its
    // earlier content waits; the planner has to find it.
    void aFailedRewriteNamesTheKeptCopy()
    {
        // Two sentences follow each other here, the reason and then the place of the kept copy.
        // Both must reach the Czech message, the second with its path unchanged.
        const QString failure = QStringLiteral(
            "Stream write error. The earlier content is kept in \"/home/jana/.cache/kelvora/zalohy/kraj.csv.20270103-011500\"");
        // Hides the constant of the same name for this test, because the table now lies on a
        // shared folder and the kept copy in another place.
        const QString table = QStringLiteral("/mnt/sdílená/kraj.csv");
        // The message is spelled out in full, since expected() would end it after the reason.
        QCOMPARE(czechFileFailure(table, failure),
                 QStringLiteral("Soubor „") + QDir::toNativeSeparators(table)
                     + QStringLiteral("“ nelze zapsat: zápis na disk se nezdařil. Jeho předchozí obsah je uschován v "
                                      "„/home/jana/.cache/kelvora/zalohy/kraj.csv.20270103-011500“."));
    }

    // Real failed saves of this system, in its own words, end in Czech.
    void realFailures()
    {
        // The file's parent folder does not exist, so the save cannot create the file and the
        // system supplies the reason in its own language.
        const QString missing = kel::test::pathInMissingFolder();
        const QString text = failureOf([&] { kel::saveFileBytes(missing, "obec;kod\n"); });
        // Checked first, because an empty text would make the comparison below fail with a
        // misleading difference instead of saying that the save went through.
        QVERIFY2(!text.isEmpty(), "the save into a missing folder did not fail");
        QCOMPARE(czechFileFailure(missing, text), expected(missing, QStringLiteral("složka neexistuje")));

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("výsledky.csv"));
        // A folder is made under the very name the save is to write, which gives a target that
        // exists but cannot be written as a file.
        QVERIFY(QDir().mkdir(folder));
        const QString isFolder = failureOf([&] { kel::saveFileBytes(folder, "obec;kod\n"); });
        QVERIFY2(!isFolder.isEmpty(), "the save over a folder did not fail");
        QCOMPARE(czechFileFailure(folder, isFolder), expected(folder, QStringLiteral("je to složka")));
    }
};

// These tests need no widgets, so this main starts a QCoreApplication and runs without a display.
// The moc output is included after it because the class with Q_OBJECT is declared in a source
// file.
QTEST_GUILESS_MAIN(TestReasons)
#include "tst_reasons.moc"
