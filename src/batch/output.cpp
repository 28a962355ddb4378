/*
 * Turns computed rows into result files, as CSV or as an xlsx workbook put together from XML
 * parts, and writes an example input table. resultRow() lays a row out in the order of
 * resultColumns(), and a writer's row() passes it to a RowPipe, whose thread formats it while the
 * caller goes on. CSV bytes collect in a temporary file, sheets in a zip, and finish() writes the
 * target path. It must therefore follow the last row(); a writer destroyed without it leaves the
 * target unwritten. Failures to save a file are reported as InputError.
 */
#include "batch/output.h"

#include "batch/inputerror.h"
#include "advisor/advice.h"
#include "brko/brko_model.h"
#include "bro/bro_model.h"
#include "common/failure.h"
#include "common/win1250.h"
#include "containers/containers_model.h"
#include "shell/filereplace.h"
#include "shell/resultsfile.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <cmath>
#include <cstring>
#include <string_view>

namespace kel::batch {

namespace {

// The semicolon separates fields because the comma is taken by the decimals; a figure can thus be
// written without quotes.
const QChar csvSeparator = u';';
const QChar csvDecimal = u',';
const QChar xlsxDecimal = u'.';

// Quotes a field only when it holds the separator, a quote or a line break, and doubles the quotes
// inside: a"b becomes "a""b". Other text, leading and trailing blanks included, comes back
// unchanged.
QString csvField(const QString &text)
{
    bool plain = true;
    for (const QChar ch : text)
        if (ch == csvSeparator || ch == u'"' || ch == u'\n' || ch == u'\r') {
            plain = false;
            break;
        }
    if (plain)
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The text carries a decimal point whatever the output: the CSV writer swaps it for a comma and
// the sheet XML needs it as it is. An infinity or a NaN is marked as text, because a numeric sheet
// cell cannot hold one.
ResultCell figureCell(Extended v)
{
    return {numberText(v, u'.'), std::isfinite(v)};
}

ResultCell textCell(const QString &t) { return {t, false}; }

// Bytes built in place: room for a cell's worst case is made first and the
// bytes go in through a pointer, so a row costs no allocation once the
// buffer has grown to its working size.
class ByteBuffer {
public:
    // Returns a place for n more bytes after those committed. Growth at least doubles the buffer:
    // with 100 bytes, 90 of them used and 40 asked for, it becomes 200. A later call may move the
    // data, so the pointer must be written through and committed before the next room() or
    // append().
    char *room(qsizetype n)
    {
        if (used_ + n > data_.size())
            data_.resize(std::max(data_.size() * 2, used_ + n));
        return data_.data() + used_;
    }
    // Takes the end of what was written, which must lie within the last room(). Bytes written
    // without a commit do not count, and the next write covers them; putField() and putText() rely
    // on this to give up halfway.
    void commit(const char *end) { used_ = end - data_.constData(); }
    void append(QByteArrayView bytes)
    {
        char *p = room(bytes.size());
        std::memcpy(p, bytes.data(), std::size_t(bytes.size()));
        commit(p + bytes.size());
    }
    // Takes string literals, whose length is known at compile time; N - 1 leaves out the
    // terminating zero.
    template <std::size_t N>
    void append(const char (&literal)[N])
    {
        append(QByteArrayView(literal, N - 1));
    }
    void number(qint64 n)
    {
        // The longest qint64 in decimal, the lowest negative one, takes 20 characters, so 24 are
        // enough and the result needs no error check.
        char *p = room(24);
        commit(std::to_chars(p, p + 24, n).ptr);
    }
    qsizetype size() const { return used_; }
    QByteArrayView view() const { return {data_.constData(), used_}; }
    // Forgets the bytes but keeps the memory, which is what lets later rows go without allocating.
    void clear() { used_ = 0; }

private:
    QByteArray data_;
    qsizetype used_ = 0;
};

// One UTF-16 unit outside the surrogates as UTF-8; at most three bytes.
inline char *putUtf8(char *p, char16_t u)
{
    // Two worked cases: š, U+0161, gives C5 A1 by the second branch, and the low quotation mark
    // U+201E gives E2 80 9E by the third. A surrogate would come out as three invalid bytes, so
    // callers sort those out first.
    if (u < 0x80) {
        *p++ = char(u);
    } else if (u < 0x800) {
        *p++ = char(0xC0 | (u >> 6));
        *p++ = char(0x80 | (u & 0x3F));
    } else {
        *p++ = char(0xE0 | (u >> 12));
        *p++ = char(0x80 | ((u >> 6) & 0x3F));
        *p++ = char(0x80 | (u & 0x3F));
    }
    return p;
}

// Makes no check for space: the caller's room() must have counted these bytes.
inline char *putLiteral(char *p, std::string_view s)
{
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
}

} // namespace

// The cells must follow resultColumns() exactly: input columns, figures, advice, then the lines,
// the status and the problems, which are the 3 in the reserve. A missing figure or advice still
// takes its place as an empty cell, or the later ones would slide under the wrong heading.
ResultRow resultRow(const InputRow &input, const RowResult &result)
{
    ResultRow cells;
    cells.reserve(columnCount + figureCount + adviceCount + 3);
    for (int c = 0; c < columnCount; ++c)
        cells.append(textCell(input.cell(c)));
    for (int f = 0; f < figureCount; ++f) {
        const auto &figure = result.figures[static_cast<std::size_t>(f)];
        cells.append(figure ? figureCell(*figure) : ResultCell{});
    }
    for (int a = 0; a < adviceCount; ++a)
        cells.append(textCell(result.advice ? (*result.advice)[static_cast<std::size_t>(a)] : QString()));
    cells.append(textCell(result.lines.join(u'\n')));
    cells.append(textCell(statusText(result)));
    // The row's problems beside it, so a CSV alone tells what is wrong.
    QStringList problems;
    for (const Problem &p : result.problems)
        problems << (p.column.isEmpty() ? p.message : p.column + QStringLiteral(": ") + p.message);
    cells.append(textCell(problems.join(u'\n')));
    return cells;
}

namespace {

// The rows on their way to a thread of their own, a few dozen at a time:
// a file's formatting, deflating and writing then run beside the models
// instead of after each row. Only a bounded number of rows wait, so the
// memory stays what it was for a table of any length.
class RowPipe {
public:
    // The thread starts here, before the constructor body of the writer that owns the pipe has
    // run. It waits for the first batch, so the owner can still set up what consume will use as
    // long as it does so before its first push().
    explicit RowPipe(std::function<void(const ResultRow &)> consume)
        : consume_(std::move(consume)), thread_([this] { work(); })
    {
        batch_.reserve(batchRows);
    }

    // Stops the thread, dropping what still waits: the file is not finished.
    ~RowPipe()
    {
        {
            // The flag is set under the mutex so that the thread cannot miss it between testing
            // its condition and going to sleep. A batch being consumed is finished first; the join
            // has to follow, since destroying a running std::thread ends the program.
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        ready_.notify_all();
        thread_.join();
    }

    RowPipe(const RowPipe &) = delete;
    RowPipe &operator=(const RowPipe &) = delete;

    // Throws what the thread's work threw, a few rows late.
    void push(const ResultRow &cells)
    {
        // Gathers the row on the caller's side without locking. The mutex is taken once per 64
        // rows.
        batch_.push_back(cells);
        if (batch_.size() >= batchRows)
            send();
    }

    // Waits for every row to be consumed; throws what the work threw.
    void close()
    {
        // The last batch is usually not full and would otherwise stay behind. With no rows pushed
        // at all, nothing is sent and the thread goes idle at once.
        if (!batch_.empty())
            send();
        std::unique_lock lock(mutex_);
        closed_ = true;
        ready_.notify_all();
        // An empty queue alone is not enough: the last batch has already left it while its rows
        // are still being formatted. The idle flag is set once that work is over, after which the
        // caller may touch the consumer's data.
        done_.wait(lock, [this] { return idle_ && queue_.empty(); });
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    // Up to 8 batches of 64, so 512 rows, wait in the queue, besides the batch being filled and
    // the one being consumed.
    static constexpr std::size_t batchRows = 64;
    static constexpr std::size_t waitingBatches = 8;

    void send()
    {
        std::unique_lock lock(mutex_);
        // Blocks while the queue is full, which slows the models down to the pace of the writing.
        // A failure ends the wait too, so the caller learns of it here instead of queueing more.
        done_.wait(lock, [this] { return queue_.size() < waitingBatches || failure_; });
        if (failure_)
            std::rethrow_exception(failure_);
        queue_.push_back(std::move(batch_));
        // The rows done with are let go here, on the thread that made
        // them: freeing them on the other thread costs the allocator more
        // than the formatting saves.
        std::vector<std::vector<ResultRow>> spent;
        spent.swap(spent_);
        // The lock is released before the old rows are freed, so the other thread need not wait
        // for that.
        lock.unlock();
        ready_.notify_one();
        spent.clear();
        // A vector that was moved from has no promised content, so it is replaced by a new empty
        // one before the next rows go in.
        batch_ = {};
        batch_.reserve(batchRows);
    }

    void work()
    {
        std::unique_lock lock(mutex_);
        while (true) {
            // The stop flag is tested before the queue, so a destructor drops waiting batches,
            // whereas a close with batches left goes on working through them.
            ready_.wait(lock, [this] { return stop_ || !queue_.empty() || closed_; });
            if (stop_)
                return;
            if (queue_.empty()) {
                // Closed and drained: wait for a stop.
                idle_ = true;
                done_.notify_all();
                ready_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (stop_)
                    return;
            }
            idle_ = false;
            std::vector<ResultRow> rows = std::move(queue_.front());
            queue_.pop_front();
            // After a failure the remaining batches are still taken out, unformatted, so the queue
            // empties and close() can return with the stored exception.
            const bool failed = failed_;
            lock.unlock();
            // Sent as soon as the batch has left the queue, not after it is formatted, so a caller
            // waiting for a free place goes on at once.
            done_.notify_all();
            if (!failed) {
                try {
                    for (const ResultRow &cells : rows)
                        consume_(cells);
                } catch (...) {
                    // The mutex is held again from here to the next wait, which expects it locked.
                    // The exception is kept rather than let out, since one leaving a thread's
                    // function ends the program; send() and close() throw it to the caller.
                    lock.lock();
                    spent_.push_back(std::move(rows));
                    failed_ = true;
                    failure_ = std::current_exception();
                    done_.notify_all();
                    continue;
                }
            }
            lock.lock();
            spent_.push_back(std::move(rows));
            // Covers a close() that came while this batch was in work: the queue is empty, so the
            // waiting caller can be woken straight away.
            if (queue_.empty() && closed_) {
                idle_ = true;
                done_.notify_all();
            }
        }
    }

    std::function<void(const ResultRow &)> consume_;
    // Belongs to the pushing thread alone and is touched without the mutex, just as consume_ is
    // called by the worker alone. The queue, the spent rows, the failure and the flags are shared
    // and need the mutex.
    std::vector<ResultRow> batch_;
    std::mutex mutex_;
    // The first wakes the worker for a batch, a close or a stop; the second wakes the pushing
    // thread when a place is free, the work is drained or it has failed.
    std::condition_variable ready_, done_;
    std::deque<std::vector<ResultRow>> queue_;
    std::vector<std::vector<ResultRow>> spent_;
    std::exception_ptr failure_;
    bool failed_ = false;
    bool closed_ = false;
    bool idle_ = false;
    bool stop_ = false;
    // Last, because members are initialised in the order of declaration and the thread uses the
    // others from its first moment.
    std::thread thread_;
};

// The rows wait in a temporary file rather than in memory, so a table of
// any length takes the same memory; the save then copies it piece by piece.
class CsvWriter : public ResultWriter {
public:
    CsvWriter(const QString &path, CsvEncoding encoding) : path_(path), encoding_(encoding)
    {
        // The target path is not touched yet: a table that fails halfway leaves a file already
        // there as it was.
        if (!spill_.open())
            throw InputError(QStringLiteral("Soubor „") + path_
                             + QStringLiteral("“ nelze zapsat: nelze založit dočasný soubor: ") + spill_.errorString());
        // The byte order mark lets a spreadsheet recognise the file as UTF-8. The header follows
        // on the caller's thread, which is possible because the pipe's thread leaves the buffer
        // alone until rows are pushed.
        if (encoding_ == CsvEncoding::Utf8)
            bytes_.append("\xEF\xBB\xBF");
        line(resultColumns());
    }

    void row(const ResultRow &cells) override { pipe_.push(cells); }

    void finish(const QList<ScenarioTotals> &totals, const QList<Problem> &problems) override
    {
        // The order matters: bytes_ and the temporary file belong to the pipe's thread until
        // close() returns, and save() then uses both from this one.
        pipe_.close();
        save(totals, problems);
    }

private:
    void format(const ResultRow &cells)
    {
        // Windows-1250 takes the slower way over a whole line of text and a conversion. UTF-8 is
        // written straight into the buffer, cell by cell; both ways must give the same layout.
        if (encoding_ != CsvEncoding::Utf8) {
            put(rowText(cells));
            return;
        }
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i)
                bytes_.append(";");
            const ResultCell &c = cells[i];
            // putField() returns false before committing anything, so the same cell can be
            // converted afresh without leaving a half-written one in front.
            if (c.number)
                putNumber(c.text);
            else if (!putField(c.text))
                bytes_.append(csvField(c.text).toUtf8());
        }
        bytes_.append("\r\n");
        // Writes out at 1 MiB, so the temporary file gets few large writes and the buffer stays
        // near that size for a table of any length.
        if (bytes_.size() >= (1 << 20))
            flush();
    }

    void save(const QList<ScenarioTotals> &, const QList<Problem> &)
    {
        // The tail under 1 MiB is still in the buffer and has to reach the temporary file before
        // that is read from the start. Totals and problems have no place in a CSV and are not
        // written.
        flush();
        try {
            saveFile(path_, [this](QIODevice &out) {
                spill_.seek(0);
                while (true) {
                    const QByteArray piece = spill_.read(1 << 20);
                    // Tested before the empty piece, because a failed read also returns no bytes
                    // and would otherwise pass for the end of the file.
                    if (spill_.error() != QFileDevice::NoError)
                        throw Failure(QStringLiteral("Stream write error"));
                    if (piece.isEmpty())
                        return true;
                    out.write(piece);
                }
            });
        } catch (const Failure &f) {
            throw InputError(QStringLiteral("Soubor „") + path_ + QStringLiteral("“ nelze zapsat: ") + f.text());
        }
    }

    void line(const QStringList &fields)
    {
        QString text;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i)
                text += csvSeparator;
            text += csvField(fields[i]);
        }
        text += QStringLiteral("\r\n");
        put(text);
    }

private:
    static QString rowText(const ResultRow &cells)
    {
        QString text;
        text.reserve(1024);
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i)
                text += csvSeparator;
            const ResultCell &c = cells[i];
            if (c.number) {
                const qsizetype at = text.size();
                text += c.text;
                // Starts at the figure's first character, so points in text cells earlier in the
                // line keep their form.
                for (qsizetype k = at; k < text.size(); ++k)
                    if (text[k] == u'.')
                        text[k] = csvDecimal;
            } else {
                text += csvField(c.text);
            }
        }
        text += QStringLiteral("\r\n");
        return text;
    }

    // A figure's digits with the decimal comma.
    void putNumber(const QString &digits)
    {
        // Three bytes for each UTF-16 unit is the worst case of putUtf8(); plain digits use one.
        // 12.5 is written as 12,5.
        char *p = bytes_.room(digits.size() * 3);
        for (const QChar ch : digits)
            p = ch == u'.' ? putLiteral(p, ",") : putUtf8(p, ch.unicode());
        bytes_.commit(p);
    }

    // A text cell as UTF-8, quoted when it holds the separator, a quote or
    // a line break. A text with surrogates is left to Qt's conversion, so
    // that a lone one comes out as it always has.
    bool putField(const QString &text)
    {
        // Three bytes a unit plus the two outer quotes. A doubled quote takes two bytes, so it
        // fits its share of three.
        char *const start = bytes_.room(text.size() * 3 + 2);
        char *p = start;
        bool quote = false;
        // Writes the cell as if it needed no quotes and stops at the first character that does.
        // Nothing is committed until the end, so the second pass can begin again from the start.
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u == u';' || u == u'"' || u == u'\n' || u == u'\r') {
                quote = true;
                break;
            }
            if (QChar::isSurrogate(u))
                return false;
            p = putUtf8(p, u);
        }
        if (quote) {
            p = start;
            *p++ = '"';
            // Looks for surrogates again, since the first pass stopped at the special character
            // and has not seen what follows it.
            for (const QChar ch : text) {
                const char16_t u = ch.unicode();
                if (QChar::isSurrogate(u))
                    return false;
                if (u == u'"')
                    *p++ = '"';
                p = putUtf8(p, u);
            }
            *p++ = '"';
        }
        bytes_.commit(p);
        return true;
    }

    void put(const QString &text)
    {
        bytes_.append(encoding_ == CsvEncoding::Utf8 ? text.toUtf8() : toWindows1250(keepWindows1250(text)));
        if (bytes_.size() >= (1 << 20))
            flush();
    }

    void flush()
    {
        // A short write counts as a failure. During the rows this runs on the pipe's thread, so
        // the exception reaches the caller through a later push() or close().
        if (spill_.write(bytes_.view().data(), bytes_.size()) != bytes_.size())
            throw InputError(QStringLiteral("Soubor „") + path_
                             + QStringLiteral("“ nelze zapsat: dočasný soubor nelze zapsat: ") + spill_.errorString());
        bytes_.clear();
    }

    QString path_;
    CsvEncoding encoding_;
    QTemporaryFile spill_;
    ByteBuffer bytes_;
    // Last, so that it stops before what it writes into goes.
    RowPipe pipe_{[this](const ResultRow &cells) { format(cells); }};
};

// Text for an XML element: escaped, with the characters XML cannot hold
// written the way spreadsheets write them (_xHHHH_).
QString xmlText(const QString &text)
{
    // The first pass finds the common text that needs no change and returns it without building a
    // copy. Tabs and line breaks lead into the second pass as well, which copies them as they are.
    bool plain = true;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'&' || u == u'<' || u == u'>' || u == u'"' || u < 0x20 || u >= 0xFFFE) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        switch (u) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        default:
            // XML 1.0 has no form for these characters, so U+000B becomes _x000B_. The capitals
            // are for the hex digits; the replace then puts the x back into lower case.
            if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
                out += QStringLiteral("_x%1_").arg(uint(u), 4, 16, QChar(u'0')).toUpper().replace(u'X', u'x');
            else
                out += ch;
        }
    }
    return out;
}

// One sheet's XML, written row by row into its zip entry.
class SheetWriter {
public:
    // Opens the sheet's zip entry, which stays open until end(). The zip takes one entry after
    // another here, so a sheet has to be ended before the next one is constructed. The index gives
    // the part's name and must agree with writeWorkbookParts().
    SheetWriter(ZipWriter &zip, int index, const std::vector<int> &widths = {}) : zip_(zip)
    {
        zip_.begin(QStringLiteral("xl/worksheets/sheet%1.xml").arg(index));
        // The pane with ySplit 1 keeps the header row in view while scrolling.
        QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                      "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
                                      "activePane=\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews>");
        // Left out when there are no widths, because the schema does not allow an empty cols
        // element. It has to stand between sheetViews and sheetData.
        if (!widths.empty()) {
            head += QStringLiteral("<cols>");
            for (std::size_t i = 0; i < widths.size(); ++i)
                head += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\" customWidth=\"1\"/>")
                            .arg(i + 1)
                            .arg(widths[i]);
            head += QStringLiteral("</cols>");
        }
        head += QStringLiteral("<sheetData>");
        put(head);
    }

    void row(const ResultRow &cells)
    {
        // Counted before use, so the first row written, the header, is row 1 as the format asks.
        ++row_;
        // Cells in order, an empty one as <c/>, so no cell needs its
        // reference.
        bytes_.append("<row r=\"");
        bytes_.number(row_);
        bytes_.append("\">");
        for (const ResultCell &c : cells) {
            if (c.number) {
                bytes_.append("<c><v>");
                putText(c.text);
                bytes_.append("</v></c>");
            } else if (c.text.isEmpty()) {
                bytes_.append("<c/>");
            } else {
                // The empty text went to the branch above, so front() and back() have a character
                // to return. Without the attribute, a reader may drop blanks at the ends of the
                // text.
                const bool keepSpaces = c.text.front().isSpace() || c.text.back().isSpace() || c.text.contains(u'\n');
                if (keepSpaces)
                    bytes_.append("<c t=\"inlineStr\"><is><t xml:space=\"preserve\">");
                else
                    bytes_.append("<c t=\"inlineStr\"><is><t>");
                putText(c.text);
                bytes_.append("</t></is></c>");
            }
        }
        bytes_.append("</row>");
        if (bytes_.size() >= (1 << 20))
            flush();
    }

    // Writes the strings as text cells even when they look like numbers, so "0,75" in the template
    // stays as typed.
    void texts(const QStringList &texts)
    {
        ResultRow cells;
        for (const QString &t : texts)
            cells.append(textCell(t));
        row(cells);
    }

    void end()
    {
        // The closing tags must be flushed into the entry before it is ended, since nothing can be
        // added to it afterwards.
        bytes_.append("</sheetData></worksheet>");
        flush();
        zip_.end();
    }

private:
    void put(const QString &xml) { bytes_.append(xml.toUtf8()); }

    void flush()
    {
        zip_.write(bytes_.view());
        bytes_.clear();
    }

    // A cell's text escaped as UTF-8 straight into the buffer. A text with
    // surrogates is left to Qt's conversion, so that a lone one comes out as
    // it always has.
    void putText(const QString &text)
    {
        // The longest escape, _xHHHH_, is seven bytes for one unit.
        char *p = bytes_.room(text.size() * 7);
        // The same rules as xmlText(), but without building a QString. A change to the escapes has
        // to be made in both, as the surrogate case below falls back on that function.
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            switch (u) {
            case u'&':
                p = putLiteral(p, "&amp;");
                break;
            case u'<':
                p = putLiteral(p, "&lt;");
                break;
            case u'>':
                p = putLiteral(p, "&gt;");
                break;
            case u'"':
                p = putLiteral(p, "&quot;");
                break;
            default:
                if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF) {
                    static const char hex[] = "0123456789ABCDEF";
                    p = putLiteral(p, "_x");
                    // Takes four bits at a time from the top: for U+000B the shifts 12, 8, 4 and 0
                    // give 0, 0, 0 and B.
                    for (int shift = 12; shift >= 0; shift -= 4)
                        *p++ = hex[(u >> shift) & 0xF];
                    *p++ = '_';
                } else if (QChar::isSurrogate(u)) {
                    // What was written through p is not committed, so the append starts at the
                    // cell's beginning and replaces it. The append may also move the buffer, which
                    // makes p unusable; hence the return.
                    bytes_.append(xmlText(text).toUtf8());
                    return;
                } else {
                    p = putUtf8(p, u);
                }
            }
        }
        bytes_.commit(p);
    }

    ZipWriter &zip_;
    ByteBuffer bytes_;
    qint64 row_ = 0;
};

// The order is that of the indexes 1 to 4 given to the sheet writers in XlsxWriter::finish() and
// its constructor.
const QStringList &sheetNames()
{
    static const QStringList names{QStringLiteral("Výsledky"), QStringLiteral("Souhrn"), QStringLiteral("Kontroly"),
                                   QStringLiteral("Metodika")};
    return names;
}

// The parts every workbook needs besides its sheets.
void writeWorkbookParts(ZipWriter &zip, const QStringList &sheets)
{
    QString types = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>");
    QString workbook = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>");
    QString rels = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        // One number ties a sheet together: its part name sheetN.xml, its sheetId and its relation
        // rIdN. A wrong one in any of the three lists makes the workbook unreadable or swaps
        // sheets.
        const int n = int(i) + 1;
        types += QStringLiteral("<Override PartName=\"/xl/worksheets/sheet%1.xml\" "
                                "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>")
                     .arg(n);
        workbook += QStringLiteral("<sheet name=\"") + xmlText(sheets[i])
                    + QStringLiteral("\" sheetId=\"%1\" r:id=\"rId%1\"/>").arg(n);
        rels += QStringLiteral("<Relationship Id=\"rId%1\" "
                               "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                               "Target=\"worksheets/sheet%1.xml\"/>")
                    .arg(n);
    }
    types += QStringLiteral("</Types>");
    workbook += QStringLiteral("</sheets></workbook>");
    // The styles take the first id after the sheets: rId5 for four sheets, rId3 for the template's
    // two.
    rels += QStringLiteral("<Relationship Id=\"rId%1\" "
                           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                           "Target=\"styles.xml\"/></Relationships>")
                .arg(sheets.size() + 1);
    const QString rootRels = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>");
    // General number format only: a figure shows the digits it holds.
    const QString styles = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
        "</styleSheet>");
    // Each part is opened, written and ended in one go, so the sheets must have been ended before
    // writeWorkbookParts() is called.
    const auto put = [&zip](const QString &name, const QString &xml) {
        zip.begin(name);
        zip.write(xml.toUtf8());
        zip.end();
    };
    put(QStringLiteral("[Content_Types].xml"), types);
    put(QStringLiteral("_rels/.rels"), rootRels);
    put(QStringLiteral("xl/workbook.xml"), workbook);
    put(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    put(QStringLiteral("xl/styles.xml"), styles);
}

ResultCell number(Extended v) { return figureCell(v); }
ResultCell text(const QString &t) { return textCell(t); }

// Lists the coefficients straight from the models' constants, so a changed constant shows up here
// without editing a second copy of the number.
void methodSheet(SheetWriter &sheet)
{
    sheet.texts({QStringLiteral("Modul"), QStringLiteral("Koeficient"), QStringLiteral("Hodnota"),
                 QStringLiteral("Jednotka")});
    const QString brko = QStringLiteral("BRKO");
    const auto add = [&sheet](const QString &module, const QString &what, Extended value, const QString &unit) {
        sheet.row({text(module), text(what), number(value), text(unit)});
    };
    add(brko, QStringLiteral("Odpad obyvatele skupiny C, první období"), brko::rateCPeriodA, QStringLiteral("kg"));
    add(brko, QStringLiteral("Odpad obyvatele skupiny C, druhé období"), brko::rateCPeriodB, QStringLiteral("kg"));
    add(brko, QStringLiteral("Odpad obyvatele skupiny P, první období"), brko::ratePPeriodA, QStringLiteral("kg"));
    add(brko, QStringLiteral("Odpad obyvatele skupiny P, druhé období"), brko::ratePPeriodB, QStringLiteral("kg"));
    add(brko, QStringLiteral("Délka prvního období"), brko::periodAFactor, QStringLiteral("týdnů"));
    add(brko, QStringLiteral("Délka druhého období"), brko::periodBFactor, QStringLiteral("týdnů"));
    add(brko, QStringLiteral("Biologicky rozložitelný podíl, skupina C"), brko::bioShareC, QString());
    add(brko, QStringLiteral("Biologicky rozložitelný podíl, skupina P"), brko::bioShareP, QString());
    add(brko, QStringLiteral("Výtěžnost"), brko::yieldPercent, QStringLiteral("%"));
    add(brko, QStringLiteral("Objemová hmotnost"), brko::densityKgPerM3, QStringLiteral("kg/m3"));
    const QString bro = QStringLiteral("BRO");
    const auto range = [&sheet, &bro](const QString &what, const YieldRange &r) {
        sheet.row({text(bro), text(QStringLiteral("Doporučená výnosnost: ") + what), number(r.low), number(r.high),
                   text(QStringLiteral("t/ha/rok"))});
    };
    range(QStringLiteral("zahrady"), gardenYield);
    range(QStringLiteral("parky"), parkYield);
    range(QStringLiteral("hřiště"), playgroundYield);
    range(QStringLiteral("louky"), meadowYield);
    range(QStringLiteral("pastviny"), pastureYield);
    range(QStringLiteral("rekreační a ostatní plochy"), otherAreaYield);
    const QString vessels = QStringLiteral("Počet nádob");
    add(vessels, QStringLiteral("Hmotnost odpadu v kontejneru"), containerDensity, QStringLiteral("t/m3"));
    add(vessels, QStringLiteral("Hmotnost odpadu ve sběrné nádobě"), binDensity, QStringLiteral("t/m3"));
    add(vessels, QStringLiteral("Litrů v krychlovém metru"), litresPerCubicMetre, QStringLiteral("l/m3"));
}

class XlsxWriter : public ResultWriter {
public:
    explicit XlsxWriter(const QString &path) : path_(path)
    {
        // The results sheet first, so its rows go straight into the zip.
        std::vector<int> widths;
        // A column is as wide as its heading plus two, and at least 10: a heading of 4 characters
        // gets 10, one of 19 gets 21.
        for (const QString &c : resultColumns())
            widths.push_back(std::max(10, int(c.size()) + 2));
        results_ = std::make_unique<SheetWriter>(zip_, 1, widths);
        results_->texts(resultColumns());
    }

    void row(const ResultRow &cells) override { pipe_.push(cells); }

    void finish(const QList<ScenarioTotals> &totals, const QList<Problem> &problems) override
    {
        // Once the pipe is drained, its thread no longer writes to the results sheet, which can
        // then be ended here. That frees the zip for the sheets that follow.
        pipe_.close();
        results_->end();

        SheetWriter summary(zip_, 2, {24, 40, 20, 20, 20, 12});
        summary.texts({QStringLiteral("scenar"), QStringLiteral("ukazatel"), QStringLiteral("soucet"),
                       QStringLiteral("vychozi"), QStringLiteral("rozdil"), QStringLiteral("radku")});
        // Points into the caller's list and is valid during this call. It stays null without a
        // default scenario, and the default and difference columns are then empty.
        const ScenarioTotals *base = nullptr;
        for (const ScenarioTotals &t : totals)
            if (t.scenario == defaultScenario)
                base = &t;
        // Gives a row for each pair of scenario and figure, also where no row computed the figure:
        // its sum is then an empty cell and its count 0, so an absent figure is not taken for a
        // zero.
        for (const ScenarioTotals &t : totals)
            for (int f = 0; f < figureCount; ++f) {
                const std::optional<Extended> diff = differenceToDefault(t, totals, f);
                summary.row({text(t.scenario), text(figureTitle(f)),
                             t.has(f) ? number(t.sum(f)) : text(QString()),
                             base && base->has(f) ? number(base->sum(f)) : text(QString()),
                             diff ? number(*diff) : text(QString()),
                             number(static_cast<Extended>(t.counts[static_cast<std::size_t>(f)]))});
            }
        summary.end();

        SheetWriter checks(zip_, 3, {8, 10, 20, 24, 80});
        checks.texts({QStringLiteral("radek"), QStringLiteral("druh"), QStringLiteral("sloupec"),
                      QStringLiteral("text_bunky"), QStringLiteral("zprava")});
        for (const Problem &p : problems)
            checks.row({number(static_cast<Extended>(p.row)),
                        text(p.kind == Problem::Error ? QStringLiteral("chyba") : QStringLiteral("varování")),
                        text(p.column), text(p.cell), text(p.message)});
        checks.end();

        SheetWriter method(zip_, 4, {14, 48, 12, 12, 12});
        methodSheet(method);
        method.end();

        writeWorkbookParts(zip_, sheetNames());
        // The zip is completed in memory before the target is opened, so an exception while the
        // sheets are built leaves that path alone.
        writeFileAtomically(path_, zip_.finish());
    }

private:
    QString path_;
    ZipWriter zip_;
    std::unique_ptr<SheetWriter> results_;
    // Last, so that it stops before what it writes into goes.
    RowPipe pipe_{[this](const ResultRow &cells) { results_->row(cells); }};
};

// Looks at what follows the last dot, in either letter case: for results.v2.CSV that is CSV, which
// matches csv.
bool hasSuffix(const QString &path, const QString &suffix)
{
    return QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0;
}

// The template's two worked rows: one municipality, its default scenario
// and a variant, every module and every link word.
QList<std::array<QString, columnCount>> templateRows(QChar decimal)
{
    // The examples are written with a point and take the separator asked for: 0.75 becomes 0,75
    // with a comma.
    const auto d = [decimal](const char *text) { return QString::fromLatin1(text).replace(u'.', decimal); };
    std::array<QString, columnCount> a, b;
    a[kod_obce] = QStringLiteral("500011");
    a[obec] = QStringLiteral("Horní Ves");
    a[obyvatel] = QStringLiteral("1000");
    a[obyvatel_c] = QStringLiteral("600");
    a[obyvatel_p] = QStringLiteral("400");
    a[zahrady_ha] = d("1.5");
    a[zahrady_t_ha] = QStringLiteral("8");
    a[parky_ha] = d("0.75");
    a[parky_t_ha] = d("12.5");
    a[drevni_hmota_t] = QStringLiteral("3");
    a[verejna_zelen_t] = d("0.2");
    a[ostatni_hmota_t] = QStringLiteral("1");
    a[kontejner_m3] = QStringLiteral("14");
    a[kontejner_svozu] = QStringLiteral("12");
    // The link words make the row depend on itself: this one needs the BRO cells above, and the
    // vypocet counts below need the container and bin cells. Clearing those cells would make the
    // example report errors.
    a[kontejner_t] = linkBro;
    a[nadoba_l] = QStringLiteral("120");
    a[nadoba_svozu] = QStringLiteral("52");
    a[nadoba_t] = linkBrko;
    a[druh_bioodpadu] = QStringLiteral("BRO ze zahrad");
    a[nadoby_ks] = linkCount;
    a[cena_nadoby_kc] = QStringLiteral("500");
    a[kontejnery_ks] = linkCount;
    a[cena_kontejneru_kc] = QStringLiteral("20000");
    a[km] = QStringLiteral("100");
    a[cena_km_kc] = QStringLiteral("25");
    // The variant copies the first row and changes a few cells. It keeps the municipality code,
    // which is no repeat because the scenario differs.
    b = a;
    b[scenar] = QStringLiteral("varianta A");
    b[nadoba_l] = QStringLiteral("240");
    b[nadoba_svozu] = QStringLiteral("52");
    b[druh_bioodpadu] = QStringLiteral("BRO z obce");
    b[km] = QStringLiteral("80");
    return {a, b};
}

QString wasteKindsText() { return wasteKinds().join(QStringLiteral(", ")); }

// The first entry is the heading of the sheet, the others its rows of three: columns, allowed
// word, meaning.
QList<QStringList> allowedWords()
{
    return {
        {QStringLiteral("sloupec"), QStringLiteral("povolená slova"), QStringLiteral("význam")},
        {columnId(kontejner_t) + QStringLiteral(", ") + columnId(nadoba_t), linkBrko,
         QStringLiteral("množství z výsledku BRKO tohoto řádku, jak je vypsáno")},
        {columnId(kontejner_t) + QStringLiteral(", ") + columnId(nadoba_t), linkBro,
         QStringLiteral("množství z výsledku BRO tohoto řádku, jak je vypsáno")},
        {columnId(nadoby_ks), linkCount, QStringLiteral("počet sběrných nádob vypočtený v tomto řádku")},
        {columnId(kontejnery_ks), linkCount, QStringLiteral("počet kontejnerů vypočtený v tomto řádku")},
        {columnId(druh_bioodpadu), wasteKindsText(), QStringLiteral("položka seznamu druhů bioodpadu")},
        {columnId(scenar), QString(), QStringLiteral("prázdné znamená „") + defaultScenario + QStringLiteral("“")},
    };
}

} // namespace

// Sets the order of headings that resultRow() must fill cell for cell; a column added here needs
// its cell there and a larger reserve.
QStringList resultColumns()
{
    QStringList names;
    for (int c = 0; c < columnCount; ++c)
        names << columnId(c);
    for (int f = 0; f < figureCount; ++f)
        names << figureId(f);
    for (int a = 0; a < adviceCount; ++a)
        names << adviceId(a);
    names << QStringLiteral("vypis") << QStringLiteral("stav") << QStringLiteral("kontroly");
    return names;
}

QString statusText(const RowResult &result)
{
    // The gravest state wins: a row with both an error and a warning is a chyba, and a repeated
    // row is one too. A row that names just the municipality has no lines and no advice, so
    // nothing was there to compute.
    if (result.hasErrors())
        return QStringLiteral("chyba");
    if (!result.problems.isEmpty())
        return QStringLiteral("varování");
    if (result.lines.isEmpty() && !result.advice)
        return QStringLiteral("nic k výpočtu");
    return QStringLiteral("v pořádku");
}

// Translates the Failure of the shared save routine into the InputError that the batch reports,
// with the path added to the text.
void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    try {
        saveFileBytes(path, bytes);
    } catch (const Failure &f) {
        throw InputError(QStringLiteral("Soubor „") + path + QStringLiteral("“ nelze zapsat: ") + f.text());
    }
}

std::unique_ptr<ResultWriter> csvResults(const QString &path, CsvEncoding encoding)
{
    return std::make_unique<CsvWriter>(path, encoding);
}

std::unique_ptr<ResultWriter> xlsxResults(const QString &path) { return std::make_unique<XlsxWriter>(path); }

// Returns null for a suffix other than xlsx or csv, which the caller has to test. The encoding has
// no effect on a workbook.
std::unique_ptr<ResultWriter> resultsFor(const QString &path, CsvEncoding csvEncoding)
{
    if (hasSuffix(path, QStringLiteral("xlsx")))
        return xlsxResults(path);
    if (hasSuffix(path, QStringLiteral("csv")))
        return csvResults(path, csvEncoding);
    return nullptr;
}

void writeTemplate(const QString &path, CsvEncoding csvEncoding)
{
    QStringList header;
    for (int c = 0; c < columnCount; ++c)
        header << columnId(c);
    if (hasSuffix(path, QStringLiteral("csv"))) {
        // The bytes are gathered whole, since the template is a header and two rows; no pipe or
        // temporary file is needed. The mark goes in front for UTF-8 alone.
        QByteArray bytes = csvEncoding == CsvEncoding::Utf8 ? QByteArrayLiteral("\xEF\xBB\xBF") : QByteArray();
        const auto line = [&](const QStringList &fields) {
            QString text;
            for (qsizetype i = 0; i < fields.size(); ++i)
                text += (i ? QString(csvSeparator) : QString()) + csvField(fields[i]);
            text += QStringLiteral("\r\n");
            bytes += csvEncoding == CsvEncoding::Utf8 ? text.toUtf8() : toWindows1250(keepWindows1250(text));
        };
        line(header);
        for (const auto &row : templateRows(csvDecimal))
            line(QStringList(row.begin(), row.end()));
        writeFileAtomically(path, bytes);
        return;
    }
    // Checked before anything is built, so an unknown suffix leaves no file behind. Unlike
    // resultsFor(), this throws instead of returning null.
    if (!hasSuffix(path, QStringLiteral("xlsx")))
        throw InputError(QStringLiteral("Soubor „") + path + QStringLiteral("“: vzor umím zapsat jen jako .xlsx nebo .csv."));
    ZipWriter zip;
    {
        std::vector<int> widths;
        for (const QString &c : header)
            widths.push_back(std::max(10, int(c.size()) + 2));
        // The two sheets are written one after the other, the first ended before the second
        // begins. Their indexes 1 and 2 match the two names passed to writeWorkbookParts() below.
        SheetWriter sheet(zip, 1, widths);
        sheet.texts(header);
        // Figures as texts with the decimal comma, as a Czech planner types them.
        for (const auto &row : templateRows(csvDecimal))
            sheet.texts(QStringList(row.begin(), row.end()));
        sheet.end();
    }
    {
        SheetWriter words(zip, 2, {30, 60, 60});
        for (const QStringList &r : allowedWords())
            words.texts(r);
        words.end();
    }
    writeWorkbookParts(zip, {QStringLiteral("Obce"), QStringLiteral("Povolená slova")});
    writeFileAtomically(path, zip.finish());
}

} // namespace kel::batch
