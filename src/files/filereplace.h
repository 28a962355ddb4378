#pragma once

#include "files/interrupt.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

namespace kel {

// Saving a file so that no failure ever leaves a damaged one: Qt Core only,
// so any part of the program that writes a file can use it.

// A content written in full beside the file it is to replace, waiting to
// take its place.
struct StagedFile {
    QString target;
    // Empty once placed or discarded.
    QString temporary;
    // Removes it should the program be ended before then.
    OnInterrupt removal;
};

// Writes a file's content into out. Returns false to give up (the user
// cancelled); the earlier file then stays as it was. A thrown exception
// passes through saveFile after the same clean-up. It may be called a second
// time for the same save, and must then write the same content.
using ContentWriter = std::function<bool(QIODevice &out)>;

// Saves under path, replacing the file without asking:
// - a link is followed to the file it names, which is created when missing;
// - a folder, a named pipe or a device is refused before anything is opened
//   for writing, and so is a file the user may not write to, as a plain open
//   would refuse it ("Permission denied");
// - otherwise the content goes to a temporary file beside the target, which
//   then takes the target's place in one step, keeping its permissions and
//   its owner;
// - where that is impossible (a folder that takes no new files, someone
//   else's file that would change hands) the file is rewritten in place once
//   the disk has given the room for all of it; a disk that cannot is a
//   refusal, and the file stays as it was.
//   Its earlier bytes are kept in the user's cache folder (kelvora/zalohy)
//   while it is rewritten, and where they cannot be, the save is refused
//   with the folder's refusal;
// Throws Failure "Cannot create file "PATH". REASON" (the system's reason) or
// "Stream write error", which a rewrite that failed part-way follows with
// keptCopyText and the copy's path in quotes. Returns false when the writer
// gave up.
bool saveFile(const QString &path, const ContentWriter &write);

inline const QString keptCopyText = QStringLiteral("The earlier content is kept in \"");

// saveFile in its two halves, so that several files can each be written
// whole before any of them takes the place of the earlier one: a failure
// in any content then leaves every earlier file as it was.
class PendingSave {
public:
    PendingSave() = default;
    // A content never committed is removed; the earlier file stays.
    ~PendingSave();
    PendingSave(const PendingSave &) = delete;
    PendingSave &operator=(const PendingSave &) = delete;

    // All that saveFile does but the last step, with its checks and its
    // failures (Failure). False when the writer gave up; nothing is left
    // behind then.
    bool prepare(const QString &path, const ContentWriter &write);
    // The last step: the prepared content takes the file's place. Throws
    // Failure as saveFile; the earlier file then stays as it was.
    void commit();

private:
    QString shownPath_;
    QString target_;
    StagedFile staged_;
    // Where no new file can be made beside it, the file is rewritten in
    // place on commit, from these bytes.
    QByteArray inPlace_;
    // Why the folder takes no new file: the refusal, should the earlier
    // content have no place to be kept while the file is rewritten.
    QString refusal_;
    bool rewrite_ = false;
    bool prepared_ = false;
};

// The system's side of saving: each call does one step and tells how it
// went, with the system's own words for a failure. The rules of which step
// to take live in saveFile.
struct FileStep {
    enum Outcome {
        Done,
        // The file could not be created or opened for writing.
        CannotCreate,
        // The folder takes no new file (a temporary one included), or does
        // not let one replace the target, though the target itself may
        // still be writable.
        FolderRefuses,
        // A new file could not be given the target's owner or its mode bits.
        WouldChangeOwner,
        // Writing, flushing to disk or closing failed part-way.
        WriteError,
        // The writer gave up.
        Cancelled,
    };
    Outcome outcome = Done;
    QString reason; // the system's reason, for CannotCreate and FolderRefuses
};

// How an existing path stands before a save. writable says whether a plain
// open for writing would succeed; when not, reason is what that open
// reports ("Permission denied", "Is a directory", "Is a named pipe"). Opens
// nothing but a regular file, and never waits.
struct TargetState {
    bool exists = false;
    bool writable = true;
    QString reason;
};
TargetState probeTarget(const QString &path);

// The file a save to path writes: path itself, or what a symbolic link
// there names, followed link by link, whether it exists or not.
QString saveTarget(const QString &path);

// Writes the content to a new file in path's folder, flushes it to disk,
// gives it the permissions and the owner of the file it replaces (new files
// get the usual ones), then puts it in place of path in one step. The
// writer is called only once the new file holds the old one's owner and
// mode. On any failure path is untouched and no temporary file is left.
FileStep replaceAtomically(const QString &path, const ContentWriter &write);

// replaceAtomically's halves. stageReplacement does all but the last step
// and leaves the new file beside the target; placeStaged puts it in place
// in one step (on a failure it stays staged); discardStaged removes it.
FileStep stageReplacement(const QString &path, const ContentWriter &write, StagedFile &staged);
FileStep placeStaged(StagedFile &staged);
void discardStaged(StagedFile &staged);

// Rewrites the existing file with the bytes, flushed to disk: room for all
// of them is taken on the disk first, so a disk that has none leaves the
// file as it was.
FileStep rewriteInPlace(const QString &path, const QByteArray &bytes);

} // namespace kel
