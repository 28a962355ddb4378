// Every window of both programs on screens of given sizes and scales: the
// outer frame inside the screen's available area, every control in view or
// scrolled into it, and the designed size kept wherever it fits. A screen
// is fixed for the life of a process, so the test runs itself once per
// screen on the offscreen platform configured for it.
#include "testsupport.h"

#include "advisor/form5.h"
#include "batch/window/batchwindow.h"
#include "batch/window/filechooser.h"
#include "files/processend.h"
#include "brko/form1.h"
#include "brko/form2.h"
#include "bro/form4.h"
#include "bro/form8.h"
#include "containers/form6.h"
#include "containers/form9.h"
#include "economy/form7.h"
#include "method/methoddocument.h"
#include "shell/form3.h"
#include "shell/windowset.h"
#include "toolkit/dialogs.h"
#include "toolkit/methodview.h"
#include "toolkit/placement.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QScrollBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QSysInfo>
#include <QTest>
#include <cstdio>
#include <cstring>

using namespace kel;

namespace {

const char *const childFlag = "--windows-on-this-screen";

// ------------------------------------------------------------------ child

QStringList failures;

void fail(const QString &what) { failures << what; }

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Lets the window system frame a window and the placement follow it.
void settle(QWidget *window)
{
    if (!QTest::qWaitForWindowExposed(window))
        fail(window->windowTitle() + QStringLiteral(": never shown"));
    QTest::qWait(150);
}

bool insideScrolledView(const QWidget *control, const QWidget *window)
{
    // Rows of a table, items of a list and the like lie in a view of their
    // own, which scrolls them itself.
    for (const QWidget *w = control->parentWidget(); w && w != window; w = w->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(w))
            return true;
    return false;
}

// The frame inside the available area, and every control in view: at once,
// or (in a window that scrolls its controls) once scrolled to.
void checkWindow(QWidget *window, const QString &name)
{
    const QRect available = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (!available.contains(frame))
        fail(QStringLiteral("%1: frame %2 is not inside the available area %3").arg(name, text(frame), text(available)));
    auto *scroller = window->findChild<ContentScroller *>(QString(), Qt::FindDirectChildrenOnly);
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (QWidget *control : all) {
        if (control->isWindow() || control->window() != window || !control->isVisibleTo(window)
            || control->size().isEmpty() || insideScrolledView(control, window) || qobject_cast<QScrollBar *>(control))
            continue;
        QRect view = window->rect();
        if (scroller) {
            scroller->ensureVisible(control);
            view = scroller->viewport();
        }
        // A control is seen only where every widget it lies in is.
        for (const QWidget *w = control->parentWidget(); w && w != window; w = w->parentWidget())
            view &= QRect(w->mapTo(window, QPoint()), w->size());
        const QRect rect(control->mapTo(window, QPoint()), control->size());
        if (!view.contains(rect)) {
            QString id = control->objectName();
            if (id.isEmpty())
                id = control->accessibleName();
            if (id.isEmpty())
                id = control->property("text").toString();
            fail(QStringLiteral("%1: %2 \"%3\" at %4 lies outside the view %5 of the client area %6")
                     .arg(name, QString::fromLatin1(control->metaObject()->className()), id, text(rect), text(view),
                          text(window->rect())));
        }
    }
}

// Checks the modal window that opens next, once it has settled, then
// closes it as given.
void checkNextModal(const QString &name, const std::function<void(QWidget *)> &dismiss)
{
    QTimer::singleShot(0, [name, dismiss] {
        QWidget *modal = nullptr;
        for (int waited = 0; !modal && waited < 5000; waited += 20) {
            QTest::qWait(20);
            modal = QApplication::activeModalWidget();
        }
        if (!modal) {
            fail(name + QStringLiteral(": never opened"));
            return;
        }
        settle(modal);
        checkWindow(modal, name);
        dismiss(modal);
    });
}

// The nine windows with their designed outer sizes.
struct Designed {
    TForm *form;
    const char *name;
    QSize size;
};


// Whether file dialogs are the system's own (Windows), which no widget of
// ours can be found in, nor closed.
bool systemFileDialogs() { return QSysInfo::kernelType() == QStringLiteral("winnt"); }

void checkDesktopWindows()
{
    WindowSet set;
    // The fields that only some choices show are shown, and the longest
    // advice is given, so that every control takes the room it can need.
    Form6->CheckBox1->click();
    Form6->CheckBox2->click();
    Form6->ComboBox1->setItemIndex(Form6->ComboBox1->findText(QStringLiteral("Vlastní objem")));
    Form6->ComboBox1Change();
    Form9->ComboBox1->setItemIndex(Form9->ComboBox1->findText(QStringLiteral("Vlastní hodnota")));
    Form9->ComboBox1Change();
    Form5->ComboBox1->setItemIndex(Form5->ComboBox1->findText(QStringLiteral("BRO z obce")));
    Form5->ComboBox1Change();
    const Designed forms[] = {
        {Form3, "Form3", {761, 428}}, {Form2, "Form2", {705, 266}}, {Form1, "Form1", {467, 238}},
        {Form4, "Form4", {624, 312}}, {Form5, "Form5", {554, 375}}, {Form6, "Form6", {486, 400}},
        {Form7, "Form7", {482, 374}}, {Form8, "Form8", {607, 341}}, {Form9, "Form9", {486, 410}},
    };
    for (const Designed &d : forms) {
        d.form->Show();
        settle(d.form);
        const QString name = QString::fromLatin1(d.name);
        checkWindow(d.form, name);
        const QSize available = d.form->screen()->availableGeometry().size();
        const QSize frame = d.form->frameGeometry().size();
        // Where the designed frame fits, it is kept, and nothing scrolls.
        if (d.size.width() <= available.width() && frame.width() != d.size.width())
            fail(QStringLiteral("%1: %2 wide, designed %3").arg(name).arg(frame.width()).arg(d.size.width()));
        if (d.size.height() <= available.height() && frame.height() != d.size.height())
            fail(QStringLiteral("%1: %2 high, designed %3").arg(name).arg(frame.height()).arg(d.size.height()));
        const bool fits = d.size.width() <= available.width() && d.size.height() <= available.height();
        for (QScrollBar *bar : d.form->findChildren<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly))
            if (fits && bar->isVisible())
                fail(QStringLiteral("%1: a scroll bar at the designed size").arg(name));
        d.form->Hide();
    }

    Form3->Show();
    settle(Form3);
    {
        MethodWindow method(Form3, methodDocument(u','), QString());
        method.show();
        settle(&method);
        checkWindow(&method, QStringLiteral("the method window"));
    }

    // A message box and an error box with a text longer than any screen.
    const BoxHandler previous = setBoxHandler({});
    QString longText;
    for (int i = 0; i < 400; ++i)
        longText += QStringLiteral("Řádek %1 dlouhého hlášení o chybě v souboru. ").arg(i);
    checkNextModal(QStringLiteral("the message box"), [](QWidget *box) { box->close(); });
    showMessage(QStringLiteral("Ekonomická rozvaha je: 45000 a byla uložena do výsledků."));
    checkNextModal(QStringLiteral("the error box"), [](QWidget *box) { box->close(); });
    showError(longText);
    setBoxHandler(previous);
    // The save dialog of the results log: Qt's own; Windows shows its own
    // dialog, which the system places and no widget of ours can close.
    if (!systemFileDialogs()) {
        checkNextModal(QStringLiteral("the save dialog"), [](QWidget *dialog) { dialog->close(); });
        Form3->SaveDialog1->Execute();
    }
    Form3->Hide();
}

void checkBatchWindow(const QString &table)
{
    // A box nobody answers would keep the child from ending: one that
    // comes unasked is a finding.
    const BoxHandler previous = setBoxHandler([](BoxKind, const QString &message) {
        fail(QStringLiteral("the batch window: an unexpected box: %1").arg(message));
    });
    batch::BatchWindow window;
    window.show();
    settle(&window);
    window.openTable(table);
    for (int waited = 0; window.isLoading() && waited < 20000; waited += 50)
        QTest::qWait(50);
    if (window.isLoading())
        fail(QStringLiteral("the table did not load"));
    settle(&window);
    checkWindow(&window, QStringLiteral("the batch window"));
    const QSize available = window.screen()->availableGeometry().size();
    if (available.width() >= 1102 + 20 && available.height() >= 745 + 20 && window.size() != QSize(1100, 720))
        fail(QStringLiteral("the batch window: client %1x%2 where 1100x720 fits")
                 .arg(window.width())
                 .arg(window.height()));
    auto *tabs = window.findChild<QTabWidget *>();
    for (int i = 0; tabs && i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QTest::qWait(50);
        checkWindow(&window, QStringLiteral("the batch window, tab %1").arg(i));
    }
    if (tabs)
        tabs->setCurrentIndex(0);

    // Its file dialog, and its question before unsaved edits are dropped.
    if (!systemFileDialogs()) {
        checkNextModal(QStringLiteral("the batch window's file dialog"), [](QWidget *dialog) { dialog->close(); });
        batch::chooseFile(&window, batch::FileAction::Open, QStringLiteral("Otevřít tabulku"),
                          QStringLiteral("Tabulky obcí (*.xlsx *.csv)"));
    }
    QAbstractItemModel *model = window.model();
    model->setData(model->index(0, 3), QStringLiteral("1234"));
    checkNextModal(QStringLiteral("the question on unsaved edits"), [](QWidget *box) {
        for (QPushButton *button : box->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Zrušit"))
                button->click();
    });
    window.close();
    if (!window.isVisible())
        fail(QStringLiteral("the batch window closed although the question was cancelled"));
    batch::setUnsavedQuestion([](const QString &) { return batch::UnsavedAnswer::Discard; });
    setBoxHandler(previous);
}

int runChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype flag = arguments.indexOf(QString::fromLatin1(childFlag));
    checkDesktopWindows();
    checkBatchWindow(arguments.value(flag + 1));
    const QScreen *screen = QGuiApplication::primaryScreen();
    std::printf("screen %s available %s scale %g\n", qPrintable(text(screen->geometry())),
                qPrintable(text(screen->availableGeometry())), screen->devicePixelRatio());
    for (const QString &f : failures)
        std::printf("FAIL %s\n", qPrintable(f));
    return failures.isEmpty() ? 0 : 1;
}

} // namespace

class TestScreenFit : public QObject {
    Q_OBJECT

private slots:
    // Frames for a window of its own layout, its client area designed at
    // 1100 x 720. The margins are a window manager's caption and borders at
    // the scale of the row.
    void aWindowOfItsOwnLayoutIsCentredAndCutToTheRoom_data()
    {
        QTest::addColumn<QMargins>("margins");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("frame");
        const QMargins plain(1, 20, 1, 5);
        QTest::newRow("1920x1080: designed size, centred")
            << plain << QRect(0, 0, 1920, 1080) << QRect(409, 167, 1102, 745);
        QTest::newRow("1920x1080 at 2x: the whole area")
            << QMargins(1, 10, 1, 3) << QRect(0, 0, 960, 540) << QRect(0, 0, 960, 540);
        QTest::newRow("1366x768, panel at the bottom: 4 px lower")
            << plain << QRect(0, 0, 1366, 741) << QRect(132, 0, 1102, 741);
        QTest::newRow("1366x768, panel at the top")
            << plain << QRect(0, 27, 1366, 741) << QRect(132, 27, 1102, 741);
        QTest::newRow("1366x768, nothing else on it: fits")
            << plain << QRect(0, 0, 1366, 768) << QRect(132, 11, 1102, 745);
        QTest::newRow("second screen, right of the first")
            << plain << QRect(1920, 0, 1366, 768) << QRect(2052, 11, 1102, 745);
    }
    void aWindowOfItsOwnLayoutIsCentredAndCutToTheRoom()
    {
        QFETCH(QMargins, margins);
        QFETCH(QRect, available);
        QFETCH(QRect, frame);
        QCOMPARE(centredFrame(QSize(1100, 720), margins, available), frame);
    }

    // A window of fixed layout smaller than its controls: bars appear, Tab
    // brings each control into view, and grown again the window shows its
    // controls where they were designed, without bars.
    void controlsOfASmallWindowScrollIntoView()
    {
        QWidget window;
        window.resize(300, 200);
        auto *first = new QLineEdit(&window);
        first->setGeometry(10, 10, 100, 20);
        auto *far = new QLineEdit(&window);
        far->setGeometry(400, 300, 100, 20);
        ContentScroller scroller(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QList<QScrollBar *> bars = window.findChildren<QScrollBar *>();
        QCOMPARE(bars.size(), 2);
        for (QScrollBar *bar : bars)
            QVERIFY(bar->isVisible());
        const QRect view = scroller.viewport();
        QVERIFY(view.width() < 300 && view.height() < 200);
        QVERIFY(!view.contains(far->geometry()));

        first->setFocus();
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), far);
        QVERIFY2(view.contains(far->geometry()), qPrintable(text(far->geometry())));
        QCOMPARE(far->geometry().bottomRight() + scroller.offset(), QPoint(499, 319));

        QTest::keyClick(far, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), first);
        QVERIFY2(view.contains(first->geometry()), qPrintable(text(first->geometry())));
        QCOMPARE(first->geometry().topLeft() + scroller.offset(), QPoint(10, 10));

        QTest::keyClick(first, Qt::Key_Tab);
        window.resize(600, 400);
        QTRY_COMPARE(far->geometry(), QRect(400, 300, 100, 20));
        QCOMPARE(first->geometry(), QRect(10, 10, 100, 20));
        for (QScrollBar *bar : bars)
            QVERIFY(!bar->isVisible());
        QCOMPARE(scroller.viewport(), QRect(0, 0, 600, 400));
    }

    // A control shown later (a field that a choice brings up) is taken into
    // account: the bars come when it needs them.
    void aControlShownLaterGetsItsRoom()
    {
        QWidget window;
        window.resize(300, 200);
        auto *later = new QLineEdit(&window);
        later->setGeometry(100, 250, 100, 20);
        later->hide();
        ContentScroller scroller(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(scroller.viewport(), QRect(0, 0, 300, 200));
        later->show();
        QVERIFY(scroller.viewport().height() == 200 && scroller.viewport().width() < 300);
        scroller.ensureVisible(later);
        QVERIFY(scroller.viewport().contains(later->geometry()));
    }

    // Each row a screen: its physical size and its scale, as a desktop sets
    // it (the logical dots per inch over 96).
    void everyWindowOpensInsideTheScreen_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("scale");
        for (const QSize &screen : {QSize(1366, 768), QSize(1920, 1080)})
            for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0})
                QTest::addRow("%dx%d at %gx", screen.width(), screen.height(), scale)
                    << screen.width() << screen.height() << scale;
        QTest::newRow("1600x900 at 1.5x") << 1600 << 900 << 1.5;
        QTest::newRow("2560x1440 at 2x") << 2560 << 1440 << 2.0;
        QTest::newRow("3840x2160 at 2x") << 3840 << 2160 << 2.0;
    }
    void everyWindowOpensInsideTheScreen()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, scale);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QJsonObject screen{{QStringLiteral("name"), QStringLiteral("screen")},
                                 {QStringLiteral("x"), 0},
                                 {QStringLiteral("y"), 0},
                                 {QStringLiteral("width"), width},
                                 {QStringLiteral("height"), height},
                                 {QStringLiteral("logicalDpi"), qRound(96 * scale)},
                                 {QStringLiteral("logicalBaseDpi"), 96},
                                 {QStringLiteral("dpr"), 1.0}};
        QFile config(dir.filePath(QStringLiteral("screen.json")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QJsonDocument(QJsonObject{{QStringLiteral("screens"), QJsonArray{screen}}}).toJson());
        config.close();

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Named from the child's own folder: the platform's arguments are
        // separated by colons, which a Windows path holds after its drive.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=screen.json"));
        child.setWorkingDirectory(dir.path());
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The table by a full path of this process: the child works in a
        // folder that may be on another drive.
        const QString table = QFileInfo(QStringLiteral(KELVORA_BATCH_FIXTURES "/obce.csv")).absoluteFilePath();
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(childFlag), table});
        QVERIFY(child.waitForFinished(100000));
        // What the child found, without the platform's notes on what it
        // cannot do offscreen.
        QStringList lines = QString::fromLocal8Bit(child.readAll()).split(u'\n');
        lines.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("This plugin does not")); });
        const QString output = lines.join(u'\n');
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
        // The screen the child saw is the one asked for.
        const QString seen = QStringLiteral("screen 0,0 %1x%2")
                                 .arg(qRound(width / scale))
                                 .arg(qRound(height / scale));
        QVERIFY2(output.contains(seen), qPrintable(output));
    }
};

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], childFlag) == 0)
            return endProcess(runChild(argc, argv));
    int code = 0;
    {
        QApplication app(argc, argv);
        TestScreenFit test;
        code = QTest::qExec(&test, argc, argv);
    }
    return endProcess(code);
}

#include "tst_screenfit.moc"
