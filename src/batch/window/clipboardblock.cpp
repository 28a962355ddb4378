/*
 * Turns rows of cells into clipboard text and back, and swaps the decimal separator in numbers on
 * the way. Cell contents pass through the block functions unchanged. The number functions work on
 * one cell's text at a time and touch it only when it reads as a number.
 */
#include "batch/window/clipboardblock.h"

#include "batch/engine/results.h"

namespace kel::batch {

QString blockText(const QList<QStringList> &rows)
{
    QString text;
    for (const QStringList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += u'\t';
            const QString &cell = row[i];
            // Quoting is only for cells whose own characters would otherwise split them: a"b goes
            // out as "a""b", and plain text stays bare.
            if (cell.contains(u'\t') || cell.contains(u'\n') || cell.contains(u'\r') || cell.contains(u'"')) {
                QString quoted = cell;
                quoted.replace(u'"', QStringLiteral("\"\""));
                text += u'"' + quoted + u'"';
            } else {
                text += cell;
            }
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

QList<QStringList> blockCells(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    // cellStarted lets a quote open a quoted cell only at its beginning, so 5"x keeps its quote as
    // text.
    bool quoted = false, cellStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == u'"' && !cellStarted) {
            quoted = cellStarted = true;
        } else if (c == u'\t') {
            row << cell;
            cell.clear();
            cellStarted = false;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            cellStarted = false;
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    // Keeps a last row that has no line end. After a final line end both conditions are false, so
    // no empty row is added.
    if (cellStarted || !row.isEmpty())
        rows << (row << cell);
    return rows;
}

QString toClipboardNumber(const QString &text, QChar tableDecimal)
{
    if (tableDecimal == u',' || !readsAsNumber(text, tableDecimal))
        return text;
    return QString(text).replace(tableDecimal, u',');
}

QString fromClipboardNumber(const QString &text, QChar tableDecimal)
{
    // With a point in the table, 1,5 becomes 1.5.
    if (tableDecimal == u',' || !readsAsNumber(text, u','))
        return text;
    return QString(text).replace(u',', tableDecimal);
}

} // namespace kel::batch
