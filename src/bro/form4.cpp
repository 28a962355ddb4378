#include "bro/form4.h"

#include "shell/form3.h"
#include "shell/windowset.h"

namespace kel {

TForm4::TForm4() : TForm(QStringLiteral("Výpočet množství BRO"), 318, 234, 624, 312) {}

void TForm4::FormClose() { Form3->Show(); }

} // namespace kel
