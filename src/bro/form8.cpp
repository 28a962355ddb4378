#include "bro/form8.h"

#include "shell/form3.h"
#include "shell/windowset.h"

namespace kel {

TForm8::TForm8() : TForm(QStringLiteral("Výpočet množství BRO"), 340, 144, 607, 341) {}

void TForm8::FormClose() { Form3->Show(); }

} // namespace kel
