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
    Convention convention = Convention::DecimalComma;
};

// Opens a table by its extension (.xlsx, else CSV). The convention and the
// CSV's encoding are the file's own unless given; origin, when given, gets
// what was found. Throws InputError.
std::unique_ptr<TableSource> openTable(const QString &path, std::optional<Convention> convention = std::nullopt,
                                       std::optional<CsvEncoding> encoding = std::nullopt,
                                       TableOrigin *origin = nullptr);

// Writes a table back in its origin's format, separator, encoding and
// decimal convention, atomically: the header, then each record taken by
// index. In a workbook, a cell that reads as a number in the convention
// goes back as a number cell, so a spreadsheet sees the figure it showed
// before. Throws InputError.
void saveTable(const QString &path, const TableOrigin &origin, const QStringList &header, qsizetype records,
               const std::function<const QStringList &(qsizetype)> &record);

// Whether a path ends in .suffix, case ignored.
bool hasSuffix(const QString &path, QStringView suffix);

} // namespace kel::batch
