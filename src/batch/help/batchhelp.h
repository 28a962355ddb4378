#pragma once

#include "batch/engine/columns.h"

#include <QString>

namespace kel::batch {

// The batch's help as HTML for a QTextBrowser or a QTextDocument: the
// table's columns, the link words, the scenarios and the baseline, how
// municipalities are paired, how totals and rates are formed, the
// warnings, the files, the command line, and the models' coefficients from
// the method window's table. The report's method pages print it and the
// batch window's F1 shows it, so both say the same. Each section's heading
// carries an anchor: "tabulka", "slova", "scenare", "parovani", "soucty",
// "kontroly", "soubory", "prikazy", "koeficienty".
// baseline is the scenario the others are compared with.
QString batchHelpDocument(const QString &baseline = defaultScenario);

} // namespace kel::batch
