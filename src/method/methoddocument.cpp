/*
 * Builds the description of the program's calculations as one HTML string. methodDocument()
 * creates a Document with one decimal separator and passes it through the section functions, which
 * append to the same html_, so their call order is the page order. Coefficient tables are filled
 * from method::coefficients(), while the Czech prose and formulas are written out here and must be
 * kept in step with the models by hand.
 */
#include "method/methoddocument.h"

#include "common/numbers.h"
#include "containers/containers_model.h"
#include "method/coefficients.h"
#include "method/pagefacts.h"

#include <QList>
#include <QStringList>
#include <span>

namespace kel {

namespace {

using method::Coefficient;
using method::Module;

// The document is written as HTML for QTextBrowser, a section per module.
// Every figure in it goes through figure(), so one separator holds
// throughout.
class Document {
public:
    explicit Document(QChar separator) : separator_(separator), coefficients_(method::coefficients()) {}

    QChar separator() const { return separator_; }
    // The result is already escaped, so it can be joined straight into para(), steps() or the
    // value of row().
    QString figure(Extended value) const { return floatToStr(value, separator_).toHtmlEscaped(); }
    // The figures as the windows' lists offer them. A semicolon between
    // them, as a decimal comma would make a comma-separated list ambiguous.
    QString figures(std::span<const Extended> values) const
    {
        return choiceItems(values, separator_).join(QStringLiteral("; ")).toHtmlEscaped();
    }

    // A section's heading carries the anchor the window opens at.
    void heading(const QString &text, const QString &anchor = {})
    {
        // Only text is escaped; anchor goes into the attribute as it is, so it must be a plain
        // word such as "brko".
        html_ += QStringLiteral("<h3>");
        if (!anchor.isEmpty())
            html_ += QStringLiteral("<a name=\"") + anchor + QStringLiteral("\"></a>");
        html_ += text.toHtmlEscaped() + QStringLiteral("</h3>");
    }
    // Takes HTML and escapes nothing: a caller that joins in plain text must escape it first, as
    // figuresAndFiles() does with the page title.
    void para(const QString &text) { html_ += QStringLiteral("<p>") + text + QStringLiteral("</p>"); }
    void steps(const QStringList &items)
    {
        // The items are HTML, as in para(). The list numbers them from 1 by position, and prose
        // that cites a step relies on that.
        html_ += QStringLiteral("<ol>");
        for (const QString &item : items)
            html_ += QStringLiteral("<li>") + item + QStringLiteral("</li>");
        html_ += QStringLiteral("</ol>");
    }
    // A table of figures: what, value, unit.
    void beginTable(const QString &what = QStringLiteral("Koeficient"))
    {
        // Rows belong between this call and endTable(), which closes the tag opened here. what is
        // not escaped.
        html_ += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\"><tr><th align=\"left\">") + what
                 + QStringLiteral("</th><th align=\"right\">Hodnota</th><th align=\"left\">Jednotka</th></tr>");
    }
    void row(const QString &name, const QString &value, const QString &unit)
    {
        // name and unit are escaped here but value is not, so it must arrive escaped; escaping it
        // again would show entities to the reader as text.
        html_ += QStringLiteral("<tr><td>") + name.toHtmlEscaped() + QStringLiteral("</td><td align=\"right\">")
                 + value + QStringLiteral("</td><td>") + unit.toHtmlEscaped() + QStringLiteral("</td></tr>");
    }
    // The module's rows of the one table of coefficients, in its order.
    void coefficientRows(Module module)
    {
        // The whole list is scanned for each table, so a coefficient added to
        // method::coefficients() under this module appears without a change here. A range fills
        // the value cell with both ends, such as 8 - 15.
        for (const Coefficient &c : coefficients_)
            if (c.module == module)
                row(c.name, method::valueText(c, separator_).toHtmlEscaped(), c.unit);
    }
    void endTable() { html_ += QStringLiteral("</table>"); }
    QString html() const { return html_; }

private:
    QChar separator_;
    QList<Coefficient> coefficients_;
    QString html_;
};

void aboutTheProgram(Document &d)
{
    d.heading(QStringLiteral("Kelvora, verze ") + QStringLiteral(KELVORA_VERSION));
    d.para(QStringLiteral(
        "Plánování nakládání s biologicky rozložitelným odpadem jedné obce. Každý výpočet zapíše svůj "
        "výsledek jako řádek do pole „Výsledky“ v hlavním okně; je-li zadán název obce, stojí na začátku "
        "řádku. Výsledky lze uložit jako TXT (Ctrl+S) nebo PDF (Ctrl+Shift+S), vytisknout (Ctrl+P) a celé "
        "zkopírovat („Kopírovat vše“ v nabídce pravého tlačítka myši nad polem „Výsledky“). Toto okno otevře "
        "klávesa F1 v kterémkoli okně programu."));
}

void brkoModule(Document &d)
{
    // The anchor is a fixed word, independent of the Czech heading: whoever opens the page at this
    // section must use the same spelling.
    d.heading(method::moduleName(Module::Brko), QStringLiteral("brko"));
    d.para(QStringLiteral("Vstupy: počet obyvatel a jeho rozdělení do skupin C a P; součet C a P musí dát počet "
                          "obyvatel."));
    // The order matters: the paragraph below cites steps 3 and 5 by number, so a step added or
    // moved means changing it too. Step 2 in numbers: 100 t a year for 250 inhabitants is 100 ×
    // 1000 / 250 = 400 kg each.
    d.steps({
        QStringLiteral("Odpad skupiny [kg/rok] = počet obyvatel skupiny × produkce v 1. období × délka 1. "
                       "období + počet obyvatel skupiny × produkce ve 2. období × délka 2. období, zvlášť pro "
                       "skupinu C a pro skupinu P."),
        QStringLiteral("Celkové množství odpadu [t/rok] = odpad obou skupin / 1000; na obyvatele "
                       "[kg/obyv./rok] = celkové množství × 1000 / počet obyvatel, useknuto na tři desetinná "
                       "místa."),
        QStringLiteral("Množství BRKO [t/rok] = odpad skupiny C × podíl BRO ve skupině C + odpad skupiny P × "
                       "podíl BRO ve skupině P, useknuto na celé kg, / 1000."),
        QStringLiteral("Se započtením výtěžnosti [t/rok] = množství BRKO × výtěžnost / 100, useknuto na celé "
                       "kg."),
        QStringLiteral("Objem odpadu [m3] = množství se započtením výtěžnosti × 1000 / objemová hmotnost, "
                       "useknuto na celé m3."),
    });
    d.para(QStringLiteral("Do výsledků: „Množství BRKO je …tun, což je …m3.“ s množstvím BRKO z kroku 3 a "
                          "objemem z kroku 5. Mezivýpočty ukáže volba „Zobrazit mezivýpočty“."));
    d.beginTable();
    d.coefficientRows(Module::Brko);
    d.endTable();
}

void broModule(Document &d)
{
    d.heading(method::moduleName(Module::Bro), QStringLiteral("bro"));
    d.para(QStringLiteral(
        "Vstupy: plochy zahrad, parků, hřišť, luk, pastvin a ostatních ploch [ha] a hmoty dřevní hmoty, "
        "veřejné zeleně a ostatní hmoty [t] v kroku 1/2; výtěžnost každé plochy [t/ha/rok] v kroku 2/2."));
    // For example, 2 ha at 10 t/ha and 3 ha at 5 t/ha with 4 t of wood give 20 + 15 + 4 = 39 t.
    d.para(QStringLiteral("Množství BRO [t/rok] = součet ploch, každá násobená výtěžností své plochy, + dřevní "
                          "hmota + veřejná zeleň + ostatní hmota. Hmoty se přičítají tak, jak jsou zadány."));
    d.para(QStringLiteral("Do výsledků: „Množství BRO je: … tun.“ Doporučené výtěžnosti ukazuje krok 2/2 jen "
                          "pro vodítko; zadané hodnoty se s nimi neporovnávají:"));
    // The first column is headed by area, because the BRO coefficients are named by the kind of
    // area alone.
    d.beginTable(QStringLiteral("Plocha"));
    d.coefficientRows(Module::Bro);
    d.endTable();
}

void advisorModule(Document &d)
{
    // Module has no value for this section, so its heading is spelled out rather than taken from
    // moduleName().
    d.heading(QStringLiteral("Návrh systému sběru biomasy"), QStringLiteral("advisor"));
    d.para(QStringLiteral("Nic nepočítá a do výsledků nic nezapisuje: podle zvoleného druhu bioodpadu ukáže "
                          "doporučený interval odvozu, velikost nádob, jejich umístění a způsob odvozu."));
}

void containersModule(Document &d)
{
    d.heading(method::moduleName(Module::Containers), QStringLiteral("containers"));
    d.para(QStringLiteral("Vstupy: druh nádoby (kontejner VOK, sběrná nádoba) a její objem v kroku 1/2; počet "
                          "svozů za rok a množství odpadu k odvozu za rok [t] v kroku 2/2."));
    // Containers are sized in m3 and bins in litres, so only the second formula multiplies by
    // litresPerCubicMetre. With assumed figures, 52 t over 52 pickups at 0.25 t/m3 is 4 m3 or 4000
    // l a time; bins of 240 l give 16.67, rounded up to 17.
    d.steps({
        QStringLiteral("Počet kontejnerů = množství [t/rok] / počet svozů za rok / objemová hmotnost v "
                       "kontejneru [t/m3] / objem kontejneru [m3], zaokrouhleno nahoru na celé kusy."),
        QStringLiteral("Počet sběrných nádob = množství [t/rok] / počet svozů za rok / objemová hmotnost ve "
                       "sběrné nádobě [t/m3] × ")
            + d.figure(litresPerCubicMetre)
            + QStringLiteral(" [l/m3] / objem nádoby [l], zaokrouhleno nahoru na celé kusy."),
    });
    d.para(QStringLiteral("Do výsledků: „Počet kontejnerů za dané období bude: …“ a „Počet sběrných nádob za dané "
                          "období bude: …“. Místo nabízených objemů a počtů svozů lze zadat vlastní."));
    // The lists' offers are not coefficients (the user may type any other),
    // so they stand only here, below the module's coefficients.
    const QString pickups = QStringLiteral("svozů/rok");
    d.beginTable(QStringLiteral("Koeficient, nabídka"));
    d.coefficientRows(Module::Containers);
    d.row(QStringLiteral("Nabízené objemy kontejnerů"), d.figures(containerVolumesM3), QStringLiteral("m3"));
    d.row(QStringLiteral("Nabízené objemy sběrných nádob"), d.figures(binVolumesLitres), QStringLiteral("l"));
    d.row(QStringLiteral("Nabízené počty svozů kontejnerů"), d.figures(containerPickupsPerYear), pickups);
    d.row(QStringLiteral("Nabízené počty svozů sběrných nádob"), d.figures(binPickupsPerYear), pickups);
    d.endTable();
}

void economyModule(Document &d)
{
    d.heading(QStringLiteral("Výpočet ekonomické rozvahy"), QStringLiteral("economy"));
    // For example, 10 bins at 500 and 2 containers at 8000 cost 5000 + 16000 = 21000; 100 km at 30
    // add a separate transport cost of 3000.
    d.para(QStringLiteral("Vstupy: celá čísla. Náklady na sběrné nádoby = počet nádob × cena za 1 nádobu + počet "
                          "kontejnerů × cena za 1 kontejner. Náklady na dopravu = počet ujetých km × cena za 1 km. "
                          "Výsledek se zapíše do výsledků a ukáže ve zprávě; okno zůstane otevřené."));
}

void figuresAndFiles(Document &d)
{
    const QString separator = QString(d.separator()).toHtmlEscaped();
    d.heading(QStringLiteral("Zobrazení čísel"));
    // The limits go through figure() so that they appear with the very separator the sentence
    // names. The L suffix makes them long double literals, so 0.0001 is not rounded to double
    // first.
    d.para(QStringLiteral("Čísla se zadávají i zobrazují s desetinným oddělovačem podle nastavení systému (nyní "
                          "„")
           + separator
           + QStringLiteral("“), bez oddělovače tisíců. Výpočty probíhají v rozšířené přesnosti; výsledky se "
                            "zobrazují s nejvýše ")
           + d.figure(15) + QStringLiteral(" platnými číslicemi, čísla menší než ") + d.figure(0.0001L)
           + QStringLiteral(" a od ") + d.figure(1E15L) + QStringLiteral(" výše ve vědeckém zápisu (například ")
           + d.figure(0.00001L) + QStringLiteral(")."));
    d.heading(QStringLiteral("Uložené soubory"));
    d.para(QStringLiteral("„Uložit výsledky jako TXT“ uloží přesný text pole „Výsledky“ bez hlavičky: kódování "
                          "Windows-1250, řádky ukončené CR LF (bajty ")
           + d.figure(13) + QStringLiteral(" a ") + d.figure(10) + QStringLiteral(")."));
    // The margin and title are read from constants, so this description follows them when they
    // change.
    d.para(QStringLiteral("Tisk a PDF: stránka A4 s okraji ") + d.figure(resultsPageMarginMm)
           + QStringLiteral(" mm, v záhlaví „") + resultsPagesTitle.toHtmlEscaped()
           + QStringLiteral("“, název obce a datum a čas tisku, v zápatí „strana N z M“."));
}

} // namespace

QString methodDocument(QChar decimalSeparator)
{
    Document d(decimalSeparator);
    // No section reads what another wrote, but each must close the table it opens, or the next
    // heading would land inside it.
    aboutTheProgram(d);
    brkoModule(d);
    broModule(d);
    advisorModule(d);
    containersModule(d);
    economyModule(d);
    figuresAndFiles(d);
    return d.html();
}

// Takes the separator in force at the time of the call; a page built earlier keeps its own.
QString methodDocument() { return methodDocument(decimalSeparator()); }

} // namespace kel
