#include "files/filereplace.h"

#include "files/blockdevice.h"
#include "files/windowsreason.h"

#include <QDir>
#include <QIODevice>
#include <QFileInfo>
#include <QRandomGenerator>

#include <windows.h>

#include <string>
#include <utility>

namespace kel {

namespace {

std::wstring nativeName(const QString &path) { return QDir::toNativeSeparators(path).toStdWString(); }

QString systemReason(DWORD error) { return windowsReason(error); }

FileStep failed(FileStep::Outcome outcome, DWORD error = 0)
{
    return {outcome, error ? systemReason(error) : QString()};
}

// A folder's (or a medium's) refusal, as opposed to a fault of the name.
bool isRefusal(DWORD error) { return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT; }

bool writeAll(HANDLE file, const char *p, qint64 left)
{
    while (left > 0) {
        const DWORD chunk = static_cast<DWORD>(qMin<qint64>(left, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(file, p, chunk, &written, nullptr) || written == 0)
            return false;
        p += written;
        left -= written;
    }
    return true;
}

// What a target that is not a plain file is, in the words of the system's
// own reasons; empty for a file on a disk.
QString notAFile(const std::wstring &name)
{
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return QStringLiteral("Is a directory");
    // Opened for no access at all, a device or a pipe is only looked at.
    const HANDLE file = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    if (type == FILE_TYPE_PIPE)
        return QStringLiteral("Is a named pipe");
    if (type == FILE_TYPE_CHAR)
        return QStringLiteral("Is a device");
    return {};
}

// ".NAME.SUFFIX", with NAME cut (never inside a character) where the whole
// would be longer than a name may be: every name the folder takes saves.
QString temporaryName(const QString &fileName, const QString &suffix)
{
    constexpr qsizetype nameMax = 255;
    qsizetype room = nameMax - 2 - suffix.size();
    QString kept = fileName;
    if (kept.size() > room) {
        if (room > 0 && kept.at(room).isLowSurrogate())
            --room;
        kept.truncate(qMax<qsizetype>(room, 0));
    }
    return u'.' + kept + u'.' + suffix;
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
    if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_SHARING_VIOLATION)
        return {};
    const QString kind = notAFile(name);
    if (!kind.isEmpty())
        return {true, false, kind};
    // The open itself answers: the read-only attribute, the access list and
    // a file another program holds open all count as they would for any
    // program. OPEN_EXISTING changes nothing.
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {true, false, systemReason(GetLastError())};
    CloseHandle(file);
    return {true, true, {}};
}

FileStep stageReplacement(const QString &path, const ContentWriter &write, StagedFile &staged)
{
    const QFileInfo info(path);

    TemporaryFile temp;
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
        const QString suffix = QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 36);
        temp.name = nativeName(info.absolutePath() + u'/' + temporaryName(info.fileName(), suffix));
        // Shared for deletion only, so that the program's end by Ctrl+C or
        // a closing console can remove it while it is being written.
        temp.handle = CreateFileW(temp.name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        error = temp.handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    }
    if (temp.handle == INVALID_HANDLE_VALUE) {
        temp.name.clear();
        return failed(isRefusal(error) ? FileStep::FolderRefuses : FileStep::CannotCreate, error);
    }
    OnInterrupt removal(OnInterrupt::File, QString::fromStdWString(temp.name));

    bool written = false;
    {
        BlockDevice out([file = temp.handle](const char *data, qint64 size) { return writeAll(file, data, size); });
        if (!write(out))
            return failed(FileStep::Cancelled);
        written = out.flushAll() && !out.failed();
    }
    written = written && FlushFileBuffers(temp.handle);
    const HANDLE file = std::exchange(temp.handle, INVALID_HANDLE_VALUE);
    if (!CloseHandle(file) || !written)
        return failed(FileStep::WriteError);

    staged.target = path;
    staged.temporary = QString::fromStdWString(temp.name);
    staged.removal = std::move(removal);
    temp.placed = true;
    return {};
}

FileStep placeStaged(StagedFile &staged)
{
    const std::wstring target = nativeName(staged.target);
    const std::wstring temporary = nativeName(staged.temporary);
    // Over an existing file, ReplaceFileW keeps what the user knows as the
    // file's own: its owner, access list, attributes and creation time. A
    // new file is moved into place; write-through returns only once the
    // move is on the disk.
    const bool exists = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
    const bool replaced = exists ? ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                                REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                                 : MoveFileExW(temporary.c_str(), target.c_str(),
                                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced) {
        DWORD error = GetLastError();
        if (error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT)
            error = ERROR_ACCESS_DENIED;
        return failed(isRefusal(error) ? FileStep::FolderRefuses : FileStep::CannotCreate, error);
    }
    staged.temporary.clear();
    staged.removal.release();
    return {};
}

void discardStaged(StagedFile &staged)
{
    if (!staged.temporary.isEmpty())
        DeleteFileW(nativeName(staged.temporary).c_str());
    staged.temporary.clear();
    staged.removal.release();
}

FileStep rewriteInPlace(const QString &path, const QByteArray &bytes)
{
    // Opened as it is, not emptied: nothing of the old content is touched
    // before the disk has given the room for the new.
    const HANDLE file = CreateFileW(nativeName(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return failed(FileStep::CannotCreate, GetLastError());
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return {FileStep::CannotCreate, QStringLiteral("Is a device")};
    }
    FILE_ALLOCATION_INFO room{};
    room.AllocationSize.QuadPart = bytes.size();
    if (!bytes.isEmpty() && !SetFileInformationByHandle(file, FileAllocationInfo, &room, sizeof room)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        return failed(FileStep::CannotCreate, error);
    }
    LARGE_INTEGER end{};
    end.QuadPart = bytes.size();
    const bool written = writeAll(file, bytes.constData(), bytes.size()) &&
                         SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file) &&
                         FlushFileBuffers(file);
    if (!CloseHandle(file) || !written)
        return failed(FileStep::WriteError);
    return {};
}

} // namespace kel
