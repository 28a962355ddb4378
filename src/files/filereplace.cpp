#include "files/filereplace.h"

#include "common/failure.h"
#include "common/nativepath.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

namespace kel {

namespace {

[[noreturn]] void cannotCreate(const QString &path, const QString &reason)
{
    throw Failure(QStringLiteral("Cannot create file \"") + nativePath(path) + QStringLiteral("\". ") + reason);
}

[[noreturn]] void writeError() { throw Failure(QStringLiteral("Stream write error")); }

} // namespace

QString saveTarget(const QString &path)
{
    // A link names a file by a path relative to its own folder; a chain of
    // them is followed to its end, and a loop ends where the system would
    // give up too.
    QString target = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(target);
        if (!info.isSymbolicLink())
            break;
        const QString next = info.symLinkTarget();
        if (next.isEmpty())
            break;
        target = QDir::cleanPath(next);
    }
    return target;
}

bool saveFile(const QString &path, const ContentWriter &write)
{
    PendingSave save;
    if (!save.prepare(path, write))
        return false;
    save.commit();
    return true;
}

FileStep replaceAtomically(const QString &path, const ContentWriter &write)
{
    StagedFile staged;
    FileStep step = stageReplacement(path, write, staged);
    if (step.outcome == FileStep::Done)
        step = placeStaged(staged);
    discardStaged(staged);
    return step;
}

PendingSave::~PendingSave() { discardStaged(staged_); }

bool PendingSave::prepare(const QString &path, const ContentWriter &write)
{
    discardStaged(staged_);
    prepared_ = rewrite_ = false;
    inPlace_.clear();
    shownPath_ = QFileInfo(path).absoluteFilePath();
    target_ = saveTarget(shownPath_);
    // Links that name one another name no file; replacing the last one
    // followed would turn a link into a file the user never asked for.
    if (QFileInfo(target_).isSymbolicLink())
        cannotCreate(shownPath_, QStringLiteral("Too many levels of symbolic links"));

    const TargetState state = probeTarget(target_);
    if (state.exists && !state.writable)
        cannotCreate(shownPath_, state.reason);

    const FileStep step = stageReplacement(target_, write, staged_);
    if ((step.outcome == FileStep::FolderRefuses || step.outcome == FileStep::WouldChangeOwner) && state.exists) {
        // The rewrite needs the whole length before it touches the file.
        QBuffer buffer(&inPlace_);
        buffer.open(QIODevice::WriteOnly);
        if (!write(buffer)) {
            inPlace_.clear();
            return false;
        }
        buffer.close();
        rewrite_ = prepared_ = true;
        return true;
    }
    switch (step.outcome) {
    case FileStep::Done:
        prepared_ = true;
        return true;
    case FileStep::Cancelled:
        return false;
    case FileStep::CannotCreate:
    case FileStep::FolderRefuses:
    case FileStep::WouldChangeOwner:
        cannotCreate(shownPath_, step.reason);
    case FileStep::WriteError:
        writeError();
    }
    writeError();
}

void PendingSave::commit()
{
    if (!prepared_)
        return;
    prepared_ = false;
    const FileStep step = rewrite_ ? rewriteInPlace(target_, inPlace_) : placeStaged(staged_);
    inPlace_.clear();
    discardStaged(staged_);
    switch (step.outcome) {
    case FileStep::Done:
    case FileStep::Cancelled:
        return;
    case FileStep::CannotCreate:
    case FileStep::FolderRefuses:
    case FileStep::WouldChangeOwner:
        cannotCreate(shownPath_, step.reason);
    case FileStep::WriteError:
        writeError();
    }
    writeError();
}

} // namespace kel
