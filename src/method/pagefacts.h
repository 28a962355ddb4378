#pragma once

#include <QString>

namespace kel {

// What the method text says of the printed results pages. They live here,
// not with the painting, so the method text can quote them without pulling
// in a GUI header; the pages themselves read them from here too.
inline const QString resultsPagesTitle = QStringLiteral("Kelvora – výsledky");
// The margin on every side of the page, mm (the paper is A4).
inline constexpr int resultsPageMarginMm = 20;

} // namespace kel
