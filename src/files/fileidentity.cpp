#include "files/fileidentity.h"

#include "files/filereplace.h"

#include <QDir>
#include <QFileInfo>

namespace kel {

FileIdentity fileIdentity(const QString &path)
{
    const QByteArray existing = existingFileKey(path);
    if (!existing.isEmpty())
        return {QByteArrayLiteral("file:") + existing};
    // What a dangling link names is where a save there would write.
    const QFileInfo target(saveTarget(path));
    const QDir folder = target.absoluteDir();
    const QString canonical = folder.canonicalPath();
    const QString full = (canonical.isEmpty() ? QDir::cleanPath(folder.absolutePath()) : canonical) + u'/'
                         + target.fileName();
    return {QByteArrayLiteral("name:") + comparableName(full).toUtf8()};
}

} // namespace kel
