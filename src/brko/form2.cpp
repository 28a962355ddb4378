/*
 * Shows the intermediate figures of the last BRKO calculation and leads on to Form3. The
 * constructor builds the fields empty of results; FormShow fills them from brko::moduleValues,
 * which brko::Compute has to have written before. Data flows one way, since nothing here reads the
 * fields back, so text typed into them changes no result.
 */
#include "brko/form2.h"

#include "brko/brko_model.h"
#include "common/numbers.h"
#include "shell/form3.h"
#include "shell/windowset.h"

namespace kel {

TForm2::TForm2() : TForm(QStringLiteral("Modelování faktorů pro Kelvora"), 295, 243, 705, 266)
{
    Label1 = new TLabel(this, 208, 24, 277, 24, QStringLiteral("Množství BRKO - mezivýpočty"));
    Label1->setTitleFont(19);
    // Both build methods have to run before tabOrder and the describes calls, which use the fields
    // and labels they create.
    buildTotals();
    buildBioParts();
    Button2 = new TButton(this, 24, 200, 137, 25, QStringLiteral("Pokračovat k výpočtu"));
    Button2->onClick(this, &TForm2::Button2Click);
    // The yield comes before the volume, as in the calculation, although the volume field stands
    // further left in the same row.
    tabOrder({vysledek, vysledekkg, biotun, biovyteznost, objem, Button2});
    setAccessibleName(QStringLiteral("Množství BRKO - mezivýpočty"));
    Label7->describes(vysledek, QStringLiteral("Výsledek, celkové množství odpadu [t]"));
    // This field has only an equals sign before it, so the unit label after it carries the
    // description.
    Label13->describes(vysledekkg, QStringLiteral("Celkové množství odpadu na obyvatele [kg/obyv./rok]"));
    Label14->describes(biotun, QStringLiteral("Z toho BRKO [t]"));
    Label16->describes(objem, QStringLiteral("Objem odpadu se započtením výtěžnosti [m3]"));
    Label15->describes(biovyteznost, QStringLiteral("BRKO se započtením výtěžnosti [t]"));
    setForwardButton(Button2);
}

void TForm2::buildTotals()
{
    Label7 = new TLabel(this, 24, 88, 46, 13, QStringLiteral("Výsledek:"));
    vysledek = new TEdit(this, 120, 80, 121, 21);
    Label8 = new TLabel(this, 248, 88, 15, 13, QStringLiteral("tun"));
    Label12 = new TLabel(this, 320, 88, 6, 13, QStringLiteral("="));
    vysledekkg = new TEdit(this, 480, 80, 121, 21);
    Label13 = new TLabel(this, 616, 88, 63, 13, QStringLiteral("kg/obyv./rok"));
}

void TForm2::buildBioParts()
{
    Label14 = new TLabel(this, 24, 128, 34, 13, QStringLiteral("Z toho:"));
    biotun = new TEdit(this, 120, 120, 121, 21);
    Label10 = new TLabel(this, 248, 128, 15, 13, QStringLiteral("tun"));
    Label16 = new TLabel(this, 24, 168, 72, 13, QStringLiteral("Objem odpadu:"));
    objem = new TEdit(this, 120, 160, 121, 21);
    Label9 = new TLabel(this, 248, 168, 14, 13, QStringLiteral("m3"));
    Label15 = new TLabel(this, 320, 168, 124, 13, QStringLiteral("Se započtením výtěžnosti:"));
    biovyteznost = new TEdit(this, 480, 160, 121, 21);
    Label11 = new TLabel(this, 616, 168, 15, 13, QStringLiteral("tun"));
}

void TForm2::FormShow()
{
    // Read afresh on each call, so a later calculation replaces the earlier texts. For C 200 and P
    // 500 the values are 108.3 t, 154.714 kg, 10.098 t, 7.068 t and 20 m3.
    const brko::ModuleValues &v = brko::moduleValues;
    vysledek->setText(floatToStr(v.brkoTotalTons));
    vysledekkg->setText(floatToStr(v.kgPerInhabitant));
    biotun->setText(floatToStr(v.bioTons));
    biovyteznost->setText(floatToStr(v.bioYieldTons));
    // The volume belongs to the yield and not to the entire biodegradable part: 7.068 t at 350 kg
    // per m3, cut to whole m3, gives 20.
    objem->setText(floatToStr(v.bioVolumeM3));
}

void TForm2::Button2Click()
{
    // Only the windows change here, because TForm1::calculateClick has already passed the result
    // line to Form3.
    Hide();
    Form3->Show();
}

// Closing the window also leads to Form3, so the user does not lose the way to the result.
void TForm2::FormClose() { Form3->Show(); }

} // namespace kel
