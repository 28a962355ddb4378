#pragma once

#include "toolkit/controls.h"
#include "toolkit/form.h"

namespace kel {

// The BRKO intermediate results, refreshed from the module values on every
// show. The fields can be typed into, but nothing reads them back.
class TForm2 : public TForm {
    Q_OBJECT
public:
    TForm2();

    TLabel *Label1;
    TLabel *Label7;
    TEdit *vysledek;
    TLabel *Label8;
    TLabel *Label12;
    TEdit *vysledekkg;
    TLabel *Label13;
    TLabel *Label14;
    TEdit *biotun;
    TLabel *Label10;
    TLabel *Label16;
    TEdit *objem;
    TLabel *Label9;
    TLabel *Label15;
    TEdit *biovyteznost;
    TLabel *Label11;
    TButton *Button2;

    void Button2Click();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void buildTotals();
    void buildBioParts();
};

} // namespace kel
