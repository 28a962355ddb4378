// The batch on a country-sized table, each figure beside its baseline:
//   bench_batch times   6,258 municipalities x 3 scenarios, every module:
//                       CSV to XLSX + CSV, time per row, against the same
//                       rows through the model functions and number texts
//                       alone (cells already split, no files);
//   bench_batch memory  peak resident memory of CSV to CSV and of CSV to
//                       XLSX at 200k rows against 20k rows, each in a
//                       fresh process.
#include "batch/io/output.h"
#include "batch/io/tables.h"
#include "batch/engine/run.h"
#include "brko/brko_model.h"
#include "bro/bro_model.h"
#include "common/arith.h"
#include "containers/containers_model.h"
#include "economy/economy_model.h"
#include "interleave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <string>
#include <sys/resource.h>

using namespace kel;
using namespace kel::batch;
using kel::floatToStr;

namespace {

const char *const header =
    "kod_obce;obec;scenar;obyvatel;obyvatel_c;obyvatel_p;zahrady_ha;zahrady_t_ha;parky_ha;parky_t_ha;hriste_ha;"
    "hriste_t_ha;louky_ha;louky_t_ha;pastviny_ha;pastviny_t_ha;ostatni_plochy_ha;ostatni_plochy_t_ha;"
    "drevni_hmota_t;verejna_zelen_t;ostatni_hmota_t;kontejner_m3;kontejner_svozu;kontejner_t;nadoba_l;"
    "nadoba_svozu;nadoba_t;druh_bioodpadu;nadoby_ks;cena_nadoby_kc;kontejnery_ks;cena_kontejneru_kc;km;cena_km_kc";

// A table of municipalities with public-looking figures: every module in
// every row, the links included, three scenarios each.
void writeTable(const QString &path, int rows)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("\xEF\xBB\xBF");
    f.write(header);
    f.write("\r\n");
    const char *scenarios[] = {"", "varianta A", "varianta B"};
    const char *kinds[] = {"Kuchyňský odpad", "BRO ze zahrad", "BRO z obce", "Dřevní odpad", "Ostatní odpady"};
    quint32 seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(n));
    };
    QByteArray line;
    for (int r = 0; r < rows; ++r) {
        const int municipality = r / 3;
        const int population = 50 + next(20000);
        const int c = next(population + 1);
        line = QByteArray::number(100000 + municipality % 900000) + ";Obec " + QByteArray::number(municipality) + ";"
               + scenarios[r % 3] + ";" + QByteArray::number(population) + ";" + QByteArray::number(c) + ";"
               + QByteArray::number(population - c);
        for (int k = 0; k < 6; ++k)
            line += ";" + QByteArray::number(next(5000)) + "," + QByteArray::number(next(100)) + ";"
                    + QByteArray::number(8 + next(8));
        line += ";" + QByteArray::number(next(300)) + ",5;" + QByteArray::number(next(100)) + ";"
                + QByteArray::number(next(50)) + ",25";
        line += r % 2 ? ";14;12;BRO;120;52;BRKO" : ";18;24;BRKO;240;26;BRO";
        line += QByteArray(";") + kinds[next(5)] + ";vypocet;" + QByteArray::number(400 + next(200))
                + ";vypocet;" + QByteArray::number(20000 + next(5000)) + ";" + QByteArray::number(next(5000)) + ";"
                + QByteArray::number(20 + next(10)) + "\r\n";
        f.write(line);
    }
}

std::vector<InputRow> readRows(const QString &path)
{
    auto source = openTable(path);
    QStringList record;
    qint64 n = 0;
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
    const double bro = toDouble(broTotal(in));
    prefixed(broResultText(bro));
    const QString brkoText = floatToStr(brko::moduleValues.bioTons), broText = floatToStr(Extended(bro));
    const auto tonnes = [&](int column) {
        return strToFloat(row.cell(column) == u"BRKO" ? brkoText : row.cell(column) == u"BRO" ? broText : row.cell(column));
    };
    const std::int64_t containers = vesselCount(containerQuotient(
        tonnes(kontejner_t), strToFloat(row.cell(kontejner_svozu)), strToFloat(row.cell(kontejner_m3))));
    prefixed(containerCountLine(containers));
    const std::int64_t bins =
        vesselCount(binQuotient(tonnes(nadoba_t), strToFloat(row.cell(nadoba_svozu)), strToFloat(row.cell(nadoba_l))));
    prefixed(binCountLine(bins));
    const Extended vessels =
        vesselCost(strToInt(floatToStr(Extended(bins))), strToInt(row.cell(cena_nadoby_kc)),
                   strToInt(floatToStr(Extended(containers))), strToInt(row.cell(cena_kontejneru_kc)));
    prefixed(vesselCostLine(vessels));
    const Extended transport = transportCost(strToInt(row.cell(km)), strToInt(row.cell(cena_km_kc)));
    prefixed(transportCostLine(transport));
    // The figures printed as the results print them.
    Extended sum = 0;
    for (const Extended v : {brko::moduleValues.brkoTotalTons, brko::moduleValues.kgPerInhabitant,
                             brko::moduleValues.bioTons, brko::moduleValues.bioYieldTons,
                             brko::moduleValues.bioVolumeM3, Extended(bro), Extended(containers), Extended(bins),
                             vessels, transport})
        sum += floatToStr(v).size();
    return sum;
}

int times()
{
    QTemporaryDir dir;
    const int rows = 6258 * 3;
    const QString in = dir.filePath(QStringLiteral("obce.csv"));
    writeTable(in, rows);
    const std::vector<InputRow> parsed = readRows(in);
    const QString xlsx = dir.filePath(QStringLiteral("vysledky.xlsx")), csv = dir.filePath(QStringLiteral("vysledky.csv"));
    volatile Extended sink = 0;
    qint64 computed = 0;
    bench::interleave(
        {
            {"batch_csv_to_xlsx_csv",
             [&] {
                 auto x = xlsxResults(xlsx);
                 auto c = csvResults(csv);
                 auto source = openTable(in);
                 computed = runBatch(*source, in, {x.get(), c.get()}).rowsComputed();
             },
             {}, double(rows)},
            {"batch_models_alone",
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
             {}, double(rows)},
        },
        7, 0.0);
    if (computed != rows)
        std::fprintf(stderr, "only %lld of %d rows computed\n", static_cast<long long>(computed), rows);
    return computed == rows ? 0 : 1;
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int memoryChild(const QString &in, const QString &out)
{
    auto w = resultsFor(out);
    auto source = openTable(in);
    const RunReport report = runBatch(*source, in, {w.get()});
    std::printf("%ld %lld\n", peakKilobytes(), static_cast<long long>(report.rows));
    return 0;
}

int memory(const QString &self)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("20k.csv")), large = dir.filePath(QStringLiteral("200k.csv"));
    writeTable(small, 20000);
    writeTable(large, 200000);
    for (const char *format : {"csv", "xlsx"}) {
        const QString out = dir.filePath(QStringLiteral("out.") + QLatin1String(format));
        std::vector<double> smallPeaks, largePeaks;
        for (int round = 0; round < 3; ++round)
            for (const QString &in : {small, large}) {
                QProcess p;
                p.start(self, {QStringLiteral("memory-child"), in, out});
                p.waitForFinished(-1);
                const QList<QByteArray> fields = p.readAllStandardOutput().trimmed().split(' ');
                const double bytes = fields.value(0).toDouble() * 1024;
                (in == small ? smallPeaks : largePeaks).push_back(bytes);
            }
        const std::string name = std::strcmp(format, "csv") == 0 ? "batch_peak" : "batch_peak_xlsx";
        bench::printJson((name + "/200k").c_str(), "bytes", largePeaks);
        bench::printJson((name + "/20k").c_str(), "bytes", smallPeaks);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == u"memory-child")
        return memoryChild(args.value(2), args.value(3));
    if (args.value(1) == u"memory")
        return memory(app.applicationFilePath());
    return times();
}
