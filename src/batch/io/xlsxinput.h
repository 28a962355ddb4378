#pragma once

#include "batch/engine/tablesource.h"
#include "batch/io/zip.h"

#include <QXmlStreamReader>
#include <memory>

namespace kel::batch {

// The sheet named "Obce" of an XLSX workbook, or else its first sheet, read
// row by row: shared and inline strings, number cells (their digits with
// the convention's separator, as if typed). A DTD is refused, so no entity
// is ever expanded and nothing outside the file is read.
class XlsxSource : public TableSource {
public:
    XlsxSource(const QString &path, Convention convention, qint64 entryLimit = defaultEntryLimit);
    ~XlsxSource() override;

    bool next(QStringList &record, qint64 &rowNumber) override;
    Convention convention() const override { return convention_; }
    double progress() const override;

    QString sheetName() const { return sheetName_; }

private:
    [[noreturn]] void fail(const QString &part, const QXmlStreamReader &xml, const QString &what) const;
    // Reads the next token of the sheet, feeding the parser from the zip.
    QXmlStreamReader::TokenType nextToken();
    void checkToken(const QString &part, QXmlStreamReader &xml) const;
    QString readCellText();

    QString path_;
    Convention convention_;
    ZipReader zip_;
    QString sheetPart_;
    QString sheetName_;
    QStringList shared_;
    QXmlStreamReader xml_;
    bool sheetDone_ = false;
    qint64 lastRow_ = 0;
};

// The column of a cell reference ("AB12" gives 27, counted from 0); -1 for
// none.
int columnOfReference(QStringView reference);

} // namespace kel::batch
