#pragma once

#include <QByteArray>
#include <QString>

namespace kel {

// The system's side of saving a file: each call does one step and tells how
// it went, with the system's own words for a failure. The rules of which
// step to take live with the caller.
struct FileStep {
    enum Outcome {
        Done,
        // The file could not be created or opened for writing.
        CannotCreate,
        // The folder takes no new file (a temporary one included), or does
        // not let one replace the target, though the target itself may
        // still be writable.
        FolderRefuses,
        // Writing, flushing to disk or closing failed part-way.
        WriteError,
    };
    Outcome outcome = Done;
    QString reason; // the system's reason, for CannotCreate and FolderRefuses
};

// How an existing path stands before a save. writable says whether a plain
// open for writing would succeed; when not, reason is what that open
// reports ("Permission denied", "Is a directory").
struct TargetState {
    bool exists = false;
    bool writable = true;
    QString reason;
};

TargetState probeTarget(const QString &path);

// Writes the bytes to a new file in path's folder, flushes it to disk, gives
// it the permissions of the file it replaces (new files get the usual
// ones), then puts it in place of path in one step. On any failure path is
// untouched and no temporary file is left.
FileStep replaceAtomically(const QString &path, const QByteArray &bytes);

// Truncates the existing file and writes the bytes into it, flushed to disk:
// for a writable file in a folder that takes no new files.
FileStep rewriteInPlace(const QString &path, const QByteArray &bytes);

} // namespace kel
