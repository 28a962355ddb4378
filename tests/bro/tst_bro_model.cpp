/*
 * Checks the BRO total: areas multiplied by their yields, plus plain masses, summed in extended
 * precision. Each case fills a BroInputs, passes it to kel::broTotal and compares the sum, its
 * printed text or the failure it throws. Fields a case doesn't set are meant to add nothing, so it
 * names just the ones it needs. Two tests take their inputs from a _data slot, which QtTest runs
 * first to build the rows.
 */
#include "bro/bro_model.h"
#include "common/arith.h"
#include "common/failure.h"
#include "modelsupport.h"

#include <QTest>

using kel::BroInputs;
using kel::Extended;

// Lets a BroInputs travel through QVariant, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(BroInputs)

class TestBroModel : public QObject {
    Q_OBJECT

private slots:
    // The separator is shared state in kel, set once here because the texts read and expected
    // below use a decimal comma.
    void initTestCase() { kel::setDecimalSeparator(QChar(u',')); }

    void everyAreaMeetsTheYieldOfItsOwnRow()
    {
        // Distinct primes: any swapped pairing, a mass multiplied or an area
        // left out gives another sum.
        BroInputs in;
        in.zahrady = 2;
        in.zahrady2 = 3;
        in.parky = 5;
        in.parky2 = 7;
        in.hriste = 11;
        in.hriste2 = 13;
        in.louky = 17;
        in.louky2 = 19;
        in.pastviny = 23;
        in.pastviny2 = 29;
        in.drevo = 31;
        in.zelen = 37;
        in.osthm = 41;
        in.ostploch = 43;
        in.ostpl2 = 47;
        // Five products and three masses: 2*3, 5*7, 11*13, 17*19, 23*29, then 31, 37, 41, and
        // 43*47 = 2021 last; together 3304.
        QCOMPARE(kel::broTotal(in), Extended(6 + 35 + 143 + 323 + 667 + 31 + 37 + 41 + 2021));
    }

    void sumRunsLeftToRight_data()
    {
        QTest::addColumn<BroInputs>("in");
        QTest::addColumn<QString>("expected");

        // 1E20 has an ulp of 8 in extended precision: a 1 added to it is
        // lost, so the result tells which additions came first.
        BroInputs lostBeforeMasses;
        // The garden product 1 is swallowed by 1E20, and -1E20 then leaves 0. Added after both
        // masses it would survive and give 1.
        lostBeforeMasses.zahrady = 1;
        lostBeforeMasses.zahrady2 = 1;
        lostBeforeMasses.drevo = 1e20L;
        lostBeforeMasses.zelen = -1e20L;
        QTest::newRow("gardens before the masses") << lostBeforeMasses << QStringLiteral("0");

        // 1E20 - 1E20 is 0 before the last product arrives, so its 1 is kept. Added any earlier it
        // would be lost and the text would be 0.
        BroInputs otherAreasLast;
        otherAreasLast.zahrady = 1e10L;
        otherAreasLast.zahrady2 = 1e10L;
        otherAreasLast.osthm = -1e20L;
        otherAreasLast.ostploch = 1;
        otherAreasLast.ostpl2 = 1;
        QTest::newRow("other areas after the masses") << otherAreasLast << QStringLiteral("1");

        // The pasture product 1 vanishes into the meadow product 1E20 before the wood cancels it.
        // With the wood first the result would be 1.
        BroInputs pasturesBeforeWood;
        pasturesBeforeWood.louky = 1e10L;
        pasturesBeforeWood.louky2 = 1e10L;
        pasturesBeforeWood.pastviny = 1;
        pasturesBeforeWood.pastviny2 = 1;
        pasturesBeforeWood.drevo = -1e20L;
        QTest::newRow("pastures before the wood") << pasturesBeforeWood << QStringLiteral("0");
    }

    void sumRunsLeftToRight()
    {
        QFETCH(BroInputs, in);
        QFETCH(QString, expected);
        QCOMPARE(kel::floatToStr(kel::broTotal(in)), expected);
    }

    void resultTextComesFromTheStoredDouble()
    {
        BroInputs in;
        in.zahrady = kel::strToFloat(QStringLiteral("18,75897"));
        in.zahrady2 = kel::strToFloat(QStringLiteral("13,41742355"));
        const Extended total = kel::broTotal(in);
        // The extended sum itself prints with a final 4; the line shows the
        // figure that is kept.
        QCOMPARE(kel::floatToStr(total), QStringLiteral("251,697045851744"));
        QCOMPARE(kel::broResultText(kel::toDouble(total)), QStringLiteral("Množství BRO je: 251,697045851743 tun."));
    }

    void overflowFails_data()
    {
        QTest::addColumn<BroInputs>("in");

        // Each factor fits an extended value, but the product 1E6000 does not.
        BroInputs product;
        product.parky = 1e3000L;
        product.parky2 = 1e3000L;
        QTest::newRow("a product beyond the extended range") << product;

        // The largest extended value is about 1.19E4932, so each mass fits and only their sum,
        // 2E4932, overflows.
        BroInputs sum;
        sum.drevo = 1e4932L;
        sum.zelen = 1e4932L;
        QTest::newRow("a sum beyond the extended range") << sum;
    }

    void overflowFails()
    {
        QFETCH(BroInputs, in);
        try {
            kel::broTotal(in);
            // Reached only if broTotal returns normally; otherwise the exception skips to the
            // handler.
            QFAIL("no failure");
        } catch (const kel::Failure &f) {
            QCOMPARE(f.text(), QStringLiteral("Floating point overflow"));
        }
    }
};

QTEST_GUILESS_MAIN(TestBroModel)
#include "tst_bro_model.moc"
