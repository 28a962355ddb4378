/*
 * Holds the fixed Czech texts behind the bio-waste advisor. TForm5 fills its combo box from the
 * list of kinds and uses the chosen index to pick a row of the table, so a kind added, removed or
 * moved in one must be changed likewise in the other. Both are built on the first call and handed
 * out as const references to the same objects afterwards.
 */
#include "advisor/advice.h"

namespace kel {

const QStringList &wasteKinds()
{
    static const QStringList kinds{
        QStringLiteral("Kuchyňský odpad"), QStringLiteral("BRO ze zahrad"), QStringLiteral("BRO z obce"),
        QStringLiteral("Dřevní odpad"),    QStringLiteral("Ostatní odpady"),
    };
    return kinds;
}

const std::array<Advice, 5> &adviceTable()
{
    // Each row is filled by position: interval, velikost, umisteni, odvoz. With the size fixed at
    // five, a sixth row does not compile, but a dropped one would leave an Advice of empty
    // strings.
    static const std::array<Advice, 5> table{{
        {QStringLiteral("3x"), QStringLiteral("5 - 7l (uzavřené)"), QStringLiteral("v domácnosti"),
         QStringLiteral("speciální vozidlo nebo výměnný způsob")},
        {QStringLiteral("1x za 2 týdny pomocí speciálních nádob, 1x za týden pomocí uzavřených nádob"),
         QStringLiteral("120 nebo 240l"), QStringLiteral("u každého vchodu nebo volně po obci"),
         QStringLiteral("svozové odpadkové automobily")},
        {QStringLiteral("1x za 2 týdny pomocí speciálních nádob, 1x za měsíc pomocí VOK"),
         QStringLiteral("120 nebo 240l, 14 nebo 18 m3"), QStringLiteral("volně po obci"),
         QStringLiteral("svozové odpadkové automobily,nosiče kontejnerů")},
        {QStringLiteral("Podle potřeby, na zavolání"), QStringLiteral("14 nebo 18 m3 VOK"), QStringLiteral("není"),
         QStringLiteral("nosiče kontejnerů")},
        {QStringLiteral("Podle potřeby, na zavolání"), QStringLiteral("14 nebo 18 m3 VOK"), QStringLiteral("není"),
         QStringLiteral("nosiče kontejnerů")},
    }};
    return table;
}

} // namespace kel
