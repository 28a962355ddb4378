#pragma once

#include "toolkit/controls.h"
#include "toolkit/form.h"

#include <QString>

namespace kel {

// The BRO module's values, kept for the whole run; Form8 writes them.
struct BroValues {
    double broTotalTons = 0; // the last total, as stored (53-bit mantissa)
    QString broResultLine;   // the last result line
};
extern BroValues broValues;

// BRO step 2 of 2: the yields per hectare beside their recommended ranges,
// and the calculation over both windows' fields.
class TForm8 : public TForm {
    Q_OBJECT
public:
    TForm8();

    TLabel *Label5;
    TLabel *Label1;
    TLabel *Label9;
    TLabel *Label10;
    TLabel *Label11;
    TLabel *Label2;
    TLabel *Label12;
    TEdit *zahrady2;
    TLabel *Label14;
    TLabel *Label3;
    TLabel *Label13;
    TEdit *parky2;
    TLabel *Label15;
    TLabel *Label4;
    TLabel *Label16;
    TEdit *hriste2;
    TLabel *Label19;
    TLabel *Label6;
    TLabel *Label17;
    TEdit *louky2;
    TLabel *Label20;
    TLabel *Label7;
    TLabel *Label23;
    TEdit *pastviny2;
    TLabel *Label21;
    TLabel *Label8;
    TLabel *Label25;
    TEdit *ostpl2;
    TLabel *Label22;
    TButton *Button1;
    TButton *Button2;

    void Button1Click();
    void Button2Click();

protected:
    void FormClose() override;

private:
    void buildHeader();
    void buildRows();
    void buildButtons();
};

} // namespace kel
