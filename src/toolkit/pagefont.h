#pragma once

#include <QFont>
#include <QStringList>

namespace kel {

// The face of the printed and PDF pages of the results, at a size in
// points, regular or bold. The page code uses it for every line, so the
// body lines and the bold title stay two faces in the PDF.
QFont pageFont(qreal points, bool bold = false);

// The families pageFont asks for, best first: faces that every system has
// in some form and that hold the Czech letters. Where the system would
// merge a family's regular and bold faces into one in the PDF, the family
// is not among them (unless no family is left).
QStringList pageFontFamilies();

} // namespace kel
