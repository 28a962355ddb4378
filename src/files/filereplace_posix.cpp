#include "files/filereplace.h"

#include "files/blockdevice.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

// What a target that is not a plain file is, in the words of the system's
// own reasons; empty for a regular file.
QString notAFile(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return systemReason(EISDIR);
    if (S_ISFIFO(mode))
        return QStringLiteral("Is a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("Is a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("Is a socket");
    return QStringLiteral("Is not a regular file");
}

bool writeAll(int fd, const char *p, qint64 left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(qMin<qint64>(left, 1 << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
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

// ".NAME.XXXXXX", with NAME cut at a character's end where the whole would
// be longer than the folder takes: every name the folder takes can be saved.
QByteArray temporaryName(const QByteArray &folder, const QByteArray &fileName)
{
    long nameMax = ::pathconf(folder.constData(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = NAME_MAX;
    const QByteArray suffix = ".XXXXXX";
    qsizetype room = static_cast<qsizetype>(nameMax) - 1 - suffix.size();
    QByteArray kept = fileName;
    if (kept.size() > room) {
        // Never cut inside a UTF-8 sequence: step back over its continuation bytes.
        while (room > 0 && (static_cast<unsigned char>(kept.at(room)) & 0xC0) == 0x80)
            --room;
        kept.truncate(qMax<qsizetype>(room, 0));
    }
    return folder + "/." + kept + suffix;
}

// Gives the new file the old one's owner and mode; false when the system
// does not allow it for this user.
bool takeOverOwnerAndMode(int fd, const struct stat &old)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    // The owner first: a change of owner clears the set-id bits.
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    const mode_t wanted = old.st_mode & 07777;
    // The system may drop a set-group-id bit without a word: look again.
    if (::fchmod(fd, wanted) != 0 || ::fstat(fd, &now) != 0)
        return false;
    return (now.st_mode & 07777) == wanted && now.st_uid == old.st_uid && now.st_gid == old.st_gid;
}

// Takes room on the disk for length bytes of the file. A file system that
// cannot reserve is asked for its free room instead.
int reserve(int fd, qint64 length)
{
    if (length <= 0)
        return 0;
    const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(length));
    if (error != EOPNOTSUPP && error != ENOSYS && error != EINVAL && error != EBADF)
        return error;
    struct stat st {};
    struct statvfs fs {};
    if (::fstat(fd, &st) != 0 || ::fstatvfs(fd, &fs) != 0)
        return errno;
    const qint64 held = static_cast<qint64>(st.st_blocks) * 512;
    const qint64 free = static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize);
    return length - held > free ? ENOSPC : 0;
}

} // namespace

TargetState probeTarget(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return {};
    // A named pipe or a device is never opened: with no reader a pipe would
    // wait for ever, and a device is no place for results.
    const QString kind = notAFile(st.st_mode);
    if (!kind.isEmpty())
        return {true, false, kind};
    // The open itself answers, so ownership, mode, access lists and a
    // read-only mount all count as they would for any program. Without
    // O_TRUNC it changes nothing; should the file have become a pipe since,
    // O_NONBLOCK keeps the open from waiting.
    const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {true, false, systemReason(errno)};
    ::close(fd);
    return {true, true, {}};
}

FileStep stageReplacement(const QString &path, const ContentWriter &write, StagedFile &staged)
{
    const QFileInfo info(path);
    const QByteArray targetName = QFile::encodeName(path);

    TemporaryFile temp;
    temp.name = temporaryName(QFile::encodeName(info.absolutePath()), QFile::encodeName(info.fileName()));
    temp.fd = ::mkstemp(temp.name.data());
    if (temp.fd < 0) {
        const int error = errno;
        temp.name.clear();
        return failed(isRefusal(error) ? FileStep::FolderRefuses : FileStep::CannotCreate, error);
    }
    OnInterrupt removal(OnInterrupt::File, QFile::decodeName(temp.name));

    struct stat existing {};
    if (::stat(targetName.constData(), &existing) == 0) {
        // Someone else's file stays theirs, with its set-id bits: where a
        // new file cannot, the old one is rewritten instead.
        if (!takeOverOwnerAndMode(temp.fd, existing))
            return failed(FileStep::WouldChangeOwner);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(temp.fd, 0666 & ~mask);
    }

    bool written = false;
    {
        BlockDevice out([fd = temp.fd](const char *data, qint64 size) { return writeAll(fd, data, size); });
        if (!write(out))
            return failed(FileStep::Cancelled);
        written = out.flushAll() && !out.failed();
    }
    written = written && ::fsync(temp.fd) == 0;
    const int fd = temp.fd;
    temp.fd = -1;
    if (::close(fd) != 0 || !written)
        return failed(FileStep::WriteError);
    staged.target = path;
    staged.temporary = QFile::decodeName(temp.name);
    staged.removal = std::move(removal);
    temp.placed = true;
    return {};
}

FileStep placeStaged(StagedFile &staged)
{
    if (::rename(QFile::encodeName(staged.temporary).constData(), QFile::encodeName(staged.target).constData()) != 0) {
        const int error = errno;
        return failed(isRefusal(error) ? FileStep::FolderRefuses : FileStep::CannotCreate, error);
    }
    staged.temporary.clear();
    staged.removal.release();
    return {};
}

void discardStaged(StagedFile &staged)
{
    if (!staged.temporary.isEmpty())
        ::unlink(QFile::encodeName(staged.temporary).constData());
    staged.temporary.clear();
    staged.removal.release();
}

FileStep rewriteInPlace(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    // Read access lets the C library reserve room where the file system
    // cannot do it itself; write access alone will do otherwise.
    const int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(name.constData(), O_RDWR | flags);
    if (fd < 0 && errno == EACCES)
        fd = ::open(name.constData(), O_WRONLY | flags);
    if (fd < 0)
        return failed(FileStep::CannotCreate, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {FileStep::CannotCreate, notAFile(st.st_mode)};
    }
    // Nothing of the old content is touched before the room is there.
    if (const int error = reserve(fd, bytes.size())) {
        ::close(fd);
        return failed(FileStep::CannotCreate, error);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const bool written = writeAll(fd, bytes.constData(), bytes.size()) &&
                         ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written)
        return failed(FileStep::WriteError);
    return {};
}

} // namespace kel
