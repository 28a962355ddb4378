#pragma once

#include "common/numbers.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"

namespace kel {

// The figures of the last container count, kept between calculations.
struct ContainerCountValues {
    Extended containerVolume = 0;  // cubic metres
    Extended binVolume = 0;        // litres
    Extended containerPickups = 0; // pickups per year
    Extended binPickups = 0;
    Extended containerQuotient = 0; // unrounded numbers of vessels
    Extended binQuotient = 0;
};
extern ContainerCountValues containerCountValues;

// Step 2 of 2 of the container count: pickups and yearly amounts of the kinds
// ticked in Form6, and the numbers of vessels.
class TForm9 : public TForm {
    Q_OBJECT
public:
    TForm9();

    TLabel *Label5;
    TLabel *Label1;
    TLabel *Label10;
    TLabel *Label2;
    TComboBox *ComboBox1;
    TEdit *Edit1;
    TLabel *Label3;
    TComboBox *ComboBox2;
    TEdit *Edit2;
    TLabel *Label11;
    TLabel *Label4;
    TLabel *Label6;
    TEdit *Edit3;
    TLabel *Label8;
    TLabel *Label7;
    TEdit *Edit4;
    TLabel *Label9;
    TButton *Button2;
    TButton *Button1;

    void ComboBox1Change();
    void ComboBox2Change();
    void Button1Click();
    void Button2Click();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void buildHeader();
    void buildPickups();
    void buildAmounts();
    void buildButtons();
};

} // namespace kel
