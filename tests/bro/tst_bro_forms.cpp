/*
 * Drives the two BRO input windows as a user would, by clicks and typing, and checks what reaches
 * the main window. The path runs from Form3 through Form4 to Form8, whose Button2 calculates,
 * writes a line to Form3->Memo1 and returns to Form3. On a failure Form8 stays open and an error
 * box is recorded in the session. Tests share the global form pointers and kel::broValues, and
 * each runs inside its own WindowSession. Most of them begin with enter(), which leaves Form8 in
 * view, ready for clickCalculate().
 */
#include "bro/form4.h"
#include "bro/form8.h"
#include "common/numbers.h"
#include "shell/form3.h"
#include "shell/windowset.h"
#include "testsupport.h"

#include <QApplication>
#include <QMap>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

using kel::Form3;
using kel::Form4;
using kel::Form8;
using FieldTexts = QMap<QString, QString>;

class TestBroWindows : public QObject {
    Q_OBJECT

private:
    // Exists from init() to cleanup(). Its boxes member collects the message boxes, so tests can
    // inspect errors instead of having to dismiss them.
    std::unique_ptr<kel::test::WindowSession> session_;

    // The fifteen fields by their names, in the order the total reads them.
    QList<QPair<QString, kel::TEdit *>> fieldsInConversionOrder() const
    {
        // An area on Form4 is followed by its rate per hectare on Form8. The three masses drevo,
        // zelen and osthm have no rate and are added as they are; ostploch and ostpl2 form the
        // last product. firstFailingFieldStopsTheCalculation() depends on this exact order.
        return {{QStringLiteral("zahrady"), Form4->zahrady},   {QStringLiteral("zahrady2"), Form8->zahrady2},
                {QStringLiteral("parky"), Form4->parky},       {QStringLiteral("parky2"), Form8->parky2},
                {QStringLiteral("hriste"), Form4->hriste},     {QStringLiteral("hriste2"), Form8->hriste2},
                {QStringLiteral("louky"), Form4->louky},       {QStringLiteral("louky2"), Form8->louky2},
                {QStringLiteral("pastviny"), Form4->pastviny}, {QStringLiteral("pastviny2"), Form8->pastviny2},
                {QStringLiteral("drevo"), Form4->drevo},       {QStringLiteral("zelen"), Form4->zelen},
                {QStringLiteral("osthm"), Form4->osthm},       {QStringLiteral("ostploch"), Form4->ostploch},
                {QStringLiteral("ostpl2"), Form8->ostpl2}};
    }

    kel::TEdit *field(const QString &name) const
    {
        for (const auto &[n, edit] : fieldsInConversionOrder())
            if (n == name)
                return edit;
        // A misspelt field name ends the whole run here instead of handing a null pointer to the
        // caller. qFatal does not return, so no return statement follows.
        qFatal("no field %s", qPrintable(name));
    }

    // Opens the module from the main window, types the given fields in
    // Form4, goes on and types the rest in Form8; Form8 is left in view.
    void enter(const QMap<QString, QString> &values)
    {
        // Fields that are not in the map keep what they hold: "0" in a new session, or the earlier
        // text when a test calls enter() a second time.
        Form3->Show();
        QTest::mouseClick(Form3->Button2, Qt::LeftButton);
        QVERIFY(Form4->isVisible());
        // The map iterates by sorted key, not in conversion order. That does no harm, because
        // nothing is calculated until Button2 on Form8 is clicked. Each pass types only the fields
        // of the window now in view.
        for (auto it = values.begin(); it != values.end(); ++it)
            if (field(it.key())->window() == Form4)
                kel::test::typeInto(field(it.key()), it.value());
        QTest::mouseClick(Form4->Button1, Qt::LeftButton);
        QVERIFY(Form8->isVisible());
        for (auto it = values.begin(); it != values.end(); ++it)
            if (field(it.key())->window() == Form8)
                kel::test::typeInto(field(it.key()), it.value());
    }

    static void clickCalculate() { QTest::mouseClick(Form8->Button2, Qt::LeftButton); }

private slots:
    void init()
    {
        // make_unique builds the new session before the assignment would free an old one, so
        // cleanup() has to end the previous session first to keep two from overlapping.
        session_ = std::make_unique<kel::test::WindowSession>();
    }

    void cleanup()
    {
        // QTest calls cleanup() after a failed test as well, so the next one does not inherit its
        // session.
        session_.reset();
    }

    void windowsShowTheirTables()
    {
        QCOMPARE(Form4->Label5->text(), QStringLiteral("Výpočet množství BRO 1/2"));
        QVERIFY(Form4->Label5->font().bold());
        QCOMPARE(Form4->Label5->font().pixelSize(), 23);
        QCOMPARE(Form8->Label5->text(), QStringLiteral("Výpočet množství BRO 2/2"));
        QVERIFY(Form8->Label5->font().bold());
        QCOMPARE(Form8->Label5->font().pixelSize(), 23);
        QCOMPARE(Form4->Button1->text(), QStringLiteral("Další"));
        QCOMPARE(Form4->Button2->text(), QStringLiteral("Zpět"));
        QCOMPARE(Form8->Button1->text(), QStringLiteral("Zpět"));
        QCOMPARE(Form8->Button2->text(), QStringLiteral("Počítat"));
        QCOMPARE(Form8->Label8->text(), QStringLiteral("Rekreační a ostatní plochy:"));

        // These ranges are guidance for the user, not limits: totalIsLogged_data() has a rate of
        // -8, outside all of them, and it is calculated as typed.
        const QStringList ranges = {Form8->Label12->text(), Form8->Label13->text(), Form8->Label16->text(),
                                    Form8->Label17->text(), Form8->Label23->text(), Form8->Label25->text()};
        QCOMPARE(ranges, (QStringList{u"8 - 15 t/ha/rok"_s, u"12 - 15 t/ha/rok"_s, u"15 - 30 t/ha/rok"_s,
                                      u"8 - 15 t/ha/rok"_s, u"0 - 10 t/ha/rok"_s, u"8 - 15 t/ha/rok"_s}));

        // Rectangles are x, y, width, height within the parent widget. Area and rate share a y
        // across the two windows, for example zahrady and zahrady2 at 104 or ostploch and ostpl2
        // at 224, so a row keeps its height from one step to the next.
        const QList<QPair<QWidget *, QRect>> placed = {
            {Form4->zahrady, {120, 104, 121, 21}},  {Form4->parky, {120, 128, 121, 21}},
            {Form4->hriste, {120, 152, 121, 21}},   {Form4->louky, {120, 176, 121, 21}},
            {Form4->pastviny, {120, 200, 121, 21}}, {Form4->ostploch, {120, 224, 121, 21}},
            {Form4->drevo, {416, 104, 121, 21}},    {Form4->zelen, {416, 136, 121, 21}},
            {Form4->osthm, {416, 168, 121, 21}},    {Form4->Button2, {336, 224, 75, 25}},
            {Form4->Button1, {424, 224, 75, 25}},   {Form8->zahrady2, {408, 104, 121, 21}},
            {Form8->parky2, {408, 128, 121, 21}},   {Form8->hriste2, {408, 152, 121, 21}},
            {Form8->louky2, {408, 176, 121, 21}},   {Form8->pastviny2, {408, 200, 121, 21}},
            {Form8->ostpl2, {408, 224, 121, 21}},   {Form8->Button1, {24, 264, 75, 25}},
            {Form8->Button2, {112, 264, 75, 25}},
        };
        for (const auto &[w, rect] : placed)
            QCOMPARE(w->geometry(), rect);

        // The zeros matter to the other tests: enter() leaves unnamed fields alone, and they must
        // count as nothing and still convert.
        for (const auto &[name, edit] : fieldsInConversionOrder())
            QVERIFY2(edit->Text() == QStringLiteral("0"), qPrintable(name));
    }

    void tabOrderFollowsTheTables_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("Form4") << 1;
        QTest::newRow("Form8") << 2;
    }

    void tabOrderFollowsTheTables()
    {
        QFETCH(int, step);
        kel::TForm *window = Form4;
        // The order is that of the tab stops, not of the layout: both windows start with their two
        // buttons.
        QList<QWidget *> order = {Form4->Button1, Form4->Button2,  Form4->zahrady,  Form4->parky,
                                  Form4->hriste,  Form4->louky,    Form4->pastviny, Form4->ostploch,
                                  Form4->drevo,   Form4->zelen,    Form4->osthm};
        if (step == 2) {
            window = Form8;
            order = {Form8->Button1, Form8->Button2,   Form8->zahrady2, Form8->parky2,
                     Form8->hriste2, Form8->louky2,    Form8->pastviny2, Form8->ostpl2};
        }
        window->Show();
        // Keyboard focus is only reported for an active window; without this wait focusWidget()
        // could still be null when the walk starts.
        QVERIFY(QTest::qWaitForWindowActive(window));

        // From tab stop 0, Tab walks the stops in order and wraps.
        order.first()->setFocus();
        QList<QWidget *> visited;
        // One step more than there are stops, to prove the wrap: Form4 has 11 stops, so 12 widgets
        // are noted and the twelfth must be the first again.
        for (int i = 0; i <= order.size(); ++i) {
            visited << QApplication::focusWidget();
            // The key goes to whichever widget has the focus now, so a wrong link in the chain
            // shows up in the visited list.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(visited, order + QList<QWidget *>{order.first()});
    }

    void totalIsLogged_data()
    {
        QTest::addColumn<FieldTexts>("values");
        QTest::addColumn<QString>("line");

        QTest::newRow("gardens 2 ha at 10") << FieldTexts{{u"zahrady"_s, u"2"_s}, {u"zahrady2"_s, u"10"_s}}
                                            << QStringLiteral("Množství BRO je: 20 tun.");
        QTest::newRow("all fields left at 0") << FieldTexts{} << QStringLiteral("Množství BRO je: 0 tun.");
        // 1.5 * 8 + 0.75 * 12.5 + 3 + 0.2 + 1 = 12 + 9.375 + 4.2 = 25.575.
        QTest::newRow("decimal commas")
            << FieldTexts{{u"zahrady"_s, u"1,5"_s}, {u"zahrady2"_s, u"8"_s}, {u"parky"_s, u"0,75"_s}, {u"parky2"_s, u"12,5"_s},
                                      {u"drevo"_s, u"3"_s},     {u"zelen"_s, u"0,2"_s},  {u"osthm"_s, u"1"_s}}
            << QStringLiteral("Množství BRO je: 25,575 tun.");
        // The product has more decimals than are shown; the text stops at fifteen significant
        // digits.
        QTest::newRow("printed from the stored double")
            << FieldTexts{{u"zahrady"_s, u"18,75897"_s}, {u"zahrady2"_s, u"13,41742355"_s}}
            << QStringLiteral("Množství BRO je: 251,697045851743 tun.");
        // 0.0001 * 0.5 = 0.00005, which is written with an exponent instead of leading zeros.
        QTest::newRow("below the plain range")
            << FieldTexts{{u"zahrady"_s, u"0,0001"_s}, {u"zahrady2"_s, u"0,5"_s}}
            << QStringLiteral("Množství BRO je: 5E-5 tun.");
        // 1E15 would need sixteen digits in plain notation, so the exponent form is expected here
        // too.
        QTest::newRow("wood at the plain limit") << FieldTexts{{u"drevo"_s, u"1000000000000000"_s}}
                                                 << QStringLiteral("Množství BRO je: 1E15 tun.");
        // 2 * 20 + 3 * 10 + 4 * 5 + 1.5 * 8 + 0.5 = 102.5. Each product is different, so a rate
        // paired with the wrong area would change the total.
        QTest::newRow("every row and mass")
            << FieldTexts{{u"hriste"_s, u"2"_s},    {u"hriste2"_s, u"20"_s},    {u"louky"_s, u"3"_s}, {u"louky2"_s, u"10"_s},
                                      {u"pastviny"_s, u"4"_s},  {u"pastviny2"_s, u"5"_s},   {u"ostploch"_s, u"1,5"_s},
                                      {u"ostpl2"_s, u"8"_s},    {u"zelen"_s, u"0,5"_s}}
            << QStringLiteral("Množství BRO je: 102,5 tun.");
        // -2 * 12 + 30 - 0.5 = 5.5; neither a negative area nor a negative mass is refused or
        // clamped.
        QTest::newRow("negative values enter as they are")
            << FieldTexts{{u"parky"_s, u"-2"_s}, {u"parky2"_s, u"12"_s}, {u"osthm"_s, u"-0,5"_s}, {u"drevo"_s, u"30"_s}}
            << QStringLiteral("Množství BRO je: 5,5 tun.");
        QTest::newRow("negative total")
            << FieldTexts{{u"louky"_s, u"3"_s}, {u"louky2"_s, u"-8"_s}} << QStringLiteral("Množství BRO je: -24 tun.");
    }

    void totalIsLogged()
    {
        // The FieldTexts alias is needed here: QFETCH is a macro, and the comma in QMap<QString,
        // QString> would split its argument in two.
        QFETCH(FieldTexts, values);
        QFETCH(QString, line);

        // Text already in the memo shows that the result is appended and does not replace earlier
        // lines.
        Form3->Memo1->setText(QStringLiteral("earlier\r\n"));
        enter(values);
        clickCalculate();

        QVERIFY(session_->boxes->boxes().empty());
        QCOMPARE(Form3->Memo1->Text(), QStringLiteral("earlier\r\n") + line + QStringLiteral("\r\n"));
        // The stored line has no line break; the CR LF belongs to the memo entry alone.
        QCOMPARE(kel::broValues.broResultLine, line);
        QVERIFY(Form3->isVisible());
        QVERIFY(!Form8->isVisible());
        QVERIFY(!Form4->isVisible());
    }

    void storedTotalIsTheRoundedDouble()
    {
        enter({{u"zahrady"_s, u"18,75897"_s}, {u"zahrady2"_s, u"13,41742355"_s}});
        clickCalculate();
        // The L suffixes keep the factors and the product in long double, so the expected value is
        // rounded to double once, at the end, and not at each factor.
        QCOMPARE(kel::broValues.broTotalTons, static_cast<double>(18.75897L * 13.41742355L));
    }

    void lineCarriesTheMunicipality()
    {
        // The municipality is read from the main window and put in front with a colon. Tests that
        // leave obec alone expect the line without any prefix.
        kel::test::typeInto(Form3->obec, QStringLiteral("Lhota"));
        enter({{u"zahrady"_s, u"2"_s}, {u"zahrady2"_s, u"10"_s}});
        clickCalculate();
        QCOMPARE(Form3->Memo1->Text(), QStringLiteral("Lhota: Množství BRO je: 20 tun.\r\n"));
    }

    void firstFailingFieldStopsTheCalculation()
    {
        // Every field bad at first; mending them one at a time in the order
        // of the calculation must move the error to the next field each time.
        const auto fields = fieldsInConversionOrder();
        // With no values this just opens both windows. The bad texts are then set directly, since
        // the Form4 fields are no longer in view for typing.
        enter({});
        for (int i = 0; i < fields.size(); ++i)
            fields[i].second->setText(QStringLiteral("x%1").arg(i));

        for (int i = 0; i < fields.size(); ++i) {
            // Emptied on each round so that the list below holds exactly one error, the one from
            // this click. The number in 'x%1' identifies the field that stopped the calculation.
            session_->boxes->clear();
            clickCalculate();
            QCOMPARE(session_->boxes->errors(),
                     QStringList{QStringLiteral("'x%1' is not a valid floating point value.").arg(i)});
            QVERIFY2(Form8->isVisible(), qPrintable(fields[i].first));
            QVERIFY(!Form3->isVisible());
            QCOMPARE(Form3->Memo1->Text(), QString());
            // Mended only after the checks, so the next round gets past this field and stops at
            // the following one.
            fields[i].second->setText(QStringLiteral("1"));
        }
        session_->boxes->clear();
        clickCalculate();
        QVERIFY(session_->boxes->boxes().empty());
        // With 1 in all fifteen fields, the six products and three masses give 6 + 3 = 9.
        QCOMPARE(Form3->Memo1->Text(), QStringLiteral("Množství BRO je: 9 tun.\r\n"));
    }

    void failureKeepsTheLastResult_data()
    {
        QTest::addColumn<FieldTexts>("values");
        QTest::addColumn<QString>("error");

        QTest::newRow("decimal point under a decimal comma")
            << FieldTexts{{u"parky"_s, u"2"_s}, {u"parky2"_s, u"12.5"_s}}
            << QStringLiteral("'12.5' is not a valid floating point value.");
        // The sum 2E308 still fits an extended value but exceeds the largest double, about
        // 1.8E308, so the overflow comes from the double result.
        QTest::newRow("beyond the double range")
            << FieldTexts{{u"drevo"_s, u"1E308"_s}, {u"zelen"_s, u"1E308"_s}}
            << QStringLiteral("Floating point overflow.");
        // 1E3000 * 1E3000 = 1E6000 is past even the extended limit of about 1.2E4932, so the
        // product itself overflows, although each factor can be read.
        QTest::newRow("beyond the extended range")
            << FieldTexts{{u"hriste"_s, u"1E3000"_s}, {u"hriste2"_s, u"1E3000"_s}}
            << QStringLiteral("Floating point overflow.");
    }

    void failureKeepsTheLastResult()
    {
        QFETCH(FieldTexts, values);
        QFETCH(QString, error);

        // A good calculation first, so there is a stored total, a stored line and a memo entry
        // that the failing one could damage.
        enter({{u"zahrady"_s, u"2"_s}, {u"zahrady2"_s, u"10"_s}});
        clickCalculate();
        QCOMPARE(kel::broValues.broTotalTons, 20.0);

        QMap<QString, QString> again = values;
        // Together with zahrady2, which still holds 10 from the first visit, this keeps the
        // gardens product valid. The failure then comes after a usable part of the total has been
        // read, and that part must not be stored.
        again.insert(QStringLiteral("zahrady"), QStringLiteral("2"));
        enter(again);
        clickCalculate();

        QCOMPARE(session_->boxes->errors(), QStringList{error});
        QVERIFY(Form8->isVisible());
        QCOMPARE(Form3->Memo1->Text(), QStringLiteral("Množství BRO je: 20 tun.\r\n"));
        QCOMPARE(kel::broValues.broTotalTons, 20.0);
        QCOMPARE(kel::broValues.broResultLine, QStringLiteral("Množství BRO je: 20 tun."));
    }

    void fieldsAreKeptBetweenVisits()
    {
        enter({{u"zahrady"_s, u"1,5"_s}, {u"drevo"_s, u"4"_s}, {u"zahrady2"_s, u"8"_s}});
        // Goes back step by step with the Button1 of Form8 and then the Button2 of Form4, without
        // calculating.
        QTest::mouseClick(Form8->Button1, Qt::LeftButton);
        QVERIFY(Form4->isVisible());
        QVERIFY(!Form8->isVisible());
        QCOMPARE(Form4->zahrady->Text(), QStringLiteral("1,5"));
        QCOMPARE(Form4->drevo->Text(), QStringLiteral("4"));

        QTest::mouseClick(Form4->Button2, Qt::LeftButton);
        QVERIFY(Form3->isVisible());
        QVERIFY(!Form4->isVisible());

        // Back again, and calculate twice: nothing was reset on the way.
        QTest::mouseClick(Form3->Button2, Qt::LeftButton);
        QTest::mouseClick(Form4->Button1, Qt::LeftButton);
        QCOMPARE(Form8->zahrady2->Text(), QStringLiteral("8"));
        clickCalculate();
        QTest::mouseClick(Form3->Button2, Qt::LeftButton);
        QCOMPARE(Form4->zahrady->Text(), QStringLiteral("1,5"));
        QTest::mouseClick(Form4->Button1, Qt::LeftButton);
        clickCalculate();
        // 1.5 * 8 + 4 = 16, twice: calculating does not clear the fields, and the second run adds
        // a line of its own.
        QCOMPARE(Form3->Memo1->Text(), QStringLiteral("Množství BRO je: 16 tun.\r\nMnožství BRO je: 16 tun.\r\n"));
        QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>{Form3});
    }

    void closeBoxReturnsToTheMainWindow_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("step 1") << 1;
        QTest::newRow("step 2") << 2;
    }

    void closeBoxReturnsToTheMainWindow()
    {
        QFETCH(int, step);
        // Ends on Form8, which is already the window for step 2; step 1 first has to go back to
        // Form4.
        enter({{u"zahrady"_s, u"3"_s}});
        kel::TForm *window = Form8;
        if (step == 1) {
            QTest::mouseClick(Form8->Button1, Qt::LeftButton);
            window = Form4;
        }
        // Closing either window must bring back Form3 alone, keep the typed values and log
        // nothing, unlike the Button1 of Form8, which leads to Form4.
        window->close();
        QCOMPARE(kel::test::visibleWindows(), QList<QWidget *>{Form3});
        QCOMPARE(Form4->zahrady->Text(), QStringLiteral("3"));
        QCOMPARE(Form3->Memo1->Text(), QString());
    }
};

// Unlike the model test, this one needs a full QApplication, because it shows real widgets and
// depends on focus and mouse events.
QTEST_MAIN(TestBroWindows)
#include "tst_bro_forms.moc"
