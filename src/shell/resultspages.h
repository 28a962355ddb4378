#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace kel {

// The printed form of the results log, one layout for the printer and for
// PDF: A4 with margins of 20 mm, on every page a header ("Kelvora –
// výsledky", the municipality name when one is entered, the date and time of
// printing) and the footer "strana N z M". The log's lines follow in order,
// each wrapped to the width of the page; a wrapped line is moved whole to
// the next page rather than broken across two, unless it is longer than a
// page.
struct ResultsPages {
    QStringList lines;
    QString municipality; // printed when it holds more than blanks
    QDateTime printedAt;
};

inline const QString resultsPagesTitle = QStringLiteral("Kelvora – výsledky");
// The margin on every side of the page, mm (the paper is A4).
inline constexpr int resultsPageMarginMm = 20;

// Sets the page of a printer or a PDF writer: A4 portrait, 20 mm margins.
void setResultsPageLayout(QPagedPaintDevice &device);

// Paints the pages on the device, whose page is already set (a printer may
// have been given another paper in its dialog); pages outside first..last
// (counted from 1, 0 for no limit) are left out. Returns the page count of
// the whole document, or 0 when the device could not be started.
int paintResultsPages(QPagedPaintDevice &device, const ResultsPages &pages, int first = 0, int last = 0);

// The pages as a PDF document, its fonts embedded.
QByteArray resultsPdf(const ResultsPages &pages);

// Writes the PDF to path the way the text save writes its file: atomically,
// and with the same failures ("Cannot create file "PATH". REASON", "Stream
// write error").
void saveResultsPdf(const QString &path, const ResultsPages &pages);

// Asks for a printer in the print dialog and prints the pages on it; nothing
// happens when the dialog is cancelled.
void printResults(QWidget *owner, const ResultsPages &pages);

// The seam for the print dialog: given the printer that the dialog would
// set up, returns whether to print on it (a test points it at a file). An
// empty function restores the dialog.
using PrintChooser = std::function<bool(QPrinter &printer)>;
void setPrintChooser(PrintChooser chooser);

} // namespace kel
