#include "shell/filereplace.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <windows.h>

#include <string>

namespace kel {

namespace {

std::wstring nativeName(const QString &path) { return QDir::toNativeSeparators(path).toStdWString(); }

// The system's own words for the error, in the user's language, without the
// final period and line break FormatMessage adds: the box adds its own.
QString systemReason(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString reason = length ? QString::fromWCharArray(text, length) : QStringLiteral("Error %1").arg(error);
    if (text)
        LocalFree(text);
    reason = reason.trimmed();
    if (reason.endsWith(u'.'))
        reason.chop(1);
    return reason;
}

FileStep failed(FileStep::Outcome outcome, DWORD error = 0)
{
    return {outcome, error ? systemReason(error) : QString()};
}

// A folder's (or a medium's) refusal, as opposed to a fault of the name.
bool isRefusal(DWORD error) { return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT; }

bool writeAll(HANDLE file, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const DWORD chunk = static_cast<DWORD>(qMin<qsizetype>(left, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(file, p, chunk, &written, nullptr) || written == 0)
            return false;
        p += written;
        left -= written;
    }
    return true;
}

// Writes, flushes to the disk and closes; the handle is closed in every case.
bool writeFlushClose(HANDLE file, const QByteArray &bytes)
{
    const bool written = writeAll(file, bytes) && FlushFileBuffers(file);
    return CloseHandle(file) && written;
}

// Removes the temporary file unless it was moved into place.
struct TemporaryFile {
    std::wstring name;
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool placed = false;
    ~TemporaryFile()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        if (!placed && !name.empty())
            DeleteFileW(name.c_str());
    }
};

} // namespace

TargetState probeTarget(const QString &path)
{
    const std::wstring name = nativeName(path);
    if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES)
        return {};
    // The open itself answers: the read-only attribute, the access list, a
    // folder by that name and a file another program holds open all count
    // as they would for any program. OPEN_EXISTING changes nothing.
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {true, false, systemReason(GetLastError())};
    CloseHandle(file);
    return {true, true, {}};
}

FileStep replaceAtomically(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    const std::wstring target = nativeName(path);

    TemporaryFile temp;
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
        const QString suffix = QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 36);
        temp.name = nativeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.' + suffix);
        temp.handle = CreateFileW(temp.name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        error = temp.handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    }
    if (temp.handle == INVALID_HANDLE_VALUE) {
        temp.name.clear();
        return failed(isRefusal(error) ? FileStep::FolderRefuses : FileStep::CannotCreate, error);
    }

    const HANDLE file = std::exchange(temp.handle, INVALID_HANDLE_VALUE);
    if (!writeFlushClose(file, bytes))
        return failed(FileStep::WriteError);

    // Over an existing file, ReplaceFileW keeps what the user knows as the
    // file's own: its access list, attributes and creation time. A new file
    // is moved into place; write-through returns only once the move is on
    // the disk.
    const bool exists = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
    const bool replaced = exists ? ReplaceFileW(target.c_str(), temp.name.c_str(), nullptr,
                                                REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                                 : MoveFileExW(temp.name.c_str(), target.c_str(),
                                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced) {
        error = GetLastError();
        if (error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT)
            error = ERROR_ACCESS_DENIED;
        return failed(isRefusal(error) ? FileStep::FolderRefuses : FileStep::CannotCreate, error);
    }
    temp.placed = true;
    return {};
}

FileStep rewriteInPlace(const QString &path, const QByteArray &bytes)
{
    const HANDLE file = CreateFileW(nativeName(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return failed(FileStep::CannotCreate, GetLastError());
    if (!writeFlushClose(file, bytes))
        return failed(FileStep::WriteError);
    return {};
}

} // namespace kel
