/*
 * Converts text to Windows-1250 and passes the bytes to saveFile, whose callback writes them to
 * the device it is given.
 */
#include "files/resultsfile.h"

#include "common/win1250.h"
#include "files/filereplace.h"

#include <QIODevice>

namespace kel {

void saveResultsFile(const QString &path, const QString &text) { saveFileBytes(path, toWindows1250(text)); }

void saveFileBytes(const QString &path, const QByteArray &bytes)
{
    saveFile(path, [&bytes](QIODevice &out) {
        out.write(bytes);
        return true;
    });
}

} // namespace kel
