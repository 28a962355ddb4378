// Number text against the C library on the very same texts and values:
// strToInt vs strtol, strToFloat vs strtold_l ("C" locale), floatToStr vs
// snprintf("%.17Le"), all in one interleaved run (see interleave.h).

#include "common/numbers.h"
#include "interleave.h"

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

// One operation is one pass over the whole list, the same on both sides.
void run()
{
    const auto ints = toQStrings(intTexts);
    const auto floats = toQStrings(floatTexts);
    const locale_t loc = cLocale();
    char buf[64];
    const double texts = 12;
    std::vector<bench::Case> cases = {
        {"strToInt", [&] { for (const auto &t : ints) benchmark::DoNotOptimize(kel::strToInt(t)); }, {}, texts},
        {"strtol", [&] { for (const auto &t : intTexts) benchmark::DoNotOptimize(std::strtol(t.c_str(), nullptr, 10)); }, {}, texts},
        {"strToFloat",
         [&] {
             kel::setDecimalSeparator(QChar(u'.'));
             for (const auto &t : floats)
                 benchmark::DoNotOptimize(kel::strToFloat(t));
         },
         {}, texts},
        {"strtold_l", [&] { for (const auto &t : floatTexts) benchmark::DoNotOptimize(strtold_l(t.c_str(), nullptr, loc)); }, {}, texts},
        {"floatToStr",
         [&] {
             kel::setDecimalSeparator(QChar(u','));
             for (long double v : values)
                 benchmark::DoNotOptimize(kel::floatToStr(v));
         },
         {}, texts},
        {"snprintf_17Le",
         [&] {
             for (long double v : values) {
                 benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.17Le", v));
                 benchmark::ClobberMemory();
             }
         },
         {}, texts},
    };
    bench::interleave(std::move(cases), 15, 0.02);
}

} // namespace

int main()
{
    run();
    return 0;
}
