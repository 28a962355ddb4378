#include "economy/form7.h"

#include "shell/form3.h"
#include "shell/windowset.h"

namespace kel {

TForm7::TForm7() : TForm(QStringLiteral("Výpočet ekonomické rozvahy"), 397, 220, 482, 374) {}

void TForm7::FormClose() { Form3->Show(); }

} // namespace kel
