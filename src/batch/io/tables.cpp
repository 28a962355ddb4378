#include "batch/io/tables.h"

#include "batch/engine/inputerror.h"
#include "batch/io/csvwriter.h"
#include "batch/io/output.h"
#include "batch/io/xlsxinput.h"
#include "batch/io/xlsxwriter.h"
#include "common/failure.h"
#include "files/filereplace.h"
#include "files/resultsfile.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace kel::batch {

bool hasSuffix(const QString &path, QStringView suffix)
{
    return QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0;
}

std::unique_ptr<TableSource> openTable(const QString &path, std::optional<Convention> convention,
                                       std::optional<CsvEncoding> encoding, TableOrigin *origin)
{
    if (!QFileInfo::exists(path))
        throw InputError(QStringLiteral("Soubor „") + path + QStringLiteral("“ neexistuje."));
    TableOrigin found;
    found.path = path;
    std::unique_ptr<TableSource> source;
    if (hasSuffix(path, u"xlsx")) {
        found.format = TableOrigin::Xlsx;
        found.convention = convention.value_or(Convention::DecimalComma);
        source = std::make_unique<XlsxSource>(path, found.convention);
    } else {
        auto csv = std::make_unique<CsvSource>(path, encoding, convention);
        found.format = TableOrigin::Csv;
        found.encoding = csv->encoding();
        found.csvSeparator = csv->separator();
        found.convention = csv->convention();
        source = std::move(csv);
    }
    if (origin)
        *origin = found;
    return source;
}

namespace {

QByteArray workbookBytes(const TableOrigin &origin, const QStringList &header, qsizetype records,
                         const std::function<const QStringList &(qsizetype)> &record)
{
    const QChar decimal = separatorOf(origin.convention);
    const QRegularExpression numberForm(QStringLiteral("^-?[0-9]+(") + QRegularExpression::escape(QString(decimal))
                                        + QStringLiteral("[0-9]+)?$"));
    ZipWriter zip;
    // References on every cell, as other spreadsheets expect of a table
    // they read.
    SheetWriter sheet(zip, 1, {{}, true});
    sheet.texts(header);
    ResultRow cells;
    for (qsizetype r = 0; r < records; ++r) {
        cells.clear();
        for (const QString &c : record(r)) {
            if (numberForm.match(c).hasMatch()) {
                QString v = c;
                v.replace(decimal, u'.');
                cells.append({v, true});
            } else {
                cells.append({c, false});
            }
        }
        sheet.row(cells);
    }
    sheet.end();
    writeWorkbookParts(zip, {QStringLiteral("Obce")});
    return zip.finish();
}

} // namespace

void saveTable(const QString &path, const TableOrigin &origin, const QStringList &header, qsizetype records,
               const std::function<const QStringList &(qsizetype)> &record)
{
    writeFileAtomically(path, origin.format == TableOrigin::Xlsx
                                  ? workbookBytes(origin, header, records, record)
                                  : csvTable(header, records, record, origin.csvSeparator, origin.encoding));
}

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    try {
        saveFileBytes(path, bytes);
    } catch (const Failure &f) {
        throw InputError(QStringLiteral("Soubor „") + path + QStringLiteral("“ nelze zapsat: ") + f.text());
    }
}

std::unique_ptr<ResultWriter> resultsFor(const QString &path, CsvEncoding csvEncoding)
{
    if (hasSuffix(path, u"xlsx"))
        return xlsxResults(path);
    if (hasSuffix(path, u"csv"))
        return csvResults(path, csvEncoding);
    return nullptr;
}

} // namespace kel::batch
