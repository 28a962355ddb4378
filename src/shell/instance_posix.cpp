/*
 * Creates and destroys the running marker without calling the system, its handle staying null.
 */
#include "shell/instance.h"

namespace kel {

RunningInstance::RunningInstance() = default;

RunningInstance::~RunningInstance() = default;

} // namespace kel
