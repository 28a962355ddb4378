// The batch run over any CSV table: the reader, the header's mapping, every
// row through the models and the totals. It either runs or stops with an
// InputError (no header, no "obec", a column named twice, a file it cannot
// read), nothing else. The same table run again with the x87 control word
// a caller may have left (53 or 24 bits, a directed rounding, exceptions
// unmasked, the denormal and precision ones included) must give the same
// cells, bit for bit the same totals, and leave the word as it found it:
// the figures never depend on the caller's word, and an exception the
// figures raise under their own masks must not trap in the caller's.

#include "batch/engine/run.h"
#include "batch/io/csvinput.h"
#include "fuzz_files.h"

#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

using namespace kel::batch;

struct Outcome {
    bool ran = false;
    RunReport report;
    // The cells every results file would get.
    QList<ResultRow> rows;
};

Outcome run(const QString &path, const QString &what)
{
    Outcome out;
    out.ran = kel::fuzz::readsWithoutInputError([&] {
        CsvSource source(path);
        out.report = runRows(
            source, QStringLiteral("vstup.csv"),
            [&](qint64, double fraction) {
                kel::fuzz::checkProgress(fraction, what);
                return true;
            },
            [&](RunRow &row) { out.rows << resultRow(row.input, row.result); });
    });
    return out;
}

QString cellsOf(const ResultRow &row)
{
    QStringList texts;
    for (qsizetype i = 0; i < row.size(); ++i)
        texts << (row[i].number ? QStringLiteral("#") : QString()).append(row[i].text);
    return texts.join(u'|');
}

bool sameBits(kel::Extended a, kel::Extended b) { return std::memcmp(&a, &b, 10) == 0; }

void compare(const Outcome &own, const Outcome &foreign, std::uint16_t word, const QString &what)
{
    const QString under = QStringLiteral("under %1: ").arg(word, 4, 16, QChar(u'0'));
    if (own.ran != foreign.ran)
        kel::fuzz::finding("whether the table runs depends on the x87 control word", what, under);
    if (!own.ran)
        return;
    if (own.rows.size() != foreign.rows.size() || own.report.rows != foreign.report.rows
        || own.report.rowsWithErrors != foreign.report.rowsWithErrors)
        kel::fuzz::finding("the rows counted depend on the x87 control word", what, under);
    for (qsizetype i = 0; i < own.rows.size(); ++i) {
        const ResultRow &a = own.rows[i], &b = foreign.rows[i];
        bool same = a.size() == b.size();
        for (qsizetype j = 0; same && j < a.size(); ++j)
            same = a[j].text == b[j].text && a[j].number == b[j].number;
        if (!same)
            kel::fuzz::finding("a row's cells depend on the x87 control word", what,
                               under + cellsOf(a) + QStringLiteral("\n  ") + cellsOf(b));
    }
    const QList<ScenarioTotals> &ta = own.report.totals, &tb = foreign.report.totals;
    if (ta.size() != tb.size())
        kel::fuzz::finding("the scenarios depend on the x87 control word", what, under);
    for (qsizetype i = 0; i < ta.size(); ++i) {
        if (ta[i].scenario != tb[i].scenario || ta[i].rows != tb[i].rows || ta[i].counts != tb[i].counts)
            kel::fuzz::finding("a scenario's rows depend on the x87 control word", what, under + ta[i].scenario);
        for (std::size_t f = 0; f < ta[i].sums.size(); ++f)
            if (!sameBits(ta[i].sums[f], tb[i].sums[f]))
                kel::fuzz::finding("a total depends on the x87 control word", what,
                                   under + QStringLiteral("%1, figure %2").arg(ta[i].scenario).arg(f));
    }
}

// The foreign words of the number targets and, beyond them, the denormal
// and the precision exceptions unmasked, alone and with all the others.
constexpr std::uint16_t words[] = {0x027F, 0x007F, 0x0B7F, 0x067F, 0x0F7F, 0x1372, 0x037D, 0x035F, 0x0340};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = kel::fuzz::inputFile(data, size, QStringLiteral("input.csv"));
    const QString what = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const Outcome own = run(path, what);
    const std::uint16_t word = words[size % std::size(words)];
    const Outcome foreign = kel::fuzz::underControlWord(word, what, [&] { return run(path, what); });
    compare(own, foreign, word, what);
    return 0;
}
