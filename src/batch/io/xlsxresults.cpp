#include "batch/io/output.h"
#include "batch/io/rowpipe.h"
#include "batch/io/xlsxwriter.h"
#include "method/coefficients.h"

#include <cmath>

namespace kel::batch {

namespace {

ResultCell number(Extended v) { return {floatToStr(v, u'.'), std::isfinite(v)}; }
ResultCell text(const QString &t) { return {t, false}; }

// The coefficients as the method window gives them: one word and one unit
// each; a recommended range has its upper end in a column of its own.
void methodSheet(SheetWriter &sheet)
{
    sheet.texts({QStringLiteral("Modul"), QStringLiteral("Koeficient"), QStringLiteral("Hodnota"),
                 QStringLiteral("Horní mez"), QStringLiteral("Jednotka")});
    for (const method::Coefficient &c : method::coefficients())
        sheet.row({text(method::moduleName(c.module)), text(c.name), number(c.value),
                   c.upTo ? number(*c.upTo) : text(QString()), text(c.unit)});
}

const QString resultsName = QStringLiteral("Výsledky");
const QString summaryName = QStringLiteral("Souhrn");
const QString checksName = QStringLiteral("Kontroly");
const QString methodName = QStringLiteral("Metodika");

// The sheets go into a zip in a temporary file as the rows come, so a table
// of any length takes the same memory; the save copies it into place.
class XlsxResults : public ResultWriter {
public:
    explicit XlsxResults(const QString &path) : path_(path), zip_(path), save_(path)
    {
        // The results sheet first, so its rows go straight into the zip.
        // The texts a planner reads whole are wider than their first rows
        // may show.
        SheetWriter::Options options;
        options.name = resultsName;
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

    void prepare(const QList<ScenarioTotals> &totals, const QList<Problem> &problems) override
    {
        pipe_.close();
        results_->end();

        SheetWriter summary(zip_, 2, {summaryName, {24, 40, 20, 20, 20, 12}});
        summary.texts({QStringLiteral("scenar"), QStringLiteral("ukazatel"), QStringLiteral("soucet"),
                       QStringLiteral("vychozi"), QStringLiteral("rozdil"), QStringLiteral("radku")});
        const ScenarioTotals *base = nullptr;
        for (const ScenarioTotals &t : totals)
            if (t.scenario == defaultScenario)
                base = &t;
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

        SheetWriter checks(zip_, 3, {checksName, {8, 10, 20, 24, 60}});
        checks.texts({QStringLiteral("radek"), QStringLiteral("druh"), QStringLiteral("sloupec"),
                      QStringLiteral("text_bunky"), QStringLiteral("zprava")});
        for (const Problem &p : problems)
            checks.row({number(static_cast<Extended>(p.row)),
                        text(p.kind == Problem::Error ? QStringLiteral("chyba") : QStringLiteral("varování")),
                        text(p.column), text(p.cell), text(p.message)});
        checks.end();

        SheetWriter method(zip_, 4, {methodName, {14, 48, 12, 12, 12}});
        methodSheet(method);
        method.end();

        writeWorkbookParts(zip_, {resultsName, summaryName, checksName, methodName});
        zip_.close();
        save_.prepare([this](QIODevice &out) { return zip_.copyTo(out); });
    }

    void commit() override { save_.commit(); }

private:
    QString path_;
    ZipWriter zip_;
    PendingOutput save_;
    std::unique_ptr<SheetWriter> results_;
    // Last, so that it stops before what it writes into goes.
    RowPipe pipe_{[this](const ResultRow &cells) { results_->row(cells); }};
};

} // namespace

std::unique_ptr<ResultWriter> xlsxResults(const QString &path) { return std::make_unique<XlsxResults>(path); }

} // namespace kel::batch
