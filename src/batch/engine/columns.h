#pragma once

#include <QString>
#include <array>
#include <cstddef>

namespace kel::batch {

// The input table's columns, in the order the results echo them. The ids
// are the header texts a table uses.
enum Column : int {
    kod_obce,
    obec,
    scenar,
    obyvatel,
    obyvatel_c,
    obyvatel_p,
    zahrady_ha,
    parky_ha,
    hriste_ha,
    louky_ha,
    pastviny_ha,
    ostatni_plochy_ha,
    drevni_hmota_t,
    verejna_zelen_t,
    ostatni_hmota_t,
    zahrady_t_ha,
    parky_t_ha,
    hriste_t_ha,
    louky_t_ha,
    pastviny_t_ha,
    ostatni_plochy_t_ha,
    kontejner_m3,
    kontejner_svozu,
    kontejner_t,
    nadoba_l,
    nadoba_svozu,
    nadoba_t,
    druh_bioodpadu,
    nadoby_ks,
    cena_nadoby_kc,
    kontejnery_ks,
    cena_kontejneru_kc,
    km,
    cena_km_kc,
};
inline constexpr int columnCount = cena_km_kc + 1;

// The header text of a column, and the column of a header text (-1 when
// the text names none).
const QString &columnId(int column);
int columnOf(const QString &id);

// The figures a row can compute, in the order the results list them.
enum Figure : int {
    // The five values of the BRKO intermediate results window.
    brkoCelkemT,
    brkoKgNaObyvatele,
    brkoBioT,
    brkoVyteznostT,
    brkoObjemM3,
    broCelkemT,
    kontejneryPocet,
    nadobyPocet,
    nakladyNadobyKc,
    nakladyDopravaKc,
};
inline constexpr int figureCount = nakladyDopravaKc + 1;

// The units the batch's figures come in, each printed with a fixed number
// of decimals wherever digits are aligned in columns (the report).
enum class Unit { Tonnes, KgPerInhabitant, CubicMetres, Pieces, Crowns };
// The unit as the windows write it ("t", "kg/obyv./rok", "m3", "ks", "Kč").
QString unitText(Unit unit);
// Tonnes and rates to two places, volumes, counts and crowns whole.
int unitDecimals(Unit unit);

// The one vocabulary of the figures: the id of the figure's column in the
// results, its name in the words of the windows' log lines and intermediate
// results ("BRKO" is the biodegradable part the log line names so, "Odpad
// celkem" all the municipal waste), its unit, and its title: the name with
// the unit in brackets, as every table, sheet, chart and page heads it.
const QString &figureId(int figure);
const QString &figureName(int figure);
Unit figureUnit(int figure);
const QString &figureTitle(int figure);
// Whether the figure is a rate: a scenario's value of it is a ratio of
// totals, never a sum.
inline bool figureIsRate(int figure) { return figure == 1; }

// The words a planner reads for an input column: its meaning with the
// unit, the yields under the BRO window's word "výtěžnost".
const QString &columnTitle(int column);

// The advisor's four texts, after the figures in the results.
inline constexpr int adviceCount = 4;
const QString &adviceId(int index);

// The scenario of a row whose scenario cell is empty.
inline const QString defaultScenario = QStringLiteral("výchozí");

// The words a cell may hold instead of a figure: the tonnes of this row's
// BRKO or BRO result, the count of this row's container module.
inline const QString linkBrko = QStringLiteral("BRKO");
inline const QString linkBro = QStringLiteral("BRO");
inline const QString linkCount = QStringLiteral("vypocet");

} // namespace kel::batch
