#pragma once

#include <QByteArray>
#include <QString>

namespace kel {

// Writes the log's text to the file in the results code page, byte for
// byte. Throws Failure "Cannot create file "PATH". REASON" or "Stream write
// error"; see saveFileBytes for how the file is replaced.
void saveResultsFile(const QString &path, const QString &text);

// Saves bytes under path, replacing the file without asking:
// - a file the user may not write to is refused, as a plain open would
//   refuse it ("Permission denied"), and a folder is never replaced;
// - otherwise the bytes go to a temporary file beside it, which then
//   replaces the old file in one step, so a save that fails part-way leaves
//   the earlier file as it was;
// - a writable file in a folder that takes no new files is rewritten in
//   place.
// The replaced file keeps its permissions, and no temporary file is left.
void saveFileBytes(const QString &path, const QByteArray &bytes);

} // namespace kel
