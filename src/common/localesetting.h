#pragma once

#include <QString>
#include <functional>

namespace kel {

// The user's decimal-separator setting as the system keeps it (empty when
// there is none). Read afresh on every call.
QString userDecimalSeparatorSetting();

// Calls onChange whenever the system announces that the user changed the
// regional settings; where the system sends no such notice, never. Install
// once the application object exists.
void watchRegionalSettings(std::function<void()> onChange);

} // namespace kel
