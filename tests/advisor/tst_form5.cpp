/*
 * Drives the advice window the way a user does, with mouse clicks and typed keys, and compares
 * what its labels show with expected Czech texts. A fresh WindowSession and a shown Form3 stand
 * before each test; the tests then go to Form5 through Form3's button, choose or type a kind of
 * waste in ComboBox1, and read the four captions back through one helper. The windows are reached
 * through the shared Form3 and Form5 pointers, so a test works on them only between init and
 * cleanup. Cleanup also holds every test to raising no message box and leaving the main window's
 * log empty.
 */
#include "testsupport.h"

#include "advisor/advice.h"
#include "advisor/form5.h"
#include "common/numbers.h"
#include "shell/form3.h"
#include "shell/windowset.h"

#include <QAbstractItemView>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using kel::Form3;
using kel::Form5;

namespace {


QStringList captions()
{
    // The order interval, velikost, umisteni, odvoz is the one the expected lists below are
    // written in, so a change here has to be made in each of them too.
    return {Form5->interval->text(), Form5->velikost->text(), Form5->umisteni->text(), Form5->odvoz->text()};
}

QList<kel::TLabel *> captionLabels() { return {Form5->interval, Form5->velikost, Form5->umisteni, Form5->odvoz}; }

} // namespace

// Qt Test runs init before and cleanup after each test function, and again for each data row, so
// no row sees the choice made by the one before.
class Form5Test : public QObject {
    Q_OBJECT

    std::unique_ptr<kel::test::WindowSession> session;

    // Needs Form3 on screen, as init leaves it and as leaving Form5 brings it back; the two
    // windows take turns, so one must vanish when the other appears.
    void openFromMainWindow()
    {
        QTest::mouseClick(Form3->Button3, Qt::LeftButton);
        QVERIFY(Form5->isVisible());
        QVERIFY(!Form3->isVisible());
    }

private slots:
    void init()
    {
        session = std::make_unique<kel::test::WindowSession>();
        Form3->Show();
    }

    void cleanup()
    {
        QCOMPARE(session->boxes->boxes().size(), std::size_t(0));
        QCOMPARE(Form3->Memo1->Text(), QString());
        session.reset();
    }

    // The combo box shows a prompt that is not one of its five items, hence the index -1 beside a
    // text that is not empty.
    void firstOpening()
    {
        openFromMainWindow();
        QCOMPARE(Form5->ComboBox1->ItemIndex(), -1);
        QCOMPARE(Form5->ComboBox1->Text(), u"Druh bioodpadu"_s);
        QCOMPARE(Form5->ComboBox1->count(), 5);
        QCOMPARE(captions(), QStringList({QString(), QString(), QString(), QString()}));
        QCOMPARE(Form5->Label3->text(), u"Interval odvozu:"_s);
        QCOMPARE(Form5->Label6->text(), u"Odvoz odpadu:"_s);
        QVERIFY(Form5->Label1->font().bold());
    }

    void eachKindShowsItsAdvice_data()
    {
        // The index is the item's place in the list, so the rows pin the order of the kinds as
        // well as their texts.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("advice");

        QTest::newRow("kitchen") << 0 << u"Kuchyňský odpad"_s
                                 << QStringList{u"3x"_s, u"5 - 7l (uzavřené)"_s, u"v domácnosti"_s,
                                                u"speciální vozidlo nebo výměnný způsob"_s};
        QTest::newRow("gardens") << 1 << u"BRO ze zahrad"_s
                                 << QStringList{u"1x za 2 týdny pomocí speciálních nádob, 1x za týden pomocí uzavřených nádob"_s,
                                                u"120 nebo 240l"_s, u"u každého vchodu nebo volně po obci"_s,
                                                u"svozové odpadkové automobily"_s};
        QTest::newRow("municipality") << 2 << u"BRO z obce"_s
                                      << QStringList{u"1x za 2 týdny pomocí speciálních nádob, 1x za měsíc pomocí VOK"_s,
                                                     u"120 nebo 240l, 14 nebo 18 m3"_s, u"volně po obci"_s,
                                                     u"svozové odpadkové automobily,nosiče kontejnerů"_s};
        QTest::newRow("wood") << 3 << u"Dřevní odpad"_s
                              << QStringList{u"Podle potřeby, na zavolání"_s, u"14 nebo 18 m3 VOK"_s, u"není"_s,
                                             u"nosiče kontejnerů"_s};
        // The same four texts as for wood: only the kind's own name tells these two rows apart.
        QTest::newRow("other") << 4 << u"Ostatní odpady"_s
                               << QStringList{u"Podle potřeby, na zavolání"_s, u"14 nebo 18 m3 VOK"_s, u"není"_s,
                                              u"nosiče kontejnerů"_s};
    }
    void eachKindShowsItsAdvice()
    {
        QFETCH(int, index);
        QFETCH(QString, kind);
        QFETCH(QStringList, advice);

        openFromMainWindow();
        // After another kind, so that every caption really changes or stays
        // the same by the table, not by chance.
        kel::test::pickItem(Form5->ComboBox1, (index + 2) % 5);
        // The step of 2 above matters: with 1, wood (3) would come after other (4), whose advice
        // is the same, and no caption would change. With 2, wood comes after kitchen (0) and other
        // after gardens (1).
        kel::test::pickItem(Form5->ComboBox1, index);
        QCOMPARE(Form5->ComboBox1->Text(), kind);
        QCOMPARE(captions(), advice);
    }

    // Every caption is readable in full: it lies inside the window, clear of
    // the next row, and has the room its text asks for.
    void captionsFitTheWindow()
    {
        openFromMainWindow();
        const QRect client = Form5->rect();
        for (int index = 0; index < 5; ++index) {
            kel::test::pickItem(Form5->ComboBox1, index);
            for (kel::TLabel *label : captionLabels()) {
                // Names the item and the text in a failure's message, since one test function goes
                // through twenty labels.
                const QByteArray where = QByteArray::number(index) + ": " + label->text().toUtf8();
                const QRect g = label->geometry();
                QVERIFY2(client.contains(g), where);
                // QRect::right() is left + width - 1, so with the left edge at 152 a caption may
                // be at most 394 px wide.
                QVERIFY2(g.right() < 546, where);
                QCOMPARE(g.left(), 152);
                // Clear of the next heading's row, 32 px further down.
                QVERIFY2(g.height() <= 32, where);
                if (label->wordWrap()) {
                    // A wrapped label's height depends on the width it is given, so it is asked
                    // for that width; the one-line case compares with the size hint instead.
                    QVERIFY2(g.height() >= label->heightForWidth(g.width()), where);
                } else {
                    QVERIFY2(g.width() >= label->sizeHint().width(), where);
                    QVERIFY2(g.height() >= label->sizeHint().height(), where);
                }
                // What the label draws: all of its words within its width.
                const QFontMetrics metrics(label->font());
                // The rectangle is 1000 px high so that only the width limits the text. A single
                // word too long to wrap makes the result wider than the label, which the check of
                // the width catches.
                const QRect needed = metrics.boundingRect(QRect(0, 0, g.width(), 1000),
                                                          Qt::TextWordWrap | Qt::AlignLeft, label->text());
                QVERIFY2(needed.width() <= g.width() && needed.height() <= g.height(), where);
            }
        }
        // The long caption of gardens needs and gets two lines.
        kel::test::pickItem(Form5->ComboBox1, 1);
        QVERIFY(Form5->interval->wordWrap());
        // A short caption after a long one is one line again.
        kel::test::pickItem(Form5->ComboBox1, 0);
        QVERIFY(!Form5->interval->wordWrap());
        // The label must shrink back in both directions, not just turn wrapping off and keep the
        // two-line box.
        QCOMPARE(Form5->interval->size(), Form5->interval->sizeHint());
    }

    void typingChoosesAKind_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");

        QTest::newRow("beginning") << u"kuch"_s << 0 << u"Kuchyňský odpad"_s;
        // Both BRO kinds begin with this text, and the first in the list wins; the space in the
        // next row rules out "BRO ze zahrad".
        QTest::newRow("first of two matches") << u"bro z"_s << 1 << u"BRO ze zahrad"_s;
        QTest::newRow("second after a space") << u"BRO z "_s << 2 << u"BRO z obce"_s;
        QTest::newRow("accented, other case") << u"DŘEV"_s << 3 << u"Dřevní odpad"_s;
    }
    void typingChoosesAKind()
    {
        QFETCH(QString, typed);
        QFETCH(int, index);
        QFETCH(QString, text);

        openFromMainWindow();
        // With the prompt selected, the first key replaces it; otherwise the typed letters would
        // be added to the prompt's text.
        Form5->ComboBox1->lineEdit()->selectAll();
        kel::test::typeKeys(Form5->ComboBox1, typed);
        QCOMPARE(Form5->ComboBox1->ItemIndex(), index);
        QCOMPARE(Form5->ComboBox1->Text(), text);
        // The table's rows stand in the same order as the list's items, so one index serves both.
        const kel::Advice &advice = kel::adviceTable()[std::size_t(index)];
        QCOMPARE(captions(), QStringList({advice.interval, advice.velikost, advice.umisteni, advice.odvoz}));
    }

    // No kind begins with "listí", so the choice is lost (index -1) while the captions stay with
    // the kind chosen before.
    void typedTextOfNoKindKeepsTheLastAdvice()
    {
        openFromMainWindow();
        kel::test::pickItem(Form5->ComboBox1, 2);
        const QStringList shown = captions();
        Form5->ComboBox1->lineEdit()->selectAll();
        kel::test::typeKeys(Form5->ComboBox1, u"listí"_s);
        QCOMPARE(Form5->ComboBox1->ItemIndex(), -1);
        QCOMPARE(Form5->ComboBox1->Text(), u"listí"_s);
        QCOMPARE(captions(), shown);
    }

    void typedTextBeforeAnyChoiceKeepsCaptionsEmpty()
    {
        openFromMainWindow();
        Form5->ComboBox1->lineEdit()->selectAll();
        kel::test::typeKeys(Form5->ComboBox1, u"nic"_s);
        QCOMPARE(captions(), QStringList({QString(), QString(), QString(), QString()}));
    }

    void stateSurvivesLeavingAndComingBack_data()
    {
        QTest::addColumn<bool>("byCloseBox");
        QTest::newRow("Zpět") << false;
        QTest::newRow("close box") << true;
    }
    void stateSurvivesLeavingAndComingBack()
    {
        QFETCH(bool, byCloseBox);
        openFromMainWindow();
        kel::test::pickItem(Form5->ComboBox1, 1);
        const QStringList shown = captions();
        // Gardens is the kind whose interval caption wraps, so a layout reset on the way back
        // would show in this rectangle.
        const QRect intervalGeometry = Form5->interval->geometry();

        if (byCloseBox)
            Form5->close();
        else
            QTest::mouseClick(Form5->Button2, Qt::LeftButton);
        QVERIFY(!Form5->isVisible());
        QVERIFY(Form3->isVisible());
        // Form3 alone is left, with Form5 hidden by either way out.
        QCOMPARE(kel::test::visibleWindows().size(), 1);

        openFromMainWindow();
        QCOMPARE(Form5->ComboBox1->ItemIndex(), 1);
        QCOMPARE(Form5->ComboBox1->Text(), u"BRO ze zahrad"_s);
        QCOMPARE(captions(), shown);
        QCOMPARE(Form5->interval->geometry(), intervalGeometry);
    }
};

// Widgets need a full application object, which this macro makes; the moc file is included because
// the Q_OBJECT class lives in this source file.
QTEST_MAIN(Form5Test)
#include "tst_form5.moc"
