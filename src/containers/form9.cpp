/*
 * Takes the pickups per year and the yearly tonnes for the kinds of vessel ticked in Form6, then
 * logs how many vessels are needed. FormShow shows the rows of the ticked kinds and converts the
 * volume texts left in containerTypeValues. Button1Click converts everything again, computes
 * through the containers model, stores the figures in containerCountValues and passes the lines to
 * Form3. Form6 must therefore exist whenever this form is shown or counts, as its tick boxes are
 * read directly.
 */
#include "containers/form9.h"

#include "containers/choice.h"
#include "containers/containers_model.h"
#include "containers/form6.h"
#include "shell/form3.h"
#include "shell/windowset.h"

#include <QStringList>

namespace kel {

ContainerCountValues containerCountValues;

namespace {
// The last item of each list stands for an own value typed beside it.
constexpr int ownContainerPickups = int(containerPickupsPerYear.size());
// One past the last figure's index, as the own-value item is appended after them: 52 and 26 are
// items 0 and 1, so the own value is 2. Button1Click relies on it too, to choose between the list
// and the field.
constexpr int ownBinPickups = int(binPickupsPerYear.size());

} // namespace

TForm9::TForm9() : TForm(QStringLiteral("Výpočet počtu nádob"), 396, 225, 486, 410)
{
    buildHeader();
    buildPickups();
    buildAmounts();
    buildButtons();
    // The controls must all exist by now, so the build methods run first.
    tabOrder({ComboBox1, ComboBox2, Edit1, Edit2, Button1, Edit3, Edit4, Button2});
    setAccessibleName(QStringLiteral("Výpočet počtu nádob, krok 2 ze 2"));
    Label2->describes(ComboBox1, QStringLiteral("Kontejner, počet svozů za rok [svozů/rok]"));
    Label10->describes(Edit1, QStringLiteral("Kontejner, vlastní počet svozů za rok [svozů/rok]"));
    Label3->describes(ComboBox2, QStringLiteral("Sběrná nádoba, počet svozů za rok [svozů/rok]"));
    Label11->describes(Edit2, QStringLiteral("Sběrná nádoba, vlastní počet svozů za rok [svozů/rok]"));
    Label6->describes(Edit3, QStringLiteral("Odpad k odvozu kontejnerem [t/rok]"));
    Label7->describes(Edit4, QStringLiteral("Odpad k odvozu sběrnou nádobou [t/rok]"));
    setForwardButton(Button1);
}

void TForm9::buildHeader()
{
    Label5 = new TLabel(this, 91, 24, 288, 29, QStringLiteral("Výpočet počtu nádob 2/2"));
    Label5->setTitleFont(23);
    Label1 = new TLabel(this, 32, 80, 91, 13, QStringLiteral("Počet svozů za rok"));
}

void TForm9::buildPickups()
{
    Label10 = new TLabel(this, 352, 96, 57, 13, QStringLiteral("Vlastí objem"));
    Label10->Hide();
    Label2 = new TLabel(this, 32, 128, 48, 13, QStringLiteral("Kontejner "));
    // The controls of both rows start hidden, because which kinds are wanted is known only from
    // Form6's tick boxes, read in FormShow.
    Label2->Hide();
    ComboBox1 = new TComboBox(this, 120, 120, 145, 21,
                              choiceItems(containerPickupsPerYear) << QStringLiteral("Vlastní hodnota"), 0);
    ComboBox1->Hide();
    Edit1 = new TEdit(this, 304, 120, 121, 21, QStringLiteral("0"));
    Edit1->Hide();
    Label3 = new TLabel(this, 32, 160, 76, 13, QStringLiteral("Sběrná nádoba "));
    Label3->Hide();
    ComboBox2 = new TComboBox(this, 120, 152, 145, 21,
                              choiceItems(binPickupsPerYear) << QStringLiteral("Vlastní hodnota"), 0);
    ComboBox2->Hide();
    Edit2 = new TEdit(this, 304, 152, 121, 21, QStringLiteral("0"));
    Edit2->Hide();
    Label11 = new TLabel(this, 352, 184, 57, 13, QStringLiteral("Vlastí objem"));
    Label11->Hide();
    ComboBox1->onChange(this, &TForm9::ComboBox1Change);
    ComboBox2->onChange(this, &TForm9::ComboBox2Change);
}

void TForm9::buildAmounts()
{
    Label4 = new TLabel(this, 32, 200, 264, 13, QStringLiteral("Zadejte požadované množství odpadu pro odvoz za rok"));
    Label6 = new TLabel(this, 32, 240, 59, 13, QStringLiteral("Kontejnerem"));
    Label6->Hide();
    Edit3 = new TEdit(this, 136, 232, 121, 21, QStringLiteral("0"));
    Edit3->Hide();
    Label8 = new TLabel(this, 272, 240, 15, 13, QStringLiteral("tun"));
    Label8->Hide();
    Label7 = new TLabel(this, 32, 272, 85, 13, QStringLiteral("Sběrnou nádobou"));
    Label7->Hide();
    Edit4 = new TEdit(this, 136, 264, 121, 21, QStringLiteral("0"));
    Edit4->Hide();
    Label9 = new TLabel(this, 272, 272, 15, 13, QStringLiteral("tun"));
    Label9->Hide();
}

void TForm9::buildButtons()
{
    Button2 = new TButton(this, 32, 328, 75, 25, QStringLiteral("Zpět"));
    Button1 = new TButton(this, 120, 328, 75, 25, QStringLiteral("Počítat"));
    Button2->onClick(this, &TForm9::Button2Click);
    Button1->onClick(this, &TForm9::Button1Click);
}

// Runs on each showing, so ticks and volumes changed in Form6 after going back are taken up here.
// Each kind has its own group of controls, shown or hidden as a whole.
void TForm9::FormShow()
{
    // A failing conversion ends the show here (the bin step too), leaving
    // the volume at its earlier value; "Počítat" then refuses to count.
    if (Form6->CheckBox1->Checked()) {
        // Shown before the conversion, so that the container row is already visible if strToFloat
        // throws on the volume text.
        setShown({ComboBox1, Edit3, Label2, Label6, Label8}, true);
        containerCountValues.containerVolume = strToFloat(containerTypeValues.containerVolumeText);
    } else {
        // The stored volume is left as it was; Button1Click skips an unticked kind, so it is not
        // counted with.
        setShown({ComboBox1, Edit3, Label2, Label6, Label8}, false);
    }

    if (Form6->CheckBox2->Checked()) {
        setShown({ComboBox2, Edit4, Label3, Label7, Label9}, true);
        containerCountValues.binVolume = strToFloat(containerTypeValues.binVolumeText);
    } else {
        setShown({ComboBox2, Edit4, Label3, Label7, Label9}, false);
    }
}

void TForm9::ComboBox1Change()
{
    // The own-pickups field and its label appear only for the last item; for any other choice
    // chosenText takes the list's item, not the field.
    const bool own = ComboBox1->ItemIndex() == ownContainerPickups;
    setShown({Edit1, Label10}, own);
}

void TForm9::ComboBox2Change()
{
    const bool own = ComboBox2->ItemIndex() == ownBinPickups;
    setShown({Edit2, Label11}, own);
}

void TForm9::Button1Click()
{
    // Everything is converted and divided before anything is logged, so a
    // failure in the bin step leaves no container line behind that a
    // corrected click would log a second time.
    ContainerCountValues counted = containerCountValues;
    // Lines are collected here, containers before bins, and reach the log only once both steps
    // have succeeded.
    QStringList lines;

    if (Form6->CheckBox1->Checked()) {
        // Converted again rather than taken from the show: when the show
        // could not convert the chosen text, the volume still held is one of
        // an earlier visit and must not be counted with.
        counted.containerVolume = strToFloat(containerTypeValues.containerVolumeText);
        // A list whose text was typed over yields an empty string, which strToFloat refuses, so
        // the count stops here.
        counted.containerPickups = strToFloat(chosenText(ComboBox1, ownContainerPickups, Edit1));
        counted.containerQuotient =
            containerQuotient(strToFloat(Edit3->Text()), counted.containerPickups, counted.containerVolume);
        // With 100 tonnes, 12 pickups and 14 m3 the quotient is 100 / 12 / 0.35 / 14, about 1.70,
        // and the line reports 2 containers.
        lines << containerCountLine(vesselCount(counted.containerQuotient));
    }

    if (Form6->CheckBox2->Checked()) {
        counted.binVolume = strToFloat(containerTypeValues.binVolumeText);
        counted.binPickups = strToFloat(chosenText(ComboBox2, ownBinPickups, Edit2));
        // The volume is in litres here, not cubic metres as for containers; binQuotient multiplies
        // by 1000 to allow for it.
        counted.binQuotient = binQuotient(strToFloat(Edit4->Text()), counted.binPickups, counted.binVolume);
        lines << binCountLine(vesselCount(counted.binQuotient));
    }

    // Reached only when no conversion or division has thrown, so the shared values change all
    // together or not at all. The copy began from the old values, so an unticked kind keeps its
    // earlier figures.
    containerCountValues = counted;
    for (const QString &line : lines)
        Form3->vysledek(line);
    Hide();
    Form3->Show();
}

// Returns to the first step without storing anything typed here; containerCountValues stays as it
// was.
void TForm9::Button2Click()
{
    Form6->Show();
    Hide();
}

// Closing leaves the two steps altogether for Form3, unlike the back button, which goes to Form6.
void TForm9::FormClose() { Form3->Show(); }

} // namespace kel
