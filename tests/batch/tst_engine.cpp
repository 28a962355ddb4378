// Rows through the engine: each gives the lines the windows log for the
// same typed texts (the expected lines are the windows' tests' and the
// worked cases'), the errors with the windows' messages, the links, and the
// totals per scenario.
#include "batch/engine/engine.h"
#include "batch/engine/inputerror.h"
#include "batch/engine/run.h"
#include "batch/engine/spillsort.h"
#include "batch/engine/summary.h"
#include "batch/io/tables.h"
#include "brko/brko_model.h"
#include "common/fpuguard.h"
#include "modelsupport.h"
#include "testmain.h"

#include <QTest>
#include <cstring>
#include <limits>
#include <thread>

using namespace kel::batch;
using kel::floatToStr;
using namespace Qt::StringLiterals;

using Cells = QList<std::pair<int, QString>>;
// An expected problem: column id and message.
using Expected = QList<std::pair<QString, QString>>;

// Registers the alias as a meta-type so that QTest::addColumn and QFETCH can carry it. The macro
// has to stand at global scope, ahead of the anonymous namespace, and it takes the alias because
// the commas in the full template type would split its argument.
Q_DECLARE_METATYPE(Cells)
Q_DECLARE_METATYPE(Expected)

namespace {

// The ids of the columns in column order, so that a Batch given this header maps position c to
// column c. The tests that fill InputRow cells directly use it when they need a header with
// nothing missing or unknown.
QStringList allColumns()
{
    QStringList h;
    for (int c = 0; c < columnCount; ++c)
        h << columnId(c);
    return h;
}

// Builds a row straight from column and text pairs, without a table or a header. Columns not named
// keep their empty default, and a column named twice keeps the later text. The default number 2 is
// the one the tests later look for in Problem::row.
InputRow rowOf(const Cells &cells, qint64 number = 2)
{
    InputRow row;
    row.number = number;
    for (const auto &[column, text] : cells)
        row.cells[static_cast<std::size_t>(column)] = text;
    return row;
}

// Reduces the problems to column and message for comparison with an expected list. Kind, row and
// cell text are dropped, and the order is kept, so an expected list has to name its errors in the
// order in which the engine appends them.
Expected errorsOf(const RowResult &r)
{
    Expected e;
    for (const Problem &p : r.problems)
        e.append({p.column, p.message});
    return e;
}

// The messages are compared character for character, quotation marks and final full stop included,
// so a change of wording in the engine has to be made here as well.
const QString zero = u"Počet obyvatel nesmí být 0"_s;
const QString sum = u"Součet C a P musí dát počet obyvatel"_s;
const QString byZero = u"Dělení nulou."_s;

// The message for a cell that refers to a result the row has not produced. The word is quoted as
// it was typed, while the second argument names the result in the case the sentence needs, for
// example "vypocet" with "počtu nádob".
QString linkError(const QString &word, const QString &what)
{
    return u"Slovo „"_s + word + u"“ odkazuje na výsledek "_s + what + u", který v tomto řádku nevznikl."_s;
}

// The small region: five municipalities in "výchozí", "varianta A" spelled
// three ways (one of its rows fails and computes nothing, one municipality
// has other inhabitants), and "varianta B" with two of the five, one of
// them matched by name for want of a code.
// budget: the ledger's memory before its entries go to a temporary file;
// 1 puts each entry in a sorted run of its own.
RunReport region(const QString &baseline = u"výchozí"_s, std::size_t budget = SpillSort::defaultBudget)
{
    // The directory macro is joined to the file name as adjacent string literals, so the build has
    // to define it as a quoted string.
    const QString path = QStringLiteral(KELVORA_BATCH_FIXTURES "/srovnani.csv");
    // The source is passed to runBatch by reference and owned here, so it lives until the run has
    // ended; the report goes out by value.
    const std::unique_ptr<TableSource> source = openTable(path);
    return runBatch(*source, path, {}, {}, {}, baseline, budget);
}

// The comparison kept in memory, and sorted through the temporary file.
void ledgerBudgets()
{
    // The budget travels through the test table as qsizetype and is cast to std::size_t where it
    // is used. Every test fed from here expects the same results for all three sizes, so the
    // budget may change where entries are kept but not what comes out.
    QTest::addColumn<qsizetype>("budget");
    QTest::newRow("in memory") << qsizetype(SpillSort::defaultBudget);
    QTest::newRow("a run of the temporary file per row") << qsizetype(1);
    QTest::newRow("runs of a few rows") << qsizetype(700);
}

// Dereferences the value without a check, so call it just for a figure that the scenario is known
// to have. The text uses a decimal comma and full precision, not the rounded form of valueText.
QString figureOf(const ScenarioSummary &s, int figure) { return floatToStr(*s.figures[figure].value, u','); }
// A missing difference becomes "-", which keeps "no pair holds this figure" apart from a real
// difference of 0.
QString differenceOf(const ScenarioSummary &s, int figure)
{
    const auto &d = s.figures[std::size_t(figure)].difference;
    return d ? floatToStr(*d, u',') : u"-"_s;
}

// Lists the problems of one kind as "row column: message", for example "9 obyvatel: Počet obyvatel
// nesmí být 0". The row number comes first, so a test can also pick out a table row by the start
// of the text.
QStringList messagesOf(const RunReport &r, Problem::Kind kind)
{
    QStringList m;
    for (const Problem &p : r.problems)
        if (p.kind == kind)
            m << QString::number(p.row) + u' ' + p.column + u": "_s + p.message;
    return m;
}

} // namespace

// Each private slot is a test, and a slot with the suffix _data fills the table for the slot of
// the same name, which then runs once per row. The tests climb from one row through computeRow and
// RowEngine, to Batch with its totals and ledger, to whole runs and their summaries, and down to
// the sorter below the ledger. Tests that alter process-wide state, such as the decimal separator
// or the x87 control word, put it back themselves.
class BatchEngine : public QObject {
    Q_OBJECT

private slots:
    // A case holds the decimal separator, the filled cells, the exact log lines and the exact
    // errors. Lines and errors are both compared whole, so an empty list is itself a claim: no
    // line was logged, or no error was raised.
    void rowGivesTheWindowsLines_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<Cells>("cells");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Expected>("errors");

        // The separator governs reading and printing alike: the same amount is expected as 25,575
        // under the comma and as 25.575 under the point.
        const QChar comma = u',', point = u'.';
        // BRKO
        QTest::newRow("BRKO 1000 = 600 + 400")
            << comma << Cells{{obyvatel, u"1000"_s}, {obyvatel_c, u"600"_s}, {obyvatel_p, u"400"_s}}
            << QStringList{u"Množství BRKO je 18,889tun, což je 37m3."_s} << Expected{};
        // The cubic metres in these lines agree with twice the tonnes cut to a whole number: 2 ×
        // 0,024 = 0,048 gives 0, as 2 × 18,889 = 37,778 gives 37.
        QTest::newRow("BRKO one inhabitant of C")
            << comma << Cells{{obyvatel, u"1"_s}, {obyvatel_c, u"1"_s}, {obyvatel_p, u"0"_s}}
            << QStringList{u"Množství BRKO je 0,024tun, což je 0m3."_s} << Expected{};
        // A negative group is accepted as long as the groups add up: -20 + 120 = 100. The volume
        // is again cut and not rounded, since 2 × 0,752 = 1,504 gives 1.
        QTest::newRow("BRKO negative group")
            << comma << Cells{{obyvatel, u"100"_s}, {obyvatel_c, u"-20"_s}, {obyvatel_p, u"120"_s}}
            << QStringList{u"Množství BRKO je 0,752tun, což je 1m3."_s} << Expected{};
        // A filled name goes before the line with a colon and a space; the cases without a name
        // expect the bare line.
        QTest::newRow("BRKO with the name's prefix")
            << comma
            << Cells{{obec, u"Dolní Lhota"_s}, {obyvatel, u"1000"_s}, {obyvatel_c, u"600"_s}, {obyvatel_p, u"400"_s}}
            << QStringList{u"Dolní Lhota: Množství BRKO je 18,889tun, což je 37m3."_s} << Expected{};
        // The name is neither trimmed nor treated as empty, so its two blanks stand before the
        // colon in the log line.
        QTest::newRow("BRKO a name of blanks is a name")
            << comma << Cells{{obec, u"  "_s}, {obyvatel, u"1"_s}, {obyvatel_c, u"1"_s}, {obyvatel_p, u"0"_s}}
            << QStringList{u"  : Množství BRKO je 0,024tun, což je 0m3."_s} << Expected{};
        // The groups are left empty here, and the zero population is still the one error reported.
        QTest::newRow("BRKO population 0") << comma << Cells{{obyvatel, u"0"_s}} << QStringList{}
                                           << Expected{{u"obyvatel"_s, zero}};
        // The zero check comes before the groups are read, which is why "abc" in the second cell
        // draws no message of its own. Reading all cells first would add an error.
        QTest::newRow("BRKO zero, groups not read")
            << comma << Cells{{obyvatel, u"0"_s}, {obyvatel_c, u"abc"_s}} << QStringList{}
            << Expected{{u"obyvatel"_s, zero}};
        // The "$" prefix marks a hexadecimal number, so "$0" is read as 0 and gets the message for
        // a zero population, not the one for an invalid number.
        QTest::newRow("BRKO zero in hex") << comma << Cells{{obyvatel, u"$0"_s}} << QStringList{}
                                          << Expected{{u"obyvatel"_s, zero}};
        // 5 + 4 = 9 is not 10. The error is placed at the population column although either group
        // could be the wrong one.
        QTest::newRow("BRKO sum short")
            << comma << Cells{{obyvatel, u"10"_s}, {obyvatel_c, u"5"_s}, {obyvatel_p, u"4"_s}} << QStringList{}
            << Expected{{u"obyvatel"_s, sum}};
        // 2147483647 + 2147483647 = 4294967294, which as a 32-bit signed number is -2, the very
        // population given. The expected error means that the sum has to be compared in a wider
        // type than 32 bits.
        QTest::newRow("BRKO 32-bit sum wraps to population")
            << comma << Cells{{obyvatel, u"-2"_s}, {obyvatel_c, u"2147483647"_s}, {obyvatel_p, u"2147483647"_s}}
            << QStringList{} << Expected{{u"obyvatel"_s, sum}};
        // The population reads well and the groups are next, so the error names the group's column
        // and quotes the text as typed.
        QTest::newRow("BRKO letters in c")
            << comma << Cells{{obyvatel, u"1000"_s}, {obyvatel_c, u"abc"_s}, {obyvatel_p, u"400"_s}}
            << QStringList{} << Expected{{u"obyvatel_c"_s, u"„abc“ není platné celé číslo."_s}};
        // A blank after the number is refused with a reason of its own, and the quoted text keeps
        // it. Blanks in front are accepted, as the transport case with "  $10" further down
        // expects.
        QTest::newRow("BRKO trailing space in p")
            << comma << Cells{{obyvatel, u"1000"_s}, {obyvatel_c, u"600"_s}, {obyvatel_p, u"400 "_s}}
            << QStringList{} << Expected{{u"obyvatel_p"_s, u"„400 “ není platné celé číslo: na konci je mezera."_s}};
        // Text that would do as a decimal gets a hint after the general message: a whole number
        // belongs here. Plain letters, as in "abc", get the general message alone.
        QTest::newRow("BRKO decimal population")
            << comma << Cells{{obyvatel, u"12,5"_s}} << QStringList{}
            << Expected{{u"obyvatel"_s, u"„12,5“ není platné celé číslo: zde patří celé číslo bez desetinné části."_s}};
        // A blank between digits is not taken as a thousands separator, in whole numbers here and
        // in decimals in the next case.
        QTest::newRow("BRKO digits in groups")
            << comma << Cells{{obyvatel, u"1 250"_s}} << QStringList{}
            << Expected{{u"obyvatel"_s, u"„1 250“ není platné celé číslo: číslice se nepíší s mezerami."_s}};
        QTest::newRow("BRO digits in groups")
            << comma << Cells{{drevni_hmota_t, u"12 345,5"_s}} << QStringList{}
            << Expected{{u"drevni_hmota_t"_s, u"„12 345,5“ není platné číslo: číslice se nepíší s mezerami."_s}};
        // 2147483648 is one above the largest 32-bit signed value, so this is the first positive
        // number to be refused for its range.
        QTest::newRow("BRKO population out of range")
            << comma << Cells{{obyvatel, u"2147483648"_s}} << QStringList{}
            << Expected{{u"obyvatel"_s, u"„2147483648“ není platné celé číslo: celé číslo musí ležet mezi -2147483648 a 2147483647."_s}};
        // "$10" is 16 as a whole number, and 10 + 6 = 16 satisfies the sum check. The population
        // is then read once more as a decimal, where the hexadecimal form is not valid, so the
        // message speaks of a number and not of a whole number.
        QTest::newRow("BRKO hex population taken, then refused as a decimal")
            << comma << Cells{{obyvatel, u"$10"_s}, {obyvatel_c, u"10"_s}, {obyvatel_p, u"6"_s}} << QStringList{}
            << Expected{{u"obyvatel"_s, u"„$10“ není platné číslo."_s}};
        // Under the point the printed line carries a point too, with no grouping of digits. 10000
        // + 2345 = 12345 passes the sum check, and 2 × 270.017 = 540.034 is cut to 540.
        QTest::newRow("BRKO under the decimal point")
            << point << Cells{{obyvatel, u"12345"_s}, {obyvatel_c, u"10000"_s}, {obyvatel_p, u"2345"_s}}
            << QStringList{u"Množství BRKO je 270.017tun, což je 540m3."_s} << Expected{};

        // BRO
        QTest::newRow("BRO gardens 2 ha at 10") << comma << Cells{{zahrady_ha, u"2"_s}, {zahrady_t_ha, u"10"_s}}
                                                << QStringList{u"Množství BRO je: 20 tun."_s} << Expected{};
        // A typed 0 is input and not an empty cell: the module runs and logs a line with 0 tonnes.
        // The yield beside it is empty and raises no error.
        QTest::newRow("BRO all 0") << comma << Cells{{zahrady_ha, u"0"_s}} << QStringList{u"Množství BRO je: 0 tun."_s}
                                   << Expected{};
        // The sum uses every kind of term: 1,5 × 8 = 12 and 0,75 × 12,5 = 9,375 from the areas,
        // plus the masses 3 + 0,2 + 1, together 25,575.
        const Cells commas{{zahrady_ha, u"1,5"_s}, {zahrady_t_ha, u"8"_s}, {parky_ha, u"0,75"_s},
                           {parky_t_ha, u"12,5"_s}, {drevni_hmota_t, u"3"_s}, {verejna_zelen_t, u"0,2"_s},
                           {ostatni_hmota_t, u"1"_s}};
        QTest::newRow("BRO decimal commas") << comma << commas << QStringList{u"Množství BRO je: 25,575 tun."_s}
                                            << Expected{};
        // The same cells with each comma turned into a point. The loop binds by reference, so it
        // changes this copy, while the original stays as it is for the cases that need commas.
        Cells points = commas;
        for (auto &[c, t] : points)
            t.replace(u',', u'.');
        QTest::newRow("BRO decimal points") << point << points << QStringList{u"Množství BRO je: 25.575 tun."_s}
                                            << Expected{};
        // Two further cells hold commas as well, yet one error is expected: reading stops at the
        // first cell that fails.
        QTest::newRow("BRO a comma under the decimal point")
            << point << commas << QStringList{}
            << Expected{{u"zahrady_ha"_s, u"„1,5“ není platné číslo: desetinným oddělovačem je v této tabulce „.“."_s}};
        // The product has more digits than the line shows. The amount is printed with 15
        // significant digits, and a change in how the product is stored or rounded would show up
        // in the last of them.
        QTest::newRow("BRO printed from the stored double")
            << comma << Cells{{zahrady_ha, u"18,75897"_s}, {zahrady_t_ha, u"13,41742355"_s}}
            << QStringList{u"Množství BRO je: 251,697045851743 tun."_s} << Expected{};
        // 0,0001 × 0,5 = 0,00005. A value this small is printed with an exponent in the log line,
        // while the report's grouped form shows such a value as 0,00.
        QTest::newRow("BRO below the plain range")
            << comma << Cells{{zahrady_ha, u"0,0001"_s}, {zahrady_t_ha, u"0,5"_s}}
            << QStringList{u"Množství BRO je: 5E-5 tun."_s} << Expected{};
        // 1E15 is where the log line changes to exponent form; the grouped form of the report
        // still writes this value out in full.
        QTest::newRow("BRO wood at the plain limit") << comma << Cells{{drevni_hmota_t, u"1000000000000000"_s}}
                                                     << QStringList{u"Množství BRO je: 1E15 tun."_s} << Expected{};
        // The areas and masses not used above: 2 × 20 + 3 × 10 + 4 × 5 + 1,5 × 8 + 0,5 = 40 + 30 +
        // 20 + 12 + 0,5 = 102,5.
        QTest::newRow("BRO every row and mass")
            << comma
            << Cells{{hriste_ha, u"2"_s}, {hriste_t_ha, u"20"_s}, {louky_ha, u"3"_s}, {louky_t_ha, u"10"_s},
                     {pastviny_ha, u"4"_s}, {pastviny_t_ha, u"5"_s}, {ostatni_plochy_ha, u"1,5"_s},
                     {ostatni_plochy_t_ha, u"8"_s}, {verejna_zelen_t, u"0,5"_s}}
            << QStringList{u"Množství BRO je: 102,5 tun."_s} << Expected{};
        // Negative areas and masses enter the sum with their sign: -2 × 12 - 0,5 + 30 = 5,5.
        // Computing a row does not refuse them; the plausibility check is what remarks on them.
        QTest::newRow("BRO negative values")
            << comma
            << Cells{{parky_ha, u"-2"_s}, {parky_t_ha, u"12"_s}, {ostatni_hmota_t, u"-0,5"_s}, {drevni_hmota_t, u"30"_s}}
            << QStringList{u"Množství BRO je: 5,5 tun."_s} << Expected{};
        // The mirror of the comma case above: a separator of the wrong kind is refused with a hint
        // and not silently read as the other one.
        QTest::newRow("BRO decimal point under a decimal comma")
            << comma << Cells{{parky_ha, u"2"_s}, {parky_t_ha, u"12.5"_s}} << QStringList{}
            << Expected{{u"parky_t_ha"_s, u"„12.5“ není platné číslo: desetinným oddělovačem je v této tabulce „,“."_s}};
        // Both cells are bad, and the mass is the one reported. The order in which fields are read
        // therefore decides which error the user sees, and rearranging the reads would change it.
        QTest::newRow("BRO the first bad field in the window's order")
            << comma << Cells{{ostatni_plochy_ha, u"x"_s}, {ostatni_hmota_t, u"y"_s}} << QStringList{}
            << Expected{{u"ostatni_hmota_t"_s, u"„y“ není platné číslo."_s}};
        // The sum of 2E308 lies above the largest double, about 1,8E308, though each mass fits by
        // itself. The error has to be tied to a cell, and here it is the first of the two masses.
        QTest::newRow("BRO beyond the double range")
            << comma << Cells{{drevni_hmota_t, u"1E308"_s}, {verejna_zelen_t, u"1E308"_s}} << QStringList{}
            << Expected{{u"drevni_hmota_t"_s, u"Výsledek je příliš velký (přetečení rozsahu čísel)."_s}};

        // Containers and bins
        const QString containers = u"Počet kontejnerů za dané období bude: "_s;
        const QString bins = u"Počet sběrných nádob za dané období bude: "_s;
        // The divisor is pickups × 0,35 × volume: 12 × 0,35 × 14 = 58,8. 100 / 58,8 = 1,70 is
        // rounded up to 2 containers.
        QTest::newRow("containers 14 m3, 12, 100 t")
            << comma << Cells{{kontejner_m3, u"14"_s}, {kontejner_svozu, u"12"_s}, {kontejner_t, u"100"_s}}
            << QStringList{containers + u"2"_s} << Expected{};
        // Empty volume and pickups give the same 2 as 14 and 12 typed out in the case above. Blank
        // thus means a default here, while a typed 0 leads to the division errors below.
        QTest::newRow("containers, the list's first items when empty") << comma << Cells{{kontejner_t, u"100"_s}}
                                                                       << QStringList{containers + u"2"_s} << Expected{};
        // On paper 58,8 / 58,8 is exactly 1, but the divisions done one after another end a trace
        // above it, and rounding up makes 2. The expected count depends on the order and precision
        // of the operations, so neither can be rearranged freely.
        QTest::newRow("containers 58,8 t lies just above 1")
            << comma << Cells{{kontejner_t, u"58,8"_s}} << QStringList{containers + u"2"_s} << Expected{};
        // 3 × 58,8 = 176,4, and this time the computed quotient does not exceed the whole number,
        // so rounding up leaves 3. Together with the case before it, this guards against a
        // tolerance being added to the rounding.
        QTest::newRow("containers 176,4 t is exactly 3")
            << comma << Cells{{kontejner_t, u"176,4"_s}} << QStringList{containers + u"3"_s} << Expected{};
        // 24 × 0,35 × 18 = 151,2, the amount given, so one container is exactly enough.
        QTest::newRow("containers own volume 18, own pickups 24")
            << comma << Cells{{kontejner_m3, u"18"_s}, {kontejner_svozu, u"24"_s}, {kontejner_t, u"151,2"_s}}
            << QStringList{containers + u"1"_s} << Expected{};
        // For bins the divisor is 52 × 0,3 × 120 / 1000 = 1,872 tonnes per bin. 10 / 1,872 = 5,34
        // is rounded up to 6.
        QTest::newRow("bins 120 l, 52, 10 t")
            << comma << Cells{{nadoba_l, u"120"_s}, {nadoba_svozu, u"52"_s}, {nadoba_t, u"10"_s}}
            << QStringList{bins + u"6"_s} << Expected{};
        // 13,104 is 7 × 1,872, yet 8 is expected: the computed quotient lies just above 7. The
        // next case, at 1 × 1,872, stays at 1.
        QTest::newRow("bins 13,104 t") << comma << Cells{{nadoba_t, u"13,104"_s}} << QStringList{bins + u"8"_s}
                                       << Expected{};
        QTest::newRow("bins 1,872 t is exactly 1") << comma << Cells{{nadoba_t, u"1,872"_s}}
                                                   << QStringList{bins + u"1"_s} << Expected{};
        // Rounding up goes towards positive infinity and not away from zero: -5,34 becomes -5.
        QTest::newRow("bins negative amount") << comma << Cells{{nadoba_t, u"-10"_s}} << QStringList{bins + u"-5"_s}
                                              << Expected{};
        // A typed 0 still produces a line with the count 0, in contrast to an empty amount, which
        // logs nothing for the bins.
        QTest::newRow("bins 0 t") << comma << Cells{{nadoba_t, u"0"_s}} << QStringList{bins + u"0"_s} << Expected{};
        // The order of the log lines is fixed by the engine. Even with the bins' amount listed
        // first here, the containers' line comes first.
        QTest::newRow("containers before bins")
            << comma << Cells{{nadoba_t, u"10"_s}, {kontejner_t, u"100"_s}}
            << QStringList{containers + u"2"_s, bins + u"6"_s} << Expected{};
        // The amount is valid and the divisor is zero, so the error is placed at the cell that
        // makes it zero, not at the amount.
        QTest::newRow("containers, zero pickups")
            << comma << Cells{{kontejner_svozu, u"0"_s}, {kontejner_t, u"100"_s}} << QStringList{}
            << Expected{{u"kontejner_svozu"_s, byZero}};
        // The bins have the same rule, here with the volume as the zero divisor.
        QTest::newRow("bins, zero volume") << comma << Cells{{nadoba_l, u"0"_s}, {nadoba_t, u"10"_s}} << QStringList{}
                                           << Expected{{u"nadoba_l"_s, byZero}};
        // 0 divided by 0 is an invalid operation and not a division by zero, so it has a different
        // message, though the same cell is named.
        QTest::newRow("containers, 0 t with zero pickups")
            << comma << Cells{{kontejner_svozu, u"0"_s}, {kontejner_t, u"0"_s}} << QStringList{}
            << Expected{{u"kontejner_svozu"_s, u"Neplatná početní operace (například nula dělená nulou)."_s}};
        QTest::newRow("containers, own pickups not a number")
            << comma << Cells{{kontejner_svozu, u"12.5"_s}, {kontejner_t, u"100"_s}} << QStringList{}
            << Expected{{u"kontejner_svozu"_s, u"„12.5“ není platné číslo: desetinným oddělovačem je v této tabulce „,“."_s}};
        // The two counts fail separately: the bad bins' amount costs the bins' line, and the
        // containers' line is still logged.
        QTest::newRow("bins, amount not a number, containers still counted")
            << comma << Cells{{kontejner_t, u"100"_s}, {nadoba_t, u"10 t"_s}} << QStringList{containers + u"2"_s}
            << Expected{{u"nadoba_t"_s, u"„10 t“ není platné číslo."_s}};

        // Costs
        const QString vessels = u"Ekonomická rozvaha nákladů na sběrné nádoby je: "_s;
        const QString transport = u"Ekonomická rozvaha nákladů na dopravu je: "_s;
        // 10 × 500 + 2 × 20000 = 45000. Both kinds of vessel go into one line, which ends with a
        // full stop.
        QTest::newRow("vessels")
            << comma
            << Cells{{nadoby_ks, u"10"_s}, {cena_nadoby_kc, u"500"_s}, {kontejnery_ks, u"2"_s},
                     {cena_kontejneru_kc, u"20000"_s}}
            << QStringList{vessels + u"45000."_s} << Expected{};
        QTest::newRow("transport") << comma << Cells{{km, u"100"_s}, {cena_km_kc, u"25"_s}}
                                   << QStringList{transport + u"2500."_s} << Expected{};
        // 50000 × 50000 = 2500000000 exceeds 2147483647. The factors are read as 32-bit numbers,
        // but the product has to be formed in a wider type.
        QTest::newRow("vessels beyond 32 bits")
            << comma << Cells{{nadoby_ks, u"50000"_s}, {cena_nadoby_kc, u"50000"_s}}
            << QStringList{vessels + u"2500000000."_s} << Expected{};
        // "  $10" is 16 and "x2" is 2, giving 32. Whole numbers may have blanks in front and may
        // be written in hexadecimal with either prefix.
        QTest::newRow("transport, hex and leading spaces") << comma << Cells{{km, u"  $10"_s}, {cena_km_kc, u"x2"_s}}
                                                           << QStringList{transport + u"32."_s} << Expected{};
        // -10 × 500 + 2 × -3 = -5006, so negative counts and prices are computed as they are. The
        // vessels' line comes before the transport line although the transport cells are listed
        // first.
        QTest::newRow("vessels and transport in one row")
            << comma << Cells{{km, u"100"_s}, {cena_km_kc, u"25"_s}, {nadoby_ks, u"-10"_s}, {cena_nadoby_kc, u"500"_s},
                              {kontejnery_ks, u"2"_s}, {cena_kontejneru_kc, u"-3"_s}}
            << QStringList{vessels + u"-5006."_s, transport + u"2500."_s} << Expected{};
        // Prices are whole numbers, so even the table's own decimal separator is refused here.
        QTest::newRow("a decimal comma price")
            << comma << Cells{{nadoby_ks, u"10"_s}, {cena_nadoby_kc, u"12,5"_s}} << QStringList{}
            << Expected{{u"cena_nadoby_kc"_s, u"„12,5“ není platné celé číslo: zde patří celé číslo bez desetinné části."_s}};
        // A distance out of range stops the transport alone. The container cells are empty and add
        // nothing to 1 × 1 = 1.
        QTest::newRow("transport beyond 32 bits, vessels still priced")
            << comma << Cells{{km, u"2147483648"_s}, {nadoby_ks, u"1"_s}, {cena_nadoby_kc, u"1"_s}}
            << QStringList{vessels + u"1."_s}
            << Expected{{u"km"_s, u"„2147483648“ není platné celé číslo: celé číslo musí ležet mezi -2147483648 a 2147483647."_s}};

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
        // The link takes the amount under either separator: 25.575 / 58.8 = 0.43 is rounded up to
        // 1.
        QTest::newRow("a link under the decimal point")
            << point << (Cells(points) << std::pair{kontejner_t, u"BRO"_s})
            << QStringList{u"Množství BRO je: 25.575 tun."_s, containers + u"1"_s} << Expected{};
        // With no population cell filled, the BRKO module yields no amount to take. The link is
        // then an error at the cell holding the word, and it is not read as 0.
        QTest::newRow("BRKO link without BRKO") << comma << Cells{{kontejner_t, u"BRKO"_s}} << QStringList{}
                                                << Expected{{u"kontejner_t"_s, linkError(u"BRKO"_s, u"BRKO"_s)}};
        // Two errors are expected, first the cause and then the consequence: the BRO field that
        // failed, and the bins' cell that relied on its result.
        QTest::newRow("BRO link after a failed BRO")
            << comma << Cells{{zahrady_ha, u"x"_s}, {nadoba_t, u"BRO"_s}} << QStringList{}
            << Expected{{u"zahrady_ha"_s, u"„x“ není platné číslo."_s},
                        {u"nadoba_t"_s, linkError(u"BRO"_s, u"BRO"_s)}};
        // The count is missing because the row has no bins' amount. The vessels' line is dropped
        // although the price is valid.
        QTest::newRow("count link without bins")
            << comma << Cells{{nadoby_ks, u"vypocet"_s}, {cena_nadoby_kc, u"500"_s}} << QStringList{}
            << Expected{{u"nadoby_ks"_s, linkError(u"vypocet"_s, u"počtu nádob"_s)}};
        // The word is a link in an amount cell. In the population cell it is ordinary text and
        // gets the usual message for a bad whole number.
        QTest::newRow("a link word where no link is") << comma << Cells{{obyvatel, u"BRKO"_s}} << QStringList{}
                                                      << Expected{{u"obyvatel"_s, u"„BRKO“ není platné celé číslo."_s}};

        // A failed module leaves the others running.
        QTest::newRow("BRKO fails, BRO and transport still run")
            << comma
            << Cells{{obec, u"Horní Ves"_s}, {obyvatel, u"0"_s}, {zahrady_ha, u"2"_s}, {zahrady_t_ha, u"10"_s},
                     {km, u"100"_s}, {cena_km_kc, u"25"_s}}
            << QStringList{u"Horní Ves: Množství BRO je: 20 tun."_s, u"Horní Ves: "_s + transport + u"2500."_s}
            << Expected{{u"obyvatel"_s, zero}};
    }

    // Computes the one row without a Batch, so nothing about headers, scenarios or repeated codes
    // plays a part. Lines are compared before errors, and a failed comparison ends the run for
    // that case.
    void rowGivesTheWindowsLines()
    {
        QFETCH(QChar, separator);
        QFETCH(Cells, cells);
        QFETCH(QStringList, lines);
        QFETCH(Expected, errors);

        const RowResult result = computeRow(rowOf(cells), separator);
        QCOMPARE(result.lines, lines);
        QCOMPARE(errorsOf(result), errors);
        // Every problem has to point back to its row and carry the cell's text unaltered, blanks
        // included, since that is what the user searches for in the table.
        for (const Problem &p : result.problems) {
            QCOMPARE(p.row, 2);
            // The cell's text as the table holds it.
            for (const auto &[column, text] : cells)
                if (columnId(column) == p.column)
                    QCOMPARE(p.cell, text);
        }
    }

    // One row that fills every module, to check that each result lands in its own slot of the
    // figures and that the waste advice is given along with them.
    void figuresOfARow()
    {
        // The counts follow from the divisors above: 100 / 58,8 gives 2 containers and 10 / 1,872
        // gives 6 bins. The costs are 10 × 500 = 5000 and 100 × 25 = 2500. The typed count of 10
        // is used for the price, not the 6 computed in the same row.
        const RowResult r = computeRow(rowOf({{obyvatel, u"1000"_s}, {obyvatel_c, u"600"_s}, {obyvatel_p, u"400"_s},
                                              {zahrady_ha, u"2"_s}, {zahrady_t_ha, u"10"_s}, {kontejner_t, u"100"_s},
                                              {nadoba_t, u"10"_s}, {nadoby_ks, u"10"_s}, {cena_nadoby_kc, u"500"_s},
                                              {km, u"100"_s}, {cena_km_kc, u"25"_s}, {druh_bioodpadu, u"dřevní"_s}}),
                                       u',');
        // Figures without a value print as "-", so a result that is missing or has slipped into
        // another slot shows in the comparison.
        QStringList printed;
        for (const auto &f : r.figures)
            printed << (f ? floatToStr(*f, u',') : u"-"_s);
        // Form2's five values, then the BRO total, the counts and the costs.
        QCOMPARE(printed, (QStringList{u"143,84"_s, u"143,84"_s, u"18,889"_s, u"13,222"_s, u"37"_s, u"20"_s, u"2"_s,
                                       u"6"_s, u"5000"_s, u"2500"_s}));
        // The list completes a typed beginning, case ignored.
        QVERIFY(r.advice);
        // The kind was typed as "dřevní" and has to be completed before the advice can be found;
        // the four texts are compared in their fixed order.
        QCOMPARE(*r.advice, (std::array<QString, adviceCount>{u"Podle potřeby, na zavolání"_s,
                                                              u"14 nebo 18 m3 VOK"_s, u"není"_s,
                                                              u"nosiče kontejnerů"_s}));
        QVERIFY(r.problems.isEmpty());
    }

    // A word that matches no entry of the list gives no advice at all and one problem at its own
    // column. The row has no other input, so that problem is the only one.
    void adviceOutsideTheList()
    {
        const RowResult r = computeRow(rowOf({{druh_bioodpadu, u"Listí"_s}}), u',');
        QVERIFY(!r.advice);
        QCOMPARE(r.problems.size(), 1);
        QCOMPARE(r.problems[0].column, u"druh_bioodpadu"_s);
    }

    void theWindowsValuesStayAsTheyWere()
    {
        // Resets the shared values first, so that the checks below do not depend on which tests
        // ran earlier in this process.
        kel::brko::moduleValues = {};
        computeRow(rowOf({{obyvatel, u"1000"_s}, {obyvatel_c, u"600"_s}, {obyvatel_p, u"400"_s}}), u',');
        // The row has computed a line and an amount of its own, so values still at their initial
        // state show that the engine kept its results out of the shared ones.
        QCOMPARE(kel::brko::moduleValues.brkoResultLine, kel::brko::initialResultLine);
        QCOMPARE(kel::brko::moduleValues.bioTons, 0.0L);
    }

    void twoThreadsComputeAsOne()
    {
        // Each thread computes its own municipality under its own decimal
        // separator, over and over, while the process's separator is a
        // third one: every row must still give its own lines and figures.
        kel::setDecimalSeparator(u'#');
        // One thread's work: its cells, its separator and the results expected under it. The
        // figure is kept as text printed with that separator.
        struct Case {
            Cells cells;
            QChar separator;
            QStringList lines;
            QString bio;
        };
        // The two cases differ in every result, so a value leaking from one thread to the other
        // shows. The first has 18,889 / 1,872 = 10,09, giving 11 bins; the second has 25 / 1,872 =
        // 13,35, giving 14.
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
        // One counter per thread, each written by its own thread alone and read after both have
        // been joined, so no lock is needed. The threads count mismatches, and the QCOMPARE below
        // is left to the test's own thread.
        std::array<int, 2> wrong{};
        std::array<std::thread, 2> threads;
        // The index is captured by value because the loop goes on while the thread runs; the
        // arrays are captured by reference and outlive the threads, which are joined in this
        // function.
        for (std::size_t i = 0; i < cases.size(); ++i)
            threads[i] = std::thread([&, i] {
                const Case &c = cases[i];
                // Each thread builds one engine with its own separator and uses it for all rounds,
                // so state left over from an earlier row would show up too.
                const RowEngine engine(c.separator);
                const InputRow row = rowOf(c.cells);
                for (int r = 0; r < rounds; ++r) {
                    const RowResult result = engine.compute(row);
                    // The order of the conditions matters: the figure is dereferenced only after
                    // the lines have matched and no problem was found, which means the amount has
                    // been computed.
                    if (result.lines != c.lines || !result.problems.isEmpty()
                        || kel::floatToStr(*result.figures[brkoBioT], c.separator) != c.bio)
                        ++wrong[i];
                }
            });
        for (std::thread &t : threads)
            t.join();
        // Puts the process-wide separator back to the comma, after the join and before the
        // comparisons, because a failed QCOMPARE returns from the test at once.
        kel::setDecimalSeparator(u',');
        QCOMPARE(wrong, (std::array<int, 2>{0, 0}));
        // And the windows' own values were never touched.
        QCOMPARE(kel::brko::moduleValues.brkoResultLine, kel::brko::initialResultLine);
    }

    // Every figure column of the report is read down: its unit's decimals,
    // groups of three with a no-break space, "−" before a negative value.
    void groupedFigures_data()
    {
        // The unit decides the number of decimals: two for tonnes and rates, none for crowns,
        // cubic metres and pieces. The flag asks for a "+" before a positive value, as a
        // difference needs.
        QTest::addColumn<kel::Extended>("value");
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("signedDifference");
        QTest::addColumn<QString>("text");
        // The expected texts are typed with ordinary spaces and turned into no-break ones here, so
        // a plain space in the function's output would fail the comparison.
        const auto nb = [](const char *t) { return QString::fromUtf8(t).replace(u' ', QChar(0x00A0)); };
        QTest::newRow("crowns") << kel::Extended(27210550) << int(Unit::Crowns) << false << nb("27 210 550");
        QTest::newRow("tonnes to two places") << 12252.4488L << int(Unit::Tonnes) << false << nb("12 252,45");
        // The minus is the typographic sign and not the hyphen that floatToStr writes, which is
        // why the same difference is expected in two spellings in the region tests.
        QTest::newRow("a negative total") << kel::Extended(-10364) << int(Unit::Tonnes) << false << nb("−10 364,00");
        QTest::newRow("a difference up") << 96.2688L << int(Unit::Tonnes) << true << nb("+96,27");
        QTest::newRow("no difference") << kel::Extended(0) << int(Unit::Tonnes) << true << nb("0,00");
        // Rounding is half away from zero: 0,005 becomes 0,01, where rounding half to even would
        // give 0,00.
        QTest::newRow("half away from zero") << 0.005L << int(Unit::Tonnes) << false << nb("0,01");
        // 999,995 rounds to 1000,00, so the grouping has to be applied after the rounding; done
        // before it, the separator would be missing.
        QTest::newRow("a carry into a new group") << 999.995L << int(Unit::Tonnes) << false << nb("1 000,00");
        // -0,004 rounds to zero at two places, and the sign has to be decided from the rounded
        // value, or "−0,00" would appear. No plus is set either, although a signed difference is
        // asked for.
        QTest::newRow("a small negative is no minus") << -0.004L << int(Unit::Tonnes) << true << nb("0,00");
        QTest::newRow("the plain limit") << 1E15L << int(Unit::Crowns) << false << nb("1 000 000 000 000 000");
        QTest::newRow("below the plain range") << 5E-5L << int(Unit::Tonnes) << false << nb("0,00");
        QTest::newRow("a rate") << 150.2999L << int(Unit::KgPerInhabitant) << false << nb("150,30");
        QTest::newRow("whole cubic metres") << kel::Extended(1234) << int(Unit::CubicMetres) << false << nb("1 234");
        QTest::newRow("a count below a thousand") << kel::Extended(-5) << int(Unit::Pieces) << true << nb("−5");
    }
    void groupedFigures()
    {
        QFETCH(kel::Extended, value);
        QFETCH(int, unit);
        QFETCH(bool, signedDifference);
        QFETCH(QString, text);
        QCOMPARE(groupedFigure(value, Unit(unit), signedDifference), text);
    }

    // The titles are user-visible text, compared exactly, units in brackets included.
    void oneVocabulary()
    {
        // The windows' words: the log line's BRKO is the biodegradable part.
        QCOMPARE(figureTitle(brkoCelkemT), u"Odpad celkem [t]"_s);
        QCOMPARE(figureTitle(brkoKgNaObyvatele), u"Odpad na obyvatele [kg/obyv./rok]"_s);
        QCOMPARE(figureTitle(brkoBioT), u"BRKO [t]"_s);
        QCOMPARE(figureTitle(brkoVyteznostT), u"BRKO po výtěžnosti [t]"_s);
        QCOMPARE(figureTitle(broCelkemT), u"BRO [t]"_s);
        QCOMPARE(figureTitle(nakladyDopravaKc), u"Náklady na dopravu [Kč]"_s);
        QCOMPARE(columnTitle(zahrady_t_ha), u"Výtěžnost zahrad [t/ha/rok]"_s);
        // The loop covers every column title. The first letter of the banned word is left out of
        // the search, so it is found whether it begins with a capital or a small letter.
        for (int c = 0; c < columnCount; ++c)
            QVERIFY2(!columnTitle(c).contains(u"ýnosnost"_s), qPrintable(columnTitle(c)));
    }

    void regionAgainstTheDefault_data() { ledgerBudgets(); }
    // The whole path in one run: the fixture is read, its rows are computed and entered in the
    // ledger, and the summary compares each scenario with the default. Each budget has to give the
    // same figures, notes and order.
    void regionAgainstTheDefault()
    {
        QFETCH(qsizetype, budget);
        const RunReport r = region(u"výchozí"_s, std::size_t(budget));
        const Summary &s = r.summary;
        QVERIFY(s.baselineFound);
        QCOMPARE(s.baseline, u"výchozí"_s);
        QCOMPARE(s.scenarios.size(), std::size_t(3));
        // The scenarios keep their order in the table, so the indices 0, 1 and 2 stand for the
        // default, A and B whichever of them is the baseline.
        const ScenarioSummary &base = s.scenarios[0], &a = s.scenarios[1], &b = s.scenarios[2];
        // The first spelling names the scenario; the others join it.
        QCOMPARE(a.scenario, u"varianta A"_s);
        QCOMPARE(b.scenario, u"varianta B"_s);
        QVERIFY(base.isBaseline);

        // 143,84 + 1685,987 + 0,13 + 823 + 143,84 over five rows; the rate
        // is 2796,797 t × 1000 / 19 346 inhabitants, not a sum of rates.
        QCOMPARE(figureOf(base, brkoCelkemT), u"2796,797"_s);
        // The count says how many rows supplied the figure, which differs from figure to figure:
        // five rows have a waste total, and one row has BRO.
        QCOMPARE(base.figures[brkoCelkemT].count, 5);
        QCOMPARE(figureOf(base, brkoKgNaObyvatele), u"144,567197353458"_s);
        QCOMPARE(base.figures[brkoKgNaObyvatele].valueText, u"144,57"_s);
        QCOMPARE(base.figures[brkoKgNaObyvatele].count, 5);
        QCOMPARE(figureOf(base, broCelkemT), u"20"_s);
        QCOMPARE(base.figures[broCelkemT].count, 1);
        QCOMPARE(base.rowsText, u"Řádků v součtu: 5 z 5"_s);

        // Variant A: Rudolec's row fails and computes nothing, so it is no
        // row of the sum, and no pair.
        QCOMPARE(a.rowsSummed, 3);
        QCOMPARE(a.tableRows, 4);
        QCOMPARE(a.rowsText, u"Řádků v součtu: 3 z 4"_s);
        // Idle rows are given by their number in the table. Row 9 is the failed one, which
        // explains the 3 of 4 above.
        QCOMPARE(a.idleRows, QList<qint64>{9});
        QCOMPARE(a.pairs, 3);
        QCOMPARE(a.pairsText, u"Párů s „výchozí“: 3"_s);
        // Rudolec is in the table under variant A, but its row computed nothing, so it counts as
        // present in the baseline alone, just like Osová, which variant A does not have.
        QCOMPARE(a.onlyInBaseline, (QStringList{u"Rudolec"_s, u"Osová"_s}));
        QVERIFY(a.onlyHere.isEmpty());
        QCOMPARE(a.notes.first(), u"2 obce jen ve výchozím: Rudolec, Osová"_s);
        // 147,3 + 1685,987 + 658,4 against 143,84 + 1685,987 + 823 of the
        // same three municipalities.
        QCOMPARE(figureOf(a, brkoCelkemT), u"2491,687"_s);
        // The difference is taken against the baseline's paired municipalities, 2652,827, and not
        // against its full sum of 2796,797. Otherwise the two unpaired municipalities would appear
        // as savings.
        QCOMPARE(floatToStr(*a.figures[brkoCelkemT].pairedBaseline, u','), u"2652,827"_s);
        QCOMPARE(differenceOf(a, brkoCelkemT), u"-161,14"_s);
        QCOMPARE(a.figures[brkoCelkemT].differenceText, u"−161,14"_s);
        QCOMPARE(a.figures[brkoCelkemT].pairs, 3);
        // 17,469 + 270,017 + 41,479 against 18,889 + 270,017 + 51,848.
        QCOMPARE(differenceOf(a, brkoBioT), u"-11,789"_s);
        // 2491,687 × 1000 / 17 345 minus 2652,827 × 1000 / 18 345.
        QCOMPARE(figureOf(a, brkoKgNaObyvatele), u"143,654482559816"_s);
        QCOMPARE(differenceOf(a, brkoKgNaObyvatele), u"-0,953148947407168"_s);
        QCOMPARE(a.figures[brkoKgNaObyvatele].differenceText, u"−0,95"_s);
        // Netín alone has gardens and transport on both sides.
        QCOMPARE(differenceOf(a, broCelkemT), u"0"_s);
        QCOMPARE(a.figures[broCelkemT].pairs, 1);
        // A figure's pairs can be fewer than the scenario's: three municipalities pair, but the
        // costs of transport are compared in one.
        QCOMPARE(differenceOf(a, nakladyDopravaKc), u"-500"_s);

        // Variant B: Osová pairs by its name, Netín by its code; BRO is
        // Osová's in B and Netín's in the default, so no pair holds it.
        QCOMPARE(b.pairs, 2);
        QCOMPARE(b.notes.first(), u"3 obce jen ve výchozím: Sázava, Rudolec, Radostín"_s);
        QCOMPARE(differenceOf(b, brkoCelkemT), u"0"_s);
        // No pair holds BRO on both sides, so the difference is missing and not 0. The scenario's
        // own sum of 20 is still given two lines below.
        QCOMPARE(differenceOf(b, broCelkemT), u"-"_s);
        QCOMPARE(b.figures[broCelkemT].pairs, 0);
        QCOMPARE(figureOf(b, broCelkemT), u"20"_s);

        // One difference row per pair, in the scenario's row order.
        QStringList rows;
        // 3 + 2 rows are expected, one per pair. For Radostín, 658,4 - 823 = -164,6.
        for (const DifferenceRow &d : s.differences)
            rows << d.scenario + u'/' + d.name + u'/'
                        + (d.differences[brkoCelkemT] ? floatToStr(*d.differences[brkoCelkemT], u',') : u"-"_s);
        QCOMPARE(rows, (QStringList{u"varianta A/Netín/3,46"_s, u"varianta A/Sázava/0"_s, u"varianta A/Radostín/-164,6"_s,
                                    u"varianta B/Osová/0"_s, u"varianta B/Netín/0"_s}));

        // The notes go to the checks as well, naming their scenario.
        QStringList checks;
        // A check repeats the note with the scenario's name in front and a full stop at the end,
        // because the list of checks mixes the scenarios.
        for (const Problem &p : s.checks)
            checks << p.message;
        QVERIFY2(checks.contains(u"Scénář „varianta A“: 2 obce jen ve výchozím: Rudolec, Osová."_s), qPrintable(checks.join(u'\n')));
        QVERIFY(checks.contains(u"Scénář „varianta A“: Řádky bez jediného výsledku, mimo součty: 9."_s));
        QVERIFY(checks.contains(u"Scénář „varianta B“: 3 obce jen ve výchozím: Sázava, Rudolec, Radostín."_s));
    }

    void regionAgainstAChosenBaseline_data() { ledgerBudgets(); }
    // The same table with variant A as the baseline. The default becomes an ordinary scenario, and
    // its differences change sign against the test above.
    void regionAgainstAChosenBaseline()
    {
        // Named as the planner types it: case and spaces aside.
        QFETCH(qsizetype, budget);
        // The leading space and the small "a" differ from the spelling in the table; the summary
        // reports the baseline under the name the table gave it first.
        const RunReport r = region(u" Varianta a"_s, std::size_t(budget));
        const Summary &s = r.summary;
        QCOMPARE(s.baseline, u"varianta A"_s);
        const ScenarioSummary &base = s.scenarios[0], &a = s.scenarios[1], &b = s.scenarios[2];
        QVERIFY(a.isBaseline);
        QVERIFY(!base.isBaseline);
        // Pairing is symmetric: the same three municipalities pair as when the default was the
        // baseline. Rudolec and Osová now stand on the compared side and are noted there.
        QCOMPARE(base.pairs, 3);
        QCOMPARE(base.pairsText, u"Párů s „varianta A“: 3"_s);
        QCOMPARE(base.notes, (QStringList{u"2 obce jen ve výchozím: Rudolec, Osová"_s}));
        QCOMPARE(differenceOf(base, brkoCelkemT), u"161,14"_s);
        QCOMPARE(base.figures[brkoCelkemT].differenceText, u"+161,14"_s);
        // Variant B meets variant A in Netín alone.
        QCOMPARE(b.pairs, 1);
        QCOMPARE(b.notes, (QStringList{u"2 obce jen ve scénáři „varianta A“: Sázava, Radostín"_s,
                                       u"1 obec jen ve scénáři „varianta B“: Osová"_s}));
        // 143,84 against 147,3; 2500 Kč of transport against nothing in B.
        QCOMPARE(differenceOf(b, brkoCelkemT), u"-3,46"_s);
        // The baseline has transport and variant B has none in the paired municipality, so there
        // is no difference to give; a missing cost is not counted as 0.
        QCOMPARE(differenceOf(b, nakladyDopravaKc), u"-"_s);
    }

    // A baseline name that matches no scenario of the table raises InputError out of runBatch; the
    // run does not fall back to the default.
    void aMissingBaselineWritesNothing()
    {
        QVERIFY_THROWS_EXCEPTION(InputError, region(u"varianta C"_s));
    }

    // Looks at the warnings of the run itself, in contrast to the checks of the summary: each one
    // belongs to a table row and a column.
    void scenarioSpellingsAndPlausibility()
    {
        const RunReport r = region();
        const QStringList warnings = messagesOf(r, Problem::Warning);
        // On a miss, the lambda prints all the warnings before it reports failure, so the log
        // shows how the actual wording differs.
        const auto has = [&](const QString &m) {
            if (!warnings.contains(m))
                qWarning().noquote() << warnings.join(u'\n');
            return warnings.contains(m);
        };
        QVERIFY(has(u"8 scenar: Scénář „Varianta A“ se liší od scénáře „varianta A“ jen velikostí písmen nebo "
                    "mezerami; počítá se jako „varianta A“."_s));
        QVERIFY(has(u"9 scenar: Scénář „varianta  a“ se liší od scénáře „varianta A“ jen velikostí písmen nebo "
                    "mezerami; počítá se jako „varianta A“."_s));
        QVERIFY(has(u"10 obyvatel: Obec má ve scénáři „varianta A“ 4000 obyvatel, ve scénáři „výchozí“ 5000; "
                    "scénáře se liší i počtem obyvatel."_s));
        QVERIFY(has(u"11 zahrady_t_ha: Výtěžnost 20 t/ha/rok je mimo doporučený rozsah 8 - 15 t/ha/rok."_s));
        // The yield warned of still counts: 1 ha at 20 t/ha.
        QCOMPARE(figureOf(r.summary.scenarios[2], broCelkemT), u"20"_s);
        // Netín's own yield of 10 lies in the range: no word of it.
        for (const QString &w : warnings)
            QVERIFY2(!w.startsWith(u"2 "_s) && !w.startsWith(u"7 "_s), qPrintable(w));
        // The failed row's error, in Czech.
        QCOMPARE(messagesOf(r, Problem::Error), QStringList{u"9 obyvatel: Počet obyvatel nesmí být 0"_s});
    }

    // Each case lists the warnings that plausibility adds for a row, in order. Errors from
    // computing the row are not part of the expected list.
    void plausibilityWarnings_data()
    {
        QTest::addColumn<Cells>("cells");
        QTest::addColumn<Expected>("warnings");
        QTest::newRow("a negative area")
            << Cells{{parky_ha, u"-2"_s}, {parky_t_ha, u"12"_s}}
            << Expected{{u"parky_ha"_s, u"Záporná hodnota ve sloupci „Parky [ha]“; počítá se s ní, jak je zadána."_s}};
        QTest::newRow("a negative mass")
            << Cells{{ostatni_hmota_t, u"-0,5"_s}}
            << Expected{{u"ostatni_hmota_t"_s,
                         u"Záporná hodnota ve sloupci „Ostatní hmota [t]“; počítá se s ní, jak je zadána."_s}};
        QTest::newRow("a negative group")
            << Cells{{obyvatel, u"100"_s}, {obyvatel_c, u"-20"_s}, {obyvatel_p, u"120"_s}}
            << Expected{{u"obyvatel_c"_s,
                         u"Záporná hodnota ve sloupci „Obyvatel skupiny C [osob]“; počítá se s ní, jak je zadána."_s}};
        // Each negative cell gets its own warning, in column order, and the valid cells between
        // them get none.
        QTest::newRow("a negative count and price")
            << Cells{{nadoby_ks, u"-10"_s}, {cena_nadoby_kc, u"500"_s}, {kontejnery_ks, u"2"_s},
                     {cena_kontejneru_kc, u"-3"_s}}
            << Expected{{u"nadoby_ks"_s, u"Záporná hodnota ve sloupci „Sběrné nádoby [ks]“; počítá se s ní, jak je zadána."_s},
                        {u"cena_kontejneru_kc"_s,
                         u"Záporná hodnota ve sloupci „Cena kontejneru [Kč]“; počítá se s ní, jak je zadána."_s}};
        QTest::newRow("a negative distance")
            << Cells{{km, u"-100"_s}, {cena_km_kc, u"25"_s}}
            << Expected{{u"km"_s, u"Záporná hodnota ve sloupci „Vzdálenost [km]“; počítá se s ní, jak je zadána."_s}};
        // The warning is placed at the yield column, where something is missing, though the text
        // names the area.
        QTest::newRow("an area without a yield")
            << Cells{{louky_ha, u"3"_s}}
            << Expected{{u"louky_t_ha"_s, u"Plocha „Louky [ha]“ je zadána, ale výtěžnost je prázdná nebo nulová; "
                                          "plocha nedá nic."_s}};
        // A typed zero yield draws two warnings at the same column: the area gives nothing, and 0
        // lies outside the range of 15 to 30. With an empty yield, as in the case above, the range
        // is not checked.
        QTest::newRow("an area at a zero yield")
            << Cells{{hriste_ha, u"3"_s}, {hriste_t_ha, u"0"_s}}
            << Expected{{u"hriste_t_ha"_s, u"Plocha „Hřiště [ha]“ je zadána, ale výtěžnost je prázdná nebo nulová; "
                                           "plocha nedá nic."_s},
                        {u"hriste_t_ha"_s, u"Výtěžnost 0 t/ha/rok je mimo doporučený rozsah 15 - 30 t/ha/rok."_s}};
        // The reverse of the cases above: a yield whose area is empty. The value 5 gets no remark
        // about a range here.
        QTest::newRow("a yield without an area")
            << Cells{{pastviny_t_ha, u"5"_s}}
            << Expected{{u"pastviny_t_ha"_s, u"Výtěžnost je zadána, ale plocha „Pastviny [ha]“ je prázdná nebo nulová."_s}};
        QTest::newRow("a yield below the range")
            << Cells{{zahrady_ha, u"0,0001"_s}, {zahrady_t_ha, u"0,5"_s}}
            << Expected{{u"zahrady_t_ha"_s, u"Výtěžnost 0,5 t/ha/rok je mimo doporučený rozsah 8 - 15 t/ha/rok."_s}};
        // The ends belong to the range: 12 for parks and 30 for playgrounds pass without a word.
        // "0,0" has to be recognised as zero by its value and not by its text.
        QTest::newRow("yields at the range's ends")
            << Cells{{parky_ha, u"1"_s}, {parky_t_ha, u"12"_s}, {hriste_ha, u"1"_s}, {hriste_t_ha, u"30"_s},
                     {pastviny_ha, u"1"_s}, {pastviny_t_ha, u"0,0"_s}}
            << Expected{{u"pastviny_t_ha"_s, u"Plocha „Pastviny [ha]“ je zadána, ale výtěžnost je prázdná nebo nulová; "
                                             "plocha nedá nic."_s}};
        // Both cells do give errors when the row is computed, the link because no BRO was produced
        // and "x" as a bad number. The plausibility check skips them and adds nothing.
        QTest::newRow("links and texts are no numbers")
            << Cells{{kontejner_t, u"BRO"_s}, {km, u"x"_s}} << Expected{};
    }
    void plausibilityWarnings()
    {
        QFETCH(Cells, cells);
        QFETCH(Expected, warnings);
        const InputRow row = rowOf(cells);
        RowResult result = computeRow(row, u',');
        // The copy records the problems and figures before the check, so that the added entries
        // can be told from the earlier errors.
        const RowResult before = result;
        plausibility(row, result, u',');
        Expected got;
        // Starts behind the earlier problems. This relies on plausibility appending to the list
        // and leaving what is already there in place.
        for (qsizetype i = before.problems.size(); i < result.problems.size(); ++i) {
            QCOMPARE(result.problems[i].kind, Problem::Warning);
            QCOMPARE(result.problems[i].row, 2);
            got.append({result.problems[i].column, result.problems[i].message});
        }
        QCOMPARE(got, warnings);
        // A warning never changes a figure.
        QCOMPARE(result.figures, before.figures);
    }

    void headerRules()
    {
        // Unknown columns are a warning; a missing "obec" or a column named
        // twice stops the table.
        const Batch batch({u"obec"_s, u"pocet"_s, u""_s, u"km"_s}, u',', u"t.csv"_s);
        // One problem for four columns: the unknown "pocet" is reported, and the column with an
        // empty heading is passed over without a warning.
        QCOMPARE(batch.headerProblems().size(), 1);
        QCOMPARE(batch.headerProblems()[0].kind, Problem::Warning);
        QCOMPARE(batch.headerProblems()[0].column, u"pocet"_s);
        // Cells are assigned by heading and not by position: "100" is fourth in the line and lands
        // in km. The texts "7" and "8" have no known column and go nowhere.
        const InputRow row = batch.rowFrom({u"Ves"_s, u"7"_s, u"8"_s, u"100"_s}, 5);
        QCOMPARE(row.cell(obec), u"Ves"_s);
        QCOMPARE(row.cell(km), u"100"_s);
        QCOMPARE(row.number, 5);

        // The first header lacks the name column, the second repeats km. Both are refused in the
        // constructor, before any row can be computed.
        QVERIFY_THROWS_EXCEPTION(InputError, Batch({u"km"_s}, u',', u"t.csv"_s));
        QVERIFY_THROWS_EXCEPTION(InputError, Batch({u"obec"_s, u"km"_s, u"km"_s}, u',', u"t.csv"_s));
    }

    void duplicatesAndTotals()
    {
        // The batch keeps the codes seen per scenario along with the totals, so the order of the
        // rows below matters: the first row with a code counts and a later one is the repeat.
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
        // An empty scenario stands for the default, "výchozí". Row 4 may use the code of row 2
        // again because it belongs to another scenario.
        QVERIFY(!add(2, u"500011"_s, {}, u"1000"_s, u"600"_s, u"400"_s).hasErrors());
        QVERIFY(!add(3, u"500012"_s, {}, u"1000"_s, u"600"_s, u"400"_s).hasErrors());
        QVERIFY(!add(4, u"500011"_s, u"varianta A"_s, u"12345"_s, u"10000"_s, u"2345"_s).hasErrors());
        // The same code in the same scenario: an error, and out of the totals.
        const RowResult twice = add(5, u"500011"_s, u"výchozí"_s, u"1"_s, u"1"_s, u"0"_s);
        // Row 5 writes the default's name out in full and still clashes with row 2, whose scenario
        // cell was empty. The error is the last in the row's list and sits at the code column.
        QVERIFY(twice.hasErrors());
        QVERIFY(twice.duplicate);
        QCOMPARE(twice.problems.back().column, u"kod_obce"_s);
        // A failed row adds nothing.
        QVERIFY(add(6, u"500013"_s, u"varianta A"_s, u"0"_s, {}, {}).hasErrors());
        QVERIFY(!add(7, u"12"_s, {}, u"1"_s, u"1"_s, u"0"_s).hasErrors());

        // All six rows are counted as read, the two with errors included; just the totals leave
        // those two out.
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
        // 270,017 - 37,802 = 232,215. This difference sets whole sums against each other, without
        // pairing municipalities as the summary does.
        QCOMPARE(floatToStr(*differenceToDefault(totals[1], totals, brkoBioT), u','), u"232,215"_s);
        // No row has BRO, so there is no difference to return, and the optional stays empty.
        QVERIFY(!differenceToDefault(totals[1], totals, broCelkemT));
    }

    void ledgerKeepsEveryBitOfItsFigures_data()
    {
        QTest::addColumn<qsizetype>("budget");
        QTest::newRow("in memory") << qsizetype(SpillSort::defaultBudget);
        QTest::newRow("a run of the temporary file per entry") << qsizetype(1);
    }
    void ledgerKeepsEveryBitOfItsFigures()
    {
        // The ledger keeps a figure in its ten significant bytes: the
        // comparison must read back the very value, whatever its kind.
        QFETCH(qsizetype, budget);
        // Builds a value from its raw x87 parts: eight bytes of significand, then two bytes of
        // sign and exponent. It copies bytes because the last two kinds cannot be reached by
        // ordinary arithmetic.
        const auto fromBits = [](std::uint64_t significand, std::uint16_t signAndExponent) {
            kel::Extended v = 0;
            std::memcpy(&v, &significand, 8);
            std::memcpy(reinterpret_cast<char *>(&v) + 8, &signAndExponent, 2);
            return v;
        };
        // Values that a detour through double or text would alter: a full-length fraction, a
        // negative zero, the smallest and largest magnitudes, a NaN with its sign set, and two
        // encodings that are not normalised.
        const std::array<kel::Extended, 7> kinds{
            1.0L / 3.0L,
            -0.0L,
            std::numeric_limits<kel::Extended>::denorm_min(),
            std::numeric_limits<kel::Extended>::max(),
            -std::numeric_limits<kel::Extended>::quiet_NaN(),
            fromBits(0x8000000000000001ULL, 0x0000), // a pseudo-denormal
            fromBits(0x123456789ABCDEF0ULL, 0x3FFF), // an unnormal
        };
        Ledger ledger{std::size_t(budget)};
        ledger.nameScenario(0, u"výchozí"_s);
        // Every second slot in one entry, the others in the next.
        Ledger::Values even, odd;
        for (int s = 0; s < Ledger::slotCount; ++s)
            (s % 2 ? odd : even)[std::size_t(s)] = kinds[std::size_t(s) % kinds.size()];
        // One municipality by its code (the second row spells its name
        // otherwise), one by its name, and a name that is the same code's
        // text: it is no code.
        ledger.add(2, 0, u"500011"_s, u"Ves"_s, even);
        ledger.add(3, 0, u""_s, u"500011"_s, odd);
        ledger.add(4, 1, u"500011"_s, u"Jiná"_s, odd);
        QCOMPARE(ledger.size(), std::size_t(3));

        struct Seen {
            qint64 row;
            int scenario;
            bool first;
            QString code, name;
        };
        std::vector<Seen> seen;
        // The walk goes by municipality and not by row, so the callback just records what it sees,
        // and the order is restored afterwards. By default a failed QCOMPARE in the lambda leaves
        // the lambda alone; the failure is recorded all the same.
        ledger.walk([&](const Ledger::Entry &e, bool first) {
            seen.push_back({e.row, e.scenario, first, e.code.toString(), e.name.toString()});
            const Ledger::Values &put = e.row == 2 ? even : odd;
            for (int s = 0; s < Ledger::slotCount; ++s) {
                QCOMPARE(e.has(s), put[std::size_t(s)].has_value());
                if (!e.has(s)) {
                    // An absent slot has to say so through valueIf as well; value is not called
                    // for it.
                    QVERIFY(!e.valueIf(s));
                    continue;
                }
                // Compares ten bytes and not the values: a NaN is unequal to itself, and -0 equals
                // +0. The bytes beyond the tenth are padding and may differ.
                const kel::Extended v = e.value(s), expected = *put[std::size_t(s)];
                QVERIFY2(std::memcmp(&v, &expected, 10) == 0,
                         qPrintable(u"row "_s + QString::number(e.row) + u", slot "_s + QString::number(s)));
            }
        });
        // A municipality's entries together, in the order added.
        std::sort(seen.begin(), seen.end(), [](const Seen &a, const Seen &b) { return a.row < b.row; });
        QCOMPARE(seen.size(), std::size_t(3));
        QCOMPARE(seen[0].code, u"500011"_s);
        QCOMPARE(seen[0].name, u"Ves"_s);
        QCOMPARE(seen[2].name, u"Jiná"_s);
        QCOMPARE(seen[1].code, QString());
        QCOMPARE(seen[1].name, u"500011"_s);
        // The flag marks the first entry of each municipality. Row 4 shares the code of row 2 and
        // so is not a first one, despite its other name; row 3 has that text as a name and is a
        // municipality of its own.
        QVERIFY(seen[0].first);
        QVERIFY(!seen[2].first);
        QVERIFY(seen[1].first);
        QCOMPARE(seen[2].scenario, 1);

        // Taken whole, as the accounting hands it on, it leaves an empty
        // ledger that takes rows again.
        const Ledger taken = std::move(ledger);
        // All entries have moved, whether they were in memory or in the temporary file. The old
        // ledger has to report 0, accept a new row and list that row alone, without disturbing the
        // one that took over.
        QCOMPARE(taken.size(), std::size_t(3));
        QCOMPARE(ledger.size(), std::size_t(0));
        ledger.add(5, 0, u""_s, u"Lhota"_s, odd);
        QStringList names;
        ledger.walk([&](const Ledger::Entry &e, bool) { names << e.name.toString(); });
        QCOMPARE(names, QStringList{u"Lhota"_s});
        int takenCount = 0;
        taken.walk([&](const Ledger::Entry &, bool) { ++takenCount; });
        QCOMPARE(takenCount, 3);
    }

    void repeatsWithoutCodeAreToldInRowOrder_data() { ledgerBudgets(); }
    void repeatsWithoutCodeAreToldInRowOrder()
    {
        // A name without a code twice in "varianta A" (rows 3 and 4), then
        // twice in the default (rows 2 and 5): the checks follow the table.
        QFETCH(qsizetype, budget);
        Batch batch(allColumns(), u',', u"t.csv"_s, std::size_t(budget));
        // The rows are alike but for number and scenario, and all have the same name with no code.
        // 10 × 25 gives each a transport cost, so none of them is idle.
        const auto add = [&](qint64 n, const QString &scenario) {
            InputRow row;
            row.number = n;
            row.cells[obec] = u"Ves"_s;
            row.cells[scenar] = scenario;
            row.cells[km] = u"10"_s;
            row.cells[cena_km_kc] = u"25"_s;
            return batch.compute(row);
        };
        // Repeating a name without a code is no error of the row, unlike repeating a code; it
        // comes up in the summary's checks.
        for (const auto &[n, scenario] : {std::pair{2, u""_s}, {3, u"varianta A"_s}, {4, u"varianta A"_s}, {5, u""_s}})
            QVERIFY(!add(n, scenario).hasErrors());
        // All four rows belong to one municipality in the ledger, so its walk meets the repeats
        // grouped by place. The checks have to be put in order by row number: 4 for variant A,
        // then 5 for the default.
        const Summary s = summarize(batch.ledger(), batch.totals());
        QStringList checks;
        for (const Problem &p : s.checks)
            checks << QString::number(p.row) + u' ' + p.message;
        QCOMPARE(checks, (QStringList{
                             u"4 Obec „Ves“ je ve scénáři „varianta A“ víckrát bez kódu; do srovnání jde jen její "
                             "první řádek (řádek 3)."_s,
                             u"5 Obec „Ves“ je ve scénáři „výchozí“ víckrát bez kódu; do srovnání jde jen její první "
                             "řádek (řádek 2)."_s}));
        QCOMPARE(s.checkCount, 2);
        // Each scenario's first row pairs.
        QCOMPARE(s.differences.size(), std::size_t(1));
        QCOMPARE(s.differences[0].row, 3);
        QCOMPARE(s.differences[0].baselineRow, 2);
    }

    void totalsAtFullPrecisionUnderAForeignControlWord()
    {
        // 1E15 t and 0,3 t of wood: at 64 bits the sum keeps 0,29998779296875
        // of the 0,3, at 53 bits only 0,25. A Windows thread, a printer
        // driver or a hook may leave the unit at 53 bits.
        const std::uint16_t found = kel::x87ControlWord();
        // Sets 53-bit precision with all exceptions masked. The batch has to raise the precision
        // for its own sums and differences and hand this word back afterwards.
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
        // Totals and the difference are taken while the foreign word is still set, because both
        // are computations the engine has to protect.
        const QList<ScenarioTotals> totals = batch.totals();
        const kel::Extended sum = totals[0].sum(broCelkemT);
        const std::optional<kel::Extended> difference = differenceToDefault(totals[1], totals, broCelkemT);
        const std::uint16_t after = kel::x87ControlWord();
        // The original word is restored before the first check. A failed check returns from the
        // test, and every later test would otherwise run at reduced precision.
        kel::setX87ControlWord(found);
        QCOMPARE(after, 0x027F);
        // 1E15 takes 50 of the 64 bits and leaves 14 for the fraction, a step of 1/16384. 0,3 is
        // 4915,2 steps, kept as 4915, which is 0,29998779296875.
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

        // The product is 1E-310, below the smallest normal double of about 2,2E-308 but still
        // representable there with fewer digits.
        const Cells subnormal{{zahrady_ha, u"1E-310"_s}, {zahrady_t_ha, u"1"_s}};
        // The overflow's report compares the fields, a subnormal among them.
        const Cells overflow{{zahrady_ha, u"1E4000"_s}, {zahrady_t_ha, u"1E4000"_s}, {drevni_hmota_t, u"1E-4940"_s}};
        // An everyday row beside the extreme ones: its results are inexact too, so it would trap
        // under an unmasked precision exception if the engine left the word alone.
        const Cells brko{{obyvatel, u"1000"_s}, {obyvatel_c, u"600"_s}, {obyvatel_p, u"400"_s}};
        // The bins' overflow names its cell by comparing the divisors, one
        // of them subnormal.
        const Cells bins{{nadoba_t, u"10"_s}, {nadoba_svozu, u"1E-4940"_s}};
        // A clear bit among the low six of the word unmasks an exception: bit 1 is the denormal
        // one and bit 5 precision. So 0x037D clears bit 1, 0x035F clears bit 5, and 0x025D clears
        // both and sets 53 bits.
        const struct {
            const char *name;
            int word;
        } words[] = {{"denormal unmasked", 0x037D},
                     {"precision unmasked", 0x035F},
                     {"53 bits, denormal and precision unmasked", 0x025D},
                     {"all unmasked", 0x0340}};
        // Every control word is tried with every row, which gives 4 × 4 = 16 cases.
        for (const auto &w : words) {
            QTest::addRow("%s, BRO 1E-310 t", w.name)
                << w.word << subnormal << QStringList{u"Množství BRO je: 9,99999999999997E-311 tun."_s} << Expected{};
            QTest::addRow("%s, BRO overflow beside 1E-4940", w.name)
                << w.word << overflow << QStringList{} << Expected{{u"zahrady_ha"_s, u"Výsledek je příliš velký (přetečení rozsahu čísel)."_s}};
            QTest::addRow("%s, BRKO 1000/600/400", w.name)
                << w.word << brko << QStringList{u"Množství BRKO je 18,889tun, což je 37m3."_s} << Expected{};
            QTest::addRow("%s, bins at 1E-4940 pickups", w.name)
                << w.word << bins << QStringList{} << Expected{{u"nadoba_t"_s, u"Výsledek je příliš velký (přetečení rozsahu čísel)."_s}};
        }
    }
    void rowsUnderUnmaskedDenormalAndPrecision()
    {
        QFETCH(int, word);
        QFETCH(Cells, cells);
        QFETCH(QStringList, lines);
        QFETCH(Expected, errors);

        const std::uint16_t found = kel::x87ControlWord();
        // Flags left from earlier work have to be cleared before the exceptions are unmasked; a
        // flag still set would trap at the next x87 instruction that checks for it.
        kel::clearX87Exceptions();
        kel::setX87ControlWord(static_cast<std::uint16_t>(word));
        const RowResult result = computeRow(rowOf(cells), u',');
        // The caller's word is read back right after the call, to check that the engine restored
        // it, and the original is put back before any comparison can leave the test.
        const std::uint16_t after = kel::x87ControlWord();
        kel::setX87ControlWord(found);

        QCOMPARE(int(after), word);
        // Just the lines about amounts are compared here; those for bins, containers and costs do
        // not contain the word.
        QCOMPARE(result.lines.filter(u"Množství"_s), lines);
        QCOMPARE(errorsOf(result), errors);
        // For the subnormal row, the figure itself is checked as well as its text. The cast widens
        // the double nearest to 1E-310, so the figure has to have passed through a double and not
        // kept extra digits.
        if (cells.first().second == u"1E-310"_s) {
            QVERIFY(result.figures[broCelkemT].has_value());
            QVERIFY2(*result.figures[broCelkemT] == static_cast<kel::Extended>(1E-310),
                     kel::test::describeExtended(*result.figures[broCelkemT]).constData());
        }
    }

    // The budgets go from one record per run to no run at all. The last case, with 5001 records,
    // is meant to end with some records still in memory, so runs and memory have to be merged.
    void spillSortKeepsKeyOrderAndTies_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<qsizetype>("budget");
        QTest::newRow("none") << 0 << qsizetype(1);
        QTest::newRow("all in memory") << 500 << qsizetype(SpillSort::defaultBudget);
        QTest::newRow("a run per record") << 300 << qsizetype(1);
        QTest::newRow("runs of a few records") << 2000 << qsizetype(256);
        QTest::newRow("runs and a partial one left in memory") << 5001 << qsizetype(4096);
    }
    void spillSortKeepsKeyOrderAndTies()
    {
        // Keys of a few letters, so that equal keys and one key beginning
        // another are common; the payload says which record it is. The
        // expected order is the standard library's stable sort.
        QFETCH(int, records);
        QFETCH(qsizetype, budget);
        // A fixed seed and a small generator of its own give the same records in every run and on
        // every platform, so a failure can be repeated.
        std::uint32_t seed = 12345;
        const auto nextRandom = [&seed] {
            seed = seed * 1103515245U + 12345U;
            return (seed >> 16) & 0x7FFF;
        };
        std::vector<std::pair<std::string, std::string>> added;
        SpillSort sort{std::size_t(budget)};
        for (int i = 0; i < records; ++i) {
            // Keys have 0 to 3 letters out of four, which allows 85 different ones, so ties are
            // certain from 300 records on. The zero byte checks that keys are handled by length,
            // and 0xFF that bytes are compared as unsigned.
            std::string key;
            for (std::uint32_t n = nextRandom() % 4; n > 0; --n)
                key += char("ab\x00\xff"[nextRandom() % 4]);
            // Payloads of every length up to a few hundred bytes.
            std::string payload = std::to_string(i) + std::string(nextRandom() % 300, char('x' + i % 3));
            sort.add(key, payload);
            added.emplace_back(key, payload);
        }
        QCOMPARE(sort.size(), std::size_t(records));
        // The sort has to be stable, because records with equal keys must come out in the order in
        // which they were added. Bytes are compared as unsigned, and a key that begins another
        // comes before it.
        std::stable_sort(added.begin(), added.end(), [](const auto &a, const auto &b) {
            return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                                [](char x, char y) { return std::uint8_t(x) < std::uint8_t(y); });
        });
        // Read twice: a reading leaves the records as they were.
        for (int pass = 0; pass < 2; ++pass) {
            std::size_t at = 0;
            bool same = true;
            // Checks the bound before indexing, so a surplus record makes the comparison fail
            // without reading past the end. The count below catches records that are missing.
            sort.walk([&](std::string_view key, std::string_view payload) {
                same = same && at < added.size() && key == added[at].first && payload == added[at].second;
                ++at;
            });
            QVERIFY(same);
            QCOMPARE(at, added.size());
        }
        // Makes sure that the small budgets really went through several runs; without it, the test
        // could pass with everything held in memory.
        if (budget < 1000 && records > 0)
            QVERIFY(sort.spilledRuns() > 1);
    }

    void theComparisonIsTheSameThroughTheTemporaryFile()
    {
        // A table of many municipalities in three scenarios, mixed and
        // shuffled: codes and names alone, a name twice without a code,
        // municipalities missing from one side, rows that compute nothing,
        // a code twice. Sorted through the file in runs of a few rows, the
        // comparison must agree with the one kept in memory in every text,
        // count and digit.
        const QStringList scenarios{u""_s, u"varianta A"_s, u"Varianta  B"_s};
        std::uint32_t seed = 777;
        const auto nextRandom = [&seed] {
            seed = seed * 1103515245U + 12345U;
            return (seed >> 16) & 0x7FFF;
        };
        // 900 rows fall on 200 places in three scenarios, 600 combinations at most, so repeats are
        // certain. Fixed seed, fixed table.
        std::vector<InputRow> rows;
        for (int n = 0; n < 900; ++n) {
            const std::uint32_t place = nextRandom() % 200;
            InputRow row;
            row.number = n + 2;
            // Places with a remainder of 3 after division by 7 have no code and pair by name
            // alone.
            if (place % 7 != 3)
                row.cells[kod_obce] = QString::number(530000 + place);
            // Every eleventh place has the same name, with blanks around it. Most of these are
            // told apart by their codes, but places 66 and 143 have none, and both count as one
            // name.
            row.cells[obec] = (place % 11 == 0 ? u" Lhota "_s : u"Obec "_s + QString::number(place));
            row.cells[scenar] = scenarios[qsizetype(nextRandom() % 3)];
            const std::uint32_t inhabitants = 100 + nextRandom() % 5000;
            row.cells[obyvatel] = QString::number(inhabitants);
            // The first group is drawn from 0 to the population and the second is the rest, so the
            // sum check passes for every row that keeps its number.
            const std::uint32_t c = nextRandom() % (inhabitants + 1);
            row.cells[obyvatel_c] = QString::number(c);
            row.cells[obyvatel_p] = QString::number(inhabitants - c);
            if (nextRandom() % 3 == 0) {
                row.cells[zahrady_ha] = QString::number(nextRandom() % 40) + u',' + QString::number(nextRandom() % 100);
                row.cells[zahrady_t_ha] = u"12"_s;
            }
            if (nextRandom() % 2 == 0) {
                row.cells[km] = QString::number(nextRandom() % 300);
                row.cells[cena_km_kc] = u"25,5"_s;
            }
            // Overwrites the valid population after the groups have been derived from it, so
            // roughly one row in forty fails its BRKO part.
            if (nextRandom() % 40 == 0)
                row.cells[obyvatel] = u"mnoho"_s; // computes nothing
            rows.push_back(row);
        }
        // Runs the whole table with one budget and writes the comparison out as text. Two budgets
        // agree when their lists agree, and a difference shows as a readable line.
        const auto render = [&](std::size_t budget) {
            Batch batch(allColumns(), u',', u"t.csv"_s, budget);
            for (const InputRow &row : rows)
                batch.compute(row);
            QStringList lines;
            // Both baselines are summarised from the same batch, so summarising must leave the
            // ledger readable for a second time. The second name is written otherwise than in the
            // table, which has two blanks and a capital.
            for (const QString &baseline : {u"výchozí"_s, u"varianta b"_s}) {
                // Collects what the callback is handed, in the order of the calls, so that this
                // path is compared as well as the rows stored in the summary.
                QStringList eachRow;
                const Summary s = summarize(
                    batch.ledger(), batch.totals(), baseline,
                    [&](const DifferenceRow &d) { eachRow << d.name + u' ' + QString::number(d.row); }, 25);
                lines << s.baseline << QString::number(s.differenceCount) << QString::number(s.checkCount)
                      << eachRow.join(u',');
                for (const ScenarioSummary &sc : s.scenarios) {
                    lines << sc.scenario + u' ' + QString::number(sc.tableRows) + u' ' + QString::number(sc.rowsSummed)
                                 + u' ' + QString::number(sc.pairs) + u' ' + sc.rowsText + u' ' + sc.pairsText;
                    lines << sc.notes;
                    for (int f = 0; f < figureCount; ++f) {
                        const FigureSummary &fs = sc.figures[std::size_t(f)];
                        // A missing value is written as "-", so an absent figure and a 0 do not
                        // look the same in the comparison.
                        const auto text = [](const std::optional<kel::Extended> &v) {
                            return v ? floatToStr(*v, u',') : u"-"_s;
                        };
                        lines << QString::number(f) + u' ' + text(fs.value) + u' ' + QString::number(fs.count) + u' '
                                     + text(fs.paired) + u' ' + text(fs.pairedBaseline) + u' ' + text(fs.difference)
                                     + u' ' + QString::number(fs.pairs) + u' ' + fs.valueText + u' '
                                     + fs.differenceText;
                    }
                }
                for (const Problem &p : s.checks)
                    lines << QString::number(p.row) + u' ' + p.message;
                // The stored rows are written with both row numbers, so a pair made with the wrong
                // baseline row shows even if the figures happen to agree.
                for (const DifferenceRow &d : s.differences) {
                    QString line = d.code + u'/' + d.name + u'/' + d.scenario + u'/' + QString::number(d.row) + u'/'
                                   + QString::number(d.baselineRow);
                    for (const auto &v : d.differences)
                        line += u'/' + (v ? floatToStr(*v, u',') : u"-"_s);
                    lines << line;
                }
            }
            return lines;
        };
        const QStringList inMemory = render(SpillSort::defaultBudget);
        // The table is worth comparing: pairs, notes and repeats in it.
        QVERIFY(inMemory.join(u'\n').contains(u"víckrát bez kódu"_s));
        QVERIFY(inMemory.join(u'\n').contains(u"jen ve výchozím"_s));
        QVERIFY(inMemory.join(u'\n').contains(u"Řádky bez jediného výsledku"_s));
        // A budget of 600 gives runs of a few rows and 1 gives a run per entry. The result kept in
        // memory is the reference for both.
        QCOMPARE(render(600), inMemory);
        QCOMPARE(render(1), inMemory);
    }
};

KEL_TEST_GUILESS_MAIN(BatchEngine)
#include "tst_engine.moc"
