#include "shell/resultsfile.h"

#include "common/failure.h"
#include "common/win1250.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel {

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void cannotCreate(const QString &path, int error)
{
    throw Failure(QStringLiteral("Cannot create file \"") + path + QStringLiteral("\". ") + systemReason(error));
}

// Removes the temporary file unless it was renamed into place.
struct TemporaryFile {
    QByteArray name;
    int fd = -1;
    bool placed = false;
    ~TemporaryFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!placed && !name.isEmpty())
            ::unlink(name.constData());
    }
};

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

// Qt's QSaveFile commits a file that a short write left incomplete, so the
// steps are done here, each one checked: a temporary file beside the target,
// every byte written and synced, then one rename over the old file.
void saveResultsFile(const QString &path, const QString &text)
{
    const QByteArray bytes = toWindows1250(text);
    const QString shownPath = QFileInfo(path).absoluteFilePath();

    // Saving through a link replaces the file it points to, not the link.
    QFileInfo info(shownPath);
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : shownPath;
    const QByteArray targetName = QFile::encodeName(target);
    const QFileInfo targetInfo(target);

    TemporaryFile temp;
    temp.name = QFile::encodeName(targetInfo.absolutePath()) + "/." + QFile::encodeName(targetInfo.fileName()) +
                ".XXXXXX";
    temp.fd = ::mkstemp(temp.name.data());
    if (temp.fd < 0) {
        const int error = errno;
        temp.name.clear();
        cannotCreate(shownPath, error);
    }

    struct stat existing {};
    if (::stat(targetName.constData(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            cannotCreate(shownPath, EISDIR);
        ::fchmod(temp.fd, existing.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(temp.fd, 0666 & ~mask);
    }

    if (!writeAll(temp.fd, bytes) || ::fsync(temp.fd) != 0)
        throw Failure(QStringLiteral("Stream write error"));
    const int fd = temp.fd;
    temp.fd = -1;
    if (::close(fd) != 0)
        throw Failure(QStringLiteral("Stream write error"));
    if (::rename(temp.name.constData(), targetName.constData()) != 0)
        cannotCreate(shownPath, errno);
    temp.placed = true;
}

} // namespace kel
