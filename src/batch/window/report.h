#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace kel::batch {

class BatchTableModel;

// The report for a council, A4: a title page, the totals per scenario with
// the differences, the chart, the municipalities (landscape pages, the
// header on each), the problems and the method; "strana N z M" below.
struct ReportInput {
    const BatchTableModel *table = nullptr;
    QString title; // the region or the file's name
    QDateTime madeAt;
};

// Paints every page on the device; returns the page count (0 when the
// device could not be started).
int paintReport(QPagedPaintDevice &device, const ReportInput &input);

// Writes the PDF page by page into a temporary file beside path, which then
// replaces path; a failure leaves the earlier file whole. Throws InputError.
void saveReportPdf(const QString &path, const ReportInput &input);

// Prints the same pages; the seam chooses the printer (a test points it at
// a file), else the print dialog does. Returns whether it printed.
using ReportPrintChooser = std::function<bool(QPrinter &printer)>;
void setReportPrintChooser(ReportPrintChooser chooser);
bool printReport(QWidget *owner, const ReportInput &input);

} // namespace kel::batch
