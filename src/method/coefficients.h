#pragma once

#include "common/numbers.h"

#include <QList>
#include <QString>
#include <optional>

namespace kel::method {

// The modules whose figures the method describes.
enum class Module { Brko, Bro, Containers };

// One coefficient of the models, in the one word and unit that every text
// of the program uses for it: the method window (F1), the workbook's
// "Metodika" sheet and the batch report. A recommended range has its low
// end in value and its high end in upTo.
struct Coefficient {
    Module module;
    QString name;
    Extended value = 0;
    std::optional<Extended> upTo;
    QString unit;
};

// Every coefficient, module by module in the method's order. The values
// are the models' own constants.
QList<Coefficient> coefficients();

// The module's name as the method's headings and "Metodika" give it.
QString moduleName(Module module);

// The value as the method window writes it, with the given separator: the
// number format's figure, or a range's two ends as "8 - 15", the way the
// yield window shows the recommended yields.
QString valueText(const Coefficient &coefficient, QChar decimalSeparator);

} // namespace kel::method
