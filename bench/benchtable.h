#pragma once

// The benchmark's table of municipalities, shared by the programs that time
// the batch and the number texts, so that each measures the same rows.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace bench {

inline const char *const tableHeader =
    "kod_obce;obec;scenar;obyvatel;obyvatel_c;obyvatel_p;zahrady_ha;zahrady_t_ha;parky_ha;parky_t_ha;hriste_ha;"
    "hriste_t_ha;louky_ha;louky_t_ha;pastviny_ha;pastviny_t_ha;ostatni_plochy_ha;ostatni_plochy_t_ha;"
    "drevni_hmota_t;verejna_zelen_t;ostatni_hmota_t;kontejner_m3;kontejner_svozu;kontejner_t;nadoba_l;"
    "nadoba_svozu;nadoba_t;druh_bioodpadu;nadoby_ks;cena_nadoby_kc;kontejnery_ks;cena_kontejneru_kc;km;cena_km_kc";

// A table of municipalities with public-looking figures: every module in
// every row, the links included, three scenarios each. Its rows are clean:
// a municipality has the same inhabitants in each scenario and every yield
// lies in its recommended range, so the batch warns of nothing. With
// badCodes, every code has five digits, which the batch accepts with a
// warning on each row.
inline QByteArray makeTable(int rows, bool badCodes = false)
{
    QByteArray table;
    table.reserve(qsizetype(rows) * 200 + 512);
    table += "\xEF\xBB\xBF";
    table += tableHeader;
    table += "\r\n";
    const char *scenarios[] = {"", "varianta A", "varianta B"};
    const char *kinds[] = {"Kuchyňský odpad", "BRO ze zahrad", "BRO z obce", "Dřevní odpad", "Ostatní odpady"};
    // Gardens, parks, playgrounds, meadows, pastures, other areas.
    const int yieldLow[] = {8, 12, 15, 8, 1, 8}, yieldHigh[] = {15, 15, 30, 15, 10, 15};
    quint32 seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(n));
    };
    QByteArray line;
    int population = 0;
    for (int r = 0; r < rows; ++r) {
        const int municipality = r / 3;
        if (r % 3 == 0)
            population = 50 + next(20000);
        const int c = next(population + 1);
        const int code = badCodes ? 10000 + municipality % 90000 : 100000 + municipality % 900000;
        line = QByteArray::number(code) + ";Obec " + QByteArray::number(municipality) + ";" + scenarios[r % 3] + ";"
               + QByteArray::number(population) + ";" + QByteArray::number(c) + ";"
               + QByteArray::number(population - c);
        for (int k = 0; k < 6; ++k)
            line += ";" + QByteArray::number(1 + next(5000)) + "," + QByteArray::number(next(100)) + ";"
                    + QByteArray::number(yieldLow[k] + next(yieldHigh[k] - yieldLow[k] + 1));
        line += ";" + QByteArray::number(next(300)) + ",5;" + QByteArray::number(next(100)) + ";"
                + QByteArray::number(next(50)) + ",25";
        line += r % 2 ? ";14;12;BRO;120;52;BRKO" : ";18;24;BRKO;240;26;BRO";
        line += QByteArray(";") + kinds[next(5)] + ";vypocet;" + QByteArray::number(400 + next(200)) + ";vypocet;"
                + QByteArray::number(20000 + next(5000)) + ";" + QByteArray::number(next(5000)) + ";"
                + QByteArray::number(20 + next(10)) + "\r\n";
        table += line;
    }
    return table;
}

inline void writeTable(const QString &path, int rows, bool badCodes = false)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(makeTable(rows, badCodes)) < 0)
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace bench
