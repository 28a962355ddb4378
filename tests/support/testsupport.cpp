/*
 * Drives widgets with synthetic keys and clicks, and stands in for the person who answers boxes
 * and save dialogs. BoxRecorder and SaveAnswer install callbacks that capture the object itself,
 * so their destructors take the callbacks out again. WindowSession joins a recorder with a fresh
 * WindowSet for tests of whole windows.
 */
#include "testsupport.h"

#include "common/numbers.h"
#include "platform.h"
#include "shell/printers.h"
#include "shell/windowset.h"
#include "toolkit/controls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace kel::test {

QByteArray prepareRuntimeDir() { return privateRuntimeDir(); }

BoxRecorder::BoxRecorder()
{
    // The box is stored before onBox runs, so the hook finds it in boxes() as well. The reference
    // the hook gets holds only until another box is added or the list is cleared.
    previous_ = setBoxHandler([this](BoxKind kind, const QString &text) {
        boxes_.push_back({kind, text});
        if (onBox)
            onBox(boxes_.back());
    });
}

BoxRecorder::~BoxRecorder() { setBoxHandler(std::move(previous_)); }

QStringList BoxRecorder::messages() const
{
    QStringList out;
    for (const auto &b : boxes_)
        if (b.kind == BoxKind::Message)
            out << b.text;
    return out;
}

QStringList BoxRecorder::errors() const
{
    QStringList out;
    for (const auto &b : boxes_)
        if (b.kind == BoxKind::Error)
            out << b.text;
    return out;
}

SaveAnswer::SaveAnswer(QString fileName) : answer_(std::move(fileName))
{
    // The answer is read at each call, so a later set() counts from the next dialog on.
    TSaveDialog::setChooser([this](QWidget *, const QString &initialName) {
        ++asked_;
        lastInitial_ = initialName;
        return answer_;
    });
}

// Leaves an empty chooser, not the one set before, so two SaveAnswer objects should not overlap.
SaveAnswer::~SaveAnswer() { TSaveDialog::setChooser({}); }

void typeKeys(QWidget *widget, const QString &text)
{
    // One key event per character as a keyboard sends it: a surrogate pair
    // is one character; control characters go as their text, which
    // QTest::keyClick refuses.
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString key(text.at(i));
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            key += text.at(++i);
        const QChar c = key.at(0);
        if (key.size() == 1 && c.unicode() >= 0x20 && c.unicode() < 0x7F) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            // "ž", for example, goes out as Key_unknown with its text, while a tab also carries
            // Key_Tab so that the widget can act on the key.
            Qt::Key code = Qt::Key_unknown;
            if (c == u'\t')
                code = Qt::Key_Tab;
            else if (c == u'\r' || c == u'\n')
                code = Qt::Key_Return;
            else if (c == u'\x1b')
                code = Qt::Key_Escape;
            QTest::sendKeyEvent(QTest::Press, widget, code, key, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, code, key, Qt::NoModifier);
        }
    }
}

void pickItem(QComboBox *list, int index)
{
    list->showPopup();
    QAbstractItemView *view = list->view();
    // On failure QTRY_VERIFY returns from this function, so no click is sent to a popup that never
    // opened.
    QTRY_VERIFY(view->isVisible());
    const QRect item = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    QTRY_VERIFY(!view->isVisible());
}

void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    // Typing nothing would leave the selected text in place, so an empty text becomes a press of
    // Delete.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        typeKeys(edit, text);
}

QList<QWidget *> tabCycle(QWidget *window)
{
    QList<QWidget *> out;
    QWidget *start = window->focusWidget();
    if (!start)
        return out;
    QWidget *current = start;
    // Ends when the focus is lost or back at the start, which is listed once; the cap of 100 ends
    // a walk that never returns there.
    do {
        out << current;
        QTest::keyClick(current, Qt::Key_Tab);
        current = window->focusWidget();
    } while (current && current != start && out.size() < 100);
    return out;
}

QList<QWidget *> visibleWindows()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out << w;
    return out;
}

WindowSession::WindowSession()
{
    setDecimalSeparator(u',');
    // The tests' own machines may have no printer: the print command goes to
    // its dialog (which a test answers) unless a test says otherwise.
    setPrinterCheck([] { return true; });
    windows_ = std::make_unique<WindowSet>();
    boxes = std::make_unique<BoxRecorder>();
}

WindowSession::~WindowSession()
{
    // The recorder goes first, although the order of the members alone would destroy windows_
    // before it. The printer check stays until the windows are gone.
    boxes.reset();
    windows_.reset();
    setPrinterCheck({});
}

QStringList visibleWindowTitles()
{
    QStringList out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out << w->windowTitle();
    return out;
}

} // namespace kel::test
