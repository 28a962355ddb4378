#include "files/fileidentity.h"

#include <QDir>

#include <windows.h>

namespace kel {

QByteArray existingFileKey(const QString &path)
{
    // Opened for no access at all, only to ask; a folder needs the backup
    // flag to be opened. CreateFileW follows a symbolic link to its target.
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const HANDLE file = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!ok)
        return {};
    const quint64 index = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return QByteArray::number(qulonglong(info.dwVolumeSerialNumber)) + ':' + QByteArray::number(qulonglong(index));
}

// NTFS and FAT take "Obce.csv" and "OBCE.CSV" for one name.
QString comparableName(const QString &absolutePath) { return QDir::cleanPath(absolutePath).toCaseFolded(); }

} // namespace kel
