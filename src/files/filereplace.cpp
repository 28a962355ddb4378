#include "files/filereplace.h"

#include "common/failure.h"
#include "common/nativepath.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kel {

namespace {

[[noreturn]] void cannotCreate(const QString &path, const QString &reason)
{
    throw Failure(QStringLiteral("Cannot create file \"") + nativePath(path) + QStringLiteral("\". ") + reason);
}

[[noreturn]] void writeError() { throw Failure(QStringLiteral("Stream write error")); }

// A rewrite in place that fails part-way, the program killed in it
// included, would leave the file half old and half new. Its earlier bytes
// are first saved whole in the user's cache folder; empty when they could
// not be.
QString keepEarlierContent(const QString &target)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        return {};
    const QString folder = cache + QStringLiteral("/kelvora/zalohy");
    // The copies are the user's own files' contents: for the user alone.
    if (!QDir().mkpath(folder)
        || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return {};
    const QString stem = folder + u'/' + QFileInfo(target).fileName() + u'.'
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy = stem;
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = stem + u'-' + QString::number(n);
    QFile earlier(target);
    if (!earlier.open(QIODevice::ReadOnly))
        return {};
    const FileStep step = replaceAtomically(copy, [&earlier](QIODevice &out) {
        while (true) {
            const QByteArray piece = earlier.read(1 << 20);
            if (earlier.error() != QFileDevice::NoError)
                return false;
            if (piece.isEmpty())
                return true;
            if (out.write(piece) != piece.size())
                return false;
        }
    });
    return step.outcome == FileStep::Done ? copy : QString();
}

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
        refusal_ = step.reason.isEmpty() ? QStringLiteral("Permission denied") : step.reason;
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
    QString kept;
    FileStep step;
    if (rewrite_) {
        kept = keepEarlierContent(target_);
        // Without a copy, nothing would stand between a failure and the
        // planner's file: refused, for a folder that takes new files.
        if (kept.isEmpty()) {
            inPlace_.clear();
            cannotCreate(shownPath_, refusal_);
        }
        // An interrupt waits for the file to be whole again, and for its
        // copy to go, as nothing needs it then.
        const InterruptsWait whole;
        step = rewriteInPlace(target_, inPlace_);
        // A refusal before the first byte leaves the file as it was.
        if (step.outcome != FileStep::WriteError) {
            QFile::remove(kept);
            kept.clear();
        }
    } else {
        step = placeStaged(staged_);
    }
    inPlace_.clear();
    discardStaged(staged_);
    if (!kept.isEmpty())
        throw Failure(QStringLiteral("Stream write error. ") + keptCopyText + nativePath(kept) + u'"');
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
