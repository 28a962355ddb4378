#include "batch/cli/headless.h"

namespace kel::batch {

QProcessEnvironment headlessEnvironment()
{
    // No display is needed: Qt's offscreen platform draws with the
    // fontconfig fonts.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

} // namespace kel::batch
