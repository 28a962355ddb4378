/*
 * Keeps scratch data in a named file of the temporary folder and deletes it in close(). create()
 * finds an unused name, registers it for removal on an interrupt and opens the QIODevice side.
 * From then on seek() moves the handle's file pointer and QIODevice's position together, and size_
 * follows the furthest byte written.
 */
#include "files/scratchfile.h"

#include "files/windowsreason.h"

#include <QDir>
#include <QRandomGenerator>

#include <windows.h>

namespace kel {

namespace {

QString systemReason(DWORD error) { return windowsReason(error); }

HANDLE handleOf(qintptr h) { return reinterpret_cast<HANDLE>(h); }

} // namespace

ScratchFile::~ScratchFile() { close(); }

bool ScratchFile::create()
{
    close();
    // Shared for deletion, so the console's handler can remove it while it
    // is open; removed on closing.
    HANDLE handle = INVALID_HANDLE_VALUE;
    // Starting from ERROR_FILE_EXISTS lets the loop begin; CREATE_NEW refuses a taken name with
    // that same error, which alone earns another try.
    DWORD error = ERROR_FILE_EXISTS;
    QString name;
    for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
        name = QDir::toNativeSeparators(QDir::tempPath()) + QStringLiteral("\\kelvora-")
               + QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp");
        handle = CreateFileW(reinterpret_cast<const wchar_t *>(name.utf16()), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
        error = handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    }
    if (handle == INVALID_HANDLE_VALUE) {
        setErrorString(systemReason(error));
        return false;
    }
    name_ = name;
    // The temporary OnInterrupt hands its slot to removal_. With a full table removal_ holds none,
    // and close() still deletes the file.
    removal_ = OnInterrupt(OnInterrupt::File, name_);
    handle_ = reinterpret_cast<qintptr>(handle);
    size_ = 0;
    return QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void ScratchFile::close()
{
    if (handle_ != -1)
        CloseHandle(handleOf(handle_));
    // The slot is released only after this, so an interrupt in between still finds the name.
    if (!name_.isEmpty())
        DeleteFileW(reinterpret_cast<const wchar_t *>(name_.utf16()));
    name_.clear();
    removal_.release();
    handle_ = -1;
    size_ = 0;
    if (isOpen())
        QIODevice::close();
}

bool ScratchFile::seek(qint64 pos)
{
    LARGE_INTEGER to{};
    to.QuadPart = pos;
    if (handle_ == -1 || !SetFilePointerEx(handleOf(handle_), to, nullptr, FILE_BEGIN))
        return false;
    return QIODevice::seek(pos);
}

qint64 ScratchFile::readData(char *data, qint64 maxSize)
{
    DWORD got = 0;
    if (!ReadFile(handleOf(handle_), data, DWORD(qMin<qint64>(maxSize, 1 << 30)), &got, nullptr)) {
        setErrorString(systemReason(GetLastError()));
        return -1;
    }
    return qint64(got);
}

qint64 ScratchFile::writeData(const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        DWORD written = 0;
        if (!WriteFile(handleOf(handle_), data + done, DWORD(qMin<qint64>(size - done, 1 << 30)), &written, nullptr)
            || written == 0) {
            // WriteFile may succeed with 0 bytes and no error to report; ERROR_DISK_FULL gives
            // that case a reason.
            setErrorString(systemReason(written == 0 && GetLastError() == ERROR_SUCCESS ? ERROR_DISK_FULL
                                                                                         : GetLastError()));
            return -1;
        }
        done += written;
    }
    // Overwriting inside the file leaves size_ alone: with 100 bytes, 30 written at 40 end at 70,
    // while 80 end at 120 and grow it.
    size_ = qMax(size_, pos() + done);
    return done;
}

} // namespace kel
