/*
 * Asks which kinds of vessel to count and how large each one is. The constructor builds the
 * controls, and the list handlers show a typing field only while the own-value item is chosen.
 * Going on stores the chosen volumes as text in the shared containerTypeValues and opens Form9,
 * which reads both that text and this form's tick boxes. Going back or closing returns to Form3.
 */
#include "containers/form6.h"

#include "toolkit/dialogs.h"
#include "containers/choice.h"
#include "containers/containers_model.h"
#include "containers/form9.h"
#include "shell/form3.h"
#include "shell/windowset.h"

namespace kel {

ContainerTypeValues containerTypeValues;

namespace {
// The last item of each list stands for an own value typed below it.
constexpr int ownContainerVolume = int(containerVolumesM3.size());
// The figures take the indexes from 0, so the item appended after them sits at the array's size:
// with 120 and 240 at 0 and 1, the own value is index 2. A figure added to the array moves it
// along.
constexpr int ownBinVolume = int(binVolumesLitres.size());
} // namespace

TForm6::TForm6() : TForm(QStringLiteral("Výpočet počtu nádob"), 395, 222, 486, 400)
{
    buildHeader();
    buildContainerRow();
    buildBinRow();
    buildButtons();
    // Has to follow the build methods, since this call and the describes calls use the control
    // pointers they set.
    tabOrder({Button1, Button2, CheckBox1, CheckBox2, ComboBox1, Edit1, ComboBox2, Edit2});
    setAccessibleName(QStringLiteral("Výpočet počtu nádob, krok 1 ze 2"));
    Label2->describes(ComboBox1, QStringLiteral("Objem kontejneru [m3]"));
    Label4->describes(Edit1, QStringLiteral("Vlastní objem kontejneru [m3]"));
    Label3->describes(ComboBox2, QStringLiteral("Objem sběrné nádoby [l]"));
    Label6->describes(Edit2, QStringLiteral("Vlastní objem sběrné nádoby [l]"));
    setForwardButton(Button1);
}

void TForm6::buildHeader()
{
    Label5 = new TLabel(this, 91, 16, 288, 29, QStringLiteral("Výpočet počtu nádob 1/2"));
    Label5->setTitleFont(23);
    Label1 = new TLabel(this, 24, 64, 94, 13, QStringLiteral("Zadejte typ nádoby:"));
}

void TForm6::buildContainerRow()
{
    Label2 = new TLabel(this, 256, 88, 53, 13, QStringLiteral("Objem [m3]"));
    CheckBox1 = new TCheckBox(this, 24, 112, 97, 17, QStringLiteral("Kontejner (VOK)"));
    ComboBox1 = new TComboBox(this, 256, 112, 145, 21,
                              choiceItems(containerVolumesM3) << QStringLiteral("Vlastní objem"), 0);
    Edit1 = new TEdit(this, 256, 152, 121, 21, QStringLiteral("0"));
    // Hidden at first with its label; ComboBox1Change brings both up for the own-value item.
    Edit1->Hide();
    Label4 = new TLabel(this, 176, 160, 57, 13, QStringLiteral("Vlastí objem"));
    Label4->Hide();
    ComboBox1->onChange(this, &TForm6::ComboBox1Change);
}

void TForm6::buildBinRow()
{
    Label3 = new TLabel(this, 256, 208, 41, 13, QStringLiteral("Objem [l]"));
    CheckBox2 = new TCheckBox(this, 24, 232, 97, 17, QStringLiteral("Sběrná nádoba"));
    ComboBox2 = new TComboBox(this, 256, 232, 145, 21,
                              choiceItems(binVolumesLitres) << QStringLiteral("Vlatní objem"), 0);
    Edit2 = new TEdit(this, 256, 272, 121, 21, QStringLiteral("0"));
    Edit2->Hide();
    Label6 = new TLabel(this, 184, 280, 57, 13, QStringLiteral("Vlastí objem"));
    Label6->Hide();
    ComboBox2->onChange(this, &TForm6::ComboBox2Change);
}

void TForm6::buildButtons()
{
    Button2 = new TButton(this, 24, 328, 75, 25, QStringLiteral("Zpět"));
    Button1 = new TButton(this, 104, 328, 75, 25, QStringLiteral("Pokračovat"));
    Button2->onClick(this, &TForm6::Button2Click);
    Button1->onClick(this, &TForm6::Button1Click);
}

void TForm6::ComboBox1Change()
{
    const bool own = ComboBox1->ItemIndex() == ownContainerVolume;
    setShown({Edit1, Label4}, own);
}

void TForm6::ComboBox2Change()
{
    const bool own = ComboBox2->ItemIndex() == ownBinVolume;
    setShown({Edit2, Label6}, own);
}

void TForm6::Button1Click()
{
    // With neither box ticked, Form9 would show no row to fill in and have nothing to count.
    if (!CheckBox1->Checked() && !CheckBox2->Checked()) {
        showMessage(QStringLiteral("Musíte vybrat typ nádoby"));
        return;
    }
    // A list whose text was typed over has no item: its item text is empty
    // and the count window refuses it, rather than guessing from the typing.
    if (CheckBox1->Checked())
        containerTypeValues.containerVolumeText = chosenText(ComboBox1, ownContainerVolume, Edit1);
    // An unticked kind keeps its earlier text, which does no harm because Form9 converts only the
    // texts of ticked kinds.
    if (CheckBox2->Checked())
        containerTypeValues.binVolumeText = chosenText(ComboBox2, ownBinVolume, Edit2);
    Hide();
    // Comes after the texts are stored, because Form9 converts them on being shown.
    Form9->Show();
}

void TForm6::Button2Click()
{
    Hide();
    Form3->Show();
}

void TForm6::FormClose() { Form3->Show(); }

} // namespace kel
