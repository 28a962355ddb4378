#pragma once

#include <QByteArray>
#include <QString>

namespace kel {

// Writes the log's text to the file in the results code page, byte for
// byte. Throws Failure "Cannot create file "PATH". REASON" or "Stream write
// error"; see saveFile (files/filereplace.h) for how the file is replaced.
void saveResultsFile(const QString &path, const QString &text);

// Saves the bytes under path the same way.
void saveFileBytes(const QString &path, const QByteArray &bytes);

} // namespace kel
