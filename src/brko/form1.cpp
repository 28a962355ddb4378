#include "brko/form1.h"

#include "shell/form3.h"
#include "shell/windowset.h"

namespace kel {

TForm1::TForm1() : TForm(QStringLiteral("Logistika pro Kelvora"), 402, 295, 467, 238) {}

void TForm1::FormClose() { Form3->Show(); }

} // namespace kel
