#pragma once

#include "toolkit/controls.h"
#include "toolkit/form.h"

namespace kel {

// The collection system advisor: for a chosen kind of bio-waste, the
// recommended pickup interval, vessel size, placement and transport. It
// computes and logs nothing, and keeps its choice between visits.
class TForm5 : public TForm {
    Q_OBJECT
public:
    TForm5();

    TLabel *Label1;
    TLabel *Label2;
    TComboBox *ComboBox1;
    TLabel *Label3;
    TLabel *interval;
    TLabel *Label4;
    TLabel *velikost;
    TLabel *Label5;
    TLabel *umisteni;
    TLabel *Label6;
    TLabel *odvoz;
    TButton *Button2;

    void ComboBox1Change();
    void Button2Click();

protected:
    void FormClose() override;

private:
    void buildChoice();
    void buildAdvice();
    void setAdvice(TLabel *label, const QString &caption);
    void readAdviceOut();
};

} // namespace kel
