#pragma once

#include "batch/engine/results.h"
#include "batch/io/xml.h"
#include "batch/io/zip.h"

#include <QIODevice>
#include <QStringList>
#include <vector>

namespace kel::batch {

// The most rows a sheet holds in the spreadsheets that read it, the
// header included.
inline constexpr qint64 sheetRowLimit = 1048576;

// One sheet's XML, written row by row into its zip entry: every cell with
// its reference ("B7"), an empty cell left out, the header row frozen.
// Sheets are numbered from 1 in the workbook's order.
struct SheetOptions {
    // The sheet's name, for a message.
    QString name;
    // The least widths of the columns in characters, from the first column
    // on; each column is as wide as the longest of its first rows' texts
    // too, up to a limit.
    std::vector<int> widths;
};

class SheetWriter {
public:
    using Options = SheetOptions;
    SheetWriter(ZipWriter &zip, int index, SheetOptions options = {});
    // The same sheet into a file of its own (a temporary one), for a sheet
    // whose rows come while another sheet is being written into the zip;
    // copyInto then puts it into its entry. target names the workbook in
    // a message.
    SheetWriter(QIODevice &spill, const QString &target, SheetOptions options = {});
    // Copies a sheet written into a file into the zip as sheet index:
    // false when the file cannot be read back.
    static bool copyInto(QIODevice &spill, ZipWriter &zip, int index);

    // Throws InputError past sheetRowLimit rows.
    void row(const ResultRow &cells);
    void texts(const QStringList &texts);
    void end();

private:
    void measure(const ResultRow &cells);
    // Writes a figure's printed digits as they are; false for any other text.
    bool putAsciiDigits(const QString &digits);
    void start();
    void flush();

    void put(QByteArrayView bytes);

    ZipWriter *zip_ = nullptr;
    QIODevice *spill_ = nullptr;
    QString target_;
    SheetOptions options_;
    XmlWriter xml_;
    qint64 row_ = 0;
    bool started_ = false;
};

// The parts every workbook needs besides its sheets, which were written as
// sheet1.xml, sheet2.xml… in this order: the content types, the
// relations, the workbook with the sheets' names, and the one style (the
// general number format, so a figure shows the digits it holds).
void writeWorkbookParts(ZipWriter &zip, const QStringList &sheetNames);

// The letters of a column counted from 0: A, …, Z, AA, …
QString columnLetters(int column);

} // namespace kel::batch
