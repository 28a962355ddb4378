#include "brko/form2.h"

#include "shell/form3.h"
#include "shell/windowset.h"

namespace kel {

TForm2::TForm2() : TForm(QStringLiteral("Modelování faktorů pro Kelvora"), 295, 243, 705, 266) {}

void TForm2::FormClose() { Form3->Show(); }

} // namespace kel
