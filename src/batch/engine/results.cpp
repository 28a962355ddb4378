/*
 * Lays out one row of the results as cells: the input as given, the figures, the advice, the log
 * lines, the status and the problems. resultColumns names the columns in that same order, so a
 * change to one has to be made in the other. readsAsNumber decides which input cells may be marked
 * as numbers, and statusText sums the row up in a word or two.
 */
#include "batch/engine/results.h"

#include <cmath>

namespace kel::batch {

namespace {

// ASCII digits only; QChar::isDigit would let in those of other scripts.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

// The whole text must be a plain number. With a decimal comma "-12,5" passes, while "+5", " 5" and
// "1," do not.
bool readsAsNumber(QStringView text, QChar decimal, bool exponent)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && text[i] == u'-')
        ++i;
    const qsizetype intStart = i;
    while (i < n && isDigit(text[i]))
        ++i;
    const qsizetype intDigits = i - intStart;
    // "0" and "0,5" pass; "007" is refused, since as a number it would lose its zeros.
    if (intDigits == 0 || (intDigits > 1 && text[intStart] == u'0'))
        return false;
    // Digits from the first that is not a zero on.
    qsizetype significant = text[intStart] == u'0' ? 0 : intDigits;
    if (i < n && text[i] == decimal) {
        // Zeros before the first other digit do not count: "0,0012" has 2 significant digits,
        // "100,50" has 5.
        const qsizetype fracStart = ++i;
        for (; i < n && isDigit(text[i]); ++i)
            if (significant > 0 || text[i] != u'0')
                ++significant;
        if (i == fracStart)
            return false;
    }
    if (exponent && i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        const bool negative = i < n && text[i] == u'-';
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            ++i;
        const qsizetype expStart = i;
        // At most four digits are read, so the sum cannot overflow; a fifth stays unread and fails
        // the final test. "12e306" passes with 306 + 2 = 308, "123e306" does not.
        int exponent = 0;
        for (; i < n && isDigit(text[i]) && i - expStart < 4; ++i)
            exponent = exponent * 10 + (text[i].unicode() - u'0');
        // Within a double's range, or a spreadsheet would not hold it.
        if (i == expStart || (negative ? exponent > 300 : exponent + intDigits > 308))
            return false;
    }
    // A double keeps 15 decimal digits faithfully; a longer number stays text so that no digit
    // changes.
    return i == n && significant <= 15;
}

void ResultRow::appendJoined(const QStringList &texts, QChar separator)
{
    const std::size_t at = text_.size();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i)
            text_.push_back(separator.unicode());
        text_.insert(text_.end(), texts[i].utf16(), texts[i].utf16() + texts[i].size());
    }
    // The slot keeps an offset and a length, not a pointer, as text_ may move while it grows. An
    // empty list still takes a slot.
    slots_.push_back({quint32(at), quint32(text_.size() - at), false, false});
}

// Refills the caller's row, so one ResultRow can serve many rows in turn.
void resultRow(const InputRow &input, const RowResult &result, std::optional<QChar> decimal, ResultRow &cells)
{
    cells.clear();
    cells.reserve(columnCount + figureCount + adviceCount + 3);
    for (int c = 0; c < columnCount; ++c) {
        const QString &text = input.cell(c);
        cells.append(text, false, decimal && readsAsNumber(text, *decimal));
    }
    for (int f = 0; f < figureCount; ++f) {
        // Figures are written with a point whatever the input's decimal sign; an infinite or NaN
        // one is not marked as a number.
        const auto &figure = result.figures[static_cast<std::size_t>(f)];
        if (figure)
            cells.append(floatToStr(*figure, u'.'), std::isfinite(*figure));
        else
            cells.append(QStringView());
    }
    // Absent advice still fills its cells, or the later columns would shift.
    for (int a = 0; a < adviceCount; ++a)
        cells.append(result.advice ? QStringView((*result.advice)[static_cast<std::size_t>(a)]) : QStringView());
    cells.appendJoined(result.lines, u'\n');
    cells.append(statusText(result));
    // The row's problems beside it, so a CSV alone tells what is wrong.
    QStringList problems;
    for (const Problem &p : result.problems)
        problems << (p.column.isEmpty() ? p.message : p.column + QStringLiteral(": ") + p.message);
    cells.appendJoined(problems, u'\n');
}

ResultRow resultRow(const InputRow &input, const RowResult &result, std::optional<QChar> decimal)
{
    ResultRow cells;
    resultRow(input, result, decimal, cells);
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

QString statusText(const RowResult &result) { return statusText(result, !result.lines.isEmpty() || result.advice); }

// The gravest state wins: a row with only warnings reads "varování" even when it logged nothing.
QString statusText(const RowResult &result, bool logged)
{
    if (result.hasErrors())
        return QStringLiteral("chyba");
    if (!result.problems.isEmpty())
        return QStringLiteral("varování");
    if (!logged)
        return QStringLiteral("nic k výpočtu");
    return QStringLiteral("v pořádku");
}

} // namespace kel::batch
