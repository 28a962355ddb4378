#pragma once

#include "toolkit/controls.h"
#include "toolkit/form.h"

namespace kel {

// The BRKO input window: number of inhabitants and its split into C and P.
class TForm1 : public TForm {
    Q_OBJECT
public:
    TForm1();

    TLabel *Label5;
    TLabel *Label4;
    TLabel *Label1;
    TLabel *Label2;
    TLabel *Label3;
    TEdit *pocetobyvatel;
    TEdit *c;
    TEdit *p;
    TButton *calculate;
    TCheckBox *CheckBox1;
    TButton *Button1;

    void calculateClick();
    void Button1Click();

protected:
    void FormCreate();
    void FormClose() override;

private:
    void buildTitles();
    void buildInputs();
    void buildActions();
};

} // namespace kel
