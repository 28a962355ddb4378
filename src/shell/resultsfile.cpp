/*
 * Saves bytes or text to a file and turns each reported failure into a thrown Failure.
 * saveFileBytes probes the target, tries an atomic replacement, and falls back to rewriting in
 * place; saveResultsFile first converts its text to Windows-1250.
 */
#include "shell/resultsfile.h"

#include "common/failure.h"
#include "common/win1250.h"
#include "shell/filereplace.h"

#include <QFileInfo>

namespace kel {

namespace {

[[noreturn]] void cannotCreate(const QString &path, const QString &reason)
{
    throw Failure(QStringLiteral("Cannot create file \"") + path + QStringLiteral("\". ") + reason);
}

[[noreturn]] void writeError() { throw Failure(QStringLiteral("Stream write error")); }

} // namespace

void saveResultsFile(const QString &path, const QString &text) { saveFileBytes(path, toWindows1250(text)); }

void saveFileBytes(const QString &path, const QByteArray &bytes)
{
    const QString shownPath = QFileInfo(path).absoluteFilePath();

    // Saving through a link replaces the file it points to, not the link.
    const QFileInfo info(shownPath);
    // A dangling link fails exists(), so its own path stays the target.
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : shownPath;

    const TargetState state = probeTarget(target);
    if (state.exists && !state.writable)
        cannotCreate(shownPath, state.reason);

    FileStep step = replaceAtomically(target, bytes);
    // Only an existing file can be rewritten; a new one in such a folder ends in cannotCreate
    // below.
    if (step.outcome == FileStep::FolderRefuses && state.exists)
        step = rewriteInPlace(target, bytes);

    switch (step.outcome) {
    case FileStep::Done:
        return;
    case FileStep::CannotCreate:
    // No break is needed after these calls, as neither helper returns.
    case FileStep::FolderRefuses:
        cannotCreate(shownPath, step.reason);
    case FileStep::WriteError:
        writeError();
    }
}

} // namespace kel
