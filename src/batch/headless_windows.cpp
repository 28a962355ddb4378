#include "batch/headless.h"

namespace kel::batch {

QProcessEnvironment headlessEnvironment()
{
    // The Windows platform shows nothing it is not asked to, and it has the
    // system's fonts, which Qt's offscreen platform there does not.
    return QProcessEnvironment::systemEnvironment();
}

} // namespace kel::batch
