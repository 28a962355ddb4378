#include "advisor/form5.h"

#include "shell/form3.h"
#include "shell/windowset.h"

namespace kel {

TForm5::TForm5() : TForm(QStringLiteral("Návrh systému sběru biomasy"), 396, 226, 554, 375) {}

void TForm5::FormClose() { Form3->Show(); }

} // namespace kel
