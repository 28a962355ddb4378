/*
 * Writes the description of the calculations as one HTML string and shows it in a modal window, or
 * passes it to a handler set in the window's place. The section writers append to one shared
 * Document in turn and take the models' coefficients from their constants. The headings' anchors
 * are the words that methodSection gives for the window in front, and by them the text opens at
 * the right module. F1 is a single action, which an application-wide event filter adds to each
 * TForm when it is shown.
 */
#include "shell/methodwindow.h"

#include "brko/brko_model.h"
#include "bro/bro_model.h"
#include "common/numbers.h"
#include "containers/containers_model.h"
#include "shell/resultspages.h"
#include "toolkit/application.h"
#include "toolkit/form.h"
#include "advisor/form5.h"
#include "brko/form1.h"
#include "brko/form2.h"
#include "bro/form4.h"
#include "bro/form8.h"
#include "containers/form6.h"
#include "containers/form9.h"
#include "economy/form7.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <QVBoxLayout>
#include <span>

namespace kel {

namespace {

// The one slot shared by setMethodWindowHandler and showMethodWindow. It is returned by reference
// so that the setter can replace its content; while it is empty, the real window is shown.
MethodWindowHandler &currentHandler()
{
    // A static inside the function is constructed on the first call, so the slot is ready however
    // early a handler is set.
    static MethodWindowHandler handler;
    return handler;
}

// Escaped here because Document puts the values it is given into the markup unchanged.
QString figure(Extended value) { return floatToStr(value).toHtmlEscaped(); }

// The figures as the windows' lists offer them. A semicolon between them,
// as a decimal comma would make a comma-separated list ambiguous.
QString figures(std::span<const Extended> values)
{
    return choiceItems(values).join(QStringLiteral("; ")).toHtmlEscaped();
}

QString range(const YieldRange &yield) { return yieldRangeFigures(yield).toHtmlEscaped(); }

// The document is written as HTML for QTextBrowser, a section per module.
class Document {
public:
    // A section's heading carries the anchor the window opens at.
    void heading(const QString &text, const QString &anchor = {})
    {
        html_ += QStringLiteral("<h3>");
        // The anchor encloses no text; its name ends up in the character format of the heading
        // that follows, where sectionStart looks for it.
        if (!anchor.isEmpty())
            html_ += QStringLiteral("<a name=\"") + anchor + QStringLiteral("\"></a>");
        // The text goes in as markup, here and in the methods below, so a caller must escape a
        // value that could hold a character special to HTML.
        html_ += text + QStringLiteral("</h3>");
    }
    void para(const QString &text) { html_ += QStringLiteral("<p>") + text + QStringLiteral("</p>"); }
    void steps(const QStringList &items)
    {
        // The numbers come from the order of the items, so a paragraph that mentions a step by
        // number depends on that order.
        html_ += QStringLiteral("<ol>");
        for (const QString &item : items)
            html_ += QStringLiteral("<li>") + item + QStringLiteral("</li>");
        html_ += QStringLiteral("</ol>");
    }
    // A table of figures: what, value, unit.
    void beginTable(const QString &what = QStringLiteral("Koeficient"))
    {
        // Leaves the table open: the rows must follow, then endTable(), before anything else is
        // written. The three headings match the three cells of row().
        html_ += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\"><tr><th align=\"left\">") + what
                 + QStringLiteral("</th><th align=\"right\">Hodnota</th><th align=\"left\">Jednotka</th></tr>");
    }
    void row(const QString &name, const QString &value, const QString &unit)
    {
        html_ += QStringLiteral("<tr><td>") + name + QStringLiteral("</td><td align=\"right\">") + value
                 + QStringLiteral("</td><td>") + unit + QStringLiteral("</td></tr>");
    }
    void endTable() { html_ += QStringLiteral("</table>"); }
    QString html() const { return html_; }

private:
    // Only ever appended to, so the sections stand in the order in which their writers are called.
    QString html_;
};

void aboutTheProgram(Document &d)
{
    // KELVORA_VERSION has to be a string literal, as QStringLiteral accepts nothing else. This
    // heading has no anchor.
    d.heading(QStringLiteral("Kelvora, verze ") + QStringLiteral(KELVORA_VERSION));
    // The shortcuts and the menu entry named here are set in TForm3::buildLogActions, and the
    // wording has to change with them.
    d.para(QStringLiteral(
        "Plánování nakládání s biologicky rozložitelným odpadem jedné obce. Každý výpočet zapíše svůj "
        "výsledek jako řádek do pole „Výsledky“ v hlavním okně; je-li zadán název obce, stojí na začátku "
        "řádku. Výsledky lze uložit jako TXT (Ctrl+S) nebo PDF (Ctrl+Shift+S), vytisknout (Ctrl+P) a celé "
        "zkopírovat („Kopírovat vše“ v nabídce pravého tlačítka myši nad polem „Výsledky“). Toto okno otevře "
        "klávesa F1 v kterémkoli okně programu."));
}

// The steps are prose and only the table reads the model's constants, so a change in the
// arithmetic must be carried over here by hand.
void brkoModule(Document &d)
{
    using namespace brko;
    // The anchor must stay the word that methodSection returns for TForm1 and TForm2; otherwise F1
    // in those windows opens the text at the top.
    d.heading(QStringLiteral("Výpočet množství BRKO"), QStringLiteral("brko"));
    d.para(QStringLiteral("Vstupy: počet obyvatel a jeho rozdělení do skupin C a P; součet C a P musí dát počet "
                          "obyvatel."));
    // The paragraph after the list refers to steps 3 and 5 by number; adding or moving a step
    // means correcting it.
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
    // Kilograms per inhabitant and week times a length in weeks give kilograms per inhabitant,
    // which is why the two periods can be added in step 1.
    const QString perWeek = QStringLiteral("kg/obyv./týden");
    const QString share = QStringLiteral("podíl z hmotnosti odpadu");
    d.beginTable();
    d.row(QStringLiteral("Produkce odpadu skupiny C v 1. období"), figure(rateCPeriodA), perWeek);
    d.row(QStringLiteral("Produkce odpadu skupiny C ve 2. období"), figure(rateCPeriodB), perWeek);
    d.row(QStringLiteral("Produkce odpadu skupiny P v 1. období"), figure(ratePPeriodA), perWeek);
    d.row(QStringLiteral("Produkce odpadu skupiny P ve 2. období"), figure(ratePPeriodB), perWeek);
    d.row(QStringLiteral("Délka 1. období"), figure(periodAFactor), QStringLiteral("týdnů"));
    d.row(QStringLiteral("Délka 2. období"), figure(periodBFactor), QStringLiteral("týdnů"));
    // The shares are fractions of the weight, used as they stand in step 3, while the yield below
    // is a percentage, which step 4 divides by 100.
    d.row(QStringLiteral("Podíl BRO ve skupině C"), figure(bioShareC), share);
    d.row(QStringLiteral("Podíl BRO ve skupině P"), figure(bioShareP), share);
    d.row(QStringLiteral("Výtěžnost"), figure(yieldPercent), QStringLiteral("%"));
    d.row(QStringLiteral("Objemová hmotnost"), figure(densityKgPerM3), QStringLiteral("kg/m3"));
    d.endTable();
}

void broModule(Document &d)
{
    d.heading(QStringLiteral("Výpočet množství BRO"), QStringLiteral("bro"));
    d.para(QStringLiteral(
        "Vstupy: plochy zahrad, parků, hřišť, luk, pastvin a ostatních ploch [ha] a hmoty dřevní hmoty, "
        "veřejné zeleně a ostatní hmoty [t] v kroku 1/2; výtěžnost každé plochy [t/ha/rok] v kroku 2/2."));
    // For example, 2 ha at 3 t/ha/year give 6 t, and 4 t of wood bring the sum to 10 t.
    d.para(QStringLiteral("Množství BRO [t/rok] = součet ploch, každá násobená výtěžností své plochy, + dřevní "
                          "hmota + veřejná zeleň + ostatní hmota. Hmoty se přičítají tak, jak jsou zadány."));
    d.para(QStringLiteral("Do výsledků: „Množství BRO je: … tun.“ Doporučené výtěžnosti ukazuje krok 2/2 jen "
                          "pro vodítko; zadané hodnoty se s nimi neporovnávají:"));
    const QString unit = QStringLiteral("t/ha/rok");
    d.beginTable(QStringLiteral("Plocha"));
    d.row(QStringLiteral("Zahrady"), range(gardenYield), unit);
    d.row(QStringLiteral("Parky"), range(parkYield), unit);
    d.row(QStringLiteral("Hřiště"), range(playgroundYield), unit);
    d.row(QStringLiteral("Louky"), range(meadowYield), unit);
    d.row(QStringLiteral("Pastviny"), range(pastureYield), unit);
    d.row(QStringLiteral("Rekreační a ostatní plochy"), range(otherAreaYield), unit);
    d.endTable();
}

void advisorModule(Document &d)
{
    d.heading(QStringLiteral("Návrh systému sběru biomasy"), QStringLiteral("advisor"));
    d.para(QStringLiteral("Nic nepočítá a do výsledků nic nezapisuje: podle zvoleného druhu bioodpadu ukáže "
                          "doporučený interval odvozu, velikost nádob, jejich umístění a způsob odvozu."));
}

void containersModule(Document &d)
{
    d.heading(QStringLiteral("Výpočet počtu nádob"), QStringLiteral("containers"));
    d.para(QStringLiteral("Vstupy: druh nádoby (kontejner VOK, sběrná nádoba) a její objem v kroku 1/2; počet "
                          "svozů za rok a množství odpadu k odvozu za rok [t] v kroku 2/2."));
    // With made-up figures: 520 t in 52 pickups is 10 t each, which at 0.5 t/m3 fills 20 m3;
    // containers of 8 m3 would number 2.5, so 3. Bins of 1100 l would number 20000 / 1100, about
    // 18.2, so 19.
    d.steps({
        QStringLiteral("Počet kontejnerů = množství [t/rok] / počet svozů za rok / objemová hmotnost v "
                       "kontejneru [t/m3] / objem kontejneru [m3], zaokrouhleno nahoru na celé kusy."),
        QStringLiteral("Počet sběrných nádob = množství [t/rok] / počet svozů za rok / objemová hmotnost ve "
                       "sběrné nádobě [t/m3] × ")
            + figure(litresPerCubicMetre)
            + QStringLiteral(" [l/m3] / objem nádoby [l], zaokrouhleno nahoru na celé kusy."),
    });
    d.para(QStringLiteral("Do výsledků: „Počet kontejnerů za dané období bude: …“ a „Počet sběrných nádob za dané "
                          "období bude: …“. Místo nabízených objemů a počtů svozů lze zadat vlastní."));
    const QString pickups = QStringLiteral("svozů/rok");
    d.beginTable(QStringLiteral("Koeficient, nabídka"));
    d.row(QStringLiteral("Objemová hmotnost odpadu v kontejneru"), figure(containerDensity), QStringLiteral("t/m3"));
    d.row(QStringLiteral("Objemová hmotnost odpadu ve sběrné nádobě"), figure(binDensity), QStringLiteral("t/m3"));
    d.row(QStringLiteral("Litrů v krychlovém metru"), figure(litresPerCubicMetre), QStringLiteral("l/m3"));
    // Containers are offered in cubic metres and bins in litres, which is why only the bins'
    // formula needs the conversion factor.
    d.row(QStringLiteral("Nabízené objemy kontejnerů"), figures(containerVolumesM3), QStringLiteral("m3"));
    d.row(QStringLiteral("Nabízené objemy sběrných nádob"), figures(binVolumesLitres), QStringLiteral("l"));
    d.row(QStringLiteral("Nabízené počty svozů kontejnerů"), figures(containerPickupsPerYear), pickups);
    d.row(QStringLiteral("Nabízené počty svozů sběrných nádob"), figures(binPickupsPerYear), pickups);
    d.endTable();
}

void economyModule(Document &d)
{
    d.heading(QStringLiteral("Výpočet ekonomické rozvahy"), QStringLiteral("economy"));
    // For example, 10 bins at 500 and 2 containers at 20000 cost 45000; transport is a separate
    // amount.
    d.para(QStringLiteral("Vstupy: celá čísla. Náklady na sběrné nádoby = počet nádob × cena za 1 nádobu + počet "
                          "kontejnerů × cena za 1 kontejner. Náklady na dopravu = počet ujetých km × cena za 1 km. "
                          "Výsledek se zapíše do výsledků a ukáže ve zprávě; okno zůstane otevřené."));
}

void figuresAndFiles(Document &d)
{
    // The separator comes from the system's settings and not from this text, so it is escaped like
    // the other values.
    const QString separator = QString(decimalSeparator()).toHtmlEscaped();
    d.heading(QStringLiteral("Zobrazení čísel"));
    // The limits and the sample pass through figure() too, so the reader sees what the program's
    // own formatting makes of them. The sample 0.00001 lies below the limit of 0.0001 and so falls
    // under the rule it illustrates.
    d.para(QStringLiteral("Čísla se zadávají i zobrazují s desetinným oddělovačem podle nastavení systému (nyní "
                          "„")
           + separator
           + QStringLiteral("“), bez oddělovače tisíců. Výpočty probíhají v rozšířené přesnosti; výsledky se "
                            "zobrazují s nejvýše ")
           + figure(15) + QStringLiteral(" platnými číslicemi, čísla menší než ") + figure(0.0001L)
           + QStringLiteral(" a od ") + figure(1E15L) + QStringLiteral(" výše ve vědeckém zápisu (například ")
           + figure(0.00001L) + QStringLiteral(")."));
    d.heading(QStringLiteral("Uložené soubory"));
    d.para(QStringLiteral("„Uložit výsledky jako TXT“ uloží přesný text pole „Výsledky“ bez hlavičky: kódování "
                          "Windows-1250, řádky ukončené CR LF (bajty ")
           + figure(13) + QStringLiteral(" a ") + figure(10) + QStringLiteral(")."));
    // The margin and the title are the constants of the results pages and follow them; the paper
    // size and the footer's wording are typed here.
    d.para(QStringLiteral("Tisk a PDF: stránka A4 s okraji ") + figure(resultsPageMarginMm)
           + QStringLiteral(" mm, v záhlaví „") + resultsPagesTitle.toHtmlEscaped()
           + QStringLiteral("“, název obce a datum a čas tisku, v zápatí „strana N z M“."));
}

// The designed size, which the screen may cut down.
constexpr int preferredWidth = 620;
constexpr int preferredHeight = 560;

// Where the caret stands at the start of the section with this anchor; 0
// (the top) when there is none.
int sectionStart(const QTextDocument *document, const QString &anchor)
{
    // Without this test the whole document would be searched for a name that no heading carries.
    if (anchor.isEmpty())
        return 0;
    // A fragment is a run of text in one format, and the anchor may sit on just a part of the
    // heading. The block's position is returned, so the caret stands before the whole heading.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(anchor))
                return block.position();
    return 0;
}

// Opens centred on the screen, like the boxes, over the window in front,
// and never larger than the screen, so that "Zavřít" is always in view.
// The text is a read-only document with a caret, which the arrows move
// line by line and a screen reader follows.
class MethodWindow : public QDialog {
public:
    // The parent may be null when no window of the program is active; the dialog then stands
    // alone.
    MethodWindow(QWidget *parent, const QString &document, const QString &section) : QDialog(parent)
    {
        setWindowTitle(methodWindowTitle);
        setModal(true);
        browser_ = new QTextBrowser(this);
        // The browser has to stay on this one document; by default it would load the target of a
        // link that is clicked.
        browser_->setOpenLinks(false);
        // Keyboard selection is what gives read-only text a caret; with the mouse flag alone the
        // arrows would only scroll.
        browser_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
        browser_->setAccessibleName(methodWindowTitle);
        // Has to come before the caret is placed, since sectionStart searches the parsed document
        // and new content resets the caret.
        browser_->setHtml(document);
        auto *close = new QPushButton(QStringLiteral("Zavřít"), this);
        close->setDefault(true);
        connect(close, &QPushButton::clicked, this, &QDialog::accept);

        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(close);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(browser_);
        layout->addLayout(buttons);
        // Empty margins say that the frame is not known yet; showEvent repeats the fitting with
        // the real ones.
        fitScreen(QMargins());
        // The caret starts at the heading of the module the window was
        // opened from, and that heading stands at the top.
        QTextCursor caret(browser_->document());
        // This cursor is a separate object, and moving it changes nothing in the browser until
        // setTextCursor hands it over.
        caret.setPosition(sectionStart(browser_->document(), section));
        browser_->setTextCursor(caret);
        section_ = section;
        // The text and not the button takes the focus, so the arrows work on it at once.
        browser_->setFocus();
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        // The frame is known now.
        fitScreen(QMargins(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                           frameGeometry().right() - geometry().right(),
                           frameGeometry().bottom() - geometry().bottom()));
        // Scrolling waits for the final size, as a change of width wraps the text anew and moves
        // the heading. The caret alone would only bring the heading into view, not to the top.
        if (!section_.isEmpty())
            browser_->scrollToAnchor(section_);
    }

private:
    // Sizes and centres the window, frame included, on its screen. All-zero margins mean an
    // unknown frame, so a window shown with no frame at all gets the estimated margins too.
    void fitScreen(const QMargins &frame)
    {
        QScreen *s = screen();
        if (!s)
            return;
        // Before the window is framed, room is kept for a title bar.
        const QMargins margins = frame.isNull() ? QMargins(8, 32, 8, 8) : frame;
        const QRect available = s->availableGeometry();
        // On an available area of 640 × 480 the estimated margins leave 624 × 440, so the window
        // becomes 620 × 440: the width keeps its designed value and the height is cut.
        const QSize room = available.size().shrunkBy(margins);
        resize(std::min(preferredWidth, room.width()), std::min(preferredHeight, room.height()));
        QRect outer = frameGeometry();
        if (frame.isNull())
            outer = QRect(QPoint(), size().grownBy(margins));
        // The outer rectangle is centred because move() places the corner of the frame, not that
        // of the content.
        outer.moveCenter(available.center());
        move(outer.topLeft());
    }

    // Kept from the constructor because the scrolling is done only in showEvent.
    QString section_;


private:
    QTextBrowser *browser_;
};

// Lets the action join every window of the program as the window is shown,
// so F1 works there too.
class WindowJoiner : public QObject {
public:
    // The action is also the parent, so the filter is deleted with it and cannot be left holding a
    // dangling pointer.
    explicit WindowJoiner(QAction *action) : QObject(action), action_(action) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on the application, the filter sees the events of all its objects, so the
        // cheap tests come first.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            // Only a TForm is joined; message boxes and other dialogs are passed over. A form
            // shown again already has the action and is left as it is.
            auto *window = qobject_cast<TForm *>(watched);
            if (window && !window->actions().contains(action_))
                window->addAction(action_);
        }
        // The filter only watches: returning true would stop the event and the window would miss
        // its own show event.
        return false;
    }

private:
    QAction *action_;
};

} // namespace

// Each word returned must equal an anchor given to heading() by the module's writer. Two windows
// of the same module share one word.
QString methodSection(const QWidget *window)
{
    if (qobject_cast<const TForm1 *>(window) || qobject_cast<const TForm2 *>(window))
        return QStringLiteral("brko");
    if (qobject_cast<const TForm4 *>(window) || qobject_cast<const TForm8 *>(window))
        return QStringLiteral("bro");
    if (qobject_cast<const TForm5 *>(window))
        return QStringLiteral("advisor");
    if (qobject_cast<const TForm6 *>(window) || qobject_cast<const TForm9 *>(window))
        return QStringLiteral("containers");
    if (qobject_cast<const TForm7 *>(window))
        return QStringLiteral("economy");
    // Reached for the main window, for other dialogs and for null, since qobject_cast of null is
    // null. An empty section opens the text at the top.
    return {};
}

// The order of the calls is the order of the sections. Nothing is kept between calls, so each
// opening formats the figures again.
QString methodDocument()
{
    Document d;
    aboutTheProgram(d);
    brkoModule(d);
    broModule(d);
    advisorModule(d);
    containersModule(d);
    economyModule(d);
    figuresAndFiles(d);
    return d.html();
}

// Returns the handler that was set before, so that a caller can put it back later; setting an
// empty one brings the real window back.
MethodWindowHandler setMethodWindowHandler(MethodWindowHandler handler)
{
    // After the move the slot's content is unspecified, so it must be assigned before anyone tests
    // it.
    MethodWindowHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

void showMethodWindow()
{
    const QString document = methodDocument();
    // The handler gets the whole document but not the section, and no window is created.
    if (currentHandler()) {
        currentHandler()(document);
        return;
    }
    // Read before the dialog exists, because the window in front decides both the parent and the
    // section.
    QWidget *from = QApplication::activeWindow();
    MethodWindow window(from, document, methodSection(from));
    // Blocks until the dialog is closed, which lets it live on the stack. The result is ignored,
    // as every way of closing means the same.
    window.exec();
}

// Meant to be called once, as buildLogActions does: each call makes another F1 action and installs
// another filter. The owner owns the action and, through it, the filter.
QAction *createMethodAction(QWidget *owner)
{
    auto *action = new QAction(methodWindowTitle, owner);
    action->setShortcut(QKeySequence(Qt::Key_F1));
    // The default context would limit the key to the window that is active and holds the action.
    action->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(action, &QAction::triggered, owner, [] { runHandler([] { showMethodWindow(); }); });
    owner->addAction(action);
    // Needs the application object to exist already. Windows created later are covered too, as
    // they join when they are shown.
    qApp->installEventFilter(new WindowJoiner(action));
    return action;
}

} // namespace kel
