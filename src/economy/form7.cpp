/*
 * Lets the user choose between two kinds of cost and shows the input fields that belong to the
 * chosen one. ComboBox1's index steers both ComboBox1Change(), which switches the fields, and
 * Button1Click(), which reads them. The arithmetic is left to vesselCost() and transportCost();
 * the result is kept in economyValues.balanceCost, logged through Form3 and then shown in a
 * message. Each FormShow() clears the choice, so a kind must be picked again before anything is
 * calculated.
 */
#include "economy/form7.h"

#include "toolkit/dialogs.h"
#include "shell/form3.h"
#include "shell/windowset.h"

namespace kel {

EconomyValues economyValues;

namespace {

// The order of these two in ComboBox1 gives the indexes tested below: 0 for vessels, 1 for
// transport.
const QString kindVessels = QStringLiteral("Náklady na sběrné nádoby");
const QString kindTransport = QStringLiteral("Náklady na dopravu");

// A labelled whole-number field, hidden until its kind is chosen.
TEdit *hiddenField(QWidget *parent, TLabel *label, int left, int top, const QString &spokenName)
{
    // The text starts as "0", so a field the user leaves alone still holds a number to convert.
    auto *edit = new TEdit(parent, left, top, 121, 21, QStringLiteral("0"));
    label->describes(edit, spokenName);
    label->Hide();
    edit->Hide();
    return edit;
}


} // namespace

// The build steps come first because tabOrder(), describes() and setForwardButton() use the
// controls they create.
TForm7::TForm7() : TForm(QStringLiteral("Výpočet ekonomické rozvahy"), 397, 220, 482, 374)
{
    buildChoice();
    buildFields();
    buildButtons();
    tabOrder({Button1, Button2, ComboBox1, Edit1, Edit2, Edit3, Edit4, Edit5, Edit6});
    Label8->describes(ComboBox1);
    setAccessibleName(QStringLiteral("Výpočet ekonomické rozvahy"));
    setForwardButton(Button1);
}

void TForm7::buildChoice()
{
    Label5 = new TLabel(this, 67, 24, 337, 29, QStringLiteral("Výpočet ekonomické rozvahy"));
    Label5->setTitleFont(23);
    Label8 = new TLabel(this, 104, 88, 57, 13, QStringLiteral("Náklady na:"));
    ComboBox1 = new TComboBox(this, 216, 80, 177, 21, {kindVessels, kindTransport}, -1);
    ComboBox1->onChange(this, &TForm7::ComboBox1Change);
}

void TForm7::buildFields()
{
    // Label2/Edit2 and Label3/Edit3 share nearly the same place: only one
    // kind's fields are ever shown.
    Label1 = new TLabel(this, 104, 136, 64, 13, QStringLiteral("Počet nádob:"));
    // Each label must exist before its field, since hiddenField() ties the two together and hides
    // both.
    Edit1 = hiddenField(this, Label1, 216, 128, QStringLiteral("Počet nádob [ks]"));
    Label2 = new TLabel(this, 104, 176, 90, 13, QStringLiteral("Cena za 1 nádobu:"));
    Edit2 = hiddenField(this, Label2, 216, 168, QStringLiteral("Cena za 1 nádobu [Kč]"));
    Label3 = new TLabel(this, 104, 176, 85, 13, QStringLiteral("Počet ujetých km:"));
    Edit3 = hiddenField(this, Label3, 216, 176, QStringLiteral("Počet ujetých km [km]"));
    Label4 = new TLabel(this, 104, 208, 68, 13, QStringLiteral("Cena za 1 km:"));
    Edit4 = hiddenField(this, Label4, 216, 200, QStringLiteral("Cena za 1 km [Kč/km]"));
    Label6 = new TLabel(this, 104, 232, 84, 13, QStringLiteral("Počet kontejnerů:"));
    Edit5 = hiddenField(this, Label6, 216, 224, QStringLiteral("Počet kontejnerů [ks]"));
    Label7 = new TLabel(this, 104, 272, 98, 13, QStringLiteral("Cena za 1 kontejner:"));
    Edit6 = hiddenField(this, Label7, 216, 264, QStringLiteral("Cena za 1 kontejner [Kč]"));
}

void TForm7::buildButtons()
{
    Button2 = new TButton(this, 16, 304, 75, 25, QStringLiteral("Zpět"));
    Button1 = new TButton(this, 384, 304, 75, 25, QStringLiteral("Počítat"));
    Button2->onClick(this, &TForm7::Button2Click);
    Button1->onClick(this, &TForm7::Button1Click);
}

void TForm7::FormShow()
{
    // Hidden by hand, because ComboBox1Change() hides nothing for index -1.
    for (TEdit *edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
        edit->Hide();
    // Silent: empties the text only when an item was chosen; what the user
    // typed into the list stays, and so do the numbers in the fields.
    ComboBox1->setItemIndex(-1);
    for (TLabel *label : {Label1, Label2, Label3, Label4, Label6, Label7})
        label->Hide();
}

void TForm7::ComboBox1Change()
{
    switch (ComboBox1->ItemIndex()) {
    case 0:
        // Vessels need four numbers: Edit1 and Edit2 for bins, Edit5 and Edit6 for containers.
        // Both groups switch together.
        setShown({Label1, Label2, Edit1, Edit2}, true);
        setShown({Label3, Label4, Edit3, Edit4}, false);
        setShown({Edit5, Edit6, Label6, Label7}, true);
        break;
    case 1:
        setShown({Label1, Label2, Edit1, Edit2}, false);
        setShown({Label3, Label4, Edit3, Edit4}, true);
        setShown({Edit5, Edit6, Label6, Label7}, false);
        break;
    // With nothing chosen the fields stay as they are.
    default:
        break;
    }
}

void TForm7::Button1Click()
{
    const int kind = ComboBox1->ItemIndex();
    // Without this return, index -1 would reach the else branch and be calculated as transport.
    if (kind < 0) {
        showMessage(QStringLiteral("Prosím vyberte typ nákladu.."));
        return;
    }
    if (kind == 0) {
        // Converted in this order, so the first bad field is the one reported.
        const std::int32_t bins = strToInt(Edit1->Text());
        const std::int32_t binPrice = strToInt(Edit2->Text());
        const std::int32_t containers = strToInt(Edit5->Text());
        const std::int32_t containerPrice = strToInt(Edit6->Text());
        // Stored only after all four conversions, so an exception from one leaves the earlier cost
        // in place. For example, 10 bins at 500 and 2 containers at 8000 give 5000 + 16000 =
        // 21000.
        economyValues.balanceCost = vesselCost(bins, binPrice, containers, containerPrice);
        Form3->vysledek(vesselCostLine(economyValues.balanceCost));
    } else {
        const std::int32_t kilometres = strToInt(Edit3->Text());
        const std::int32_t pricePerKilometre = strToInt(Edit4->Text());
        // 120 km at 30 per km gives 3600.
        economyValues.balanceCost = transportCost(kilometres, pricePerKilometre);
        Form3->vysledek(transportCostLine(economyValues.balanceCost));
    }
    // Comes after the vysledek() call, as the text tells the user that the result is already
    // stored.
    showMessage(QStringLiteral("Ekonomická rozvaha je: ") + floatToStr(economyValues.balanceCost)
                + QStringLiteral(" a byla uložena do výsledků."));
}

void TForm7::Button2Click()
{
    Hide();
    Form3->Show();
}

// Brings Form3 back as Button2Click() does, but without a Hide() of its own.
void TForm7::FormClose() { Form3->Show(); }

} // namespace kel
