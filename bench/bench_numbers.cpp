// Number text against the C library on the very same texts and values:
// strToInt vs strtol, strToFloat vs strtold_l ("C" locale), floatToStr vs
// snprintf("%.17Le"). Each pair runs in one process, one after the other.

#include "common/numbers.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <vector>

namespace {

// Whole numbers as the windows see them: counts, prices, kilometres,
// populations, and the range edges.
const std::vector<std::string> intTexts = {"0", "7", "42", "1000", "2500", "12345", "-17", "350000", "1250000",
                                           "2147483647", "-2147483648", "  640"};

// Areas, yields, masses, volumes: short decimals, long ones and exponents,
// with "." as the separator so both sides read the same characters.
const std::vector<std::string> floatTexts = {"0", "12.5", "0.189", "2.5", "1000", "144643.985225188",
                                             "0.666666666666667", "-0.5", "1.23456789012346E17", "0.00001",
                                             "350", "1E-5"};

// What the program formats: results of the models, whole counts, small and
// large magnitudes.
const std::vector<long double> values = {12.5L, 2.0L / 3.0L, 0.189L, 144643.98522518749987L, 1e14L, 1e15L,
                                         0.00001L, -0.5L, 123456789012345678.0L, 20.0L, 3.0L, 350.0L};

std::vector<QString> toQStrings(const std::vector<std::string> &texts)
{
    std::vector<QString> out;
    for (const auto &t : texts)
        out.push_back(QString::fromStdString(t));
    return out;
}

locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

void BM_StrToInt(benchmark::State &state)
{
    const auto texts = toQStrings(intTexts);
    for (auto _ : state)
        for (const auto &t : texts)
            benchmark::DoNotOptimize(kel::strToInt(t));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_StrToInt);

void BM_Strtol(benchmark::State &state)
{
    for (auto _ : state)
        for (const auto &t : intTexts)
            benchmark::DoNotOptimize(std::strtol(t.c_str(), nullptr, 10));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(intTexts.size()));
}
BENCHMARK(BM_Strtol);

void BM_StrToFloat(benchmark::State &state)
{
    kel::setDecimalSeparator(QChar(u'.'));
    const auto texts = toQStrings(floatTexts);
    for (auto _ : state)
        for (const auto &t : texts)
            benchmark::DoNotOptimize(kel::strToFloat(t));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_StrToFloat);

void BM_StrtoldL(benchmark::State &state)
{
    const locale_t loc = cLocale();
    for (auto _ : state)
        for (const auto &t : floatTexts)
            benchmark::DoNotOptimize(strtold_l(t.c_str(), nullptr, loc));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(floatTexts.size()));
}
BENCHMARK(BM_StrtoldL);

void BM_FloatToStr(benchmark::State &state)
{
    kel::setDecimalSeparator(QChar(u','));
    for (auto _ : state)
        for (long double v : values)
            benchmark::DoNotOptimize(kel::floatToStr(v));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_FloatToStr);

void BM_Snprintf17Le(benchmark::State &state)
{
    char buf[64];
    for (auto _ : state)
        for (long double v : values) {
            benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.17Le", v));
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_Snprintf17Le);

} // namespace

BENCHMARK_MAIN();
