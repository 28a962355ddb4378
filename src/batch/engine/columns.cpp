/*
 * Holds the fixed vocabulary of the batch tables and turns an index into its text. Column ids,
 * column titles, figure descriptions and advice ids sit in function-local static arrays, each
 * filled on first use and unchanged afterwards, so the references handed out stay valid while the
 * program runs. Position is the only link between a text and its enum value, so the arrays must
 * follow the order of Column and Figure. Going the other way, from header text to index, uses a
 * hash built from the same id list.
 */
#include "batch/engine/columns.h"

#include <QHash>

namespace kel::batch {

namespace {

// The order must match Column entry by entry: swapping two lines still compiles but makes a
// table's cells land under the wrong column. Too many entries fail to compile, while too few leave
// empty strings at the end.
const std::array<QString, columnCount> &ids()
{
    static const std::array<QString, columnCount> list{
        QStringLiteral("kod_obce"),
        QStringLiteral("obec"),
        QStringLiteral("scenar"),
        QStringLiteral("obyvatel"),
        QStringLiteral("obyvatel_c"),
        QStringLiteral("obyvatel_p"),
        QStringLiteral("zahrady_ha"),
        QStringLiteral("parky_ha"),
        QStringLiteral("hriste_ha"),
        QStringLiteral("louky_ha"),
        QStringLiteral("pastviny_ha"),
        QStringLiteral("ostatni_plochy_ha"),
        QStringLiteral("drevni_hmota_t"),
        QStringLiteral("verejna_zelen_t"),
        QStringLiteral("ostatni_hmota_t"),
        QStringLiteral("zahrady_t_ha"),
        QStringLiteral("parky_t_ha"),
        QStringLiteral("hriste_t_ha"),
        QStringLiteral("louky_t_ha"),
        QStringLiteral("pastviny_t_ha"),
        QStringLiteral("ostatni_plochy_t_ha"),
        QStringLiteral("kontejner_m3"),
        QStringLiteral("kontejner_svozu"),
        QStringLiteral("kontejner_t"),
        QStringLiteral("nadoba_l"),
        QStringLiteral("nadoba_svozu"),
        QStringLiteral("nadoba_t"),
        QStringLiteral("druh_bioodpadu"),
        QStringLiteral("nadoby_ks"),
        QStringLiteral("cena_nadoby_kc"),
        QStringLiteral("kontejnery_ks"),
        QStringLiteral("cena_kontejneru_kc"),
        QStringLiteral("km"),
        QStringLiteral("cena_km_kc"),
    };
    return list;
}

struct FigureName {
    QString id;
    QString name;
    Unit unit;
    QString title;
};

// The name goes through UTF-8 because it carries Czech letters; the id is plain ASCII, so Latin-1
// is enough. The title is put together once here: "BRKO" with Unit::Tonnes gives "BRKO [t]".
FigureName figure(const char *id, const char *name, Unit unit)
{
    const QString n = QString::fromUtf8(name);
    return {QString::fromLatin1(id), n, unit, n + QStringLiteral(" [") + unitText(unit) + u']'};
}

// Indexed by Figure. The kg per inhabitant entry has to stay at index 1, because figureIsRate in
// the header tests for that number.
const std::array<FigureName, figureCount> &figureNames()
{
    static const std::array<FigureName, figureCount> list{{
        figure("brko_vysledek_t", "Odpad celkem", Unit::Tonnes),
        figure("brko_kg_obyv_rok", "Odpad na obyvatele", Unit::KgPerInhabitant),
        figure("brko_bio_t", "BRKO", Unit::Tonnes),
        figure("brko_vyteznost_t", "BRKO po výtěžnosti", Unit::Tonnes),
        figure("brko_objem_m3", "Objem BRKO po výtěžnosti", Unit::CubicMetres),
        figure("bro_t", "BRO", Unit::Tonnes),
        figure("kontejnery_pocet", "Počet kontejnerů", Unit::Pieces),
        figure("nadoby_pocet", "Počet sběrných nádob", Unit::Pieces),
        figure("naklady_nadoby_kc", "Náklady na sběrné nádoby", Unit::Crowns),
        figure("naklady_doprava_kc", "Náklady na dopravu", Unit::Crowns),
    }};
    return list;
}

} // namespace

// The index is checked: at() throws std::out_of_range, also for the -1 of columnOf, which the cast
// turns into a huge unsigned value.
const QString &columnId(int column) { return ids().at(static_cast<std::size_t>(column)); }

// The match is exact, including case and spaces: "obec" gives 1, "Obec" gives -1.
int columnOf(const QString &id)
{
    // Built once from ids(), so a new id is found here without further change. If an id stood
    // twice in the list, the later index would win.
    static const QHash<QString, int> byId = [] {
        QHash<QString, int> h;
        for (int i = 0; i < columnCount; ++i)
            h.insert(ids()[static_cast<std::size_t>(i)], i);
        return h;
    }();
    return byId.value(id, -1);
}

const QString &figureId(int figure) { return figureNames().at(static_cast<std::size_t>(figure)).id; }
const QString &figureName(int figure) { return figureNames().at(static_cast<std::size_t>(figure)).name; }
Unit figureUnit(int figure) { return figureNames().at(static_cast<std::size_t>(figure)).unit; }
const QString &figureTitle(int figure) { return figureNames().at(static_cast<std::size_t>(figure)).title; }

// The text also becomes part of every figure title, so a change here changes those headings too.
QString unitText(Unit unit)
{
    switch (unit) {
    case Unit::Tonnes:
        return QStringLiteral("t");
    case Unit::KgPerInhabitant:
        return QStringLiteral("kg/obyv./rok");
    case Unit::CubicMetres:
        return QStringLiteral("m3");
    case Unit::Pieces:
        return QStringLiteral("ks");
    case Unit::Crowns:
        return QStringLiteral("Kč");
    }
    // Reached only by a value outside the enumerators, which yields a null string.
    return {};
}

// A unit added to the enum gets no decimals unless it is named here.
int unitDecimals(Unit unit) { return unit == Unit::Tonnes || unit == Unit::KgPerInhabitant ? 2 : 0; }

// This list runs parallel to ids(), so a new column needs an entry at the same position in both.
const QString &columnTitle(int column)
{
    static const std::array<QString, columnCount> titles{
        QStringLiteral("Kód obce"),
        QStringLiteral("Obec"),
        QStringLiteral("Scénář"),
        QStringLiteral("Obyvatel [osob]"),
        QStringLiteral("Obyvatel skupiny C [osob]"),
        QStringLiteral("Obyvatel skupiny P [osob]"),
        QStringLiteral("Zahrady [ha]"),
        QStringLiteral("Parky [ha]"),
        QStringLiteral("Hřiště [ha]"),
        QStringLiteral("Louky [ha]"),
        QStringLiteral("Pastviny [ha]"),
        QStringLiteral("Rekreační a ostatní plochy [ha]"),
        QStringLiteral("Dřevní hmota [t]"),
        QStringLiteral("Veřejná zeleň [t]"),
        QStringLiteral("Ostatní hmota [t]"),
        QStringLiteral("Výtěžnost zahrad [t/ha/rok]"),
        QStringLiteral("Výtěžnost parků [t/ha/rok]"),
        QStringLiteral("Výtěžnost hřišť [t/ha/rok]"),
        QStringLiteral("Výtěžnost luk [t/ha/rok]"),
        QStringLiteral("Výtěžnost pastvin [t/ha/rok]"),
        QStringLiteral("Výtěžnost ostatních ploch [t/ha/rok]"),
        QStringLiteral("Objem kontejneru [m3]"),
        QStringLiteral("Svozy kontejnerů [za rok]"),
        QStringLiteral("Odpad do kontejnerů [t/rok]"),
        QStringLiteral("Objem sběrné nádoby [l]"),
        QStringLiteral("Svozy nádob [za rok]"),
        QStringLiteral("Odpad do nádob [t/rok]"),
        QStringLiteral("Druh bioodpadu"),
        QStringLiteral("Sběrné nádoby [ks]"),
        QStringLiteral("Cena nádoby [Kč]"),
        QStringLiteral("Kontejnery [ks]"),
        QStringLiteral("Cena kontejneru [Kč]"),
        QStringLiteral("Vzdálenost [km]"),
        QStringLiteral("Cena dopravy [Kč/km]"),
    };
    return titles.at(static_cast<std::size_t>(column));
}

// The accepted range is 0 to 3; other values throw, as in columnId.
const QString &adviceId(int index)
{
    static const std::array<QString, adviceCount> list{QStringLiteral("interval_odvozu"),
                                                       QStringLiteral("velikost_nadob"),
                                                       QStringLiteral("umisteni_nadob"), QStringLiteral("odvoz_odpadu")};
    return list.at(static_cast<std::size_t>(index));
}

} // namespace kel::batch
