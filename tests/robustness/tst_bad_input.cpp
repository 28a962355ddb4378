#include "testsupport.h"

#include "advisor/form5.h"
#include "brko/form1.h"
#include "bro/form4.h"
#include "bro/form8.h"
#include "common/numbers.h"
#include "containers/form6.h"
#include "containers/form9.h"
#include "economy/form7.h"
#include "shell/form3.h"
#include "shell/windowset.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace kel;

namespace {

// ------------------------------------------------------------------ input

// What the decimal conversion makes of a text: refused, an integral value
// (0 for the texts that underflow), or a value near the top of the range.
struct Decimal {
    enum Kind { Refused, Value, Huge } kind = Refused;
    qint64 value = 0;
};
constexpr Decimal refused{};
constexpr Decimal value(qint64 v) { return {Decimal::Value, v}; }
constexpr Decimal huge{Decimal::Huge, 0};

// A text as a user gets it into a field: put in by program first (typing
// ten thousand keys is slow), then typed, then pasted; `held` is what the
// field then holds, `whole` what the whole-number conversion reads.
struct Input {
    QString name;
    QString set;
    QString typed;
    QString pasted;
    QString held;
    std::optional<qint64> whole;
    Decimal decimal;
};

const std::vector<Input> &inputs()
{
    static const std::vector<Input> all = [] {
        const QString longText(9997, u'ž');
        const QString nines(4997, u'9');
        const QString zeros(4998, u'0');
        std::vector<Input> v = {
            {u"10 000 characters"_s, longText, u"abc"_s, {}, longText + u"abc"_s, {}, refused},
            {u"5 000 nines"_s, nines, u"999"_s, {}, nines + u"999"_s, {}, refused},
            {u"5 000 digits, leading zeros"_s, zeros, u"01"_s, {}, zeros + u"01"_s, 1, value(1)},
            {u"emptied"_s, {}, {}, {}, {}, {}, refused},
            {u"spaces around"_s, {}, u" 7 "_s, {}, u" 7 "_s, {}, value(7)},
            // The field takes no control character from the keyboard (Esc is
            // not among them here: in a module window it leaves the window).
            {u"typed control keys"_s, {}, u"\x01" "7\x02"_s, {}, u"7"_s, 7, value(7)},
            {u"pasted tab"_s, {}, {}, u"1\t2"_s, u"1\t2"_s, {}, refused},
            {u"pasted CR LF"_s, {}, {}, u"12\r\n"_s, u"12\r\n"_s, {}, refused},
            {u"pasted control characters"_s, {}, {}, u"\x01\x1b"_s, u"\x01\x1b"_s, {}, refused},
            {u"Omega"_s, {}, u"Ω"_s, {}, u"Ω"_s, {}, refused},
            {u"emoji"_s, {}, u"😀"_s, {}, u"😀"_s, {}, refused},
            {u"n with tilde"_s, {}, u"ñ"_s, {}, u"ñ"_s, {}, refused},
            {u"fullwidth digits"_s, {}, u"１２"_s, {}, u"１２"_s, {}, refused},
            {u"2147483647"_s, {}, u"2147483647"_s, {}, u"2147483647"_s, 2147483647, value(2147483647)},
            {u"2147483648"_s, {}, u"2147483648"_s, {}, u"2147483648"_s, {}, value(2147483648)},
            {u"-2147483648"_s, {}, u"-2147483648"_s, {}, u"-2147483648"_s, -2147483648LL, value(-2147483648LL)},
            {u"-2147483649"_s, {}, u"-2147483649"_s, {}, u"-2147483649"_s, {}, value(-2147483649LL)},
            {u"$FFFFFFFF"_s, {}, u"$FFFFFFFF"_s, {}, u"$FFFFFFFF"_s, -1, refused},
            {u"$100000000"_s, {}, u"$100000000"_s, {}, u"$100000000"_s, {}, refused},
            {u"1e4932"_s, {}, u"1e4932"_s, {}, u"1e4932"_s, {}, huge},
            {u"1e4933"_s, {}, u"1e4933"_s, {}, u"1e4933"_s, {}, refused},
            {u"1e-4951"_s, {}, u"1e-4951"_s, {}, u"1e-4951"_s, {}, value(0)},
            {u"1e-5000"_s, {}, u"1e-5000"_s, {}, u"1e-5000"_s, {}, value(0)},
            {u"-0"_s, {}, u"-0"_s, {}, u"-0"_s, 0, value(0)},
            {u"lone separator"_s, {}, u","_s, {}, u","_s, {}, value(0)},
            {u"exponent without digits"_s, {}, u"1e"_s, {}, u"1e"_s, {}, value(1)},
        };
        return v;
    }();
    return all;
}


void paste(QWidget *widget, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

QLineEdit *lineOf(QWidget *field)
{
    if (auto *list = qobject_cast<QComboBox *>(field))
        return list->lineEdit();
    return qobject_cast<QLineEdit *>(field);
}

// Replaces the text of an edit field or of a list's edit line.
void enter(QWidget *field, const Input &in)
{
    QLineEdit *line = lineOf(field);
    field->setFocus();
    line->selectAll();
    if (!in.set.isEmpty()) {
        line->setText(in.set);
        line->end(false);
    }
    if (in.set.isEmpty() && in.typed.isEmpty() && in.pasted.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    kel::test::typeKeys(field, in.typed);
    if (!in.pasted.isEmpty())
        paste(field, in.pasted);
}

void replaceText(QWidget *field, const QString &text) { enter(field, Input{{}, {}, text, {}, text, {}, refused}); }

void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

void tick(TCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, box->height() / 2)); }

// ------------------------------------------------------------ outcomes

// What an action shows and logs: boxes as "error: ..." / "message: ...",
// and the lines the log gains (none when the action is refused).
struct Outcome {
    QStringList boxes;
    QStringList lines;
};

Outcome failed(const QString &errorText, int times = 1)
{
    Outcome o;
    for (int i = 0; i < times; ++i)
        o.boxes << u"error: "_s + errorText;
    return o;
}
Outcome notWhole(const QString &text) { return failed(u"'"_s + text + u"' is not a valid integer value."_s); }
Outcome notDecimal(const QString &text, int times = 1)
{
    return failed(u"'"_s + text + u"' is not a valid floating point value."_s, times);
}
const QString overflow = u"Floating point overflow."_s;
const QString invalidOperation = u"Invalid floating point operation."_s;
const QString divisionByZero = u"Floating point division by zero."_s;

// Form1 with 1000 = 600 + 400 in its other fields: no edge value makes the
// sum match, so every accepted one ends in a message.
Outcome brko(const Input &in, bool population)
{
    if (!in.whole)
        return notWhole(in.held);
    if (population && *in.whole == 0)
        return {{u"message: Počet obyvatel nesmí být 0"_s}, {}};
    return {{u"message: Součet C a P musí dát počet obyvatel"_s}, {}};
}

// Every BRO field at 1 gives 9 t, so a field at n gives 8 + n; a value near
// the top of the extended range does not fit the stored double.
Outcome bro(const Input &in)
{
    if (in.decimal.kind == Decimal::Refused)
        return notDecimal(in.held);
    if (in.decimal.kind == Decimal::Huge)
        return failed(overflow);
    return {{}, {u"Množství BRO je: "_s + QString::number(8 + in.decimal.value) + u" tun."_s}};
}

// Form7 with every shown field at 1: the vessels cost n × 1 + 1 × 1, the
// transport n × 1.
Outcome economy(const Input &in, const QString &kind, qint64 rest)
{
    if (!in.whole)
        return notWhole(in.held);
    const QString cost = QString::number(*in.whole + rest);
    return {{u"message: Ekonomická rozvaha je: "_s + cost + u" a byla uložena do výsledků."_s},
            {u"Ekonomická rozvaha nákladů na "_s + kind + u" je: "_s + cost + u'.'}};
}

// The counts of one kind of vessel, worked out by hand for the values the
// inputs give; the other kind keeps its baseline (14 m3, 12 pickups, 100 t
// give 2 containers; 120 l, 52 pickups, 10 t give 6 bins).
struct Counts {
    std::map<qint64, qint64> byValue;
    std::optional<qint64> hugeCount; // when no failure
    QString hugeFailure;
    bool zeroDivides = false;
};

Outcome counted(const Input &in, bool containers, const Counts &counts, int conversions)
{
    if (in.decimal.kind == Decimal::Refused)
        return notDecimal(in.held, conversions);
    qint64 n = 0;
    if (in.decimal.kind == Decimal::Huge) {
        if (!counts.hugeFailure.isEmpty())
            return failed(counts.hugeFailure);
        n = *counts.hugeCount;
    } else if (in.decimal.value == 0 && counts.zeroDivides) {
        return failed(divisionByZero);
    } else {
        const auto it = counts.byValue.find(in.decimal.value);
        if (it == counts.byValue.end())
            return failed(u"(no expectation for this value)"_s);
        n = it->second;
    }
    return {{},
            {u"Počet kontejnerů za dané období bude: "_s + QString::number(containers ? n : 2),
             u"Počet sběrných nádob za dané období bude: "_s + QString::number(containers ? 6 : n)}};
}

const Counts containerTonnes{{{7, 1}, {2147483647, 36521831}, {2147483648, 36521831}, {-2147483648LL, -36521830},
                              {-2147483649LL, -36521830}, {1, 1}, {0, 0}},
                             {}, invalidOperation, false};
// 1e4932 / 52 / 0,3 × 1000 leaves the range before the division by the volume.
const Counts binTonnes{{{7, 4}, {2147483647, 1147160068}, {2147483648, 1147160069}, {-2147483648LL, -1147160068},
                        {-2147483649LL, -1147160068}, {1, 1}, {0, 0}},
                       {}, overflow, false};
const Counts containerPickups{
    {{7, 3}, {2147483647, 1}, {2147483648, 1}, {-2147483648LL, 0}, {-2147483649LL, 0}, {1, 21}}, 1, {}, true};
const Counts binPickups{
    {{7, 40}, {2147483647, 1}, {2147483648, 1}, {-2147483648LL, 0}, {-2147483649LL, 0}, {1, 278}}, 1, {}, true};
const Counts containerVolume{
    {{7, 4}, {2147483647, 1}, {2147483648, 1}, {-2147483648LL, 0}, {-2147483649LL, 0}, {1, 24}}, 1, {}, true};
const Counts binVolume{
    {{7, 92}, {2147483647, 1}, {2147483648, 1}, {-2147483648LL, 0}, {-2147483649LL, 0}, {1, 642}}, 1, {}, true};

// -------------------------------------------------------------- windows

void openBrko()
{
    click(Form3->Button1);
    replaceText(Form1->pocetobyvatel, u"1000"_s);
    replaceText(Form1->c, u"600"_s);
    replaceText(Form1->p, u"400"_s);
}

QList<TEdit *> broStep1Fields()
{
    return {Form4->zahrady, Form4->parky, Form4->hriste, Form4->louky, Form4->pastviny,
            Form4->ostploch, Form4->drevo, Form4->zelen, Form4->osthm};
}
QList<TEdit *> broStep2Fields()
{
    return {Form8->zahrady2, Form8->parky2, Form8->hriste2, Form8->louky2, Form8->pastviny2, Form8->ostpl2};
}

// Ends in Form8 with every BRO field at 1.
void openBroStep2()
{
    click(Form3->Button2);
    for (TEdit *edit : broStep1Fields())
        replaceText(edit, u"1"_s);
    click(Form4->Button1);
    for (TEdit *edit : broStep2Fields())
        replaceText(edit, u"1"_s);
}
void openBroStep1()
{
    openBroStep2();
    click(Form8->Button1);
}

// Ends in Form9 with both kinds ticked and the baseline amounts typed.
void openCounts()
{
    click(Form3->Button4);
    tick(Form6->CheckBox1);
    tick(Form6->CheckBox2);
    click(Form6->Button1);
    replaceText(Form9->Edit3, u"100"_s);
    replaceText(Form9->Edit4, u"10"_s);
}
void openTypes()
{
    openCounts();
    click(Form9->Button2);
}

void openEconomy(const QString &kind, QList<TEdit *> fields)
{
    click(Form3->Button5);
    replaceText(Form7->ComboBox1, kind);
    for (TEdit *edit : fields)
        replaceText(edit, u"1"_s);
}
void openVessels() { openEconomy(u"N"_s, {Form7->Edit1, Form7->Edit2, Form7->Edit5, Form7->Edit6}); }
void openTransport() { openEconomy(u"Náklady na d"_s, {Form7->Edit3, Form7->Edit4}); }

// One field of one window: how to get there with sound figures in every
// other field, the button(s) that use it, and what they make of an input.
struct Field {
    const char *name;
    QWidget *(*widget)();
    void (*open)();
    void (*act)();
    TForm *(*refusedIn)(); // the window in view after a refused action
    TForm *(*doneIn)();    // and after an accepted one
    Outcome (*outcome)(const Input &);
};

TForm *inForm1() { return Form1; }
TForm *inForm3() { return Form3; }
TForm *inForm7() { return Form7; }
TForm *inForm8() { return Form8; }
TForm *inForm9() { return Form9; }

void actBrko() { click(Form1->calculate); }
void actBroStep1()
{
    click(Form4->Button1);
    click(Form8->Button2);
}
void actBroStep2() { click(Form8->Button2); }
void actTypes()
{
    click(Form6->Button1);
    click(Form9->Button1);
}
void actCounts() { click(Form9->Button1); }
void actEconomy() { click(Form7->Button1); }

#define BRO_FIELD(form, field, open, act)                                                                          \
    Field { #form "." #field, [] { return static_cast<QWidget *>(form->field); }, open, act, inForm8, inForm3, bro }

const std::vector<Field> &fields()
{
    static const std::vector<Field> all = {
        {"Form1.pocetobyvatel", [] { return static_cast<QWidget *>(Form1->pocetobyvatel); }, openBrko, actBrko,
         inForm1, inForm3, [](const Input &in) { return brko(in, true); }},
        {"Form1.c", [] { return static_cast<QWidget *>(Form1->c); }, openBrko, actBrko, inForm1, inForm3,
         [](const Input &in) { return brko(in, false); }},
        {"Form1.p", [] { return static_cast<QWidget *>(Form1->p); }, openBrko, actBrko, inForm1, inForm3,
         [](const Input &in) { return brko(in, false); }},
        BRO_FIELD(Form4, zahrady, openBroStep1, actBroStep1),
        BRO_FIELD(Form4, parky, openBroStep1, actBroStep1),
        BRO_FIELD(Form4, hriste, openBroStep1, actBroStep1),
        BRO_FIELD(Form4, louky, openBroStep1, actBroStep1),
        BRO_FIELD(Form4, pastviny, openBroStep1, actBroStep1),
        BRO_FIELD(Form4, ostploch, openBroStep1, actBroStep1),
        BRO_FIELD(Form4, drevo, openBroStep1, actBroStep1),
        BRO_FIELD(Form4, zelen, openBroStep1, actBroStep1),
        BRO_FIELD(Form4, osthm, openBroStep1, actBroStep1),
        BRO_FIELD(Form8, zahrady2, openBroStep2, actBroStep2),
        BRO_FIELD(Form8, parky2, openBroStep2, actBroStep2),
        BRO_FIELD(Form8, hriste2, openBroStep2, actBroStep2),
        BRO_FIELD(Form8, louky2, openBroStep2, actBroStep2),
        BRO_FIELD(Form8, pastviny2, openBroStep2, actBroStep2),
        BRO_FIELD(Form8, ostpl2, openBroStep2, actBroStep2),
        // Form6 stores its texts unconverted: Form9 converts them when it is
        // shown and again when it counts, so a refused text is reported twice.
        {"Form6.Edit1", [] { return static_cast<QWidget *>(Form6->Edit1); },
         [] {
             openTypes();
             replaceText(Form6->ComboBox1, u"V"_s);
         },
         actTypes, inForm9, inForm3, [](const Input &in) { return counted(in, true, containerVolume, 2); }},
        {"Form6.Edit2", [] { return static_cast<QWidget *>(Form6->Edit2); },
         [] {
             openTypes();
             replaceText(Form6->ComboBox2, u"V"_s);
         },
         actTypes, inForm9, inForm3, [](const Input &in) { return counted(in, false, binVolume, 2); }},
        // A list typed over has no item chosen: the empty item text is what
        // fails, not the typed text.
        {"Form6.ComboBox1", [] { return static_cast<QWidget *>(Form6->ComboBox1); }, openTypes, actTypes, inForm9,
         inForm3, [](const Input &) { return notDecimal({}, 2); }},
        {"Form6.ComboBox2", [] { return static_cast<QWidget *>(Form6->ComboBox2); }, openTypes, actTypes, inForm9,
         inForm3, [](const Input &) { return notDecimal({}, 2); }},
        {"Form9.Edit1", [] { return static_cast<QWidget *>(Form9->Edit1); },
         [] {
             openCounts();
             replaceText(Form9->ComboBox1, u"V"_s);
         },
         actCounts, inForm9, inForm3, [](const Input &in) { return counted(in, true, containerPickups, 1); }},
        {"Form9.Edit2", [] { return static_cast<QWidget *>(Form9->Edit2); },
         [] {
             openCounts();
             replaceText(Form9->ComboBox2, u"V"_s);
         },
         actCounts, inForm9, inForm3, [](const Input &in) { return counted(in, false, binPickups, 1); }},
        {"Form9.Edit3", [] { return static_cast<QWidget *>(Form9->Edit3); }, openCounts, actCounts, inForm9, inForm3,
         [](const Input &in) { return counted(in, true, containerTonnes, 1); }},
        {"Form9.Edit4", [] { return static_cast<QWidget *>(Form9->Edit4); }, openCounts, actCounts, inForm9, inForm3,
         [](const Input &in) { return counted(in, false, binTonnes, 1); }},
        {"Form9.ComboBox1", [] { return static_cast<QWidget *>(Form9->ComboBox1); }, openCounts, actCounts, inForm9,
         inForm3, [](const Input &) { return notDecimal({}); }},
        {"Form9.ComboBox2", [] { return static_cast<QWidget *>(Form9->ComboBox2); }, openCounts, actCounts, inForm9,
         inForm3, [](const Input &) { return notDecimal({}); }},
        {"Form7.Edit1", [] { return static_cast<QWidget *>(Form7->Edit1); }, openVessels, actEconomy, inForm7,
         inForm7, [](const Input &in) { return economy(in, u"sběrné nádoby"_s, 1); }},
        {"Form7.Edit2", [] { return static_cast<QWidget *>(Form7->Edit2); }, openVessels, actEconomy, inForm7,
         inForm7, [](const Input &in) { return economy(in, u"sběrné nádoby"_s, 1); }},
        {"Form7.Edit5", [] { return static_cast<QWidget *>(Form7->Edit5); }, openVessels, actEconomy, inForm7,
         inForm7, [](const Input &in) { return economy(in, u"sběrné nádoby"_s, 1); }},
        {"Form7.Edit6", [] { return static_cast<QWidget *>(Form7->Edit6); }, openVessels, actEconomy, inForm7,
         inForm7, [](const Input &in) { return economy(in, u"sběrné nádoby"_s, 1); }},
        {"Form7.Edit3", [] { return static_cast<QWidget *>(Form7->Edit3); }, openTransport, actEconomy, inForm7,
         inForm7, [](const Input &in) { return economy(in, u"dopravu"_s, 0); }},
        {"Form7.Edit4", [] { return static_cast<QWidget *>(Form7->Edit4); }, openTransport, actEconomy, inForm7,
         inForm7, [](const Input &in) { return economy(in, u"dopravu"_s, 0); }},
        {"Form7.ComboBox1", [] { return static_cast<QWidget *>(Form7->ComboBox1); }, openVessels, actEconomy,
         inForm7, inForm7, [](const Input &) { return Outcome{{u"message: Prosím vyberte typ nákladu.."_s}, {}}; }},
    };
    return all;
}

#undef BRO_FIELD

int fieldIndex(const char *name)
{
    for (std::size_t i = 0; i < fields().size(); ++i)
        if (qstrcmp(fields()[i].name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

// ------------------------------------------------------------ the file

// The code page's bytes for the few letters these tests use, from its
// table; anything else shows up as "#" and fails the comparison.
QByteArray cp1250(const QString &text)
{
    static const std::map<char16_t, char> upper = {
        {u'á', '\xE1'}, {u'č', '\xE8'}, {u'é', '\xE9'}, {u'ě', '\xEC'}, {u'í', '\xED'}, {u'ň', '\xF2'},
        {u'ř', '\xF8'}, {u'š', '\x9A'}, {u'ů', '\xF9'}, {u'ý', '\xFD'}, {u'ž', '\x9E'}, {u'Ú', '\xDA'}};
    QByteArray out;
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            out += static_cast<char>(c.unicode());
            continue;
        }
        const auto it = upper.find(c.unicode());
        out += it == upper.end() ? '#' : it->second;
    }
    return out;
}

// A log as a planner has it before trying bad input.
const QStringList earlierResults = {
    u"Množství BRKO je 18,889tun, což je 37m3."_s,
    u"Množství BRO je: 25,575 tun."_s,
    u"Ekonomická rozvaha nákladů na dopravu je: 2500."_s,
    u"Horní Ves: Počet sběrných nádob za dané období bude: 6"_s,
};

QString logText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + u"\r\n"_s;
    return text;
}

} // namespace

class TstBadInput : public QObject {
    Q_OBJECT

    std::unique_ptr<test::Watchdog> watchdog;
    std::unique_ptr<WindowSet> windows;
    std::unique_ptr<test::BoxRecorder> recorder;
    std::unique_ptr<QTemporaryDir> dir;

    QStringList boxes() const
    {
        QStringList out;
        for (const auto &box : recorder->boxes())
            out << (box.kind == BoxKind::Error ? u"error: "_s : u"message: "_s) + box.text;
        return out;
    }

    QByteArray saveLog()
    {
        const QString path = dir->filePath(u"vysledky.txt"_s);
        test::SaveAnswer answer(path);
        click(Form3->Button8);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return "(not saved)";
        return file.readAll();
    }

    void openField(const Field &field)
    {
        field.open();
        QWidget *widget = field.widget();
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(u'\n')));
        QVERIFY(shownInWindow(widget));
        QVERIFY(widget->window()->isVisible());
    }

    // Refused: the boxes, nothing logged, the window still in view.
    // Accepted: exactly the new lines after the old ones.
    void checkOutcome(const Field &field, const Outcome &expected)
    {
        QCOMPARE(boxes(), expected.boxes);
        const QString before = logText(earlierResults);
        const QString now = Form3->Memo1->Text();
        QVERIFY2(now.startsWith(before), "the earlier results changed");
        QCOMPARE(now.mid(before.size()), logText(expected.lines));
        if (expected.lines.isEmpty()) {
            QVERIFY(field.refusedIn()->isVisible());
            QVERIFY(!Form3->isVisible());
        } else {
            QVERIFY(field.doneIn()->isVisible());
        }
    }

    static void addInputRows(const char *prefix, int field)
    {
        for (std::size_t i = 0; i < inputs().size(); ++i)
            QTest::addRow("%s: %s", prefix, qPrintable(inputs()[i].name)) << field << static_cast<int>(i);
    }

private slots:
    void initTestCase()
    {
        // The offscreen platform says so on every Show; the flood would hide
        // any warning that matters.
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (!text.contains(u"does not support raise()"_s))
                previous(type, context, text);
        });
    }

    void init()
    {
        watchdog = std::make_unique<test::Watchdog>();
        setDecimalSeparator(QChar(u','));
        windows = std::make_unique<WindowSet>();
        recorder = std::make_unique<test::BoxRecorder>();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        for (const QString &line : earlierResults)
            Form3->vysledek(line);
        Form3->Show();
    }

    void cleanup()
    {
        recorder.reset();
        windows.reset();
        dir.reset();
        watchdog.reset();
    }

    // Every field of every module window, every bad input: a refused value
    // shows its error text (or the window's message) and leaves the log as
    // it was, an accepted one only appends its result.
    void everyFieldEveryInput_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("input");
        for (std::size_t f = 0; f < fields().size(); ++f)
            addInputRows(fields()[f].name, static_cast<int>(f));
    }

    void everyFieldEveryInput()
    {
        QFETCH(int, field);
        QFETCH(int, input);
        const Field &target = fields()[static_cast<std::size_t>(field)];
        const Input &in = inputs()[static_cast<std::size_t>(input)];

        openField(target);
        if (QTest::currentTestFailed())
            return;
        enter(target.widget(), in);
        QCOMPARE(lineOf(target.widget())->text(), in.held);
        recorder->clear();
        target.act();
        checkOutcome(target, target.outcome(in));
    }

    // Multi-field edges: the failures of arithmetic, and accepted values at
    // the ends of the ranges that the single-field table cannot reach.
    void rangeEdgesInArithmetic_data()
    {
        QTest::addColumn<int>("field"); // the window to use, as in the table above
        QTest::addColumn<QStringList>("texts"); // "Form.field=text"
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("lines");

        const QString vessels = u"Ekonomická rozvaha nákladů na sběrné nádoby je: "_s;
        const QString summary = u"message: Ekonomická rozvaha je: "_s;
        const QString logged = u" a byla uložena do výsledků."_s;

        // A "$" text passes the check as a whole number, then fails when the
        // model reads the population once more as a decimal.
        QTest::newRow("Form1: hexadecimal population fails as a decimal")
            << fieldIndex("Form1.pocetobyvatel")
            << QStringList{u"Form1.pocetobyvatel=$FFFFFFFF"_s, u"Form1.c=-1"_s, u"Form1.p=0"_s}
            << QStringList{u"error: '$FFFFFFFF' is not a valid floating point value."_s} << QStringList{};
        QTest::newRow("Form1: largest population")
            << fieldIndex("Form1.pocetobyvatel")
            << QStringList{u"Form1.pocetobyvatel=2147483647"_s, u"Form1.c=2147483647"_s, u"Form1.p=0"_s}
            << QStringList{} << QStringList{u"Množství BRKO je 52763673,206tun, což je 105527346m3."_s};
        QTest::newRow("Form1: most negative population")
            << fieldIndex("Form1.pocetobyvatel")
            << QStringList{u"Form1.pocetobyvatel=-2147483648"_s, u"Form1.c=-2147483648"_s, u"Form1.p=0"_s}
            << QStringList{} << QStringList{u"Množství BRKO je -52763673,231tun, což je -105527346m3."_s};
        // Accumulated left to right: 5 + 1e4932 - 1e4932 + 1 + 1.
        QTest::newRow("BRO: masses cancel at the top of the range")
            << fieldIndex("Form4.drevo") << QStringList{u"Form4.drevo=1e4932"_s, u"Form4.zelen=-1e4932"_s}
            << QStringList{} << QStringList{u"Množství BRO je: 2 tun."_s};
        QTest::newRow("BRO: masses beyond the range")
            << fieldIndex("Form4.drevo") << QStringList{u"Form4.drevo=1e4932"_s, u"Form4.zelen=1e4932"_s}
            << QStringList{u"error: "_s + overflow} << QStringList{};
        QTest::newRow("Form9: nothing to haul, no pickups")
            << fieldIndex("Form9.Edit1") << QStringList{u"Form9.Edit3=0"_s, u"Form9.Edit1=0"_s}
            << QStringList{u"error: "_s + invalidOperation} << QStringList{};
        QTest::newRow("Form9: subnormal pickups")
            << fieldIndex("Form9.Edit1") << QStringList{u"Form9.Edit1=1e-4950"_s}
            << QStringList{u"error: "_s + overflow} << QStringList{};
        // The sum of two products can reach 2^63, one past the 64-bit range.
        QTest::newRow("Form7: vessels cost 2^63")
            << fieldIndex("Form7.Edit1")
            << QStringList{u"Form7.Edit1=-2147483648"_s, u"Form7.Edit2=-2147483648"_s, u"Form7.Edit5=-2147483648"_s,
                           u"Form7.Edit6=-2147483648"_s}
            << QStringList{summary + u"9,22337203685478E18"_s + logged}
            << QStringList{vessels + u"9,22337203685478E18."_s};
        QTest::newRow("Form7: largest vessel products")
            << fieldIndex("Form7.Edit1")
            << QStringList{u"Form7.Edit1=2147483647"_s, u"Form7.Edit2=2147483647"_s, u"Form7.Edit5=2147483647"_s,
                           u"Form7.Edit6=2147483647"_s}
            << QStringList{summary + u"9,22337202826484E18"_s + logged}
            << QStringList{vessels + u"9,22337202826484E18."_s};
        QTest::newRow("Form7: transport at the lower edges")
            << fieldIndex("Form7.Edit3") << QStringList{u"Form7.Edit3=-2147483648"_s, u"Form7.Edit4=-2147483648"_s}
            << QStringList{summary + u"4,61168601842739E18"_s + logged}
            << QStringList{u"Ekonomická rozvaha nákladů na dopravu je: 4,61168601842739E18."_s};
    }

    void rangeEdgesInArithmetic()
    {
        QFETCH(int, field);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, lines);
        QVERIFY(field >= 0);
        const Field &target = fields()[static_cast<std::size_t>(field)];

        openField(target);
        if (QTest::currentTestFailed())
            return;
        for (const QString &assignment : texts) {
            const QStringList parts = assignment.split(u'=');
            const int named = fieldIndex(qPrintable(parts[0]));
            QVERIFY2(named >= 0, qPrintable(parts[0]));
            replaceText(fields()[static_cast<std::size_t>(named)].widget(), parts[1]);
        }
        recorder->clear();
        target.act();
        checkOutcome(target, Outcome{boxes, lines});
    }

    // The advice list runs its handler on every keystroke; a text that is no
    // kind leaves the advice of the last choice and shows nothing.
    void adviceListIgnoresBadText_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("input");
        addInputRows("Form5.ComboBox1", -1);
    }

    void adviceListIgnoresBadText()
    {
        QFETCH(int, input);
        const Input &in = inputs()[static_cast<std::size_t>(input)];
        click(Form3->Button3);
        replaceText(Form5->ComboBox1, u"BRO ze"_s);
        QCOMPARE(Form5->ComboBox1->ItemIndex(), 1);
        const QStringList advice{Form5->interval->Caption(), Form5->velikost->Caption(), Form5->umisteni->Caption(),
                                 Form5->odvoz->Caption()};
        QVERIFY(!advice.first().isEmpty());

        enter(Form5->ComboBox1, in);
        QCOMPARE(Form5->ComboBox1->Text(), in.held);
        QCOMPARE(Form5->ComboBox1->ItemIndex(), -1);
        QCOMPARE(QStringList({Form5->interval->Caption(), Form5->velikost->Caption(), Form5->umisteni->Caption(),
                              Form5->odvoz->Caption()}),
                 advice);
        QCOMPARE(boxes(), QStringList());
        QVERIFY(Form5->isVisible());
        QCOMPARE(Form3->Memo1->Text(), logText(earlierResults));
    }

    // The municipality name goes into the log and the file as the code page
    // can hold it: a character it has no byte for becomes "?", a pasted
    // control character is kept, a pasted line break becomes a space so the
    // result stays one line.
    void municipalityName_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("held");  // in the field
        QTest::addColumn<QString>("logged"); // as the log line starts

        QTest::newRow("Czech letters") << QString() << u"Ústí Horní"_s << QString() << u"Ústí Horní"_s
                                       << u"Ústí Horní"_s;
        QTest::newRow("outside the code page")
            << QString() << u"Ves Ω😀ñ"_s << QString() << u"Ves Ω😀ñ"_s << u"Ves ???"_s;
        QTest::newRow("typed control keys") << QString() << u"A\x01" "B\x1b"_s << QString() << u"AB"_s << u"AB"_s;
        QTest::newRow("pasted control characters")
            << QString() << QString() << u"A\tB\x01" "C\x1b"_s << u"A\tB\x01" "C\x1b"_s << u"A\tB\x01" "C\x1b"_s;
        QTest::newRow("pasted CR LF")
            << QString() << QString() << u"Dolní\r\nVes"_s << u"Dolní\r\nVes"_s << u"Dolní Ves"_s;
        QTest::newRow("pasted lone surrogate half")
            << QString() << QString() << u"A"_s + QChar(0xD83D) + u"B"_s << u"A"_s + QChar(0xD83D) + u"B"_s << u"A?B"_s;
        // ": Množství BRO je: 0 tun." adds 25 characters.
        const QString name = QString(9972, u'ž') + u"Ves"_s;
        QTest::newRow("10 000-character result line") << QString(9972, u'ž') << u"Ves"_s << QString() << name << name;
    }

    void municipalityName()
    {
        QFETCH(QString, set);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, held);
        QFETCH(QString, logged);

        enter(Form3->obec, Input{{}, set, typed, pasted, held, {}, refused});
        QCOMPARE(Form3->obec->text(), held);
        // A BRO calculation with every field left at 0.
        click(Form3->Button2);
        click(Form4->Button1);
        click(Form8->Button2);
        QCOMPARE(boxes(), QStringList());
        QVERIFY(Form3->isVisible());

        const QString line = logged + u": Množství BRO je: 0 tun."_s;
        if (QByteArray(QTest::currentDataTag()).startsWith("10 000"))
            QCOMPARE(line.size(), 10000);
        const QString expected = logText(earlierResults) + line + u"\r\n"_s;
        QCOMPARE(Form3->Memo1->Text(), expected);
        QCOMPARE(saveLog(), cp1250(expected));
        QCOMPARE(boxes(), QStringList());
    }

    // What the user types or pastes into the log itself is saved as the log
    // holds it.
    void typedIntoTheLog_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");

        QTest::newRow("outside the code page") << QString() << u"Ω😀ñ"_s << QString() << u"???"_s;
        QTest::newRow("typed control keys") << QString() << u"a\x01" "b\x1b" "c"_s << QString() << u"abc"_s;
        QTest::newRow("pasted control characters")
            << QString() << QString() << u"\t\x01\x1b"_s << u"\t\x01\x1b"_s;
        QTest::newRow("pasted CR LF") << QString() << QString() << u"x\r\ny"_s << u"x\r\ny"_s;
        QTest::newRow("pasted lone surrogate half")
            << QString() << QString() << u"x"_s + QChar(0xDE00) + u"y"_s << u"x?y"_s;
        const QString line(9997, u'ř');
        QTest::newRow("10 000 characters") << line << u"abc"_s << QString() << line + u"abc"_s;
    }

    void typedIntoTheLog()
    {
        QFETCH(QString, set);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);

        TMemo *memo = Form3->Memo1;
        memo->setFocus();
        if (!set.isEmpty())
            memo->setText(memo->Text() + set);
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        kel::test::typeKeys(memo, typed);
        if (!pasted.isEmpty())
            paste(memo, pasted);

        const QString expected = logText(earlierResults) + kept;
        QCOMPARE(memo->Text(), expected);
        QCOMPARE(saveLog(), cp1250(expected));
        QCOMPARE(boxes(), QStringList());
    }
};

QTEST_MAIN(TstBadInput)
#include "tst_bad_input.moc"
