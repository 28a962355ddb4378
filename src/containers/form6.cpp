#include "containers/form6.h"

#include "shell/form3.h"
#include "shell/windowset.h"

namespace kel {

TForm6::TForm6() : TForm(QStringLiteral("Výpočet počtu nádob"), 395, 222, 486, 400) {}

void TForm6::FormClose() { Form3->Show(); }

} // namespace kel
