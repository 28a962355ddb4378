#pragma once

#include "toolkit/controls.h"
#include "toolkit/form.h"

#include <QString>

namespace kel {

// The volumes chosen in Form6, as typed or picked and not yet converted;
// Form9 converts them when it is shown.
struct ContainerTypeValues {
    QString containerVolumeText = QStringLiteral("0"); // cubic metres
    QString binVolumeText = QStringLiteral("0");       // litres
};
extern ContainerTypeValues containerTypeValues;

// Step 1 of 2 of the container count: which kinds of vessel, and their volumes.
class TForm6 : public TForm {
    Q_OBJECT
public:
    TForm6();

    TLabel *Label5;
    TLabel *Label1;
    TLabel *Label2;
    TCheckBox *CheckBox1;
    TComboBox *ComboBox1;
    TEdit *Edit1;
    TLabel *Label4;
    TLabel *Label3;
    TCheckBox *CheckBox2;
    TComboBox *ComboBox2;
    TEdit *Edit2;
    TLabel *Label6;
    TButton *Button2;
    TButton *Button1;

    void ComboBox1Change();
    void ComboBox2Change();
    void Button1Click();
    void Button2Click();

protected:
    void FormClose() override;

private:
    void buildHeader();
    void buildContainerRow();
    void buildBinRow();
    void buildButtons();
};

} // namespace kel
