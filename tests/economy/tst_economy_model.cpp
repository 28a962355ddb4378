/*
 * Checks that vesselCost() and transportCost() multiply and add 32-bit inputs without wrapping,
 * and that the results are worded as the log expects. The tables compare the text from
 * floatToStr(), which shows 15 significant digits; extremesAreExact() compares the numbers
 * themselves, since an error in the last units would vanish in that text. The rows in scientific
 * form rely on the decimal comma that initTestCase() sets once for the whole run.
 */
#include "common/numbers.h"
#include "economy/economy_model.h"

#include <QTest>

#include <cstdint>
#include <limits>

namespace {

constexpr std::int32_t min32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t max32 = std::numeric_limits<std::int32_t>::max();

} // namespace

class EconomyModelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { kel::setDecimalSeparator(QChar(u',')); }

    // Costs as the log shows them: exact whole numbers, never wrapped to 32
    // bits, up to the extremes of the 32-bit inputs.
    void vesselCost_data()
    {
        QTest::addColumn<int>("bins");
        QTest::addColumn<int>("binPrice");
        QTest::addColumn<int>("containers");
        QTest::addColumn<int>("containerPrice");
        QTest::addColumn<QString>("shown");

        // 10 * 500 + 2 * 20000 = 45000: each count is followed by its price.
        QTest::newRow("bins and containers") << 10 << 500 << 2 << 20000 << QStringLiteral("45000");
        QTest::newRow("all zero") << 0 << 0 << 0 << 0 << QStringLiteral("0");
        QTest::newRow("former wrap 50000 x 50000") << 50000 << 50000 << 0 << 0 << QStringLiteral("2500000000");
        QTest::newRow("former wrap 2^31") << 65536 << 32768 << 0 << 0 << QStringLiteral("2147483648");
        // 46341 is the smallest number whose square, 2147488281, exceeds the 32-bit maximum; the
        // second product adds 1.
        QTest::newRow("sum past 32 bits") << 46341 << 46341 << 1 << 1 << QStringLiteral("2147488282");
        QTest::newRow("negative bins") << -10 << 500 << 2 << -3 << QStringLiteral("-5006");
        QTest::newRow("largest products") << max32 << max32 << max32 << max32
                                          << QStringLiteral("9,22337202826484E18");
        // Each product is 2^62 and fits 64 bits, but the sum is one more than the signed 64-bit
        // maximum, so the addition needs a wider type too.
        QTest::newRow("sum 2^63, past 64 bits") << min32 << min32 << min32 << min32
                                                << QStringLiteral("9,22337203685478E18");
        // Two products of -2^31 * (2^31 - 1) add up to -(2^63 - 2^32).
        QTest::newRow("most negative") << min32 << max32 << max32 << min32 << QStringLiteral("-9,22337203255981E18");
    }
    void vesselCost()
    {
        QFETCH(int, bins);
        QFETCH(int, binPrice);
        QFETCH(int, containers);
        QFETCH(int, containerPrice);
        QFETCH(QString, shown);
        QCOMPARE(kel::floatToStr(kel::vesselCost(bins, binPrice, containers, containerPrice)), shown);
    }

    // The extremes are exact to the unit, not just to the 15 digits shown.
    void extremesAreExact()
    {
        const kel::Extended twoTo63 = 9223372036854775808.0L;
        QVERIFY(kel::vesselCost(min32, min32, min32, min32) == twoTo63);
        // 2 * (2^31 - 1)^2 needs 62 significant bits. A double holds 53 and would miss this value,
        // while 2^63 above, a power of two, would pass even in a double.
        QVERIFY(kel::vesselCost(max32, max32, max32, max32) == 9223372028264841218.0L);
        QVERIFY(kel::vesselCost(min32, max32, max32, min32) == -9223372032559808512.0L);
        QVERIFY(kel::transportCost(min32, min32) == 4611686018427387904.0L);
        QVERIFY(kel::transportCost(max32, min32) == -4611686016279904256.0L);
    }

    void transportCost_data()
    {
        QTest::addColumn<int>("kilometres");
        QTest::addColumn<int>("price");
        QTest::addColumn<QString>("shown");

        QTest::newRow("100 km at 25") << 100 << 25 << QStringLiteral("2500");
        QTest::newRow("former wrap") << 50000 << 50000 << QStringLiteral("2500000000");
        QTest::newRow("negative price") << 100 << -25 << QStringLiteral("-2500");
        // The signs cancel and give 2^31, one past the 32-bit maximum.
        QTest::newRow("both negative") << -65536 << -32768 << QStringLiteral("2147483648");
    }
    void transportCost()
    {
        QFETCH(int, kilometres);
        QFETCH(int, price);
        QFETCH(QString, shown);
        QCOMPARE(kel::floatToStr(kel::transportCost(kilometres, price)), shown);
    }

    // The lines the log gets, word for word, whoever computes them.
    void resultLines()
    {
        // The line ends with its full stop and carries no line break.
        QCOMPARE(kel::vesselCostLine(kel::vesselCost(10, 500, 2, 20000)),
                 QStringLiteral("Ekonomická rozvaha nákladů na sběrné nádoby je: 45000."));
        QCOMPARE(kel::transportCostLine(kel::transportCost(50000, 50000)),
                 QStringLiteral("Ekonomická rozvaha nákladů na dopravu je: 2500000000."));
    }
};

QTEST_GUILESS_MAIN(EconomyModelTest)
#include "tst_economy_model.moc"
