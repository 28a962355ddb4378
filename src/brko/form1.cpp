/*
 * Takes the population and its split into C and P, checks them, runs the BRKO calculation and
 * passes the result line on. calculateClick carries the figures from the field texts through
 * brko::Check and brko::Compute, which leaves its results in brko::moduleValues. From there the
 * line goes to Form3, and the check box decides whether Form2 with the intermediate figures is
 * shown first. Going back or closing the window leads to Form3 without a calculation.
 */
#include "brko/form1.h"

#include "brko/brko_model.h"
#include "brko/form2.h"
#include "toolkit/dialogs.h"
#include "common/numbers.h"
#include "shell/form3.h"
#include "shell/windowset.h"

namespace kel {

TForm1::TForm1() : TForm(QStringLiteral("Logistika pro Kelvora"), 402, 295, 467, 238)
{
    // The build methods create the controls, so they run before the tab order, the spoken names
    // and FormCreate, which use those pointers.
    buildTitles();
    buildInputs();
    buildActions();
    tabOrder({pocetobyvatel, c, p, calculate, CheckBox1, Button1});
    // Spoken names say what a field holds and in which unit; the window's
    // says which module it is, which its caption does not.
    setAccessibleName(QStringLiteral("Výpočet množství BRKO"));
    Label1->describes(pocetobyvatel, QStringLiteral("Počet obyvatel [obyv.]"));
    Label2->describes(c, QStringLiteral("C, počet obyvatel ve skupině C [obyv.]"),
                      QStringLiteral("Součet C a P musí dát počet obyvatel."));
    Label3->describes(p, QStringLiteral("P, počet obyvatel ve skupině P [obyv.]"),
                      QStringLiteral("Součet C a P musí dát počet obyvatel."));
    setForwardButton(calculate);
    FormCreate();
}

void TForm1::buildTitles()
{
    Label5 = new TLabel(this, 75, 24, 281, 29, QStringLiteral("Výpočet množství BRKO"));
    Label5->setTitleFont(23);
    Label4 = new TLabel(this, 160, 72, 84, 13, QStringLiteral("vstupní parametry"));
}

void TForm1::buildInputs()
{
    Label1 = new TLabel(this, 24, 112, 71, 13, QStringLiteral("Počet obyvatel"));
    Label2 = new TLabel(this, 144, 112, 7, 13, QStringLiteral("C"));
    Label3 = new TLabel(this, 248, 112, 7, 13, QStringLiteral("P"));
    // Each field repeats the first coordinate of its label above (24, 144, 248), so the two have
    // to be moved together.
    pocetobyvatel = new TEdit(this, 24, 136, 105, 21);
    c = new TEdit(this, 144, 136, 97, 21);
    p = new TEdit(this, 248, 136, 97, 21);
}

void TForm1::buildActions()
{
    calculate = new TButton(this, 360, 136, 89, 25, QStringLiteral("Počítat"));
    CheckBox1 = new TCheckBox(this, 24, 176, 129, 17, QStringLiteral("Zobrazit mezivýpočty"));
    Button1 = new TButton(this, 360, 168, 89, 25, QStringLiteral("Zpět"));

    calculate->onClick(this, &TForm1::calculateClick);
    Button1->onClick(this, &TForm1::Button1Click);
}

void TForm1::FormCreate()
{
    // With these zeros left in place, a click on calculate ends at the message about a zero
    // population.
    c->setText(QStringLiteral("0"));
    p->setText(QStringLiteral("0"));
    pocetobyvatel->setText(QStringLiteral("0"));
}

void TForm1::calculateClick()
{
    // A rejected input ends here: the window stays so the figures can be
    // corrected, and nothing that is not a result reaches the log.
    if (strToInt(pocetobyvatel->Text()) == 0) {
        showMessage(brko::checkMessage(brko::CheckOutcome::PopulationZero));
        return;
    }

    // Read only after the population proved nonzero, so a zero population is reported whatever C
    // and P contain.
    const std::int32_t groupC = strToInt(c->Text());
    const std::int32_t groupP = strToInt(p->Text());
    const std::int32_t population = strToInt(pocetobyvatel->Text());
    const brko::CheckOutcome outcome = brko::Check(population, groupC, groupP);
    if (outcome != brko::CheckOutcome::Accepted) {
        showMessage(brko::checkMessage(outcome));
        return;
    }

    // Compute gets the population as text because it converts it again as a decimal number. With
    // 700, 200 and 500 the check has passed, since 200 + 500 = 700.
    brko::Compute(groupC, groupP, pocetobyvatel->Text());

    if (CheckBox1->Checked()) {
        Hide();
        // Form2 takes its figures from moduleValues, so it may be shown only after Compute.
        Form2->Show();
        // Form3 gets the line now but is not shown yet; the button in Form2 or closing that window
        // does that.
        Form3->vysledek(brko::moduleValues.brkoResultLine);
    } else {
        Form3->vysledek(brko::moduleValues.brkoResultLine);
        Hide();
        Form3->Show();
    }
}

void TForm1::Button1Click()
{
    Form3->Show();
    Hide();
}

void TForm1::FormClose() { Form3->Show(); }

} // namespace kel
