#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kel::batch {

// A block of cells as spreadsheet programs put it on the clipboard: rows of
// tab-separated cells, each row ending in a line end; a cell holding a tab,
// a line end or a quote is quoted, its quotes doubled.
QString blockText(const QList<QStringList> &rows);
// The block from such a text; CR LF or LF ends a row, and a last empty line
// is no row.
QList<QStringList> blockCells(const QString &text);

// A number's text with its decimal separator swapped between the table's
// convention and the clipboard's decimal comma; any other text as it is.
QString toClipboardNumber(const QString &text, QChar tableDecimal);
QString fromClipboardNumber(const QString &text, QChar tableDecimal);

} // namespace kel::batch
