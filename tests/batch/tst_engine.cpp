// Rows through the engine: each gives the lines the windows log for the
// same typed texts (the expected lines are the windows' tests' and the
// worked cases'), the errors with the windows' messages, the links, and the
// totals per scenario.
#include "batch/engine/engine.h"
#include "batch/engine/inputerror.h"
#include "brko/brko_model.h"
#include "common/fpuguard.h"
#include "modelsupport.h"

#include <QTest>
#include <thread>

using namespace kel::batch;
using kel::floatToStr;
using namespace Qt::StringLiterals;

using Cells = QList<std::pair<int, QString>>;
// An expected problem: column id and message.
using Expected = QList<std::pair<QString, QString>>;

Q_DECLARE_METATYPE(Cells)
Q_DECLARE_METATYPE(Expected)

namespace {

QStringList allColumns()
{
    QStringList h;
    for (int c = 0; c < columnCount; ++c)
        h << columnId(c);
    return h;
}

InputRow rowOf(const Cells &cells, qint64 number = 2)
{
    InputRow row;
    row.number = number;
    for (const auto &[column, text] : cells)
        row.cells[static_cast<std::size_t>(column)] = text;
    return row;
}

Expected errorsOf(const RowResult &r)
{
    Expected e;
    for (const Problem &p : r.problems)
        e.append({p.column, p.message});
    return e;
}

const QString zero = u"Počet obyvatel nesmí být 0"_s;
const QString sum = u"Součet C a P musí dát počet obyvatel"_s;
const QString byZero = u"Floating point division by zero."_s;

QString linkError(const QString &word, const QString &what)
{
    return u"Slovo „"_s + word + u"“ odkazuje na výsledek "_s + what + u", který v tomto řádku nevznikl."_s;
}

} // namespace

class BatchEngine : public QObject {
    Q_OBJECT

private slots:
    void rowGivesTheWindowsLines_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<Cells>("cells");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Expected>("errors");

        const QChar comma = u',', point = u'.';
        // BRKO
        QTest::newRow("BRKO 1000 = 600 + 400")
            << comma << Cells{{obyvatel, u"1000"_s}, {obyvatel_c, u"600"_s}, {obyvatel_p, u"400"_s}}
            << QStringList{u"Množství BRKO je 18,889tun, což je 37m3."_s} << Expected{};
        QTest::newRow("BRKO one inhabitant of C")
            << comma << Cells{{obyvatel, u"1"_s}, {obyvatel_c, u"1"_s}, {obyvatel_p, u"0"_s}}
            << QStringList{u"Množství BRKO je 0,024tun, což je 0m3."_s} << Expected{};
        QTest::newRow("BRKO negative group")
            << comma << Cells{{obyvatel, u"100"_s}, {obyvatel_c, u"-20"_s}, {obyvatel_p, u"120"_s}}
            << QStringList{u"Množství BRKO je 0,752tun, což je 1m3."_s} << Expected{};
        QTest::newRow("BRKO with the name's prefix")
            << comma
            << Cells{{obec, u"Dolní Lhota"_s}, {obyvatel, u"1000"_s}, {obyvatel_c, u"600"_s}, {obyvatel_p, u"400"_s}}
            << QStringList{u"Dolní Lhota: Množství BRKO je 18,889tun, což je 37m3."_s} << Expected{};
        QTest::newRow("BRKO a name of blanks is a name")
            << comma << Cells{{obec, u"  "_s}, {obyvatel, u"1"_s}, {obyvatel_c, u"1"_s}, {obyvatel_p, u"0"_s}}
            << QStringList{u"  : Množství BRKO je 0,024tun, což je 0m3."_s} << Expected{};
        QTest::newRow("BRKO population 0") << comma << Cells{{obyvatel, u"0"_s}} << QStringList{}
                                           << Expected{{u"obyvatel"_s, zero}};
        QTest::newRow("BRKO zero, groups not read")
            << comma << Cells{{obyvatel, u"0"_s}, {obyvatel_c, u"abc"_s}} << QStringList{}
            << Expected{{u"obyvatel"_s, zero}};
        QTest::newRow("BRKO zero in hex") << comma << Cells{{obyvatel, u"$0"_s}} << QStringList{}
                                          << Expected{{u"obyvatel"_s, zero}};
        QTest::newRow("BRKO sum short")
            << comma << Cells{{obyvatel, u"10"_s}, {obyvatel_c, u"5"_s}, {obyvatel_p, u"4"_s}} << QStringList{}
            << Expected{{u"obyvatel"_s, sum}};
        QTest::newRow("BRKO 32-bit sum wraps to population")
            << comma << Cells{{obyvatel, u"-2"_s}, {obyvatel_c, u"2147483647"_s}, {obyvatel_p, u"2147483647"_s}}
            << QStringList{} << Expected{{u"obyvatel"_s, sum}};
        QTest::newRow("BRKO letters in c")
            << comma << Cells{{obyvatel, u"1000"_s}, {obyvatel_c, u"abc"_s}, {obyvatel_p, u"400"_s}}
            << QStringList{} << Expected{{u"obyvatel_c"_s, u"'abc' is not a valid integer value."_s}};
        QTest::newRow("BRKO trailing space in p")
            << comma << Cells{{obyvatel, u"1000"_s}, {obyvatel_c, u"600"_s}, {obyvatel_p, u"400 "_s}}
            << QStringList{} << Expected{{u"obyvatel_p"_s, u"'400 ' is not a valid integer value."_s}};
        QTest::newRow("BRKO decimal population")
            << comma << Cells{{obyvatel, u"12,5"_s}} << QStringList{}
            << Expected{{u"obyvatel"_s, u"'12,5' is not a valid integer value."_s}};
        QTest::newRow("BRKO population out of range")
            << comma << Cells{{obyvatel, u"2147483648"_s}} << QStringList{}
            << Expected{{u"obyvatel"_s, u"'2147483648' is not a valid integer value."_s}};
        QTest::newRow("BRKO hex population taken, then refused as a decimal")
            << comma << Cells{{obyvatel, u"$10"_s}, {obyvatel_c, u"10"_s}, {obyvatel_p, u"6"_s}} << QStringList{}
            << Expected{{u"obyvatel"_s, u"'$10' is not a valid floating point value."_s}};
        QTest::newRow("BRKO under the decimal point")
            << point << Cells{{obyvatel, u"12345"_s}, {obyvatel_c, u"10000"_s}, {obyvatel_p, u"2345"_s}}
            << QStringList{u"Množství BRKO je 270.017tun, což je 540m3."_s} << Expected{};

        // BRO
        QTest::newRow("BRO gardens 2 ha at 10") << comma << Cells{{zahrady_ha, u"2"_s}, {zahrady_t_ha, u"10"_s}}
                                                << QStringList{u"Množství BRO je: 20 tun."_s} << Expected{};
        QTest::newRow("BRO all 0") << comma << Cells{{zahrady_ha, u"0"_s}} << QStringList{u"Množství BRO je: 0 tun."_s}
                                   << Expected{};
        const Cells commas{{zahrady_ha, u"1,5"_s}, {zahrady_t_ha, u"8"_s}, {parky_ha, u"0,75"_s},
                           {parky_t_ha, u"12,5"_s}, {drevni_hmota_t, u"3"_s}, {verejna_zelen_t, u"0,2"_s},
                           {ostatni_hmota_t, u"1"_s}};
        QTest::newRow("BRO decimal commas") << comma << commas << QStringList{u"Množství BRO je: 25,575 tun."_s}
                                            << Expected{};
        Cells points = commas;
        for (auto &[c, t] : points)
            t.replace(u',', u'.');
        QTest::newRow("BRO decimal points") << point << points << QStringList{u"Množství BRO je: 25.575 tun."_s}
                                            << Expected{};
        QTest::newRow("BRO a comma under the decimal point")
            << point << commas << QStringList{}
            << Expected{{u"zahrady_ha"_s, u"'1,5' is not a valid floating point value."_s}};
        QTest::newRow("BRO printed from the stored double")
            << comma << Cells{{zahrady_ha, u"18,75897"_s}, {zahrady_t_ha, u"13,41742355"_s}}
            << QStringList{u"Množství BRO je: 251,697045851743 tun."_s} << Expected{};
        QTest::newRow("BRO below the plain range")
            << comma << Cells{{zahrady_ha, u"0,0001"_s}, {zahrady_t_ha, u"0,5"_s}}
            << QStringList{u"Množství BRO je: 5E-5 tun."_s} << Expected{};
        QTest::newRow("BRO wood at the plain limit") << comma << Cells{{drevni_hmota_t, u"1000000000000000"_s}}
                                                     << QStringList{u"Množství BRO je: 1E15 tun."_s} << Expected{};
        QTest::newRow("BRO every row and mass")
            << comma
            << Cells{{hriste_ha, u"2"_s}, {hriste_t_ha, u"20"_s}, {louky_ha, u"3"_s}, {louky_t_ha, u"10"_s},
                     {pastviny_ha, u"4"_s}, {pastviny_t_ha, u"5"_s}, {ostatni_plochy_ha, u"1,5"_s},
                     {ostatni_plochy_t_ha, u"8"_s}, {verejna_zelen_t, u"0,5"_s}}
            << QStringList{u"Množství BRO je: 102,5 tun."_s} << Expected{};
        QTest::newRow("BRO negative values")
            << comma
            << Cells{{parky_ha, u"-2"_s}, {parky_t_ha, u"12"_s}, {ostatni_hmota_t, u"-0,5"_s}, {drevni_hmota_t, u"30"_s}}
            << QStringList{u"Množství BRO je: 5,5 tun."_s} << Expected{};
        QTest::newRow("BRO decimal point under a decimal comma")
            << comma << Cells{{parky_ha, u"2"_s}, {parky_t_ha, u"12.5"_s}} << QStringList{}
            << Expected{{u"parky_t_ha"_s, u"'12.5' is not a valid floating point value."_s}};
        QTest::newRow("BRO the first bad field in the window's order")
            << comma << Cells{{ostatni_plochy_ha, u"x"_s}, {ostatni_hmota_t, u"y"_s}} << QStringList{}
            << Expected{{u"ostatni_hmota_t"_s, u"'y' is not a valid floating point value."_s}};
        QTest::newRow("BRO beyond the double range")
            << comma << Cells{{drevni_hmota_t, u"1E308"_s}, {verejna_zelen_t, u"1E308"_s}} << QStringList{}
            << Expected{{u"drevni_hmota_t"_s, u"Floating point overflow."_s}};

        // Containers and bins
        const QString containers = u"Počet kontejnerů za dané období bude: "_s;
        const QString bins = u"Počet sběrných nádob za dané období bude: "_s;
        QTest::newRow("containers 14 m3, 12, 100 t")
            << comma << Cells{{kontejner_m3, u"14"_s}, {kontejner_svozu, u"12"_s}, {kontejner_t, u"100"_s}}
            << QStringList{containers + u"2"_s} << Expected{};
        QTest::newRow("containers, the list's first items when empty") << comma << Cells{{kontejner_t, u"100"_s}}
                                                                       << QStringList{containers + u"2"_s} << Expected{};
        QTest::newRow("containers 58,8 t lies just above 1")
            << comma << Cells{{kontejner_t, u"58,8"_s}} << QStringList{containers + u"2"_s} << Expected{};
        QTest::newRow("containers 176,4 t is exactly 3")
            << comma << Cells{{kontejner_t, u"176,4"_s}} << QStringList{containers + u"3"_s} << Expected{};
        QTest::newRow("containers own volume 18, own pickups 24")
            << comma << Cells{{kontejner_m3, u"18"_s}, {kontejner_svozu, u"24"_s}, {kontejner_t, u"151,2"_s}}
            << QStringList{containers + u"1"_s} << Expected{};
        QTest::newRow("bins 120 l, 52, 10 t")
            << comma << Cells{{nadoba_l, u"120"_s}, {nadoba_svozu, u"52"_s}, {nadoba_t, u"10"_s}}
            << QStringList{bins + u"6"_s} << Expected{};
        QTest::newRow("bins 13,104 t") << comma << Cells{{nadoba_t, u"13,104"_s}} << QStringList{bins + u"8"_s}
                                       << Expected{};
        QTest::newRow("bins 1,872 t is exactly 1") << comma << Cells{{nadoba_t, u"1,872"_s}}
                                                   << QStringList{bins + u"1"_s} << Expected{};
        QTest::newRow("bins negative amount") << comma << Cells{{nadoba_t, u"-10"_s}} << QStringList{bins + u"-5"_s}
                                              << Expected{};
        QTest::newRow("bins 0 t") << comma << Cells{{nadoba_t, u"0"_s}} << QStringList{bins + u"0"_s} << Expected{};
        QTest::newRow("containers before bins")
            << comma << Cells{{nadoba_t, u"10"_s}, {kontejner_t, u"100"_s}}
            << QStringList{containers + u"2"_s, bins + u"6"_s} << Expected{};
        QTest::newRow("containers, zero pickups")
            << comma << Cells{{kontejner_svozu, u"0"_s}, {kontejner_t, u"100"_s}} << QStringList{}
            << Expected{{u"kontejner_svozu"_s, byZero}};
        QTest::newRow("bins, zero volume") << comma << Cells{{nadoba_l, u"0"_s}, {nadoba_t, u"10"_s}} << QStringList{}
                                           << Expected{{u"nadoba_l"_s, byZero}};
        QTest::newRow("containers, 0 t with zero pickups")
            << comma << Cells{{kontejner_svozu, u"0"_s}, {kontejner_t, u"0"_s}} << QStringList{}
            << Expected{{u"kontejner_svozu"_s, u"Invalid floating point operation."_s}};
        QTest::newRow("containers, own pickups not a number")
            << comma << Cells{{kontejner_svozu, u"12.5"_s}, {kontejner_t, u"100"_s}} << QStringList{}
            << Expected{{u"kontejner_svozu"_s, u"'12.5' is not a valid floating point value."_s}};
        QTest::newRow("bins, amount not a number, containers still counted")
            << comma << Cells{{kontejner_t, u"100"_s}, {nadoba_t, u"10 t"_s}} << QStringList{containers + u"2"_s}
            << Expected{{u"nadoba_t"_s, u"'10 t' is not a valid floating point value."_s}};

        // Costs
        const QString vessels = u"Ekonomická rozvaha nákladů na sběrné nádoby je: "_s;
        const QString transport = u"Ekonomická rozvaha nákladů na dopravu je: "_s;
        QTest::newRow("vessels")
            << comma
            << Cells{{nadoby_ks, u"10"_s}, {cena_nadoby_kc, u"500"_s}, {kontejnery_ks, u"2"_s},
                     {cena_kontejneru_kc, u"20000"_s}}
            << QStringList{vessels + u"45000."_s} << Expected{};
        QTest::newRow("transport") << comma << Cells{{km, u"100"_s}, {cena_km_kc, u"25"_s}}
                                   << QStringList{transport + u"2500."_s} << Expected{};
        QTest::newRow("vessels beyond 32 bits")
            << comma << Cells{{nadoby_ks, u"50000"_s}, {cena_nadoby_kc, u"50000"_s}}
            << QStringList{vessels + u"2500000000."_s} << Expected{};
        QTest::newRow("transport, hex and leading spaces") << comma << Cells{{km, u"  $10"_s}, {cena_km_kc, u"x2"_s}}
                                                           << QStringList{transport + u"32."_s} << Expected{};
        QTest::newRow("vessels and transport in one row")
            << comma << Cells{{km, u"100"_s}, {cena_km_kc, u"25"_s}, {nadoby_ks, u"-10"_s}, {cena_nadoby_kc, u"500"_s},
                              {kontejnery_ks, u"2"_s}, {cena_kontejneru_kc, u"-3"_s}}
            << QStringList{vessels + u"-5006."_s, transport + u"2500."_s} << Expected{};
        QTest::newRow("a decimal comma price")
            << comma << Cells{{nadoby_ks, u"10"_s}, {cena_nadoby_kc, u"12,5"_s}} << QStringList{}
            << Expected{{u"cena_nadoby_kc"_s, u"'12,5' is not a valid integer value."_s}};
        QTest::newRow("transport beyond 32 bits, vessels still priced")
            << comma << Cells{{km, u"2147483648"_s}, {nadoby_ks, u"1"_s}, {cena_nadoby_kc, u"1"_s}}
            << QStringList{vessels + u"1."_s}
            << Expected{{u"km"_s, u"'2147483648' is not a valid integer value."_s}};

        // Links
        const Cells brko{{obyvatel, u"1000"_s}, {obyvatel_c, u"600"_s}, {obyvatel_p, u"400"_s}};
        // 18,889 t / 12 / 0,35 / 14 = 0,32...
        QTest::newRow("containers take the BRKO line's amount")
            << comma << (Cells(brko) << std::pair{kontejner_t, u"BRKO"_s})
            << QStringList{u"Množství BRKO je 18,889tun, což je 37m3."_s, containers + u"1"_s} << Expected{};
        // 251,697045851743 t / 52 / 0,3 * 1000 / 120 = 134,4...
        QTest::newRow("bins take the BRO line's printed amount")
            << comma
            << Cells{{zahrady_ha, u"18,75897"_s}, {zahrady_t_ha, u"13,41742355"_s}, {nadoba_t, u"BRO"_s}}
            << QStringList{u"Množství BRO je: 251,697045851743 tun."_s, bins + u"135"_s} << Expected{};
        // 25,575 t of BRO in bins: 13,66... gives 14 bins at 500; 18,889 t of
        // BRKO in containers: 1 container at 20000.
        QTest::newRow("costs take the counts")
            << comma
            << (Cells(brko) + commas
                + Cells{{kontejner_t, u"BRKO"_s}, {nadoba_t, u"BRO"_s}, {nadoby_ks, u"vypocet"_s},
                        {cena_nadoby_kc, u"500"_s}, {kontejnery_ks, u"vypocet"_s}, {cena_kontejneru_kc, u"20000"_s}})
            << QStringList{u"Množství BRKO je 18,889tun, což je 37m3."_s, u"Množství BRO je: 25,575 tun."_s,
                           containers + u"1"_s, bins + u"14"_s, vessels + u"27000."_s}
            << Expected{};
        QTest::newRow("a link under the decimal point")
            << point << (Cells(points) << std::pair{kontejner_t, u"BRO"_s})
            << QStringList{u"Množství BRO je: 25.575 tun."_s, containers + u"1"_s} << Expected{};
        QTest::newRow("BRKO link without BRKO") << comma << Cells{{kontejner_t, u"BRKO"_s}} << QStringList{}
                                                << Expected{{u"kontejner_t"_s, linkError(u"BRKO"_s, u"BRKO"_s)}};
        QTest::newRow("BRO link after a failed BRO")
            << comma << Cells{{zahrady_ha, u"x"_s}, {nadoba_t, u"BRO"_s}} << QStringList{}
            << Expected{{u"zahrady_ha"_s, u"'x' is not a valid floating point value."_s},
                        {u"nadoba_t"_s, linkError(u"BRO"_s, u"BRO"_s)}};
        QTest::newRow("count link without bins")
            << comma << Cells{{nadoby_ks, u"vypocet"_s}, {cena_nadoby_kc, u"500"_s}} << QStringList{}
            << Expected{{u"nadoby_ks"_s, linkError(u"vypocet"_s, u"počtu nádob"_s)}};
        QTest::newRow("a link word where no link is") << comma << Cells{{obyvatel, u"BRKO"_s}} << QStringList{}
                                                      << Expected{{u"obyvatel"_s, u"'BRKO' is not a valid integer value."_s}};

        // A failed module leaves the others running.
        QTest::newRow("BRKO fails, BRO and transport still run")
            << comma
            << Cells{{obec, u"Horní Ves"_s}, {obyvatel, u"0"_s}, {zahrady_ha, u"2"_s}, {zahrady_t_ha, u"10"_s},
                     {km, u"100"_s}, {cena_km_kc, u"25"_s}}
            << QStringList{u"Horní Ves: Množství BRO je: 20 tun."_s, u"Horní Ves: "_s + transport + u"2500."_s}
            << Expected{{u"obyvatel"_s, zero}};
    }

    void rowGivesTheWindowsLines()
    {
        QFETCH(QChar, separator);
        QFETCH(Cells, cells);
        QFETCH(QStringList, lines);
        QFETCH(Expected, errors);

        const RowResult result = computeRow(rowOf(cells), separator);
        QCOMPARE(result.lines, lines);
        QCOMPARE(errorsOf(result), errors);
        for (const Problem &p : result.problems) {
            QCOMPARE(p.row, 2);
            // The cell's text as the table holds it.
            for (const auto &[column, text] : cells)
                if (columnId(column) == p.column)
                    QCOMPARE(p.cell, text);
        }
    }

    void figuresOfARow()
    {
        const RowResult r = computeRow(rowOf({{obyvatel, u"1000"_s}, {obyvatel_c, u"600"_s}, {obyvatel_p, u"400"_s},
                                              {zahrady_ha, u"2"_s}, {zahrady_t_ha, u"10"_s}, {kontejner_t, u"100"_s},
                                              {nadoba_t, u"10"_s}, {nadoby_ks, u"10"_s}, {cena_nadoby_kc, u"500"_s},
                                              {km, u"100"_s}, {cena_km_kc, u"25"_s}, {druh_bioodpadu, u"dřevní"_s}}),
                                       u',');
        QStringList printed;
        for (const auto &f : r.figures)
            printed << (f ? floatToStr(*f, u',') : u"-"_s);
        // Form2's five values, then the BRO total, the counts and the costs.
        QCOMPARE(printed, (QStringList{u"143,84"_s, u"143,84"_s, u"18,889"_s, u"13,222"_s, u"37"_s, u"20"_s, u"2"_s,
                                       u"6"_s, u"5000"_s, u"2500"_s}));
        // The list completes a typed beginning, case ignored.
        QVERIFY(r.advice);
        QCOMPARE(*r.advice, (std::array<QString, adviceCount>{u"Podle potřeby, na zavolání"_s,
                                                              u"14 nebo 18 m3 VOK"_s, u"není"_s,
                                                              u"nosiče kontejnerů"_s}));
        QVERIFY(r.problems.isEmpty());
    }

    void adviceOutsideTheList()
    {
        const RowResult r = computeRow(rowOf({{druh_bioodpadu, u"Listí"_s}}), u',');
        QVERIFY(!r.advice);
        QCOMPARE(r.problems.size(), 1);
        QCOMPARE(r.problems[0].column, u"druh_bioodpadu"_s);
    }

    void theWindowsValuesStayAsTheyWere()
    {
        kel::brko::moduleValues = {};
        computeRow(rowOf({{obyvatel, u"1000"_s}, {obyvatel_c, u"600"_s}, {obyvatel_p, u"400"_s}}), u',');
        QCOMPARE(kel::brko::moduleValues.brkoResultLine, kel::brko::initialResultLine);
        QCOMPARE(kel::brko::moduleValues.bioTons, 0.0L);
    }

    void twoThreadsComputeAsOne()
    {
        // Each thread computes its own municipality under its own decimal
        // separator, over and over, while the process's separator is a
        // third one: every row must still give its own lines and figures.
        kel::setDecimalSeparator(u'#');
        struct Case {
            Cells cells;
            QChar separator;
            QStringList lines;
            QString bio;
        };
        const std::array<Case, 2> cases{{
            {{{obec, u"Ves"_s}, {obyvatel, u"1000"_s}, {obyvatel_c, u"600"_s}, {obyvatel_p, u"400"_s},
              {zahrady_ha, u"1,5"_s}, {zahrady_t_ha, u"8"_s}, {nadoba_t, u"BRKO"_s}},
             u',',
             {u"Ves: Množství BRKO je 18,889tun, což je 37m3."_s, u"Ves: Množství BRO je: 12 tun."_s,
              u"Ves: Počet sběrných nádob za dané období bude: 11"_s},
             u"18,889"_s},
            {{{obec, u"Město"_s}, {obyvatel, u"12345"_s}, {obyvatel_c, u"10000"_s}, {obyvatel_p, u"2345"_s},
              {zahrady_ha, u"2.5"_s}, {zahrady_t_ha, u"10"_s}, {nadoba_t, u"BRO"_s}},
             u'.',
             {u"Město: Množství BRKO je 270.017tun, což je 540m3."_s, u"Město: Množství BRO je: 25 tun."_s,
              u"Město: Počet sběrných nádob za dané období bude: 14"_s},
             u"270.017"_s},
        }};
        constexpr int rounds = 2000;
        std::array<int, 2> wrong{};
        std::array<std::thread, 2> threads;
        for (std::size_t i = 0; i < cases.size(); ++i)
            threads[i] = std::thread([&, i] {
                const Case &c = cases[i];
                const RowEngine engine(c.separator);
                const InputRow row = rowOf(c.cells);
                for (int r = 0; r < rounds; ++r) {
                    const RowResult result = engine.compute(row);
                    if (result.lines != c.lines || !result.problems.isEmpty()
                        || kel::floatToStr(*result.figures[brkoBioT], c.separator) != c.bio)
                        ++wrong[i];
                }
            });
        for (std::thread &t : threads)
            t.join();
        kel::setDecimalSeparator(u',');
        QCOMPARE(wrong, (std::array<int, 2>{0, 0}));
        // And the windows' own values were never touched.
        QCOMPARE(kel::brko::moduleValues.brkoResultLine, kel::brko::initialResultLine);
    }

    void headerRules()
    {
        // Unknown columns are a warning; a missing "obec" or a column named
        // twice stops the table.
        const Batch batch({u"obec"_s, u"pocet"_s, u""_s, u"km"_s}, u',', u"t.csv"_s);
        QCOMPARE(batch.headerProblems().size(), 1);
        QCOMPARE(batch.headerProblems()[0].kind, Problem::Warning);
        QCOMPARE(batch.headerProblems()[0].column, u"pocet"_s);
        const InputRow row = batch.rowFrom({u"Ves"_s, u"7"_s, u"8"_s, u"100"_s}, 5);
        QCOMPARE(row.cell(obec), u"Ves"_s);
        QCOMPARE(row.cell(km), u"100"_s);
        QCOMPARE(row.number, 5);

        QVERIFY_THROWS_EXCEPTION(InputError, Batch({u"km"_s}, u',', u"t.csv"_s));
        QVERIFY_THROWS_EXCEPTION(InputError, Batch({u"obec"_s, u"km"_s, u"km"_s}, u',', u"t.csv"_s));
    }

    void duplicatesAndTotals()
    {
        Batch batch(allColumns(), u',', u"t.csv"_s);
        const auto add = [&](qint64 n, const QString &code, const QString &scenario, const QString &population,
                             const QString &c, const QString &p) {
            InputRow row;
            row.number = n;
            row.cells[kod_obce] = code;
            row.cells[obec] = u"Obec"_s;
            row.cells[scenar] = scenario;
            row.cells[obyvatel] = population;
            row.cells[obyvatel_c] = c;
            row.cells[obyvatel_p] = p;
            return batch.compute(row);
        };
        QVERIFY(!add(2, u"500011"_s, {}, u"1000"_s, u"600"_s, u"400"_s).hasErrors());
        QVERIFY(!add(3, u"500012"_s, {}, u"1000"_s, u"600"_s, u"400"_s).hasErrors());
        QVERIFY(!add(4, u"500011"_s, u"varianta A"_s, u"12345"_s, u"10000"_s, u"2345"_s).hasErrors());
        // The same code in the same scenario: an error, and out of the totals.
        const RowResult twice = add(5, u"500011"_s, u"výchozí"_s, u"1"_s, u"1"_s, u"0"_s);
        QVERIFY(twice.hasErrors());
        QVERIFY(twice.duplicate);
        QCOMPARE(twice.problems.back().column, u"kod_obce"_s);
        // A failed row adds nothing.
        QVERIFY(add(6, u"500013"_s, u"varianta A"_s, u"0"_s, {}, {}).hasErrors());
        QVERIFY(!add(7, u"12"_s, {}, u"1"_s, u"1"_s, u"0"_s).hasErrors());

        QCOMPARE(batch.rows(), 6);
        QCOMPARE(batch.rowsWithErrors(), 2);
        const QList<ScenarioTotals> totals = batch.totals();
        QCOMPARE(totals.size(), 2);
        QCOMPARE(totals[0].scenario, u"výchozí"_s);
        QCOMPARE(totals[1].scenario, u"varianta A"_s);
        // 18,889 + 18,889 + 0,024 and 270,017 alone.
        QCOMPARE(floatToStr(totals[0].sum(brkoBioT), u','), u"37,802"_s);
        QCOMPARE(totals[0].counts[brkoBioT], 3);
        QCOMPARE(floatToStr(totals[1].sum(brkoBioT), u','), u"270,017"_s);
        QCOMPARE(floatToStr(*differenceToDefault(totals[1], totals, brkoBioT), u','), u"232,215"_s);
        QVERIFY(!differenceToDefault(totals[1], totals, broCelkemT));
    }

    void totalsAtFullPrecisionUnderAForeignControlWord()
    {
        // 1E15 t and 0,3 t of wood: at 64 bits the sum keeps 0,29998779296875
        // of the 0,3, at 53 bits only 0,25. A Windows thread, a printer
        // driver or a hook may leave the unit at 53 bits.
        const std::uint16_t found = kel::x87ControlWord();
        kel::setX87ControlWord(0x027F);
        Batch batch(allColumns(), u',', u"t.csv"_s);
        for (const auto &[n, wood, scenario] : {std::tuple{2, u"1E15"_s, u""_s}, std::tuple{3, u"0,3"_s, u""_s},
                                                std::tuple{4, u"0,3"_s, u"varianta A"_s}}) {
            InputRow row;
            row.number = n;
            row.cells[obec] = u"Obec"_s;
            row.cells[scenar] = scenario;
            row.cells[drevni_hmota_t] = wood;
            batch.compute(row);
        }
        const QList<ScenarioTotals> totals = batch.totals();
        const kel::Extended sum = totals[0].sum(broCelkemT);
        const std::optional<kel::Extended> difference = differenceToDefault(totals[1], totals, broCelkemT);
        const std::uint16_t after = kel::x87ControlWord();
        kel::setX87ControlWord(found);
        QCOMPARE(after, 0x027F);
        QVERIFY2(sum == 1000000000000000.29998779296875L, kel::test::describeExtended(sum).constData());
        // 0,3 - (1E15 + 0,29998779296875) lies within a fifth of a unit of
        // -1E15.
        QVERIFY2(*difference == -1E15L, kel::test::describeExtended(*difference).constData());
    }

    // A caller may leave the denormal and the precision exceptions unmasked
    // (foreign runtimes and plug-ins do); the row must compute as under the
    // program's own word and not trap. A BRO total of 1E-310 t is a
    // subnormal double, whose load raises the denormal exception; nearly
    // every figure is inexact. The expected figures are the double nearest
    // 1E-310 (Python's float('1e-310')) and its 15 digits.
    void rowsUnderUnmaskedDenormalAndPrecision_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<Cells>("cells");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Expected>("errors");

        const Cells subnormal{{zahrady_ha, u"1E-310"_s}, {zahrady_t_ha, u"1"_s}};
        // The overflow's report compares the fields, a subnormal among them.
        const Cells overflow{{zahrady_ha, u"1E4000"_s}, {zahrady_t_ha, u"1E4000"_s}, {drevni_hmota_t, u"1E-4940"_s}};
        const Cells brko{{obyvatel, u"1000"_s}, {obyvatel_c, u"600"_s}, {obyvatel_p, u"400"_s}};
        // The bins' overflow names its cell by comparing the divisors, one
        // of them subnormal.
        const Cells bins{{nadoba_t, u"10"_s}, {nadoba_svozu, u"1E-4940"_s}};
        const struct {
            const char *name;
            int word;
        } words[] = {{"denormal unmasked", 0x037D},
                     {"precision unmasked", 0x035F},
                     {"53 bits, denormal and precision unmasked", 0x025D},
                     {"all unmasked", 0x0340}};
        for (const auto &w : words) {
            QTest::addRow("%s, BRO 1E-310 t", w.name)
                << w.word << subnormal << QStringList{u"Množství BRO je: 9,99999999999997E-311 tun."_s} << Expected{};
            QTest::addRow("%s, BRO overflow beside 1E-4940", w.name)
                << w.word << overflow << QStringList{} << Expected{{u"zahrady_ha"_s, u"Floating point overflow."_s}};
            QTest::addRow("%s, BRKO 1000/600/400", w.name)
                << w.word << brko << QStringList{u"Množství BRKO je 18,889tun, což je 37m3."_s} << Expected{};
            QTest::addRow("%s, bins at 1E-4940 pickups", w.name)
                << w.word << bins << QStringList{} << Expected{{u"nadoba_t"_s, u"Floating point overflow."_s}};
        }
    }
    void rowsUnderUnmaskedDenormalAndPrecision()
    {
        QFETCH(int, word);
        QFETCH(Cells, cells);
        QFETCH(QStringList, lines);
        QFETCH(Expected, errors);

        const std::uint16_t found = kel::x87ControlWord();
        kel::clearX87Exceptions();
        kel::setX87ControlWord(static_cast<std::uint16_t>(word));
        const RowResult result = computeRow(rowOf(cells), u',');
        const std::uint16_t after = kel::x87ControlWord();
        kel::setX87ControlWord(found);

        QCOMPARE(int(after), word);
        QCOMPARE(result.lines.filter(u"Množství"_s), lines);
        QCOMPARE(errorsOf(result), errors);
        if (cells.first().second == u"1E-310"_s) {
            QVERIFY(result.figures[broCelkemT].has_value());
            QVERIFY2(*result.figures[broCelkemT] == static_cast<kel::Extended>(1E-310),
                     kel::test::describeExtended(*result.figures[broCelkemT]).constData());
        }
    }
};

QTEST_GUILESS_MAIN(BatchEngine)
#include "tst_engine.moc"
