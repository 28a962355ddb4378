/*
 * Builds the batch help as one HTML string. A small writer collects headings, paragraphs, lists
 * and tables in call order, and a single function feeds it section by section. The prose is fixed
 * Czech text, while column names, figure titles, formulas, link words, waste kinds and
 * coefficients are read from the engine and the method tables when the help is built. The only
 * input from the caller is the name of the comparison scenario.
 */
#include "batch/help/batchhelp.h"

#include "advisor/advice.h"
#include "batch/engine/summary.h"
#include "method/coefficients.h"

#include <QStringList>

namespace kel::batch {

namespace {

// An append-only buffer: each call adds one complete block with its tags closed, so blocks can
// follow one another in whatever order the caller likes, and that order is the order on the page.
// Callers pass plain text, since the escaping is done here and markup in the text would show up as
// literal characters.
class Html {
public:
    // The text is escaped but the anchor goes into the attribute as it is, so an anchor must be a
    // plain word without quotes or markup. It must also be unique in the document, and renaming
    // one breaks the links that point to it.
    void heading(const QString &text, const QString &anchor)
    {
        html_ += QStringLiteral("<h3><a name=\"") + anchor + QStringLiteral("\"></a>") + text.toHtmlEscaped()
                 + QStringLiteral("</h3>");
    }
    void para(const QString &text) { html_ += QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>"); }
    // Each string becomes one item; an empty list still leaves an empty list element behind.
    void list(const QStringList &items)
    {
        html_ += QStringLiteral("<ul>");
        for (const QString &i : items)
            html_ += QStringLiteral("<li>") + i.toHtmlEscaped() + QStringLiteral("</li>");
        html_ += QStringLiteral("</ul>");
    }
    // Widths are not compared: a row shorter or longer than the header is written as given, so
    // callers must build rows with as many cells as the header has. With no rows only the header
    // row is written.
    void table(const QStringList &header, const QList<QStringList> &rows)
    {
        html_ += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\" border=\"1\"><tr>");
        for (const QString &h : header)
            html_ += QStringLiteral("<th align=\"left\">") + h.toHtmlEscaped() + QStringLiteral("</th>");
        html_ += QStringLiteral("</tr>");
        for (const QStringList &r : rows) {
            html_ += QStringLiteral("<tr>");
            for (const QString &c : r)
                html_ += QStringLiteral("<td>") + c.toHtmlEscaped() + QStringLiteral("</td>");
            html_ += QStringLiteral("</tr>");
        }
        html_ += QStringLiteral("</table>");
    }
    // Gives a fragment, with no html or body element around the blocks.
    QString html() const { return html_; }

private:
    QString html_;
};

// Adds Czech quotation marks only, so Obec becomes „Obec“. Nothing is escaped here; the Html
// method that receives the result does that once.
QString quoted(const QString &t) { return QStringLiteral("„") + t + QStringLiteral("“"); }

} // namespace

// The baseline appears only in the section on scenarios, printed exactly as passed and not looked
// up in a table, so a caller that wants the table's spelling must pass it.
QString batchHelpDocument(const QString &baseline)
{
    Html d;
    d.heading(QStringLiteral("Hromadný výpočet"), QStringLiteral("uvod"));
    d.para(QStringLiteral(
        "Hromadný výpočet spočítá tabulku obcí a scénářů stejnými výpočty jako okna programu: každý řádek je "
        "jedna obec v jednom scénáři a dá tytéž řádky výpisu, jaké by zapsala okna pro stejné zadání. Chybná "
        "buňka zastaví jen svůj výpočet; ostatní výpočty řádku i ostatní řádky běží dál."));

    d.heading(QStringLiteral("Sloupce tabulky"), QStringLiteral("tabulka"));
    d.para(QStringLiteral("Záhlaví v prvním řádku pojmenuje sloupce; povinný je jen sloupec „obec“, ostatní "
                          "mohou chybět a jejich pořadí je libovolné. Prázdná buňka je jako nevyplněné pole okna."));
    // One row per input column in index order, so a column added to the engine's list appears here
    // without an edit. The inner braces make the id and title a single two-cell row.
    QList<QStringList> columns;
    for (int c = 0; c < columnCount; ++c)
        columns << QStringList{columnId(c), columnTitle(c)};
    d.table({QStringLiteral("Sloupec"), QStringLiteral("Význam")}, columns);
    d.para(QStringLiteral("Výsledky přidají za vstupní sloupce tyto ukazatele:"));
    QList<QStringList> figures;
    for (int f = 0; f < figureCount; ++f)
        figures << QStringList{figureId(f), figureTitle(f)};
    d.table({QStringLiteral("Sloupec"), QStringLiteral("Ukazatel")}, figures);
    d.para(QStringLiteral("„BRKO“ je biologicky rozložitelná část komunálního odpadu, jak ji uvádí řádek výpisu "
                          "„Množství BRKO je …“; „Odpad celkem“ je všechen komunální odpad obce."));

    d.heading(QStringLiteral("Slova místo čísel"), QStringLiteral("slova"));
    // Column ids, link words and waste kinds come from the engine's constants, so a changed
    // spelling carries over. The explanations around them are fixed text and have to be edited by
    // hand when the meaning changes.
    d.list({columnId(kontejner_t) + QStringLiteral(", ") + columnId(nadoba_t) + QStringLiteral(": ") + quoted(linkBrko)
                + QStringLiteral(" je množství BRKO tohoto řádku, ") + quoted(linkBro)
                + QStringLiteral(" množství BRO tohoto řádku, obojí jak je vypsáno."),
            columnId(nadoby_ks) + QStringLiteral(", ") + columnId(kontejnery_ks) + QStringLiteral(": ")
                + quoted(linkCount) + QStringLiteral(" je počet nádob nebo kontejnerů vypočtený v tomto řádku."),
            columnId(druh_bioodpadu) + QStringLiteral(": položka seznamu ") + wasteKinds().join(QStringLiteral(", "))
                + QStringLiteral(" nebo její začátek.")});
    d.para(QStringLiteral("Odkaz na výsledek, který v řádku nevznikl, je chyba své buňky."));

    d.heading(QStringLiteral("Scénáře a srovnávací scénář"), QStringLiteral("scenare"));
    // Two different names meet here: defaultScenario is what an empty scenar cell stands for,
    // while baseline is the scenario chosen for comparison. They coincide only when the caller
    // passes the default.
    d.list({QStringLiteral("Prázdný sloupec scenar znamená scénář ") + quoted(defaultScenario) + u'.',
            QStringLiteral("Mezery na začátku a na konci názvu scénáře se nepočítají. Názvy, které se liší jen "
                           "velikostí písmen nebo mezerami uvnitř, jsou jeden scénář pod názvem, který se v "
                           "tabulce objevil první; řádek s jiným zápisem dostane varování s oběma zápisy."),
            QStringLiteral("Srovnávací scénář je ") + quoted(baseline)
                + QStringLiteral("; jinak ho zvolí volba --vychozi NÁZEV nebo výběr v okně. Souhrn, rozdíly, graf "
                                 "i zpráva se řídí touto volbou.")});

    d.heading(QStringLiteral("Párování obcí"), QStringLiteral("parovani"));
    // These sentences restate in words the pairing that pairRows and sumUp carry out, and nothing
    // ties them to that code. A change to the pairing rules needs a matching change here.
    d.list({QStringLiteral("Každý scénář se srovnává se srovnávacím scénářem jen přes obce, které mají v obou "
                           "scénářích řádek s nějakým výsledkem (páry)."),
            QStringLiteral("Obec se páruje podle sloupce kod_obce, řádek bez kódu podle sloupce obec."),
            QStringLiteral("Rozdíl ukazatele se bere jen přes páry, v nichž oba řádky ten ukazatel spočetly; "
                           "počet takových párů stojí u rozdílu."),
            QStringLiteral("Souhrn uvede počet párů a vyjmenuje obce, které jsou jen v jednom z obou scénářů, "
                           "například „3 obce jen ve výchozím: Netín, Sázava, Rudolec“; totéž je v Kontrolách."),
            QStringLiteral("Tabulka rozdílů (list Rozdíly) má pro každý pár kod_obce, obec, scenar a rozdíl "
                           "každého ukazatele: scénář minus srovnávací scénář."),
            QStringLiteral("Opakuje-li se kód obce v jednom scénáři, je opakovaný řádek chyba a do součtů ani "
                           "párů nejde; obec bez kódu ve scénáři dvakrát páruje jen svým prvním řádkem.")});

    d.heading(QStringLiteral("Součty a poměry"), QStringLiteral("soucty"));
    d.list({QStringLiteral("Ukazatel řádku se do součtu scénáře započte, jen když ho řádek spočetl; u každého "
                           "součtu stojí počet takových řádků."),
            QStringLiteral("„Řádků v součtu“ jsou řádky, které spočetly aspoň jeden ukazatel a neopakují jiný; "
                           "řádky bez jediného výsledku vyjmenují Kontroly."),
            QStringLiteral("Ukazatel na obyvatele je poměr součtů, nikdy součet sazeb obcí.")});
    // The formulas come from figureFormula, so the help shows the same wording as its other users.
    // For a rate it is a ratio of sums: 20 t for 100 inhabitants and 30 t for 300 give 50 × 1000 /
    // 400 = 125, whereas adding the two rates, 200 and 100, would give 300.
    QList<QStringList> formulas;
    for (int f = 0; f < figureCount; ++f)
        formulas << QStringList{figureTitle(f), figureFormula(f)};
    d.table({QStringLiteral("Ukazatel"), QStringLiteral("Výpočet za scénář")}, formulas);
    // The decimals named here are plain text, not taken from groupedFigure, so the two must be
    // kept in step.
    d.para(QStringLiteral("Zpráva tiskne tuny a sazby na dvě desetinná místa, objemy, kusy a koruny celé, s "
                          "mezerami mezi trojicemi číslic. Soubory XLSX a CSV drží přesné číslice výsledků, jak je "
                          "vypisují okna (nejvýše 15 platných číslic)."));

    d.heading(QStringLiteral("Chyby a varování"), QStringLiteral("kontroly"));
    d.para(QStringLiteral("Chyba zastaví výpočet, k němuž buňka patří; varování jen upozorní a žádné číslo "
                          "nezmění. Každé jmenuje řádek a sloupec. Varování dostane:"));
    // The items complete the sentence opened by the paragraph before, hence the semicolons and the
    // full stop on the last one; a new item belongs before the last. The yield item refers to the
    // coefficient table below, so that section has to stay after this one.
    d.list({QStringLiteral("záporná plocha, hmota, počet obyvatel, počet nádob či kontejnerů, cena nebo "
                           "vzdálenost;"),
            QStringLiteral("plocha s prázdnou nebo nulovou výtěžností a výtěžnost bez plochy;"),
            QStringLiteral("výtěžnost mimo rozsah, který doporučuje okno výpočtu BRO (tabulka koeficientů níže);"),
            QStringLiteral("obec s různým počtem obyvatel v různých scénářích;"),
            QStringLiteral("kód obce, který nemá šest číslic, a jiný zápis názvu již známého scénáře.")});
    d.para(QStringLiteral("Chybové zprávy jsou česky, například „„1 250“ není platné celé číslo: číslice se "
                          "nepíší s mezerami.“"));

    d.heading(QStringLiteral("Soubory"), QStringLiteral("soubory"));
    d.list({QStringLiteral("XLSX: listy Výsledky (řádek po řádku), Souhrn (po scénářích: řádky v součtu, páry, "
                           "součty s počty, hodnoty v párech a rozdíly), Rozdíly (po obcích), Kontroly (chyby, "
                           "varování a poznámky srovnání) a Metodika (koeficienty a vzorce)."),
            QStringLiteral("CSV: list Výsledky se středníkem a desetinnou čárkou, UTF-8 s BOM nebo Windows-1250."),
            QStringLiteral("PDF: zpráva A4 s titulní stranou (název, zpracovatel, autor, datum studie), souhrnem, "
                           "grafem, tabulkou rozdílů, volitelně stránkami obcí, kontrolami a touto metodikou.")});

    d.heading(QStringLiteral("Příkazová řádka"), QStringLiteral("prikazy"));
    d.list({QStringLiteral("kelvora-davka VSTUP.csv -o VÝSTUP.xlsx [-o VÝSTUP.csv] [-o ZPRÁVA.pdf]"),
            QStringLiteral("--vychozi NÁZEV: srovnávací scénář; --nazev, --zpracovatel, --autor, --datum: údaje "
                           "studie ve zprávě; --bez-obci: zpráva bez stránek jednotlivých obcí.")});

    d.heading(QStringLiteral("Koeficienty modelů"), QStringLiteral("koeficienty"));
    QList<QStringList> coefficients;
    // Values are formatted with a comma to match the Czech text. The rows follow the order of
    // method::coefficients(), with the module name repeated on each row instead of grouping them.
    for (const method::Coefficient &c : method::coefficients())
        coefficients << QStringList{method::moduleName(c.module), c.name, method::valueText(c, u','), c.unit};
    d.table({QStringLiteral("Modul"), QStringLiteral("Koeficient"), QStringLiteral("Hodnota"),
             QStringLiteral("Jednotka")},
            coefficients);
    return d.html();
}

} // namespace kel::batch
