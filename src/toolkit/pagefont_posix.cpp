#include "toolkit/pagefont.h"

namespace kel {

// FreeType tells the PDF writer each face by its file, so a family's
// regular and bold faces always stay apart here.
QStringList pageFontFamilies()
{
    return {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")};
}

} // namespace kel
