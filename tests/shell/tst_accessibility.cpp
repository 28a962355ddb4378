// What a planner with a screen reader is told: the spoken names of the
// windows and their fields, the descriptions read after them, each field's
// value as one run of text, where the focus stands when a result comes
// back, what the log's buttons, Ctrl+Z and the saves say, and the method
// window read from the section of the window it was opened from.
#include "testsupport.h"

#include "advisor/form5.h"
#include "brko/form1.h"
#include "brko/form2.h"
#include "bro/form4.h"
#include "bro/form8.h"
#include "containers/form6.h"
#include "containers/form9.h"
#include "economy/form7.h"
#include "shell/form3.h"
#include "shell/methodwindow.h"
#include "shell/windowset.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <functional>

using namespace kel;

namespace {

// The pointer is borrowed from a window and is good only while that window lives. The name is the
// exact text expected, unit in brackets included.
struct Spoken {
    QWidget *field;
    QString name;
};

// Every input field of every window with the name it is to be read by.
QList<QPair<TForm *, QList<Spoken>>> spokenNames()
{
    // The list is built from the form pointers as they stand at the call, so it has to be asked
    // for inside a test, once init() has made the session. A field added to one of these windows
    // is not checked until it gets a row here. Form3's obec is left out and added by the one test
    // that wants it.
    return {
        {Form1,
         {{Form1->pocetobyvatel, QStringLiteral("Počet obyvatel [obyv.]")},
          {Form1->c, QStringLiteral("C, počet obyvatel ve skupině C [obyv.]")},
          {Form1->p, QStringLiteral("P, počet obyvatel ve skupině P [obyv.]")}}},
        {Form2,
         {{Form2->vysledek, QStringLiteral("Výsledek, celkové množství odpadu [t]")},
          {Form2->vysledekkg, QStringLiteral("Celkové množství odpadu na obyvatele [kg/obyv./rok]")},
          {Form2->biotun, QStringLiteral("Z toho BRKO [t]")},
          {Form2->biovyteznost, QStringLiteral("BRKO se započtením výtěžnosti [t]")},
          {Form2->objem, QStringLiteral("Objem odpadu se započtením výtěžnosti [m3]")}}},
        {Form4,
         {{Form4->zahrady, QStringLiteral("Zahrady [ha]")},
          {Form4->parky, QStringLiteral("Parky [ha]")},
          {Form4->hriste, QStringLiteral("Hřiště [ha]")},
          {Form4->louky, QStringLiteral("Louky [ha]")},
          {Form4->pastviny, QStringLiteral("Pastviny [ha]")},
          {Form4->ostploch, QStringLiteral("Ostatní plochy [ha]")},
          {Form4->drevo, QStringLiteral("Dřevní hmota [t]")},
          {Form4->zelen, QStringLiteral("Veřejná zeleň [t]")},
          {Form4->osthm, QStringLiteral("Ostatní hmota [t]")}}},
        {Form8,
         {{Form8->zahrady2, QStringLiteral("Zahrady, výtěžnost [t/ha/rok]")},
          {Form8->parky2, QStringLiteral("Parky, výtěžnost [t/ha/rok]")},
          {Form8->hriste2, QStringLiteral("Hřiště, výtěžnost [t/ha/rok]")},
          {Form8->louky2, QStringLiteral("Louky, výtěžnost [t/ha/rok]")},
          {Form8->pastviny2, QStringLiteral("Pastviny, výtěžnost [t/ha/rok]")},
          {Form8->ostpl2, QStringLiteral("Rekreační a ostatní plochy, výtěžnost [t/ha/rok]")}}},
        {Form6,
         {{Form6->ComboBox1, QStringLiteral("Objem kontejneru [m3]")},
          {Form6->Edit1, QStringLiteral("Vlastní objem kontejneru [m3]")},
          {Form6->ComboBox2, QStringLiteral("Objem sběrné nádoby [l]")},
          {Form6->Edit2, QStringLiteral("Vlastní objem sběrné nádoby [l]")}}},
        {Form9,
         {{Form9->ComboBox1, QStringLiteral("Kontejner, počet svozů za rok [svozů/rok]")},
          {Form9->Edit1, QStringLiteral("Kontejner, vlastní počet svozů za rok [svozů/rok]")},
          {Form9->ComboBox2, QStringLiteral("Sběrná nádoba, počet svozů za rok [svozů/rok]")},
          {Form9->Edit2, QStringLiteral("Sběrná nádoba, vlastní počet svozů za rok [svozů/rok]")},
          {Form9->Edit3, QStringLiteral("Odpad k odvozu kontejnerem [t/rok]")},
          {Form9->Edit4, QStringLiteral("Odpad k odvozu sběrnou nádobou [t/rok]")}}},
        {Form7,
         {{Form7->Edit1, QStringLiteral("Počet nádob [ks]")},
          {Form7->Edit2, QStringLiteral("Cena za 1 nádobu [Kč]")},
          {Form7->Edit3, QStringLiteral("Počet ujetých km [km]")},
          {Form7->Edit4, QStringLiteral("Cena za 1 km [Kč/km]")},
          {Form7->Edit5, QStringLiteral("Počet kontejnerů [ks]")},
          {Form7->Edit6, QStringLiteral("Cena za 1 kontejner [Kč]")}}},
    };
}

// What a screen reader is given as the name of a control.
QString accessibleName(QWidget *w)
{
    // A control without an accessible interface gives an empty name, so a comparison with the
    // expected name fails instead of the test crashing.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The name of the label that names a control (its "labelled by").
QString labelledBy(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    if (!iface)
        return {};
    // Each relation is a pair of the other object's interface and the kind of relation. The first
    // label found is the one reported; no label at all gives an empty string.
    const auto labels = iface->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

// The window's notification that a screen reader reads out as it shows.
QAccessibleInterface *notification(QWidget *window)
{
    // Looks among the window's direct children and takes the first that has the notification role
    // and is showing. A hidden notice counts as none, so a null result means that nothing is being
    // announced now. Tests check for null before they read the text.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window);
    for (int i = 0; iface && i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (child && child->role() == QAccessible::Notification && !child->state().invisible)
            return child;
    }
    return nullptr;
}

// What a window's notification has had read out, in order: its text each
// time it was shown, which is when a screen reader reads it. (The test
// platform has no accessibility bridge to send the events to.)
class NotificationsHeard : public QObject {
public:
    // The filter sits on the widget behind the interface, so the interface passed in must not be
    // null. Showings before this object was made are not in the list, which lets a test begin
    // counting after the first announcement.
    explicit NotificationsHeard(QAccessibleInterface *notice) : notice_(notice)
    {
        notice->object()->installEventFilter(this);
    }
    QStringList heard;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A child that was left visible gets a show event again when its window is shown after
        // being hidden. That is how a stale notice would turn up here a second time. The text is
        // taken at the moment of the event, so it has to be set before the notice is shown.
        if (event->type() == QEvent::Show)
            heard << notice_->text(QAccessible::Name);
        // False passes the event on, so the notice behaves as if nobody were listening.
        return false;
    }

private:
    // Borrowed, not owned: the window that has the notice must outlive the last event heard.
    QAccessibleInterface *notice_;
};

// The single-line field a screen reader reads for a control: a list's own
// text field, else the field itself.
QLineEdit *textFieldOf(QWidget *w)
{
    // A list that cannot be typed into has no text field and gives null, as does a control that is
    // neither a list nor a single-line field. The caller has to check.
    if (auto *list = qobject_cast<QComboBox *>(w))
        return list->lineEdit();
    return qobject_cast<QLineEdit *>(w);
}

// Runs f once on the modal window that comes up next. It has to be called before the action that
// opens the window, because a modal window holds the caller in its own event loop and only
// something already scheduled, such as this timer, can act inside it. Whatever f captures by
// reference must still exist then.
void runWhenModalIsUp(std::function<void(QWidget *)> f)
{
    auto *timer = new QTimer;
    // The count is shared because the lambda holding it is const and copied into the connection;
    // the copies all point to the same number.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, f] {
        QWidget *modal = QApplication::activeModalWidget();
        // The timer looks every 10 ms and gives up at the 301st look without a modal window, after
        // about three seconds. In that case f is not called, so the caller must start from values
        // that fail its checks.
        if (modal || ++*tries > 300) {
            // Stopped before f is called, so that f cannot be entered a second time if it lets
            // events run. The timer then deletes itself once control is back in an event loop.
            timer->stop();
            timer->deleteLater();
            if (modal)
                f(modal);
        }
    });
    timer->start(10);
}

// Focus and shortcuts depend on the active window, so the form is made active and waited for
// before keys are sent. QVERIFY returns from this helper alone, but the failure is still recorded
// for the running test.
void showActive(TForm *form)
{
    form->Show();
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
}

// The text of the log's line the caret stands in, and whether it stands at
// its start.
QString caretLine(const TMemo *log) { return log->textCursor().block().text(); }
// With the caret at the start, reading on from it gives the whole line and not just its tail.
bool caretAtLineStart(const TMemo *log) { return log->textCursor().positionInBlock() == 0; }

// Goes through the BRKO window from the main window by keys alone, and expects Form3 to be showing
// with Form1's fields still empty. Return in the last field asks for the result. Afterwards Form3
// is back with a new line in the log, or Form2 is up if CheckBox1 was set beforehand.
void brkoByKeyboard(const QString &population, const QString &c, const QString &p)
{
    QTest::keyClick(Form3->Button1, Qt::Key_Space);
    QVERIFY(Form1->isVisible());
    // The first field must have the focus on opening, so that a planner can start typing at once.
    QCOMPARE(Form1->focusWidget(), Form1->pocetobyvatel);
    // The keys are sent to the named widget itself, wherever the focus happens to be.
    QTest::keyClicks(Form1->pocetobyvatel, population);
    QTest::keyClick(Form1->pocetobyvatel, Qt::Key_Tab);
    QTest::keyClicks(Form1->c, c);
    QTest::keyClick(Form1->c, Qt::Key_Tab);
    QTest::keyClicks(Form1->p, p);
    QTest::keyClick(Form1->p, Qt::Key_Return);
}

} // namespace

// Each test, and each row of a test with data, runs between its own init() and cleanup(), so log
// lines, field texts and undo steps do not carry over from one to the next.
class TestAccessibility : public QObject {
    Q_OBJECT
    std::unique_ptr<test::WindowSession> session;

private slots:
    // The session comes first, since the lines after it already use Form3. Every test starts with
    // the main window showing and active.
    void init()
    {
        session = std::make_unique<test::WindowSession>();
        Form3->setMainForm(true);
        showActive(Form3);
    }
    // Runs after a failed test as well. Putting back an empty handler keeps one set during a test
    // from reaching the next.
    void cleanup()
    {
        setMethodWindowHandler({});
        session.reset();
    }

    void everyFieldGivesItsWholeValueAsOneRun()
    {
        // Orca reads a field's value run by run of text attributes; a run
        // that ends where it starts made it drop the last character
        // ("143,8" for 143,84, "3" for 37).
        QList<QPair<QString, QWidget *>> fields{{QStringLiteral("obec"), Form3->obec}};
        // Collects the 39 fields of the seven listed windows, which with obec makes 40. The
        // windows need not be showing: the text is set and read without any key press.
        for (const auto &[form, spoken] : spokenNames())
            for (const Spoken &s : spoken)
                fields.append({s.name, s.field});
        for (const auto &[name, widget] : fields) {
            // For a list it is the text field inside it that is read, so that is the one tested.
            QLineEdit *edit = textFieldOf(widget);
            QVERIFY2(edit, qPrintable(name));
            edit->setText(QStringLiteral("143,84"));
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(edit);
            QVERIFY2(iface && iface->textInterface(), qPrintable(name));
            QAccessibleTextInterface *text = iface->textInterface();
            QCOMPARE(iface->role(), QAccessible::EditableText);
            QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("143,84"));
            // Six characters, at offsets 0 to 5. Offset 6 is the caret's place after the last one.
            QCOMPARE(text->characterCount(), 6);
            QCOMPARE(text->text(0, 6), QStringLiteral("143,84"));
            // Offset 6 is included on purpose, since a reader may ask at the caret when it stands
            // at the end. At each of the seven offsets the run must be the whole text, 0 to 6.
            for (int offset = 0; offset <= 6; ++offset) {
                // Starting from -1 shows up a call that leaves the values untouched, because no
                // valid run begins or ends there.
                int start = -1;
                int end = -1;
                text->attributes(offset, &start, &end);
                QVERIFY2(start == 0 && end == 6, qPrintable(QStringLiteral("%1: run at %2 is %3-%4")
                                                                .arg(name)
                                                                .arg(offset)
                                                                .arg(start)
                                                                .arg(end)));
            }
        }
        // An empty field has one empty run.
        Form3->obec->clear();
        // Here -1 matters even more: with 0 as the starting value, an unanswered question would
        // look like the right answer, 0 to 0.
        int start = -1;
        int end = -1;
        QAccessible::queryAccessibleInterface(Form3->obec)->textInterface()->attributes(0, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, 0);
    }

    void aFieldTellsItsCaretAndSelection()
    {
        // Typed rather than set, so that the caret is moved by the keys: nine characters leave it
        // at 9.
        QTest::keyClicks(Form3->obec, QStringLiteral("Horni Ves"));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(Form3->obec);
        QAccessibleTextInterface *text = iface->textInterface();
        QVERIFY(iface->state().editable);
        QVERIFY(!iface->state().multiLine);
        QCOMPARE(text->cursorPosition(), 9);
        QCOMPARE(text->selectionCount(), 0);
        // Selects one word back from the caret. "Horni " takes offsets 0 to 5, so "Ves" is the
        // selection from 6 to 9.
        QTest::keyClick(Form3->obec, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
        int start = -1;
        int end = -1;
        QCOMPARE(text->selectionCount(), 1);
        text->selection(0, &start, &end);
        QCOMPARE(start, 6);
        QCOMPARE(end, 9);
        // One line, the whole text, wherever it is asked.
        QCOMPARE(text->textAtOffset(2, QAccessible::LineBoundary, &start, &end), QStringLiteral("Horni Ves"));
        // The variable still held 6 from the selection, so 0 proves that the call wrote it.
        QCOMPARE(start, 0);
        QCOMPARE(end, 9);
        // A screen reader can type too.
        iface->editableTextInterface()->replaceText(6, 9, QStringLiteral("Lhota"));
        // Offsets 6 to 9 were "Ves"; the end is exclusive, and the space at 5 stays. The new word
        // may be longer than the one it replaces.
        QCOMPARE(Form3->obec->text(), QStringLiteral("Horni Lhota"));
    }

    void everyFieldIsNamedWithItsUnitAndNoTwoShareAName()
    {
        for (const auto &[form, fields] : spokenNames()) {
            // Started afresh for each window, because names have to differ only within one window.
            QStringList names;
            for (const Spoken &s : fields) {
                // Goes into the failure message, to tell which field of which window was wrong.
                const QString where = form->accessibleName() + QStringLiteral(": ") + s.name;
                // Orca reads a field by the label that names it, other
                // screen readers by its own name (a list's is its text on
                // Linux): both say the same.
                QVERIFY2(labelledBy(s.field) == s.name, qPrintable(where + QStringLiteral(" labelled ") + labelledBy(s.field)));
                // For a list the name set on the widget is checked directly, not what the
                // accessible interface returns for it.
                if (qobject_cast<QComboBox *>(s.field))
                    QVERIFY2(s.field->accessibleName() == s.name, qPrintable(where));
                else
                    QVERIFY2(accessibleName(s.field) == s.name,
                             qPrintable(where + QStringLiteral(" read as ") + accessibleName(s.field)));
                names << s.name;
            }
            // A shared name would make the list shorter than the fields. Form6, for instance, must
            // still have four names for its four fields.
            names.removeDuplicates();
            QCOMPARE(names.size(), fields.size());
        }
    }

    // The two-step modules spread over a pair of windows, Form4 with Form8 and Form6 with Form9,
    // and it is the step that tells the two of a pair apart by ear.
    void windowsSayTheirModuleAndStep_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("name");
        QTest::newRow("Form1") << 1 << QStringLiteral("Výpočet množství BRKO");
        QTest::newRow("Form2") << 2 << QStringLiteral("Množství BRKO - mezivýpočty");
        QTest::newRow("Form3") << 3 << QStringLiteral("Modelování faktorů pro Kelvora");
        QTest::newRow("Form4") << 4 << QStringLiteral("Výpočet množství BRO, krok 1 ze 2");
        QTest::newRow("Form5") << 5 << QStringLiteral("Návrh systému sběru biomasy");
        QTest::newRow("Form6") << 6 << QStringLiteral("Výpočet počtu nádob, krok 1 ze 2");
        QTest::newRow("Form7") << 7 << QStringLiteral("Výpočet ekonomické rozvahy");
        QTest::newRow("Form8") << 8 << QStringLiteral("Výpočet množství BRO, krok 2 ze 2");
        QTest::newRow("Form9") << 9 << QStringLiteral("Výpočet počtu nádob, krok 2 ze 2");
    }
    void windowsSayTheirModuleAndStep()
    {
        QFETCH(int, window);
        QFETCH(QString, name);
        // The null at the front makes the window number the index, so 4 gives Form4. The array is
        // filled inside the test because the pointers must be those of the current session.
        TForm *forms[] = {nullptr, Form1, Form2, Form3, Form4, Form5, Form6, Form7, Form8, Form9};
        QCOMPARE(accessibleName(forms[window]), name);
    }

    void captionsStayAsDesigned()
    {
        // The spoken names are the screen reader's: what is on screen stays.
        QCOMPARE(Form4->windowTitle(), QStringLiteral("Výpočet množství BRO"));
        // The same title as Form4's on screen, while the spoken names of the two differ by their
        // step.
        QCOMPARE(Form8->windowTitle(), QStringLiteral("Výpočet množství BRO"));
        QCOMPARE(Form6->Label4->text(), QStringLiteral("Vlastí objem"));
        // The comparison is exact, down to the space at the end.
        QCOMPARE(Form9->Label2->text(), QStringLiteral("Kontejner "));
    }

    // The row is the index into the field array of the test below, so the order here and there
    // must stay the same: 3 is louky2, for instance.
    void recommendedYieldsAreReadAfterTheirField_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("description");
        QTest::newRow("gardens") << 0 << QStringLiteral("Doporučené hodnoty: 8 - 15 t/ha/rok");
        QTest::newRow("parks") << 1 << QStringLiteral("Doporučené hodnoty: 12 - 15 t/ha/rok");
        QTest::newRow("playgrounds") << 2 << QStringLiteral("Doporučené hodnoty: 15 - 30 t/ha/rok");
        QTest::newRow("meadows") << 3 << QStringLiteral("Doporučené hodnoty: 8 - 15 t/ha/rok");
        QTest::newRow("pastures") << 4 << QStringLiteral("Doporučené hodnoty: 0 - 10 t/ha/rok");
        QTest::newRow("other areas") << 5 << QStringLiteral("Doporučené hodnoty: 8 - 15 t/ha/rok");
    }
    void recommendedYieldsAreReadAfterTheirField()
    {
        QFETCH(int, row);
        QFETCH(QString, description);
        QWidget *fields[] = {Form8->zahrady2, Form8->parky2, Form8->hriste2, Form8->louky2, Form8->pastviny2, Form8->ostpl2};
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(fields[row]);
        QVERIFY(iface);
        // The description is separate from the name: the name already says the unit, and the
        // recommended range comes after it.
        QCOMPARE(iface->text(QAccessible::Description), description);
    }

    void adviceIsReadWhenTheChoiceChanges()
    {
        QTest::keyClick(Form3->Button3, Qt::Key_Space);
        QVERIFY(Form5->isVisible());
        QCOMPARE(Form5->focusWidget(), Form5->ComboBox1);
        // Typing the first letters picks an entry of the list just as a keyboard user would, and
        // the choice alone has to bring the advice, with no button pressed.
        QTest::keyClicks(Form5->ComboBox1, QStringLiteral("Kuch"));
        // The four captions of the window, each with its value, joined by semicolons into one
        // sentence. The same text serves as the list's description and as the announcement.
        const QString advice = QStringLiteral("Interval odvozu: 3x; Velikost nádob: 5 - 7l (uzavřené); Umístění "
                                              "nádob: v domácnosti; Odvoz odpadu: speciální vozidlo nebo výměnný "
                                              "způsob");
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(Form5->ComboBox1);
        QCOMPARE(iface->text(QAccessible::Description), advice);
        // Read out as a notification of the window, the focus left alone.
        QAccessibleInterface *notice = notification(Form5);
        QVERIFY(notice);
        QCOMPARE(notice->text(QAccessible::Name), advice);
        QCOMPARE(Form5->focusWidget(), Form5->ComboBox1);
        // The next kind's advice replaces it.
        QTest::keyClick(Form5->ComboBox1, Qt::Key_Down);
        // The notice is looked up again after the change, so the check does not lean on the
        // earlier pointer. The beginning is enough to tell this kind from the last, whose interval
        // was 3x.
        QVERIFY(notification(Form5)->text(QAccessible::Name).startsWith(QStringLiteral("Interval odvozu: 1x za 2")));
        // Each advice is tied to its caption.
        QCOMPARE(labelledBy(Form5->interval), QStringLiteral("Interval odvozu:"));
        QCOMPARE(labelledBy(Form5->velikost), QStringLiteral("Velikost nádob:"));
        QCOMPARE(labelledBy(Form5->umisteni), QStringLiteral("Umístění nádob:"));
        QCOMPARE(labelledBy(Form5->odvoz), QStringLiteral("Odvoz odpadu:"));
    }

    void aKeyboardResultLeavesTheLogFocusedOnTheNewLine()
    {
        // An older line is there first, so that the caret has to move to the new line and cannot
        // be right merely by standing at the start of the log.
        Form3->Memo1->Add(QStringLiteral("starší řádek"));
        brkoByKeyboard(QStringLiteral("1000"), QStringLiteral("600"), QStringLiteral("400"));
        QVERIFY(Form3->isVisible());
        QVERIFY(!Form1->isVisible());
        QCOMPARE(Form3->focusWidget(), Form3->Memo1);
        // The line has no name in front because obec is empty in this test.
        QCOMPARE(caretLine(Form3->Memo1), QStringLiteral("Množství BRKO je 18,889tun, což je 37m3."));
        QVERIFY(caretAtLineStart(Form3->Memo1));
    }

    void theNewLineIsFocusedAlsoThroughTheIntermediateWindow()
    {
        // Set before the module is opened, this sends the result by way of Form2 instead of
        // straight back to the log.
        Form1->CheckBox1->setChecked(true);
        brkoByKeyboard(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"));
        QVERIFY(Form2->isVisible());
        QCOMPARE(Form2->focusWidget(), Form2->vysledek);
        // Return in the intermediate window goes on to the main one. The focus must land on the
        // log after this detour too, not on the button that opened the module.
        QTest::keyClick(Form2->vysledek, Qt::Key_Return);
        QVERIFY(Form3->isVisible());
        QCOMPARE(Form3->focusWidget(), Form3->Memo1);
        QCOMPARE(caretLine(Form3->Memo1), QStringLiteral("Množství BRKO je 0,024tun, což je 0m3."));
    }

    void leavingAModuleWithoutAResultLeavesTheFocusAlone()
    {
        QTest::keyClick(Form3->Button1, Qt::Key_Space);
        QTest::keyClick(Form1->pocetobyvatel, Qt::Key_Escape);
        QVERIFY(Form3->isVisible());
        // No line was added, so there is nothing new to read, and the planner goes on from the
        // button used to open the module.
        QCOMPARE(Form3->focusWidget(), Form3->Button1);
    }

    void clearingAndDeletingMoveTheFocusToTheLog()
    {
        // Two lines, so that after one deletion there is still a line for the caret to stand on.
        Form3->vysledek(QStringLiteral("první"));
        Form3->vysledek(QStringLiteral("druhý"));
        QTest::keyClick(Form3->Button9, Qt::Key_Space);
        QCOMPARE(Form3->focusWidget(), Form3->Memo1);
        QCOMPARE(caretLine(Form3->Memo1), QStringLiteral("první"));
        QVERIFY(caretAtLineStart(Form3->Memo1));

        QTest::keyClick(Form3->Button7, Qt::Key_Space);
        QCOMPARE(Form3->focusWidget(), Form3->Memo1);
        // An empty log has no line to read out after a clear, so the notice is what tells the
        // planner that it worked.
        QCOMPARE(Form3->Memo1->Count(), 0);
        QVERIFY(notification(Form3));
        QCOMPARE(notification(Form3)->text(QAccessible::Name), QStringLiteral("Výsledky smazány."));

        // Deleting from an empty log does nothing, the focus included.
        Form3->Button9->setFocus();
        QTest::keyClick(Form3->Button9, Qt::Key_Space);
        QCOMPARE(Form3->focusWidget(), Form3->Button9);
    }

    // The text depends on what is left: the new last line is read whole, with the name in front if
    // it has one, and an emptied log is said to be empty.
    void deletingTheLastLineSaysWhatIsNowLast_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("said");
        QTest::newRow("two lines") << QStringList{QStringLiteral("první"), QStringLiteral("druhý")}
                                   << QStringLiteral("Poslední výsledek smazán, poslední výsledek: první");
        QTest::newRow("the last line") << QStringList{QStringLiteral("první")}
                                       << QStringLiteral("Poslední výsledek smazán, výsledky jsou prázdné.");
        QTest::newRow("a name given") << QStringList{QStringLiteral("Ves: první"), QStringLiteral("Ves: druhý"),
                                                     QStringLiteral("Ves: třetí")}
                                      << QStringLiteral("Poslední výsledek smazán, poslední výsledek: Ves: druhý");
    }
    void deletingTheLastLineSaysWhatIsNowLast()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, said);
        for (const QString &line : lines)
            Form3->vysledek(line);
        // Pressed from the log itself, which keeps the focus: moving the
        // focus says nothing there.
        Form3->Memo1->setFocus();
        Form3->Button9->setFocus();
        QTest::keyClick(Form3->Button9, Qt::Key_Space);
        // One press takes one line: three lines leave two, and a single line leaves none.
        QCOMPARE(Form3->Memo1->Count(), lines.size() - 1);
        QVERIFY(notification(Form3));
        QCOMPARE(notification(Form3)->text(QAccessible::Name), said);
        // Once more from the log, already focused.
        if (lines.size() > 1) {
            QCOMPARE(Form3->focusWidget(), Form3->Memo1);
            // The handler is called directly, so the focus stays in the log during the deletion.
            // The row with two lines is emptied by it and the row with three keeps one, hence only
            // the common beginning is compared. A one-line log is skipped because it is empty by
            // now, and deleting from it does nothing.
            Form3->Button9Click();
            QVERIFY(notification(Form3)->text(QAccessible::Name).startsWith(QStringLiteral("Poslední výsledek smazán, ")));
        }
    }

    void theClearingIsSaidOnceAndNotWhenTheWindowComesBack()
    {
        Form3->vysledek(QStringLiteral("první"));
        Form3->vysledek(QStringLiteral("druhý"));
        QTest::keyClick(Form3->Button7, Qt::Key_Space);
        QVERIFY(notification(Form3));
        QCOMPARE(notification(Form3)->text(QAccessible::Name), QStringLiteral("Výsledky smazány."));
        // Made after the clear was announced, so its list starts empty. Later messages are heard
        // only because they are shown by this same notice.
        NotificationsHeard notices(notification(Form3));

        // A module and back: the main window shows again, its notice not.
        QTest::keyClick(Form3->Button1, Qt::Key_Space);
        QVERIFY(Form1->isVisible());
        QTest::keyClick(Form1->focusWidget(), Qt::Key_Escape);
        QVERIFY(Form3->isVisible());
        QCOMPARE(notices.heard, QStringList());
        // Checked apart from the list of showings: the notice must be hidden, not merely silent,
        // or a reader moving through the window would still find the old message.
        QVERIFY(!notification(Form3));

        // Ctrl+Z brings the lines back and says so; coming back again says
        // nothing more.
        Form3->Button7->setFocus();
        QTest::keyClick(Form3->Button7, Qt::Key_Z, Qt::ControlModifier);
        // Both lines come back in one step and in their old order, since the clear was one change.
        QCOMPARE(Form3->Memo1->Lines(), (QStringList{QStringLiteral("první"), QStringLiteral("druhý")}));
        QCOMPARE(notices.heard, QStringList{QStringLiteral("Vráceno zpět, poslední výsledek: druhý")});
        QTest::keyClick(Form3->Button1, Qt::Key_Space);
        QTest::keyClick(Form1->focusWidget(), Qt::Key_Escape);
        QVERIFY(Form3->isVisible());
        // Still one entry after the second trip, so the undo was not announced again.
        QCOMPARE(notices.heard, QStringList{QStringLiteral("Vráceno zpět, poslední výsledek: druhý")});
    }

    // The change is the number of the button pressed after the lines are added: 7 clears, 9
    // deletes the last line. With 0 or 1 no button is pressed.
    void ctrlZInTheMainWindowSaysWhatItDid_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("said");
        const QStringList two{QStringLiteral("první"), QStringLiteral("druhý")};
        QTest::newRow("nothing done") << QStringList() << 0 << QStringLiteral("Není co vrátit.");
        QTest::newRow("a clear") << two << 7 << QStringLiteral("Vráceno zpět, poslední výsledek: druhý");
        QTest::newRow("a deleted line") << two << 9 << QStringLiteral("Vráceno zpět, poslední výsledek: druhý");
        // Here the added line is itself the change to undo, so taking it back leaves the log
        // empty.
        QTest::newRow("a new result") << QStringList{QStringLiteral("první")} << 1
                                      << QStringLiteral("Vráceno zpět, výsledky jsou prázdné.");
    }
    void ctrlZInTheMainWindowSaysWhatItDid()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, change);
        QFETCH(QString, said);
        for (const QString &line : lines)
            Form3->vysledek(line);
        if (change == 7)
            Form3->Button7Click();
        else if (change == 9)
            Form3->Button9Click();
        // The focus is on a launcher, outside the log and outside the name field, so the shortcut
        // has to work for the window as a whole.
        Form3->Button1->setFocus();
        QTest::keyClick(Form3->Button1, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(notification(Form3));
        QCOMPARE(notification(Form3)->text(QAccessible::Name), said);
    }

    // The name chosen in the dialog and the name of the file on disk are kept apart, because they
    // may differ: "zpráva" becomes "zpráva.pdf".
    void savesAreConfirmed_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("text") << false << QStringLiteral("výsledky.txt") << QStringLiteral("výsledky.txt");
        QTest::newRow("pdf") << true << QStringLiteral("zpráva.pdf") << QStringLiteral("zpráva.pdf");
        // The name as written, the extension the save added included.
        QTest::newRow("pdf without its extension") << true << QStringLiteral("zpráva") << QStringLiteral("zpráva.pdf");
    }
    void savesAreConfirmed()
    {
        QFETCH(bool, pdf);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Form3->vysledek(QStringLiteral("první"));
        {
            // The block ends this answer before the failing save below sets up its own.
            test::SaveAnswer answer(dir.filePath(chosen));
            if (pdf)
                Form3->SavePdfClick();
            else
                Form3->Button8Click();
        }
        // A missing file has size 0 too, so this checks in one go that the file exists and has
        // something in it.
        QVERIFY(QFileInfo(dir.filePath(written)).size() > 0);
        QVERIFY(notification(Form3));
        // Only the file name is spoken, not the folder, which would be long to listen to.
        QCOMPARE(notification(Form3)->text(QAccessible::Name),
                 QStringLiteral("Výsledky uloženy do souboru ") + written + QStringLiteral("."));

        // A save that fails says so in its error box, and confirms nothing.
        Form3->Button7Click();
        {
            // The folder in this path is not there, so the file cannot be created. The log was
            // cleared just before to leave a known message in the notice, and the check further
            // down wants that message unchanged.
            test::SaveAnswer answer(dir.filePath(QStringLiteral("chybí/") + chosen));
            runHandler([&] {
                if (pdf)
                    Form3->SavePdfClick();
                else
                    Form3->Button8Click();
            });
        }
        QCOMPARE(session->boxes->errors().size(), 1);
        QCOMPARE(notification(Form3)->text(QAccessible::Name), QStringLiteral("Výsledky smazány."));
    }

    void aSaveIsConfirmedWhenTheWindowIsActiveAgain()
    {
        // A screen reader passes over a notification of a window that is
        // not active: right after the save dialog, another window still is.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Form3->vysledek(QStringLiteral("první"));
        // A plain second window that takes the activation away while Form3 stays open behind it.
        QWidget elsewhere;
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QVERIFY(!Form3->isActiveWindow());
        {
            test::SaveAnswer answer(dir.filePath(QStringLiteral("výsledky.txt")));
            Form3->Button8Click();
        }
        // The file is saved by now, but the message is held back until the window is active.
        QVERIFY(!notification(Form3));
        QApplication::setActiveWindow(Form3);
        QVERIFY(QTest::qWaitForWindowActive(Form3));
        QVERIFY(notification(Form3));
        QCOMPARE(notification(Form3)->text(QAccessible::Name),
                 QStringLiteral("Výsledky uloženy do souboru výsledky.txt."));
        // Said once: activating the window again does not repeat it.
        NotificationsHeard notices(notification(Form3));
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        Form3->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form3));
        QCOMPARE(notices.heard, QStringList());
    }

    // The numbers stand for the button that has the focus, 7 or 1, and 0 for the name field.
    void ctrlZUndoesTheLogsLastChangeFromAnywhere_data()
    {
        QTest::addColumn<int>("from");
        QTest::newRow("the clear button") << 7;
        QTest::newRow("a launcher") << 1;
        QTest::newRow("the empty name field") << 0;
    }
    void ctrlZUndoesTheLogsLastChangeFromAnywhere()
    {
        QFETCH(int, from);
        Form3->vysledek(QStringLiteral("první"));
        Form3->vysledek(QStringLiteral("druhý"));
        Form3->Button7Click();
        QCOMPARE(Form3->Memo1->Count(), 0);
        // The casts give the three branches one type; the buttons and the field are of different
        // classes, and the conditional needs a common one.
        QWidget *focus = from == 7 ? static_cast<QWidget *>(Form3->Button7)
                         : from == 1 ? static_cast<QWidget *>(Form3->Button1)
                                     : static_cast<QWidget *>(Form3->obec);
        focus->setFocus();
        // The name field is empty and has no typing of its own to take back, so even from there
        // the shortcut reaches the log.
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Form3->Memo1->Lines(), (QStringList{QStringLiteral("první"), QStringLiteral("druhý")}));
    }

    // The counterpart of the empty field above: once something has been typed, Ctrl+Z there
    // belongs to the field, even though the log changed later than the text did.
    void theNameFieldKeepsItsOwnUndo()
    {
        QTest::keyClicks(Form3->obec, QStringLiteral("Ves"));
        Form3->vysledek(QStringLiteral("první"));
        QTest::keyClick(Form3->obec, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Form3->obec->text(), QString());
        // The log is untouched, and its line keeps the name that stood in the field when the line
        // was added.
        QCOMPARE(Form3->Memo1->Lines(), QStringList{QStringLiteral("Ves: první")});
    }

    // Windows of one module share a section: 1 with 2, 4 with 8, and 6 with 9.
    void methodWindowSectionFollowsTheWindow_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("heading");
        QTest::newRow("Form1") << 1 << QStringLiteral("Výpočet množství BRKO");
        QTest::newRow("Form2") << 2 << QStringLiteral("Výpočet množství BRKO");
        // The version is joined to the text by the compiler, so the macro has to be a string
        // literal.
        QTest::newRow("Form3") << 3 << QStringLiteral("Kelvora, verze " KELVORA_VERSION);
        QTest::newRow("Form4") << 4 << QStringLiteral("Výpočet množství BRO");
        QTest::newRow("Form5") << 5 << QStringLiteral("Návrh systému sběru biomasy");
        QTest::newRow("Form6") << 6 << QStringLiteral("Výpočet počtu nádob");
        QTest::newRow("Form7") << 7 << QStringLiteral("Výpočet ekonomické rozvahy");
        QTest::newRow("Form8") << 8 << QStringLiteral("Výpočet množství BRO");
        QTest::newRow("Form9") << 9 << QStringLiteral("Výpočet počtu nádob");
    }
    void methodWindowSectionFollowsTheWindow()
    {
        QFETCH(int, window);
        QFETCH(QString, heading);
        TForm *forms[] = {nullptr, Form1, Form2, Form3, Form4, Form5, Form6, Form7, Form8, Form9};
        TForm *form = forms[window];
        // The main window is already up from init(); for the others it is hidden first, so that
        // the window under test is the active one.
        if (form != Form3) {
            Form3->Hide();
            showActive(form);
        }
        // What is seen in the modal window is kept here and compared after it has closed. A failed
        // check inside the callback would return from the callback alone and leave the window
        // open. The starting values all fail, so a window that does not come up is noticed.
        QString caretAt;
        bool readOnly = false;
        bool fits = false;
        bool closeInView = false;
        QAccessible::Role spokenRole = QAccessible::NoRole;
        bool spokenReadOnly = false;
        QString spokenLine;
        // Set up before F1 is pressed, because that key press does not return until the window is
        // closed. For the same reason the locals captured by reference are still there when this
        // runs.
        runWhenModalIsUp([&](QWidget *modal) {
            auto *browser = modal->findChild<QTextBrowser *>();
            auto *close = modal->findChild<QPushButton *>();
            if (browser) {
                caretAt = browser->textCursor().block().text();
                // Read-only is not enough: without selection by keyboard the text would have no
                // caret to move through it.
                readOnly = browser->isReadOnly()
                           && (browser->textInteractionFlags() & Qt::TextSelectableByKeyboard);
                // A screen reader reads it as a text, from the line of the
                // caret (the role of a label would have it read nothing).
                QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(browser);
                if (iface && iface->textInterface()) {
                    spokenRole = iface->role();
                    spokenReadOnly = iface->state().readOnly && iface->state().multiLine;
                    int start = 0;
                    int end = 0;
                    // The line is asked for at the caret, where a reader begins. Trimming removes
                    // a line break that may come with it, so the heading can be compared exactly.
                    spokenLine = iface->textInterface()
                                     ->textAtOffset(iface->textInterface()->cursorPosition(),
                                                    QAccessible::LineBoundary, &start, &end)
                                     .trimmed();
                }
            }
            const QRect available = modal->screen()->availableGeometry();
            // The frame is measured, title bar included, against the part of the screen that
            // panels leave free.
            fits = available.contains(modal->frameGeometry());
            // The button's rectangle is moved into the window's coordinates and must lie wholly
            // inside, since a button pushed below the edge would still count as visible.
            closeInView = close && close->text() == QStringLiteral("Zavřít") && close->isVisible()
                          && modal->rect().contains(QRect(close->mapTo(modal, QPoint()), close->size()));
            // Closes the window. Without this the F1 press below would not return.
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        // Sent to the field that has the focus, as a real key would be, or to the window itself if
        // none has it.
        QTest::keyClick(form->focusWidget() ? form->focusWidget() : form, Qt::Key_F1);
        QCOMPARE(caretAt, heading);
        QVERIFY(readOnly);
        QCOMPARE(spokenRole, QAccessible::EditableText);
        QVERIFY(spokenReadOnly);
        QCOMPARE(spokenLine, heading);
        QVERIFY(fits);
        QVERIFY(closeInView);
    }
};

// Makes the main function, which creates the application and runs the private slots as tests. The
// moc file is included after it because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
