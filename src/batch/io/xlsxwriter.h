#pragma once

#include "batch/engine/results.h"
#include "batch/io/xml.h"
#include "batch/io/zip.h"

#include <QStringList>
#include <vector>

namespace kel::batch {

// One sheet's XML, written row by row into its zip entry, the header row
// frozen. Sheets are numbered from 1 in the workbook's order.
struct SheetOptions {
    // Column widths in characters, from the first column on.
    std::vector<int> widths;
    // Each cell with its reference ("B7") and empty cells left out, where
    // the results' sheets write an empty cell as <c/> in order.
    bool references = false;
};

class SheetWriter {
public:
    using Options = SheetOptions;
    SheetWriter(ZipWriter &zip, int index, const SheetOptions &options = {});

    void row(const ResultRow &cells);
    void texts(const QStringList &texts);
    void end();

private:
    void flush();

    ZipWriter &zip_;
    XmlWriter xml_;
    bool references_;
    qint64 row_ = 0;
};

// The parts every workbook needs besides its sheets, which were written as
// sheet1.xml, sheet2.xml… in this order: the content types, the
// relations, the workbook with the sheets' names, and the one style (the
// general number format, so a figure shows the digits it holds).
void writeWorkbookParts(ZipWriter &zip, const QStringList &sheetNames);

// The letters of a column counted from 0: A, …, Z, AA, …
QString columnLetters(int column);

} // namespace kel::batch
