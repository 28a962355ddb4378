#pragma once

namespace kel {

// Sets the look of the controls, once the application object exists: the
// system's own look, except where it does not draw a control whole.
void chooseStyle();

} // namespace kel
