// The windows show the worked figures while the GUI thread's x87 control
// word is not the program's own, as after a hook DLL or a printer driver
// set 53 bits, or a directed rounding; and the program leaves that word as
// it found it.
#include "brko/form1.h"
#include "brko/form2.h"
#include "bro/form4.h"
#include "bro/form8.h"
#include "common/fpuguard.h"
#include "containers/form6.h"
#include "containers/form9.h"
#include "shell/form3.h"
#include "shell/windowset.h"
#include "testsupport.h"

#include <QTest>
#include <cstdint>
#include <memory>

using namespace Qt::StringLiterals;
using namespace kel;

namespace {

void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

// A check box is clicked near its left edge, where its box is.
void tick(TCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, box->height() / 2)); }

void addWords()
{
    QTest::addColumn<int>("word");
}

} // namespace

// Each test sets a foreign control word, works the forms by mouse and keyboard, reads the word
// back and restores the original before it compares. The inputs are chosen so that the last bits
// of a calculation decide the figure shown, which makes a result at the wrong precision or
// rounding visible.
class TstPrecisionForms : public QObject {
    Q_OBJECT

    std::unique_ptr<test::WindowSession> session_;
    std::uint16_t original_ = 0;

    void useWord(int word)
    {
        // An exception flag still set could be raised by the next x87 instruction if the new word
        // unmasks it, so the flags go first.
        clearX87Exceptions();
        setX87ControlWord(static_cast<std::uint16_t>(word));
    }

private slots:
    void init()
    {
        // Read before the session exists, so it is the word the test process itself runs with.
        original_ = x87ControlWord();
        session_ = std::make_unique<test::WindowSession>();
        Form3->Show();
    }
    void cleanup()
    {
        // Needed although the tests restore the word themselves, because a check that fails
        // earlier leaves with the foreign word still set.
        setX87ControlWord(original_);
        session_.reset();
    }

    void brkoIntermediateResults_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("population");
        QTest::addColumn<QString>("c");
        QTest::addColumn<QString>("p");
        QTest::addColumn<int>("field");
        QTest::addColumn<QStringList>("shown");
        // Bits 8 and 9 of the word hold the precision, bits 10 and 11 the rounding. 0x027F is 53
        // bits to nearest; 0x0B7F is full precision, rounded up.
        for (const auto &[name, word] : {std::pair{"53 bits", 0x027F}, std::pair{"round up", 0x0B7F}}) {
            // vysledek, vysledekkg, biotun, biovyteznost, objem from the field on.
            QTest::addRow("%s, 1000/600/400", name)
                << word << u"1000"_s << u"600"_s << u"400"_s << 0
                << QStringList{u"143,84"_s, u"143,84"_s, u"18,889"_s, u"13,222"_s, u"37"_s};
            QTest::addRow("%s, 3/0/3", name) << word << u"3"_s << u"0"_s << u"3"_s << 1 << QStringList{u"164,599"_s};
            // In plain decimals 823 t times 0,063 is 51,849, but the result lies just below and is
            // cut to 51,848. The next figure builds on that cut value: 70 % of it is 36,2936,
            // shown as 36,293.
            QTest::addRow("%s, 5000/0/5000", name)
                << word << u"5000"_s << u"0"_s << u"5000"_s << 2 << QStringList{u"51,848"_s, u"36,293"_s};
            // 65,45 / 0,35 is 187 on paper; the expected 186 comes from a result just below it.
            QTest::addRow("%s, 9007/7/9000", name)
                << word << u"9007"_s << u"7"_s << u"9000"_s << 3 << QStringList{u"65,45"_s, u"186"_s};
        }
    }
    void brkoIntermediateResults()
    {
        QFETCH(int, word);
        QFETCH(QString, population);
        QFETCH(QString, c);
        QFETCH(QString, p);
        QFETCH(int, field);
        QFETCH(QStringList, shown);
        useWord(word);
        click(Form3->Button1);
        test::typeInto(Form1->pocetobyvatel, population);
        test::typeInto(Form1->c, c);
        test::typeInto(Form1->p, p);
        tick(Form1->CheckBox1);
        click(Form1->calculate);
        // Read before the restore and before any check, so it is the word as the program left it.
        const std::uint16_t after = x87ControlWord();
        setX87ControlWord(original_);

        QVERIFY(Form2->isVisible());
        const QStringList fields{Form2->vysledek->Text(), Form2->vysledekkg->Text(), Form2->biotun->Text(),
                                 Form2->biovyteznost->Text(), Form2->objem->Text()};
        // field says where the expected figures start, so a row can test one result without
        // stating those before it.
        QCOMPARE(fields.mid(field, shown.size()), shown);
        QCOMPARE(int(after), word);
    }

    void broTotal_data()
    {
        addWords();
        QTest::newRow("53 bits") << 0x027F;
        QTest::newRow("round up") << 0x0B7F;
    }
    void broTotal()
    {
        QFETCH(int, word);
        useWord(word);
        click(Form3->Button2);
        test::typeInto(Form4->zahrady, u"18,75897"_s);
        click(Form4->Button1);
        test::typeInto(Form8->zahrady2, u"13,41742355"_s);
        click(Form8->Button2);
        const std::uint16_t after = x87ControlWord();
        setX87ControlWord(original_);

        QVERIFY(session_->boxes->boxes().empty());
        // The exact product is 251,6970458517435, halfway at the sixteenth digit, so the last bits
        // decide whether the fifteen digits shown end in 743 or 744.
        QCOMPARE(Form3->Memo1->Text(), u"Množství BRO je: 251,697045851743 tun.\r\n"_s);
        QCOMPARE(int(after), word);
    }

    void containerAndBinCounts_data()
    {
        addWords();
        QTest::newRow("53 bits") << 0x027F;
        QTest::newRow("round up") << 0x0B7F;
    }
    void containerAndBinCounts()
    {
        QFETCH(int, word);
        useWord(word);
        click(Form3->Button4);
        tick(Form6->CheckBox1);
        tick(Form6->CheckBox2);
        click(Form6->Button1);
        QVERIFY(Form9->isVisible());
        // Exactly 1 and 7 in decimals, just above in extended precision.
        test::typeInto(Form9->Edit3, u"58,8"_s);
        test::typeInto(Form9->Edit4, u"13,104"_s);
        click(Form9->Button1);
        const std::uint16_t after = x87ControlWord();
        setX87ControlWord(original_);

        QVERIFY(session_->boxes->boxes().empty());
        QCOMPARE(Form3->Memo1->Text(),
                 u"Počet kontejnerů za dané období bude: 2\r\nPočet sběrných nádob za dané období bude: 8\r\n"_s);
        QCOMPARE(int(after), word);
    }
};

QTEST_MAIN(TstPrecisionForms)
#include "tst_precision_forms.moc"
