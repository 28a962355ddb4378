#include "shell/resultspages.h"

#include "common/failure.h"
#include "shell/resultsfile.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextLayout>
#include <QTextLine>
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

// A face that every system has in some form and that holds the Czech
// letters; the PDF embeds whichever one is found.
QFont pageFont(qreal points, bool bold = false)
{
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// One log line laid out in rows of the page's width.
struct Block {
    std::unique_ptr<QTextLayout> layout;
    qreal height = 0;
};

// The rows first..end-1 of one block, starting top device pixels below the
// top of the page's body.
struct Piece {
    int block;
    int first;
    int end;
    qreal top;
};
using Page = std::vector<Piece>;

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

    std::vector<Block> layOut(const QStringList &lines) const
    {
        std::vector<Block> blocks;
        blocks.reserve(static_cast<std::size_t>(lines.size()));
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        for (const QString &line : lines) {
            Block block;
            block.layout = std::make_unique<QTextLayout>(line, body_, &device_);
            block.layout->setTextOption(option);
            block.layout->beginLayout();
            qreal y = 0;
            for (QTextLine row = block.layout->createLine(); row.isValid(); row = block.layout->createLine()) {
                row.setLeadingIncluded(true);
                row.setLineWidth(width_);
                row.setPosition(QPointF(0, y));
                y += row.height();
            }
            block.layout->endLayout();
            block.height = y;
            blocks.push_back(std::move(block));
        }
        return blocks;
    }

    std::vector<Page> paginate(const std::vector<Block> &blocks) const
    {
        std::vector<Page> pages(1);
        qreal y = 0;
        for (int b = 0; b < static_cast<int>(blocks.size()); ++b) {
            const QTextLayout &layout = *blocks[b].layout;
            qreal gap = y > 0 ? rowGap_ : 0;
            // A line that fits on a page is never broken across two.
            if (y > 0 && y + gap + blocks[b].height > bodyHeight_ && blocks[b].height <= bodyHeight_) {
                pages.emplace_back();
                y = 0;
                gap = 0;
            }
            y += gap;
            const int rows = layout.lineCount();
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
                    pages.back().push_back({b, first, row, top});
                if (row < rows) {
                    pages.emplace_back();
                    y = 0;
                }
            }
        }
        return pages;
    }

    void paintPage(QPainter &painter, const ResultsPages &content, const std::vector<Block> &blocks,
                   const Page &page, int number, int count) const
    {
        paintHeader(painter, content);
        for (const Piece &piece : page) {
            const QTextLayout &layout = *blocks[piece.block].layout;
            const QPointF origin(0, bodyTop_ + piece.top - layout.lineAt(piece.first).y());
            for (int row = piece.first; row < piece.end; ++row)
                layout.lineAt(row).draw(&painter, origin);
        }
        painter.setFont(footer_);
        painter.drawText(QRectF(0, footerTop_, width_, QFontMetricsF(footer_, &device_).height()),
                         Qt::AlignHCenter | Qt::AlignTop,
                         QStringLiteral("strana %1 z %2").arg(number).arg(count));
    }

private:
    void paintHeader(QPainter &painter, const ResultsPages &content) const
    {
        const QFontMetricsF titleMetrics(title_, &device_);
        const QFontMetricsF dateMetrics(date_, &device_);
        const QFontMetricsF nameMetrics(name_, &device_);

        painter.setFont(title_);
        painter.drawText(QPointF(0, titleMetrics.ascent()), resultsPagesTitle);
        // The date and time stand on the title's baseline, at the right.
        painter.setFont(date_);
        const QString when = content.printedAt.toString(QStringLiteral("d. M. yyyy H:mm"));
        painter.drawText(QPointF(width_ - dateMetrics.horizontalAdvance(when), titleMetrics.ascent()), when);

        const QString name = content.municipality.trimmed();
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

} // namespace

void setResultsPageLayout(QPagedPaintDevice &device)
{
    const qreal margin = resultsPageMarginMm;
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter));
}

int paintResultsPages(QPagedPaintDevice &device, const ResultsPages &pages, int first, int last)
{
    const Sheet sheet(device);
    const std::vector<Block> blocks = sheet.layOut(pages.lines);
    const std::vector<Page> laidOut = sheet.paginate(blocks);
    const int count = static_cast<int>(laidOut.size());

    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    bool painted = false;
    for (int number = 1; number <= count; ++number) {
        if ((first > 0 && number < first) || (last > 0 && number > last))
            continue;
        if (painted)
            device.newPage();
        sheet.paintPage(painter, pages, blocks, laidOut[static_cast<std::size_t>(number - 1)], number, count);
        painted = true;
    }
    painter.end();
    return count;
}

QByteArray resultsPdf(const ResultsPages &pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(resultsPagesTitle);
        writer.setCreator(creator());
        setResultsPageLayout(writer);
        paintResultsPages(writer, pages);
    }
    return buffer.data();
}

void saveResultsPdf(const QString &path, const ResultsPages &pages) { saveFileBytes(path, resultsPdf(pages)); }

void setPrintChooser(PrintChooser chooser) { printChooser() = std::move(chooser); }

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
    if (paintResultsPages(printer, pages, first, last) == 0) {
        // Qt tells no reason; a file named in the dialog is at least named.
        if (!printer.outputFileName().isEmpty())
            throw Failure(QStringLiteral("Cannot create file \"") + printer.outputFileName() + u'"');
        throw Failure(QStringLiteral("Printing failed"));
    }
}

} // namespace kel
