#include "advisor/form5.h"

#include "advisor/advice.h"
#include "shell/form3.h"
#include "shell/windowset.h"

#include <QStringList>
#include <utility>

namespace kel {

namespace {

// The advice captions start here and must end well inside the window's
// client area (about 546 px wide once framed), so a long one wraps instead
// of running off the window.
constexpr int adviceLeft = 152;
constexpr int adviceRight = 530;

} // namespace

TForm5::TForm5() : TForm(QStringLiteral("Návrh systému sběru biomasy"), 396, 226, 554, 375)
{
    buildChoice();
    buildAdvice();
    Button2 = new TButton(this, 32, 296, 75, 25, QStringLiteral("Zpět"));
    Button2->onClick(this, &TForm5::Button2Click);
    tabOrder({Button2, ComboBox1});
    Label2->describes(ComboBox1);
    setAccessibleName(QStringLiteral("Návrh systému sběru biomasy"));
    // Each advice is named by the caption beside it.
    Label3->setBuddy(interval);
    Label4->setBuddy(velikost);
    Label5->setBuddy(umisteni);
    Label6->setBuddy(odvoz);
}

void TForm5::buildChoice()
{
    Label1 = new TLabel(this, 100, 24, 348, 29, QStringLiteral("Návrh systému sběru biomasy"));
    Label1->setTitleFont(23);
    Label2 = new TLabel(this, 32, 72, 110, 13, QStringLiteral("Zvolte druh bioodpadu:"));
    ComboBox1 = new TComboBox(this, 32, 96, 145, 21, wasteKinds(), -1, QStringLiteral("Druh bioodpadu"));
    ComboBox1->onChange(this, &TForm5::ComboBox1Change);
}

void TForm5::buildAdvice()
{
    Label3 = new TLabel(this, 32, 144, 76, 13, QStringLiteral("Interval odvozu:"));
    interval = new TLabel(this, adviceLeft, 144, 0, 13, QString());
    Label4 = new TLabel(this, 32, 176, 73, 13, QStringLiteral("Velikost nádob:"));
    velikost = new TLabel(this, adviceLeft, 176, 0, 13, QString());
    Label5 = new TLabel(this, 32, 208, 78, 13, QStringLiteral("Umístění nádob:"));
    umisteni = new TLabel(this, adviceLeft, 208, 0, 13, QString());
    Label6 = new TLabel(this, 32, 240, 73, 13, QStringLiteral("Odvoz odpadu:"));
    odvoz = new TLabel(this, adviceLeft, 240, 0, 13, QString());
}

void TForm5::setAdvice(TLabel *label, const QString &caption)
{
    // Fit the caption on one line; only when that line would leave the
    // window, wrap it within the room there is.
    label->setWordWrap(false);
    label->setCaption(caption);
    const int room = adviceRight - label->x();
    if (label->width() > room) {
        label->setWordWrap(true);
        label->resize(room, label->heightForWidth(room));
    }
}

void TForm5::ComboBox1Change()
{
    const int index = ComboBox1->ItemIndex();
    if (index < 0 || index >= static_cast<int>(adviceTable().size()))
        return;
    const Advice &advice = adviceTable()[static_cast<std::size_t>(index)];
    setAdvice(interval, advice.interval);
    setAdvice(velikost, advice.velikost);
    setAdvice(umisteni, advice.umisteni);
    setAdvice(odvoz, advice.odvoz);
    readAdviceOut();
}

void TForm5::readAdviceOut()
{
    // The advice labels take no focus, and the list keeps it while the
    // choice changes: the advice is read out as a notification, and the list
    // describes itself with it for a later look.
    QStringList parts;
    for (const auto &[caption, advice] :
         {std::pair{Label3, interval}, std::pair{Label4, velikost}, std::pair{Label5, umisteni}, std::pair{Label6, odvoz}})
        parts << caption->Caption() + u' ' + advice->Caption();
    const QString description = parts.join(QStringLiteral("; "));
    ComboBox1->setAccessibleDescription(description);
    if (QLineEdit *edit = ComboBox1->lineEdit())
        edit->setAccessibleDescription(description);
    announce(this, description);
}

void TForm5::Button2Click()
{
    Hide();
    Form3->Show();
}

void TForm5::FormClose() { Form3->Show(); }

} // namespace kel
