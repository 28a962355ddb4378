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

// Bars per scenario for the figures a council compares.
struct ChartData {
    QString title;
    QStringList scenarios;
    struct Panel {
        QString title;
        std::vector<std::optional<Extended>> values; // one per scenario
    };
    std::vector<Panel> panels;
};

// The region's totals per scenario.
ChartData regionChart(const QString &title, const QList<ScenarioTotals> &totals);
// One municipality's rows (by its code, or its name when it has no code),
// a bar per scenario it has.
ChartData municipalityChart(const QString &title, const std::vector<TableRow> &rows, const QString &code,
                            const QString &name);

// Draws the chart into the rectangle. Each scenario has its own hatching
// as well as its own grey, so the bars stay apart in grey print.
void paintChart(QPainter &painter, const QRectF &area, const ChartData &chart);
// The same drawing as SVG text.
QByteArray chartSvg(const ChartData &chart, const QSizeF &size);

// The chart in words, as a screen reader is to read it: the title, then
// per panel its title and each scenario's value.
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
