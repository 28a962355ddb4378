/*
 * Collects the areas in hectares and the masses in tonnes for the BRO calculation, then moves the
 * user on to Form8 or back to Form3. The constructor creates the controls first and only then
 * links the tab order and the spoken names to them. Nothing is converted or stored here: the typed
 * texts stay in the edit fields, and Form8 reads them from there when it calculates, so this
 * window has to keep them while it is hidden.
 */
#include "bro/form4.h"

#include "bro/form8.h"
#include "shell/form3.h"
#include "shell/windowset.h"

namespace kel {

TForm4::TForm4() : TForm(QStringLiteral("Výpočet množství BRO"), 318, 234, 624, 312)
{
    // The buttons lead the tab order and are built first so that they also
    // lead the focus chain and the window opens with focus on tab stop 0:
    // Qt 6.4 ignores a tab-order link whose first widget ends the chain, so
    // buttons built last would stay at its end.
    buildButtons();
    // The control pointers hold no valid value until the build methods assign them, so all of
    // these calls must come before tabOrder and describes use the pointers.
    buildHeader();
    buildAreas();
    buildMasses();
    // After the buttons, the order runs down the left column and then the right one. Form8
    // converts in a different order, with ostploch after the masses.
    tabOrder({Button1, Button2, zahrady, parky, hriste, louky, pastviny, ostploch, drevo, zelen, osthm});
    // Both steps share a caption and their rows' captions; the spoken names
    // tell them apart by the step and by the unit.
    setAccessibleName(QStringLiteral("Výpočet množství BRO, krok 1 ze 2"));
    Label2->describes(zahrady, QStringLiteral("Zahrady [ha]"));
    Label3->describes(parky, QStringLiteral("Parky [ha]"));
    Label4->describes(hriste, QStringLiteral("Hřiště [ha]"));
    Label6->describes(louky, QStringLiteral("Louky [ha]"));
    Label7->describes(pastviny, QStringLiteral("Pastviny [ha]"));
    Label8->describes(ostploch, QStringLiteral("Ostatní plochy [ha]"));
    Label16->describes(drevo, QStringLiteral("Dřevní hmota [t]"));
    Label17->describes(zelen, QStringLiteral("Veřejná zeleň [t]"));
    Label18->describes(osthm, QStringLiteral("Ostatní hmota [t]"));
    setForwardButton(Button1);
}

void TForm4::buildHeader()
{
    Label5 = new TLabel(this, 147, 24, 307, 29, QStringLiteral("Výpočet množství BRO 1/2"));
    Label5->setTitleFont(23);
    Label1 = new TLabel(this, 16, 72, 140, 13, QStringLiteral("Zadejte zdroje vzniku odpadu"));
}

// Rows are 24 apart and a caption sits 8 below the top of its field (104 and 112 in the first
// row). The initial 0 makes an untouched row's product zero, so it adds nothing to the total.
void TForm4::buildAreas()
{
    const QString zero = QStringLiteral("0");
    const QString ha = QStringLiteral("ha");
    Label2 = new TLabel(this, 32, 112, 39, 13, QStringLiteral("Zahrady"));
    zahrady = new TEdit(this, 120, 104, 121, 21, zero);
    Label9 = new TLabel(this, 256, 112, 12, 13, ha);
    Label3 = new TLabel(this, 32, 136, 27, 13, QStringLiteral("Parky"));
    parky = new TEdit(this, 120, 128, 121, 21, zero);
    Label10 = new TLabel(this, 256, 136, 12, 13, ha);
    Label4 = new TLabel(this, 32, 160, 28, 13, QStringLiteral("Hřiště"));
    hriste = new TEdit(this, 120, 152, 121, 21, zero);
    Label11 = new TLabel(this, 256, 160, 12, 13, ha);
    Label6 = new TLabel(this, 32, 184, 29, 13, QStringLiteral("Louky"));
    louky = new TEdit(this, 120, 176, 121, 21, zero);
    Label12 = new TLabel(this, 256, 184, 12, 13, ha);
    Label7 = new TLabel(this, 32, 208, 40, 13, QStringLiteral("Pastviny"));
    pastviny = new TEdit(this, 120, 200, 121, 21, zero);
    Label14 = new TLabel(this, 256, 208, 12, 13, ha);
    Label8 = new TLabel(this, 32, 232, 68, 13, QStringLiteral("Ostatní plochy"));
    ostploch = new TEdit(this, 120, 224, 121, 21, zero);
    Label15 = new TLabel(this, 256, 232, 12, 13, ha);
}

// These amounts are already tonnes and enter the total without a yield, so they have no matching
// row on Form8.
void TForm4::buildMasses()
{
    const QString zero = QStringLiteral("0");
    const QString tun = QStringLiteral("tun");
    Label16 = new TLabel(this, 336, 112, 65, 13, QStringLiteral("Dřevní hmota"));
    drevo = new TEdit(this, 416, 104, 121, 21, zero);
    Label13 = new TLabel(this, 552, 112, 15, 13, tun);
    Label17 = new TLabel(this, 336, 144, 65, 13, QStringLiteral("Veřejná zeleň"));
    zelen = new TEdit(this, 416, 136, 121, 21, zero);
    Label19 = new TLabel(this, 552, 144, 15, 13, tun);
    Label18 = new TLabel(this, 336, 176, 66, 13, QStringLiteral("Ostatní hmota"));
    osthm = new TEdit(this, 416, 168, 121, 21, zero);
    Label20 = new TLabel(this, 552, 176, 15, 13, tun);
}

void TForm4::buildButtons()
{
    Button2 = new TButton(this, 336, 224, 75, 25, QStringLiteral("Zpět"));
    Button1 = new TButton(this, 424, 224, 75, 25, QStringLiteral("Další"));
    Button2->onClick(this, &TForm4::Button2Click);
    Button1->onClick(this, &TForm4::Button1Click);
}

// Moves on without checking the texts: an entry that does not convert is reported only when
// Form8's Button2Click reads it.
void TForm4::Button1Click()
{
    Hide();
    Form8->Show();
}

void TForm4::Button2Click()
{
    Hide();
    Form3->Show();
}

void TForm4::FormClose() { Form3->Show(); }

} // namespace kel
