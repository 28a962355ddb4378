/*
 * Here no earlier instance is ever detected, and publishing a window does nothing.
 */
#include "shell/instance.h"

namespace kel {

RunningInstance::RunningInstance() = default;

RunningInstance::~RunningInstance() = default;

bool RunningInstance::handOverToRunning() { return false; }

void RunningInstance::publishMainWindow(quintptr) {}

} // namespace kel
