#include "shell/resultsfile.h"

#include "common/failure.h"
#include "common/win1250.h"

#include <QFileInfo>
#include <QSaveFile>

namespace kel {

void saveResultsFile(const QString &path, const QString &text)
{
    const QByteArray bytes = toWindows1250(text);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw Failure(QStringLiteral("Cannot create file \"") + QFileInfo(path).absoluteFilePath() +
                      QStringLiteral("\". ") + file.errorString());
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        throw Failure(QStringLiteral("Stream write error"));
    }
}

} // namespace kel
