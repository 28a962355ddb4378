#include "toolkit/style.h"

namespace kel {

// Qt's choice (the desktop's style, or Fusion) draws every control whole.
void chooseStyle() {}

} // namespace kel
