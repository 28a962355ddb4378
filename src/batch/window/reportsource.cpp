/*
 * Supplies the report's summary, counts, rows, differences and problem lines, range by range, from
 * one of two sources. One reads straight from the window's model; the other runs the whole table
 * file in its constructor, packs what the run yields into temporary files and afterwards unpacks
 * just the ranges asked for. Both put the comparison's notes before the table's problems and name
 * a row's scenario through the summary. A packed record must be read back in the order and with
 * the types it was written in. A temporary file that cannot be made, written or read ends in
 * InputError.
 */
#include "batch/window/reportsource.h"

#include "batch/engine/inputerror.h"
#include "batch/engine/packed.h"
#include "batch/engine/reasons.h"
#include "batch/engine/results.h"
#include "batch/engine/run.h"
#include "batch/engine/spillsort.h"
#include "batch/window/batchtable.h"
#include "files/scratchfile.h"

#include <QSet>
#include <cstring>
#include <vector>

namespace kel::batch {

QString problemLine(const Problem &p)
{
    QString where = QStringLiteral("Řádek %1").arg(p.row);
    // A column that columnOf knows is shown by its title, an unknown one by the text the problem
    // carries; a problem without a column names the row alone.
    const int column = columnOf(p.column);
    if (column >= 0)
        where += QStringLiteral(", sloupec „") + columnTitle(column) + QStringLiteral("“");
    else if (!p.column.isEmpty())
        where += QStringLiteral(", sloupec „") + p.column + QStringLiteral("“");
    const QString kind = p.kind == Problem::Error ? QStringLiteral("chyba") : QStringLiteral("varování");
    return where + QStringLiteral(" (") + kind + QStringLiteral("): ") + p.message;
}

namespace {

using Figures = std::array<std::optional<Extended>, figureCount>;
constexpr std::size_t valueBytes = 10; // the extended type without its padding

// A row's figures: which it has, then each one's ten bytes.
void putFigures(PackedOut &out, const Figures &f)
{
    // One bit per figure, the lowest for the first: with only figures 0 and 2 present the mask is
    // 5 and 20 bytes follow. The mask has sixteen bits, so figureCount must not pass 16.
    std::uint16_t mask = 0;
    for (std::size_t i = 0; i < f.size(); ++i)
        if (f[i])
            mask = std::uint16_t(mask | (1U << i));
    out.put(mask);
    for (const auto &v : f)
        if (v) {
            const Extended x = *v;
            out.bytes(reinterpret_cast<const char *>(&x), valueBytes);
        }
}

Figures takeFigures(PackedIn &in)
{
    Figures f;
    const std::uint16_t mask = in.get<std::uint16_t>();
    for (std::size_t i = 0; i < f.size(); ++i)
        if ((mask >> i) & 1U) {
            // Zeroed first, since the copy fills ten bytes and leaves the padding as it was.
            Extended x = 0;
            std::memcpy(&x, in.take(valueBytes), valueBytes);
            f[i] = x;
        }
    return f;
}

[[noreturn]] void spillFailed(const QString &reason)
{
    throw InputError(QStringLiteral("Zprávu nelze vytvořit: dočasný soubor nelze zapsat: ") + czechReason(reason)
                     + u'.');
}

// Records one after another in a temporary file, read back by ranges of
// their numbers: every 256th record's place is kept, so a range begins
// with at most 255 records skipped.
class Records {
public:
    // A record is its length in four bytes, then its bytes. It is copied to pending_ and goes to
    // the file once 256 KiB have gathered, so the caller may reuse its buffer at once. The first
    // record makes the file; a list that stays empty has none.
    void add(const std::vector<char> &bytes)
    {
        if (!file_) {
            file_ = std::make_unique<ScratchFile>();
            if (!file_->create())
                spillFailed(file_->errorString());
        }
        // The mark is the place the record will have once pending_ is written at written_, so it
        // holds before the flush too. Records 0, 256, 512 and so on get one.
        if (count_ % perMark == 0)
            marks_.push_back(written_ + qint64(pending_.size()));
        const std::uint32_t n = std::uint32_t(bytes.size());
        const char *p = reinterpret_cast<const char *>(&n);
        pending_.insert(pending_.end(), p, p + 4);
        pending_.insert(pending_.end(), bytes.begin(), bytes.end());
        ++count_;
        if (pending_.size() >= (std::size_t(1) << 18))
            flush();
    }
    qint64 size() const { return count_; }

    void read(qint64 first, qint64 last, const std::function<void(const char *)> &each) const
    {
        // An empty range must end here: if nothing was ever added, there is neither a file nor a
        // mark to look up.
        if (first >= last)
            return;
        // Records still in pending_ are not in the file yet, so even a const read writes them out
        // first; hence the mutable fields.
        flush();
        // For first = 300 this is mark 1: n starts at 256 and 44 records are stepped over by their
        // lengths. last must not pass size(), or the reading meets the end of the file and throws.
        qint64 at = marks_[std::size_t(first / perMark)];
        qint64 n = first - first % perMark;
        std::vector<char> buffer;
        std::size_t pos = 0;
        // Makes sure that many bytes lie in the buffer from pos on. Used bytes are dropped and the
        // rest moves to the front, so a pointer into the buffer holds only until the next refill;
        // what each receives is good for that call alone. at stays the file offset just past the
        // buffer's last byte.
        const auto have = [&](std::size_t bytes) {
            if (buffer.size() - pos >= bytes)
                return;
            buffer.erase(buffer.begin(), buffer.begin() + qsizetype(pos));
            pos = 0;
            const std::size_t want = std::max<std::size_t>(bytes - buffer.size(), std::size_t(1) << 16);
            const std::size_t kept = buffer.size();
            buffer.resize(kept + want);
            // Sought at every refill, because flush and other reads move the same file's position.
            if (!file_->seek(at))
                spillFailed(file_->errorString());
            const qint64 got = file_->read(buffer.data() + kept, qint64(want));
            if (got < 0)
                spillFailed(file_->errorString());
            // Getting less than wanted is normal near the end of the file; it fails only when the
            // bytes asked for are not all there.
            buffer.resize(kept + std::size_t(got));
            at += got;
            if (buffer.size() < bytes)
                spillFailed(QStringLiteral("Input/output error"));
        };
        while (n < last) {
            have(4);
            std::uint32_t size;
            std::memcpy(&size, buffer.data() + pos, 4);
            // pos still stands on the length, so its four bytes are counted in again.
            have(4 + std::size_t(size));
            if (n >= first)
                each(buffer.data() + pos + 4);
            pos += 4 + std::size_t(size);
            ++n;
        }
    }

private:
    static constexpr qint64 perMark = 256;

    void flush() const
    {
        if (pending_.empty())
            return;
        // A read may have left the position anywhere, so the end is sought first. written_ and
        // pending_ change only after the whole block is written.
        if (!file_->seek(written_) || file_->write(pending_.data(), qint64(pending_.size())) != qint64(pending_.size()))
            spillFailed(file_->errorString());
        written_ += qint64(pending_.size());
        pending_.clear();
    }

    mutable std::unique_ptr<ScratchFile> file_;
    mutable std::vector<char> pending_;
    mutable qint64 written_ = 0;
    qint64 count_ = 0;
    std::vector<qint64> marks_;
};

// Refers to the model, which must outlive it, but takes the summary, problem lines and place count
// once, at construction. The table must therefore stay unchanged while the source is in use, or
// new rows would stand beside an old summary.
class ModelSource : public ReportSource {
public:
    ModelSource(const BatchTableModel &model, const QString &baseline)
        : model_(model), summary_(model.summary(baseline))
    {
        for (const Problem &p : summary_.checks)
            problems_ << checkLine(p);
        for (const Problem &p : model.problems())
            problems_ << problemLine(p);
        QSet<QString> places;
        // A row without a code counts by its name, with # in front to keep it apart from a code
        // spelled the same. Two rows with one code and different names are one place.
        if (model.table())
            for (const TableRow &r : model.table()->rows)
                places.insert(r.input.cell(kod_obce).isEmpty() ? QStringLiteral("#") + r.input.cell(obec)
                                                               : r.input.cell(kod_obce));
        places_ = places.size();
    }

    static QString checkLine(const Problem &p)
    {
        // The comparison's notes name no row.
        return p.row <= 0 ? QStringLiteral("Srovnání (poznámka): ") + p.message : problemLine(p);
    }

    const Summary &summary() const override { return summary_; }
    qint64 rowCount() const override { return model_.rowCount(); }
    qint64 rowsWithErrors() const override { return model_.rowsWithErrors(); }
    qint64 scenarioCount() const override { return model_.totals().size(); }
    qint64 placeCount() const override { return places_; }
    qint64 differenceCount() const override { return qint64(summary_.differences.size()); }
    void differences(qint64 first, qint64 last, const std::function<void(const DifferenceRow &)> &each) const override
    {
        for (qint64 r = first; r < last; ++r)
            each(summary_.differences[std::size_t(r)]);
    }
    qint64 problemCount() const override { return problems_.size(); }
    void problems(qint64 first, qint64 last, const std::function<void(const QString &)> &each) const override
    {
        for (qint64 i = first; i < last; ++i)
            each(problems_[i]);
    }
    void rows(qint64 first, qint64 last, const std::function<void(const Row &)> &each) const override
    {
        for (qint64 r = first; r < last; ++r) {
            const TableRow &row = model_.table()->rows[std::size_t(r)];
            const ScenarioSummary *scenario = summary_.find(row.input.scenario());
            each({row.input.number, row.input.cell(kod_obce), row.input.cell(obec),
                  scenario ? scenario->scenario : row.input.scenario(), row.result.figures, statusOf(row)});
        }
    }

private:
    const BatchTableModel &model_;
    Summary summary_;
    QStringList problems_;
    qint64 places_ = 0;
};

class FileSource : public ReportSource {
public:
    FileSource(const QString &path, std::optional<Convention> convention, std::optional<CsvEncoding> encoding,
               const QString &baseline)
    {
        const std::unique_ptr<TableSource> source = openTable(path, convention, encoding);
        std::vector<char> bytes;
        SpillSort places;
        RunReport report = runRows(
            *source, path, {},
            [&](RunRow &run) {
                // The row's own problems and the warning of extra cells
                // first, then the table's, as the window lists them.
                QList<Problem> &problems = run.result.problems;
                // The warning of extra cells is the last problem in the list. With five problems,
                // two of them the row's own, it moves from index 4 to 2 and the table's two shift
                // to 3 and 4.
                if (run.extraCells)
                    problems.move(problems.size() - 1, run.ownProblems);
                for (const Problem &p : problems) {
                    PackedOut out(bytes);
                    out.text(problemLine(p));
                    tableProblems_.add(bytes);
                }
                const InputRow &in = run.input;
                PackedOut out(bytes);
                // rows() unpacks exactly this order: number, code, name, scenario, status,
                // figures.
                out.put(in.number);
                out.text(in.cell(kod_obce));
                out.text(in.cell(obec));
                // Stored as the row spells it, since the summary exists only after the run; rows()
                // swaps in the totals' name when it reads the record.
                out.text(in.scenario());
                out.text(statusText(run.result));
                putFigures(out, run.result.figures);
                rows_.add(bytes);
                const QString key = in.cell(kod_obce).isEmpty() ? QStringLiteral("#") + in.cell(obec) : in.cell(kod_obce);
                places.add({reinterpret_cast<const char *>(key.utf16()), std::size_t(2 * key.size())}, {});
            },
            [&](const QList<Problem> &header) {
                for (const Problem &p : header) {
                    PackedOut out(bytes);
                    out.text(problemLine(p));
                    tableProblems_.add(bytes);
                }
            });
        rowsWithErrors_ = report.rowsWithErrors;
        scenarios_ = report.totals.size();
        std::string last;
        bool any = false;
        places.walk([&](std::string_view key, std::string_view) {
            // Counts changes of key, which relies on the walk bringing equal keys together: A, A,
            // B gives 2. Only one key is held in memory, however long the table is.
            if (!any || key != last) {
                ++places_;
                last.assign(key);
                any = true;
            }
        });
        // Needs the finished run's ledger and totals. Difference rows and notes are packed away as
        // they come, the differences in the order differences() unpacks.
        summary_ = summarize(
            report.ledger, report.totals, baseline,
            [&](const DifferenceRow &d) {
                PackedOut out(bytes);
                out.text(d.code);
                out.text(d.name);
                out.text(d.scenario);
                out.put(d.row);
                out.put(d.baselineRow);
                putFigures(out, d.differences);
                differences_.add(bytes);
            },
            0,
            [&](const Problem &p) {
                PackedOut out(bytes);
                out.text(ModelSource::checkLine(p));
                checks_.add(bytes);
            });
        if (!summary_.baselineFound)
            throw InputError(QStringLiteral("Zprávu nelze vytvořit: srovnávací scénář „") + baseline.trimmed()
                             + QStringLiteral("“ v tabulce není."));
    }

    const Summary &summary() const override { return summary_; }
    qint64 rowCount() const override { return rows_.size(); }
    qint64 rowsWithErrors() const override { return rowsWithErrors_; }
    qint64 scenarioCount() const override { return scenarios_; }
    qint64 placeCount() const override { return places_; }
    qint64 differenceCount() const override { return differences_.size(); }
    void differences(qint64 first, qint64 last, const std::function<void(const DifferenceRow &)> &each) const override
    {
        differences_.read(first, last, [&](const char *p) {
            PackedIn in(p);
            DifferenceRow d;
            d.code = in.text();
            d.name = in.text();
            d.scenario = in.text();
            d.row = in.get<qint64>();
            d.baselineRow = in.get<qint64>();
            d.differences = takeFigures(in);
            each(d);
        });
    }
    qint64 problemCount() const override { return checks_.size() + tableProblems_.size(); }
    void problems(qint64 first, qint64 last, const std::function<void(const QString &)> &each) const override
    {
        const qint64 checks = checks_.size();
        const auto text = [&](const char *p) { each(PackedIn(p).text()); };
        checks_.read(std::min(first, checks), std::min(last, checks), text);
        tableProblems_.read(std::max<qint64>(first - checks, 0), std::max<qint64>(last - checks, 0), text);
    }
    void rows(qint64 first, qint64 last, const std::function<void(const Row &)> &each) const override
    {
        rows_.read(first, last, [&](const char *p) {
            PackedIn in(p);
            Row r;
            r.number = in.get<qint64>();
            r.code = in.text();
            r.name = in.text();
            const QString spelled = in.text();
            const ScenarioSummary *scenario = summary_.find(spelled);
            r.scenario = scenario ? scenario->scenario : spelled;
            r.status = in.text();
            r.figures = takeFigures(in);
            each(r);
        });
    }

private:
    Summary summary_;
    // The notes have a list of their own because they are known last, after the run, but are shown
    // first.
    Records rows_, tableProblems_, checks_, differences_;
    qint64 rowsWithErrors_ = 0, scenarios_ = 0, places_ = 0;
};

} // namespace

std::unique_ptr<ReportSource> modelReportSource(const BatchTableModel &model, const QString &baseline)
{
    return std::make_unique<ModelSource>(model, baseline);
}

std::unique_ptr<ReportSource> fileReportSource(const QString &path, std::optional<Convention> convention,
                                               std::optional<CsvEncoding> encoding, const QString &baseline)
{
    // The whole run happens in this call, so errors in the table or the baseline are thrown here,
    // before a page is drawn.
    return std::make_unique<FileSource>(path, convention, encoding, baseline);
}

} // namespace kel::batch
