// The one table of coefficients and the method text built from it: each
// coefficient has the word, figure and unit the method window has always
// shown, and the text shows every one of them, in its module's section,
// with the separator it is given whatever the process's is. No GUI: the
// HTML is read as text.
#include "common/numbers.h"
#include "method/coefficients.h"
#include "method/methoddocument.h"
#include "modelsupport.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;
using kel::method::Coefficient;
using kel::method::Module;

Q_DECLARE_METATYPE(Module)

namespace {

QString plain(QString html)
{
    html.remove(QRegularExpression(u"<[^>]*>"_s));
    return html.replace(u"&lt;"_s, u"<"_s)
        .replace(u"&gt;"_s, u">"_s)
        .replace(u"&quot;"_s, u"\""_s)
        .replace(u"&amp;"_s, u"&"_s);
}

// One table row of the document: its cells' texts, and the heading of the
// section it stands in.
struct Row {
    QString section;
    QStringList cells;
};

QList<Row> tableRows(const QString &html)
{
    static const QRegularExpression piece(u"<h3>(.*?)</h3>|<tr>(.*?)</tr>"_s);
    static const QRegularExpression cell(u"<t[dh][^>]*>(.*?)</t[dh]>"_s);
    QList<Row> rows;
    QString section;
    for (const QRegularExpressionMatch &m : piece.globalMatch(html)) {
        if (m.captured(0).startsWith(u"<h3>"_s)) {
            section = plain(m.captured(1));
            continue;
        }
        Row row{section, {}};
        for (const QRegularExpressionMatch &c : cell.globalMatch(m.captured(2)))
            row.cells << plain(c.captured(1));
        rows << row;
    }
    return rows;
}

// The row whose first cell is name; an empty row when there is none or
// more than one.
Row rowNamed(const QList<Row> &rows, const QString &name)
{
    Row found;
    int count = 0;
    for (const Row &row : rows)
        if (!row.cells.isEmpty() && row.cells.first() == name) {
            found = row;
            ++count;
        }
    return count == 1 ? found : Row{};
}

QChar other(QChar separator) { return separator == u',' ? QChar(u'.') : QChar(u','); }

} // namespace

class TestCoefficients : public QObject {
    Q_OBJECT

    // Under a decimal comma, as the method window has always shown them.
    void addCoefficientRows()
    {
        QTest::addColumn<Module>("module");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("unit");
        const QString brko = u"Výpočet množství BRKO"_s;
        const QString bro = u"Výpočet množství BRO"_s;
        const QString vessels = u"Výpočet počtu nádob"_s;
        const QString perWeek = u"kg/obyv./týden"_s;
        const QString share = u"podíl z hmotnosti odpadu"_s;
        const QString yield = u"t/ha/rok"_s;
        const auto add = [](Module module, const QString &heading, const QString &name, const QString &value,
                            const QString &unit) {
            QTest::newRow(name.toUtf8().constData()) << module << heading << name << value << unit;
        };
        add(Module::Brko, brko, u"Produkce odpadu skupiny C v 1. období"_s, u"2,5"_s, perWeek);
        add(Module::Brko, brko, u"Produkce odpadu skupiny C ve 2. období"_s, u"2,5"_s, perWeek);
        add(Module::Brko, brko, u"Produkce odpadu skupiny P v 1. období"_s, u"3,8"_s, perWeek);
        add(Module::Brko, brko, u"Produkce odpadu skupiny P ve 2. období"_s, u"2,3"_s, perWeek);
        add(Module::Brko, brko, u"Délka 1. období"_s, u"30"_s, u"týdnů"_s);
        add(Module::Brko, brko, u"Délka 2. období"_s, u"22"_s, u"týdnů"_s);
        add(Module::Brko, brko, u"Podíl BRO ve skupině C"_s, u"0,189"_s, share);
        add(Module::Brko, brko, u"Podíl BRO ve skupině P"_s, u"0,063"_s, share);
        add(Module::Brko, brko, u"Výtěžnost"_s, u"70"_s, u"%"_s);
        add(Module::Brko, brko, u"Objemová hmotnost"_s, u"350"_s, u"kg/m3"_s);
        add(Module::Bro, bro, u"Zahrady"_s, u"8 - 15"_s, yield);
        add(Module::Bro, bro, u"Parky"_s, u"12 - 15"_s, yield);
        add(Module::Bro, bro, u"Hřiště"_s, u"15 - 30"_s, yield);
        add(Module::Bro, bro, u"Louky"_s, u"8 - 15"_s, yield);
        add(Module::Bro, bro, u"Pastviny"_s, u"0 - 10"_s, yield);
        add(Module::Bro, bro, u"Rekreační a ostatní plochy"_s, u"8 - 15"_s, yield);
        add(Module::Containers, vessels, u"Objemová hmotnost odpadu v kontejneru"_s, u"0,35"_s, u"t/m3"_s);
        add(Module::Containers, vessels, u"Objemová hmotnost odpadu ve sběrné nádobě"_s, u"0,3"_s, u"t/m3"_s);
        add(Module::Containers, vessels, u"Litrů v krychlovém metru"_s, u"1000"_s, u"l/m3"_s);
    }

private slots:
    void coefficientHasItsWordFigureAndUnit_data() { addCoefficientRows(); }
    void coefficientHasItsWordFigureAndUnit()
    {
        QFETCH(Module, module);
        QFETCH(QString, heading);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, unit);
        const QList<Coefficient> all = kel::method::coefficients();
        const auto it = std::find_if(all.begin(), all.end(), [&](const Coefficient &c) { return c.name == name; });
        QVERIFY2(it != all.end(), qPrintable(name));
        QCOMPARE(it->module, module);
        QCOMPARE(kel::method::moduleName(module), heading);
        QCOMPARE(it->unit, unit);
        // A range is the BRO's recommended yield, and only that.
        QCOMPARE(it->upTo.has_value(), module == Module::Bro);
        QCOMPARE(kel::method::valueText(*it, u','), value);
        QCOMPARE(kel::method::valueText(*it, u'.'), QString(value).replace(u',', u'.'));
    }

    void documentShowsTheCoefficientInItsSection_data() { addCoefficientRows(); }
    void documentShowsTheCoefficientInItsSection()
    {
        QFETCH(QString, heading);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, unit);
        for (const QChar separator : {QChar(u','), QChar(u'.')}) {
            kel::setDecimalSeparator(other(separator));
            const Row row = rowNamed(tableRows(kel::methodDocument(separator)), name);
            QCOMPARE(row.section, heading);
            QCOMPARE(row.cells, (QStringList{name, QString(value).replace(u',', separator), unit}));
        }
    }

    // Every name stands for one coefficient only, so a sheet row or a
    // table row can be told by it; and every one is in the text.
    void everyCoefficientIsInTheDocumentOnce()
    {
        const QList<Row> rows = tableRows(kel::methodDocument(u','));
        QSet<QString> names;
        for (const Coefficient &c : kel::method::coefficients()) {
            QVERIFY2(!names.contains(c.name), qPrintable(c.name));
            names.insert(c.name);
            QVERIFY2(!c.unit.isEmpty(), qPrintable(c.name));
            const Row row = rowNamed(rows, c.name);
            QCOMPARE(row.section, kel::method::moduleName(c.module));
            QCOMPARE(row.cells.value(1), kel::method::valueText(c, u','));
            QCOMPARE(row.cells.value(2), c.unit);
        }
    }

    // The figures outside the tables and the lists' offers, which are no
    // coefficients, follow the separator given too, never the process's.
    void documentFollowsTheSeparatorGiven_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::newRow("comma") << QChar(u',');
        QTest::newRow("point") << QChar(u'.');
    }
    void documentFollowsTheSeparatorGiven()
    {
        QFETCH(QChar, separator);
        kel::setDecimalSeparator(other(separator));
        const QString document = kel::methodDocument(separator);
        const QString text = plain(document);
        const auto d = [separator](QString literal) { return literal.replace(u',', separator); };
        QVERIFY(text.contains(d(u"(nyní „,“)"_s)));
        QVERIFY(text.contains(d(u"menší než 0,0001 a od 1E15 výše ve vědeckém zápisu (například 1E-5)"_s)));
        QVERIFY(text.contains(u"nejvýše 15 platnými číslicemi"_s));
        QVERIFY(text.contains(u"(bajty 13 a 10)"_s));
        QVERIFY(text.contains(u"stránka A4 s okraji 20 mm, v záhlaví „Kelvora – výsledky“"_s));
        QVERIFY(text.contains(u"sběrné nádobě [t/m3] × 1000 [l/m3]"_s));
        const QList<Row> rows = tableRows(document);
        const QList<QStringList> offers = {
            {u"Nabízené objemy kontejnerů"_s, u"14; 18"_s, u"m3"_s},
            {u"Nabízené objemy sběrných nádob"_s, u"120; 240"_s, u"l"_s},
            {u"Nabízené počty svozů kontejnerů"_s, u"12; 18; 24"_s, u"svozů/rok"_s},
            {u"Nabízené počty svozů sběrných nádob"_s, u"52; 26"_s, u"svozů/rok"_s},
        };
        for (const QStringList &offer : offers) {
            const Row row = rowNamed(rows, offer.first());
            QCOMPARE(row.section, u"Výpočet počtu nádob"_s);
            QCOMPARE(row.cells, offer);
        }
        // Not one figure in the process's separator slipped in (the
        // version, whose points are no decimals, aside).
        const QString figures = QString(text).remove(QString::fromUtf8(KELVORA_VERSION));
        const QRegularExpression otherDecimal(u"\\d"_s + QRegularExpression::escape(QString(other(separator)))
                                              + u"\\d"_s);
        QVERIFY2(!figures.contains(otherDecimal),
                 qPrintable(figures.mid(std::max<qsizetype>(0, figures.indexOf(otherDecimal) - 20), 40)));
    }

    // Without a separator the text takes the one in force as it is built.
    void documentWithoutASeparatorTakesTheProcesses()
    {
        for (const QChar separator : {QChar(u','), QChar(u'.')}) {
            kel::setDecimalSeparator(separator);
            const Row row = rowNamed(tableRows(kel::methodDocument()), u"Podíl BRO ve skupině C"_s);
            QCOMPARE(row.cells.value(1), QString(u"0,189"_s).replace(u',', separator));
            QVERIFY(plain(kel::methodDocument()).contains(u"(nyní „"_s + separator + u"“)"_s));
        }
    }

};

QTEST_GUILESS_MAIN(TestCoefficients)
#include "tst_coefficients.moc"
