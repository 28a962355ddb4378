#include "files/fileidentity.h"

#include <QFile>
#include <sys/stat.h>

namespace kel {

QByteArray existingFileKey(const QString &path)
{
    struct stat st {};
    // stat, not lstat: a link is the file it names.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino));
}

QString comparableName(const QString &absolutePath) { return absolutePath; }

} // namespace kel
