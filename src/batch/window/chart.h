#pragma once

#include "batch/engine/engine.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

class QPainter;

namespace kel::batch {

struct TableRow;

struct Summary;

// Bars per scenario for the figures a council compares, each scenario's
// value over its bar and, under the bars of the scenarios compared with
// the baseline, their difference from it.
struct ChartData {
    QString title;
    QStringList scenarios;
    // The baseline as the table spells it, and its place among scenarios;
    // -1 when the chart has no baseline to compare with.
    QString baseline;
    int baselineAt = -1;
    // What the differences under the bars are, in a line under the legend.
    QString differenceNote;
    struct Panel {
        int figure = 0;
        QString title;
        std::vector<std::optional<Extended>> values;      // one per scenario
        std::vector<std::optional<Extended>> differences; // one per scenario; none for the baseline
    };
    std::vector<Panel> panels;
};

// The region as the Souhrn gives it: each scenario's value, and its paired
// difference from the chosen baseline.
ChartData regionChart(const QString &title, const Summary &summary);
// One municipality's rows (by its code, or its name when it has no code),
// a bar per scenario it has; each scenario's difference from the baseline
// as its row of the summary's Rozdíly has it.
ChartData municipalityChart(const QString &title, const std::vector<TableRow> &rows, const QString &code,
                            const QString &name, const Summary &summary);

// A bar's value and a difference as the chart prints them: as the Souhrn
// shows them, the unit's decimals and digit groups.
QString chartValueText(const ChartData::Panel &panel, const std::optional<Extended> &value);
QString chartDifferenceText(const ChartData::Panel &panel, const std::optional<Extended> &difference);

// Draws the chart into the rectangle. Each scenario has its own hatching
// as well as its own grey, so the bars stay apart in grey print.
void paintChart(QPainter &painter, const QRectF &area, const ChartData &chart);
// The same drawing as SVG text.
QByteArray chartSvg(const ChartData &chart, const QSizeF &size);

// The chart in words, as a screen reader is to read it: the title, then
// per panel its title, each scenario's value and the differences from the
// baseline.
QString chartText(const ChartData &chart);
QString panelText(const ChartData &chart, const ChartData::Panel &panel);

// The chart on screen; its context menu saves it as PNG or SVG.
class ChartView : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(QWidget *parent = nullptr);
    void setChart(ChartData chart);
    const ChartData &chart() const { return chart_; }

    // Saves what is shown; throws InputError when the file cannot be written.
    void savePng(const QString &path) const;
    void saveSvg(const QString &path) const;
    // Asks for the file and saves, saying in a box why not when it cannot.
    void saveAs(bool png);
    // The panel the arrows are at, -1 without panels.
    int currentPanel() const { return current_; }

signals:
    // saveAs wrote the picture there.
    void saved(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void tellCurrent();
    ChartData chart_;
    int current_ = -1;
};

} // namespace kel::batch
