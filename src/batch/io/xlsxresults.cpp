#include "batch/engine/inputerror.h"
#include "batch/io/output.h"
#include "batch/engine/reasons.h"
#include "batch/io/rowpipe.h"
#include "batch/io/xlsxwriter.h"
#include "method/coefficients.h"

#include <QDir>
#include <cmath>

namespace kel::batch {

namespace {

ResultCell number(Extended v) { return {floatToStr(v, u'.'), std::isfinite(v)}; }
ResultCell text(const QString &t) { return {t, false}; }

// The coefficients as the method window gives them: one word and one unit
// each; a recommended range has its upper end in a column of its own.
void methodSheet(SheetWriter &sheet, const QString &baseline)
{
    sheet.texts({QStringLiteral("Modul"), QStringLiteral("Koeficient"), QStringLiteral("Hodnota"),
                 QStringLiteral("Horní mez"), QStringLiteral("Jednotka")});
    for (const method::Coefficient &c : method::coefficients())
        sheet.row({text(method::moduleName(c.module)), text(c.name), number(c.value),
                   c.upTo ? number(*c.upTo) : text(QString()), text(c.unit)});
    // How the summary's figures are formed, one per figure.
    sheet.row({});
    sheet.texts({QStringLiteral("Souhrn"), QStringLiteral("Výpočet")});
    for (int f = 0; f < figureCount; ++f)
        sheet.texts({figureTitle(f), figureFormula(f)});
    sheet.texts({QStringLiteral("Rozdíl"),
                 QStringLiteral("Scénář minus srovnávací scénář „") + baseline
                     + QStringLiteral("“, přes obce v obou (párované podle kod_obce, bez kódu podle obec), u "
                                      "každého ukazatele jen přes páry, kde oba řádky ukazatel spočetly.")});
}

ResultCell count(qint64 n) { return number(static_cast<Extended>(n)); }
ResultCell maybe(const std::optional<Extended> &v) { return v ? number(*v) : text(QString()); }

// The comparison as the summary gives it: per scenario its rows and pairs,
// the notes, then each figure with its count, the values over the pairs
// and the difference.
void summarySheet(SheetWriter &sheet, const Summary &summary)
{
    sheet.texts({QStringLiteral("scenar"), QStringLiteral("ukazatel"), QStringLiteral("hodnota"),
                 QStringLiteral("radku"), QStringLiteral("paru"), QStringLiteral("scenar_v_parech"),
                 QStringLiteral("srovnavaci_v_parech"), QStringLiteral("rozdil"), QStringLiteral("poznamka")});
    sheet.texts({QString(), QStringLiteral("Srovnávací scénář"), summary.baseline});
    for (const ScenarioSummary &s : summary.scenarios) {
        sheet.row({text(s.scenario), text(QStringLiteral("Řádků v součtu")), count(s.rowsSummed),
                   count(s.tableRows), {}, {}, {}, {}, text(s.rowsText)});
        if (!s.isBaseline)
            sheet.row({text(s.scenario), text(QStringLiteral("Párů se srovnávacím scénářem")), count(s.pairs), {},
                       count(s.pairs), {}, {}, {}, text(s.pairsText)});
        for (const QString &note : s.notes)
            sheet.row({text(s.scenario), text(QStringLiteral("Poznámka")), {}, {}, {}, {}, {}, {}, text(note)});
        for (int f = 0; f < figureCount; ++f) {
            const FigureSummary &fs = s.figures[std::size_t(f)];
            sheet.row({text(s.scenario), text(figureTitle(f)), maybe(fs.value), count(fs.count),
                       s.isBaseline ? text(QString()) : count(fs.pairs), maybe(fs.paired), maybe(fs.pairedBaseline),
                       maybe(fs.difference), text(QString())});
        }
    }
}

void checkRow(SheetWriter &sheet, const Problem &p)
{
    sheet.row({p.row > 0 ? number(static_cast<Extended>(p.row)) : text(QString()),
               text(p.kind == Problem::Error ? QStringLiteral("chyba") : QStringLiteral("varování")), text(p.column),
               text(p.cell), text(p.message)});
}

// The differences into their sheet and the checks after the problems, as
// the walk makes them.
// Their rows are made on worker threads: the sheet comes after the table's
// last row, with nothing left to run beside it.
void differenceSheet(ZipWriter &zip, int index, const SheetOptions &options, SheetWriter &checks,
                     const SummaryWalk &walk)
{
    ParallelSheet<DifferenceRow> sheet(zip, index, options, differenceColumns(),
                                       [](const DifferenceRow &d, ResultRow &cells) {
                                           cells << text(d.code) << text(d.name) << text(d.scenario);
                                           for (const auto &v : d.differences)
                                               cells.append(maybe(v));
                                       });
    walk([&](const DifferenceRow &d) { sheet.add(d); }, [&](const Problem &p) { checkRow(checks, p); });
    sheet.end();
}

const QString resultsName = QStringLiteral("Výsledky");
const QString summaryName = QStringLiteral("Souhrn");
const QString checksName = QStringLiteral("Kontroly");
const QString methodName = QStringLiteral("Metodika");
const QString differencesName = QStringLiteral("Rozdíly");

// The sheets go into a zip in a temporary file as the rows come, so a table
// of any length takes the same memory; the save copies it into place. The
// problems come with the rows, while the results sheet is the zip's entry
// being written: their sheet waits in a temporary file of its own.
class XlsxResults : public ResultWriter {
public:
    explicit XlsxResults(const QString &path) : path_(path), zip_(path), save_(path)
    {
        if (!checksSpill_.create())
            throw InputError(QStringLiteral("Soubor „") + QDir::toNativeSeparators(path_)
                             + QStringLiteral("“ nelze zapsat: nelze založit dočasný soubor: ")
                             + czechReason(checksSpill_.errorString()) + u'.');
        checks_ = std::make_unique<SheetWriter>(checksSpill_, path_, SheetOptions{checksName, {8, 10, 20, 24, 60}});
        checks_->texts({QStringLiteral("radek"), QStringLiteral("druh"), QStringLiteral("sloupec"),
                        QStringLiteral("text_bunky"), QStringLiteral("zprava")});
        // The results sheet first, so its rows go straight into the zip.
        // The texts a planner reads whole are wider than their first rows
        // may show.
        SheetWriter::Options options;
        options.name = resultsName;
        options.deflatedAside = true;
        const QStringList columns = resultColumns();
        options.widths.assign(std::size_t(columns.size()), 0);
        const auto atLeast = [&](const QString &column, int width) {
            if (const qsizetype i = columns.indexOf(column); i >= 0)
                options.widths[std::size_t(i)] = width;
        };
        atLeast(QStringLiteral("obec"), 24);
        atLeast(QStringLiteral("vypis"), 60);
        atLeast(QStringLiteral("kontroly"), 60);
        results_ = std::make_unique<SheetWriter>(zip_, 1, options);
        results_->texts(columns);
    }

    QString path() const override { return path_; }

    void row(const ResultRow &cells) override { pipe_.push(cells); }

    void problem(const Problem &p) override { checkRow(*checks_, p); }

    void summarize(const Summary &summary) override
    {
        summary_ = summary;
        // Its checks come among the problems prepare is given.
        walk_ = [this](const DifferenceSink &each, const CheckSink &) {
            for (const DifferenceRow &d : summary_.differences)
                each(d);
        };
    }

    void summarize(const Summary &summary, const SummaryWalk &walk) override
    {
        // The scenarios and notes; the difference rows come from the walk.
        summary_.baseline = summary.baseline;
        summary_.baselineFound = summary.baselineFound;
        summary_.scenarios = summary.scenarios;
        walk_ = walk;
    }

    void prepare(const QList<ScenarioTotals> &, const QList<Problem> &problems) override
    {
        pipe_.close();
        results_->end();

        SheetWriter summary(zip_, 2, {summaryName, {24, 40, 20, 10, 10, 20, 20, 20, 60}});
        summarySheet(summary, summary_);
        summary.end();

        differenceSheet(zip_, 3, {differencesName, {10, 24, 20, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16}}, *checks_,
                        walk_ ? walk_ : SummaryWalk([](const DifferenceSink &, const CheckSink &) {}));
        walk_ = {};

        for (const Problem &p : problems)
            checkRow(*checks_, p);
        checks_->end();
        if (!SheetWriter::copyInto(checksSpill_, zip_, 4))
            throw InputError(QStringLiteral("Soubor „") + QDir::toNativeSeparators(path_)
                             + QStringLiteral("“ nelze zapsat: dočasný soubor nelze přečíst: ")
                             + czechReason(checksSpill_.errorString()) + u'.');

        SheetWriter method(zip_, 5, {methodName, {28, 48, 12, 12, 12}});
        methodSheet(method, summary_.baseline);
        method.end();

        writeWorkbookParts(zip_, {resultsName, summaryName, differencesName, checksName, methodName});
        zip_.close();
        save_.prepare([this](QIODevice &out) { return zip_.copyTo(out); });
    }

    void commit() override { save_.commit(); }

private:
    QString path_;
    ZipWriter zip_;
    PendingOutput save_;
    std::unique_ptr<SheetWriter> results_;
    kel::ScratchFile checksSpill_;
    std::unique_ptr<SheetWriter> checks_;
    Summary summary_;
    SummaryWalk walk_;
    // Last, so that it stops before what it writes into goes.
    RowPipe pipe_{[this](const ResultRow &cells) { results_->row(cells); }};
};

} // namespace

std::unique_ptr<ResultWriter> xlsxResults(const QString &path) { return std::make_unique<XlsxResults>(path); }

} // namespace kel::batch
