#include "files/processend.h"

namespace kel {

int endProcess(int code) { return code; }

} // namespace kel
