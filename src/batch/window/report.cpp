/*
 * Lays out and paints the batch report on a paged device, either a PDF file or a printer. A first
 * pass measures the content and lists the pages, and a second pass paints them in that order, so
 * that the footers know the total. Both passes read the same source and summary and must use the
 * same fonts and heights, or the content would not fit the planned pages. Saving and printing
 * check first that the fonts have the Czech letters, then hand their device to the same painting
 * code.
 */
#include "batch/window/report.h"

#include "batch/engine/inputerror.h"
#include "batch/io/output.h"
#include "batch/engine/reasons.h"
#include "batch/window/batchtable.h"
#include "batch/window/chart.h"
#include "batch/window/reportsource.h"
#include "batch/engine/summary.h"
#include "batch/help/batchhelp.h"
#include "toolkit/dialogs.h"
#include "toolkit/pagefont.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>
#include <QRawFont>
#include <QSaveFile>
#include <QTextDocument>

namespace kel::batch {

namespace {

// On all four sides; an upright A4 page keeps 210 - 2 * 15 = 180 mm of width and 297 - 2 * 15 =
// 267 mm of height.
constexpr qreal marginMm = 15;

QPageLayout layoutFor(QPageLayout::Orientation o)
{
    return QPageLayout(QPageSize(QPageSize::A4), o, QMarginsF(marginMm, marginMm, marginMm, marginMm),
                       QPageLayout::Millimeter);
}

// One page of the report, planned before any is painted so every footer
// can say how many there are.
struct Page {
    enum Kind { Title, Totals, Chart, Differences, Rows, Problems, Method };
    Kind kind;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // A half-open range: last is one past the final item, and both are 0 where a page has nothing
    // to list.
    int first = 0, last = 0; // rows, problems, scenario groups or the method's page
    int group = 0;           // which columns of the municipalities
};

// The municipalities' columns: row, code, name, scenario, the figures,
// the status; relative widths fitting a landscape page.
struct RowColumn {
    QString title;
    qreal weight;
};

// The figures in two groups, each on its own run of pages, so that every
// figure is printed with all its digits.
constexpr int rowGroups = 2;
// Edges of the groups, one more than there are groups: group g holds the figures from
// firstFigure[g] up to but not including firstFigure[g + 1]. The last edge must stay figureCount
// so that no figure is dropped.
constexpr int firstFigure[rowGroups + 1] = {0, broCelkemT, figureCount};

// The first four columns repeat in each group, so a page can be read without its counterpart; the
// status comes only with the last group. rowsPage fills its cells in this same order and counts on
// exactly four columns before the figures, so a change here needs the same change there.
std::vector<RowColumn> rowColumns(int group)
{
    std::vector<RowColumn> c{{QStringLiteral("Řádek"), 0.55},
                             {QStringLiteral("Kód"), 0.75},
                             {QStringLiteral("Obec"), 1.7},
                             {QStringLiteral("Scénář"), 1.1}};
    for (int f = firstFigure[group]; f < firstFigure[group + 1]; ++f)
        c.push_back({figureTitle(f), 1.0});
    if (group == rowGroups - 1)
        c.push_back({QStringLiteral("Stav"), 0.9});
    return c;
}

// The differences' columns: code, name, scenario, every figure.
std::vector<RowColumn> differenceColumnsOf()
{
    std::vector<RowColumn> c{{QStringLiteral("Kód"), 0.7}, {QStringLiteral("Obec"), 1.5}, {QStringLiteral("Scénář"), 1.0}};
    for (int f = 0; f < figureCount; ++f)
        c.push_back({figureTitle(f), 1.0});
    return c;
}

// Paints one report in a single call of run. It keeps references to the device and the input, so
// both must outlive it.
class Painter {
public:
    // Without a source in the input, one is made from the table and owned here; the table must
    // then be set, as it is dereferenced. A source given by the caller stays the caller's.
    Painter(QPagedPaintDevice &device, const ReportInput &input)
        : device_(device), in_(input),
          owned_(input.source ? nullptr : modelReportSource(*input.table, input.baseline)),
          source_(input.source ? *input.source : *owned_), summary_(source_.summary())
    {
    }

    // Returns the number of pages painted, or 0 when painting could not begin on the device. The
    // title page is always planned, so 0 cannot mean an empty report.
    int run()
    {
        plan();
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            // Reported before the page is painted, with the count of pages already done: the first
            // call passes 0, and the last passes one less than the total.
            if (in_.progress)
                in_.progress(int(i), int(pages_.size()));
            const Page &page = pages_[i];
            // A paged device applies a layout to the page that starts next, so it is set before
            // begin for the first page and before newPage for the others. Set later, a landscape
            // page would come out in the orientation of the page before it.
            device_.setPageLayout(layoutFor(page.orientation));
            if (i == 0) {
                if (!painter_.begin(&device_))
                    return 0;
            } else {
                device_.newPage();
            }
            const QRectF area = pageArea(page.orientation);
            paintPage(page, area);
            footer(area, int(i) + 1);
        }
        painter_.end();
        return int(pages_.size());
    }

private:
    qreal dpi() const { return qreal(device_.logicalDpiY()); }
    // Millimetres to device units by way of inches: at 300 dots per inch, 15 mm is 15 * 300 /
    // 25.4, about 177 units.
    qreal mm(qreal v) const { return v * dpi() / 25.4; }

    // The area starts at 0, 0 because the painter's origin already lies inside the margins. The
    // size is computed from the orientation alone, so plan can measure pages before the device has
    // been given their layout.
    QRectF pageArea(QPageLayout::Orientation o) const
    {
        const QRect r = layoutFor(o).paintRectPixels(int(dpi()));
        // Room for the footer at the bottom.
        return QRectF(0, 0, r.width(), r.height() - mm(8));
    }

    // Measured for the device rather than the screen, since the two differ in resolution; a
    // quarter is added as space between lines.
    qreal lineHeight(const QFont &f) const { return QFontMetricsF(f, &device_).height() * 1.25; }

    // Fills pages_ and the measurements that the painting methods rely on, so it must run before
    // any of them. What is measured here has to match what is painted later: the same fonts,
    // widths and heading heights.
    void plan()
    {
        pages_.push_back({Page::Title});
        const int scenarios = int(summary_.scenarios.size());
        // Four scenarios to a page: six scenarios give the ranges 0 to 4 and 4 to 6. With no
        // scenario the loop still runs once and plans a page with an empty range.
        for (int g = 0; g < std::max(scenarios, 1); g += totalsPerPage)
            pages_.push_back({Page::Totals, QPageLayout::Portrait, g, std::min(g + totalsPerPage, scenarios)});
        pages_.push_back({Page::Chart, QPageLayout::Landscape});
        const QRectF land = pageArea(QPageLayout::Landscape);
        // The space that heading takes up, to be kept equal to its step of y. The differences have
        // such a heading on each page while the municipalities' rows have none, so fewer
        // differences fit on a page.
        const qreal titled = lineHeight(pageFont(13, true)) * 1.5;
        // At least one row to a page, even if none would fit, because the loops below step by this
        // number and would never end with 0.
        rowsPerPage_ = std::max(1, int((land.height() - headerHeight()) / lineHeight(tableFont())));
        differencesPerPage_ = std::max(1, int((land.height() - titled - headerHeight()) / lineHeight(tableFont())));
        const int differences = int(source_.differenceCount());
        // Runs at least once, so a report without differences still has a page to say so.
        for (int r = 0; r < std::max(differences, 1); r += differencesPerPage_)
            pages_.push_back({Page::Differences, QPageLayout::Landscape, r, std::min(r + differencesPerPage_, differences)});
        const int rows = in_.municipalityPages ? int(source_.rowCount()) : 0;
        // The whole table is planned for the first group of columns and then again for the second.
        // If 40 rows fit, 90 rows make the ranges 0 to 40, 40 to 80 and 80 to 90 in each group.
        // With no rows, or with the municipalities' pages turned off, nothing is planned here.
        for (int g = 0; g < rowGroups; ++g)
            for (int r = 0; r < rows; r += rowsPerPage_)
                pages_.push_back({Page::Rows, QPageLayout::Landscape, r, std::min(r + rowsPerPage_, rows), g});
        // The problems, each wrapped to the page's width.
        const QRectF port = pageArea(QPageLayout::Portrait);
        const QFont pf = pageFont(8.5);
        const QFontMetricsF fm(pf, &device_);
        problemHeights_.clear();
        const qreal top = lineHeight(pageFont(13, true)) * 1.5;
        qreal y = top;
        int first = 0;
        const int problems = int(source_.problemCount());
        int i = 0;
        source_.problems(0, problems, [&](const QString &text) {
            // The height of the text wrapped to the page's width, within a rectangle too tall to
            // limit it, and a millimetre of space under it. problemsPage uses these heights again
            // instead of measuring.
            const qreal h = fm.boundingRect(QRectF(0, 0, port.width(), 1e9), Qt::TextWordWrap, text).height() + mm(1);
            problemHeights_.push_back(h);
            // Closes the page when the next problem would run past its end. With a page of 100, a
            // heading of 30 and problems of 40, 20 and 30, the third would reach 120, so the first
            // page holds 0 to 2 and the third starts the next one. The test i > first keeps a
            // problem taller than a page from leaving an empty page before it.
            if (y + h > port.height() && i > first) {
                pages_.push_back({Page::Problems, QPageLayout::Portrait, first, i});
                first = i;
                y = top;
            }
            y += h;
            ++i;
        });
        // The page still open when the problems ran out, or the single page that says there are
        // none.
        if (problems == 0 || first < problems)
            pages_.push_back({Page::Problems, QPageLayout::Portrait, first, problems});
        // The batch's method, as the batch window's F1 shows it.
        method_.setDefaultFont(pageFont(9));
        method_.setHtml(batchHelpDocument(summary_.baseline));
        // The document has to be laid out for this device and the page size set before pageCount
        // is asked, since the number of pages follows from both.
        method_.documentLayout()->setPaintDevice(&device_);
        method_.setPageSize(port.size());
        for (int p = 0; p < method_.pageCount(); ++p)
            pages_.push_back({Page::Method, QPageLayout::Portrait, p, p + 1});
    }

    QFont tableFont() const { return pageFont(7.5); }
    // Room for the figures' titles on three lines.
    qreal headerHeight() const { return lineHeight(tableFont()) * 3.4; }

    // Draws a section's heading at y and moves y below it by one and a half lines; plan reserves
    // the same height.
    void heading(const QRectF &area, const QString &text, qreal &y)
    {
        const QFont f = pageFont(13, true);
        painter_.setFont(f);
        painter_.drawText(QRectF(area.left(), y, area.width(), lineHeight(f)), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += lineHeight(f) * 1.5;
    }

    void paintPage(const Page &page, const QRectF &area)
    {
        // Pages may change the pen, so each starts again from black.
        painter_.setPen(Qt::black);
        switch (page.kind) {
        case Page::Title:
            titlePage(area);
            break;
        case Page::Totals:
            totalsPage(area, page.first, page.last);
            break;
        case Page::Chart:
            paintChart(painter_, area,
                       regionChart(QStringLiteral("Souhrn scénářů – ") + in_.title, summary_));
            break;
        case Page::Differences:
            differencesPage(area, page.first, page.last);
            break;
        case Page::Rows:
            rowsPage(area, page.first, page.last, page.group);
            break;
        case Page::Problems:
            problemsPage(area, page.first, page.last);
            break;
        case Page::Method: {
            qreal y = 0;
            painter_.save();
            // The method is one long document cut into pages. Moving it up by the heights of the
            // pages before brings the wanted slice to the top: page 2 is shifted by two page
            // heights. The clip is given in the document's own coordinates, after the shift, and
            // keeps the neighbouring slices out.
            painter_.translate(area.left(), y - page.first * method_.pageSize().height());
            QAbstractTextDocumentLayout::PaintContext ctx;
            ctx.clip = QRectF(0, page.first * method_.pageSize().height(), method_.pageSize().width(),
                              method_.pageSize().height());
            // Text without a colour of its own takes it from this palette; without this line it
            // would follow the application's colours, which may be light on dark.
            ctx.palette.setColor(QPalette::Text, Qt::black);
            painter_.setClipRect(ctx.clip);
            method_.documentLayout()->draw(&painter_, ctx);
            // Takes back the shift and the clip, which would otherwise hide or displace the
            // footer.
            painter_.restore();
            break;
        }
        }
    }

    void titlePage(const QRectF &area)
    {
        qreal y = area.height() * 0.2;
        const QFont big = pageFont(22, true);
        painter_.setFont(big);
        painter_.drawText(QRectF(area.left(), y, area.width(), lineHeight(big) * 3), Qt::AlignHCenter | Qt::TextWordWrap,
                          in_.title);
        y += lineHeight(big) * 3;
        const QFont mid = pageFont(14);
        painter_.setFont(mid);
        painter_.drawText(QRectF(area.left(), y, area.width(), lineHeight(mid) * 2), Qt::AlignHCenter | Qt::TextWordWrap,
                          QStringLiteral("Srovnání scénářů nakládání s biologicky rozložitelným odpadem"));
        // Two lines were set aside for the text and y moves by three, which leaves an empty line
        // before the details.
        y += lineHeight(mid) * 3;
        const QFont f = pageFont(12);
        painter_.setFont(f);
        QStringList lines;
        if (!in_.office.isEmpty())
            lines << QStringLiteral("Zpracovatel: ") + in_.office;
        if (!in_.author.isEmpty())
            lines << QStringLiteral("Autor: ") + in_.author;
        // The study's date is printed as the user wrote it; when it was left empty, the day the
        // report was made stands in for it.
        lines << QStringLiteral("Datum studie: ")
                     + (in_.studyDate.isEmpty() ? in_.madeAt.toString(QStringLiteral("d. M. yyyy")) : in_.studyDate);
        // An empty string takes up one line and so separates the blocks.
        lines << QString();
        lines << QStringLiteral("Srovnávací scénář: „") + summary_.baseline + QStringLiteral("“");
        lines << QStringLiteral("Počet obcí: ") + groupedCount(source_.placeCount());
        lines << QStringLiteral("Počet scénářů: ") + groupedCount(source_.scenarioCount());
        lines << QStringLiteral("Počet řádků tabulky: %1, s chybami: %2")
                     .arg(groupedCount(source_.rowCount()), groupedCount(source_.rowsWithErrors()));
        lines << QString();
        lines << QStringLiteral("Vytvořeno programem Kelvora – hromadný výpočet, ")
                     + in_.madeAt.toString(QStringLiteral("d. M. yyyy H:mm"));
        for (const QString &l : lines) {
            painter_.drawText(QRectF(area.left(), y, area.width(), lineHeight(f)), Qt::AlignHCenter, l);
            y += lineHeight(f);
        }
    }

    static constexpr int totalsPerPage = 4;

    void totalsPage(const QRectF &area, int first, int last)
    {
        const std::vector<ScenarioSummary> &scenarios = summary_.scenarios;
        qreal y = 0;
        heading(area, QStringLiteral("Souhrn po scénářích"), y);
        const QFont f = pageFont(8);
        const QFont b = pageFont(8, true);
        const QFont small = pageFont(7);
        const qreal lh = lineHeight(f);
        const qreal labelW = area.width() * 0.36;
        // The labels take 36 % of the width and the scenarios on this page share the rest: four
        // get 16 % each, two get 32 %. The lower bound of 1 avoids dividing by zero on a page
        // without scenarios.
        const qreal colW = (area.width() - labelW) / std::max(1, last - first);
        // s is the scenario's place in the whole summary, so first is subtracted to find its
        // column: on a page starting at 4, scenario 5 stands in column 1. The millimetre taken off
        // the width keeps neighbouring columns apart.
        const auto cell = [&](int s, qreal top, const QString &text) {
            painter_.drawText(QRectF(labelW + (s - first) * colW, top, colW - mm(1), lh),
                              Qt::AlignRight | Qt::AlignVCenter, text);
        };
        const auto label = [&](qreal indent, qreal top, const QString &text) {
            painter_.drawText(QRectF(indent, top, labelW - indent, lh), Qt::AlignLeft | Qt::AlignVCenter, text);
        };
        painter_.setFont(b);
        // A scenario's name may wrap onto a second line, so the header is two lines high.
        for (int s = first; s < last; ++s)
            painter_.drawText(QRectF(labelW + (s - first) * colW, y, colW - mm(1), lh * 2),
                              Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap, scenarios[std::size_t(s)].scenario);
        y += lh * 2;
        painter_.drawLine(QPointF(0, y), QPointF(area.width(), y));
        painter_.setFont(f);
        label(0, y, QStringLiteral("Řádků v součtu (z řádků scénáře)"));
        for (int s = first; s < last; ++s) {
            const ScenarioSummary &sc = scenarios[std::size_t(s)];
            cell(s, y, groupedCount(sc.rowsSummed) + QStringLiteral(" z ") + groupedCount(sc.tableRows));
        }
        y += lh;
        label(0, y, QStringLiteral("Párů se srovnávacím scénářem „") + summary_.baseline + QStringLiteral("“"));
        for (int s = first; s < last; ++s) {
            const ScenarioSummary &sc = scenarios[std::size_t(s)];
            cell(s, y, sc.isBaseline ? QStringLiteral("srovnávací") : groupedCount(sc.pairs));
        }
        y += lh;
        // Each figure takes four lines: its value, the number of rows summed, the difference from
        // the baseline and the number of pairs behind it. The counts are set smaller, so the font
        // is switched back and forth and must be right before each label and its cells.
        for (int fig = 0; fig < figureCount; ++fig) {
            painter_.setPen(QPen(Qt::gray, 0));
            painter_.drawLine(QPointF(0, y), QPointF(area.width(), y));
            painter_.setPen(Qt::black);
            painter_.setFont(b);
            label(0, y, figureTitle(fig));
            painter_.setFont(f);
            for (int s = first; s < last; ++s)
                cell(s, y, scenarios[std::size_t(s)].figures[std::size_t(fig)].valueText);
            y += lh;
            painter_.setFont(small);
            label(mm(4), y, QStringLiteral("řádků v součtu"));
            for (int s = first; s < last; ++s)
                cell(s, y, groupedCount(scenarios[std::size_t(s)].figures[std::size_t(fig)].count));
            y += lh;
            painter_.setFont(f);
            label(mm(4), y, QStringLiteral("rozdíl proti „") + summary_.baseline + QStringLiteral("“ v párech"));
            for (int s = first; s < last; ++s)
                cell(s, y, scenarios[std::size_t(s)].figures[std::size_t(fig)].differenceText);
            y += lh;
            painter_.setFont(small);
            label(mm(4), y, QStringLiteral("párů v rozdílu"));
            for (int s = first; s < last; ++s) {
                const ScenarioSummary &sc = scenarios[std::size_t(s)];
                // The baseline is not paired with itself, so its place in this line stays empty.
                if (!sc.isBaseline)
                    cell(s, y, groupedCount(sc.figures[std::size_t(fig)].pairs));
            }
            y += lh;
        }
        painter_.setPen(QPen(Qt::gray, 0));
        painter_.drawLine(QPointF(0, y), QPointF(area.width(), y));
        painter_.setPen(Qt::black);
        y += lh * 0.5;
        // What the figures hold, and the municipalities on one side only.
        painter_.setFont(small);
        QStringList notes{QStringLiteral("Tuny a sazby jsou zaokrouhleny na dvě desetinná místa, objemy, kusy a koruny "
                                         "na celé; soubory XLSX a CSV drží přesné číslice výsledků.")};
        for (int s = first; s < last; ++s)
            for (const QString &n : scenarios[std::size_t(s)].notes)
                notes << QStringLiteral("„") + scenarios[std::size_t(s)].scenario + QStringLiteral("“: ") + n;
        const QFontMetricsF fm(small, &device_);
        // Notes are printed in order while they fit under the table. The first one that does not
        // is replaced by a reference to the problems' section, and the ones after it are left out
        // here.
        for (const QString &n : notes) {
            const qreal h = fm.boundingRect(QRectF(0, 0, area.width(), 1e9), Qt::TextWordWrap, n).height();
            if (y + h > area.height()) {
                painter_.drawText(QRectF(0, y, area.width(), lh), Qt::AlignLeft,
                                  QStringLiteral("… další poznámky jsou v oddílu Chyby, varování a poznámky."));
                break;
            }
            painter_.drawText(QRectF(0, y, area.width(), h), Qt::AlignLeft | Qt::TextWordWrap, n);
            y += h + mm(0.5);
        }
    }

    // x holds the edges of the columns and so has one more entry than cols. The bold font set here
    // stays on the painter, so callers set the table's font again before they draw rows.
    void tableHeader(const std::vector<RowColumn> &cols, const std::vector<qreal> &x, qreal top)
    {
        const QFont b = pageFont(7.5, true);
        const qreal pad = mm(0.6);
        painter_.setFont(b);
        for (std::size_t c = 0; c < cols.size(); ++c)
            painter_.drawText(QRectF(x[c] + pad, top, x[c + 1] - x[c] - 2 * pad, headerHeight()),
                              Qt::AlignCenter | Qt::TextWordWrap, cols[c].title);
        painter_.drawLine(QPointF(0, top + headerHeight()), QPointF(x.back(), top + headerHeight()));
    }

    // One row of a table at y, which then stands under it; figures are set
    // to the right. A light rule under every fifth row lets a long table be
    // read along its lines.
    template <typename RightAligned>
    void tableRow(const QStringList &cells, const std::vector<qreal> &x, qreal &y, qreal lh, const QFontMetricsF &fm,
                  int index, RightAligned rightAligned)
    {
        const qreal pad = mm(0.6);
        for (std::size_t c = 0; c + 1 < x.size(); ++c) {
            const qreal w = x[c + 1] - x[c] - 2 * pad;
            // A text wider than its column is shortened with an ellipsis. fm must belong to the
            // font set on the painter, or the cut would come at the wrong width.
            painter_.drawText(QRectF(x[c] + pad, y, w, lh),
                              (rightAligned(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                              fm.elidedText(cells[qsizetype(c)], Qt::ElideRight, w));
        }
        y += lh;
        // index counts from the top of the page, so the rules stand under rows 4, 9, 14 and so on,
        // whichever part of the table the page shows.
        if (index % 5 == 4) {
            painter_.setPen(QPen(Qt::lightGray, 0));
            painter_.drawLine(QPointF(0, y), QPointF(x.back(), y));
            painter_.setPen(Qt::black);
        }
    }

    // Turns relative weights into positions from 0 to width, one more than there are columns:
    // weights 1 and 3 over a width of 200 give 0, 50 and 200.
    static std::vector<qreal> columnEdges(const std::vector<RowColumn> &cols, qreal width)
    {
        qreal total = 0;
        for (const RowColumn &c : cols)
            total += c.weight;
        std::vector<qreal> x{0};
        for (const RowColumn &c : cols)
            x.push_back(x.back() + c.weight / total * width);
        return x;
    }

    void differencesPage(const QRectF &area, int first, int last)
    {
        qreal y = 0;
        heading(area, QStringLiteral("Rozdíly po obcích proti „") + summary_.baseline + QStringLiteral("“"), y);
        const std::vector<RowColumn> cols = differenceColumnsOf();
        const std::vector<qreal> x = columnEdges(cols, area.width());
        tableHeader(cols, x, y);
        y += headerHeight();
        const QFont f = tableFont();
        painter_.setFont(f);
        const QFontMetricsF fm(f, &device_);
        const qreal lh = lineHeight(f);
        // plan made this page even though there is nothing to list, and the sentence takes the
        // place of the rows.
        if (source_.differenceCount() == 0) {
            painter_.drawText(QRectF(0, y, area.width(), lh), Qt::AlignLeft,
                              QStringLiteral("Žádná obec není ve srovnávacím scénáři i v jiném scénáři."));
            return;
        }
        int r = first;
        source_.differences(first, last, [&](const DifferenceRow &d) {
            QStringList cells{d.code, d.name, d.scenario};
            for (int fig = 0; fig < figureCount; ++fig) {
                // A figure with no difference leaves its cell empty, which keeps it apart from a
                // difference of zero. The cell has to be added all the same, or the later figures
                // would slide one column to the left.
                const auto &v = d.differences[std::size_t(fig)];
                cells << (v ? groupedFigure(*v, figureUnit(fig), true) : QString());
            }
            tableRow(cells, x, y, lh, fm, r++ - first, [](std::size_t c) { return c >= 3; });
        });
    }

    void rowsPage(const QRectF &area, int first, int last, int group)
    {
        const std::vector<RowColumn> cols = rowColumns(group);
        const std::vector<qreal> x = columnEdges(cols, area.width());
        const QFont f = tableFont();
        const qreal lh = lineHeight(f);
        // The header, repeated on every page of the table.
        tableHeader(cols, x, 0);
        // Needed after the header, which leaves its bold font set.
        painter_.setFont(f);
        const QFontMetricsF fm(f, &device_);
        qreal y = headerHeight();
        int r = first;
        source_.rows(first, last, [&](const ReportSource::Row &row) {
            QStringList cells{QString::number(row.number), row.code, row.name, row.scenario};
            for (int fig = firstFigure[group]; fig < firstFigure[group + 1]; ++fig) {
                const auto &v = row.figures[std::size_t(fig)];
                cells << (v ? groupedFigure(*v, figureUnit(fig)) : QString());
            }
            if (group == rowGroups - 1)
                cells << row.status;
            // The row number and the figures are set to the right, the texts and the status to the
            // left. The figures start at column 4; with three of them, columns 4 to 6 would be set
            // to the right and a status in column 7 to the left.
            const std::size_t figures = std::size_t(firstFigure[group + 1] - firstFigure[group]);
            tableRow(cells, x, y, lh, fm, r++ - first,
                     [figures](std::size_t c) { return c == 0 || (c >= 4 && c < 4 + figures); });
        });
    }

    void problemsPage(const QRectF &area, int first, int last)
    {
        qreal y = 0;
        heading(area, QStringLiteral("Chyby, varování a poznámky"), y);
        const QFont f = pageFont(8.5);
        painter_.setFont(f);
        if (source_.problemCount() == 0) {
            painter_.drawText(QRectF(0, y, area.width(), lineHeight(f)), Qt::AlignLeft,
                              QStringLiteral("Tabulka nemá chyby ani varování."));
            return;
        }
        // The heights are kept by a problem's place in the whole list, not on the page, so
        // counting starts at first.
        int i = first;
        source_.problems(first, last, [&](const QString &text) {
            const qreal h = problemHeights_[std::size_t(i++)];
            painter_.drawText(QRectF(0, y, area.width(), h), Qt::AlignLeft | Qt::TextWordWrap, text);
            y += h;
        });
    }

    // Painted after the page's content, with its own font and pen because the page leaves others
    // set. It starts 3 mm below the area and is 5 mm high, which fills the 8 mm that pageArea
    // keeps free.
    void footer(const QRectF &area, int number)
    {
        const QFont f = pageFont(8);
        painter_.setFont(f);
        painter_.setPen(Qt::black);
        painter_.drawText(QRectF(0, area.bottom() + mm(3), area.width(), mm(5)), Qt::AlignHCenter | Qt::AlignVCenter,
                          QStringLiteral("strana %1 z %2").arg(number).arg(pages_.size()));
    }

    QPagedPaintDevice &device_;
    const ReportInput &in_;
    QPainter painter_;
    std::vector<Page> pages_;
    std::vector<qreal> problemHeights_;
    int rowsPerPage_ = 1;
    int differencesPerPage_ = 1;
    // Members are initialised in the order of their declaration, so owned_ must stay before
    // source_, which may refer to it, and source_ before summary_, which is read from it.
    std::unique_ptr<ReportSource> owned_;
    const ReportSource &source_;
    const Summary &summary_;
    QTextDocument method_;
};

// Whether the report's faces draw Czech text. A system whose fonts Qt
// cannot read (a Windows fonts folder that is empty or out of reach) still
// "draws" every letter, as an empty box, and a PDF of boxes looks like a
// report until someone reads it.
bool pageFacesDrawCzech()
{
    if (QFontDatabase::families().isEmpty())
        return false;
    static const QString letters = QStringLiteral("ěščřžýáíéůúťďňó ĚŠČŘŽÝÁÍÉŮÚ");
    // Both weights are tried, as the report uses bold for headings and table headers and a bold
    // face can lack letters that the regular one has.
    for (const bool bold : {false, true}) {
        const QFont face = pageFont(9, bold);
        // The stand-in that draws boxes is no face of its own.
        if (!QRawFont::fromFont(face).isValid())
            return false;
        const QFontMetricsF metrics(face);
        for (const QChar c : letters)
            if (!metrics.inFont(c))
                return false;
    }
    return true;
}

// The reason a report is refused before any page is painted.
QString noFaceReason()
{
    // Names the folder only when the environment variable sets one, so the user can see where the
    // fonts were looked for.
    QString where;
    const QString folder = qEnvironmentVariable("QT_QPA_FONTDIR");
    if (!folder.isEmpty())
        where = QStringLiteral(" (hledáno ve složce „") + QDir::toNativeSeparators(folder) + QStringLiteral("“)");
    return QStringLiteral("v systému chybí písmo s českými znaky") + where
           + QStringLiteral(", zpráva by místo textu měla prázdné obdélníky. Nainstalujte písmo Arial, Segoe UI, "
                            "Tahoma, Verdana nebo DejaVu Sans.");
}

ReportPrintChooser &printChooser()
{
    static ReportPrintChooser chooser;
    return chooser;
}

} // namespace

// The number of pages painted, 0 when the device could not be started.
int paintReport(QPagedPaintDevice &device, const ReportInput &input) { return Painter(device, input).run(); }

void saveReportPdf(const QString &path, const ReportInput &input)
{
    // Only builds the error; the places that use it throw.
    const auto failed = [&](const QString &why) { return InputError(czechFileFailure(path, why)); };
    // The checks come before the file is opened, so a refused report leaves whatever is at the
    // path as it was.
    if (!pageFacesDrawCzech())
        throw InputError(QStringLiteral("Zprávu nelze vytvořit: ") + noFaceReason());
    if (QFileInfo(path).isDir())
        throw failed(QStringLiteral("Is a directory"));
    // Looks for the baseline only when the report is drawn straight from a table; an input with a
    // source of its own passes by this check.
    if (!input.source && input.table && !input.table->summary(input.baseline).baselineFound)
        throw InputError(QStringLiteral("Zprávu nelze vytvořit: srovnávací scénář „") + input.baseline.trimmed()
                         + QStringLiteral("“ v tabulce není."));
    // Writes to a temporary file that takes the place of the target on commit, so an earlier
    // report at the path survives a failure halfway.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file.errorString());
    {
        // The block ends the writer's life before the commit, so it no longer holds the file when
        // that is finished.
        QPdfWriter pdf(&file);
        // Set before painting, since the page sizes and the conversion from millimetres are both
        // computed from it.
        pdf.setResolution(300);
        pdf.setCreator(QStringLiteral("Kelvora " KELVORA_VERSION));
        pdf.setTitle(input.title);
        if (paintReport(pdf, input) == 0) {
            file.cancelWriting();
            throw InputError(QStringLiteral("Zprávu „") + QDir::toNativeSeparators(path)
                             + QStringLiteral("“ nelze vytvořit."));
        }
    }
    if (!file.commit())
        throw failed(file.errorString());
}

void setReportPrintChooser(ReportPrintChooser chooser) { printChooser() = std::move(chooser); }

// The caller owns the printer. Null means that the user cancelled or that no suitable font was
// found; only the second case shows a message here.
std::unique_ptr<QPrinter> chooseReportPrinter(QWidget *owner)
{
    if (!pageFacesDrawCzech()) {
        showMessage(QStringLiteral("Zprávu nelze vytisknout: ") + noFaceReason());
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Only the layout to start with; while painting, each page sets its own orientation.
    printer->setPageLayout(layoutFor(QPageLayout::Portrait));
    if (printChooser()) {
        if (!printChooser()(*printer))
            return nullptr;
    } else {
        QPrintDialog dialog(printer.get(), owner);
        if (dialog.exec() != QDialog::Accepted)
            return nullptr;
    }
    return printer;
}

// False when no printer was chosen as well as when painting could not begin, so the result alone
// does not tell the two apart.
bool printReport(QWidget *owner, const ReportInput &input)
{
    const std::unique_ptr<QPrinter> printer = chooseReportPrinter(owner);
    return printer && paintReport(*printer, input) > 0;
}

} // namespace kel::batch
