/*
 * Takes the yields per hectare, runs the BRO calculation over the fields of both steps and hands
 * the result to Form3. Form4 supplies the areas and masses and this window the yields;
 * Button2Click converts them into one BroInputs, broTotal adds them up, and the rounded total and
 * its text are kept in broValues before Form3 receives the line. Form4 must exist by then, because
 * its fields are read directly.
 */
#include "bro/form8.h"

#include "bro/bro_model.h"
#include "bro/form4.h"
#include "common/arith.h"
#include "shell/form3.h"
#include "shell/windowset.h"

namespace kel {

// Holds 0 and an empty line until a calculation succeeds. A later entry that does not convert, or
// a total that overflows, leaves the previous pair in place.
BroValues broValues;

TForm8::TForm8() : TForm(QStringLiteral("Výpočet množství BRO"), 340, 144, 607, 341)
{
    // The buttons lead the tab order and are built first so that they also
    // lead the focus chain and the window opens with focus on tab stop 0:
    // Qt 6.4 ignores a tab-order link whose first widget ends the chain, so
    // buttons built last would stay at its end.
    buildButtons();
    buildHeader();
    buildRows();
    tabOrder({Button1, Button2, zahrady2, parky2, hriste2, louky2, pastviny2, ostpl2});
    // Each yield is named with its unit, and its row's recommended range is
    // read after the name.
    setAccessibleName(QStringLiteral("Výpočet množství BRO, krok 2 ze 2"));
    // Reads the range from the label's caption, so buildRows must have run. For the first row the
    // field is named "Zahrady, výtěžnost [t/ha/rok]" and described as "Doporučené hodnoty: 8 - 15
    // t/ha/rok".
    const auto yieldOf = [](TLabel *row, TEdit *field, const QString &name, const TLabel *range) {
        row->describes(field, name + QStringLiteral(", výtěžnost [t/ha/rok]"),
                       QStringLiteral("Doporučené hodnoty: ") + range->Caption());
    };
    yieldOf(Label2, zahrady2, QStringLiteral("Zahrady"), Label12);
    yieldOf(Label3, parky2, QStringLiteral("Parky"), Label13);
    yieldOf(Label4, hriste2, QStringLiteral("Hřiště"), Label16);
    yieldOf(Label6, louky2, QStringLiteral("Louky"), Label17);
    yieldOf(Label7, pastviny2, QStringLiteral("Pastviny"), Label23);
    yieldOf(Label8, ostpl2, QStringLiteral("Rekreační a ostatní plochy"), Label25);
    // The button numbers are the reverse of Form4's: here Button2 goes forward and Button1 goes
    // back.
    setForwardButton(Button2);
}

void TForm8::buildHeader()
{
    Label5 = new TLabel(this, 91, 24, 307, 29, QStringLiteral("Výpočet množství BRO 2/2"));
    Label5->setTitleFont(23);
    Label1 = new TLabel(this, 24, 64, 136, 13, QStringLiteral("Zadejte hodnoty pro výpočet"));
    Label9 = new TLabel(this, 24, 88, 29, 13, QStringLiteral("Místo:"));
    Label10 = new TLabel(this, 184, 88, 103, 13, QStringLiteral("Doporučené hodnoty:"));
    Label11 = new TLabel(this, 408, 88, 79, 13, QStringLiteral("Vlastní parametr:"));
}

// The ranges come from the model's constants, so a change there reaches both the label and the
// spoken description. They are advice only: the fields start at 0, which leaves a row out of the
// total until a yield is typed.
void TForm8::buildRows()
{
    const QString zero = QStringLiteral("0");
    const QString perHa = QStringLiteral("tun/ha");
    Label2 = new TLabel(this, 24, 112, 39, 13, QStringLiteral("Zahrady"));
    Label12 = new TLabel(this, 200, 112, 70, 13, yieldRangeText(gardenYield));
    zahrady2 = new TEdit(this, 408, 104, 121, 21, zero);
    Label14 = new TLabel(this, 536, 112, 32, 13, perHa);
    Label3 = new TLabel(this, 24, 136, 27, 13, QStringLiteral("Parky"));
    // Ranges with two digits at both ends start at 192 and are 76 wide, the others start at 200
    // and are 70 wide, so their right edges nearly line up (268 and 270).
    Label13 = new TLabel(this, 192, 136, 76, 13, yieldRangeText(parkYield));
    parky2 = new TEdit(this, 408, 128, 121, 21, zero);
    Label15 = new TLabel(this, 536, 136, 32, 13, perHa);
    Label4 = new TLabel(this, 24, 160, 28, 13, QStringLiteral("Hřiště"));
    Label16 = new TLabel(this, 192, 160, 76, 13, yieldRangeText(playgroundYield));
    hriste2 = new TEdit(this, 408, 152, 121, 21, zero);
    Label19 = new TLabel(this, 536, 160, 32, 13, perHa);
    Label6 = new TLabel(this, 24, 184, 29, 13, QStringLiteral("Louky"));
    Label17 = new TLabel(this, 200, 184, 70, 13, yieldRangeText(meadowYield));
    louky2 = new TEdit(this, 408, 176, 121, 21, zero);
    Label20 = new TLabel(this, 536, 184, 32, 13, perHa);
    Label7 = new TLabel(this, 24, 208, 40, 13, QStringLiteral("Pastviny"));
    Label23 = new TLabel(this, 200, 208, 70, 13, yieldRangeText(pastureYield));
    pastviny2 = new TEdit(this, 408, 200, 121, 21, zero);
    Label21 = new TLabel(this, 536, 208, 32, 13, perHa);
    Label8 = new TLabel(this, 24, 232, 131, 13, QStringLiteral("Rekreační a ostatní plochy:"));
    Label25 = new TLabel(this, 200, 232, 70, 13, yieldRangeText(otherAreaYield));
    ostpl2 = new TEdit(this, 408, 224, 121, 21, zero);
    Label22 = new TLabel(this, 536, 232, 32, 13, perHa);
}

void TForm8::buildButtons()
{
    Button1 = new TButton(this, 24, 264, 75, 25, QStringLiteral("Zpět"));
    Button2 = new TButton(this, 112, 264, 75, 25, QStringLiteral("Počítat"));
    Button1->onClick(this, &TForm8::Button1Click);
    Button2->onClick(this, &TForm8::Button2Click);
}

void TForm8::Button1Click()
{
    Form4->Show();
    Hide();
}

// Works as one pass: convert, total, store, show. A failure in converting or totalling leaves the
// handler before Hide, so this window stays open with its entries.
void TForm8::Button2Click()
{
    // One conversion per statement, in this order: the first field that does
    // not convert is the one the error box names.
    BroInputs in;
    // Areas and yields alternate, so if zahrady2 and parky are both unreadable, zahrady2 is
    // reported, although parky belongs to the earlier step.
    in.zahrady = strToFloat(Form4->zahrady->Text());
    in.zahrady2 = strToFloat(zahrady2->Text());
    in.parky = strToFloat(Form4->parky->Text());
    in.parky2 = strToFloat(parky2->Text());
    in.hriste = strToFloat(Form4->hriste->Text());
    in.hriste2 = strToFloat(hriste2->Text());
    in.louky = strToFloat(Form4->louky->Text());
    in.louky2 = strToFloat(louky2->Text());
    in.pastviny = strToFloat(Form4->pastviny->Text());
    in.pastviny2 = strToFloat(pastviny2->Text());
    // The masses come before the other areas, matching the order in which broTotal adds them.
    in.drevo = strToFloat(Form4->drevo->Text());
    in.zelen = strToFloat(Form4->zelen->Text());
    in.osthm = strToFloat(Form4->osthm->Text());
    in.ostploch = strToFloat(Form4->ostploch->Text());
    in.ostpl2 = strToFloat(ostpl2->Text());

    // The sum is rounded to a double before it is formatted, so the line shows the stored number.
    // With 2 ha at 10 t/ha and 3 t of wood the total is 23. A sum that fits the extended type but
    // not a double, such as 1e310, fails here and nothing is assigned.
    broValues.broTotalTons = toDouble(broTotal(in));
    broValues.broResultLine = broResultText(broValues.broTotalTons);

    Form3->vysledek(broValues.broResultLine);
    Hide();
    Form3->Show();
}

// Closing leads to Form3, not to step 1 as Button1Click does, and calculates nothing, so broValues
// keeps its last result.
void TForm8::FormClose() { Form3->Show(); }

} // namespace kel
