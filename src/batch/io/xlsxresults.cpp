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

class XlsxResults : public ResultWriter {
public:
    explicit XlsxResults(const QString &path) : path_(path)
    {
        // The results sheet first, so its rows go straight into the zip.
        SheetWriter::Options options;
        for (const QString &c : resultColumns())
            options.widths.push_back(std::max(10, int(c.size()) + 2));
        results_ = std::make_unique<SheetWriter>(zip_, 1, options);
        results_->texts(resultColumns());
    }

    void row(const ResultRow &cells) override { pipe_.push(cells); }

    void finish(const QList<ScenarioTotals> &totals, const QList<Problem> &problems) override
    {
        pipe_.close();
        results_->end();

        SheetWriter summary(zip_, 2, {{24, 40, 20, 20, 20, 12}});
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

        SheetWriter checks(zip_, 3, {{8, 10, 20, 24, 80}});
        checks.texts({QStringLiteral("radek"), QStringLiteral("druh"), QStringLiteral("sloupec"),
                      QStringLiteral("text_bunky"), QStringLiteral("zprava")});
        for (const Problem &p : problems)
            checks.row({number(static_cast<Extended>(p.row)),
                        text(p.kind == Problem::Error ? QStringLiteral("chyba") : QStringLiteral("varování")),
                        text(p.column), text(p.cell), text(p.message)});
        checks.end();

        SheetWriter method(zip_, 4, {{14, 48, 12, 12, 12}});
        methodSheet(method);
        method.end();

        writeWorkbookParts(zip_, {QStringLiteral("Výsledky"), QStringLiteral("Souhrn"), QStringLiteral("Kontroly"),
                                  QStringLiteral("Metodika")});
        writeFileAtomically(path_, zip_.finish());
    }

private:
    QString path_;
    ZipWriter zip_;
    std::unique_ptr<SheetWriter> results_;
    // Last, so that it stops before what it writes into goes.
    RowPipe pipe_{[this](const ResultRow &cells) { results_->row(cells); }};
};

} // namespace

std::unique_ptr<ResultWriter> xlsxResults(const QString &path) { return std::make_unique<XlsxResults>(path); }

} // namespace kel::batch
