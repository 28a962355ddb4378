#pragma once

#include <QString>

namespace kel {

// Writes the log's text to the file in the results code page, byte for
// byte, replacing the file atomically: a save that fails part-way leaves
// the earlier file as it was. Throws Failure "Cannot create file "PATH".
// REASON" or "Stream write error".
void saveResultsFile(const QString &path, const QString &text);

} // namespace kel
