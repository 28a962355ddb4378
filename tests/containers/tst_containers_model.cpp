/*
 * Checks how tonnes, pickups and vessel volume become a whole number of containers or bins, and
 * how that number is worded. The text of a data row passes through strToFloat() in quotientOf(),
 * which yields a quotient in extended precision; vesselCount() then turns it into a count or
 * throws a Failure. The quotient is also checked by itself, because its last bit decides the count
 * near whole numbers. Conversion relies on the decimal comma set by init(), so the separator has
 * to be in place before a test body runs.
 */
#include "common/failure.h"
#include "common/numbers.h"
#include "containers/containers_model.h"

#include <QTest>

#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

// Selects the formula in quotientOf(), and travels through the data tables as a column.
enum class Kind { Container, Bin };

// Figures as the user types them, under a decimal comma.
kel::Extended quotientOf(Kind kind, const QString &volume, const QString &pickups, const QString &tonnes)
{
    // Conversion happens here rather than in the tables, so a row can hold text such as 58,8 or
    // 1E-4000, and a failure while converting or dividing reaches the calling test.
    const kel::Extended v = kel::strToFloat(volume);
    const kel::Extended p = kel::strToFloat(pickups);
    const kel::Extended t = kel::strToFloat(tonnes);
    return kind == Kind::Container ? kel::containerQuotient(t, p, v) : kel::binQuotient(t, p, v);
}

} // namespace

// Lets the enum travel through addColumn() and QFETCH as a meta-type. The macro has to stand at
// global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Kind)

class TstContainersModel : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each row, so no test depends on a separator left by another.
    void init() { kel::setDecimalSeparator(QChar(u',')); }

    void counts_data();
    void counts();
    void quotientsAreDividedLeftToRight();
    void failures_data();
    void failures();
    void hugeCountsDoNotWrap();
    void lines();
};

void TstContainersModel::counts_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("pickups");
    QTest::addColumn<QString>("tonnes");
    QTest::addColumn<qint64>("count");

    // 100 / 12 / 0,35 / 14 is about 1,70 and is raised to 2. The expected count is cast because a
    // plain int would not match the qint64 column.
    QTest::newRow("containers 14 m3, 12, 100 t") << Kind::Container << u"14"_s << u"12"_s << u"100"_s << qint64(2);
    // 10 / 52 / 0,3 * 1000 / 120 is about 5,34, raised to 6.
    QTest::newRow("bins 120 l, 52, 10 t") << Kind::Bin << u"120"_s << u"52"_s << u"10"_s << qint64(6);
    // Exactly 1 in decimals, just above 1 in extended precision.
    QTest::newRow("containers 58,8 t") << Kind::Container << u"14"_s << u"12"_s << u"58,8"_s << qint64(2);
    // Comes out at exactly 3, so nothing is raised.
    QTest::newRow("containers 176,4 t") << Kind::Container << u"14"_s << u"12"_s << u"176,4"_s << qint64(3);
    // Exactly 7 in decimals, just above 7 in extended precision.
    QTest::newRow("bins 13,104 t") << Kind::Bin << u"120"_s << u"52"_s << u"13,104"_s << qint64(8);
    QTest::newRow("bins 1,872 t") << Kind::Bin << u"120"_s << u"52"_s << u"1,872"_s << qint64(1);
    // A negative fraction is not raised: -5,34... counts -5.
    QTest::newRow("bins -10 t") << Kind::Bin << u"120"_s << u"52"_s << u"-10"_s << qint64(-5);
    QTest::newRow("containers 0 t") << Kind::Container << u"14"_s << u"12"_s << u"0"_s << qint64(0);
    QTest::newRow("bins 0 t") << Kind::Bin << u"240"_s << u"26"_s << u"0"_s << qint64(0);
    QTest::newRow("containers own 20 m3, 24, 1000 t") << Kind::Container << u"20"_s << u"24"_s << u"1000"_s
                                                       << qint64(6);
}

void TstContainersModel::counts()
{
    QFETCH(Kind, kind);
    QFETCH(QString, volume);
    QFETCH(QString, pickups);
    QFETCH(QString, tonnes);
    QFETCH(qint64, count);

    QCOMPARE(kel::vesselCount(quotientOf(kind, volume, pickups, tonnes)), count);
}

void TstContainersModel::quotientsAreDividedLeftToRight()
{
    // The edges of the ceiling depend on the last bit of the quotient.
    const kel::Extended above1 = quotientOf(Kind::Container, u"14"_s, u"12"_s, u"58,8"_s);
    QVERIFY(above1 > 1.0L);
    // Every division rounds, so the expected value repeats the same operands in the same order.
    // Dividing once by a combined product could end on another last bit and move the count from 2
    // to 1.
    QCOMPARE(above1, 58.8L / 12 / 0.35L / 14);
    QCOMPARE(quotientOf(Kind::Container, u"14"_s, u"12"_s, u"176,4"_s), 3.0L);

    const kel::Extended above7 = quotientOf(Kind::Bin, u"120"_s, u"52"_s, u"13,104"_s);
    QVERIFY(above7 > 7.0L);
    QCOMPARE(above7, 13.104L / 52 / 0.3L * 1000 / 120);
    QCOMPARE(quotientOf(Kind::Bin, u"120"_s, u"52"_s, u"1,872"_s), 1.0L);

    // The text shows fifteen significant digits of the quotient.
    QCOMPARE(kel::floatToStr(quotientOf(Kind::Bin, u"120"_s, u"52"_s, u"10"_s)), u"5,34188034188034"_s);
}

void TstContainersModel::failures_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("pickups");
    QTest::addColumn<QString>("tonnes");
    QTest::addColumn<QString>("failure");

    const QString byZero = kel::failure_text::divisionByZero;
    const QString invalid = kel::failure_text::invalidOperation;
    QTest::newRow("containers, zero pickups") << Kind::Container << u"14"_s << u"0"_s << u"100"_s << byZero;
    QTest::newRow("containers, zero volume") << Kind::Container << u"0"_s << u"12"_s << u"100"_s << byZero;
    // 0 / 0 counts as an invalid operation, while 100 / 0 is a division by zero.
    QTest::newRow("containers, 0 t and zero pickups") << Kind::Container << u"14"_s << u"0"_s << u"0"_s << invalid;
    QTest::newRow("bins, zero pickups") << Kind::Bin << u"120"_s << u"0"_s << u"10"_s << byZero;
    QTest::newRow("bins, zero volume") << Kind::Bin << u"0"_s << u"52"_s << u"10"_s << byZero;
    QTest::newRow("bins, 0 t and zero pickups") << Kind::Bin << u"120"_s << u"0"_s << u"0"_s << invalid;
    // 0 t with a zero volume: 0 / 0 at the last division.
    QTest::newRow("bins, 0 t and zero volume") << Kind::Bin << u"0"_s << u"52"_s << u"0"_s << invalid;
    // Both inputs convert by themselves; it is their quotient, 1E8000, that exceeds the extended
    // limit of about 1,19E4932.
    QTest::newRow("containers, beyond the extended range")
        << Kind::Container << u"14"_s << u"1E-4000"_s << u"1E4000"_s << kel::failure_text::overflow;
    // The quotient converts but has no 64-bit count.
    QTest::newRow("containers, count beyond 64 bits")
        << Kind::Container << u"1"_s << u"1"_s << u"1E19"_s << invalid;
}

void TstContainersModel::failures()
{
    QFETCH(Kind, kind);
    QFETCH(QString, volume);
    QFETCH(QString, pickups);
    QFETCH(QString, tonnes);
    QFETCH(QString, failure);

    try {
        kel::vesselCount(quotientOf(kind, volume, pickups, tonnes));
        // Reached when a count comes back instead of a failure.
        QFAIL("no failure");
    } catch (const kel::Failure &f) {
        QCOMPARE(f.text(), failure);
    }
}

void TstContainersModel::hugeCountsDoNotWrap()
{
    // About three thousand million containers: the 32-bit ceiling would
    // show a negative count.
    const qint64 count = kel::vesselCount(quotientOf(Kind::Container, u"1"_s, u"1"_s, u"1050000000"_s));
    // 1050000000 / 0,35 is 3000000000 in decimals; the extended quotient may land on it or just
    // above, so both counts are accepted.
    QVERIFY2(count == 3000000000 || count == 3000000001, QByteArray::number(count).constData());
    // 2^32 + 0,5 is raised to 2^32 + 1, which would read as 1 if cut to 32 bits. The negative
    // value drops its fraction toward zero and still lies below the 32-bit minimum.
    QCOMPARE(kel::vesselCount(4294967296.5L), qint64(4294967297));
    QCOMPARE(kel::vesselCount(-2147483649.5L), qint64(-2147483649));
}

void TstContainersModel::lines()
{
    QCOMPARE(kel::containerCountLine(2), u"Počet kontejnerů za dané období bude: 2"_s);
    QCOMPARE(kel::binCountLine(-5), u"Počet sběrných nádob za dané období bude: -5"_s);
    QCOMPARE(kel::binCountLine(0), u"Počet sběrných nádob za dané období bude: 0"_s);
    // Whole numbers through the general format: no separator, and from 1E15
    // on the scientific form.
    QCOMPARE(kel::containerCountLine(3000000001), u"Počet kontejnerů za dané období bude: 3000000001"_s);
    // 10^15 has sixteen digits, one more than the general format writes out.
    QCOMPARE(kel::containerCountLine(1000000000000000), u"Počet kontejnerů za dané období bude: 1E15"_s);
}

// No widgets are involved, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TstContainersModel)
#include "tst_containers_model.moc"
