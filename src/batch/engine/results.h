#pragma once

#include "batch/engine/engine.h"
#include "batch/engine/summary.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>
#include <optional>
#include <vector>

namespace kel::batch {

// One cell of the results: a text, or a figure as its printed digits
// (decimal point), which a spreadsheet holds as a number.
struct ResultCell {
    QString text;
    bool number = false;
    // An input's own text that reads as a number (readsAsNumber): a CSV
    // gives it back as it was, a workbook holds the number, so a column of
    // them can be summed.
    bool numericText = false;
};

// A row's cells for the files, their texts one after another in one
// buffer: a row goes to every file without a string per cell, and a row
// made again over one that is done with takes no new memory, so the
// allocator stays out of the run's way.
class ResultRow {
public:
    struct Cell {
        QStringView text;
        bool number = false;
        bool numericText = false;
    };

    ResultRow() = default;
    ResultRow(std::initializer_list<ResultCell> cells)
    {
        for (const ResultCell &c : cells)
            append(c);
    }

    void append(QStringView text, bool number = false, bool numericText = false)
    {
        slots_.push_back({quint32(text_.size()), quint32(text.size()), number, numericText});
        text_.insert(text_.end(), text.utf16(), text.utf16() + text.size());
    }
    void append(const ResultCell &cell) { append(cell.text, cell.number, cell.numericText); }
    ResultRow &operator<<(const ResultCell &cell)
    {
        append(cell);
        return *this;
    }
    // One cell of texts joined by the separator.
    void appendJoined(const QStringList &texts, QChar separator);

    qsizetype size() const { return qsizetype(slots_.size()); }
    bool isEmpty() const { return slots_.empty(); }
    Cell operator[](qsizetype i) const
    {
        const Slot &s = slots_[std::size_t(i)];
        return {QStringView(text_.data() + s.at, qsizetype(s.size)), s.number, s.numericText};
    }
    // Keeps the memory, for the next row.
    void clear()
    {
        text_.clear();
        slots_.clear();
    }
    void reserve(qsizetype cells) { slots_.reserve(std::size_t(cells)); }

private:
    struct Slot {
        quint32 at, size;
        bool number, numericText;
    };
    std::vector<char16_t> text_;
    std::vector<Slot> slots_;
};

// Whether a cell's text reads as a number in the convention of decimal:
// an optional "-", digits without a leading zero (a code such as "050001"
// is a text), the decimal separator with digits after it, an exponent; no
// grouping, no "+". At most 15 significant digits, all a spreadsheet keeps,
// so the number shows the same digits. Without exponent, a text with one
// is a text.
bool readsAsNumber(QStringView text, QChar decimal, bool exponent = true);

// A row's cells in the order of resultColumns(); each figure printed once,
// whatever the number of files. Given the table's decimal separator, the
// input's texts that read as numbers are marked so.
ResultRow resultRow(const InputRow &input, const RowResult &result, std::optional<QChar> decimal = std::nullopt);
// The same into cells, over what they held.
void resultRow(const InputRow &input, const RowResult &result, std::optional<QChar> decimal, ResultRow &cells);

// The results table's header: the input columns, the figures, the advice,
// the log lines, the status and the row's problems.
QStringList resultColumns();
// A row's status text.
QString statusText(const RowResult &result);
// The same for a result kept without its lines and advice: logged says
// whether it had any.
QString statusText(const RowResult &result, bool logged);

// A results file, fed row by row as the batch goes and written in one
// atomic step at the end, so a batch that stops early leaves every earlier
// file whole. The end comes in two halves, so that a batch writing several
// files replaces none of them before all are written.
class ResultWriter {
public:
    virtual ~ResultWriter() = default;
    virtual QString path() const = 0;
    virtual void row(const ResultRow &cells) = 0;
    // A problem as the batch meets it, in the order of the checks; a file
    // that lists them writes it down at once rather than keeping it.
    // Throws InputError.
    virtual void problem(const Problem &) {}
    // The comparison of the scenarios, before prepare; a file that shows
    // it keeps it (the workbook's "Souhrn" and "Rozdíly").
    virtual void summarize(const Summary &) {}
    // The same when the summary keeps only its first difference rows and
    // checks: the walk gives them all, the checks as the last of the
    // problems, and stays valid until prepare returns. A file that shows
    // neither takes the summary alone.
    virtual void summarize(const Summary &summary, const SummaryWalk &) { summarize(summary); }
    // Writes the whole file beside its place; the earlier file is still
    // there as it was. problems are those given neither to problem() nor
    // by the walk: all of them for a caller that gave none. Throws
    // InputError when the file cannot be written.
    virtual void prepare(const QList<ScenarioTotals> &totals, const QList<Problem> &problems) = 0;
    // Puts the prepared file in place. Throws InputError.
    virtual void commit() = 0;
    // Both, for a file written alone.
    void finish(const QList<ScenarioTotals> &totals, const QList<Problem> &problems)
    {
        prepare(totals, problems);
        commit();
    }
};

} // namespace kel::batch
