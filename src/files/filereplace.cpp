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
    const QString shownPath = QFileInfo(path).absoluteFilePath();
    const QString target = saveTarget(shownPath);

    const TargetState state = probeTarget(target);
    if (state.exists && !state.writable)
        cannotCreate(shownPath, state.reason);

    FileStep step = replaceAtomically(target, write);
    if ((step.outcome == FileStep::FolderRefuses || step.outcome == FileStep::WouldChangeOwner) && state.exists) {
        // The rewrite needs the whole length before it touches the file.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!write(buffer))
            return false;
        buffer.close();
        step = rewriteInPlace(target, bytes);
    }

    switch (step.outcome) {
    case FileStep::Done:
        return true;
    case FileStep::Cancelled:
        return false;
    case FileStep::CannotCreate:
    case FileStep::FolderRefuses:
    case FileStep::WouldChangeOwner:
        cannotCreate(shownPath, step.reason);
    case FileStep::WriteError:
        writeError();
    }
    writeError();
}

} // namespace kel
