/*
 * Keeps scratch data in a temporary file that create() leaves without a name, so closing the
 * descriptor frees it. create() must succeed before reads or writes, which use the descriptor's
 * own offset; seek() moves that offset and QIODevice's position together. Writes also maintain
 * size_, the length that size() reports.
 */
#include "files/scratchfile.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kel {

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

ScratchFile::~ScratchFile() { close(); }

bool ScratchFile::create()
{
    close();
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A file system without unnamed files: a name for as long as it
        // takes to open it.
        QByteArray name = folder + "/kelvora-XXXXXX";
        // mkostemp puts the chosen letters into name itself, so the unlink below gets the real
        // path.
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(name.constData());
    }
    if (fd < 0) {
        setErrorString(systemReason(errno));
        return false;
    }
    handle_ = fd;
    size_ = 0;
    return QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void ScratchFile::close()
{
    if (handle_ >= 0)
        ::close(int(handle_));
    handle_ = -1;
    size_ = 0;
    if (isOpen())
        QIODevice::close();
}

bool ScratchFile::seek(qint64 pos)
{
    if (handle_ < 0 || ::lseek(int(handle_), off_t(pos), SEEK_SET) < 0)
        return false;
    return QIODevice::seek(pos);
}

qint64 ScratchFile::readData(char *data, qint64 maxSize)
{
    for (;;) {
        const ssize_t n = ::read(int(handle_), data, size_t(qMin<qint64>(maxSize, 1 << 30)));
        if (n >= 0)
            return n;
        if (errno != EINTR) {
            setErrorString(systemReason(errno));
            return -1;
        }
    }
}

qint64 ScratchFile::writeData(const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(int(handle_), data + done, size_t(qMin<qint64>(size - done, 1 << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        // A count of 0 sets no errno, so ENOSPC stands in as the reason.
        if (n <= 0) {
            // A short write is the disk filling up; ask again to hear why.
            setErrorString(systemReason(n < 0 ? errno : ENOSPC));
            return -1;
        }
        done += n;
    }
    // pos() is still the start of this write, as QIODevice advances it after the return: with
    // size_ 100, 30 bytes at 40 leave 100, 80 bytes make it 120.
    size_ = qMax(size_, pos() + done);
    return done;
}

} // namespace kel
