#include "containers/form9.h"

#include "shell/form3.h"
#include "shell/windowset.h"

namespace kel {

TForm9::TForm9() : TForm(QStringLiteral("Výpočet počtu nádob"), 396, 225, 486, 410) {}

void TForm9::FormClose() { Form3->Show(); }

} // namespace kel
