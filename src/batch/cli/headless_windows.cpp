#include "batch/cli/headless.h"

#include <QDir>

namespace kel::batch {

QProcessEnvironment headlessEnvironment()
{
    // Qt's offscreen platform needs no desktop; on Windows it reads its
    // fonts from a folder rather than from the system, so it is pointed at
    // the system's own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString windows = env.value(QStringLiteral("SystemRoot"), env.value(QStringLiteral("WINDIR")));
    if (!windows.isEmpty() && !env.contains(QStringLiteral("QT_QPA_FONTDIR")))
        env.insert(QStringLiteral("QT_QPA_FONTDIR"), QDir(windows).filePath(QStringLiteral("Fonts")));
    return env;
}

} // namespace kel::batch
