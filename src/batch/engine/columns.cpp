#include "batch/engine/columns.h"

#include <QHash>

namespace kel::batch {

namespace {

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
    QString title;
};

const std::array<FigureName, figureCount> &figureNames()
{
    static const std::array<FigureName, figureCount> list{{
        {QStringLiteral("brko_vysledek_t"), QStringLiteral("BRKO celkem [t]")},
        {QStringLiteral("brko_kg_obyv_rok"), QStringLiteral("BRKO na obyvatele [kg/obyv./rok]")},
        {QStringLiteral("brko_bio_t"), QStringLiteral("BRKO biologicky rozložitelná část [t]")},
        {QStringLiteral("brko_vyteznost_t"), QStringLiteral("BRKO se započtením výtěžnosti [t]")},
        {QStringLiteral("brko_objem_m3"), QStringLiteral("BRKO objem odpadu [m3]")},
        {QStringLiteral("bro_t"), QStringLiteral("BRO celkem [t]")},
        {QStringLiteral("kontejnery_pocet"), QStringLiteral("Počet kontejnerů [ks]")},
        {QStringLiteral("nadoby_pocet"), QStringLiteral("Počet sběrných nádob [ks]")},
        {QStringLiteral("naklady_nadoby_kc"), QStringLiteral("Náklady na sběrné nádoby [Kč]")},
        {QStringLiteral("naklady_doprava_kc"), QStringLiteral("Náklady na dopravu [Kč]")},
    }};
    return list;
}

} // namespace

const QString &columnId(int column) { return ids().at(static_cast<std::size_t>(column)); }

int columnOf(const QString &id)
{
    static const QHash<QString, int> byId = [] {
        QHash<QString, int> h;
        for (int i = 0; i < columnCount; ++i)
            h.insert(ids()[static_cast<std::size_t>(i)], i);
        return h;
    }();
    return byId.value(id, -1);
}

const QString &figureId(int figure) { return figureNames().at(static_cast<std::size_t>(figure)).id; }
const QString &figureTitle(int figure) { return figureNames().at(static_cast<std::size_t>(figure)).title; }

const QString &adviceId(int index)
{
    static const std::array<QString, adviceCount> list{QStringLiteral("interval_odvozu"),
                                                       QStringLiteral("velikost_nadob"),
                                                       QStringLiteral("umisteni_nadob"), QStringLiteral("odvoz_odpadu")};
    return list.at(static_cast<std::size_t>(index));
}

} // namespace kel::batch
