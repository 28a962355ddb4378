#include "shell/filereplace.h"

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

FileStep failed(FileStep::Outcome outcome, int error = 0)
{
    return {outcome, error ? systemReason(error) : QString()};
}

// A folder's refusal, as opposed to a fault of the disk or the name.
bool isRefusal(int error) { return error == EACCES || error == EPERM || error == EROFS; }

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

// Writes, syncs and closes; the descriptor is closed in every case.
bool writeSyncClose(int fd, const QByteArray &bytes)
{
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && written;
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

} // namespace

TargetState probeTarget(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return {};
    if (S_ISDIR(st.st_mode))
        return {true, false, systemReason(EISDIR)};
    if (!S_ISREG(st.st_mode))
        return {true, true, {}};
    // The open itself answers, so ownership, mode, access lists and a
    // read-only mount all count as they would for any program. Without
    // O_TRUNC it changes nothing.
    const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {true, false, systemReason(errno)};
    ::close(fd);
    return {true, true, {}};
}

FileStep replaceAtomically(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    const QByteArray targetName = QFile::encodeName(path);

    TemporaryFile temp;
    temp.name = QFile::encodeName(info.absolutePath()) + "/." + QFile::encodeName(info.fileName()) + ".XXXXXX";
    temp.fd = ::mkstemp(temp.name.data());
    if (temp.fd < 0) {
        const int error = errno;
        temp.name.clear();
        return failed(isRefusal(error) ? FileStep::FolderRefuses : FileStep::CannotCreate, error);
    }

    struct stat existing {};
    if (::stat(targetName.constData(), &existing) == 0) {
        ::fchmod(temp.fd, existing.st_mode & 07777);
        // Someone else's file stays theirs where the system allows it.
        if (::fchown(temp.fd, existing.st_uid, existing.st_gid) != 0)
            (void)::fchown(temp.fd, static_cast<uid_t>(-1), existing.st_gid);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(temp.fd, 0666 & ~mask);
    }

    const int fd = temp.fd;
    temp.fd = -1;
    if (!writeSyncClose(fd, bytes))
        return failed(FileStep::WriteError);
    if (::rename(temp.name.constData(), targetName.constData()) != 0) {
        const int error = errno;
        return failed(isRefusal(error) ? FileStep::FolderRefuses : FileStep::CannotCreate, error);
    }
    temp.placed = true;
    return {};
}

FileStep rewriteInPlace(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(FileStep::CannotCreate, errno);
    if (!writeSyncClose(fd, bytes))
        return failed(FileStep::WriteError);
    return {};
}

} // namespace kel
