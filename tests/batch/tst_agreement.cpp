// One comparison, five places: the window's Souhrn tab, its chart, the
// results CSV, the workbook's Souhrn and Rozdíly sheets and the PDF report
// must give the same figures for the same table and baseline. The small
// region (fixtures/srovnani.csv) has a scenario missing rows, a row that
// computes nothing, a name without a code, case and space variants of a
// scenario's name and a municipality whose inhabitants differ between
// scenarios. Its key figures are worked by hand below; the rest is each
// output against the others, and the totals and differences against the
// CSV's row figures added up in exact decimals.
#include "batch/engine/columns.h"
#include "batch/io/zip.h"
#include "batch/window/batchwindow.h"
#include "batch/window/chart.h"
#include "batch/window/filechooser.h"
#include "common/numbers.h"
#include "pdftext.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

using namespace kel;
using namespace kel::batch;

namespace {

const QString fixture = QStringLiteral(KELVORA_BATCH_FIXTURES "/srovnani.csv");
const QChar noBreakSpace(0x00A0);

// A text as pdftotext and a reader's eye take it: any run of spaces (the
// no-break ones of digit groups too) one space.
QString spaced(QString text)
{
    text.replace(noBreakSpace, u' ');
    return text.simplified();
}

// Shown and exact text of one cell.
struct Cell {
    QString text, exact;
};

// The Souhrn tab by column title and row title.
using SummaryTab = QHash<QString, QHash<QString, Cell>>;

// One row of a sheet: cell text by column letter.
using SheetRow = QHash<QString, QString>;

struct Outputs {
    QString baseline;
    QStringList columns; // the Souhrn tab's column titles, in order
    SummaryTab tab;
    QStringList notes; // the tab's notes, line by line
    QList<QStringList> differenceTexts, differenceExact; // the Rozdíly tab
    ChartData chart, radostinChart;
    QStringList csvHeader;
    QList<QStringList> csvRows;
    QList<SheetRow> souhrnSheet, rozdilySheet;
    QStringList reportLines;
    QString reportText;
};

// The title of a Souhrn column that holds a scenario's differences.
QString differenceColumn(const QString &scenario, const QString &baseline)
{
    return QStringLiteral("rozdíl ") + scenario + QStringLiteral(" proti „") + baseline + QStringLiteral("“");
}

// Scenario names as the batch takes them: case and spaces aside.
QString scenarioKey(const QString &name)
{
    const QString s = name.simplified().toLower();
    return s.isEmpty() ? QStringLiteral("výchozí") : s;
}

// Records of a CSV file: ";" separated, quoted fields may hold newlines.
QList<QStringList> csvRecords(QString text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            record << field;
            field.clear();
        } else if (c == u'\r') {
        } else if (c == u'\n') {
            record << field;
            field.clear();
            records << record;
            record.clear();
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !record.isEmpty()) {
        record << field;
        records << record;
    }
    return records;
}

// A sheet's rows, its cells by column letter: numbers as their <v>,
// inline strings as their text.
QList<SheetRow> sheetRows(const QByteArray &xml)
{
    QList<SheetRow> rows;
    QXmlStreamReader r(xml);
    SheetRow row;
    QString column;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"row") {
            row.clear();
        } else if (r.isEndElement() && r.name() == u"row") {
            rows << row;
        } else if (r.isStartElement() && r.name() == u"c") {
            column = r.attributes().value(QStringLiteral("r")).toString();
            column.remove(QRegularExpression(QStringLiteral("[0-9]+$")));
        } else if (r.isStartElement() && (r.name() == u"v" || r.name() == u"t")) {
            row[column] = r.readElementText();
        }
    }
    return rows;
}

// A sheet of a workbook by its name, through the workbook's relations.
QByteArray sheetNamed(const QString &path, const QString &name)
{
    ZipReader zip(path);
    QString id;
    QXmlStreamReader book(zip.readAll(QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd())
        if (book.readNext() == QXmlStreamReader::StartElement && book.name() == u"sheet"
            && book.attributes().value(QStringLiteral("name")) == name)
            for (const QXmlStreamAttribute &a : book.attributes())
                if (a.name() == u"id")
                    id = a.value().toString();
    QXmlStreamReader rels(zip.readAll(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd())
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == u"Relationship"
            && rels.attributes().value(QStringLiteral("Id")) == id) {
            QString target = rels.attributes().value(QStringLiteral("Target")).toString();
            if (target.startsWith(u'/'))
                return zip.readAll(target.mid(1));
            return zip.readAll(QStringLiteral("xl/") + target);
        }
    return {};
}

// A figure of the CSV in thousandths, exactly: the batch prints each row's
// figures with at most three decimals here. nullopt for an empty cell.
std::optional<qint64> thousandths(const QString &text, bool *ok)
{
    *ok = true;
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression form(QStringLiteral("^(-?)([0-9]+)(?:,([0-9]{1,3}))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        *ok = false;
        return std::nullopt;
    }
    const qint64 v = m.captured(2).toLongLong() * 1000 + m.captured(3).leftJustified(3, u'0').toLongLong();
    return m.captured(1).isEmpty() ? v : -v;
}

// Thousandths as the shortest decimal text with the decimal comma.
QString decimalText(qint64 v)
{
    const bool negative = v < 0;
    const qint64 a = negative ? -v : v;
    QString text = QString::number(a / 1000);
    QString fraction = QStringLiteral("%1").arg(a % 1000, 3, 10, QChar(u'0'));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += u',' + fraction;
    return negative ? u'-' + text : text;
}

// A printed figure (a tooltip, a sheet's value) as a number.
double exactValue(QString text)
{
    text.replace(u',', u'.');
    return text.toDouble();
}

// Whether a shown figure is the exact one rounded to the unit's decimals,
// its digits grouped by three with a no-break space, the decimal comma,
// "−" before a negative and, for a difference, "+" before a positive one.
QString roundingFault(const QString &shown, const QString &exact, int decimals, bool difference)
{
    const QString digits = decimals > 0 ? QStringLiteral(",[0-9]{%1}").arg(decimals) : QString();
    const QRegularExpression form(QStringLiteral("^([+\\x{2212}]?)[0-9]{1,3}(\\x{00A0}[0-9]{3})*") + digits + u'$');
    const QRegularExpressionMatch m = form.match(shown);
    if (!m.hasMatch())
        return QStringLiteral("„%1“ is not grouped with %2 decimals").arg(shown).arg(decimals);
    QString plain = shown;
    plain.remove(noBreakSpace).replace(QChar(0x2212), u'-').replace(u',', u'.').remove(u'+');
    const double value = plain.toDouble(), want = exactValue(exact);
    if (std::fabs(value - want) > 0.5 * std::pow(10.0, -decimals) + 1e-9)
        return QStringLiteral("„%1“ is not %2 rounded").arg(shown, exact);
    const bool zero = value == 0;
    if (m.captured(1) == QStringLiteral("+") && (!difference || zero))
        return QStringLiteral("„%1“ has a plus it should not have").arg(shown);
    if (m.captured(1).isEmpty() && want > 0 && difference && !zero)
        return QStringLiteral("„%1“, a positive difference, lacks its plus").arg(shown);
    if ((m.captured(1) == QString(QChar(0x2212))) != (want < 0 && !zero))
        return QStringLiteral("„%1“ has the wrong sign for %2").arg(shown, exact);
    return {};
}

// The decimals a column of each figure shows: tonnes and the rate to two
// places; the volume, counts and crowns whole.
int decimalsOf(int figure)
{
    static const int decimals[figureCount] = {2, 2, 2, 2, 0, 2, 0, 0, 0, 0};
    return decimals[figure];
}

bool openAndWait(BatchWindow &w, const QString &path)
{
    QSignalSpy loaded(&w, &BatchWindow::tableLoaded);
    w.openTable(path);
    if (loaded.isEmpty() && !loaded.wait(60000))
        return false;
    return loaded.constFirst().constFirst().toBool();
}

bool writeAndWait(BatchWindow &w, const QString &action, const QString &path)
{
    setFileChooser([path](FileAction, const QString &, const QString &) { return path; });
    QSignalSpy finished(&w, &BatchWindow::jobFinished);
    w.action(action)->trigger();
    const bool ok = (!finished.isEmpty() || finished.wait(60000)) && finished.constFirst().constFirst().toBool();
    setFileChooser({});
    return ok;
}

} // namespace

class TestAgreement : public QObject {
    Q_OBJECT

    // The window opened on the region, the baseline picked, and every
    // output written; once per baseline.
    const Outputs &outputs(const QString &baseline)
    {
        if (const auto found = made_.find(baseline); found != made_.end())
            return *found->second;
        auto out = std::make_unique<Outputs>();
        out->baseline = baseline;
        BatchWindow w;
        w.show();
        if (!openAndWait(w, fixture)) {
            QTest::qFail("the region does not open", __FILE__, __LINE__);
            return *out;
        }
        QComboBox *picker = w.baselinePicker();
        const int at = picker->findText(baseline);
        if (at < 0) {
            QTest::qFail("the baseline is not offered", __FILE__, __LINE__);
            return *out;
        }
        if (picker->currentIndex() != at) {
            picker->setCurrentIndex(at);
            emit picker->activated(at);
        }

        const QTableWidget *sum = w.summary();
        for (int c = 0; c < sum->columnCount(); ++c) {
            const QString column = sum->horizontalHeaderItem(c)->text();
            out->columns << column;
            for (int r = 0; r < sum->rowCount(); ++r) {
                const QTableWidgetItem *item = sum->item(r, c);
                out->tab[column][sum->verticalHeaderItem(r)->text()] =
                    item ? Cell{item->text(), item->toolTip()} : Cell{};
            }
        }
        out->notes = w.comparisonNotes()->text().split(u'\n', Qt::SkipEmptyParts);
        const QAbstractItemModel *d = w.differenceView()->model();
        for (int r = 0; r < d->rowCount(); ++r) {
            QStringList texts, exact;
            for (int c = 0; c < d->columnCount(); ++c) {
                texts << d->index(r, c).data(Qt::DisplayRole).toString();
                exact << d->index(r, c).data(Qt::ToolTipRole).toString();
            }
            out->differenceTexts << texts;
            out->differenceExact << exact;
        }
        const int radostin = w.municipalityPicker()->findText(QStringLiteral("500004 Radostín"));
        if (radostin < 0) {
            QTest::qFail("Radostín is not offered for its chart", __FILE__, __LINE__);
            return *out;
        }
        w.municipalityPicker()->setCurrentIndex(radostin);
        out->radostinChart = w.chartView()->chart();
        w.municipalityPicker()->setCurrentIndex(0);
        out->chart = w.chartView()->chart();

        const QString stem = dir_.filePath(scenarioKey(baseline).remove(u' '));
        if (!writeAndWait(w, QStringLiteral("Uložit výsledky jako CSV…"), stem + QStringLiteral(".csv"))
            || !writeAndWait(w, QStringLiteral("Uložit výsledky jako XLSX…"), stem + QStringLiteral(".xlsx"))) {
            QTest::qFail("the results are not written", __FILE__, __LINE__);
            return *out;
        }
        QFile csv(stem + QStringLiteral(".csv"));
        if (csv.open(QIODevice::ReadOnly)) {
            out->csvRows = csvRecords(QString::fromUtf8(csv.readAll()));
            if (!out->csvRows.isEmpty())
                out->csvHeader = out->csvRows.takeFirst();
        }
        out->souhrnSheet = sheetRows(sheetNamed(stem + QStringLiteral(".xlsx"), QStringLiteral("Souhrn")));
        out->rozdilySheet = sheetRows(sheetNamed(stem + QStringLiteral(".xlsx"), QStringLiteral("Rozdíly")));

        // The study without the municipalities' own pages: the comparison's
        // pages are what is read here.
        setReportDetailsHandler([](QLineEdit *title, QLineEdit *, QLineEdit *, QLineEdit *, QCheckBox *pages) {
            title->setText(QStringLiteral("Srovnání okresu"));
            pages->setChecked(false);
        });
        w.action(QStringLiteral("Údaje zprávy…"))->trigger();
        setReportDetailsHandler({});
        // Without poppler's tools only the report's own test is skipped.
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            const QString pdf = stem + QStringLiteral(".pdf");
            if (!writeAndWait(w, QStringLiteral("Uložit zprávu jako PDF…"), pdf)) {
                QTest::qFail("the report is not written", __FILE__, __LINE__);
                return *out;
            }
            out->reportText = test::popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf,
                                                                               QStringLiteral("-")});
            for (const QString &line : out->reportText.split(u'\n'))
                if (!spaced(line).isEmpty())
                    out->reportLines << spaced(line);
        }
        return *made_.emplace(baseline, std::move(out)).first->second;
    }

    // The scenarios as the Souhrn tab's columns give them, in order.
    static QStringList scenariosOf(const Outputs &o)
    {
        QStringList s;
        for (const QString &c : o.columns)
            if (!c.startsWith(QStringLiteral("rozdíl ")))
                s << c;
        return s;
    }

    // The sheet's row of a scenario and a title ("ukazatel").
    static const SheetRow *souhrnRow(const Outputs &o, const QString &scenario, const QString &title)
    {
        for (const SheetRow &r : o.souhrnSheet)
            if (r.value(QStringLiteral("A")) == scenario && r.value(QStringLiteral("B")) == title)
                return &r;
        return nullptr;
    }

    static void baselines()
    {
        QTest::addColumn<QString>("baseline");
        QTest::newRow("the default baseline") << QStringLiteral("výchozí");
        QTest::newRow("a chosen baseline") << QStringLiteral("varianta A");
    }

private slots:
    void cleanup() { setFileChooser({}); }

    // Worked by hand from the models' coefficients: a group C inhabitant
    // makes 2,5 × 30 + 2,5 × 22 = 130 kg a year, a group P one 3,8 × 30 +
    // 2,3 × 22 = 164,6 kg. Netín 600 C + 400 P = 143,84 t (500 + 500 in
    // varianta A: 147,3 t); Sázava 10 000 C + 2 345 P = 1 685,987 t in both;
    // Radostín 5 000 P = 823 t, 4 000 P in varianta A = 658,4 t; Rudolec
    // 1 C = 0,13 t, in varianta A no inhabitants and no result; Osová (no
    // code) as Netín, in výchozí and varianta B. Pairs with varianta A:
    // Netín, Sázava, Radostín (2 652,827 t against 2 491,687 t); výchozí's
    // rate 2 796,797 t / 19 346 inhabitants, varianta A's 2 491,687 /
    // 17 345; varianta B pairs with varianta A in Netín alone.
    void handWorkedFigures_data()
    {
        QTest::addColumn<QString>("baseline");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("exact");
        const QString a = QStringLiteral("varianta A"), v = QStringLiteral("výchozí"), b = QStringLiteral("varianta B");
        const QString total = QStringLiteral("Odpad celkem [t]"), rate = QStringLiteral("Odpad na obyvatele [kg/obyv./rok]");
        const QString pairs = QStringLiteral("Párů se srovnávacím scénářem");
        const QString volume = QStringLiteral("Objem BRKO po výtěžnosti [m3]"), bro = QStringLiteral("BRO [t]");
        const QString transport = QStringLiteral("Náklady na dopravu [Kč]"), rows = QStringLiteral("Řádků v součtu");
        QTest::newRow("A: výchozí's total") << a << v << total << QStringLiteral("2 796,80") << QStringLiteral("2796,797");
        QTest::newRow("A: paired difference") << a << differenceColumn(v, a) << total << QStringLiteral("+161,14")
                                              << QStringLiteral("161,14");
        QTest::newRow("A: výchozí's rate, a ratio") << a << v << rate << QStringLiteral("144,57")
                                                    << QStringLiteral("144,567197353458");
        QTest::newRow("A: the baseline's rate") << a << a << rate << QStringLiteral("143,65")
                                                << QStringLiteral("143,654482559816");
        // 2 652,827 / 18 345 − 2 491,687 / 17 345, over the pairs.
        QTest::newRow("A: a difference of ratios") << a << differenceColumn(v, a) << rate << QStringLiteral("+0,95")
                                                   << QStringLiteral("0,953148947407168");
        QTest::newRow("A: výchozí's pairs") << a << differenceColumn(v, a) << pairs << QStringLiteral("3") << QString();
        QTest::newRow("A: B's pairs") << a << differenceColumn(b, a) << pairs << QStringLiteral("1") << QString();
        QTest::newRow("A: the baseline's own pairs") << a << a << pairs << QStringLiteral("srovnávací") << QString();
        QTest::newRow("A: B in Netín alone") << a << differenceColumn(b, a) << total << QStringLiteral("−3,46")
                                             << QStringLiteral("-3,46");
        // 37 + 540 + 103 m3 against 34 + 540 + 82.
        QTest::newRow("A: volumes, whole") << a << differenceColumn(v, a) << volume << QStringLiteral("+24")
                                           << QStringLiteral("24");
        QTest::newRow("A: transport, whole crowns") << a << differenceColumn(v, a) << transport << QStringLiteral("+500")
                                                    << QStringLiteral("500");
        QTest::newRow("A: equal BRO, unsigned") << a << differenceColumn(v, a) << bro << QStringLiteral("0,00")
                                                << QStringLiteral("0");
        QTest::newRow("A: no pair computed BRO") << a << differenceColumn(b, a) << bro << QString() << QString();
        QTest::newRow("A: a row without results") << a << a << rows << QStringLiteral("3 z 4") << QString();
        QTest::newRow("default: A's difference") << v << differenceColumn(a, v) << total << QStringLiteral("−161,14")
                                                 << QStringLiteral("-161,14");
        QTest::newRow("default: A's pairs") << v << differenceColumn(a, v) << pairs << QStringLiteral("3") << QString();
        QTest::newRow("default: B's pairs") << v << differenceColumn(b, v) << pairs << QStringLiteral("2") << QString();
        QTest::newRow("default: B, the same waste") << v << differenceColumn(b, v) << total << QStringLiteral("0,00")
                                                    << QStringLiteral("0");
        // Osová's BRO in varianta B has no BRO in výchozí to pair with.
        QTest::newRow("default: BRO on one side only") << v << differenceColumn(b, v) << bro << QString() << QString();
        QTest::newRow("default: B's BRO total") << v << b << bro << QStringLiteral("20,00") << QStringLiteral("20");
    }
    void handWorkedFigures()
    {
        QFETCH(QString, baseline);
        QFETCH(QString, column);
        QFETCH(QString, row);
        QFETCH(QString, text);
        QFETCH(QString, exact);
        const Outputs &o = outputs(baseline);
        QVERIFY2(o.tab.contains(column), qPrintable(o.columns.join(u'|')));
        QVERIFY2(o.tab[column].contains(row), qPrintable(row));
        // Digit groups are parted by a no-break space.
        text.replace(QRegularExpression(QStringLiteral("(?<=[0-9]) (?=[0-9])")), QString(noBreakSpace));
        QCOMPARE(o.tab[column][row].text, text);
        if (!exact.isEmpty())
            QCOMPARE(o.tab[column][row].exact, exact);
    }

    // The municipalities on one side only, named in the tab, the sheet and
    // the report alike.
    void handWorkedNotes_data()
    {
        QTest::addColumn<QString>("baseline");
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("note");
        QTest::newRow("A: výchozí's extra") << QStringLiteral("varianta A") << QStringLiteral("výchozí")
                                            << QStringLiteral("2 obce jen ve výchozím: Rudolec, Osová");
        QTest::newRow("A: B's extra") << QStringLiteral("varianta A") << QStringLiteral("varianta B")
                                      << QStringLiteral("1 obec jen ve scénáři „varianta B“: Osová");
        QTest::newRow("A: B lacks") << QStringLiteral("varianta A") << QStringLiteral("varianta B")
                                    << QStringLiteral("2 obce jen ve scénáři „varianta A“: Sázava, Radostín");
        QTest::newRow("A: the idle row") << QStringLiteral("varianta A") << QStringLiteral("varianta A")
                                         << QStringLiteral("Řádky bez jediného výsledku, mimo součty: 9");
        QTest::newRow("default: A lacks") << QStringLiteral("výchozí") << QStringLiteral("varianta A")
                                          << QStringLiteral("2 obce jen ve výchozím: Rudolec, Osová");
        QTest::newRow("default: B lacks") << QStringLiteral("výchozí") << QStringLiteral("varianta B")
                                          << QStringLiteral("3 obce jen ve výchozím: Sázava, Rudolec, Radostín");
    }
    void handWorkedNotes()
    {
        QFETCH(QString, baseline);
        QFETCH(QString, scenario);
        QFETCH(QString, note);
        const Outputs &o = outputs(baseline);
        // The tab says whose note it is, as the report does.
        const QString tabNote = QStringLiteral("„") + scenario + QStringLiteral("“: ") + note;
        QVERIFY2(o.notes.contains(tabNote), qPrintable(o.notes.join(u'\n')));
        bool inSheet = false;
        for (const SheetRow &r : o.souhrnSheet)
            inSheet = inSheet
                      || (r.value(QStringLiteral("A")) == scenario && r.value(QStringLiteral("B")) == u"Poznámka"
                          && r.value(QStringLiteral("I")) == note);
        QVERIFY2(inSheet, qPrintable(note));
        if (!o.reportText.isEmpty())
            QVERIFY2(spaced(o.reportText).contains(QStringLiteral("„") + scenario + QStringLiteral("“: ") + note),
                     qPrintable(note));
    }

    // Radostín, výchozí against varianta A: 823 − 658,4 t; the same rate
    // of 164,6 kg (P alone) on both sides; transport only in Netín.
    void handWorkedDifferenceRow()
    {
        const Outputs &o = outputs(QStringLiteral("varianta A"));
        const QStringList *radostin = nullptr;
        for (const QStringList &r : o.differenceTexts)
            if (r.value(0) == u"500004" && r.value(2) == u"výchozí")
                radostin = &r;
        QVERIFY(radostin);
        QCOMPARE(radostin->value(1), QStringLiteral("Radostín"));
        QCOMPARE(radostin->value(3 + brkoCelkemT), QStringLiteral("+164,60"));
        QCOMPARE(radostin->value(3 + brkoKgNaObyvatele), QStringLiteral("0,00"));
        QCOMPARE(radostin->value(3 + nakladyDopravaKc), QString());
        // Three municipalities of výchozí and Netín of varianta B pair.
        QCOMPARE(o.differenceTexts.size(), 4);
    }

    // The tab's shown figures are its exact ones rounded for reading down.
    void tabTextsAreTheExactDigitsRounded_data() { baselines(); }
    void tabTextsAreTheExactDigitsRounded()
    {
        QFETCH(QString, baseline);
        const Outputs &o = outputs(baseline);
        for (const QString &column : o.columns) {
            const bool difference = column.startsWith(QStringLiteral("rozdíl "));
            for (int f = 0; f < figureCount; ++f) {
                const Cell cell = o.tab[column].value(figureTitle(f));
                QCOMPARE(cell.text.isEmpty(), cell.exact.isEmpty());
                if (cell.exact.isEmpty())
                    continue;
                const QString fault = roundingFault(cell.text, cell.exact, decimalsOf(f), difference);
                QVERIFY2(fault.isEmpty(), qPrintable(column + u' ' + figureTitle(f) + QStringLiteral(": ") + fault));
            }
        }
        for (int r = 0; r < o.differenceTexts.size(); ++r)
            for (int f = 0; f < figureCount; ++f) {
                const QString &text = o.differenceTexts[r][3 + f], &exact = o.differenceExact[r][3 + f];
                QCOMPARE(text.isEmpty(), exact.isEmpty());
                if (exact.isEmpty())
                    continue;
                const QString fault = roundingFault(text, exact, decimalsOf(f), true);
                QVERIFY2(fault.isEmpty(), qPrintable(o.differenceTexts[r].mid(0, 3).join(u' ') + QStringLiteral(": ")
                                                     + fault));
            }
    }

    // The workbook's Souhrn holds the tab's exact digits, its counts, pairs
    // and notes, against the same baseline.
    void workbookSouhrnIsTheTab_data() { baselines(); }
    void workbookSouhrnIsTheTab()
    {
        QFETCH(QString, baseline);
        const Outputs &o = outputs(baseline);
        QVERIFY(!o.souhrnSheet.isEmpty());
        QCOMPARE(o.souhrnSheet.value(1).value(QStringLiteral("B")), QStringLiteral("Srovnávací scénář"));
        QCOMPARE(o.souhrnSheet.value(1).value(QStringLiteral("C")), baseline);
        const auto comma = [](QString s) { return s.replace(u'.', u','); };
        for (const QString &scenario : scenariosOf(o)) {
            const bool isBaseline = scenario == baseline;
            const SheetRow *rows = souhrnRow(o, scenario, QStringLiteral("Řádků v součtu"));
            QVERIFY2(rows, qPrintable(scenario));
            QCOMPARE(o.tab[scenario][QStringLiteral("Řádků v součtu")].text,
                     rows->value(QStringLiteral("C")) + QStringLiteral(" z ") + rows->value(QStringLiteral("D")));
            const SheetRow *pairs = souhrnRow(o, scenario, QStringLiteral("Párů se srovnávacím scénářem"));
            QCOMPARE(pairs == nullptr, isBaseline);
            if (pairs) {
                const QString column = differenceColumn(scenario, baseline);
                QCOMPARE(o.tab[column][QStringLiteral("Párů se srovnávacím scénářem")].text,
                         pairs->value(QStringLiteral("C")));
                QVERIFY(o.notes.contains(QStringLiteral("„") + scenario + QStringLiteral("“: ")
                                         + pairs->value(QStringLiteral("I"))));
            }
            for (int f = 0; f < figureCount; ++f) {
                const SheetRow *row = souhrnRow(o, scenario, figureTitle(f));
                QVERIFY2(row, qPrintable(figureTitle(f)));
                QCOMPARE(o.tab[scenario][figureTitle(f)].exact, comma(row->value(QStringLiteral("C"))));
                if (!isBaseline)
                    QCOMPARE(o.tab[differenceColumn(scenario, baseline)][figureTitle(f)].exact,
                             comma(row->value(QStringLiteral("H"))));
                else
                    QVERIFY(row->value(QStringLiteral("H")).isEmpty());
                // A difference is of the two sides over the pairs.
                if (!row->value(QStringLiteral("H")).isEmpty())
                    QVERIFY(std::fabs(exactValue(row->value(QStringLiteral("F")))
                                      - exactValue(row->value(QStringLiteral("G")))
                                      - exactValue(row->value(QStringLiteral("H"))))
                            < 1e-9);
            }
        }
        // Every scenario's notes, none else.
        QStringList sheetNotes;
        for (const SheetRow &r : o.souhrnSheet)
            if (r.value(QStringLiteral("B")) == u"Poznámka")
                sheetNotes << r.value(QStringLiteral("I"));
        QStringList tabNotes;
        for (const QString &n : o.notes)
            if (!n.contains(QStringLiteral(": Párů s „")))
                tabNotes << n.section(QStringLiteral("“: "), 1, -1);
        QCOMPARE(tabNotes, sheetNotes);
    }

    // The workbook's Rozdíly is the tab's, row for row, with the exact digits.
    void workbookRozdilyIsTheTab_data() { baselines(); }
    void workbookRozdilyIsTheTab()
    {
        QFETCH(QString, baseline);
        const Outputs &o = outputs(baseline);
        QVERIFY(!o.rozdilySheet.isEmpty());
        const SheetRow &head = o.rozdilySheet.first();
        QCOMPARE(head.value(QStringLiteral("A")), QStringLiteral("kod_obce"));
        QCOMPARE(head.value(QStringLiteral("B")), QStringLiteral("obec"));
        QCOMPARE(head.value(QStringLiteral("C")), QStringLiteral("scenar"));
        QCOMPARE(o.rozdilySheet.size() - 1, o.differenceTexts.size());
        for (int r = 0; r < o.differenceTexts.size(); ++r) {
            const SheetRow &row = o.rozdilySheet[r + 1];
            for (int c = 0; c < 3 + figureCount; ++c) {
                const QString letter(QChar(u'A' + c));
                if (c == 3)
                    QCOMPARE(head.value(letter), figureTitle(0));
                QString sheet = row.value(letter);
                if (c >= 3)
                    sheet.replace(u'.', u',');
                QCOMPARE(c < 3 ? o.differenceTexts[r][c] : o.differenceExact[r][c], sheet);
            }
        }
    }

    // The region's chart shows the tab's totals of each scenario and, under
    // the other scenarios' bars, their differences from the chosen baseline:
    // the same digits, printed as the tab shows them.
    void chartIsTheTab_data() { baselines(); }
    void chartIsTheTab()
    {
        QFETCH(QString, baseline);
        const Outputs &o = outputs(baseline);
        QCOMPARE(o.chart.scenarios, scenariosOf(o));
        QCOMPARE(o.chart.baseline, baseline);
        QVERIFY(o.chart.baselineAt >= 0);
        QCOMPARE(o.chart.scenarios[o.chart.baselineAt], baseline);
        QVERIFY(!o.chart.panels.empty());
        QSet<QString> titles;
        for (int f = 0; f < figureCount; ++f)
            titles << figureTitle(f);
        for (const ChartData::Panel &panel : o.chart.panels) {
            QVERIFY2(titles.contains(panel.title), qPrintable(panel.title));
            QCOMPARE(qsizetype(panel.values.size()), o.chart.scenarios.size());
            QCOMPARE(qsizetype(panel.differences.size()), o.chart.scenarios.size());
            for (qsizetype s = 0; s < o.chart.scenarios.size(); ++s) {
                const QString &scenario = o.chart.scenarios[s];
                const auto &v = panel.values[std::size_t(s)];
                const Cell &value = o.tab[scenario][panel.title];
                QCOMPARE(v ? floatToStr(*v, u',') : QString(), value.exact);
                QCOMPARE(chartValueText(panel, v), value.text);
                const auto &d = panel.differences[std::size_t(s)];
                if (s == o.chart.baselineAt) {
                    QVERIFY(!d);
                    continue;
                }
                const Cell &difference = o.tab[differenceColumn(scenario, baseline)][panel.title];
                QCOMPARE(d ? floatToStr(*d, u',') : QString(), difference.exact);
                QCOMPARE(chartDifferenceText(panel, d), difference.text);
            }
        }
    }

    // The chart in words, worked by hand (the figures above): each
    // scenario's waste, then the differences from the chosen baseline.
    void chartTextWorkedByHand_data()
    {
        QTest::addColumn<QString>("baseline");
        QTest::addColumn<QString>("text");
        QTest::newRow("the default baseline")
            << QStringLiteral("výchozí")
            << QStringLiteral("Odpad celkem [t]: výchozí 2 796,80, varianta A 2 491,69, varianta B 287,68. "
                              "Rozdíl proti „výchozí“: varianta A −161,14, varianta B 0,00.");
        QTest::newRow("a chosen baseline")
            << QStringLiteral("varianta A")
            << QStringLiteral("Odpad celkem [t]: výchozí 2 796,80, varianta A 2 491,69, varianta B 287,68. "
                              "Rozdíl proti „varianta A“: výchozí +161,14, varianta B −3,46.");
    }
    void chartTextWorkedByHand()
    {
        QFETCH(QString, baseline);
        QFETCH(QString, text);
        text.replace(QRegularExpression(QStringLiteral("(?<=[0-9]) (?=[0-9])")), QString(noBreakSpace));
        const Outputs &o = outputs(baseline);
        QVERIFY(!o.chart.panels.empty());
        QCOMPARE(o.chart.panels.front().title, QStringLiteral("Odpad celkem [t]"));
        QCOMPARE(panelText(o.chart, o.chart.panels.front()), text);
        QVERIFY(o.chart.differenceNote.contains(QStringLiteral("„") + baseline + QStringLiteral("“")));
    }

    // A municipality's chart: its bars are its rows, its differences its
    // Rozdíly rows. Radostín against varianta A: 823 − 658,4 t.
    void municipalityChartIsItsRozdilyRow_data() { baselines(); }
    void municipalityChartIsItsRozdilyRow()
    {
        QFETCH(QString, baseline);
        const Outputs &o = outputs(baseline);
        const ChartData &c = o.radostinChart;
        QCOMPARE(c.scenarios, (QStringList{QStringLiteral("výchozí"), QStringLiteral("varianta A")}));
        QCOMPARE(c.scenarios.value(c.baselineAt), baseline);
        QVERIFY(!c.panels.empty());
        const QString other = baseline == u"výchozí" ? QStringLiteral("varianta A") : QStringLiteral("výchozí");
        const QStringList *row = nullptr;
        for (const QStringList &r : o.differenceExact)
            if (r.value(0) == u"500004" && r.value(2) == other)
                row = &r;
        QVERIFY(row);
        for (const ChartData::Panel &panel : c.panels) {
            int f = 0;
            while (f < figureCount && figureTitle(f) != panel.title)
                ++f;
            QVERIFY2(f < figureCount, qPrintable(panel.title));
            QVERIFY(!panel.differences[std::size_t(c.baselineAt)]);
            const auto &d = panel.differences[std::size_t(1 - c.baselineAt)];
            QCOMPARE(d ? floatToStr(*d, u',') : QString(), row->value(3 + f));
        }
        QCOMPARE(panelText(c, c.panels.front()),
                 baseline == u"výchozí"
                     ? QStringLiteral("Odpad celkem [t]: výchozí 823,00, varianta A 658,40. Rozdíl proti „výchozí“: "
                                      "varianta A −164,60.")
                     : QStringLiteral("Odpad celkem [t]: výchozí 823,00, varianta A 658,40. Rozdíl proti „varianta A“: "
                                      "výchozí +164,60."));
    }

    // The CSV's row figures, added in exact decimals over the rows that
    // computed each figure, are the tab's totals, the sheet's counts, the
    // rate's ratio and each municipality's difference.
    void csvRowsAddUpToTheTab_data() { baselines(); }
    void csvRowsAddUpToTheTab()
    {
        QFETCH(QString, baseline);
        const Outputs &o = outputs(baseline);
        QVERIFY(!o.csvRows.isEmpty());
        const qsizetype codeAt = o.csvHeader.indexOf(QStringLiteral("kod_obce")),
                        nameAt = o.csvHeader.indexOf(QStringLiteral("obec")),
                        scenarioAt = o.csvHeader.indexOf(QStringLiteral("scenar")),
                        inhabitantsAt = o.csvHeader.indexOf(QStringLiteral("obyvatel"));
        QVERIFY(codeAt >= 0 && nameAt >= 0 && scenarioAt >= 0 && inhabitantsAt >= 0);
        std::array<qsizetype, figureCount> at{};
        for (int f = 0; f < figureCount; ++f) {
            at[std::size_t(f)] = o.csvHeader.indexOf(figureId(f));
            QVERIFY2(at[std::size_t(f)] >= 0, qPrintable(figureId(f)));
        }
        // Each scenario's column by its key.
        QHash<QString, QString> columnOf;
        for (const QString &s : scenariosOf(o))
            columnOf.insert(scenarioKey(s), s);
        // (scenario key, municipality) → the row's figures.
        std::map<std::pair<QString, QString>, std::array<std::optional<qint64>, figureCount>> byPlace;
        struct Sum {
            qint64 amount = 0, count = 0, waste = 0, inhabitants = 0;
        };
        QHash<QString, std::array<Sum, figureCount>> sums;
        for (const QStringList &row : o.csvRows) {
            if (row.size() != o.csvHeader.size())
                continue;
            const QString key = scenarioKey(row[scenarioAt]);
            QVERIFY2(columnOf.contains(key), qPrintable(row[scenarioAt]));
            std::array<std::optional<qint64>, figureCount> figures;
            for (int f = 0; f < figureCount; ++f) {
                bool ok = true;
                figures[std::size_t(f)] = thousandths(row[at[std::size_t(f)]], &ok);
                QVERIFY2(ok, qPrintable(row[at[std::size_t(f)]]));
            }
            const QString place = row[codeAt].isEmpty() ? u'#' + row[nameAt] : row[codeAt];
            byPlace[{key, place}] = figures;
            std::array<Sum, figureCount> &s = sums[key];
            for (int f = 0; f < figureCount; ++f) {
                if (!figures[std::size_t(f)])
                    continue;
                ++s[std::size_t(f)].count;
                s[std::size_t(f)].amount += *figures[std::size_t(f)];
                if (figureIsRate(f) && figures[brkoCelkemT]) {
                    s[std::size_t(f)].waste += *figures[brkoCelkemT];
                    s[std::size_t(f)].inhabitants += row[inhabitantsAt].toLongLong();
                }
            }
        }
        for (auto it = columnOf.cbegin(); it != columnOf.cend(); ++it) {
            const std::array<Sum, figureCount> &s = sums[it.key()];
            for (int f = 0; f < figureCount; ++f) {
                const Sum &sum = s[std::size_t(f)];
                const Cell cell = o.tab[it.value()][figureTitle(f)];
                const SheetRow *row = souhrnRow(o, it.value(), figureTitle(f));
                QVERIFY(row);
                QCOMPARE(row->value(QStringLiteral("D")).toLongLong(), sum.count);
                if (sum.count == 0) {
                    QCOMPARE(cell.exact, QString());
                } else if (figureIsRate(f)) {
                    // Σ tonnes × 1000 / Σ inhabitants: thousandths of a tonne are kilograms.
                    const double ratio = double(sum.waste) / double(sum.inhabitants);
                    QVERIFY2(std::fabs(exactValue(cell.exact) - ratio) < 1e-12 * ratio,
                             qPrintable(cell.exact + u' ' + QString::number(ratio, 'g', 17)));
                } else {
                    QCOMPARE(cell.exact, decimalText(sum.amount));
                }
            }
        }
        // Each municipality's difference: its row less the baseline's row.
        const QString base = scenarioKey(baseline);
        for (int r = 0; r < o.differenceTexts.size(); ++r) {
            const QStringList &d = o.differenceTexts[r];
            const QString place = d[0].isEmpty() ? u'#' + d[1] : d[0];
            const auto mine = byPlace.find({scenarioKey(d[2]), place}), theirs = byPlace.find({base, place});
            QVERIFY2(mine != byPlace.end() && theirs != byPlace.end(), qPrintable(d.join(u' ')));
            for (int f = 0; f < figureCount; ++f) {
                const auto &a = mine->second[std::size_t(f)], &b = theirs->second[std::size_t(f)];
                QCOMPARE(o.differenceExact[r][3 + f], a && b ? decimalText(*a - *b) : QString());
            }
        }
    }

    // The report prints the tab's figures, row for row, the baseline named.
    void reportIsTheTab_data() { baselines(); }
    void reportIsTheTab()
    {
        QFETCH(QString, baseline);
        if (!test::pdfToolsReady())
            return;
        const Outputs &o = outputs(baseline);
        QVERIFY(!o.reportLines.isEmpty());
        const auto has = [&](const QString &line) {
            QVERIFY2(o.reportLines.contains(spaced(line)), qPrintable(line));
        };
        has(QStringLiteral("Srovnávací scénář: „") + baseline + QStringLiteral("“"));
        const QStringList scenarios = scenariosOf(o);
        QStringList rows{QStringLiteral("Řádků v součtu (z řádků scénáře)")},
            pairs{QStringLiteral("Párů se srovnávacím scénářem „") + baseline + QStringLiteral("“")};
        for (const QString &s : scenarios) {
            rows << o.tab[s][QStringLiteral("Řádků v součtu")].text;
            pairs << o.tab[s][QStringLiteral("Párů se srovnávacím scénářem")].text;
        }
        // pdftotext hears no space in the narrow gaps of "5 z 5" at this size.
        const QString squeezedRows = spaced(rows.join(u' ')).remove(u' ');
        QVERIFY2(std::any_of(o.reportLines.cbegin(), o.reportLines.cend(),
                             [&](const QString &line) { return QString(line).remove(u' ') == squeezedRows; }),
                 qPrintable(rows.join(u' ')));
        has(pairs.join(u' '));
        const QString differenceLabel = QStringLiteral("rozdíl proti „") + baseline + QStringLiteral("“ v párech");
        QStringList differences;
        for (int f = 0; f < figureCount; ++f) {
            QStringList values{figureTitle(f)}, diffs{differenceLabel};
            for (const QString &s : scenarios) {
                if (!o.tab[s][figureTitle(f)].text.isEmpty())
                    values << o.tab[s][figureTitle(f)].text;
                const QString column = differenceColumn(s, baseline);
                if (o.tab.contains(column) && !o.tab[column][figureTitle(f)].text.isEmpty())
                    diffs << o.tab[column][figureTitle(f)].text;
            }
            has(values.join(u' '));
            differences << spaced(diffs.join(u' '));
        }
        QStringList printed;
        for (const QString &line : o.reportLines)
            if (line.startsWith(differenceLabel))
                printed << line;
        QCOMPARE(printed, differences);
        has(QStringLiteral("Rozdíly po obcích proti „") + baseline + QStringLiteral("“"));
        for (const QStringList &d : o.differenceTexts) {
            QStringList cells;
            for (const QString &c : d)
                if (!c.isEmpty())
                    cells << c;
            has(cells.join(u' '));
        }
    }

private:
    QTemporaryDir dir_;
    std::map<QString, std::unique_ptr<Outputs>> made_;
};

KEL_TEST_MAIN(TestAgreement)
#include "tst_agreement.moc"
