#pragma once

#include <QChar>
#include <QString>

namespace kel {

// The method window's text as HTML: the version, each module's formula in
// words, every coefficient with its value and unit (the table of
// method/coefficients.h, so the window and "Metodika" say the same), how
// figures are shown and what the saved files hold. Every figure is written
// in the number format with the given decimal separator.
QString methodDocument(QChar decimalSeparator);

// The same with the separator in force now, as the window shows it; built
// afresh each time, as the separator follows the user's settings.
QString methodDocument();

} // namespace kel
