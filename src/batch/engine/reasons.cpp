/*
 * Builds the Czech sentence for a file that could not be written. czechFileFailure takes the
 * failure text apart from its end: first the note of a kept copy, then the wrapper with the path,
 * and what is left goes to czechReason. That one strips final periods, looks the text up without
 * case in a table of known system messages, and lets an unknown text through almost unchanged. The
 * table is built on the first call and only read afterwards.
 */
#include "batch/engine/reasons.h"

#include "files/filereplace.h"

#include "common/nativepath.h"

#include <QHash>

namespace kel::batch {

namespace {

// One cause, one wording. The system's texts are matched without case and
// without a final period: Qt keeps the period of Windows' messages, the
// files layer drops it.
const QHash<QString, QString> &wordings()
{
    // A local static is initialised once, even when several threads make the first call together.
    static const QHash<QString, QString> table = [] {
        // Wordings that serve several system texts are named once, so that the same cause cannot
        // drift into two spellings.
        const QString shared = QStringLiteral("soubor je otevřen v jiném programu");
        const QString missingFolder = QStringLiteral("složka neexistuje");
        const QString diskFull = QStringLiteral("nedostatek místa na disku");
        const QString denied = QStringLiteral("přístup odepřen");
        const QString protectedDisk = QStringLiteral("disk je chráněn proti zápisu");
        const QString notAFolder = QStringLiteral("část cesty není složka");
        const QString badName = QStringLiteral("název souboru není platný");
        const QString longName = QStringLiteral("název je příliš dlouhý");
        const QString quota = QStringLiteral("vyčerpána kvóta místa na disku");
        const QString missingFile = QStringLiteral("soubor neexistuje");
        const QString noDrive = QStringLiteral("disk neexistuje");
        const QString notReady = QStringLiteral("disk není připraven");
        const QString network = QStringLiteral("síťová cesta není dostupná");
        const QString tooBig = QStringLiteral("soubor je pro tento disk příliš velký");
        const QString diskError = QStringLiteral("chyba zápisu na disk");
        const QString linkLoop = QStringLiteral("symbolické odkazy tvoří smyčku");
        // The rows hold references, either to the strings above or to literals whose life the
        // braces extend to that of the array. None of them outlives this lambda; the hash takes
        // its own QString copies.
        const struct {
            const char *system;
            const QString &czech;
        } known[] = {
            // glibc (strerror) and Qt on Linux
            {"Permission denied", denied},
            {"Operation not permitted", denied},
            {"No such file or directory", missingFolder},
            {"No space left on device", diskFull},
            {"Disk quota exceeded", quota},
            {"Read-only file system", protectedDisk},
            {"Not a directory", notAFolder},
            {"File name too long", longName},
            {"File too large", tooBig},
            {"Input/output error", diskError},
            {"Too many levels of symbolic links", linkLoop},
            {"Text file busy", shared},
            {"Device or resource busy", shared},
            {"Invalid argument", badName},
            // Windows, English
            {"Access is denied", denied},
            {"The process cannot access the file because it is being used by another process", shared},
            {"The process cannot access the file because another process has locked a portion of the file", shared},
            {"The requested operation cannot be performed on a file with a user-mapped section open", shared},
            {"The system cannot find the path specified", missingFolder},
            {"The system cannot find the file specified", missingFile},
            {"The system cannot find the drive specified", noDrive},
            {"There is not enough space on the disk", diskFull},
            {"The disk is full", diskFull},
            {"Not enough quota is available to process this command", quota},
            {"The media is write protected", protectedDisk},
            {"The device is not ready", notReady},
            {"The network path was not found", network},
            {"The filename, directory name, or volume label syntax is incorrect", badName},
            {"The filename or extension is too long", longName},
            {"The directory name is invalid", notAFolder},
            // Wine, English
            {"Access denied", denied},
            {"Sharing violation", shared},
            {"Lock violation", shared},
            {"File has a user-mapped section", shared},
            {"Path not found", missingFolder},
            {"File not found", missingFile},
            {"Invalid drive", noDrive},
            {"Disk full", diskFull},
            {"Not enough quota", quota},
            {"Write protected", protectedDisk},
            {"Not ready", notReady},
            {"Bad network path", network},
            {"Invalid name", badName},
            {"File name is too long", longName},
            {"Directory name invalid", notAFolder},
            // Wine, Czech
            {"Přístup odepřen", denied},
            {"Porušení zámku", shared},
            {"Cesta nenalezena", missingFolder},
            {"Soubor nebyl nalezen", missingFile},
            {"Neplatný disk", noDrive},
            {"Disk je plný", diskFull},
            {"Nedostatečná kvóta", quota},
            {"Chráněno proti zápisu", protectedDisk},
            {"Není připraveno", notReady},
            {"Nesprávná síťová cesta", network},
            {"Neplatný název", badName},
            {"Název souboru je příliš dlouhý", longName},
            {"Neplatný název složky", notAFolder},
            // What the files layer says of a target that is no file, and
            // of a write that failed part-way
            {"Is a directory", QStringLiteral("je to složka")},
            {"Is a named pipe", QStringLiteral("je to pojmenovaná roura")},
            {"Is a device", QStringLiteral("je to zařízení")},
            {"Stream write error", QStringLiteral("zápis na disk se nezdařil")},
        };
        // Keys are case-folded here and the looked-up text in czechReason, so both sides must keep
        // the same folding. A new row has to be written without a final period, because the period
        // is removed from the looked-up text only and such a key would never match. Should two
        // rows fold to one key, the later one wins.
        QHash<QString, QString> t;
        for (const auto &k : known)
            t.insert(QString::fromUtf8(k.system).toCaseFolded(), k.czech);
        return t;
    }();
    return table;
}

// Trims on both sides of the periods: "Disk full . " loses its outer space, then the period, then
// the space that stood before it. A text of periods alone becomes empty.
QString withoutPeriod(QString text)
{
    text = text.trimmed();
    while (text.endsWith(u'.'))
        text.chop(1);
    return text.trimmed();
}

} // namespace

// For example, "Access is denied.\r\n" is cut to "Access is denied", folded, and found as "přístup
// odepřen". An unknown "Some failure." comes back as "some failure".
QString czechReason(const QString &systemReason)
{
    const QString reason = withoutPeriod(systemReason);
    const auto known = wordings().constFind(reason.toCaseFolded());
    if (known != wordings().constEnd())
        return *known;
    // After the colon a Czech sentence goes on in lower case; a word in
    // capitals ("NTFS") keeps them.
    if (reason.size() > 1 && reason[0].isUpper() && reason[1].isLower())
        return reason[0].toLower() + reason.mid(1);
    // Reached by texts that begin in lower case or with two capitals, by single characters, and by
    // an empty reason, which czechFileFailure then leaves out together with its colon.
    return reason;
}

// The path shown comes from the argument, never from the failure text, so a bare system reason
// gives the same form of sentence as the files layer's longer one.
QString czechFileFailure(const QString &path, const QString &failureText)
{
    // "Cannot create file "PATH". REASON": the path is shown once, in
    // front, so only the reason is kept.
    static const QString cannotCreate = QStringLiteral("Cannot create file \"");
    QString reason = failureText;
    // A rewrite that failed part-way names the copy of the earlier content.
    QString kept;
    // The note of the kept copy follows the reason, so it must come off first; otherwise it would
    // stay attached to the reason and no table key would match.
    if (const qsizetype at = reason.indexOf(kel::keptCopyText); at >= 0) {
        kept = reason.mid(at + kel::keptCopyText.size());
        // Drops the single character that ends the text after the copy's path. The path has to be
        // taken out before truncate, which cuts it away from reason.
        kept.chop(1);
        reason.truncate(at);
    }
    if (reason.startsWith(cannotCreate)) {
        // The search starts behind the opening quote. In 'Cannot create file "a.csv". Access is
        // denied' the prefix takes 20 characters, the closing quote is at 25, and the reason
        // starts at 28, past the quote, period and space.
        const qsizetype end = reason.indexOf(QStringLiteral("\". "), cannotCreate.size());
        // With no closing mark there is no telling path from reason, so the reason is dropped and
        // the sentence ends after "nelze zapsat".
        reason = end < 0 ? QString() : reason.mid(end + 3);
    }
    reason = czechReason(reason);
    // The period is added here in every case, which is why czechReason must return its text
    // without one.
    return QStringLiteral("Soubor „") + nativePath(path) + QStringLiteral("“ nelze zapsat")
           + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason) + u'.'
           + (kept.isEmpty() ? QString()
                             : QStringLiteral(" Jeho předchozí obsah je uschován v „") + kept
                                   + QStringLiteral("“."));
}

} // namespace kel::batch
