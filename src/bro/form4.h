#pragma once

#include "toolkit/controls.h"
#include "toolkit/form.h"

namespace kel {

// BRO step 1 of 2: the areas in hectares and the three masses in tonnes.
// Form8 reads these fields directly when it calculates.
class TForm4 : public TForm {
    Q_OBJECT
public:
    TForm4();

    TLabel *Label5;
    TLabel *Label1;
    TLabel *Label2;
    TEdit *zahrady;
    TLabel *Label9;
    TLabel *Label3;
    TEdit *parky;
    TLabel *Label10;
    TLabel *Label4;
    TEdit *hriste;
    TLabel *Label11;
    TLabel *Label6;
    TEdit *louky;
    TLabel *Label12;
    TLabel *Label7;
    TEdit *pastviny;
    TLabel *Label14;
    TLabel *Label8;
    TEdit *ostploch;
    TLabel *Label15;
    TLabel *Label16;
    TEdit *drevo;
    TLabel *Label13;
    TLabel *Label17;
    TEdit *zelen;
    TLabel *Label19;
    TLabel *Label18;
    TEdit *osthm;
    TLabel *Label20;
    TButton *Button2;
    TButton *Button1;

    void Button1Click();
    void Button2Click();

protected:
    void FormClose() override;

private:
    void buildHeader();
    void buildAreas();
    void buildMasses();
    void buildButtons();
};

} // namespace kel
