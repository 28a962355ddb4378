#pragma once

#include <QProcessEnvironment>

namespace kel::batch {

// The environment in which the batch window's program draws a report
// without showing a window, with the fonts of the system.
QProcessEnvironment headlessEnvironment();

} // namespace kel::batch
