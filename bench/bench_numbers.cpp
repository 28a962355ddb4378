// Number text against the C library on the very same texts and values:
// strToInt vs strtol, strToFloat vs strtold_l ("C" locale), floatToStr vs
// snprintf("%.17Le") and, on the 187,740 figures the batch prints for the
// benchmark's 18,774-row table, vs snprintf("%.15Lg"), all in one
// interleaved run (see interleave.h); and what the x87 precision guard that
// each conversion holds costs.

#include "benchtable.h"
#include "common/fpuguard.h"
#include "common/numbers.h"
#include "floor.h"
#include "interleave.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <cstdint>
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

// Runs f with the thread's x87 control word at 53-bit precision, as a hook
// DLL or a printer driver may leave it, so that every guard inside sets the
// figures' word and gives the caller's back.
template <typename F>
void at53Bits(F f)
{
    const std::uint16_t found = kel::x87ControlWord();
    kel::setX87ControlWord(static_cast<std::uint16_t>((found & ~kel::x87PrecisionBits) | 0x0200));
    f();
    kel::setX87ControlWord(found);
}

// The ten figures of every row of the benchmark's table, as the results
// print them; computed by the floor, which shares no code with the texts
// being timed.
std::vector<long double> tableFigures()
{
    const QByteArray table = bench::makeTable(6258 * 3);
    std::vector<floorref::Figures> rows;
    floorref::run(std::string_view(table.constData(), static_cast<std::size_t>(table.size())), &rows);
    std::vector<long double> figures;
    for (const floorref::Figures &f : rows)
        figures.insert(figures.end(), f.begin(), f.end());
    return figures;
}

// One operation is one pass over the whole list, the same on both sides.
void run()
{
    const std::vector<long double> figures = tableFigures();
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
        // The batch's figures: a pass over all of them, and the C library's
        // nearest format, which rounds the exact binary value once to the
        // same 15 digits.
        {"floatToStr/table",
         [&] {
             for (long double v : figures)
                 benchmark::DoNotOptimize(kel::floatToStr(v, QChar(u',')));
         },
         {}, double(figures.size())},
        {"snprintf_15Lg/table",
         [&] {
             for (long double v : figures) {
                 benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.15Lg", v));
                 benchmark::ClobberMemory();
             }
         },
         {}, double(figures.size())},
        // The guard alone, once per text: its cost inside each conversion
        // when the word is already the figures' one, as it is at start.
        {"guard",
         [&] {
             for (int i = 0; i < 12; ++i) {
                 const kel::FpuGuard guard;
                 benchmark::ClobberMemory();
             }
         },
         {}, texts},
        {"strToFloat/53bits",
         [&] {
             kel::setDecimalSeparator(QChar(u'.'));
             at53Bits([&] {
                 for (const auto &t : floats)
                     benchmark::DoNotOptimize(kel::strToFloat(t));
             });
         },
         {}, texts},
        {"floatToStr/53bits",
         [&] {
             kel::setDecimalSeparator(QChar(u','));
             at53Bits([&] {
                 for (long double v : values)
                     benchmark::DoNotOptimize(kel::floatToStr(v));
             });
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
