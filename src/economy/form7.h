#pragma once

#include "economy/economy_model.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"

namespace kel {

// The economic balance's values; written by TForm7 and started afresh with
// each window set.
extern EconomyValues economyValues;

// The economic balance: the cost of vessels or of transport, logged and
// reported; the window stays open after a calculation.
class TForm7 : public TForm {
    Q_OBJECT
public:
    TForm7();

    TLabel *Label5;
    TLabel *Label8;
    TComboBox *ComboBox1;
    TLabel *Label1;
    TEdit *Edit1;
    TLabel *Label2;
    TEdit *Edit2;
    TLabel *Label3;
    TEdit *Edit3;
    TLabel *Label4;
    TEdit *Edit4;
    TLabel *Label6;
    TEdit *Edit5;
    TLabel *Label7;
    TEdit *Edit6;
    TButton *Button2;
    TButton *Button1;

    void ComboBox1Change();
    void Button1Click();
    void Button2Click();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void buildChoice();
    void buildFields();
    void buildButtons();
};

} // namespace kel
