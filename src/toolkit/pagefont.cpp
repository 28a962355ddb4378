/*
 * Builds the page font from pageFontFamilies(), with any sans serif as fallback.
 */
#include "toolkit/pagefont.h"

namespace kel {

QFont pageFont(qreal points, bool bold)
{
    QFont f;
    f.setFamilies(pageFontFamilies());
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace kel
