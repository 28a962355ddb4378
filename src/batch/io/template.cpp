/*
 * Writes a template input table that a planner can fill in: a header of all column ids and two
 * sample rows. The target's extension picks the path. A CSV is built as text records in memory and
 * written in one go, while a workbook is put together in a zip, with a second sheet listing the
 * accepted words, and then copied to the target. Both take the same rows, so the samples can't
 * differ between formats; any other extension is refused with InputError.
 */
#include "advisor/advice.h"
#include "batch/engine/inputerror.h"
#include "batch/io/csvwriter.h"
#include "batch/io/output.h"
#include "batch/io/tables.h"
#include "batch/io/xlsxwriter.h"

namespace kel::batch {

namespace {

// The template's two worked rows: one municipality, its default scenario
// and a variant, every module and every link word.
QList<std::array<QString, columnCount>> templateRows(QChar decimal)
{
    // Figures are written here with a point and get the caller's separator: with a comma, "1.5"
    // becomes "1,5".
    const auto d = [decimal](const char *text) { return QString::fromLatin1(text).replace(u'.', decimal); };
    std::array<QString, columnCount> a, b;
    a[kod_obce] = QStringLiteral("500011");
    a[obec] = QStringLiteral("Horní Ves");
    a[obyvatel] = QStringLiteral("1000");
    a[obyvatel_c] = QStringLiteral("600");
    a[obyvatel_p] = QStringLiteral("400");
    a[zahrady_ha] = d("1.5");
    a[zahrady_t_ha] = QStringLiteral("8");
    a[parky_ha] = d("0.75");
    a[parky_t_ha] = d("12.5");
    a[drevni_hmota_t] = QStringLiteral("3");
    a[verejna_zelen_t] = d("0.2");
    a[ostatni_hmota_t] = QStringLiteral("1");
    a[kontejner_m3] = QStringLiteral("14");
    a[kontejner_svozu] = QStringLiteral("12");
    // A word in place of a figure: the amount comes from this row's own BRO result, as
    // allowedWords() explains to the planner.
    a[kontejner_t] = linkBro;
    a[nadoba_l] = QStringLiteral("120");
    a[nadoba_svozu] = QStringLiteral("52");
    a[nadoba_t] = linkBrko;
    a[druh_bioodpadu] = QStringLiteral("BRO ze zahrad");
    a[nadoby_ks] = linkCount;
    a[cena_nadoby_kc] = QStringLiteral("500");
    a[kontejnery_ks] = linkCount;
    a[cena_kontejneru_kc] = QStringLiteral("20000");
    a[km] = QStringLiteral("100");
    a[cena_km_kc] = QStringLiteral("25");
    // The variant starts as a full copy, so whatever isn't set below stays equal to the first row.
    // That row leaves scenar empty, which stands for the default scenario.
    b = a;
    b[scenar] = QStringLiteral("varianta A");
    b[nadoba_l] = QStringLiteral("240");
    b[nadoba_svozu] = QStringLiteral("52");
    b[druh_bioodpadu] = QStringLiteral("BRO z obce");
    b[km] = QStringLiteral("80");
    return {a, b};
}

QString wasteKindsText() { return wasteKinds().join(QStringLiteral(", ")); }

// Rows of the second sheet, its heading first, three cells each. Column names come from
// columnId(), so they match the header of the first sheet.
QList<QStringList> allowedWords()
{
    return {
        {QStringLiteral("sloupec"), QStringLiteral("povolená slova"), QStringLiteral("význam")},
        {columnId(kontejner_t) + QStringLiteral(", ") + columnId(nadoba_t), linkBrko,
         QStringLiteral("množství z výsledku BRKO tohoto řádku, jak je vypsáno")},
        {columnId(kontejner_t) + QStringLiteral(", ") + columnId(nadoba_t), linkBro,
         QStringLiteral("množství z výsledku BRO tohoto řádku, jak je vypsáno")},
        {columnId(nadoby_ks), linkCount, QStringLiteral("počet sběrných nádob vypočtený v tomto řádku")},
        {columnId(kontejnery_ks), linkCount, QStringLiteral("počet kontejnerů vypočtený v tomto řádku")},
        {columnId(druh_bioodpadu), wasteKindsText(), QStringLiteral("položka seznamu druhů bioodpadu")},
        {columnId(scenar), QString(),
         QStringLiteral("prázdné znamená „") + defaultScenario
             + QStringLiteral("“; názvy lišící se jen velikostí písmen nebo mezerami jsou jeden scénář; "
                              "ostatní scénáře se srovnají se srovnávacím (volba --vychozi) po obcích")},
    };
}

} // namespace

void writeTemplate(const QString &path, CsvEncoding csvEncoding)
{
    // Ids go in index order, the same index the row arrays use, so each cell lands under its own
    // heading.
    QStringList header;
    for (int c = 0; c < columnCount; ++c)
        header << columnId(c);
    // Figures with the decimal comma, as a Czech planner types them.
    const QList<std::array<QString, columnCount>> rows = templateRows(u',');
    if (hasSuffix(path, u"csv")) {
        // Guarded as the results are, should a word ever start as a
        // formula does.
        QList<QStringList> records;
        for (const auto &row : rows) {
            QStringList record;
            for (const QString &cell : row) {
                // A null result means the cell is written unchanged. Numbers such as "0,75" skip
                // the guard.
                const QString guarded = readsAsNumber(cell, u',') ? QString() : inertText(cell);
                record << (guarded.isNull() ? cell : guarded);
            }
            records << record;
        }
        // The lambda names its reference return type; without it, it would return a copy and the
        // function's reference would dangle.
        writeFileAtomically(path, csvTable(header, records.size(),
                                           [&records](qsizetype i) -> const QStringList & { return records[i]; },
                                           u';', csvEncoding));
        return;
    }
    if (!hasSuffix(path, u"xlsx"))
        throw InputError(QStringLiteral("Soubor „") + path + QStringLiteral("“: vzor umím zapsat jen jako .xlsx nebo .csv."));
    const QString obce = QStringLiteral("Obce"), words = QStringLiteral("Povolená slova");
    ZipWriter zip(path);
    {
        SheetWriter sheet(zip, 1, {obce, {}});
        sheet.texts(header);
        // In the workbook the figures are numbers, as a spreadsheet keeps
        // what a planner types.
        for (const auto &row : rows) {
            ResultRow cells;
            // The last flag makes a number cell: set for "1,5", not for "varianta A".
            for (const QString &cell : row)
                cells.append({cell, false, readsAsNumber(cell, u',')});
            sheet.row(cells);
        }
        sheet.end();
    }
    {
        SheetWriter sheet(zip, 2, {words, {30, 60, 60}});
        for (const QStringList &r : allowedWords())
            sheet.texts(r);
        sheet.end();
    }
    // The names stand in the order of the sheet numbers 1 and 2 given above.
    writeWorkbookParts(zip, {obce, words});
    // The archive must be closed before it is copied, as a zip's directory comes at its end.
    zip.close();
    PendingOutput save(path);
    save.prepare([&zip](QIODevice &out) { return zip.copyTo(out); });
    save.commit();
}

} // namespace kel::batch
