// "O programu a metodice": F1 opens it from every window, Esc or its button
// closes it, and every figure it shows is the model's own constant in the
// program's number format.
#include "testsupport.h"

#include "advisor/form5.h"
#include "brko/brko_model.h"
#include "brko/form1.h"
#include "brko/form2.h"
#include "bro/bro_model.h"
#include "bro/form4.h"
#include "bro/form8.h"
#include "common/numbers.h"
#include "containers/containers_model.h"
#include "containers/form6.h"
#include "containers/form9.h"
#include "economy/form7.h"
#include "shell/form3.h"
#include "shell/methodwindow.h"
#include "shell/windowset.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <memory>

using namespace kel;

namespace {

// What the window shows, row by row: QTextDocument puts each table cell
// on its own row.
QStringList shownRows(const QString &document)
{
    QTextDocument text;
    text.setHtml(document);
    QStringList rows;
    for (const QString &row : text.toPlainText().split(u'\n'))
        rows << row.trimmed();
    return rows;
}

QString joined(std::span<const Extended> values)
{
    QStringList out;
    for (const Extended v : values)
        out << floatToStr(v);
    return out.join(QStringLiteral("; "));
}

// Runs f once the modal window is up (polling, with a time limit), so the
// test answers the real window as a person would.
void whenModalIsUp(std::function<void(QWidget *)> f)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, f] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal || ++*tries > 200) {
            timer->stop();
            timer->deleteLater();
            if (modal)
                f(modal);
        }
    });
    timer->start(10);
}

} // namespace

class TestMethodWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::WindowSession> session;
    QStringList shown; // documents the seam received
    MethodWindowHandler previous;

    void useSeam()
    {
        previous = setMethodWindowHandler([this](const QString &document) { shown << document; });
    }

private slots:
    void init()
    {
        session = std::make_unique<test::WindowSession>();
        shown.clear();
        Form3->setMainForm(true);
        Form3->Show();
        QVERIFY(QTest::qWaitForWindowActive(Form3));
    }
    void cleanup()
    {
        setMethodWindowHandler({});
        session.reset();
    }

    void f1OpensItInEveryWindow()
    {
        useSeam();
        const QList<TForm *> windows = {Form3, Form2, Form1, Form4, Form5, Form6, Form7, Form8, Form9};
        for (TForm *window : windows) {
            for (TForm *other : windows)
                if (other != window)
                    other->Hide();
            window->Show();
            QVERIFY(QTest::qWaitForWindowActive(window));
            const qsizetype before = shown.size();
            QTest::keyClick(window, Qt::Key_F1);
            QVERIFY2(shown.size() == before + 1, qPrintable(window->windowTitle()));
            QCOMPARE(test::visibleWindows(), QList<QWidget *>{window}); // no move between windows
        }
        QCOMPARE(Form3->MethodAction->text(), QStringLiteral("O programu a metodice"));
        QVERIFY(session->boxes->boxes().empty());
    }

    void escOrTheButtonClosesTheRealWindow_data()
    {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Esc") << true;
        QTest::newRow("Zavřít") << false;
    }
    void escOrTheButtonClosesTheRealWindow()
    {
        QFETCH(bool, byEsc);
        QString title;
        QString text;
        bool modal = false;
        whenModalIsUp([&](QWidget *window) {
            title = window->windowTitle();
            modal = window->isModal();
            if (auto *browser = window->findChild<QTextBrowser *>())
                text = browser->toPlainText();
            if (byEsc) {
                QTest::keyClick(window, Qt::Key_Escape);
            } else {
                for (QPushButton *button : window->findChildren<QPushButton *>())
                    if (button->text() == QStringLiteral("Zavřít"))
                        QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        QTest::keyClick(Form3, Qt::Key_F1); // returns once the window is closed
        QCOMPARE(title, QStringLiteral("O programu a metodice"));
        QVERIFY(modal);
        QVERIFY(text.contains(QStringLiteral("Výpočet množství BRKO")));
        QVERIFY(text.contains(QStringLiteral("Kelvora, verze " KELVORA_VERSION)));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(test::visibleWindows(), QList<QWidget *>{Form3});
    }

    void figuresAreTheModelConstants_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("unit");
        for (const QChar separator : {QChar(u','), QChar(u'.')}) {
            setDecimalSeparator(separator);
            const auto row = [&](const char *name, const QString &value, const char *unit) {
                QTest::addRow("%s %s", separator == u',' ? "comma" : "point", name)
                    << separator << QString::fromUtf8(name) << value << QString::fromUtf8(unit);
            };
            const char *perWeek = "kg/obyv./týden";
            const char *share = "podíl z hmotnosti odpadu";
            row("Produkce odpadu skupiny C v 1. období", floatToStr(brko::rateCPeriodA), perWeek);
            row("Produkce odpadu skupiny C ve 2. období", floatToStr(brko::rateCPeriodB), perWeek);
            row("Produkce odpadu skupiny P v 1. období", floatToStr(brko::ratePPeriodA), perWeek);
            row("Produkce odpadu skupiny P ve 2. období", floatToStr(brko::ratePPeriodB), perWeek);
            row("Délka 1. období", floatToStr(brko::periodAFactor), "týdnů");
            row("Délka 2. období", floatToStr(brko::periodBFactor), "týdnů");
            row("Podíl BRO ve skupině C", floatToStr(brko::bioShareC), share);
            row("Podíl BRO ve skupině P", floatToStr(brko::bioShareP), share);
            row("Výtěžnost", floatToStr(brko::yieldPercent), "%");
            row("Objemová hmotnost", floatToStr(brko::densityKgPerM3), "kg/m3");
            const auto range = [](const YieldRange &r) { return floatToStr(r.low) + QStringLiteral(" - ") + floatToStr(r.high); };
            row("Zahrady", range(gardenYield), "t/ha/rok");
            row("Parky", range(parkYield), "t/ha/rok");
            row("Hřiště", range(playgroundYield), "t/ha/rok");
            row("Louky", range(meadowYield), "t/ha/rok");
            row("Pastviny", range(pastureYield), "t/ha/rok");
            row("Rekreační a ostatní plochy", range(otherAreaYield), "t/ha/rok");
            row("Objemová hmotnost odpadu v kontejneru", floatToStr(containerDensity), "t/m3");
            row("Objemová hmotnost odpadu ve sběrné nádobě", floatToStr(binDensity), "t/m3");
            row("Litrů v krychlovém metru", floatToStr(litresPerCubicMetre), "l/m3");
            row("Nabízené objemy kontejnerů", joined(containerVolumesM3), "m3");
            row("Nabízené objemy sběrných nádob", joined(binVolumesLitres), "l");
            row("Nabízené počty svozů kontejnerů", joined(containerPickupsPerYear), "svozů/rok");
            row("Nabízené počty svozů sběrných nádob", joined(binPickupsPerYear), "svozů/rok");
        }
    }
    void figuresAreTheModelConstants()
    {
        QFETCH(QChar, separator);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, unit);
        setDecimalSeparator(separator);
        useSeam();
        QTest::keyClick(Form3, Qt::Key_F1);
        QCOMPARE(shown.size(), 1);
        const QStringList rows = shownRows(shown.first());
        const qsizetype at = rows.indexOf(name);
        QVERIFY2(at >= 0, qPrintable(name));
        QCOMPARE(rows.mid(at + 1, 2), (QStringList{value, unit}));
    }

    void figureTextFollowsTheDecimalSeparator()
    {
        useSeam();
        setDecimalSeparator(u'.');
        QTest::keyClick(Form3, Qt::Key_F1);
        setDecimalSeparator(u',');
        QTest::keyClick(Form3, Qt::Key_F1);
        QCOMPARE(shown.size(), 2);
        const QString point = QTextDocumentFragment::fromHtml(shown.at(0)).toPlainText();
        const QString comma = QTextDocumentFragment::fromHtml(shown.at(1)).toPlainText();
        QVERIFY(point.contains(QStringLiteral("(nyní „.“)")));
        QVERIFY(point.contains(QStringLiteral("menší než 0.0001 a od 1E15")));
        QVERIFY(comma.contains(QStringLiteral("(nyní „,“)")));
        QVERIFY(comma.contains(QStringLiteral("menší než 0,0001 a od 1E15")));
        for (const char *topic : {"Výpočet množství BRKO", "Výpočet množství BRO", "Návrh systému sběru biomasy",
                                  "Výpočet počtu nádob", "Výpočet ekonomické rozvahy", "Windows-1250", "CR LF",
                                  "15 platnými číslicemi", "A4 s okraji 20 mm"})
            QVERIFY2(comma.contains(QString::fromUtf8(topic)), topic);
    }
};

QTEST_MAIN(TestMethodWindow)
#include "tst_methodwindow.moc"
