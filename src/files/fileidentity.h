#pragma once

#include <QByteArray>
#include <QString>

namespace kel {

// Which file a path names, so that two paths can be told to be one file
// however they are spelled: through symbolic links and hard links alike.
// An existing file is known by what the system keeps for it (POSIX: device
// and inode; Windows: the volume's serial number and the file's index), a
// missing one by its folder, links resolved, and its name. Qt Core only.
struct FileIdentity {
    QByteArray key;
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

FileIdentity fileIdentity(const QString &path);

inline bool isSameFile(const QString &a, const QString &b) { return fileIdentity(a) == fileIdentity(b); }

// The system's side. The identity of the existing file at path, links
// followed; empty when there is none there or it cannot be asked.
QByteArray existingFileKey(const QString &path);
// A missing file's full name as the system compares names: as it is on
// POSIX, case folded on Windows.
QString comparableName(const QString &absolutePath);

} // namespace kel
