#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kel::batch {

// The decimal separator a table's numbers are written with.
enum class Convention { DecimalComma, DecimalPoint };
inline QChar separatorOf(Convention c) { return c == Convention::DecimalComma ? QChar(u',') : QChar(u'.'); }

// A cell the file holds in a form that is no typed text (a formula without
// its value, an error value, a date): its place in the record and why.
struct CellProblem {
    qsizetype index = 0;
    QString message;
};

// A table read one record at a time, the header first. Every failure is an
// InputError naming the file and the place.
class TableSource {
public:
    virtual ~TableSource() = default;
    // The next record and its row number (the header is row 1); false at
    // the end of the table.
    virtual bool next(QStringList &record, qint64 &rowNumber) = 0;
    // The convention the file's own form implies.
    virtual Convention convention() const = 0;
    // How far through the file, 0 to 1, for progress.
    virtual double progress() const = 0;
    // The problems of the cells of the record next() gave last; the run
    // makes each an error of its column.
    virtual QList<CellProblem> cellProblems() const { return {}; }
    // For a table whose separator is the decimal comma, what to do about
    // it: the run adds it to the problems a decimal comma causes.
    virtual QString decimalCommaHint() const { return {}; }
};

} // namespace kel::batch
