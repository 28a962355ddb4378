#pragma once

// The floor under the batch's CSV-to-CSV job: a deliberately plain,
// single-threaded program that writes the same CSV byte for byte. One read
// of the whole file, the lines split on ";", numbers read by the C library,
// the models written out from their formulas in long double in the same
// order of operations, every row appended to one output buffer, one write.
// It shares nothing with the program's own number texts or result lines:
// its number text follows the general format's rules directly (18 digits
// scaled in extended precision, then 15, decimal comma, plain from 0.0001 up
// to 1E15), where the C library's "%.15Lg" rounds the exact binary value
// once and would differ.
//
// It handles what the benchmark tables hold: every module filled in every
// row, no quotes in the input, no errors. Anything else stops it with an
// exception, since a floor that silently wrote something else would make
// the comparison meaningless.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <charconv>
#include <locale.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace floorref {

using LD = long double;

inline locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

[[noreturn]] inline void unsupported(const std::string &what) { throw std::runtime_error("floor: " + what); }

// A decimal with the decimal comma, through the C library's correctly
// rounded strtold.
inline LD readNumber(std::string_view s)
{
    char buf[96];
    if (s.empty() || s.size() >= sizeof buf)
        unsupported("number cell '" + std::string(s) + "'");
    for (std::size_t i = 0; i < s.size(); ++i)
        buf[i] = s[i] == ',' ? '.' : s[i];
    buf[s.size()] = '\0';
    char *end = nullptr;
    const LD v = strtold_l(buf, &end, cLocale());
    if (end != buf + s.size())
        unsupported("number cell '" + std::string(s) + "'");
    return v;
}

inline std::int32_t readInt(std::string_view s)
{
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
        unsupported("whole number cell '" + std::string(s) + "'");
    return v;
}

// 10^k for k >= 0: exact up to 10^27 (5^27 < 2^64), the C library's
// rounding of the decimal beyond.
inline LD tenTo(int k)
{
    static const std::array<LD, 28> exact = [] {
        std::array<LD, 28> t{};
        LD p = 1;
        for (LD &v : t) {
            v = p;
            p *= 10;
        }
        return t;
    }();
    if (k < 28)
        return exact[static_cast<std::size_t>(k)];
    char buf[16];
    std::snprintf(buf, sizeof buf, "1e%d", k);
    return strtold_l(buf, nullptr, cLocale());
}

// The general number format with a decimal comma, appended to out.
inline void putNumber(std::string &out, LD v)
{
    if (std::isnan(v)) {
        out += "NAN";
        return;
    }
    if (std::isinf(v)) {
        out += v > 0 ? "INF" : "-INF";
        return;
    }
    if (v == 0) {
        out += '0';
        return;
    }
    if (v < 0)
        out += '-';
    const LD x = std::fabs(v);
    // The decade from the exact powers where they reach, the logarithm
    // beyond; the loop below settles it either way.
    int e = 0;
    if (x >= 1 && x < tenTo(27)) {
        while (x >= tenTo(e + 1))
            ++e;
    } else {
        e = static_cast<int>(std::floor(std::log10(x)));
    }
    if (e > 4900 || e < -4900)
        unsupported("a figure beyond 1E4900");
    // The magnitude scaled to 18 digits in extended precision, rounded to
    // nearest with ties to even (rint: the x87 rounds by the control word,
    // at nearest from start-up).
    LD y = 0;
    for (;;) {
        y = std::rint(e <= 17 ? x * tenTo(17 - e) : x / tenTo(e - 17));
        if (y >= 1e18L)
            ++e;
        else if (y < 1e17L)
            --e;
        else
            break;
    }
    // Then cut to 15, half up.
    const auto d18 = static_cast<std::uint64_t>(y);
    std::uint64_t d15 = d18 / 1000 + (d18 % 1000 >= 500 ? 1 : 0);
    if (d15 == 1000000000000000ULL) {
        d15 = 100000000000000ULL;
        ++e;
    }
    char digits[16];
    const int all = static_cast<int>(std::to_chars(digits, digits + 16, d15).ptr - digits);
    int n = all;
    while (n > 1 && digits[n - 1] == '0')
        --n;
    if (e >= 15 || e < -4) {
        out += digits[0];
        if (n > 1) {
            out += ',';
            out.append(digits + 1, static_cast<std::size_t>(n - 1));
        }
        out += 'E';
        out += std::to_string(e);
    } else if (e >= 0) {
        for (int i = 0; i <= e; ++i)
            out += i < n ? digits[i] : '0';
        if (n > e + 1) {
            out += ',';
            out.append(digits + e + 1, static_cast<std::size_t>(n - e - 1));
        }
    } else {
        out += "0,";
        out.append(static_cast<std::size_t>(-e - 1), '0');
        out.append(digits, static_cast<std::size_t>(n));
    }
}

inline std::string numberText(LD v)
{
    std::string s;
    putNumber(s, v);
    return s;
}

inline LD truncated(LD v)
{
    if (!(std::fabs(v) < 9223372036854775808.0L))
        unsupported("a figure past 2^63");
    return static_cast<LD>(static_cast<std::int64_t>(v));
}

inline std::int64_t ceiling(LD v)
{
    const LD t = truncated(v);
    return static_cast<std::int64_t>(t) + (v - t > 0 ? 1 : 0);
}

// The input columns, in the order the results repeat them.
enum Column {
    kod_obce, obec, scenar, obyvatel, obyvatel_c, obyvatel_p,
    zahrady_ha, parky_ha, hriste_ha, louky_ha, pastviny_ha, ostatni_plochy_ha,
    drevni_hmota_t, verejna_zelen_t, ostatni_hmota_t,
    zahrady_t_ha, parky_t_ha, hriste_t_ha, louky_t_ha, pastviny_t_ha, ostatni_plochy_t_ha,
    kontejner_m3, kontejner_svozu, kontejner_t, nadoba_l, nadoba_svozu, nadoba_t,
    druh_bioodpadu, nadoby_ks, cena_nadoby_kc, kontejnery_ks, cena_kontejneru_kc, km, cena_km_kc,
    columnCount
};

inline const std::array<const char *, columnCount> columnNames = {
    "kod_obce", "obec", "scenar", "obyvatel", "obyvatel_c", "obyvatel_p",
    "zahrady_ha", "parky_ha", "hriste_ha", "louky_ha", "pastviny_ha", "ostatni_plochy_ha",
    "drevni_hmota_t", "verejna_zelen_t", "ostatni_hmota_t",
    "zahrady_t_ha", "parky_t_ha", "hriste_t_ha", "louky_t_ha", "pastviny_t_ha", "ostatni_plochy_t_ha",
    "kontejner_m3", "kontejner_svozu", "kontejner_t", "nadoba_l", "nadoba_svozu", "nadoba_t",
    "druh_bioodpadu", "nadoby_ks", "cena_nadoby_kc", "kontejnery_ks", "cena_kontejneru_kc", "km", "cena_km_kc"};

inline const std::array<const char *, columnCount> columnTitles = {
    "Kód obce", "Obec", "Scénář", "Obyvatel [osob]", "Obyvatel skupiny C [osob]", "Obyvatel skupiny P [osob]",
    "Zahrady [ha]", "Parky [ha]", "Hřiště [ha]", "Louky [ha]", "Pastviny [ha]", "Rekreační a ostatní plochy [ha]",
    "Dřevní hmota [t]", "Veřejná zeleň [t]", "Ostatní hmota [t]",
    "Výtěžnost zahrad [t/ha/rok]", "Výtěžnost parků [t/ha/rok]", "Výtěžnost hřišť [t/ha/rok]",
    "Výtěžnost luk [t/ha/rok]", "Výtěžnost pastvin [t/ha/rok]", "Výtěžnost ostatních ploch [t/ha/rok]",
    "Objem kontejneru [m3]", "Svozy kontejnerů [za rok]", "Odpad do kontejnerů [t/rok]", "Objem sběrné nádoby [l]",
    "Svozy nádob [za rok]", "Odpad do nádob [t/rok]", "Druh bioodpadu", "Sběrné nádoby [ks]", "Cena nádoby [Kč]",
    "Kontejnery [ks]", "Cena kontejneru [Kč]", "Vzdálenost [km]", "Cena dopravy [Kč/km]"};

// The inputs that compute but are unlikely, warned of beside the row:
// negative amounts, an area without its yield or the other way round, a
// yield outside the range the garden-waste window recommends.
inline constexpr int negativeChecked[] = {
    obyvatel, obyvatel_c, obyvatel_p, zahrady_ha, parky_ha, hriste_ha, louky_ha, pastviny_ha, ostatni_plochy_ha,
    drevni_hmota_t, verejna_zelen_t, ostatni_hmota_t, kontejner_t, nadoba_t, nadoby_ks, cena_nadoby_kc,
    kontejnery_ks, cena_kontejneru_kc, km, cena_km_kc};

struct AreaYield {
    int area, yield;
    LD low, high;
};

inline constexpr AreaYield areaYields[] = {{zahrady_ha, zahrady_t_ha, 8, 15},
                                           {parky_ha, parky_t_ha, 12, 15},
                                           {hriste_ha, hriste_t_ha, 15, 30},
                                           {louky_ha, louky_t_ha, 8, 15},
                                           {pastviny_ha, pastviny_t_ha, 0, 10},
                                           {ostatni_plochy_ha, ostatni_plochy_t_ha, 8, 15}};

inline const char *const resultHeader =
    ";brko_vysledek_t;brko_kg_obyv_rok;brko_bio_t;brko_vyteznost_t;brko_objem_m3;bro_t;kontejnery_pocet;"
    "nadoby_pocet;naklady_nadoby_kc;naklady_doprava_kc;interval_odvozu;velikost_nadob;umisteni_nadob;"
    "odvoz_odpadu;vypis;stav;kontroly\r\n";

struct Advice {
    const char *kind;
    std::array<const char *, 4> texts;
};

inline const std::array<Advice, 5> adviceTable = {{
    {"Kuchyňský odpad", {"3x", "5 - 7l (uzavřené)", "v domácnosti", "speciální vozidlo nebo výměnný způsob"}},
    {"BRO ze zahrad",
     {"1x za 2 týdny pomocí speciálních nádob, 1x za týden pomocí uzavřených nádob", "120 nebo 240l",
      "u každého vchodu nebo volně po obci", "svozové odpadkové automobily"}},
    {"BRO z obce",
     {"1x za 2 týdny pomocí speciálních nádob, 1x za měsíc pomocí VOK", "120 nebo 240l, 14 nebo 18 m3",
      "volně po obci", "svozové odpadkové automobily,nosiče kontejnerů"}},
    {"Dřevní odpad", {"Podle potřeby, na zavolání", "14 nebo 18 m3 VOK", "není", "nosiče kontejnerů"}},
    {"Ostatní odpady", {"Podle potřeby, na zavolání", "14 nebo 18 m3 VOK", "není", "nosiče kontejnerů"}},
}};

// The ten printed figures of a row, in the results' order.
using Figures = std::array<LD, 10>;

inline bool needsQuotes(std::string_view s)
{
    return s.find_first_of(";\"\n\r") != std::string_view::npos;
}

inline void putField(std::string &out, std::string_view s)
{
    if (!needsQuotes(s)) {
        out += s;
        return;
    }
    out += '"';
    for (const char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// A text a spreadsheet would take for a formula gets an apostrophe in
// front, unless it is a plain number.
inline bool isPlainNumber(std::string_view s)
{
    std::size_t i = s.empty() || s[0] != '-' ? 0 : 1;
    const std::size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    if (i == start || (i - start > 1 && s[start] == '0'))
        return false;
    if (i < s.size() && s[i] == ',') {
        const std::size_t frac = ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        if (i == frac)
            return false;
    }
    return i == s.size() && s.size() - start <= 16;
}

inline void putInputCell(std::string &out, std::string_view s)
{
    if (!s.empty() && std::strchr("=+-@\t\r", s[0]) && !isPlainNumber(s)) {
        std::string guarded = "'";
        guarded += s;
        putField(out, guarded);
        return;
    }
    putField(out, s);
}

// One row: its cells in input order are given by the header's map.
class Row {
public:
    explicit Row(const std::array<std::string_view, columnCount> &cells) : c_(cells) {}

    // Computes the row and appends its result line to out; figures receives
    // the ten printed values.
    void write(std::string &out, Figures &f)
    {
        for (int i = 0; i < columnCount; ++i)
            if (c_[static_cast<std::size_t>(i)].empty() && i != scenar)
                unsupported("an empty cell");

        // Waste from households.
        const std::string_view populationText = c_[obyvatel];
        const std::int32_t population = readInt(populationText);
        const std::int32_t groupCi = readInt(c_[obyvatel_c]), groupPi = readInt(c_[obyvatel_p]);
        if (population == 0 || std::int64_t(groupCi) + groupPi != population)
            unsupported("a population check that fails");
        const LD C = groupCi, P = groupPi;
        const LD groupCKg = (C * 2.5L * 30.0L) + (C * 2.5L * 22.0L);
        const LD groupPKg = (P * 3.8L * 30.0L) + (P * 2.3L * 22.0L);
        const LD periodA = (C * 2.5L * 30.0L) + (P * 3.8L * 30.0L);
        const LD periodB = (C * 2.5L * 22.0L) + (P * 2.3L * 22.0L);
        const LD brkoTotal = (periodA + periodB) / 1000.0L;
        const LD kgPerInhabitant = truncated(brkoTotal * 1000.0L / readNumber(populationText) * 1000.0L) / 1000.0L;
        const LD bioKg = truncated((groupCKg * 0.189L) + (groupPKg * 0.063L));
        const LD bioTons = bioKg / 1000.0L;
        const LD seventyPercent = 70.0L / 100.0L;
        const LD yieldKg = truncated(bioKg * seventyPercent);
        const LD yieldTons = yieldKg / 1000.0L;
        const LD volume = truncated(yieldTons * 1000.0L / 350.0L);

        // Bio-waste from gardens and greens, summed one term at a time and
        // kept as a double.
        const auto n = [this](int column) { return readNumber(c_[static_cast<std::size_t>(column)]); };
        LD total = n(zahrady_ha) * n(zahrady_t_ha);
        total = total + n(parky_ha) * n(parky_t_ha);
        total = total + n(hriste_ha) * n(hriste_t_ha);
        total = total + n(louky_ha) * n(louky_t_ha);
        total = total + n(pastviny_ha) * n(pastviny_t_ha);
        total = total + n(drevni_hmota_t);
        total = total + n(verejna_zelen_t);
        total = total + n(ostatni_hmota_t);
        total = total + n(ostatni_plochy_ha) * n(ostatni_plochy_t_ha);
        const LD bro = static_cast<LD>(static_cast<double>(total));

        // A tonnes cell naming a module stands for that module's printed
        // amount, read back.
        const std::string bioText = numberText(bioTons), broText = numberText(bro);
        const auto tonnes = [&](int column) {
            const std::string_view cell = c_[static_cast<std::size_t>(column)];
            return cell == "BRKO" ? readNumber(bioText) : cell == "BRO" ? readNumber(broText) : readNumber(cell);
        };
        const std::int64_t containers =
            ceiling(tonnes(kontejner_t) / n(kontejner_svozu) / 0.35L / n(kontejner_m3));
        const std::int64_t bins = ceiling(tonnes(nadoba_t) / n(nadoba_svozu) / 0.3L * 1000.0L / n(nadoba_l));

        const Advice *advice = nullptr;
        for (const Advice &a : adviceTable)
            if (c_[druh_bioodpadu] == a.kind)
                advice = &a;
        if (!advice)
            unsupported("a kind of waste off the list");

        const auto countCell = [&](int column, std::int64_t count) {
            const std::string_view cell = c_[static_cast<std::size_t>(column)];
            return cell == "vypocet" ? readInt(numberText(static_cast<LD>(count))) : readInt(cell);
        };
        const std::int32_t binsUsed = countCell(nadoby_ks, bins), binPrice = readInt(c_[cena_nadoby_kc]);
        const std::int32_t containersUsed = countCell(kontejnery_ks, containers),
                           containerPrice = readInt(c_[cena_kontejneru_kc]);
        const LD vesselCost = static_cast<LD>(std::int64_t(binsUsed) * binPrice)
                              + static_cast<LD>(std::int64_t(containersUsed) * containerPrice);
        const LD transportCost = static_cast<LD>(std::int64_t(readInt(c_[km])) * readInt(c_[cena_km_kc]));

        f = {brkoTotal, kgPerInhabitant, bioTons, yieldTons, volume, bro, static_cast<LD>(containers),
             static_cast<LD>(bins), vesselCost, transportCost};

        for (int i = 0; i < columnCount; ++i) {
            if (i)
                out += ';';
            putInputCell(out, c_[static_cast<std::size_t>(i)]);
        }
        for (const LD v : f) {
            out += ';';
            putNumber(out, v);
        }
        for (const char *t : advice->texts) {
            out += ';';
            putField(out, t);
        }

        // The log, one line per module, each with the name in front.
        std::string log;
        const auto line = [&](const char *text, LD v, const char *after) {
            if (!log.empty())
                log += '\n';
            if (!c_[obec].empty()) {
                log += c_[obec];
                log += ": ";
            }
            log += text;
            putNumber(log, v);
            log += after;
        };
        line("Množství BRKO je ", bioTons, "tun, což je ");
        putNumber(log, volume);
        log += "m3.";
        line("Množství BRO je: ", bro, " tun.");
        line("Počet kontejnerů za dané období bude: ", static_cast<LD>(containers), "");
        line("Počet sběrných nádob za dané období bude: ", static_cast<LD>(bins), "");
        line("Ekonomická rozvaha nákladů na sběrné nádoby je: ", vesselCost, ".");
        line("Ekonomická rozvaha nákladů na dopravu je: ", transportCost, ".");
        out += ';';
        putField(out, log);

        std::string problems;
        const auto warn = [&](int column, const std::string &message) {
            if (!problems.empty())
                problems += '\n';
            problems += columnNames[static_cast<std::size_t>(column)];
            problems += ": ";
            problems += message;
        };
        const auto isNumber = [this](int column) {
            const std::string_view cell = c_[static_cast<std::size_t>(column)];
            return cell != "BRKO" && cell != "BRO" && cell != "vypocet";
        };
        for (const int column : negativeChecked)
            if (isNumber(column) && n(column) < 0)
                warn(column, std::string("Záporná hodnota ve sloupci „") + columnTitles[static_cast<std::size_t>(column)]
                                 + "“; počítá se s ní, jak je zadána.");
        for (const AreaYield &a : areaYields) {
            const LD area = n(a.area), yield = n(a.yield);
            const std::string title = columnTitles[static_cast<std::size_t>(a.area)];
            if (area != 0 && yield == 0)
                warn(a.yield, "Plocha „" + title + "“ je zadána, ale výtěžnost je prázdná nebo nulová; plocha nedá nic.");
            else if (yield != 0 && area == 0)
                warn(a.yield, "Výtěžnost je zadána, ale plocha „" + title + "“ je prázdná nebo nulová.");
            if (yield < a.low || yield > a.high)
                warn(a.yield, "Výtěžnost " + std::string(c_[static_cast<std::size_t>(a.yield)])
                                  + " t/ha/rok je mimo doporučený rozsah " + numberText(a.low) + " - "
                                  + numberText(a.high) + " t/ha/rok.");
        }
        out += problems.empty() ? ";v pořádku;" : ";varování;";
        putField(out, problems);
        out += "\r\n";
    }

private:
    const std::array<std::string_view, columnCount> &c_;
};

inline std::vector<std::string_view> split(std::string_view line)
{
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(';', start);
        cells.push_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return cells;
        start = at + 1;
    }
}

// The whole job on a table in memory: the CSV results, and each row's
// figures when wanted.
inline std::string run(std::string_view table, std::vector<Figures> *figures = nullptr)
{
    if (table.substr(0, 3) == "\xEF\xBB\xBF")
        table.remove_prefix(3);
    if (table.find('"') != std::string_view::npos)
        unsupported("quoted cells");
    std::string out;
    out.reserve(table.size() * 4);
    out += "\xEF\xBB\xBF";

    std::size_t pos = 0;
    const auto nextLine = [&](std::string_view &line) {
        if (pos >= table.size())
            return false;
        std::size_t end = table.find('\n', pos);
        if (end == std::string_view::npos)
            end = table.size();
        line = table.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos = end + 1;
        return true;
    };

    std::string_view line;
    if (!nextLine(line))
        unsupported("an empty table");
    const std::vector<std::string_view> header = split(line);
    std::vector<int> columnOfCell(header.size(), -1);
    std::array<bool, columnCount> seen{};
    for (std::size_t i = 0; i < header.size(); ++i)
        for (int c = 0; c < columnCount; ++c)
            if (header[i] == columnNames[static_cast<std::size_t>(c)]) {
                columnOfCell[i] = c;
                seen[static_cast<std::size_t>(c)] = true;
            }
    for (const bool s : seen)
        if (!s)
            unsupported("a table without every column");
    for (int c = 0; c < columnCount; ++c) {
        if (c)
            out += ';';
        out += columnNames[static_cast<std::size_t>(c)];
    }
    out += resultHeader;

    // A code and scenario seen twice would be the batch's error row, and a
    // municipality of other inhabitants in another scenario its warning.
    std::unordered_map<std::string_view, std::vector<bool>> codesSeen;
    std::unordered_map<std::string_view, std::string_view> inhabitants;
    std::array<std::string_view, columnCount> cells{};
    Figures f{};
    while (nextLine(line)) {
        if (line.empty())
            continue;
        std::size_t start = 0;
        for (std::size_t i = 0; i < columnOfCell.size(); ++i) {
            const std::size_t at = line.find(';', start);
            const std::string_view cell =
                line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
            if (columnOfCell[i] >= 0)
                cells[static_cast<std::size_t>(columnOfCell[i])] = cell;
            if (at == std::string_view::npos) {
                if (i + 1 != columnOfCell.size())
                    unsupported("a short row");
                break;
            }
            start = at + 1;
        }
        const std::string_view code = cells[kod_obce];
        if (code.size() != 6 || code.find_first_not_of("0123456789") != std::string_view::npos)
            unsupported("a code of other than six digits");
        std::vector<bool> &seenCodes = codesSeen[cells[scenar]];
        if (seenCodes.empty())
            seenCodes.resize(1000000);
        const auto index = static_cast<std::size_t>(readInt(code));
        if (seenCodes[index])
            unsupported("a repeated code");
        seenCodes[index] = true;
        const auto [place, first] = inhabitants.try_emplace(code, cells[obyvatel]);
        if (!first && place->second != cells[obyvatel])
            unsupported("a municipality of other inhabitants in another scenario");
        Row(cells).write(out, f);
        if (figures)
            figures->push_back(f);
    }
    return out;
}

inline std::string readFile(const char *path)
{
    std::FILE *f = std::fopen(path, "rb");
    if (!f)
        unsupported(std::string("cannot read ") + path);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (got != bytes.size())
        unsupported(std::string("cannot read ") + path);
    return bytes;
}

// IN.csv to OUT.csv: one read, one write.
inline void runFiles(const char *in, const char *out)
{
    const std::string result = run(readFile(in));
    std::FILE *f = std::fopen(out, "wb");
    if (!f || std::fwrite(result.data(), 1, result.size(), f) != result.size() || std::fclose(f) != 0)
        unsupported(std::string("cannot write ") + out);
}

} // namespace floorref
