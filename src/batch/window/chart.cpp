/*
 * Builds bar chart data from computed results, lays it out as plain geometry and draws that
 * geometry on a painter or writes it as SVG. regionChart and municipalityChart fill a ChartData
 * whose scenarios, panel values and panel differences run in parallel by index. layout turns it
 * into a Scene, which paintChart and chartSvg both read, so screen, PNG and SVG share one
 * arrangement. ChartView keeps one ChartData and the index of the current panel, which the arrow
 * keys move and the accessible texts describe. Its context menu saves the chart, and the signal
 * saved follows a write that succeeded.
 */
#include "batch/window/chart.h"
#include <algorithm>
#include "common/numbers.h"
#include <QFocusEvent>
#include <QKeyEvent>
#include <QAccessible>

#include "batch/engine/inputerror.h"
#include "batch/io/output.h"
#include "batch/io/xml.h"
#include "batch/window/batchtable.h"
#include "batch/window/filechooser.h"
#include "common/arith.h"
#include "toolkit/announce.h"
#include "toolkit/dialogs.h"
#include "toolkit/pagefont.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QBuffer>
#include <cmath>

namespace kel::batch {

namespace {

// The figure is the index into the figures arrays of both the summaries and the row results, so
// one list serves the region's chart and a municipality's.
struct PanelFigure {
    int figure;
    QString title;
};

// Built at the first call and kept. The order here is the order of the panels on the chart and
// under the arrow keys; six of them fill two rows of three in layout.
const std::vector<PanelFigure> &panelFigures()
{
    // In the words of the one vocabulary: "BRKO" alone is the biodegradable
    // part, never the whole waste of the first figure.
    static const std::vector<PanelFigure> figures = [] {
        std::vector<PanelFigure> f;
        for (const int figure : {int(brkoCelkemT), int(broCelkemT), int(kontejneryPocet), int(nadobyPocet),
                                 int(nakladyNadobyKc), int(nakladyDopravaKc)})
            f.push_back({figure, figureTitle(figure)});
        return f;
    }();
    return figures;
}

// Grey and hatching of a scenario's bars: both differ, so neither colour
// nor a printer's grey is needed to tell them apart.
struct BarStyle {
    int grey;
    Qt::BrushStyle hatch;
};

// The index must not be negative. The ninth scenario, index 8, takes the style of the first again,
// and chartSvg reduces its pattern numbers by the same 8, so the two must change together.
BarStyle barStyle(int scenario)
{
    static const BarStyle styles[] = {
        {200, Qt::NoBrush},       {255, Qt::BDiagPattern}, {150, Qt::CrossPattern},
        {235, Qt::FDiagPattern},  {110, Qt::NoBrush},      {255, Qt::DiagCrossPattern},
        {180, Qt::HorPattern},    {255, Qt::VerPattern},
    };
    return styles[scenario % 8];
}

// What the chart is made of, laid out once for the painter and for SVG.
struct Scene {
    // Both the swatches of the legend and the bars of the panels are kept here, so a scenario gets
    // the same style in both places.
    struct Bar {
        QRectF rect;
        int scenario;
    };
    struct Text {
        QRectF rect;
        QString text;
        int flags;
        bool bold;
        // A size in the units of the area, not typographic points: the painter sets it as pixels
        // and the SVG as its font size.
        qreal points;
    };
    std::vector<Bar> bars;
    std::vector<Text> texts;
    std::vector<QLineF> lines;
    // The whole cell of each panel, in the order of ChartData::panels. Neither paintChart nor
    // chartSvg draws it; the view outlines one of them to show the focus.
    std::vector<QRectF> panels;
};

// A negative baselineAt means no baseline, and then no scenario gets the suffix.
QString legendText(const ChartData &chart, int scenario)
{
    return scenario == chart.baselineAt ? chart.scenarios[scenario] + QStringLiteral(" (srovnávací)")
                                        : chart.scenarios[scenario];
}

// One difference anywhere is enough: layout then reserves the note's row and the space under every
// axis, so all panels keep the same plot height.
bool hasDifferences(const ChartData &chart)
{
    for (const ChartData::Panel &panel : chart.panels)
        for (const auto &d : panel.differences)
            if (d)
                return true;
    return false;
}

// Works from the top down: title, legend, the note on differences, then the grid of panels in the
// height that remains. Each step moves top, so a row added in between pushes the rest down and
// shortens the panels.
Scene layout(const ChartData &chart, const QRectF &area)
{
    Scene s;
    // Text sizes and spacing derive from the height. At 600 the unit is 10, small is 15 and big is
    // 22; under a height of 240 the unit stays at 4, so the text stops shrinking.
    const qreal unit = std::max<qreal>(area.height() / 60.0, 4.0);
    const qreal small = unit * 1.5, big = unit * 2.2;
    qreal top = area.top();
    s.texts.push_back({QRectF(area.left(), top, area.width(), big * 1.8), chart.title,
                       int(Qt::AlignHCenter | Qt::AlignVCenter), true, big});
    top += big * 2;
    // The legend: one swatch per scenario.
    const int n = int(chart.scenarios.size());
    const qreal legendRow = small * 1.8;
    qreal x = area.left();
    for (int i = 0; i < n; ++i) {
        // At most four legend entries share a row: two scenarios get half the width each, six get
        // a quarter each, with the last two on a second row.
        const qreal w = area.width() / std::max(1, std::min(n, 4));
        // Index 0 is also divisible by 4; without the first test the legend would begin with an
        // empty row.
        if (i > 0 && i % 4 == 0) {
            top += legendRow;
            x = area.left();
        }
        s.bars.push_back({QRectF(x, top + small * 0.3, small * 2.4, small * 1.2), i});
        s.texts.push_back({QRectF(x + small * 3, top, w - small * 3, legendRow), legendText(chart, i),
                           int(Qt::AlignLeft | Qt::AlignVCenter), false, small});
        x += w;
    }
    top += legendRow;
    const bool differences = hasDifferences(chart);
    if (differences) {
        s.texts.push_back({QRectF(area.left(), top, area.width(), legendRow), chart.differenceNote,
                           int(Qt::AlignLeft | Qt::AlignVCenter), false, small});
        top += legendRow;
    }
    top += legendRow * 0.5;
    const int panels = int(chart.panels.size());
    const int columns = 3;
    // Rounds up, so a partly filled last row still gets its height: 6 panels give 2 rows, 7 would
    // give 3.
    const int rows = (panels + columns - 1) / columns;
    const qreal pw = area.width() / columns;
    // The lower bound of 1 keeps the division defined for a chart without panels.
    const qreal ph = (area.bottom() - top) / std::max(1, rows);
    for (int p = 0; p < panels; ++p) {
        const ChartData::Panel &panel = chart.panels[std::size_t(p)];
        const QRectF box(area.left() + (p % columns) * pw, top + (p / columns) * ph, pw, ph);
        s.panels.push_back(box);
        const QRectF inner = box.adjusted(small, 0, -small, -small);
        s.texts.push_back({QRectF(inner.left(), inner.top(), inner.width(), small * 2), panel.title,
                           int(Qt::AlignHCenter | Qt::AlignVCenter), true, small});
        // Room under the axis for the differences.
        const QRectF plot = inner.adjusted(0, small * 4, 0, differences ? -small * 2.6 : -small);
        s.lines.push_back(QLineF(plot.bottomLeft(), plot.bottomRight()));
        // Starting from zero, the scale ignores missing, infinite, not-a-number and negative
        // values. It is found per panel, so bar heights compare within a panel, not between
        // panels.
        Extended max = 0;
        for (const auto &v : panel.values)
            if (v && std::isfinite(*v) && *v > max)
                max = *v;
        const qreal slot = plot.width() / std::max<std::size_t>(1, panel.values.size());
        for (std::size_t i = 0; i < panel.values.size(); ++i) {
            const auto &v = panel.values[i];
            const QRectF label(plot.left() + slot * qreal(i), 0, slot, small * 1.6);
            // A value that was not computed shows a dash and no bar, unlike a computed zero, which
            // gets a flat bar and its number. Its slot stays empty, so the later bars keep their
            // places.
            if (!v) {
                s.texts.push_back({QRectF(label.left(), plot.bottom() - small * 2, slot, small * 1.6),
                                   QStringLiteral("–"), int(Qt::AlignHCenter | Qt::AlignVCenter), false, small});
                continue;
            }
            // The share of the tallest bar under the figures' guard: the
            // caller's word moved bars in the 6th decimal at 24 bits and
            // trapped with the precision exception unmasked.
            const qreal h = max > 0 && *v > 0 ? toDouble(checkedDiv(*v, max)) * (plot.height() - small * 2) : 0;
            // The bar takes the middle 70 percent of its slot, leaving 15 percent free on either
            // side.
            const QRectF bar(plot.left() + slot * (qreal(i) + 0.15), plot.bottom() - h, slot * 0.7, h);
            s.bars.push_back({bar, int(i)});
            // The number's box is a fifth wider than the slot and centred on it, so a long number
            // may reach a little into the neighbouring slots.
            s.texts.push_back({QRectF(label.left() - slot * 0.1, bar.top() - small * 1.7, slot * 1.2, small * 1.6),
                               chartValueText(panel, v), int(Qt::AlignHCenter | Qt::AlignBottom), false, small * 0.85});
        }
        // A loop of its own, because a missing value leaves the loop above early, while its
        // difference is decided here by the difference alone.
        for (std::size_t i = 0; i < panel.differences.size(); ++i)
            if (panel.differences[i])
                s.texts.push_back({QRectF(plot.left() + slot * (qreal(i) - 0.1), plot.bottom() + small * 0.3,
                                          slot * 1.2, small * 1.6),
                                   chartDifferenceText(panel, panel.differences[i]),
                                   int(Qt::AlignHCenter | Qt::AlignTop), false, small * 0.85});
    }
    return s;
}

// Only the strokes are black. The gaps of the pattern stay transparent, so the grey that
// paintChart fills first shows through.
QBrush hatchBrush(int scenario)
{
    QBrush b(Qt::black, barStyle(scenario).hatch);
    return b;
}

} // namespace

// Charts the whole summary, one bar per scenario in the summary's order. Without a found baseline,
// baselineAt stays negative, and the note and all differences stay empty.
ChartData regionChart(const QString &title, const Summary &summary)
{
    ChartData c;
    c.title = title;
    for (std::size_t s = 0; s < summary.scenarios.size(); ++s) {
        c.scenarios << summary.scenarios[s].scenario;
        if (summary.baselineFound && summary.scenarios[s].isBaseline) {
            c.baseline = summary.baseline;
            c.baselineAt = int(s);
        }
    }
    if (c.baselineAt >= 0)
        c.differenceNote = QStringLiteral("Pod sloupci rozdíl proti „") + c.baseline
                           + QStringLiteral("“ přes obce, které mají oba scénáře.");
    for (const PanelFigure &shown : panelFigures()) {
        ChartData::Panel panel{shown.figure, shown.title, {}, {}};
        for (const ScenarioSummary &sc : summary.scenarios) {
            const FigureSummary &fig = sc.figures[std::size_t(shown.figure)];
            panel.values.push_back(fig.value);
            // The baseline gets an empty entry instead of being skipped, which keeps the
            // differences aligned with the scenarios by index.
            panel.differences.push_back(c.baselineAt >= 0 && !sc.isBaseline ? fig.difference : std::nullopt);
        }
        c.panels.push_back(std::move(panel));
    }
    return c;
}

// Charts one municipality from the table's rows, with a bar for each of its rows not marked as
// duplicate, in table order. The values come from the rows, the differences from the summary, so
// both should stem from the same computation.
ChartData municipalityChart(const QString &title, const std::vector<TableRow> &rows, const QString &code,
                            const QString &name, const Summary &summary)
{
    ChartData c;
    c.title = title;
    // The code decides when there is one, and the name is then ignored. Without a code, only a row
    // that also lacks one can match by name, so a coded municipality of the same name is not mixed
    // in.
    const auto here = [&](const QString &rowCode, const QString &rowName) {
        return code.isEmpty() ? rowCode.isEmpty() && rowName == name : rowCode == code;
    };
    std::vector<const RowResult *> picked;
    for (const TableRow &r : rows) {
        if (!here(r.input.cell(kod_obce), r.input.cell(obec)) || r.result.duplicate)
            continue;
        c.scenarios << r.input.scenario();
        // Points into the caller's rows; the pointers are used only within this function, while
        // the rows stay unchanged.
        picked.push_back(&r.result);
    }
    // Its differences are its Rozdíly rows, each scenario's against the
    // baseline's row it was paired with.
    std::vector<const DifferenceRow *> paired(picked.size(), nullptr);
    if (summary.baselineFound) {
        const QString baseKey = Accounting::scenarioKey(summary.baseline);
        // The first row whose key equals the baseline's becomes the baseline; later ones with the
        // same key stay ordinary bars.
        for (qsizetype i = 0; i < c.scenarios.size(); ++i)
            if (c.baselineAt < 0 && Accounting::scenarioKey(c.scenarios[i]) == baseKey) {
                c.baselineAt = int(i);
                c.baseline = summary.baseline;
            }
        for (const DifferenceRow &d : summary.differences) {
            if (!here(d.code, d.name))
                continue;
            const QString key = Accounting::scenarioKey(d.scenario);
            // Each difference row goes to the first bar of its scenario that has none yet. If two
            // bars share a key, the first difference row fills the first bar and the second fills
            // the other, instead of both landing on one.
            for (qsizetype i = 0; i < c.scenarios.size(); ++i)
                if (!paired[std::size_t(i)] && Accounting::scenarioKey(c.scenarios[i]) == key) {
                    paired[std::size_t(i)] = &d;
                    break;
                }
        }
    }
    if (c.baselineAt >= 0)
        c.differenceNote = QStringLiteral("Pod sloupci rozdíl proti „") + c.baseline + QStringLiteral("“.");
    for (const PanelFigure &shown : panelFigures()) {
        ChartData::Panel panel{shown.figure, shown.title, {}, {}};
        const std::size_t f = std::size_t(shown.figure);
        for (std::size_t i = 0; i < picked.size(); ++i) {
            panel.values.push_back(picked[i]->figures[f]);
            // A bar left without a pair still gets an empty entry, so the index keeps matching the
            // picked rows.
            panel.differences.push_back(paired[i] ? paired[i]->differences[f] : std::nullopt);
        }
        c.panels.push_back(std::move(panel));
    }
    return c;
}

// Used for the drawn numbers and for the spoken text, so both agree. A missing value gives an
// empty string, and the callers put their own mark: a dash in layout, a word in panelText.
QString chartValueText(const ChartData::Panel &panel, const std::optional<Extended> &value)
{
    return value ? groupedFigure(*value, figureUnit(panel.figure)) : QString();
}

QString chartDifferenceText(const ChartData::Panel &panel, const std::optional<Extended> &difference)
{
    return difference ? groupedFigure(*difference, figureUnit(panel.figure), true) : QString();
}

// Draws bars first, then axes, then texts, so numbers are never covered by a bar. The painter's
// pen, brush, font and hints are restored at the end for the caller.
void paintChart(QPainter &painter, const QRectF &area, const ChartData &chart)
{
    const Scene s = layout(chart, area);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(area, Qt::white);
    QPen outline(Qt::black);
    // One unit wide up to a height of 600, then in proportion: 5 at a height of 3000, so outlines
    // do not thin out on a large page.
    outline.setWidthF(std::max<qreal>(area.height() / 600.0, 1.0));
    for (const Scene::Bar &b : s.bars) {
        painter.fillRect(b.rect, QColor(barStyle(b.scenario).grey, barStyle(b.scenario).grey, barStyle(b.scenario).grey));
        if (barStyle(b.scenario).hatch != Qt::NoBrush) {
            // The hatching's spacing follows the page, not the device's pixels.
            QBrush brush = hatchBrush(b.scenario);
            // Unscaled up to a height of 500; at 3000 the pattern is six times as coarse.
            const qreal scale = std::max<qreal>(area.height() / 500.0, 1.0);
            brush.setTransform(QTransform::fromScale(scale, scale));
            painter.fillRect(b.rect, brush);
        }
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(b.rect);
    }
    painter.setPen(outline);
    for (const QLineF &l : s.lines)
        painter.drawLine(l);
    for (const Scene::Text &t : s.texts) {
        QFont f = pageFont(10, t.bold);
        // Replaces the size given to pageFont, so the text follows the layout's boxes and not the
        // device's resolution. Qt accepts only a pixel size above zero, hence the lower bound.
        f.setPixelSize(std::max(1, int(std::lround(t.points))));
        painter.setFont(f);
        painter.setPen(Qt::black);
        painter.drawText(t.rect, t.flags, t.text);
    }
    painter.restore();
}

namespace {

// The SVG counterpart of the Qt brushes: a hatch added to barStyle needs a case here too. A style
// without hatching yields an empty string, and chartSvg refers to no pattern for it.
QString svgPattern(int scenario)
{
    const QString id = QStringLiteral("h%1").arg(scenario);
    // The tile is measured in the drawing's units, so the hatching is equally dense in a small
    // swatch and a tall bar. The strokes run from edge to edge of the tile and join with those of
    // its neighbours.
    const QString head = QStringLiteral("<pattern id=\"") + id
                         + QStringLiteral("\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\">");
    QString lines;
    switch (barStyle(scenario).hatch) {
    case Qt::BDiagPattern:
        lines = QStringLiteral("<path d=\"M0,8 L8,0\" stroke=\"#000\" stroke-width=\"1\"/>");
        break;
    case Qt::FDiagPattern:
        lines = QStringLiteral("<path d=\"M0,0 L8,8\" stroke=\"#000\" stroke-width=\"1\"/>");
        break;
    case Qt::CrossPattern:
        lines = QStringLiteral("<path d=\"M0,4 L8,4 M4,0 L4,8\" stroke=\"#000\" stroke-width=\"1\"/>");
        break;
    case Qt::DiagCrossPattern:
        lines = QStringLiteral("<path d=\"M0,0 L8,8 M0,8 L8,0\" stroke=\"#000\" stroke-width=\"1\"/>");
        break;
    case Qt::HorPattern:
        lines = QStringLiteral("<path d=\"M0,4 L8,4\" stroke=\"#000\" stroke-width=\"1\"/>");
        break;
    case Qt::VerPattern:
        lines = QStringLiteral("<path d=\"M4,0 L4,8\" stroke=\"#000\" stroke-width=\"1\"/>");
        break;
    default:
        return {};
    }
    return head + lines + QStringLiteral("</pattern>");
}

} // namespace

// One SVG unit is one unit of the given size, so the coordinates of the layout are written as they
// are.
QByteArray chartSvg(const ChartData &chart, const QSizeF &size)
{
    const Scene s = layout(chart, QRectF(QPointF(0, 0), size));
    // The title is joined on after the arg calls; put into the template before them, a percent
    // sign with a digit in it would be taken for a placeholder.
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                                 "viewBox=\"0 0 %1 %2\">\n<title>")
                      .arg(size.width())
                      .arg(size.height())
                  + xmlEscaped(chart.title) + QStringLiteral("</title>\n<defs>");
    for (int i = 0; i < std::max<int>(int(chart.scenarios.size()), 1); ++i)
        out += svgPattern(i);
    out += QStringLiteral("</defs>\n<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n");
    // Writes a decimal point whatever the system's language, as SVG requires; a decimal comma
    // would separate two numbers.
    const auto num = [](qreal v) { return QString::number(v, 'f', 2); };
    // Up to three rectangles of the same geometry lie on each other: grey, hatching, outline. SVG
    // paints in document order, so the order matters.
    for (const Scene::Bar &b : s.bars) {
        const int g = barStyle(b.scenario).grey;
        const QString rect = QStringLiteral("<rect x=\"") + num(b.rect.x()) + QStringLiteral("\" y=\"") + num(b.rect.y())
                             + QStringLiteral("\" width=\"") + num(b.rect.width()) + QStringLiteral("\" height=\"")
                             + num(b.rect.height()) + QStringLiteral("\" ");
        out += rect + QStringLiteral("fill=\"rgb(%1,%1,%1)\"/>\n").arg(g);
        // The ninth scenario refers to the pattern of the first, the tenth to h1. The lower number
        // is always among the patterns defined above.
        if (barStyle(b.scenario).hatch != Qt::NoBrush)
            out += rect + QStringLiteral("fill=\"url(#h%1)\"/>\n").arg(b.scenario % 8);
        out += rect + QStringLiteral("fill=\"none\" stroke=\"#000\" stroke-width=\"1\"/>\n");
    }
    for (const QLineF &l : s.lines)
        out += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"#000\" stroke-width=\"1\"/>\n")
                   .arg(num(l.x1()), num(l.y1()), num(l.x2()), num(l.y2()));
    for (const Scene::Text &t : s.texts) {
        // SVG places text by a point, not a box: the left edge for left-aligned text, the box's
        // centre otherwise.
        QString anchor = QStringLiteral("middle");
        qreal x = t.rect.center().x();
        if (t.flags & Qt::AlignLeft) {
            anchor = QStringLiteral("start");
            x = t.rect.left();
        }
        // The y is the text's baseline. At size 20, bottom-aligned text sits 5 above the box's
        // bottom, leaving room for descenders, and other text 7 below the centre, which looks
        // centred.
        const qreal y = (t.flags & Qt::AlignBottom) ? t.rect.bottom() - t.points * 0.25
                                                    : t.rect.center().y() + t.points * 0.35;
        out += QStringLiteral("<text x=\"") + num(x) + QStringLiteral("\" y=\"") + num(y)
               + QStringLiteral("\" font-family=\"Liberation Sans, Arial, sans-serif\" font-size=\"") + num(t.points)
               + QStringLiteral("\" text-anchor=\"") + anchor + QStringLiteral("\"")
               + (t.bold ? QStringLiteral(" font-weight=\"bold\"") : QString()) + u'>' + xmlEscaped(t.text)
               + QStringLiteral("</text>\n");
    }
    out += QStringLiteral("</svg>\n");
    return out.toUtf8();
}

ChartView::ChartView(QWidget *parent) : QWidget(parent)
{
    // At the smallest height of 300 the layout's unit is 5, still above its floor of 4, so the
    // text keeps its proportion to the chart.
    setMinimumSize(400, 300);
    setAccessibleName(QStringLiteral("Graf scénářů"));
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Reached by Tab, its panels by the arrows, its menu by Shift+F10 or
    // the Menu key.
    setFocusPolicy(Qt::StrongFocus);
}

// The panels need only a space between them, as each panel's text ends with a full stop.
QString chartText(const ChartData &chart)
{
    QStringList panels;
    for (const ChartData::Panel &panel : chart.panels)
        panels << panelText(chart, panel);
    return chart.title + QStringLiteral(". ") + panels.join(QStringLiteral(" "));
}

// Lists the scenarios with their values, then, when there are any, the differences in a second
// sentence. The loop ends at the shorter of scenarios and values, and a scenario without a
// difference is left out of the second sentence.
QString panelText(const ChartData &chart, const ChartData::Panel &panel)
{
    QStringList values, differences;
    for (qsizetype i = 0; i < chart.scenarios.size() && i < qsizetype(panel.values.size()); ++i) {
        const auto &v = panel.values[std::size_t(i)];
        values << chart.scenarios[i] + u' ' + (v ? chartValueText(panel, v) : QStringLiteral("nespočteno"));
        if (std::size_t(i) < panel.differences.size() && panel.differences[std::size_t(i)])
            differences << chart.scenarios[i] + u' ' + chartDifferenceText(panel, panel.differences[std::size_t(i)]);
    }
    QString text = panel.title + QStringLiteral(": ") + values.join(QStringLiteral(", ")) + u'.';
    if (!differences.isEmpty())
        text += QStringLiteral(" Rozdíl proti „") + chart.baseline + QStringLiteral("“: ")
                + differences.join(QStringLiteral(", ")) + u'.';
    return text;
}

void ChartView::setChart(ChartData chart)
{
    chart_ = std::move(chart);
    // The current panel survives a new chart where it can: index 3 of six stays 3, and with only
    // two panels it becomes 1. No panels give -1, handled apart because clamp needs an upper bound
    // not below the lower. This must precede tellCurrent, which indexes the panels by it.
    current_ = chart_.panels.empty() ? -1 : std::clamp(current_, 0, int(chart_.panels.size()) - 1);
    // The chart's text equivalent: per panel the scenarios and their values.
    setAccessibleDescription(chartText(chart_));
    tellCurrent();
    update();
}

// Expects current_ to be negative or a valid panel index, as setChart leaves it. Screen readers
// meet the current panel as part of the widget's name.
void ChartView::tellCurrent()
{
    if (current_ < 0) {
        setAccessibleName(QStringLiteral("Graf scénářů"));
        return;
    }
    setAccessibleName(QStringLiteral("Graf scénářů, ") + panelText(chart_, chart_.panels[std::size_t(current_)]));
    if (hasFocus()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// Keys not used here go to QWidget, which leaves them for the parent. A chart without panels
// passes on every key, Shift+F10 included.
void ChartView::keyPressEvent(QKeyEvent *event)
{
    const int panels = int(chart_.panels.size());
    if (panels == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The menu key gives the menu by itself; Shift+F10, the other key for a
    // context menu, comes through Qt as a plain key press on X11.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        // The event is marked as coming from the keyboard, which makes contextMenuEvent open the
        // menu over the chart's centre.
        const QPoint centre = rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, centre, mapToGlobal(centre), event->modifiers());
        contextMenuEvent(&menu);
        return;
    }
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        step = 1;
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        step = -1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // The panel count is added before the remainder so that it never turns negative: with six
    // panels, left from 0 gives 5, and right from 5 gives 0.
    current_ = (current_ + step + panels) % panels;
    tellCurrent();
    // Said as well: a screen reader on Qt 6.4 takes the name's change for
    // an object, not a text, and says nothing.
    announce(window(), panelText(chart_, chart_.panels[std::size_t(current_)]));
    update();
}

// The base class goes first, then a panel is chosen if none is, so that tellCurrent has one to
// name. The repaint brings the outline.
void ChartView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (current_ < 0 && !chart_.panels.empty())
        current_ = 0;
    tellCurrent();
    update();
}

void ChartView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Removes the outline, which paintEvent draws only with the focus.
    update();
}

void ChartView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintChart(p, QRectF(rect()), chart_);
    // The panel the arrows are at, outlined while the chart has the focus.
    if (hasFocus() && current_ >= 0) {
        // The full name is needed, as plain layout would mean QWidget::layout here. The rectangle
        // must be the one given to paintChart, or the outline would miss the drawn panel.
        const Scene scene = ::kel::batch::layout(chart_, QRectF(rect()));
        if (std::size_t(current_) < scene.panels.size()) {
            QPen pen(palette().color(QPalette::Highlight));
            pen.setWidth(2);
            pen.setStyle(Qt::DashLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // Drawn inside the cell, so the two-pixel pen does not run into the neighbouring
            // panels or past the widget's edge.
            p.drawRect(scene.panels[std::size_t(current_)].adjusted(2, 2, -3, -3));
        }
    }
}

void ChartView::savePng(const QString &path) const
{
    // Twice the screen's size, so the saved picture is sharp in a document.
    QImage image(size() * 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block because it must finish with the image before the
        // image is encoded.
        QPainter p(&image);
        paintChart(p, QRectF(image.rect()), chart_);
    }
    // The picture is encoded in memory first, so the target file is touched only once the bytes
    // are ready.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    writeFileAtomically(path, bytes);
}

// Uses the view's own size without doubling, since vector shapes stay sharp at any scale.
void ChartView::saveSvg(const QString &path) const { writeFileAtomically(path, chartSvg(chart_, QSizeF(size()))); }

void ChartView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *png = menu.addAction(QStringLiteral("Uložit graf jako &PNG…"));
    QAction *svg = menu.addAction(QStringLiteral("Uložit graf jako &SVG…"));
    // From the keyboard the menu opens over the chart, not where the mouse
    // happens to be.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(rect().center()) : event->globalPos();
    // Waits until the menu closes. Dismissing it gives null, which equals neither action, so
    // nothing is saved.
    QAction *chosen = menu.exec(at);
    if (chosen == png || chosen == svg)
        saveAs(chosen == png);
}

void ChartView::saveAs(bool png)
{
    const QString name = chooseFile(this, FileAction::Save,
                                    png ? QStringLiteral("Uložit graf jako PNG") : QStringLiteral("Uložit graf jako SVG"),
                                    png ? QStringLiteral("Obrázek PNG (*.png)") : QStringLiteral("Obrázek SVG (*.svg)"));
    // An empty name ends it quietly, with no message and no signal.
    if (name.isEmpty())
        return;
    // An InputError from writing is shown here and ends the save, so saved is emitted only after
    // the file was written.
    try {
        png ? savePng(name) : saveSvg(name);
    } catch (const InputError &e) {
        showMessage(e.message());
        return;
    }
    emit saved(name);
}

} // namespace kel::batch
