// Focus and keys in a window of the toolkit: where the focus stands when a
// window opens, what Enter presses, where the focus goes after an error box,
// what the keypad's decimal key types, and how well the focus frame shows.
#include "testsupport.h"

#include "common/numbers.h"
#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"

#include <QApplication>
#include <QImage>
#include <QTest>

using namespace kel;

namespace {

// A window like the module windows: its buttons lead the tab order, then a
// hidden field, two fields, a list and a check box.
class SampleForm : public TForm {
public:
    // The buttons come first in the tab order on purpose, so a window that simply focused its
    // first stop would fail the opening tests. The starting texts "0", "0" and "12" all convert,
    // so a click on the forward button succeeds until a test changes them.
    SampleForm() : TForm(QStringLiteral("Vzor"), 100, 100, 400, 300)
    {
        forward = new TButton(this, 10, 250, 75, 25, QStringLiteral("Počítat"));
        back = new TButton(this, 100, 250, 75, 25, QStringLiteral("Zpět"));
        hiddenField = new TEdit(this, 10, 10, 100, 21, QStringLiteral("0"));
        hiddenField->hide();
        first = new TEdit(this, 10, 40, 100, 21, QStringLiteral("0"));
        second = new TEdit(this, 10, 70, 100, 21, QStringLiteral("0"));
        list = new TComboBox(this, 10, 100, 100, 21, {QStringLiteral("12"), QStringLiteral("18")}, 0);
        tick = new TCheckBox(this, 10, 130, 100, 17, QStringLiteral("Volba"));
        tabOrder({forward, back, hiddenField, first, second, list, tick});
        setForwardButton(forward);
        // The data rows name their control by these strings, and the tests look it up with
        // findChild(). A control left out here cannot be found that way.
        for (QWidget *w : std::initializer_list<QWidget *>{forward, back, first, second, list, tick})
            w->setObjectName(QString::fromLatin1(w == forward ? "forward" : w == back ? "back" : w == first ? "first"
                                                 : w == second ? "second" : w == list ? "list" : "tick"));
        forward->onClick(this, &SampleForm::forwardClick);
        back->onClick(this, &SampleForm::backClick);
    }

    void forwardClick()
    {
        // Counted before the conversions, so a click whose handler then fails still counts.
        ++forwardClicks;
        // Read and converted one after the other, as the windows do.
        strToFloat(first->Text());
        // A failure in the first conversion leaves the handler, so this field is not read when the
        // first one is bad.
        strToFloat(second->Text());
        // With no item chosen the index is -1 and Item() gives an empty string, which fails to
        // convert.
        strToFloat(list->Item(list->ItemIndex()));
        // Reached when all three texts have converted, so this failure belongs to no field.
        if (first->Text() == QStringLiteral("7"))
            throw Failure(failure_text::divisionByZero);
    }
    void backClick() { ++backClicks; }

    TButton *forward;
    TButton *back;
    TEdit *hiddenField;
    TEdit *first;
    TEdit *second;
    TComboBox *list;
    TCheckBox *tick;
    int forwardClicks = 0;
    int backClicks = 0;
};

// Waits for the window to become active, because QApplication::focusWidget() reports a widget of
// the active window and the focus checks depend on it.
void showAndActivate(TForm *form)
{
    form->Show();
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
}

// The edit line that holds a control's text: the inner one of a list, the field itself for an edit
// field, and null for a button or a check box.
QLineEdit *editOf(QWidget *w)
{
    if (auto *list = qobject_cast<QComboBox *>(w))
        return list->lineEdit();
    return qobject_cast<QLineEdit *>(w);
}

// The largest contrast between the same pixel of the two pictures along the
// left edge and the top edge of a control, where its frame is drawn.
double frameContrast(const QImage &unfocused, const QImage &focused)
{
    // Equal colours have a ratio of 1, so this is the floor when no pixel changes.
    double best = 1;
    const int midY = unfocused.height() / 2;
    const int midX = unfocused.width() / 2;
    // Looks at the outer four pixels, inwards from the left on the middle row and from the top on
    // the middle column. The frame may lie at any of these depths, as the largest ratio wins.
    for (int d = 0; d < 4; ++d) {
        best = std::max(best, contrastRatio(unfocused.pixelColor(d, midY), focused.pixelColor(d, midY)));
        best = std::max(best, contrastRatio(unfocused.pixelColor(midX, d), focused.pixelColor(midX, d)));
    }
    return best;
}

} // namespace

class TestFocus : public QObject {
    Q_OBJECT
    std::unique_ptr<SampleForm> form;
    std::unique_ptr<test::BoxRecorder> boxes;
    // One watchdog serves the whole test object, while init() makes a new form and box recorder
    // for each test.
    test::Watchdog watchdog;

private slots:
    void init()
    {
        // The separator is shared by the whole program and one keypad row sets it to a point.
        // Without this line that would carry over, and "12.5" would no longer be refused in the
        // error box tests.
        setDecimalSeparator(u',');
        form = std::make_unique<SampleForm>();
        boxes = std::make_unique<test::BoxRecorder>();
    }
    void cleanup()
    {
        // Released in the reverse order of init(), so the recorder does not outlive the form it
        // was made after.
        boxes.reset();
        form.reset();
    }

    void opensOnTheFirstInputFieldWithItsTextSelected()
    {
        showAndActivate(form.get());
        // Not on the buttons that lead the tab order, nor on the hidden field.
        QCOMPARE(QApplication::focusWidget(), form->first);
        QCOMPARE(form->first->selectedText(), QStringLiteral("0"));
        // The tab order itself is unchanged: the buttons follow the last stop.
        form->tick->setFocus();
        // The check box is the last stop, so Tab wraps round to the forward button at the head of
        // the order.
        QTest::keyClick(form->tick, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->forward);
    }

    void reopensInTheFieldLeftFocusedElseOnTheFirst()
    {
        showAndActivate(form.get());
        form->second->setFocus();
        form->Hide();
        showAndActivate(form.get());
        QCOMPARE(QApplication::focusWidget(), form->second);
        QCOMPARE(form->second->selectedText(), QStringLiteral("0"));

        // A button does not count as a field left focused, so the next showing falls back to the
        // first field rather than to this button.
        form->back->setFocus();
        form->Hide();
        showAndActivate(form.get());
        QCOMPARE(QApplication::focusWidget(), form->first);
    }

    void enterInAFieldPressesTheForwardButton_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("edit field, Return") << "first" << int(Qt::Key_Return) << int(Qt::NoModifier);
        // The keypad's Enter has a key code of its own and carries the keypad modifier, so it
        // needs a row apart from Return.
        QTest::newRow("edit field, keypad Enter") << "second" << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("list") << "list" << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("check box") << "tick" << int(Qt::Key_Return) << int(Qt::NoModifier);
    }
    void enterInAFieldPressesTheForwardButton()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        showAndActivate(form.get());
        QWidget *target = form->findChild<QWidget *>(field);
        target->setFocus();
        // Sent to the widget that really holds the focus, as a user's key would be, and not to the
        // target by name.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form->forwardClicks, 1);
        QCOMPARE(form->backClicks, 0);
        // The starting texts convert, so the handler runs to its end and no error box appears.
        QVERIFY(boxes->boxes().empty());
    }

    void enterOnAButtonPressesThatButtonAndShiftEnterNothing()
    {
        showAndActivate(form.get());
        form->back->setFocus();
        // Return on a focused button belongs to that button, even though the window has a forward
        // button set.
        QTest::keyClick(form->back, Qt::Key_Return);
        QCOMPARE(form->backClicks, 1);
        QCOMPARE(form->forwardClicks, 0);
        // A modified Enter is not the window's.
        form->first->setFocus();
        QTest::keyClick(form->first, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(form->forwardClicks, 0);
    }

    void enterDoesNothingWithoutAForwardButton()
    {
        form->setForwardButton(nullptr);
        showAndActivate(form.get());
        QTest::keyClick(form->first, Qt::Key_Return);
        // Both counters can only grow, so a sum of zero means that neither button was pressed.
        QCOMPARE(form->forwardClicks + form->backClicks, 0);
    }

    // After the error box of a conversion, the field whose text failed has
    // the focus with its text selected; other failures leave the focus.
    void errorBoxReturnsFocusToTheFailingField_data()
    {
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<QString>("secondText");
        QTest::addColumn<int>("listIndex");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("error");
        // The separator is a comma here, so "1" converts and "12.5" is the text that fails.
        QTest::newRow("second field") << "1" << "12.5" << 0 << "second"
                                      << "'12.5' is not a valid floating point value.";
        // Both fields hold the failing text, but the first is read first. Focus must follow the
        // field that was read, so a search for the text that ended on the second field would fail
        // this row.
        QTest::newRow("first field, same text in the second")
            << "abc" << "abc" << 0 << "first" << "'abc' is not a valid floating point value.";
        QTest::newRow("list with no item chosen") << "1" << "2" << -1 << "list"
                                                  << "'' is not a valid floating point value.";
        // The texts 7, 2 and 12 all convert; the handler then throws on the 7. No field is to
        // blame, so the focus stays on the button that was pressed.
        QTest::newRow("arithmetic failure") << "7" << "2" << 0 << "forward"
                                            << "Floating point division by zero.";
    }
    void errorBoxReturnsFocusToTheFailingField()
    {
        QFETCH(QString, firstText);
        QFETCH(QString, secondText);
        QFETCH(int, listIndex);
        QFETCH(QString, focused);
        QFETCH(QString, error);
        form->first->setText(firstText);
        form->second->setText(secondText);
        form->list->setItemIndex(listIndex);
        showAndActivate(form.get());
        // The focus starts on the button, so a move to a field can only come from the error
        // handling.
        form->forward->setFocus();
        // Space presses the focused button through the button's own key handling, apart from the
        // window's rule for Enter.
        QTest::keyClick(form->forward, Qt::Key_Space);
        QCOMPARE(boxes->errors(), QStringList{error});
        QWidget *expected = form->findChild<QWidget *>(focused);
        QCOMPARE(QApplication::focusWidget(), expected);
        // Skipped for the forward button, which has no edit line. For the list with no item both
        // sides are empty strings.
        if (QLineEdit *edit = editOf(expected))
            QCOMPARE(edit->selectedText(), edit->text());
    }

    void errorBoxLeavesTheFocusWhenTheFieldIsNotInView()
    {
        // A field of another window, read by this window's handler.
        SampleForm other;
        // This second window is never shown, so its field cannot take the focus although its text
        // is the one that fails.
        other.first->setText(QStringLiteral("x"));
        showAndActivate(form.get());
        form->back->setFocus();
        // The handler is run directly, without a click, so the focus is still on the back button
        // when the box comes up.
        runHandler([&] { strToFloat(other.first->Text()); });
        QCOMPARE(boxes->errors(), QStringList{QStringLiteral("'x' is not a valid floating point value.")});
        QCOMPARE(QApplication::focusWidget(), form->back);
    }

    void keypadDecimalTypesTheLocaleSeparator_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<bool>("numberField");
        QTest::addColumn<QString>("typed");
        QTest::newRow("comma locale, key gives a point") << QChar(u',') << int(Qt::Key_Period) << "." << true << "12,5";
        QTest::newRow("comma locale, key gives a comma") << QChar(u',') << int(Qt::Key_Comma) << "," << true << "12,5";
        QTest::newRow("point locale, key gives a comma") << QChar(u'.') << int(Qt::Key_Comma) << "," << true << "12.5";
        // The same key and locale as the first row, but the field is not marked as a number field,
        // so the point is typed as it came.
        QTest::newRow("text field keeps the key's own") << QChar(u',') << int(Qt::Key_Period) << "." << false
                                                        << "12.5";
    }
    void keypadDecimalTypesTheLocaleSeparator()
    {
        QFETCH(QChar, separator);
        QFETCH(int, key);
        QFETCH(QString, keyText);
        QFETCH(bool, numberField);
        QFETCH(QString, typed);
        setDecimalSeparator(separator);
        form->first->setNumberField(numberField);
        // Removes the starting "0", which would otherwise be part of the text compared at the end.
        form->first->clear();
        showAndActivate(form.get());
        QTest::keyClicks(form->first, QStringLiteral("12"));
        // Built by hand so that key code, text and keypad modifier are exactly those of the row.
        // With a decimal comma, "12", a keypad point and "5" give "12,5" in a number field.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeypadModifier, keyText);
        QApplication::sendEvent(form->first, &press);
        QTest::keyClick(form->first, Qt::Key_5, Qt::KeypadModifier);
        QCOMPARE(form->first->text(), typed);
    }

    void mainKeyboardPointStaysAPoint()
    {
        // Only the keypad's key changes: the number rules still refuse a
        // point typed on the main keyboard under a decimal comma.
        form->first->clear();
        showAndActivate(form.get());
        // These keys carry no keypad modifier, which is what sets this point apart from the
        // keypad's.
        QTest::keyClicks(form->first, QStringLiteral("12.5"));
        QCOMPARE(form->first->text(), QStringLiteral("12.5"));
    }

    void focusFrameStandsOutFromTheUnfocusedFrame_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("edit field") << "edit";
        QTest::newRow("list") << "list";
        QTest::newRow("log") << "log";
    }
    void focusFrameStandsOutFromTheUnfocusedFrame()
    {
        QFETCH(QString, control);
        // Added before the window is shown, so it appears with the window; Qt does not show a
        // child added to a visible parent by itself.
        auto *log = new TMemo(form.get(), 150, 40, 200, 100);
        QWidget *w = control == QLatin1String("edit") ? static_cast<QWidget *>(form->second)
                     : control == QLatin1String("list") ? static_cast<QWidget *>(form->list)
                                                        : static_cast<QWidget *>(log);
        showAndActivate(form.get());
        // Puts the focus elsewhere, so the first picture shows the control without its focus
        // frame.
        form->back->setFocus();
        const QImage unfocused = w->grab().toImage();
        w->setFocus();
        // Retries until the focus has arrived, since the second picture must show the focused
        // state.
        QTRY_VERIFY(w->hasFocus());
        const QImage focused = w->grab().toImage();
        const double contrast = frameContrast(unfocused, focused);
        // frameContrast() returns the largest ratio, so one changed pixel at 3:1 or more on either
        // edge is enough. On failure the ratio reached is printed.
        QVERIFY2(contrast >= 3.0, qPrintable(QString::number(contrast)));
    }

    void contrastRatioMatchesTheGuidelinesFigures()
    {
        // Figures of the WCAG definition: black on white 21:1, equal 1:1,
        // #777777 on white 4.48:1.
        QCOMPARE(qRound(contrastRatio(Qt::black, Qt::white) * 100), 2100);
        QCOMPARE(contrastRatio(QColor(0x30, 0x8c, 0xc6), QColor(0x30, 0x8c, 0xc6)), 1.0);
        // Compared as rounded hundredths, because the exact ratio is about 4.478 and the quoted
        // figure has two decimals.
        QCOMPARE(qRound(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white) * 100), 448);
    }
};

// Widgets need an application object, so it is declared first and is therefore destroyed after the
// test object. The value returned is zero when all tests pass and becomes the exit code.
int main(int argc, char **argv)
{
    // The program's own application object, which sets up the focus frame.
    TApplication app(argc, argv);
    TestFocus test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_focus.moc"
