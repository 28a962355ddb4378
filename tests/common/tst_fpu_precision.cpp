// The worked figures come out the same whatever the caller left in the x87
// control word: 53-bit precision (where a Windows thread starts, and what a
// hook DLL, a printer driver or Direct3D may set), 24 bits, the directed
// roundings and unmasked exceptions, the denormal and the precision ones
// included (a subnormal operand or an inexact result then traps unless a
// guard masks it). Each case runs from the texts a user types to the text
// the program shows, and the caller's word is back afterwards. Expected
// figures are the worked cases as written down for the modules, or
// computed in exact arithmetic (Python's fractions) where a case is new.
#include "brko/brko_model.h"
#include "bro/bro_model.h"
#include "common/arith.h"
#include "common/failure.h"
#include "common/fpuguard.h"
#include "common/numbers.h"
#include "containers/containers_model.h"
#include "economy/economy_model.h"

#include <QTest>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;
using kel::Extended;

namespace {

template <typename F>
QString failureOf(F &&f)
{
    try {
        f();
    } catch (const kel::Failure &failure) {
        return failure.text();
    }
    return u"no failure"_s;
}

// The BRKO figures in the order of the intermediate results window.
QStringList brkoFigures(std::int32_t c, std::int32_t p, const QString &population)
{
    kel::brko::moduleValues = kel::brko::ModuleValues{};
    kel::brko::Compute(c, p, population);
    const kel::brko::ModuleValues &v = kel::brko::moduleValues;
    return {kel::floatToStr(v.brkoTotalTons), kel::floatToStr(v.kgPerInhabitant), kel::floatToStr(v.bioTons),
            kel::floatToStr(v.bioYieldTons), kel::floatToStr(v.bioVolumeM3), v.brkoResultLine};
}

// The BRO line from the fifteen field texts, in the order the window reads
// them: zahrady, zahrady2, parky, parky2, hriste, hriste2, louky, louky2,
// pastviny, pastviny2, drevo, zelen, osthm, ostploch, ostpl2.
QString broLine(const std::array<QString, 15> &t)
{
    std::array<Extended, 15> f{};
    for (std::size_t i = 0; i < t.size(); ++i)
        f[i] = kel::strToFloat(t[i]);
    const kel::BroInputs in{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13], f[14]};
    return kel::broResultText(kel::toDouble(kel::broTotal(in)));
}

std::array<QString, 15> broFields(std::initializer_list<std::pair<int, QString>> set)
{
    std::array<QString, 15> t;
    t.fill(u"0"_s);
    for (const auto &[index, text] : set)
        t[static_cast<std::size_t>(index)] = text;
    return t;
}

enum BroField { zahrady, zahrady2, parky, parky2, hriste, hriste2, louky, louky2, pastviny, pastviny2, drevo, zelen, osthm, ostploch, ostpl2 };

QString containerLine(const QString &volume, const QString &pickups, const QString &tonnes)
{
    const Extended v = kel::strToFloat(volume);
    const Extended p = kel::strToFloat(pickups);
    const Extended t = kel::strToFloat(tonnes);
    return kel::containerCountLine(kel::vesselCount(kel::containerQuotient(t, p, v)));
}

QString binLine(const QString &volume, const QString &pickups, const QString &tonnes)
{
    const Extended v = kel::strToFloat(volume);
    const Extended p = kel::strToFloat(pickups);
    const Extended t = kel::strToFloat(tonnes);
    return kel::binCountLine(kel::vesselCount(kel::binQuotient(t, p, v)));
}

// A reading is exact to the last bit; the compiler's own reading of the
// literal is the independent value. Compared as bits: the case runs under
// the caller's word, where an x87 comparison of a subnormal would trap.
QString readsAs(const QString &text, Extended expected)
{
    const Extended got = kel::strToFloat(text);
    return std::memcmp(&got, &expected, 10) == 0 ? u"exact"_s : u"off by "_s + kel::floatToStr(got - expected);
}

// A bar's share of the tallest, as the chart computes it: the extended
// quotient rounded once to a double.
QString barShare(Extended value, Extended tallest, double expected)
{
    const double got = kel::toDouble(kel::checkedDiv(value, tallest));
    return std::memcmp(&got, &expected, sizeof got) == 0 ? u"exact"_s : u"other"_s;
}

struct Case {
    const char *name;
    std::function<QStringList()> run;
    QStringList expected;
};

const std::vector<Case> &cases()
{
    static const std::vector<Case> all = {
        // BRKO: total; per inhabitant; bio part; after yield; volume; line.
        {"BRKO 1/1/0", [] { return brkoFigures(1, 0, u"1"_s); },
         {u"0,13"_s, u"130"_s, u"0,024"_s, u"0,016"_s, u"0"_s, u"Množství BRKO je 0,024tun, což je 0m3."_s}},
        {"BRKO 1000/600/400", [] { return brkoFigures(600, 400, u"1000"_s); },
         {u"143,84"_s, u"143,84"_s, u"18,889"_s, u"13,222"_s, u"37"_s, u"Množství BRKO je 18,889tun, což je 37m3."_s}},
        {"BRKO 12345/10000/2345", [] { return brkoFigures(10000, 2345, u"12345"_s).mid(0, 5); },
         {u"1685,987"_s, u"136,572"_s, u"270,017"_s, u"189,011"_s, u"540"_s}},
        {"BRKO 100/-20/120", [] { return brkoFigures(-20, 120, u"100"_s); },
         {u"17,152"_s, u"171,52"_s, u"0,752"_s, u"0,526"_s, u"1"_s, u"Množství BRKO je 0,752tun, což je 1m3."_s}},
        // Just below 164600 before the truncation.
        {"BRKO 3/0/3", [] { return brkoFigures(0, 3, u"3"_s).mid(1, 1); }, {u"164,599"_s}},
        // The biodegradable sum just below 51849 kg.
        {"BRKO 5000/0/5000", [] { return brkoFigures(0, 5000, u"5000"_s).mid(2, 2); }, {u"51,848"_s, u"36,293"_s}},
        // A volume just below 187.
        {"BRKO 9007/7/9000", [] { return brkoFigures(7, 9000, u"9007"_s).mid(3, 2); }, {u"65,45"_s, u"186"_s}},
        {"BRKO total held below 143,84",
         [] {
             brkoFigures(600, 400, u"1000"_s);
             return QStringList{kel::brko::moduleValues.brkoTotalTons == 143.83999999999999999667L ? u"exact"_s
                                                                                                  : u"other"_s};
         },
         {u"exact"_s}},

        // BRO.
        {"BRO gardens 2 at 10", [] { return QStringList{broLine(broFields({{zahrady, u"2"_s}, {zahrady2, u"10"_s}}))}; },
         {u"Množství BRO je: 20 tun."_s}},
        {"BRO all zero", [] { return QStringList{broLine(broFields({}))}; }, {u"Množství BRO je: 0 tun."_s}},
        {"BRO decimal commas",
         [] {
             return QStringList{broLine(broFields({{zahrady, u"1,5"_s}, {zahrady2, u"8"_s}, {parky, u"0,75"_s},
                                                   {parky2, u"12,5"_s}, {drevo, u"3"_s}, {zelen, u"0,2"_s},
                                                   {osthm, u"1"_s}}))};
         },
         {u"Množství BRO je: 25,575 tun."_s}},
        {"BRO stored as a double",
         [] { return QStringList{broLine(broFields({{zahrady, u"18,75897"_s}, {zahrady2, u"13,41742355"_s}}))}; },
         {u"Množství BRO je: 251,697045851743 tun."_s}},
        {"BRO extended sum",
         [] {
             kel::BroInputs in;
             in.zahrady = kel::strToFloat(u"18,75897"_s);
             in.zahrady2 = kel::strToFloat(u"13,41742355"_s);
             return QStringList{kel::floatToStr(kel::broTotal(in))};
         },
         {u"251,697045851744"_s}},
        {"BRO small area",
         [] { return QStringList{broLine(broFields({{zahrady, u"0,0001"_s}, {zahrady2, u"0,5"_s}}))}; },
         {u"Množství BRO je: 5E-5 tun."_s}},
        {"BRO wood 1E15", [] { return QStringList{broLine(broFields({{drevo, u"1000000000000000"_s}}))}; },
         {u"Množství BRO je: 1E15 tun."_s}},
        // A subnormal double: its load into the x87 unit raises the
        // denormal exception.
        {"BRO 1E-310 t", [] { return QStringList{broLine(broFields({{zahrady, u"1E-310"_s}, {zahrady2, u"1"_s}}))}; },
         {u"Množství BRO je: 9,99999999999997E-311 tun."_s}},
        {"BRO beyond a double",
         [] { return QStringList{failureOf([] { broLine(broFields({{drevo, u"1E400"_s}})); })}; },
         {u"Floating point overflow"_s}},

        // Containers and bins.
        {"containers 14 m3, 12, 100 t", [] { return QStringList{containerLine(u"14"_s, u"12"_s, u"100"_s)}; },
         {u"Počet kontejnerů za dané období bude: 2"_s}},
        {"containers 58,8 t", [] { return QStringList{containerLine(u"14"_s, u"12"_s, u"58,8"_s)}; },
         {u"Počet kontejnerů za dané období bude: 2"_s}},
        {"containers 176,4 t", [] { return QStringList{containerLine(u"14"_s, u"12"_s, u"176,4"_s)}; },
         {u"Počet kontejnerů za dané období bude: 3"_s}},
        {"containers 0 t", [] { return QStringList{containerLine(u"14"_s, u"12"_s, u"0"_s)}; },
         {u"Počet kontejnerů za dané období bude: 0"_s}},
        {"bins 120 l, 52, 10 t", [] { return QStringList{binLine(u"120"_s, u"52"_s, u"10"_s)}; },
         {u"Počet sběrných nádob za dané období bude: 6"_s}},
        {"bins 13,104 t", [] { return QStringList{binLine(u"120"_s, u"52"_s, u"13,104"_s)}; },
         {u"Počet sběrných nádob za dané období bude: 8"_s}},
        {"bins 1,872 t", [] { return QStringList{binLine(u"120"_s, u"52"_s, u"1,872"_s)}; },
         {u"Počet sběrných nádob za dané období bude: 1"_s}},
        {"bins -10 t", [] { return QStringList{binLine(u"120"_s, u"52"_s, u"-10"_s)}; },
         {u"Počet sběrných nádob za dané období bude: -5"_s}},
        {"containers no pickups",
         [] { return QStringList{failureOf([] { containerLine(u"14"_s, u"0"_s, u"100"_s); })}; },
         {u"Floating point division by zero"_s}},
        {"containers 0 t, no pickups",
         [] { return QStringList{failureOf([] { containerLine(u"14"_s, u"0"_s, u"0"_s); })}; },
         {u"Invalid floating point operation"_s}},

        // Truncation and the ceilings called directly: an inexact
        // conversion raises the precision exception, a subnormal operand
        // the denormal one, and at 24 bits the fraction of 3,7E-4940 rounds
        // to 0; 2^32 + 0,5 wraps to 1 in 32 bits.
        {"truncation and ceilings", [] {
             return QStringList{QString::number(kel::truncToInt64(2.5L)), QString::number(kel::truncToInt64(-2.5L)),
                                QString::number(kel::ceil64(1.1L)), QString::number(kel::ceil64(-1.1L)),
                                QString::number(kel::ceil64(3.7E-4940L)),
                                QString::number(kel::ceil64(4611686018427387904.5L)),
                                QString::number(kel::ceil32(4294967296.5L)), QString::number(kel::ceil32(-0.75L))};
         },
         {u"2"_s, u"-2"_s, u"2"_s, u"-1"_s, u"1"_s, u"4611686018427387905"_s, u"1"_s, u"0"_s}},
        {"ceiling beyond the range",
         [] { return QStringList{failureOf([] { kel::ceil64(9223372036854775807.5L); })}; },
         {u"Invalid floating point operation"_s}},

        // The chart's bars: at 24 bits 1/3 came out 0,3333333432674408.
        {"chart bar shares", [] {
             return QStringList{barShare(1, 3, 0.33333333333333331), barShare(2, 3, 0.66666666666666663),
                                barShare(5, 7, 0.7142857142857143), barShare(1000000, 3000001, 0.33333322222225925)};
         },
         {u"exact"_s, u"exact"_s, u"exact"_s, u"exact"_s}},

        // Economic balance.
        {"vessels 10 at 500, 2 at 20000", [] { return QStringList{kel::floatToStr(kel::vesselCost(10, 500, 2, 20000))}; },
         {u"45000"_s}},
        {"transport 100 km at 25", [] { return QStringList{kel::floatToStr(kel::transportCost(100, 25))}; },
         {u"2500"_s}},

        // Number text, number to text.
        {"format 144643,98522518749987", [] { return QStringList{kel::floatToStr(144643.98522518749987L)}; },
         {u"144643,985225188"_s}},
        {"format 12.5, 0.0001, 0.00001", [] {
             return QStringList{kel::floatToStr(12.5L), kel::floatToStr(0.0001L), kel::floatToStr(0.00001L)};
         },
         {u"12,5"_s, u"0,0001"_s, u"1E-5"_s}},
        {"format 1E14, 1E15", [] { return QStringList{kel::floatToStr(1e14L), kel::floatToStr(1e15L)}; },
         {u"100000000000000"_s, u"1E15"_s}},
        {"format 2/3, -0.5", [] {
             return QStringList{kel::floatToStr(kel::checkedDiv(2, 3)), kel::floatToStr(-0.5L)};
         },
         {u"0,666666666666667"_s, u"-0,5"_s}},
        {"format 123456789012345678", [] { return QStringList{kel::floatToStr(123456789012345678.0L)}; },
         {u"1,23456789012346E17"_s}},
        {"format -0, INF, -INF, NAN", [] {
             constexpr Extended inf = std::numeric_limits<Extended>::infinity();
             return QStringList{kel::floatToStr(-0.0L), kel::floatToStr(inf), kel::floatToStr(-inf),
                                kel::floatToStr(std::numeric_limits<Extended>::quiet_NaN())};
         },
         {u"0"_s, u"INF"_s, u"-INF"_s, u"NAN"_s}},

        // Number text, text to number: the nearest extended value, to the bit.
        {"read short decimals", [] {
             return QStringList{readsAs(u"0,189"_s, 0.189L), readsAs(u"58,8"_s, 58.8L), readsAs(u"13,104"_s, 13.104L),
                                readsAs(u"13,41742355"_s, 13.41742355L)};
         },
         {u"exact"_s, u"exact"_s, u"exact"_s, u"exact"_s}},
        {"read long and far-out decimals", [] {
             return QStringList{readsAs(u"144643,98522518749987"_s, 144643.98522518749987L),
                                readsAs(u"1,23456789012346E17"_s, 1.23456789012346E17L),
                                readsAs(u"1,1E4932"_s, 1.1E4932L), readsAs(u"3,7E-4940"_s, 3.7E-4940L)};
         },
         {u"exact"_s, u"exact"_s, u"exact"_s, u"exact"_s}},
        {"read beyond the range",
         [] { return QStringList{failureOf([] { kel::strToFloat(u"1,2E4932"_s); })}; },
         {u"'1,2E4932' is not a valid floating point value"_s}},
        {"checked overflow",
         [] { return QStringList{failureOf([] { kel::checkedMul(1E4000L, 1E4000L); })}; },
         {u"Floating point overflow"_s}},
    };
    return all;
}

struct ControlWord {
    const char *name;
    std::uint16_t word;
};

// 0x037F is the word the program starts with; the others are what a
// caller may leave. 0x1372 unmasks the invalid operation, division by zero
// and overflow, as some foreign runtimes set it (they write 0x1332; bit 6
// always reads as 1).
// 0x037D unmasks the denormal exception, 0x035F the precision one; 0x0340
// unmasks all six.
constexpr std::array<ControlWord, 11> controlWords{{
    {"64 bits", 0x037F},
    {"53 bits", 0x027F},
    {"24 bits", 0x007F},
    {"round up", 0x0B7F},
    {"53 bits, round down", 0x067F},
    {"toward zero", 0x0F7F},
    {"unmasked exceptions", 0x1372},
    {"denormal unmasked", 0x037D},
    {"precision unmasked", 0x035F},
    {"24 bits, denormal and precision unmasked", 0x005D},
    {"all unmasked", 0x0340},
}};

} // namespace

class TstFpuPrecision : public QObject {
    Q_OBJECT

    std::uint16_t original_ = 0;

private slots:
    void init()
    {
        original_ = kel::x87ControlWord();
        kel::setDecimalSeparator(u',');
    }
    void cleanup()
    {
        kel::setX87ControlWord(original_);
        kel::setDecimalSeparator(u'.');
    }

    void workedFiguresUnderAnyControlWord_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("index");
        for (const ControlWord &w : controlWords)
            for (std::size_t i = 0; i < cases().size(); ++i)
                QTest::addRow("%s, %s", w.name, cases()[i].name) << int(w.word) << int(i);
    }
    void workedFiguresUnderAnyControlWord()
    {
        QFETCH(int, word);
        QFETCH(int, index);
        const Case &c = cases()[static_cast<std::size_t>(index)];
        const auto set = static_cast<std::uint16_t>(word);

        // A flag an earlier row left set would trap at once under an
        // unmasked word.
        kel::clearX87Exceptions();
        kel::setX87ControlWord(set);
        QStringList shown;
        QString unexpected;
        try {
            shown = c.run();
        } catch (const kel::Failure &failure) {
            unexpected = failure.text();
        }
        const std::uint16_t after = kel::x87ControlWord();
        // The caller's next x87 instruction: it would trap on an exception
        // the figures raised under their masks and left pending.
        volatile Extended next = 3;
        next = next * 2;
        kel::setX87ControlWord(original_);

        QCOMPARE(unexpected, QString());
        QCOMPARE(shown, c.expected);
        QCOMPARE(after, set);
    }

    // Nested guards keep the word the outer one set and give back what each
    // found; only precision, rounding and the masks are touched.
    void nestedGuardsRestoreWhatTheyFound_data()
    {
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("inside");
        QTest::newRow("64 bits already") << 0x037F << 0x037F;
        QTest::newRow("53 bits") << 0x027F << 0x037F;
        QTest::newRow("round up, 24 bits") << 0x087F << 0x037F;
        QTest::newRow("unmasked, bit 12 kept") << 0x1372 << 0x137F;
    }
    void nestedGuardsRestoreWhatTheyFound()
    {
        QFETCH(int, found);
        QFETCH(int, inside);
        std::uint16_t inOuter = 0;
        std::uint16_t inInner = 0;
        std::uint16_t afterInner = 0;
        kel::clearX87Exceptions();
        kel::setX87ControlWord(static_cast<std::uint16_t>(found));
        {
            const kel::FpuGuard outer;
            inOuter = kel::x87ControlWord();
            {
                const kel::FpuGuard inner;
                inInner = kel::x87ControlWord();
            }
            afterInner = kel::x87ControlWord();
        }
        const std::uint16_t afterOuter = kel::x87ControlWord();
        kel::setX87ControlWord(original_);

        QCOMPARE(int(inOuter), inside);
        QCOMPARE(int(inInner), inside);
        QCOMPARE(int(afterInner), inside);
        QCOMPARE(int(afterOuter), found);
    }
};

QTEST_GUILESS_MAIN(TstFpuPrecision)
#include "tst_fpu_precision.moc"
