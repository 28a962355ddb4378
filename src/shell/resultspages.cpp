#include "shell/resultspages.h"

#include "common/failure.h"
#include "files/filereplace.h"
#include "toolkit/pagefont.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTextLayout>
#include <QTextLine>
#include <algorithm>
#include <memory>
#include <vector>

namespace kel {

namespace {

PrintChooser &printChooser()
{
    static PrintChooser chooser;
    return chooser;
}

QString creator() { return QStringLiteral("Kelvora " KELVORA_VERSION); }

// A layout for one log line at a time, its rows the page's width.
void layOutLine(QTextLayout &layout, qreal width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLeadingIncluded(true);
        row.setLineWidth(width);
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    layout.endLayout();
}

// Which prefix the lines have: none yet, one, or more than one.
class PrefixTally {
public:
    explicit PrefixTally(QStringList names)
    {
        // The longest first, so a name that begins with another is told apart.
        for (QString &name : names)
            if (!name.isEmpty())
                prefixes_ << name + QStringLiteral(": ");
        std::sort(prefixes_.begin(), prefixes_.end(),
                  [](const QString &a, const QString &b) { return a.size() > b.size(); });
    }
    void see(const QString &line)
    {
        if (mixed_)
            return;
        for (const QString &prefix : prefixes_) {
            if (!line.startsWith(prefix))
                continue;
            if (found_.isNull())
                found_ = prefix;
            else if (found_ != prefix)
                mixed_ = true;
            return;
        }
    }
    QString name() const { return mixed_ || found_.isNull() ? QString() : found_.chopped(2); }

private:
    QStringList prefixes_;
    QString found_;
    bool mixed_ = false;
};

class Sheet {
public:
    explicit Sheet(QPagedPaintDevice &device)
        : device_(device), dpi_(device.logicalDpiY()), title_(pageFont(13, true)), date_(pageFont(9)),
          name_(pageFont(10)), body_(pageFont(10)), footer_(pageFont(9))
    {
        width_ = device.width();
        const qreal pageHeight = device.height();
        const QFontMetricsF titleMetrics(title_, &device);
        const QFontMetricsF nameMetrics(name_, &device);
        const QFontMetricsF footerMetrics(footer_, &device);
        rowGap_ = mm(1.2);
        headerHeight_ = titleMetrics.height() + mm(1) + nameMetrics.height() + mm(2);
        bodyTop_ = headerHeight_ + mm(5);
        footerTop_ = pageHeight - footerMetrics.height();
        bodyHeight_ = footerTop_ - mm(6) - bodyTop_;
    }

    qreal mm(qreal millimetres) const { return millimetres * dpi_ / 25.4; }

    // Goes through the lines in the order the pages take them, laying out
    // one line at a time: pageStarts(n) before anything of page n, then
    // piece(layout, first, end, top) for the rows first..end-1 of a line
    // that stand on it, top device pixels below the top of the page's body.
    // tick(line) after each line; when it says false the walk stops and
    // says false. The walk also stops (and says true) once page stopAfter
    // (0: none) is done.
    template <typename PageStarts, typename PieceFn, typename Tick>
    bool walk(const ResultsPages &content, int stopAfter, PageStarts pageStarts, PieceFn piece, Tick tick) const
    {
        int page = 1;
        pageStarts(page);
        const auto nextPage = [&] {
            ++page;
            if (stopAfter > 0 && page > stopAfter)
                return false;
            pageStarts(page);
            return true;
        };
        qreal y = 0;
        for (int b = 0; b < content.lineCount; ++b) {
            QTextLayout layout(content.line(b), body_, &device_);
            layOutLine(layout, width_);
            const int rows = layout.lineCount();
            const qreal height = rows > 0 ? layout.lineAt(rows - 1).y() + layout.lineAt(rows - 1).height() : 0;
            qreal gap = y > 0 ? rowGap_ : 0;
            // A line that fits on a page is never broken across two.
            if (y > 0 && y + gap + height > bodyHeight_ && height <= bodyHeight_) {
                if (!nextPage())
                    return true;
                y = 0;
                gap = 0;
            }
            y += gap;
            int row = 0;
            while (row < rows) {
                const int first = row;
                const qreal top = y;
                // Each page takes at least one row, however tall.
                while (row < rows && ((row == first && y == 0) || y + layout.lineAt(row).height() <= bodyHeight_)) {
                    y += layout.lineAt(row).height();
                    ++row;
                }
                if (row > first)
                    piece(layout, first, row, top);
                if (row < rows) {
                    if (!nextPage())
                        return true;
                    y = 0;
                }
            }
            if (!tick(b))
                return false;
        }
        return true;
    }

    void paintPiece(QPainter &painter, const QTextLayout &layout, int first, int end, qreal top) const
    {
        const QPointF origin(0, bodyTop_ + top - layout.lineAt(first).y());
        for (int row = first; row < end; ++row)
            layout.lineAt(row).draw(&painter, origin);
    }

    void paintFooter(QPainter &painter, int number, int count) const
    {
        painter.setFont(footer_);
        painter.drawText(QRectF(0, footerTop_, width_, QFontMetricsF(footer_, &device_).height()),
                         Qt::AlignHCenter | Qt::AlignTop,
                         QStringLiteral("strana %1 z %2").arg(number).arg(count));
    }

    void paintHeader(QPainter &painter, const QDateTime &printedAt, const QString &municipality) const
    {
        const QFontMetricsF titleMetrics(title_, &device_);
        const QFontMetricsF dateMetrics(date_, &device_);
        const QFontMetricsF nameMetrics(name_, &device_);

        painter.setFont(title_);
        painter.drawText(QPointF(0, titleMetrics.ascent()), resultsPagesTitle);
        // The date and time stand on the title's baseline, at the right.
        painter.setFont(date_);
        const QString when = printedAt.toString(QStringLiteral("d. M. yyyy H:mm"));
        painter.drawText(QPointF(width_ - dateMetrics.horizontalAdvance(when), titleMetrics.ascent()), when);

        const QString name = municipality.trimmed();
        if (!name.isEmpty()) {
            painter.setFont(name_);
            painter.drawText(QPointF(0, titleMetrics.height() + mm(1) + nameMetrics.ascent()),
                             nameMetrics.elidedText(name, Qt::ElideRight, width_));
        }

        const qreal ruleY = headerHeight_;
        painter.save();
        painter.setPen(QPen(Qt::black, mm(0.2)));
        painter.drawLine(QPointF(0, ruleY), QPointF(width_, ruleY));
        painter.restore();
    }

private:
    QPagedPaintDevice &device_;
    qreal dpi_;
    QFont title_;
    QFont date_;
    QFont name_;
    QFont body_;
    QFont footer_;
    qreal width_ = 0;
    qreal rowGap_ = 0;
    qreal headerHeight_ = 0;
    qreal bodyTop_ = 0;
    qreal bodyHeight_ = 0;
    qreal footerTop_ = 0;
};

// How far the work is, for a progress dialog that shows only once the
// work has taken longer than a moment. Until it shows no event is handled,
// so nothing can change under the work; once shown it is modal, and the
// window stays painted and the dialog answers while the pages are made.
class ProgressShown {
public:
    ProgressShown(QWidget *owner, QString label) : owner_(owner), label_(std::move(label)) { started_.start(); }

    bool operator()(qint64 done, qint64 total)
    {
        if (!dialog_) {
            if (started_.elapsed() < progressDelay())
                return true;
            dialog_ = std::make_unique<QProgressDialog>(label_, QStringLiteral("Zrušit"), 0, scale, owner_);
            dialog_->setWindowTitle(QStringLiteral("Kelvora"));
            dialog_->setWindowModality(Qt::ApplicationModal);
            dialog_->setAutoClose(false);
            dialog_->setAutoReset(false);
            dialog_->setMinimumDuration(0);
            dialog_->show();
            QCoreApplication::processEvents();
            sinceEvents_.start();
        }
        if (sinceEvents_.elapsed() >= 20) {
            dialog_->setValue(total > 0 ? static_cast<int>(done * scale / total) : 0);
            QCoreApplication::processEvents();
            sinceEvents_.restart();
        }
        return !dialog_->wasCanceled();
    }

    static int &progressDelay()
    {
        static int delay = 400;
        return delay;
    }

private:
    static constexpr int scale = 1000;
    QWidget *owner_;
    QString label_;
    QElapsedTimer started_;
    QElapsedTimer sinceEvents_;
    std::unique_ptr<QProgressDialog> dialog_;
};

// Writes the PDF of the pages on a page of the given layout and resolution,
// pages outside first..last left out.
bool writePdf(QIODevice &out, const ResultsPages &pages, const QPageLayout &layout, int resolution, int first,
              int last, const PagesProgress &progress)
{
    QPdfWriter writer(&out);
    writer.setTitle(resultsPagesTitle);
    writer.setCreator(creator());
    writer.setResolution(resolution);
    writer.setPageLayout(layout);
    return paintResultsPages(writer, pages, first, last, progress) >= 0;
}

// The layout, and resolution, of a PDF writer made the way the results are.
QPageLayout resultsPageLayout()
{
    const qreal margin = resultsPageMarginMm;
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin),
                       QPageLayout::Millimeter);
}
constexpr int pdfResolution = 1200;

} // namespace

ResultsPages ResultsPages::of(QStringList lines, QStringList municipalities, QDateTime printedAt)
{
    ResultsPages pages;
    pages.lineCount = static_cast<int>(lines.size());
    pages.line = [lines = std::move(lines)](int i) { return lines.at(i); };
    pages.municipalities = std::move(municipalities);
    pages.printedAt = std::move(printedAt);
    return pages;
}

void setResultsPageLayout(QPagedPaintDevice &device) { device.setPageLayout(resultsPageLayout()); }

QString headerMunicipality(const ResultsPages &pages)
{
    PrefixTally tally(pages.municipalities);
    for (int i = 0; i < pages.lineCount; ++i)
        tally.see(pages.line(i));
    return tally.name();
}

int paintResultsPages(QPagedPaintDevice &device, const ResultsPages &pages, int first, int last,
                      const PagesProgress &progress)
{
    const Sheet sheet(device);
    // Twice through the lines: once for the page count and the header's
    // name, which every page shows, then page by page onto the device.
    const qint64 total = 2 * static_cast<qint64>(pages.lineCount);
    const auto tickFrom = [&](qint64 base) {
        return [&progress, base, total](int line) {
            // Asked every few lines: the question itself costs little, but
            // not nothing.
            return !progress || (line & 63) != 63 || progress(base + line + 1, total);
        };
    };
    if (progress && !progress(0, total))
        return -1;

    PrefixTally tally(pages.municipalities);
    int count = 1;
    const auto counted = [&](int page) { count = page; };
    const auto seen = [&](const QTextLayout &layout, int from, int, qreal) {
        if (from == 0)
            tally.see(layout.text());
    };
    if (!sheet.walk(pages, 0, counted, seen, tickFrom(0)))
        return -1;
    const QString municipality = tally.name();

    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const auto inRange = [&](int n) { return (first <= 0 || n >= first) && (last <= 0 || n <= last); };
    int current = 0;
    bool painted = false;
    const auto finishPage = [&] {
        if (current > 0 && inRange(current))
            sheet.paintFooter(painter, current, count);
    };
    const auto pageStarts = [&](int page) {
        finishPage();
        current = page;
        if (!inRange(page))
            return;
        if (painted)
            device.newPage();
        painted = true;
        sheet.paintHeader(painter, pages.printedAt, municipality);
    };
    const auto piece = [&](const QTextLayout &layout, int from, int to, qreal top) {
        if (inRange(current))
            sheet.paintPiece(painter, layout, from, to, top);
    };
    const bool whole = sheet.walk(pages, last, pageStarts, piece, tickFrom(pages.lineCount));
    if (whole)
        finishPage();
    painter.end();
    return whole ? count : -1;
}

bool writeResultsPdf(QIODevice &out, const ResultsPages &pages, const PagesProgress &progress)
{
    return writePdf(out, pages, resultsPageLayout(), pdfResolution, 0, 0, progress);
}

QByteArray resultsPdf(const ResultsPages &pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeResultsPdf(buffer, pages);
    return buffer.data();
}

QString pdfFileName(const QString &chosen)
{
    if (chosen.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".pdf");
}

bool saveResultsPdf(QWidget *owner, const QString &path, const ResultsPages &pages)
{
    ProgressShown progress(owner, QStringLiteral("Ukládá se PDF…"));
    return saveFile(path, [&](QIODevice &out) { return writeResultsPdf(out, pages, std::ref(progress)); });
}

void setPrintChooser(PrintChooser chooser) { printChooser() = std::move(chooser); }

void setProgressDelay(int milliseconds) { ProgressShown::progressDelay() = milliseconds; }

void printResults(QWidget *owner, const ResultsPages &pages)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(resultsPagesTitle);
    printer.setCreator(creator());
    setResultsPageLayout(printer);

    bool accepted = false;
    if (printChooser()) {
        accepted = printChooser()(printer);
    } else {
        QPrintDialog dialog(&printer, owner);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return;

    int first = 0;
    int last = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        first = printer.fromPage();
        last = printer.toPage();
    }
    ProgressShown progress(owner, QStringLiteral("Tiskne se…"));

    // Printed to a file, the file is saved as every file is: the earlier one
    // stays whole on any failure, and the failure is told.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const QPageLayout layout = printer.pageLayout();
        const int resolution = printer.resolution();
        saveFile(printer.outputFileName(), [&](QIODevice &out) {
            return writePdf(out, pages, layout, resolution, first, last, std::ref(progress));
        });
        return;
    }
    if (paintResultsPages(printer, pages, first, last, std::ref(progress)) == 0)
        throw Failure(QStringLiteral("Printing failed"));
}

} // namespace kel
