#pragma once

#include <QDir>
#include <QString>

namespace kel {

// A path as the system writes it, for every message that shows one: with
// backslashes on Windows ("C:\Users\…\výsledky.txt"), unchanged elsewhere.
// Qt's own paths use forward slashes everywhere, which a Windows user does
// not recognise as the path he typed or sees in Explorer.
inline QString nativePath(const QString &path) { return QDir::toNativeSeparators(path); }

} // namespace kel
