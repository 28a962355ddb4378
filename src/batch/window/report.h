#pragma once

#include "batch/engine/columns.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace kel::batch {

class BatchTableModel;
class ReportSource;

// The report for a council, A4: a title page with the study's title,
// office, author and date and the baseline, the Souhrn per scenario (rows
// summed, pairs, totals with their counts, differences to the baseline),
// the chart, the per-municipality differences, optionally the
// municipalities' own figures (landscape pages, the header on each), the
// problems and the comparison's notes, and the batch's method; "strana N
// z M" below. Every figure column has its unit's fixed decimals and digit
// groups (summary.h), from the one summary the workbook's sheets use.
struct ReportInput {
    // The window's table, or (source) a table read for the report alone;
    // a source has its baseline already.
    const BatchTableModel *table = nullptr;
    QString title; // the study's title; the file's name unless the planner gave one
    QDateTime madeAt;
    QString office{};  // the office or firm that made the study ("zpracovatel")
    QString author{};
    QString studyDate{}; // as the planner writes it; empty: the day of madeAt
    QString baseline = defaultScenario;
    bool municipalityPages = true;
    // Told before each page is drawn (page from 0, of pages); a window's
    // job ends the drawing from here by throwing.
    std::function<void(int page, int pages)> progress{};
    const ReportSource *source = nullptr;
};

// Paints every page on the device; returns the page count (0 when the
// device could not be started).
int paintReport(QPagedPaintDevice &device, const ReportInput &input);

// Writes the PDF page by page into a temporary file beside path, which then
// replaces path; a failure leaves the earlier file whole. Throws InputError,
// also when the baseline is not one of the table's scenarios.
void saveReportPdf(const QString &path, const ReportInput &input);

// Prints the same pages; the seam chooses the printer (a test points it at
// a file), else the print dialog does. Returns whether it printed.
using ReportPrintChooser = std::function<bool(QPrinter &printer)>;
void setReportPrintChooser(ReportPrintChooser chooser);
bool printReport(QWidget *owner, const ReportInput &input);
// printReport's first half: the printer chosen, or none (cancelled, or no
// face that draws Czech, said in a box). The pages may then be painted
// on it in the background.
std::unique_ptr<QPrinter> chooseReportPrinter(QWidget *owner);

} // namespace kel::batch
