#include "testsupport.h"

#include "advisor/form5.h"
#include "brko/brko_model.h"
#include "brko/form1.h"
#include "brko/form2.h"
#include "bro/form4.h"
#include "bro/form8.h"
#include "common/numbers.h"
#include "containers/form6.h"
#include "containers/form9.h"
#include "economy/form7.h"
#include "shell/form3.h"
#include "shell/windowset.h"

#include <QTest>
#include <memory>

using namespace kel;
using namespace Qt::StringLiterals;

namespace {

// Values no calculation of a fresh run could have left, one in each
// module's values.
void storeMarkers()
{
    brko::moduleValues.bioTons = 7;
    brko::moduleValues.brkoResultLine = u"marker"_s;
    broValues.broTotalTons = 7;
    broValues.broResultLine = u"marker"_s;
    containerTypeValues.containerVolumeText = u"7"_s;
    containerTypeValues.binVolumeText = u"7"_s;
    containerCountValues.containerVolume = 7;
    containerCountValues.binQuotient = 7;
    economyValues.balanceCost = 7;
}

// Which modules do not hold their initial values.
QStringList notInitial()
{
    QStringList out;
    const brko::ModuleValues &b = brko::moduleValues;
    if (b.groupCKg != 0 || b.groupPKg != 0 || b.periodAKg != 0 || b.periodBKg != 0 || b.brkoTotalTons != 0
        || b.kgPerInhabitant != 0 || b.bioTons != 0 || b.bioYieldTons != 0 || b.bioVolumeM3 != 0
        || b.brkoResultLine != brko::initialResultLine)
        out << u"BRKO"_s;
    if (broValues.broTotalTons != 0 || !broValues.broResultLine.isEmpty())
        out << u"BRO"_s;
    if (containerTypeValues.containerVolumeText != u"0"_s || containerTypeValues.binVolumeText != u"0"_s)
        out << u"container types"_s;
    const ContainerCountValues &c = containerCountValues;
    if (c.containerVolume != 0 || c.binVolume != 0 || c.containerPickups != 0 || c.binPickups != 0
        || c.containerQuotient != 0 || c.binQuotient != 0)
        out << u"container counts"_s;
    if (economyValues.balanceCost != 0)
        out << u"economy"_s;
    return out;
}

TForm *reach(int window)
{
    switch (window) {
    case 1: return Form1;
    case 2: return Form2;
    case 3: return Form3;
    case 4: return Form4;
    case 5: return Form5;
    case 6: return Form6;
    case 7: return Form7;
    case 8: return Form8;
    case 9: return Form9;
    }
    return nullptr;
}

void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
void tick(TCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, box->height() / 2)); }

} // namespace

class TestWindowSet : public QObject {
    Q_OBJECT
    std::unique_ptr<test::Watchdog> watchdog;
    std::unique_ptr<test::BoxRecorder> boxes;
    std::unique_ptr<WindowSet> windows;

private slots:
    void init()
    {
        watchdog = std::make_unique<test::Watchdog>();
        setDecimalSeparator(u',');
        boxes = std::make_unique<test::BoxRecorder>();
    }
    void cleanup()
    {
        windows.reset();
        boxes.reset();
        watchdog.reset();
    }

    // A set starts every module from its initial values and has all nine
    // windows at once, hidden, each with its caption and its create handler
    // run (Form1's three fields hold "0").
    void aNewSetHasAllNineWindowsAndFreshModules()
    {
        storeMarkers();
        windows = std::make_unique<WindowSet>();
        QCOMPARE(notInitial(), QStringList());
        const QStringList captions{u"Logistika pro Kelvora"_s,       u"Modelování faktorů pro Kelvora"_s,
                                   u"Modelování faktorů pro Kelvora"_s, u"Výpočet množství BRO"_s,
                                   u"Návrh systému sběru biomasy"_s,  u"Výpočet počtu nádob"_s,
                                   u"Výpočet ekonomické rozvahy"_s,   u"Výpočet množství BRO"_s,
                                   u"Výpočet počtu nádob"_s};
        for (int n = 1; n <= 9; ++n) {
            TForm *window = reach(n);
            QVERIFY2(window, qPrintable(u"Form%1"_s.arg(n)));
            QCOMPARE(window->Caption(), captions[n - 1]);
            QVERIFY(!window->Visible());
        }
        QCOMPARE(Form1->pocetobyvatel->Text(), u"0"_s);
        QCOMPARE(Form1->c->Text(), u"0"_s);
        QCOMPARE(Form1->p->Text(), u"0"_s);
    }

    // The container volume chosen in Form6 reaches the count in Form9: 630 t,
    // 12 pickups, 18 m3 need 9 containers (14 m3 would need 11).
    void theCountWindowBuiltByContinueCountsWithTheChosenVolume()
    {
        windows = std::make_unique<WindowSet>();
        Form3->Show();
        click(Form3->Button4);
        tick(Form6->CheckBox1);
        test::pickItem(Form6->ComboBox1, 1);
        click(Form6->Button1);
        QVERIFY(Form9->isVisible());
        test::typeInto(Form9->Edit3, u"630"_s);
        click(Form9->Button1);
        QCOMPARE(Form3->Memo1->Lines(), QStringList{u"Počet kontejnerů za dané období bude: 9"_s});
        QCOMPARE(boxes->boxes().size(), std::size_t(0));
    }

    // Form8 shown before the user ever opened Form4 reads Form4's fields as
    // designed ("0").
    void theSecondBroWindowReachedFirstReadsTheFirstOnesFields()
    {
        windows = std::make_unique<WindowSet>();
        Form8->Show();
        test::typeInto(Form8->zahrady2, u"12"_s);
        click(Form8->Button2);
        QCOMPARE(Form3->Memo1->Lines(), QStringList{u"Množství BRO je: 0 tun."_s});
        QVERIFY(Form3->isVisible());
        QCOMPARE(boxes->boxes().size(), std::size_t(0));
    }

    // The names always mean the windows of the set that exists now: none
    // between two sets, and fresh windows in the next one.
    void theNamesFollowTheSet()
    {
        windows = std::make_unique<WindowSet>();
        test::typeInto(Form4->zahrady, u"5"_s);
        Form3->vysledek(u"earlier run"_s);
        windows.reset();
        for (int n = 1; n <= 9; ++n)
            QCOMPARE(reach(n), nullptr);
        windows = std::make_unique<WindowSet>();
        QCOMPARE(Form4->zahrady->Text(), u"0"_s);
        QCOMPARE(Form3->Memo1->Text(), QString());
    }
};

QTEST_MAIN(TestWindowSet)
#include "tst_windowset.moc"
