#pragma once

#include "batch/io/bytebuffer.h"
#include "batch/io/csvinput.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kel::batch {

// The one quoting rule of the CSV files written: a field that holds the
// separator, a quote or a line break is put in quotes, its quotes doubled.
QString csvField(const QString &text, QChar separator);

// A text a spreadsheet would take for a formula ("=", "+", "-", "@", a tab
// or a carriage return first) with an apostrophe before it, so it stays
// the text it is; a null string for any other text, which needs nothing.
// A number's digits never come here: only texts are guarded.
QString inertText(QStringView text);

// A field by that rule as UTF-8 straight into a buffer, with room made for
// the worst case. False for a text with surrogates, which the caller then
// writes through csvField (so a lone one comes out as it always has).
bool putCsvField(ByteBuffer &bytes, QStringView text, char16_t separator);

// A line of fields by that rule, ended by lineEnd, in the encoding given
// (characters Windows-1250 lacks become "?").
QByteArray csvLine(const QStringList &fields, QChar separator, CsvEncoding encoding,
                   QStringView lineEnd = u"\r\n");

// A whole table as CSV: the byte-order mark for UTF-8 (unless bom is
// false, for a file that had none), the header, then each record. Records
// are taken by index, so a caller keeps its own rows.
QByteArray csvTable(const QStringList &header, qsizetype records,
                    const std::function<const QStringList &(qsizetype)> &record, QChar separator,
                    CsvEncoding encoding, bool bom = true, QStringView lineEnd = u"\r\n");

} // namespace kel::batch
