// The batch on the benchmark's table of municipalities (every module in every
// row, three scenarios each), each figure beside its baseline in one run:
//   bench_batch times   CSV to CSV and CSV to XLSX + CSV against the floor
//                       (floor.h: a plain program writing the same CSV byte
//                       for byte) at 18,774, 100,000 and 1,000,000 rows; the
//                       10,000-row table for the growth from 10k to 100k;
//                       and the same rows through the model functions and
//                       number texts alone (cells already split, no files).
//                       Before any timing, the batch's CSV and the floor's
//                       are compared byte for byte at every size, and a
//                       difference ends the run with an error.
//   bench_batch same    only the byte-for-byte comparison, at 18,774 and
//                       100,000 rows.
//   bench_batch table ROWS PATH [warnings]
//                       writes the benchmark's table alone, for a
//                       measurement by hand.
//   bench_batch memory  peak resident memory at 1,000,000 rows against
//                       100,000 for CSV, XLSX, the PDF report and a CSV of a
//                       table with a warning on every row, each in a fresh
//                       process.
#include "batch/io/output.h"
#include "batch/io/tables.h"
#include "batch/engine/run.h"
#include "benchtable.h"
#include "brko/brko_model.h"
#include "bro/bro_model.h"
#include "common/arith.h"
#include "containers/containers_model.h"
#include "economy/economy_model.h"
#include "floor.h"
#include "interleave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstring>
#include <exception>
#include <string>
#include <sys/resource.h>

using namespace kel;
using namespace kel::batch;
using kel::floatToStr;

namespace {

std::vector<InputRow> readRows(const QString &path)
{
    auto source = openTable(path);
    QStringList record;
    qint64 n = 0;
    // The header has to be taken off first: Batch is built from it, and the loop below then sees
    // data rows alone.
    source->next(record, n);
    const Batch batch(record, u',', path);
    std::vector<InputRow> rows;
    while (source->next(record, n))
        rows.push_back(batch.rowFrom(record, n));
    return rows;
}

// What the windows do for one row, called directly: conversions, models,
// result lines with the name's prefix. The sum keeps the work from being
// optimised away.
Extended modelsAlone(const InputRow &row, QStringList &lines)
{
    const auto prefixed = [&row, &lines](const QString &l) {
        lines << (row.cell(obec).isEmpty() ? l : row.cell(obec) + QStringLiteral(": ") + l);
    };
    const std::int32_t population = strToInt(row.cell(obyvatel));
    const std::int32_t c = strToInt(row.cell(obyvatel_c));
    const std::int32_t p = strToInt(row.cell(obyvatel_p));
    brko::Check(population, c, p);
    brko::Compute(c, p, row.cell(obyvatel));
    // The BRKO results are read from the shared brko::moduleValues, here and further down, so they
    // must be used before Compute runs for another row.
    prefixed(brko::moduleValues.brkoResultLine);
    BroInputs in;
    in.zahrady = strToFloat(row.cell(zahrady_ha));
    in.zahrady2 = strToFloat(row.cell(zahrady_t_ha));
    in.parky = strToFloat(row.cell(parky_ha));
    in.parky2 = strToFloat(row.cell(parky_t_ha));
    in.hriste = strToFloat(row.cell(hriste_ha));
    in.hriste2 = strToFloat(row.cell(hriste_t_ha));
    in.louky = strToFloat(row.cell(louky_ha));
    in.louky2 = strToFloat(row.cell(louky_t_ha));
    in.pastviny = strToFloat(row.cell(pastviny_ha));
    in.pastviny2 = strToFloat(row.cell(pastviny_t_ha));
    in.drevo = strToFloat(row.cell(drevni_hmota_t));
    in.zelen = strToFloat(row.cell(verejna_zelen_t));
    in.osthm = strToFloat(row.cell(ostatni_hmota_t));
    in.ostploch = strToFloat(row.cell(ostatni_plochy_ha));
    in.ostpl2 = strToFloat(row.cell(ostatni_plochy_t_ha));
    // Narrowed to double once, so the result line, the linked tonnage and the printed figure start
    // from the same rounded value.
    const double bro = toDouble(broTotal(in));
    prefixed(broResultText(bro));
    const QString brkoText = floatToStr(brko::moduleValues.bioTons), broText = floatToStr(Extended(bro));
    // Resolves a tonnage cell: BRKO takes bioTons, BRO the total above, and other content is read
    // as a number. Linked figures pass through their printed text and back, so the vessel counts
    // rest on the formatted value, not on the binary one.
    const auto tonnes = [&](int column) {
        return strToFloat(row.cell(column) == u"BRKO" ? brkoText : row.cell(column) == u"BRO" ? broText : row.cell(column));
    };
    const std::int64_t containers = vesselCount(containerQuotient(
        tonnes(kontejner_t), strToFloat(row.cell(kontejner_svozu)), strToFloat(row.cell(kontejner_m3))));
    prefixed(containerCountLine(containers));
    const std::int64_t bins =
        vesselCount(binQuotient(tonnes(nadoba_t), strToFloat(row.cell(nadoba_svozu)), strToFloat(row.cell(nadoba_l))));
    prefixed(binCountLine(bins));
    // The piece counts come from the two quotients above, since their cells hold a word, and go
    // through text to become the integers vesselCost is given.
    const Extended vessels =
        vesselCost(strToInt(floatToStr(Extended(bins))), strToInt(row.cell(cena_nadoby_kc)),
                   strToInt(floatToStr(Extended(containers))), strToInt(row.cell(cena_kontejneru_kc)));
    prefixed(vesselCostLine(vessels));
    const Extended transport = transportCost(strToInt(row.cell(km)), strToInt(row.cell(cena_km_kc)));
    prefixed(transportCostLine(transport));
    // The figures printed as the results print them.
    Extended sum = 0;
    // Ten figures are formatted and the lengths of their texts added, so the result depends on
    // each conversion; a text such as 12,5 adds 4.
    for (const Extended v : {brko::moduleValues.brkoTotalTons, brko::moduleValues.kgPerInhabitant,
                             brko::moduleValues.bioTons, brko::moduleValues.bioYieldTons,
                             brko::moduleValues.bioVolumeM3, Extended(bro), Extended(containers), Extended(bins),
                             vessels, transport})
        sum += floatToStr(v).size();
    return sum;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

// One table size: its input, where the batch and the floor write, and the
// cases that time them.
struct Size {
    Size(const QTemporaryDir &dir, const char *name, int rows)
        : name(name), rows(rows), in(dir.filePath(QStringLiteral("obce-%1.csv").arg(QLatin1String(name)))),
          csv(dir.filePath(QStringLiteral("davka-%1.csv").arg(QLatin1String(name)))),
          xlsx(dir.filePath(QStringLiteral("davka-%1.xlsx").arg(QLatin1String(name)))),
          floorCsv(dir.filePath(QStringLiteral("floor-%1.csv").arg(QLatin1String(name))))
    {
        bench::writeTable(in, rows);
    }

    void batchCsv() const
    {
        auto c = csvResults(csv);
        auto source = openTable(in);
        check(runBatch(*source, in, {c.get()}).rowsComputed());
    }

    void batchXlsxCsv() const
    {
        auto x = xlsxResults(xlsx);
        auto c = csvResults(csv);
        auto source = openTable(in);
        check(runBatch(*source, in, {x.get(), c.get()}).rowsComputed());
    }

    void floor() const { floorref::runFiles(QFile::encodeName(in).constData(), QFile::encodeName(floorCsv).constData()); }

    void check(qint64 computed) const
    {
        if (computed != rows)
            qFatal("only %lld of %d rows computed", static_cast<long long>(computed), rows);
    }

    // The floor is a baseline only while it writes what the batch writes.
    bool sameBytes() const
    {
        batchCsv();
        floor();
        const QByteArray a = fileBytes(csv), b = fileBytes(floorCsv);
        if (a == b)
            return true;
        qsizetype at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at])
            ++at;
        std::fprintf(stderr,
                     "FLOOR DIFFERS from the batch at %s rows: %lld and %lld bytes, first difference at byte %lld\n"
                     "  batch: %s\n  floor: %s\n",
                     name, static_cast<long long>(a.size()), static_cast<long long>(b.size()),
                     static_cast<long long>(at), a.mid(std::max<qsizetype>(0, at - 60), 120).constData(),
                     b.mid(std::max<qsizetype>(0, at - 60), 120).constData());
        return false;
    }

    std::string caseName(const char *what) const { return std::string(what) + "/" + name; }

    const char *name;
    int rows;
    QString in, csv, xlsx, floorCsv;
};

bool floorWritesTheSame(std::initializer_list<const Size *> sizes)
{
    bool same = true;
    for (const Size *s : sizes) {
        const bool equal = s->sameBytes();
        bench::printValue(s->caseName("floor_same_bytes"), equal ? 1 : 0);
        same = same && equal;
    }
    if (!same)
        std::fprintf(stderr, "the floor no longer writes the batch's CSV: no timing against it\n");
    return same;
}

// The comparison alone, at the smaller sizes.
int same()
{
    QTemporaryDir dir;
    const Size country(dir, "18774", 6258 * 3), hundredK(dir, "100k", 100000);
    return floorWritesTheSame({&country, &hundredK}) ? 0 : 1;
}

int times()
{
    QTemporaryDir dir;
    const Size tenK(dir, "10k", 10000), country(dir, "18774", 6258 * 3), hundredK(dir, "100k", 100000),
        million(dir, "1M", 1000000);
    if (!floorWritesTheSame({&country, &hundredK, &million}))
        return 1;

    const std::vector<InputRow> parsed = readRows(country.in);
    volatile Extended sink = 0;
    const auto rowCases = [](const Size &s) {
        return std::vector<bench::Case>{
            {s.caseName("batch_csv"), [&s] { s.batchCsv(); }, {}, double(s.rows)},
            {s.caseName("batch_xlsx_csv"), [&s] { s.batchXlsxCsv(); }, {}, double(s.rows)},
            {s.caseName("floor_csv"), [&s] { s.floor(); }, {}, double(s.rows)},
        };
    };

    // The smaller tables, many rounds.
    std::vector<bench::Case> cases = rowCases(country);
    cases.push_back({"batch_models_alone/18774",
                     [&] {
                         setDecimalSeparator(u',');
                         QStringList lines;
                         Extended s = 0;
                         for (const InputRow &row : parsed) {
                             lines.clear();
                             s += modelsAlone(row, lines);
                         }
                         sink = s;
                     },
                     {}, double(parsed.size())});
    for (const Size *s : {&tenK, &hundredK})
        for (bench::Case &c : rowCases(*s))
            cases.push_back(std::move(c));
    bench::interleave(std::move(cases), 7, 0.0);

    // A million rows takes seconds a case: fewer rounds, with the 100k
    // table timed in the same rounds for the growth from 100k to 1M. The
    // comparison and the rounds above were the warm-up.
    std::vector<bench::Case> large = rowCases(million);
    large.push_back({"batch_csv/100k_beside_1M", [&] { hundredK.batchCsv(); }, {}, double(hundredK.rows)});
    large.push_back({"batch_xlsx_csv/100k_beside_1M", [&] { hundredK.batchXlsxCsv(); }, {}, double(hundredK.rows)});
    for (bench::Case &c : large)
        c.repeat = 1;
    bench::interleave(std::move(large), 3, 0.0);
    return 0;
}

long peakKilobytes(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// The peak of this process's own memory since it started its program. Not
// getrusage's maximum: across the exec that one keeps the resident size of
// the parent it was forked from, which holds a benchmark table of its own,
// and would put that floor under every size measured.
long ownPeakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
    return peakKilobytes();
}

// The window's program, which draws the batch's PDF report: beside the
// benchmarks' folder in the build.
QString windowProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../kelvora-davka-okno"));
}

int memoryChild(const QString &in, const QString &out)
{
    if (out.endsWith(u".pdf")) {
        // The report is drawn by the window's program, as the batch has it
        // drawn: its peak is that process's.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(windowProgram(), {QStringLiteral("--zprava"), in, out, QStringLiteral("--nazev"), QStringLiteral("obce")});
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            std::fprintf(stderr, "the report failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
        std::printf("%ld %lld\n", peakKilobytes(RUSAGE_CHILDREN), 0LL);
        return 0;
    }
    auto w = resultsFor(out);
    auto source = openTable(in);
    const RunReport report = runBatch(*source, in, {w.get()});
    std::printf("%ld %lld\n", ownPeakKilobytes(), static_cast<long long>(report.rows));
    return 0;
}

int memory(const QString &self)
{
    QTemporaryDir dir;
    struct Kind {
        const char *name;
        const char *format;
        bool warnings;
        int rounds;
    };
    // Two processes of each size in turn; the report of a million rows
    // takes minutes, so one of each there.
    const Kind kinds[] = {{"batch_peak", "csv", false, 2},
                          {"batch_peak_xlsx", "xlsx", false, 2},
                          {"batch_peak_warnings", "csv", true, 2},
                          {"batch_peak_pdf", "pdf", false, 1}};
    int status = 0;
    for (const Kind &k : kinds) {
        const QString small = dir.filePath(QStringLiteral("100k.csv")), large = dir.filePath(QStringLiteral("1M.csv"));
        bench::writeTable(small, 100000, k.warnings);
        bench::writeTable(large, 1000000, k.warnings);
        const QString out = dir.filePath(QStringLiteral("out.") + QLatin1String(k.format));
        std::vector<double> smallPeaks, largePeaks;
        for (int round = 0; round < k.rounds; ++round)
            for (const QString &in : {small, large}) {
                QProcess p;
                p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                p.start(self, {QStringLiteral("memory-child"), in, out});
                p.waitForFinished(-1);
                if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
                    std::fprintf(stderr, "%s: the child failed\n", k.name);
                    status = 1;
                    continue;
                }
                const QList<QByteArray> fields = p.readAllStandardOutput().trimmed().split(' ');
                (in == small ? smallPeaks : largePeaks).push_back(fields.value(0).toDouble() * 1024);
            }
        if (!smallPeaks.empty() && smallPeaks.size() == largePeaks.size()) {
            bench::printJson(std::string(k.name) + "/1M", "bytes", largePeaks);
            bench::printJson(std::string(k.name) + "/100k", "bytes", smallPeaks);
        }
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        // A benchmark table alone, for measuring by hand:
        // bench_batch table ROWS PATH [warnings]
        if (args.value(1) == u"table") {
            bench::writeTable(args.value(3), args.value(2).toInt(), args.value(4) == u"warnings");
            return 0;
        }
        if (args.value(1) == u"memory-child")
            return memoryChild(args.value(2), args.value(3));
        if (args.value(1) == u"memory")
            return memory(app.applicationFilePath());
        if (args.value(1) == u"same")
            return same();
        return times();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
