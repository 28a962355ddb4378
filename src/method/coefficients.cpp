#include "method/coefficients.h"

#include "brko/brko_model.h"
#include "bro/bro_model.h"
#include "containers/containers_model.h"

namespace kel::method {

namespace {

Coefficient figure(Module module, const QString &name, Extended value, const QString &unit)
{
    return {module, name, value, std::nullopt, unit};
}

Coefficient range(const QString &name, const YieldRange &yield)
{
    return {Module::Bro, name, yield.low, yield.high, QStringLiteral("t/ha/rok")};
}

} // namespace

// The words are the method window's, which the user meets first (F1 in any
// window), and the units say what the models multiply by: the production
// rates are per inhabitant and week, as the periods' lengths are in weeks.
//
// A BRO row is named by its kind of area alone ("Zahrady"), as the yield
// window and the method window's table of areas name it. That it is the
// recommended yield is said by what goes with it wherever it is shown: the
// module (BRO), the unit t/ha/rok and the value being a range; repeating
// "Doporučená výtěžnost" in each of the six names would only be noise in
// the window's table.
QList<Coefficient> coefficients()
{
    const QString perWeek = QStringLiteral("kg/obyv./týden");
    const QString weeks = QStringLiteral("týdnů");
    const QString share = QStringLiteral("podíl z hmotnosti odpadu");
    const QString density = QStringLiteral("t/m3");
    return {
        figure(Module::Brko, QStringLiteral("Produkce odpadu skupiny C v 1. období"), brko::rateCPeriodA, perWeek),
        figure(Module::Brko, QStringLiteral("Produkce odpadu skupiny C ve 2. období"), brko::rateCPeriodB, perWeek),
        figure(Module::Brko, QStringLiteral("Produkce odpadu skupiny P v 1. období"), brko::ratePPeriodA, perWeek),
        figure(Module::Brko, QStringLiteral("Produkce odpadu skupiny P ve 2. období"), brko::ratePPeriodB, perWeek),
        figure(Module::Brko, QStringLiteral("Délka 1. období"), brko::periodAFactor, weeks),
        figure(Module::Brko, QStringLiteral("Délka 2. období"), brko::periodBFactor, weeks),
        figure(Module::Brko, QStringLiteral("Podíl BRO ve skupině C"), brko::bioShareC, share),
        figure(Module::Brko, QStringLiteral("Podíl BRO ve skupině P"), brko::bioShareP, share),
        figure(Module::Brko, QStringLiteral("Výtěžnost"), brko::yieldPercent, QStringLiteral("%")),
        figure(Module::Brko, QStringLiteral("Objemová hmotnost"), brko::densityKgPerM3, QStringLiteral("kg/m3")),
        range(QStringLiteral("Zahrady"), gardenYield),
        range(QStringLiteral("Parky"), parkYield),
        range(QStringLiteral("Hřiště"), playgroundYield),
        range(QStringLiteral("Louky"), meadowYield),
        range(QStringLiteral("Pastviny"), pastureYield),
        range(QStringLiteral("Rekreační a ostatní plochy"), otherAreaYield),
        figure(Module::Containers, QStringLiteral("Objemová hmotnost odpadu v kontejneru"), containerDensity, density),
        figure(Module::Containers, QStringLiteral("Objemová hmotnost odpadu ve sběrné nádobě"), binDensity, density),
        figure(Module::Containers, QStringLiteral("Litrů v krychlovém metru"), litresPerCubicMetre,
               QStringLiteral("l/m3")),
    };
}

QString valueText(const Coefficient &coefficient, QChar decimalSeparator)
{
    QString text = floatToStr(coefficient.value, decimalSeparator);
    if (coefficient.upTo)
        text += QStringLiteral(" - ") + floatToStr(*coefficient.upTo, decimalSeparator);
    return text;
}

// The method window's headings, so a sheet row names its module the way
// the window's section does.
QString moduleName(Module module)
{
    switch (module) {
    case Module::Brko:
        return QStringLiteral("Výpočet množství BRKO");
    case Module::Bro:
        return QStringLiteral("Výpočet množství BRO");
    case Module::Containers:
        return QStringLiteral("Výpočet počtu nádob");
    }
    return {};
}

} // namespace kel::method
