#pragma once

#include "batch/engine/tablesource.h"
#include "batch/io/zip.h"

#include <QXmlStreamReader>
#include <memory>
#include <optional>
#include <vector>

namespace kel::batch {

// The sheet named "Obce" of an XLSX workbook, or else its first sheet, read
// row by row as a planner typed it:
// - a number cell holds a double: it reads as the shortest decimal text that
//   gives that double (Excel's 58.799999999999997 is "58,8"), plain when
//   the cell is plain, with the convention's separator;
// - shared and inline strings as their <t> texts, rich-text runs joined,
//   phonetic runs left out, spaces kept, _xHHHH_ escapes decoded;
// - a formula's cached value is the cell's;
// - a cell that holds no typed text - a formula without its cached value,
//   an error value, a date or time - reads as its stored text and is a
//   problem of that cell (cellProblems()), which the run makes an error of
//   its column; in the header it stops the table.
// A DTD is refused, so no entity is ever expanded and nothing outside the
// file is read. Every part is parsed as it inflates; whitespace between
// elements is never kept, a shared string may hold at most 32 767
// characters (what spreadsheets allow in a cell) and a row 16 384 cells.
class XlsxSource : public TableSource {
public:
    XlsxSource(const QString &path, Convention convention, qint64 entryLimit = defaultEntryLimit);
    ~XlsxSource() override;

    bool next(QStringList &record, qint64 &rowNumber) override;
    QList<CellProblem> cellProblems() const override { return problems_; }
    Convention convention() const override { return convention_; }
    double progress() const override;

    QString sheetName() const { return sheetName_; }

    class Part; // one part of the archive, parsed as it inflates

private:
    void readSharedStrings(const QString &part);
    void readStyles(const QString &part);
    QString sharedString(qsizetype index) const;
    // The cell at the reader's <c>, read to its end into record.
    void readCell(QStringList &record, qint64 rowNumber);

    QString path_;
    Convention convention_;
    ZipReader zip_;
    QString sheetPart_;
    QString sheetName_;
    // The shared strings, one after another in one text.
    QString sharedText_;
    std::vector<qsizetype> sharedEnds_;
    // Per cell format (cellXfs), whether it shows a date or a time.
    std::vector<bool> dateFormats_;
    std::unique_ptr<Part> sheet_;
    QList<CellProblem> problems_;
    bool sheetDone_ = false;
    bool header_ = true;
    qint64 lastRow_ = 0;
};

// The part a workbook's relation names, as a zip entry: "worksheets/
// sheet1.xml" from xl/_rels is "xl/worksheets/sheet1.xml".
QString resolvePartTarget(const QString &target);

// The column of a cell reference ("AB12" gives 27, counted from 0); -1 for
// none.
int columnOfReference(QStringView reference);
// A cell's reference from its column (from 0) and row ("AB12").
QString cellReference(int column, qint64 row);

// The shortest decimal text that reads back as the double a number cell's
// text gives, in plain notation when the text is plain, else plain from
// 0.0001 up to 1E15 and "1,5E-7" outside; with the given separator. Empty
// when the text is no finite number.
std::optional<QString> numberCellText(QStringView text, QChar decimalSeparator);

// Whether a number format shows a date or a time: a built-in one of those
// ids, or a code with d, m, y, h or s outside quotes, brackets and escapes
// (or an elapsed time such as [h]).
bool isDateFormat(int numFmtId, const std::optional<QString> &code);

// Text of an ST_Xstring with its _xHHHH_ escapes decoded.
QString decodeXstring(QStringView text);

} // namespace kel::batch
