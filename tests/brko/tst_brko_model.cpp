/*
 * Checks the arithmetic and the texts of the BRKO calculation without opening a window. Check() is
 * tried alone, as a verdict on three integers. Compute() leaves its results in the shared
 * kel::brko::moduleValues, so the tests call it first and then read that record. init() resets the
 * record and the global decimal separator before each test function and each data row, so a test
 * may leave both changed. Displayed figures are compared as floatToStr texts, and some stored
 * values directly as long double.
 */
#include "brko/brko_model.h"
#include "common/failure.h"

#include <QTest>

#include <cstdint>
#include <limits>

using namespace Qt::StringLiterals;
using kel::brko::CheckOutcome;

// Lets the data tables carry a CheckOutcome through addColumn and QFETCH, which handle cells by
// meta type. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(CheckOutcome)

namespace {

constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();

// The five figures the intermediate results window shows, as displayed.
QStringList shownFigures(const kel::brko::ModuleValues &v)
{
    // The rows of compute_data() list their figures in this same order, so the two must change
    // together. The texts follow the current decimal separator, hence the commas in the expected
    // values.
    return {kel::floatToStr(v.brkoTotalTons), kel::floatToStr(v.kgPerInhabitant), kel::floatToStr(v.bioTons),
            kel::floatToStr(v.bioYieldTons), kel::floatToStr(v.bioVolumeM3)};
}

} // namespace

class TstBrkoModel : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        kel::setDecimalSeparator(QChar(u','));
        // Brings back the zeros and the initial error line. startsWithZerosAndTheErrorLine() and
        // populationWithDecimalPointFailsUnderDecimalComma() both depend on that starting state.
        kel::brko::moduleValues = kel::brko::ModuleValues{};
    }

    void startsWithZerosAndTheErrorLine()
    {
        const kel::brko::ModuleValues &v = kel::brko::moduleValues;
        QCOMPARE(shownFigures(v), QStringList({u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
        QCOMPARE(v.groupCKg, 0.0L);
        QCOMPARE(v.brkoResultLine, u"Chyba ve výpočtu BRKO,zkuste znovu"_s);
    }

    void check_data()
    {
        QTest::addColumn<std::int32_t>("population");
        QTest::addColumn<std::int32_t>("c");
        QTest::addColumn<std::int32_t>("p");
        QTest::addColumn<CheckOutcome>("outcome");

        QTest::newRow("zero population") << 0 << 0 << 0 << CheckOutcome::PopulationZero;
        // The groups do add up here, 5 + -5 = 0, and the result is still PopulationZero: the zero
        // test comes before the sum test.
        QTest::newRow("zero population, groups ignored") << 0 << 5 << -5 << CheckOutcome::PopulationZero;
        QTest::newRow("sum short by one") << 10 << 5 << 4 << CheckOutcome::SumMismatch;
        QTest::newRow("sum matches") << 1000 << 600 << 400 << CheckOutcome::Accepted;
        // Signs are not judged, only the sum: -20 + 120 = 100 passes.
        QTest::newRow("negative group") << 100 << -20 << 120 << CheckOutcome::Accepted;
        QTest::newRow("negative population") << -3 << -1 << -2 << CheckOutcome::Accepted;
        // 2147483647 + -2147483648 = -1 without any wrap, so even the two limits together are
        // accepted.
        QTest::newRow("extremes that fit") << -1 << int32Max << int32Min << CheckOutcome::Accepted;
        // In 32 bits these sums wrap to the population; they must not pass.
        QTest::newRow("huge groups wrap to -2") << -2 << int32Max << int32Max << CheckOutcome::SumMismatch;
        // Large operands alone are no reason to refuse: 2147483647 + (1 - 2147483647) is exactly
        // 1.
        QTest::newRow("huge groups that truly sum to 1") << 1 << int32Max << 1 - int32Max << CheckOutcome::Accepted;
        QTest::newRow("negative groups wrap to 0x7FFFFFFF") << int32Max << int32Min << -1 << CheckOutcome::SumMismatch;
        QTest::newRow("positive wrap to int32Min") << int32Min << int32Max << 1 << CheckOutcome::SumMismatch;
    }

    void check()
    {
        QFETCH(std::int32_t, population);
        QFETCH(std::int32_t, c);
        QFETCH(std::int32_t, p);
        QFETCH(CheckOutcome, outcome);
        QCOMPARE(kel::brko::Check(population, c, p), outcome);
    }

    void checkMessages()
    {
        QCOMPARE(kel::brko::checkMessage(CheckOutcome::PopulationZero), u"Počet obyvatel nesmí být 0"_s);
        QCOMPARE(kel::brko::checkMessage(CheckOutcome::SumMismatch), u"Součet C a P musí dát počet obyvatel"_s);
        QCOMPARE(kel::brko::checkMessage(CheckOutcome::Accepted), QString());
    }

    void compute_data()
    {
        QTest::addColumn<std::int32_t>("c");
        QTest::addColumn<std::int32_t>("p");
        QTest::addColumn<QString>("population");
        QTest::addColumn<QStringList>("figures");
        QTest::addColumn<QString>("line");

        const auto row = [](const char *name, std::int32_t c, std::int32_t p, const QString &population,
                            const QStringList &figures, const QString &line) {
            // QTest matches streamed cells to columns by position and type, so this order has to
            // stay that of the addColumn calls above.
            QTest::newRow(name) << c << p << population << figures << line;
        };
        // bioKg truncates 24.57, yieldKg 16.8.
        row("1/1/0", 1, 0, u"1"_s, {u"0,13"_s, u"130"_s, u"0,024"_s, u"0,016"_s, u"0"_s},
            u"Množství BRKO je 0,024tun, což je 0m3."_s);
        // Traced: 600 * 130 + 400 * 164.6 = 143840 kg, which is 143.84 t and, over 1000
        // inhabitants, 143.84 kg each. The biodegradable part is cut to 18889 kg; seven tenths of
        // that is 13222.3, cut to 13222 kg; 13.222 / 0.35 = 37.8 is cut to 37 m3.
        row("1000/600/400", 600, 400, u"1000"_s, {u"143,84"_s, u"143,84"_s, u"18,889"_s, u"13,222"_s, u"37"_s},
            u"Množství BRKO je 18,889tun, což je 37m3."_s);
        row("12345/10000/2345", 10000, 2345, u"12345"_s,
            {u"1685,987"_s, u"136,572"_s, u"270,017"_s, u"189,011"_s, u"540"_s},
            u"Množství BRKO je 270,017tun, což je 540m3."_s);
        // A negative group is subtracted, not clamped to zero: -20 * 130 + 120 * 164.6 = -2600 +
        // 19752 = 17152 kg.
        row("100/-20/120", -20, 120, u"100"_s, {u"17,152"_s, u"171,52"_s, u"0,752"_s, u"0,526"_s, u"1"_s},
            u"Množství BRKO je 0,752tun, což je 1m3."_s);
        // The per-inhabitant product lies just below 164600 and is truncated.
        row("3/0/3", 0, 3, u"3"_s, {u"0,4938"_s, u"164,599"_s, u"0,031"_s, u"0,021"_s, u"0"_s},
            u"Množství BRKO je 0,031tun, což je 0m3."_s);
        // The biodegradable sum lies just below 51849 kg.
        row("5000/0/5000", 0, 5000, u"5000"_s, {u"823"_s, u"164,6"_s, u"51,848"_s, u"36,293"_s, u"103"_s},
            u"Množství BRKO je 51,848tun, což je 103m3."_s);
        // 65,45 t gives a volume just below 187 m3.
        row("9007/7/9000", 7, 9000, u"9007"_s, {u"1482,31"_s, u"164,573"_s, u"93,5"_s, u"65,45"_s, u"186"_s},
            u"Množství BRKO je 93,5tun, což je 186m3."_s);
        // The third reading is a decimal one: spaces around it are allowed.
        row("population with spaces", 600, 400, u"  1000 "_s,
            {u"143,84"_s, u"143,84"_s, u"18,889"_s, u"13,222"_s, u"37"_s},
            u"Množství BRKO je 18,889tun, což je 37m3."_s);
    }

    void compute()
    {
        QFETCH(std::int32_t, c);
        QFETCH(std::int32_t, p);
        QFETCH(QString, population);
        QFETCH(QStringList, figures);
        QFETCH(QString, line);

        // The groups go in as integers but the population as text, because Compute() converts it
        // itself. That conversion can therefore fail in the middle of a calculation.
        kel::brko::Compute(c, p, population);
        QCOMPARE(shownFigures(kel::brko::moduleValues), figures);
        QCOMPARE(kel::brko::moduleValues.brkoResultLine, line);
    }

    void computeKeepsExtendedPrecision()
    {
        kel::brko::Compute(600, 400, u"1000"_s);
        const kel::brko::ModuleValues &v = kel::brko::moduleValues;
        QCOMPARE(v.groupCKg, 78000.0L);
        QCOMPARE(v.groupPKg, 65840.0L);
        // The two periods split the group values: 45000 + 33000 = 78000 kg for C and 45600 + 20240
        // = 65840 kg for P.
        QCOMPARE(v.periodAKg, 45000.0L + 45600.0L);
        QCOMPARE(v.periodBKg, 33000.0L + 20240.0L);
        // Held in extended precision as 143.83999999999999999667 (the nearest
        // extended value), not as the double 143.84000000000000341.
        QVERIFY(v.brkoTotalTons == 143.83999999999999999667L);
        // The literal 143.84 has no L suffix, so it is rounded to double before the cast. The
        // check needs a long double wider than double; with equal formats both sides would be the
        // same number.
        QVERIFY(v.brkoTotalTons != static_cast<long double>(143.84));
        QCOMPARE(v.bioVolumeM3, 37.0L);
    }

    void computeWithNegativeGroupGivesNegativeGroupValue()
    {
        kel::brko::Compute(-20, 120, u"100"_s);
        QCOMPARE(kel::floatToStr(kel::brko::moduleValues.groupCKg), u"-2600"_s);
    }

    void failureAtStepSixLeavesTheLaterValues()
    {
        kel::brko::ModuleValues &v = kel::brko::moduleValues;
        // Marker values that the calculation for 10 and 6 would not produce, so any later step
        // that still ran would show.
        v.kgPerInhabitant = 11;
        v.bioTons = 12;
        v.bioYieldTons = 13;
        v.bioVolumeM3 = 14;
        v.brkoResultLine = u"earlier line"_s;

        // Stays empty if nothing is thrown, so the comparison after the catch also fails when
        // Compute() accepts the text.
        QString failure;
        try {
            // In Pascal notation $10 is hexadecimal 16, which equals 10 + 6, but the decimal
            // reading of the population refuses it.
            kel::brko::Compute(10, 6, u"$10"_s);
        } catch (const kel::Failure &f) {
            failure = f.text();
        }
        QCOMPARE(failure, u"'$10' is not a valid floating point value"_s);

        // Steps 1 to 5 ran and replaced their values.
        QCOMPARE(v.groupCKg, 1300.0L);
        QCOMPARE(kel::floatToStr(v.groupPKg), u"987,6"_s);
        QCOMPARE(kel::floatToStr(v.periodAKg), u"1434"_s);
        QCOMPARE(kel::floatToStr(v.periodBKg), u"853,6"_s);
        QCOMPARE(kel::floatToStr(v.brkoTotalTons), u"2,2876"_s);
        // From step 6 on nothing changed.
        QCOMPARE(v.kgPerInhabitant, 11.0L);
        QCOMPARE(v.bioTons, 12.0L);
        QCOMPARE(v.bioYieldTons, 13.0L);
        QCOMPARE(v.bioVolumeM3, 14.0L);
        QCOMPARE(v.brkoResultLine, u"earlier line"_s);
    }

    void populationWithDecimalPointFailsUnderDecimalComma()
    {
        QString failure;
        try {
            kel::brko::Compute(600, 400, u"1000.0"_s);
        } catch (const kel::Failure &f) {
            failure = f.text();
        }
        QCOMPARE(failure, u"'1000.0' is not a valid floating point value"_s);
        // The failed run wrote no line of its own; this is the initial one that init() put back.
        QCOMPARE(kel::brko::moduleValues.brkoResultLine, u"Chyba ve výpočtu BRKO,zkuste znovu"_s);
    }

    void laterCalculationReplacesEverything()
    {
        kel::brko::Compute(600, 400, u"1000"_s);
        // A smaller second case makes leftovers visible: if anything were added up or kept, the
        // figures would exceed those of a single inhabitant.
        kel::brko::Compute(1, 0, u"1"_s);
        QCOMPARE(shownFigures(kel::brko::moduleValues),
                 QStringList({u"0,13"_s, u"130"_s, u"0,024"_s, u"0,016"_s, u"0"_s}));
        QCOMPARE(kel::brko::moduleValues.brkoResultLine, u"Množství BRKO je 0,024tun, což je 0m3."_s);
    }

    void decimalPointSeparatorInFiguresAndLine()
    {
        // Set before Compute(), since the result line is formatted during the calculation. init()
        // restores the comma for the next test.
        kel::setDecimalSeparator(QChar(u'.'));
        kel::brko::Compute(600, 400, u"1000"_s);
        QCOMPARE(kel::floatToStr(kel::brko::moduleValues.brkoTotalTons), u"143.84"_s);
        QCOMPARE(kel::brko::moduleValues.brkoResultLine, u"Množství BRKO je 18.889tun, což je 37m3."_s);
    }
};

// A core application without a GUI is enough here. The .moc include below is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstBrkoModel)
#include "tst_brko_model.moc"
