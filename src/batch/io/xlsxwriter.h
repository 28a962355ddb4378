#pragma once

#include "batch/engine/results.h"
#include "batch/io/xml.h"
#include "batch/io/zip.h"

#include <QIODevice>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace kel::batch {

// The most rows a sheet holds in the spreadsheets that read it, the
// header included.
inline constexpr qint64 sheetRowLimit = 1048576;

// One sheet's XML, written row by row into its zip entry: every cell with
// its reference ("B7"), an empty cell left out, the header row frozen.
// Sheets are numbered from 1 in the workbook's order.
struct SheetOptions {
    // The sheet's name, for a message.
    QString name;
    // The least widths of the columns in characters, from the first column
    // on; each column is as wide as the longest of its first rows' texts
    // too, up to a limit.
    std::vector<int> widths;
    // Deflated on worker threads, a megabyte of XML at a time, while the
    // rows go on: for the long results sheet, whose thread would otherwise
    // spend most of its time deflating.
    bool deflatedAside = false;
};

class SheetWriter {
public:
    using Options = SheetOptions;
    SheetWriter(ZipWriter &zip, int index, SheetOptions options = {});
    // The same sheet into a file of its own (a temporary one), for a sheet
    // whose rows come while another sheet is being written into the zip;
    // copyInto then puts it into its entry. target names the workbook in
    // a message.
    SheetWriter(QIODevice &spill, const QString &target, SheetOptions options = {});
    ~SheetWriter();
    SheetWriter(const SheetWriter &) = delete;
    SheetWriter &operator=(const SheetWriter &) = delete;
    // Copies a sheet written into a file into the zip as sheet index:
    // false when the file cannot be read back.
    static bool copyInto(QIODevice &spill, ZipWriter &zip, int index);

    // Throws InputError past sheetRowLimit rows.
    void row(const ResultRow &cells);
    void texts(const QStringList &texts);
    void end();

private:
    void start();
    void flush();

    void put(QByteArrayView bytes);

    ZipWriter *zip_ = nullptr;
    QIODevice *spill_ = nullptr;
    QString target_;
    SheetOptions options_;
    std::unique_ptr<PieceQueue> pieces_;
    XmlWriter xml_;
    qint64 row_ = 0;
    bool started_ = false;
};

// A long sheet made on several threads at once, for a sheet written after
// the table's last row, when nothing else is left to run beside it. Its
// rows come in pieces; each piece is made into its cells and XML and
// deflated on a thread of its own while the next pieces come, and the
// pieces go into the zip entry in their order. Only a few pieces wait, so
// a sheet of any length takes the same memory. The sheet reads as the one
// SheetWriter writes: the same head, widths from the first rows, cells.
class SheetPieces {
public:
    // Makes the cells of the piece's i-th row, on a worker thread: it
    // reads only what the piece holds.
    using PieceRows = std::function<void(std::size_t i, ResultRow &cells)>;

    SheetPieces(ZipWriter &zip, int index, SheetOptions options, QStringList header);
    SheetPieces(const SheetPieces &) = delete;
    SheetPieces &operator=(const SheetPieces &) = delete;

    // The next n rows. Throws InputError past sheetRowLimit rows, and what
    // the making of an earlier piece threw.
    void add(std::size_t n, PieceRows rows);
    void end();

private:
    ZipWriter *zip_;
    SheetOptions options_;
    QStringList header_;
    qint64 rows_ = 1; // the header's
    bool first_ = true;
    PieceQueue pieces_;
};

// The items of a long sheet, a piece at a time, into SheetPieces: cells
// makes an item's row on a worker thread, from the item's copy alone.
template <class Item>
class ParallelSheet {
public:
    static constexpr std::size_t pieceRows = 1024;
    using Cells = std::function<void(const Item &, ResultRow &)>;

    ParallelSheet(ZipWriter &zip, int index, SheetOptions options, QStringList header, Cells cells)
        : pieces_(zip, index, std::move(options), std::move(header)), cells_(std::move(cells))
    {
        items_.reserve(pieceRows);
    }

    void add(const Item &item)
    {
        items_.push_back(item);
        if (items_.size() == pieceRows)
            send();
    }
    void end()
    {
        send();
        pieces_.end();
    }

private:
    void send()
    {
        if (items_.empty())
            return;
        auto items = std::make_shared<const std::vector<Item>>(std::move(items_));
        items_ = {};
        items_.reserve(pieceRows);
        pieces_.add(items->size(), [items, cells = cells_](std::size_t i, ResultRow &row) { cells((*items)[i], row); });
    }

    SheetPieces pieces_;
    Cells cells_;
    std::vector<Item> items_;
};

// The parts every workbook needs besides its sheets, which were written as
// sheet1.xml, sheet2.xml… in this order: the content types, the
// relations, the workbook with the sheets' names, and the one style (the
// general number format, so a figure shows the digits it holds).
void writeWorkbookParts(ZipWriter &zip, const QStringList &sheetNames);

// The letters of a column counted from 0: A, …, Z, AA, …
QString columnLetters(int column);

} // namespace kel::batch
