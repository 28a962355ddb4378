#include "batch/engine/results.h"

#include <cmath>

namespace kel::batch {

namespace {

ResultCell figureCell(Extended v) { return {floatToStr(v, u'.'), std::isfinite(v)}; }
ResultCell textCell(const QString &t) { return {t, false}; }

} // namespace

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
    if (result.hasErrors())
        return QStringLiteral("chyba");
    if (!result.problems.isEmpty())
        return QStringLiteral("varování");
    if (result.lines.isEmpty() && !result.advice)
        return QStringLiteral("nic k výpočtu");
    return QStringLiteral("v pořádku");
}

} // namespace kel::batch
