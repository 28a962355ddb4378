#pragma once

#include "method/pagefacts.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace kel {

// The printed form of the results log, one layout for the printer and for
// PDF: A4 with margins of 20 mm, on every page a header ("Kelvora –
// výsledky", the municipality the lines belong to, the date and time of
// printing) and the footer "strana N z M". The log's lines follow in order,
// each wrapped to the width of the page; a wrapped line is moved whole to
// the next page rather than broken across two, unless it is longer than a
// page. Pages are laid out and painted one at a time: the work holds one
// line's layout, never the document's.
struct ResultsPages {
    // The log's lines, read one at a time as the pages are made.
    int lineCount = 0;
    std::function<QString(int)> line;
    // The names that lines were given as a prefix ("NAME: "). The header
    // names one when some line begins with it and no line with another.
    QStringList municipalities;
    QDateTime printedAt;

    static ResultsPages of(QStringList lines, QStringList municipalities, QDateTime printedAt);
};

// Sets the page of a printer or a PDF writer: A4 portrait, 20 mm margins.
void setResultsPageLayout(QPagedPaintDevice &device);

// Told how much of the work is done, out of total, between steps; returns
// false to give up.
using PagesProgress = std::function<bool(qint64 done, qint64 total)>;

// What the header names: the one municipality that every prefixed line
// has, or nothing.
QString headerMunicipality(const ResultsPages &pages);

// Paints the pages on the device, whose page is already set (a printer may
// have been given another paper in its dialog); pages outside first..last
// (counted from 1, 0 for no limit) are left out. Returns the page count of
// the whole document, 0 when the device could not be started, -1 when the
// progress gave up.
int paintResultsPages(QPagedPaintDevice &device, const ResultsPages &pages, int first = 0, int last = 0,
                      const PagesProgress &progress = {});

// Writes the pages as a PDF document, its fonts embedded, to out; false when
// the progress gave up.
bool writeResultsPdf(QIODevice &out, const ResultsPages &pages, const PagesProgress &progress = {});
QByteArray resultsPdf(const ResultsPages &pages);

// The name a PDF is saved under: the chosen one, with ".pdf" added unless
// it already ends with it (in any case).
QString pdfFileName(const QString &chosen);

// Writes the PDF to path the way the text save writes its file: atomically,
// and with the same failures ("Cannot create file "PATH". REASON", "Stream
// write error"). A progress dialog with "Zrušit" shows when it takes longer
// than a moment; cancelled, the earlier file stays whole and false is
// returned.
bool saveResultsPdf(QWidget *owner, const QString &path, const ResultsPages &pages);

// Asks for a printer in the print dialog and prints the pages on it, with
// the same progress dialog; nothing happens when the dialog is cancelled.
// Printing to a file is a save of the PDF like saveResultsPdf.
void printResults(QWidget *owner, const ResultsPages &pages);

// The seam for the print dialog: given the printer that the dialog would
// set up, returns whether to print on it (a test points it at a file). An
// empty function restores the dialog.
using PrintChooser = std::function<bool(QPrinter &printer)>;
void setPrintChooser(PrintChooser chooser);

// How long the work goes on before the progress dialog shows, ms.
void setProgressDelay(int milliseconds);

} // namespace kel
