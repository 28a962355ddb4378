#pragma once

#include "batch/engine/tablesource.h"
#include "batch/io/csvinput.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kel::batch {

// The file a table came from and how to write it back the same way.
struct TableOrigin {
    enum Format { Csv, Xlsx };
    QString path;
    Format format = Csv;
    CsvEncoding encoding = CsvEncoding::Utf8;
    QChar csvSeparator = u';';
    // A CSV's byte-order mark and line end, as the file had them; the
    // program's own CSVs have both, so a table from a workbook gets them.
    bool bom = true;
    QString lineEnd = QStringLiteral("\r\n");
    Convention convention = Convention::DecimalComma;
};

// A cell changed since the table was read: the file's row number (the
// header being row 1), the column counted from 0, and its new text.
struct CellEdit {
    qint64 row = 0;
    int column = 0;
    QString text;
};

// Opens a table by its extension (.xlsx, else CSV). The convention and the
// CSV's encoding are the file's own unless given; origin, when given, gets
// what was found. Throws InputError.
std::unique_ptr<TableSource> openTable(const QString &path, std::optional<Convention> convention = std::nullopt,
                                       std::optional<CsvEncoding> encoding = std::nullopt,
                                       TableOrigin *origin = nullptr);

// Writes a table to path, atomically. A .xlsx path whose origin is a
// workbook gets the origin's workbook with only the edited cells changed:
// every other part, sheet and cell is copied as it was, and an edited cell
// keeps its style and its kind (text stays text). A value over a formula
// also drops the workbook's order of calculation, which Excel rebuilds; a
// formula that other cells share is refused. Any other .xlsx gets a
// new workbook of one sheet "Obce"; any other path a CSV in the origin's
// separator, encoding, byte-order mark, line end and decimal convention,
// quotes only where a field needs them. A number cell is written only for
// a text that reads as a number in the convention and has no leading
// zero, so a code such as "050001" stays text. Throws InputError.
void saveTable(const QString &path, const TableOrigin &origin, const QStringList &header, qsizetype records,
               const std::function<const QStringList &(qsizetype)> &record, const QList<CellEdit> &edits = {});

// Whether a path ends in .suffix, case ignored.
bool hasSuffix(const QString &path, QStringView suffix);

} // namespace kel::batch
