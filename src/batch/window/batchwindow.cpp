/*
 * Drives the batch window: four tabs (table, scenario summary, differences, chart) over one
 * BatchTableModel, with menus and a status bar. When the model reports changed problems,
 * refreshViews fills the summary before the chart, because the chart reads summaryData_. Loading,
 * saving, result files, reports and printing go through runJob, which uses one worker thread,
 * publishes counts that a timer polls, and returns to the window's thread in finishJob. A non-null
 * worker_ means busy, and the entry points that start jobs or change rows depend on it. The undo
 * stack's clean state drives the modified mark, which decides whether opening or closing asks
 * first.
 */
#include "batch/window/batchwindow.h"

#include "batch/engine/inputerror.h"
#include "batch/io/output.h"
#include "batch/help/batchhelp.h"
#include "batch/window/chart.h"
#include "batch/window/clipboardblock.h"
#include "batch/window/filechooser.h"
#include "batch/window/report.h"
#include "common/fpuguard.h"
#include "files/fileidentity.h"
#include "method/methoddocument.h"
#include "toolkit/announce.h"
#include "toolkit/dialogs.h"
#include "toolkit/methodview.h"
#include "toolkit/placement.h"

#include <QAccessible>
#include <QAction>
#include <QSignalBlocker>
#include <QSet>
#include <QLocale>
#include <QLineEdit>
#include <QFormLayout>
#include <QDialogButtonBox>
#include <QCheckBox>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWindow>
#include <climits>

namespace kel::batch {

namespace {

// Holds the handler in a function-local static, made on first use, and returns it by reference so
// that setReportDetailsHandler can assign to it. An empty handler makes editReportDetails show its
// dialog.
ReportDetailsHandler &reportDetailsHandler()
{
    static ReportDetailsHandler h;
    return h;
}

// Works like reportDetailsHandler: the reference is both read by askUnsaved and assigned by
// setUnsavedQuestion. While it is empty, the real message box is shown.
UnsavedQuestion &unsavedQuestion()
{
    static UnsavedQuestion q;
    return q;
}

// Turns the planner's choice into one of three answers. An installed question replaces the box
// entirely, so nothing modal opens then.
UnsavedAnswer askUnsaved(QWidget *owner, const QString &text)
{
    if (unsavedQuestion())
        return unsavedQuestion()(text);
    QMessageBox box(QMessageBox::Question, applicationTitle, text, QMessageBox::NoButton, owner);
    QPushButton *save = box.addButton(QStringLiteral("Uložit"), QMessageBox::AcceptRole);
    QPushButton *drop = box.addButton(QStringLiteral("Neukládat"), QMessageBox::DestructiveRole);
    QPushButton *stay = box.addButton(QStringLiteral("Zrušit"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    // Escape counts as "Zrušit", so leaving the box by the keyboard keeps the edits and stops
    // whatever was about to replace or close the table.
    box.setEscapeButton(stay);
    box.exec();
    if (box.clickedButton() == save)
        return UnsavedAnswer::Save;
    if (box.clickedButton() == drop)
        return UnsavedAnswer::Discard;
    // Anything other than the two explicit buttons ends here, so an unclear end of the box is
    // taken as the answer that loses nothing.
    return UnsavedAnswer::Cancel;
}

const QString tableFilter = QStringLiteral("Tabulky obcí (*.xlsx *.csv)");

// Return after typing into a cell goes down to the next row, as in a
// spreadsheet program; Tab goes to the right.
class DownOnReturn : public QStyledItemDelegate {
public:
    explicit DownOnReturn(QTableView *view) : QStyledItemDelegate(view), view_(view) {}

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Shift, Ctrl and Alt leave the key to the base delegate. The keypad modifier is not
            // in the mask, so Enter on the keypad moves down just as Return does.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
                // The commit has to come before the close: it hands the editor's text to the
                // model, and closing the editor first would drop what was typed. NoHint keeps the
                // view from choosing the next cell itself, since that is done just below.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                const QModelIndex now = view_->currentIndex();
                // On the last row the sibling is invalid, so the current cell stays where it is
                // and no row is added.
                const QModelIndex below = now.sibling(now.row() + 1, now.column());
                if (below.isValid())
                    view_->setCurrentIndex(below);
                // Returning true ends the key's handling here; passed on, the base class would
                // commit and close a second time.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    QTableView *view_;
};

// Keeps Qt's active window in step with the window system's focus. When a
// file dialog closes while its name field's completer list is still open,
// the focus comes back to this window with a popup up, and Qt passes over
// the activation: the keys still arrive, but no window counts as active,
// and a screen reader, which follows only the active window, goes silent
// for good. Once the focus has come back, this finishes the activation.
class ActivationKeeper : public QObject {
public:
    // The window is the parent, so the keeper lives as long as the window does and the
    // constructor's caller need not keep the pointer.
    explicit ActivationKeeper(QWidget *window) : QObject(window), window_(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The native window handle may not exist when the keeper is made, so the filter goes on it
        // at the first show that finds one. watching_ keeps later shows from installing it again.
        if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle()
            && !watching_) {
            window_->windowHandle()->installEventFilter(this);
            watching_ = true;
        } else if (watched == window_->windowHandle() && event->type() == QEvent::FocusIn) {
            // After Qt has handled the focus as far as it does.
            QMetaObject::invokeMethod(this, [this] { activate(); }, Qt::QueuedConnection);
        }
        // The filter only observes: returning false lets the window and its handle process their
        // events as usual.
        return false;
    }

private:
    void activate()
    {
        // Activation is forced in one situation: the window system's focus is on this window while
        // Qt has no active window, popup or modal dialog. If any of those exists, Qt's own state
        // is in order and taking the activation over would pull it away from that widget.
        if (QGuiApplication::focusWindow() != window_->windowHandle() || QApplication::activeWindow()
            || QApplication::activePopupWidget() || QApplication::activeModalWidget())
            return;
        QApplication::setActiveWindow(window_);
        // The bridge tells screen readers of an activation on this event.
        QAccessible::State active;
        active.active = true;
        QAccessibleStateChangeEvent changed(window_, active);
        QAccessible::updateAccessibility(&changed);
    }

    QWidget *window_;
    bool watching_ = false;
};

// A field with its label before it, which takes the label's Alt letter.
QHBoxLayout *labelledRow(QWidget *page, const QString &label, QWidget *field)
{
    auto *row = new QHBoxLayout;
    auto *title = new QLabel(label, page);
    title->setBuddy(field);
    row->addWidget(title);
    row->addWidget(field, 1);
    return row;
}

// Where a file of the table's goes by default: beside the table, named
// after it.
QString besideTheTable(const LoadedTable *table, const QString &suffix)
{
    if (!table)
        return {};
    const QFileInfo info(table->origin.path);
    return info.dir().filePath(info.completeBaseName() + suffix);
}

} // namespace

void setUnsavedQuestion(UnsavedQuestion question) { unsavedQuestion() = std::move(question); }
void setReportDetailsHandler(ReportDetailsHandler handler) { reportDetailsHandler() = std::move(handler); }

// Keeps the pointer without owning it, so the summary must outlive the model or be replaced by
// another call. The reset makes the views ask for the row count and cells again; it is needed even
// when the pointer is the same and only the contents behind it have changed, as in refreshSummary.
void DifferenceModel::setSummary(const Summary *summary)
{
    beginResetModel();
    summary_ = summary;
    endResetModel();
}

int DifferenceModel::rowCount(const QModelIndex &parent) const
{
    // The model is flat: a valid parent is a cell, and cells have no children. Without a summary
    // there are no rows, though columnCount still gives the titles.
    return parent.isValid() || !summary_ ? 0 : int(summary_->differences.size());
}

int DifferenceModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3 + figureCount;
}

// Columns 0 to 2 are the code, the name and the scenario; from column 3 on, column c shows figure
// c - 3. The alignment is answered before other roles are turned away, so the test for display and
// tooltip must stay below it.
QVariant DifferenceModel::data(const QModelIndex &index, int role) const
{
    if (!summary_ || !index.isValid())
        return {};
    const DifferenceRow &row = summary_->differences[std::size_t(index.row())];
    const int c = index.column();
    if (role == Qt::TextAlignmentRole && c >= 3)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (c < 3)
        return c == 0 ? row.code : c == 1 ? row.name : row.scenario;
    // A difference is optional. One that could not be formed gives an empty cell and an empty
    // tooltip, not a zero.
    const auto &d = row.differences[std::size_t(c - 3)];
    if (!d)
        return {};
    // Shown for reading down, with the printed digits in the tooltip.
    return role == Qt::DisplayRole ? groupedFigure(*d, figureUnit(c - 3), true) : floatToStr(*d, u',');
}

QVariant DifferenceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    // The titles are built once and shared by later calls, so nothing that depends on the summary
    // may go into them. The scenario title, which does, is put together on each request below.
    static const QStringList titles = [] {
        QStringList t{QStringLiteral("Kód obce"), QStringLiteral("Obec"), QStringLiteral("Scénář")};
        for (int f = 0; f < figureCount; ++f)
            t << figureTitle(f);
        return t;
    }();
    // The scenario's title names what its differences are taken against.
    if (section == 2 && summary_ && summary_->baselineFound)
        return QStringLiteral("Scénář (proti „%1“)").arg(summary_->baseline);
    // value() returns an empty string for a section past the end, so an odd request from a view
    // needs no range check.
    return titles.value(section);
}

BatchWindow::BatchWindow(QWidget *parent) : QMainWindow(parent)
{
    // Qt replaces the "[*]" with its modified mark when setWindowModified(true) is called; without
    // the placeholder the mark would have nowhere to appear.
    setWindowTitle(batchWindowTitle + QStringLiteral("[*]"));
    setAcceptDrops(true);
    fitToScreen(this, QSize(1100, 720));
    new ActivationKeeper(this);

    model_ = new BatchTableModel(this);
    undo_ = new QUndoStack(this);
    model_->setUndoStack(undo_);
    // The path of the modified mark: the stack's clean state changes, the model's setModified is
    // told, its modifiedChanged comes back, and the window's title follows. Undoing back to the
    // saved state therefore clears the mark by itself.
    connect(undo_, &QUndoStack::cleanChanged, model_, [this](bool clean) { model_->setModified(!clean); });
    connect(model_, &BatchTableModel::modifiedChanged, this, [this](bool m) { setWindowModified(m); });
    connect(model_, &BatchTableModel::problemsChanged, this, [this] { refreshViews(); });
    // A fixed cell is heard at once: the row's new status and the first
    // figure it changed, while the focus moves on down the column.
    connect(model_, &BatchTableModel::rowRecomputed, this, [this](int, const QString &said) { announce(this, said); });


    tabs_ = new QTabWidget(this);
    auto *tablePage = new QSplitter(Qt::Vertical, tabs_);
    // The table is first made as a child of the splitter and later moved into the upper pane, once
    // the search field that sits above it exists.
    table_ = new QTableView(tablePage);
    table_->setModel(model_);
    table_->setAccessibleName(QStringLiteral("Tabulka obcí"));
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setTabKeyNavigation(true);
    table_->setItemDelegate(new DownOnReturn(table_));
    // A click on a column's title sorts the rows by it, as one edit to undo.
    table_->horizontalHeader()->setSectionsClickable(true);
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Sorting rewrites the rows, so it is refused while a job may be reading them on the
        // worker thread.
        if (!model_->table() || worker_)
            return;
        // A first click on a column sorts upwards, a second on the same column downwards, a third
        // upwards again. Clicking another column starts upwards. The choice is remembered in
        // sortColumn_ and sortOrder_ and not read back from the header's indicator.
        const Qt::SortOrder order = sortColumn_ == column && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                              : Qt::AscendingOrder;
        sortColumn_ = column;
        sortOrder_ = order;
        model_->sort(column, order);
        table_->horizontalHeader()->setSortIndicatorShown(true);
        table_->horizontalHeader()->setSortIndicator(column, order);
        announce(this, QStringLiteral("Seřazeno podle sloupce %1 %2.")
                           .arg(model_->headerData(column, Qt::Horizontal).toString(),
                                order == Qt::AscendingOrder ? QStringLiteral("vzestupně") : QStringLiteral("sestupně")));
    });
    table_->horizontalHeader()->setDefaultSectionSize(120);
    table_->horizontalHeader()->setHighlightSections(true);
    // Column widths from the first rows only: measuring every row of a
    // country's table would take longer than computing it.
    table_->horizontalHeader()->setResizeContentsPrecision(50);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    // Fixed heights spare the view from measuring rows, which matters for the same reason as the
    // limited width measurement above; the default size set just before is then the height of the
    // rows.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    auto *lower = new QWidget(tablePage);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 4, 0, 0);
    problemsLabel_ = new QLabel(QStringLiteral("&Problémy"), lower);
    problems_ = new QListWidget(lower);
    problems_->setAccessibleName(QStringLiteral("Problémy"));
    // With uniform sizes the list measures one item and applies it to the rest, which keeps a long
    // list of problems quick to lay out.
    problems_->setUniformItemSizes(true);
    problemsLabel_->setBuddy(problems_);
    lowerLayout->addWidget(problemsLabel_);
    lowerLayout->addWidget(problems_);
    auto *upper = new QWidget(tablePage);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    find_ = new QLineEdit(upper);
    find_->setClearButtonEnabled(true);
    QHBoxLayout *findRow = labelledRow(upper, QStringLiteral("Hl&edat (kód nebo název obce):"), find_);
    connect(find_, &QLineEdit::returnPressed, this, [this] { findNext(); });
    upperLayout->addLayout(findRow);
    // Leaving the splitter for the upper pane has to happen before the panes are added below. The
    // two addWidget calls on the splitter then settle the order: upper pane at index 0, problems
    // at index 1, which the stretch factors of 3 and 1 rely on.
    table_->setParent(upper);
    upperLayout->addWidget(table_, 1);
    tablePage->addWidget(upper);
    tablePage->addWidget(lower);
    tablePage->setStretchFactor(0, 3);
    tablePage->setStretchFactor(1, 1);
    // Activation serves the keyboard and the click signal serves the mouse. Where one click raises
    // both, showProblem merely selects the same cell twice.
    connect(problems_, &QListWidget::itemActivated, this, [this](QListWidgetItem *) { showProblem(problems_->currentRow()); });
    connect(problems_, &QListWidget::itemClicked, this, [this](QListWidgetItem *) { showProblem(problems_->currentRow()); });
    tabs_->addTab(tablePage, QStringLiteral("&Tabulka"));

    auto *summaryPage = new QWidget(tabs_);
    auto *summaryLayout = new QVBoxLayout(summaryPage);
    baselinePicker_ = new QComboBox(summaryPage);
    baselinePicker_->setMinimumContentsLength(20);
    announceChoices(baselinePicker_);
    QHBoxLayout *baselineRow =
        labelledRow(summaryPage, QStringLiteral("Srovnávací scénář, s nímž se &všechny srovnají:"), baselinePicker_);
    summary_ = new QTableWidget(summaryPage);
    summary_->setAccessibleName(QStringLiteral("Souhrn po scénářích"));
    summary_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    notes_ = new QLabel(summaryPage);
    notes_->setWordWrap(true);
    notes_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    notes_->setAccessibleName(QStringLiteral("Poznámky ke srovnání"));
    summaryLayout->addLayout(baselineRow);
    summaryLayout->addWidget(summary_, 1);
    summaryLayout->addWidget(notes_);
    // activated is sent for the planner's own choice and not for changes made by code, so
    // refilling the picker does not come back here. The summary has to be renewed before the
    // chart, which draws from summaryData_.
    connect(baselinePicker_, &QComboBox::activated, this, [this](int i) {
        baseline_ = baselinePicker_->itemText(i);
        refreshSummary();
        refreshChart();
    });
    // Alt+S is the menu "Soubor"'s.
    tabs_->addTab(summaryPage, QStringLiteral("Sou&hrn"));

    differences_ = new DifferenceModel(this);
    differenceView_ = new QTableView(tabs_);
    differenceView_->setModel(differences_);
    differenceView_->setAccessibleName(QStringLiteral("Rozdíly obcí proti srovnávacímu scénáři"));
    differenceView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    differenceView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabs_->addTab(differenceView_, QStringLiteral("&Rozdíly"));

    auto *chartPage = new QWidget(tabs_);
    auto *chartLayout = new QVBoxLayout(chartPage);
    picker_ = new QComboBox(chartPage);
    picker_->setMinimumContentsLength(30);
    announceChoices(picker_);
    QHBoxLayout *pickRow = labelledRow(chartPage, QStringLiteral("&Obec:"), picker_);
    chart_ = new ChartView(chartPage);
    chartLayout->addLayout(pickRow);
    chartLayout->addWidget(chart_, 1);
    // Unlike activated, currentIndexChanged also fires when code changes the list, which is why
    // finishLoading blocks the picker's signals while it refills it.
    connect(picker_, &QComboBox::currentIndexChanged, this, [this] { refreshChart(); });
    tabs_->addTab(chartPage, QStringLiteral("&Graf"));
    setCentralWidget(tabs_);

    status_ = new QLabel(QStringLiteral("Otevřete tabulku obcí (Ctrl+O) nebo ji sem přetáhněte."), this);
    progress_ = new QProgressBar(this);
    // The bar counts in thousandths: both a share of rows and the fraction of a file read are
    // brought to 0 to 1000.
    progress_->setRange(0, 1000);
    progress_->setAccessibleName(QStringLiteral("Průběh výpočtu"));
    cancel_ = new QPushButton(QStringLiteral("Zrušit"), this);
    // The button only raises a flag. The job notices it at its next progress report, so the window
    // stays busy for a moment after the click.
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelLoading(); });
    // An export of the chart, from its menu or from Soubor, is confirmed as
    // the saves are.
    connect(chart_, &ChartView::saved, this, [this](const QString &path) {
        status_->setText(QStringLiteral("Graf uložen do „%1“.").arg(QDir::toNativeSeparators(path)));
        announceWhenActive(this, status_->text());
    });
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(progress_);
    statusBar()->addPermanentWidget(cancel_);
    progress_->hide();
    cancel_->hide();

    poll_ = new QTimer(this);
    poll_->setInterval(50);
    // The worker thread writes only the counters, and this timer on the window's thread turns them
    // into widgets, since Qt widgets may not be touched from another thread.
    connect(poll_, &QTimer::timeout, this, [this] {
        const qint64 total = rowsTotal_.load(), done = rowsRead_.load();
        if (total > 0) {
            progress_->setRange(0, 1000);
            // With 300 of 1200 rows done this gives 250 of 1000. The product is taken in 64 bits,
            // and the cap keeps a count beyond the total from overrunning the bar.
            progress_->setValue(int(std::min<qint64>(1000, done * 1000 / total)));
            // This branch serves jobs that know their total. A load does not report one, so
            // rowsTotal_ stays 0 and the next branch shows the share of the file read.
            status_->setText(QStringLiteral("%1: %2 z %3 řádků…").arg(jobLabel_).arg(done).arg(total));
        } else if (done > 0 || permille_.load() > 0) {
            progress_->setRange(0, 1000);
            progress_->setValue(permille_.load());
            status_->setText(QStringLiteral("%1: %2 řádků…").arg(jobLabel_).arg(done));
        } else {
            // Nothing counted yet: the bar shows that work goes on.
            progress_->setRange(0, 0);
            status_->setText(jobLabel_ + QStringLiteral("…"));
        }
    });

    // The menus refer to the table, the tabs, the chart and the undo stack, so they are built
    // after those exist. refreshViews comes last because it fills widgets from every tab.
    buildMenus();
    refreshViews();
}

BatchWindow::~BatchWindow()
{
    // The stack, a child, outlives the window's own members and tells of
    // its clearing as it goes.
    undo_->disconnect(this);
    if (worker_) {
        // The running job works with this window's members and the model's table, so they may not
        // go before it has ended. The flag shortens the wait to the job's next progress report.
        cancelAsked_ = true;
        worker_->wait();
    }
}

void BatchWindow::buildMenus()
{
    // What acts on the table is there to be seen without one, but cannot
    // be chosen: a save with nothing to save would do nothing at all.
    enum Needs { Always, Table };
    // Makes a menu entry and registers it: in actions_, where updateActions and action() find it,
    // and in tableActions_ too when it needs a loaded table. An entry added without this helper
    // would not be disabled during a job.
    const auto add = [this](QMenu *menu, const QString &text, const QKeySequence &keys, Needs needs, auto slot) {
        QAction *a = menu->addAction(text);
        if (!keys.isEmpty())
            a->setShortcut(keys);
        connect(a, &QAction::triggered, this, slot);
        actions_ << a;
        if (needs == Table)
            tableActions_ << a;
        return a;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Soubor"));
    add(file, QStringLiteral("&Otevřít tabulku…"), QKeySequence(Qt::CTRL | Qt::Key_O), Always,
        [this] { chooseAndOpen(); });
    add(file, QStringLiteral("&Uložit tabulku"), QKeySequence(Qt::CTRL | Qt::Key_S), Table, [this] { saveTable(); });
    add(file, QStringLiteral("Uložit tabulku &jako…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), Table,
        [this] { saveTableAs(); });
    add(file, QStringLiteral("Uložit &vzor tabulky…"), QKeySequence(), Always, [this] { saveTemplate(); });
    file->addSeparator();
    add(file, QStringLiteral("Uložit výsledky jako &XLSX…"), QKeySequence(Qt::CTRL | Qt::Key_E), Table,
        [this] { saveResults(true); });
    add(file, QStringLiteral("Uložit výsledky jako &CSV…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), Table,
        [this] { saveResults(false); });
    add(file, QStringLiteral("Ú&daje zprávy…"), QKeySequence(), Always, [this] { editReportDetails(); });
    add(file, QStringLiteral("Uložit &zprávu jako PDF…"), QKeySequence(Qt::CTRL | Qt::Key_R), Table,
        [this] { saveReport(); });
    add(file, QStringLiteral("&Tisk…"), QKeySequence(Qt::CTRL | Qt::Key_P), Table, [this] { print(); });
    add(file, QStringLiteral("Uložit &graf jako PNG…"), QKeySequence(), Table, [this] { chart_->saveAs(true); });
    add(file, QStringLiteral("Uložit g&raf jako SVG…"), QKeySequence(), Table, [this] { chart_->saveAs(false); });
    file->addSeparator();
    add(file, QStringLiteral("&Konec"), QKeySequence(Qt::CTRL | Qt::Key_Q), Always, [this] { close(); });

    QMenu *edit = menuBar()->addMenu(QStringLiteral("Úpr&avy"));
    undoAction_ = add(edit, QStringLiteral("&Zpět"), QKeySequence(Qt::CTRL | Qt::Key_Z), Table, [this] {
        if (!undo_->canUndo())
            return;
        // The text is taken before the undo, because afterwards undoText names the next command
        // down the stack. Redo does the same below.
        const QString what = undo_->undoText();
        undo_->undo();
        announce(this, QStringLiteral("Vráceno zpět: ") + what);
    });
    redoAction_ = add(edit, QStringLiteral("Z&novu"), QKeySequence(Qt::CTRL | Qt::Key_Y), Table, [this] {
        if (!undo_->canRedo())
            return;
        const QString what = undo_->redoText();
        undo_->redo();
        announce(this, QStringLiteral("Znovu provedeno: ") + what);
    });
    // The stack's possibilities change with edits, undos and clearing, so the two entries follow
    // its signals and need no call from the places that edit.
    connect(undo_, &QUndoStack::canUndoChanged, this, [this] { updateActions(); });
    connect(undo_, &QUndoStack::canRedoChanged, this, [this] { updateActions(); });
    edit->addSeparator();
    add(edit, QStringLiteral("&Kopírovat"), QKeySequence(QKeySequence::Copy), Table, [this] { copyBlock(); });
    add(edit, QStringLiteral("&Vložit"), QKeySequence(QKeySequence::Paste), Table, [this] { pasteBlock(); });
    edit->addSeparator();
    // Ctrl++ and Ctrl+- as spreadsheet programs have them; Ctrl+= is the
    // plus sign on a keyboard without a keypad.
    QAction *addRow = add(edit, QStringLiteral("&Přidat řádek"), QKeySequence(Qt::CTRL | Qt::Key_Plus), Table, [this] {
        // The new row goes below the current one: with row 4 current, it is inserted at 5. Without
        // a current cell it goes to the end, which is row 0 in an empty table. The cursor then
        // moves to its first cell, ready for typing.
        const int at = table_->currentIndex().isValid() ? table_->currentIndex().row() + 1 : model_->rowCount();
        model_->addRow(at);
        table_->setCurrentIndex(model_->index(at, 0));
    });
    addRow->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    add(edit, QStringLiteral("Zdv&ojit řádek"), QKeySequence(Qt::CTRL | Qt::Key_D), Table, [this] {
        const QModelIndex at = table_->currentIndex();
        if (!at.isValid())
            return;
        model_->duplicateRow(at.row());
        // The cursor goes down one row and keeps its column, so work goes on in the same field of
        // the next row.
        table_->setCurrentIndex(model_->index(at.row() + 1, at.column()));
    });
    add(edit, QStringLiteral("S&mazat řádky"), QKeySequence(Qt::CTRL | Qt::Key_Minus), Table, [this] { deleteSelectedRows(); });
    edit->addSeparator();
    add(edit, QStringLiteral("&Hledat obec…"), QKeySequence(QKeySequence::Find), Table, [this] {
        // The search field is on the first tab, so that tab is brought up before the field takes
        // the focus.
        tabs_->setCurrentIndex(0);
        find_->setFocus();
        find_->selectAll();
    });
    QAction *only = add(edit, QStringLiteral("&Jen řádky s problémy"), QKeySequence(), Table, [this] { applyFilter(); });
    only->setCheckable(true);
    // onlyProblems_ stays null until this point, which is why applyFilter and refreshViews test it
    // before asking whether it is checked.
    onlyProblems_ = only;
    // The row menu: the same actions where the rows are.
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // action() looks entries up by their menu text without the ampersand: "&Kopírovat" is found as
    // "Kopírovat". A renamed menu entry has to be renamed in this list as well.
    for (const QString &t : {QStringLiteral("Kopírovat"), QStringLiteral("Vložit"), QStringLiteral("Přidat řádek"),
                             QStringLiteral("Zdvojit řádek"), QStringLiteral("Smazat řádky")})
        table_->addAction(action(t));

    // Between the tabs as in a spreadsheet program or a browser.
    const auto nextTab = [this](int step) {
        // Adding the count before the remainder keeps the step back from going negative: with four
        // tabs, from tab 0 it is (0 - 1 + 4) % 4 = 3, the last one. Forward from 3 it is (3 + 1 +
        // 4) % 4 = 0.
        tabs_->setCurrentIndex((tabs_->currentIndex() + step + tabs_->count()) % tabs_->count());
    };
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}) {
        auto *a = new QAction(this);
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, [nextTab] { nextTab(1); });
        addAction(a);
    }
    // With Shift held, the Tab key usually reaches Qt as Backtab, so both forms are registered.
    // These actions are not put in actions_, and the tabs can therefore be changed while a job
    // runs.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                     QKeySequence(Qt::CTRL | Qt::Key_PageUp)}) {
        auto *a = new QAction(this);
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, [nextTab] { nextTab(-1); });
        addAction(a);
    }

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Nápověda"));
    // The batch's own help: its columns, link words, pairing and ratios,
    // with the models' coefficients, as the report's method pages say it.
    add(help, QStringLiteral("&Nápověda k hromadnému výpočtu"), QKeySequence(Qt::Key_F1), Always,
        [this] { showMethodDocument(batchHelpDocument(baseline_), QString()); });
    // The figures in the window's own decimal comma, as its tables show them.
    add(help, methodWindowTitle, QKeySequence(), Always, [] { showMethodDocument(methodDocument(u','), QString()); });
    updateActions();
}

// Sets the enabled state from two facts, whether a job runs and whether a table is loaded. It has
// to be called after worker_ or the model's table has changed, not before, since it reads both as
// they are.
void BatchWindow::updateActions()
{
    const bool busy = worker_ != nullptr, table = model_->table() != nullptr;
    for (QAction *a : actions_) {
        QString t = a->text();
        t.remove(u'&');
        // Quitting and the method window stay available during a job: the window shows a fixed
        // document, and closeEvent stops the job itself.
        const bool always = t == QStringLiteral("Konec") || t == methodWindowTitle;
        a->setEnabled(always || (!busy && (table || !tableActions_.contains(a))));
    }
    // Undo and redo are in tableActions_ and were just set by the loop, so their narrower
    // condition must come after it to have the last word.
    undoAction_->setEnabled(!busy && undo_->canUndo());
    redoAction_->setEnabled(!busy && undo_->canRedo());
}

// Returns null when no entry has the text. The comparison is exact, including the "…" of entries
// that open a dialog.
QAction *BatchWindow::action(const QString &text) const
{
    for (QAction *a : actions_) {
        QString t = a->text();
        t.remove(u'&');
        if (t == text)
            return a;
    }
    return nullptr;
}

// True during any job, a save or a print as well as a load, since they share worker_.
bool BatchWindow::isLoading() const { return worker_ != nullptr; }

void BatchWindow::cancelLoading() { cancelAsked_ = true; }

void BatchWindow::setBusy(bool busy)
{
    // Taken before the table is disabled, which moves the focus off it;
    // the window's own, which it keeps while a closing dialog has left no
    // window active yet.
    if (busy)
        focusBeforeJob_ = focusWidget();
    progress_->setVisible(busy);
    cancel_->setVisible(busy);
    updateActions();
    // Disabling the table keeps its cells from being edited while a job reads them. This is what
    // lets the jobs work on the model's table without a copy or a lock.
    table_->setEnabled(!busy);
    if (busy) {
        progress_->setValue(0);
        poll_->start();
        cancel_->setFocus();
    } else {
        poll_->stop();
        // Back where the planner was: the hidden "Zrušit" would hand the
        // focus on to whatever follows it.
        if (focusBeforeJob_ && focusBeforeJob_ != cancel_ && focusBeforeJob_->isVisible()
            && focusBeforeJob_->isEnabled())
            focusBeforeJob_->setFocus();
        focusBeforeJob_ = nullptr;
    }
}

void BatchWindow::chooseAndOpen()
{
    const QString path = chooseFile(this, FileAction::Open, QStringLiteral("Otevřít tabulku"), tableFilter);
    if (!path.isEmpty())
        openTable(path);
}

// Starts a load and returns at once; the outcome comes through tableLoaded. Nothing is signalled
// when a job already runs or the planner keeps the unsaved edits, because no load was begun then.
void BatchWindow::openTable(const QString &path)
{
    if (worker_ || !mayDropEdits())
        return;
    // A named pipe or a device would hold the window in its open until some
    // other program writes to it; what it is comes from the file system
    // alone, which opens nothing.
    const QFileInfo info(path);
    // Missing files and folders pass this test on purpose: they do not block on opening, and
    // loadTable's InputError then tells what is wrong.
    if (info.exists() && !info.isFile() && !info.isDir()) {
        showMessage(QStringLiteral("„") + QDir::toNativeSeparators(path)
                    + QStringLiteral("“ není soubor s tabulkou, ale roura nebo zařízení. Otevřete tabulku uloženou "
                                     "v souboru."));
        emit tableLoaded(false);
        return;
    }
    // The table's figures are read under its own convention, which the
    // loaded table carries: nothing of the process changes, so a load that
    // fails or is cancelled leaves the table in view as it was.
    pending_.reset();
    loadingPath_ = path;
    // Tells finishJob that this job is a load, which decides the status texts and whether
    // tableLoaded or jobFinished is sent.
    loading_ = true;
    runJob(QStringLiteral("Načítám a počítám"), [this, path](const JobProgress &) {
        // Loading has its own progress callback and stops when it returns false, so the
        // JobProgress argument stays unused. A fraction of 0.4237 is stored as 423 thousandths.
        pending_ = loadTable(path, [this](qint64 rows, double fraction) {
            rowsRead_ = rows;
            permille_ = int(fraction * 1000);
            return !cancelAsked_.load();
        });
    }, [this] { finishLoading(); });
}

namespace {

// Thrown through a job when the planner cancels it.
struct JobCancelled {};

} // namespace

// Runs job on a new thread and, if it neither failed nor was cancelled, runs done on the window's
// thread. The caller must have checked that worker_ is null, since the shared fields are reset
// here. The job may not touch widgets; it reports through JobProgress, which is also where a
// cancel takes effect.
void BatchWindow::runJob(const QString &label, std::function<void(const JobProgress &)> job, std::function<void()> done)
{
    cancelAsked_ = false;
    permille_ = 0;
    rowsRead_ = 0;
    rowsTotal_ = 0;
    jobLabel_ = label;
    jobFailure_.clear();
    jobCancelled_ = false;
    // The callback is kept in a member and not given to the worker, so that what it does to
    // widgets and the model happens in finishJob.
    jobDone_ = std::move(done);
    worker_ = QThread::create([this, job = std::move(job)] {
        // A new thread starts with the system's x87 control word, which
        // under Windows rounds to 53 bits.
        const FpuGuard guard;
        const JobProgress progress = [this](qint64 doneRows, qint64 total) {
            rowsRead_ = doneRows;
            rowsTotal_ = total;
            // Throwing unwinds the job from wherever it reports progress, so writers and painters
            // need no cancel checks of their own. A stretch of work without a progress report
            // cannot be interrupted.
            if (cancelAsked_.load())
                throw JobCancelled{};
        };
        try {
            // No exception may leave the thread's function, since that would end the program.
            // JobCancelled has no base class, so a handler for std::exception inside the job does
            // not swallow it.
            job(progress);
        } catch (const JobCancelled &) {
            jobCancelled_ = true;
        } catch (const InputError &e) {
            jobFailure_ = e.message();
        } catch (const std::exception &e) {
            jobFailure_ = QString::fromUtf8(e.what());
        }
    });
    // The window is the receiver, so finishJob is queued to the window's thread although the
    // signal comes from the worker's.
    connect(worker_, &QThread::finished, this, [this] { finishJob(); });
    // worker_ is already set here, which updateActions, called inside, needs to see the window as
    // busy.
    setBusy(true);
    worker_->start();
}

void BatchWindow::finishJob()
{
    // finished is sent shortly before the thread has really ended. Waiting closes that gap and
    // makes what the worker wrote, such as jobFailure_ and pending_, ready to read here.
    worker_->wait();
    worker_->deleteLater();
    // Cleared before setBusy(false), because updateActions takes a non-null worker_ as busy and
    // would leave the actions disabled.
    worker_ = nullptr;
    setBusy(false);
    const bool load = std::exchange(loading_, false);
    // The callback is taken out of the member first, so it runs from a local copy and may itself
    // lead to another job, which would set jobDone_ anew.
    const std::function<void()> done = std::move(jobDone_);
    jobDone_ = nullptr;
    // A failure is tested before a cancel, and both return before done runs. The model and the
    // undo stack are changed only in done, so they stay as they were in either case.
    if (!jobFailure_.isEmpty()) {
        status_->setText(load ? QStringLiteral("Tabulku se nepodařilo načíst.")
                              : jobLabel_ + QStringLiteral(": nezdařilo se; soubor zůstal, jak byl."));
        showMessage(jobFailure_);
        if (load)
            emit tableLoaded(false);
        else
            emit jobFinished(false);
        return;
    }
    // A load shows its cancel by an empty pending_, since its callback returns false and does not
    // throw; the other jobs set jobCancelled_ through the exception.
    if (jobCancelled_ || (load && !pending_)) {
        status_->setText(load ? QStringLiteral("Načítání zrušeno; zůstává předchozí tabulka.")
                              : jobLabel_ + QStringLiteral(": zrušeno; soubor zůstal, jak byl."));
        if (load)
            emit tableLoaded(false);
        else
            emit jobFinished(false);
        return;
    }
    // Success is announced by done itself: finishLoading sends tableLoaded(true), and the other
    // jobs send jobFinished(true) at their end.
    done();
}

void BatchWindow::finishLoading()
{
    // A new table is compared with its own "výchozí" until the planner
    // picks another of its scenarios.
    baseline_ = defaultScenario;
    model_->setTable(std::move(pending_));
    updateActions();
    undo_->clear();
    undo_->setClean();
    // cleanChanged comes only when the stack's state changes. A stack that was clean already would
    // say nothing, so the modified mark is cleared outright.
    model_->setModified(false);
    table_->resizeColumnsToContents();
    for (int c = 0; c < model_->columnCount(); ++c)
        table_->setColumnWidth(c, std::min(table_->columnWidth(c), 220));
    picker_->blockSignals(true);
    picker_->clear();
    pickerKeys_.clear();
    // One list handed over at once: thousands of items one by one would
    // each tell the list's view.
    QStringList names{QStringLiteral("Celý region")};
    // pickerKeys_ runs parallel to the picker's items, and refreshChart uses the item's index in
    // it. Each name added to the list therefore needs its key pushed with it; index 0 stands for
    // the whole region and has an empty key.
    pickerKeys_.push_back({});
    QSet<QString> seen;
    for (const TableRow &r : model_->table()->rows) {
        const QString &code = r.input.cell(kod_obce), &name = r.input.cell(obec);
        // A municipality appears once however many scenarios its rows have. Rows without a code
        // are told apart by name, and the "|" in front keeps such a name from matching a code: a
        // name "123" becomes "|123" and differs from the code "123".
        const QString key = code.isEmpty() ? u'|' + name : code;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // The name shown is the one from the first row with this code; later rows with the same
        // code are skipped even if their name differs.
        names << (code.isEmpty() ? name : code + u' ' + name);
        pickerKeys_.push_back({code, name});
    }
    picker_->addItems(names);
    picker_->blockSignals(false);
    // The rest was shown as the model took the table.
    refreshChart();
    table_->setFocus();
    if (model_->rowCount() > 0)
        table_->setCurrentIndex(model_->index(0, 0));
    emit tableLoaded(true);
}

// Brings the views in line with the model after a load or an edit. It reads the model and changes
// nothing in it, so calling it once too often costs only time.
void BatchWindow::refreshViews()
{
    // An edit can give a row its first problem or remove its last one, so the filter is applied
    // again while it is switched on.
    if (onlyProblems_ && onlyProblems_->isChecked())
        applyFilter();
    problems_->clear();
    QStringList texts;
    // The list keeps the order of the model's problems, because showProblem uses the list's row as
    // the index into them.
    for (const Problem &p : model_->problems())
        texts << model_->problemText(p);
    problems_->addItems(texts);
    problemsLabel_->setText(QStringLiteral("&Problémy (%1)").arg(texts.size()));
    if (model_->table()) {
        status_->setText(QStringLiteral("%1: řádků %2, s chybami %3")
                             .arg(QFileInfo(model_->table()->origin.path).fileName())
                             .arg(model_->rowCount())
                             .arg(model_->rowsWithErrors()));
    }
    // The summary comes first: it renews summaryData_, from which refreshChart draws.
    refreshSummary();
    refreshChart();
}

// Recomputes summaryData_ and rebuilds the scenario table, the notes, the differences and the
// baseline picker from it. Callers that also show the chart must call refreshChart afterwards.
void BatchWindow::refreshSummary()
{
    // The one comparison the workbook's sheets and the report print, with
    // the baseline the planner chose.
    summaryData_ = model_->summary(baseline_);
    const Summary &sum = summaryData_;
    QStringList headers;
    // Maps the table's columns to scenarios. With a baseline A and scenarios B and C there are
    // five columns: A, B, B against A, C, C against A. If the baseline is not in the table, there
    // are no difference columns.
    std::vector<std::pair<std::size_t, bool>> columns; // scenario, difference
    for (std::size_t s = 0; s < sum.scenarios.size(); ++s) {
        const ScenarioSummary &sc = sum.scenarios[s];
        headers << sc.scenario;
        columns.push_back({s, false});
        if (!sc.isBaseline && sum.baselineFound) {
            headers << QStringLiteral("rozdíl %1 proti „%2“").arg(sc.scenario, sum.baseline);
            columns.push_back({s, true});
        }
    }
    summary_->clear();
    summary_->setColumnCount(int(columns.size()));
    // The two extra rows are the counts at the top, which is why figure f stands in row f + 2.
    summary_->setRowCount(sum.scenarios.empty() ? 0 : figureCount + 2);
    summary_->setHorizontalHeaderLabels(headers);
    QStringList rows{QStringLiteral("Řádků v součtu"), QStringLiteral("Párů se srovnávacím scénářem")};
    for (int f = 0; f < figureCount; ++f)
        rows << figureTitle(f);
    summary_->setVerticalHeaderLabels(rows);
    // Creates one cell, which the table widget then owns. rows and headers are captured by
    // reference for the spoken text, so both must be complete before the first call.
    const auto put = [this, &rows, &headers](int row, int column, const QString &text, const QString &exact = {}) {
        auto *item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Read with its row's and column's titles, not as a bare number.
        item->setData(Qt::AccessibleTextRole, rows.value(row) + QStringLiteral(", ") + headers.value(column)
                                                  + QStringLiteral(": ") + (text.isEmpty() ? QStringLiteral("nic") : text));
        // The printed digits, as the workbook and the CSV keep them.
        if (!exact.isEmpty())
            item->setToolTip(exact);
        summary_->setItem(row, column, item);
    };
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const auto [s, diff] = columns[c];
        const ScenarioSummary &sc = sum.scenarios[s];
        if (!diff) {
            put(0, int(c), QStringLiteral("%1 z %2").arg(sc.rowsSummed).arg(sc.tableRows));
            // The baseline is not paired with itself, so its cell carries a word in place of a
            // number of pairs.
            put(1, int(c), sc.isBaseline ? QStringLiteral("srovnávací") : groupedCount(sc.pairs));
        } else {
            // A difference column gets no item in row 0, since a count of summed rows has no
            // difference. copyBlock allows for such missing items.
            put(1, int(c), groupedCount(sc.pairs));
        }
        for (int f = 0; f < figureCount; ++f) {
            const FigureSummary &fig = sc.figures[std::size_t(f)];
            if (diff)
                put(f + 2, int(c), fig.differenceText, fig.difference ? floatToStr(*fig.difference, u',') : QString());
            else
                put(f + 2, int(c), fig.valueText, fig.value ? floatToStr(*fig.value, u',') : QString());
        }
    }
    summary_->resizeColumnsToContents();
    QStringList notes;
    if (!sum.scenarios.empty() && !sum.baselineFound)
        notes << QStringLiteral("Srovnávací scénář „%1“ v tabulce není.").arg(baseline_);
    // Each note under its scenario's name, as the report has them.
    for (const ScenarioSummary &sc : sum.scenarios) {
        const QString whose = QStringLiteral("„") + sc.scenario + QStringLiteral("“: ");
        // The baseline's own text on pairs is left out, as it is not compared with anything; its
        // other notes are still listed.
        if (!sc.pairsText.isEmpty() && !sc.isBaseline)
            notes << whose + sc.pairsText;
        for (const QString &note : sc.notes)
            notes << whose + note;
    }
    notes_->setText(notes.join(u'\n'));
    // The address is the same each time, but the contents are new, so the call is needed for its
    // model reset: the view would otherwise keep the old number of rows.
    differences_->setSummary(&summaryData_);
    // Widths from the titles and the first rows, as in the table.
    differenceView_->horizontalHeader()->setResizeContentsPrecision(50);
    differenceView_->resizeColumnsToContents();
    refreshBaselines();
}

// Refills the picker from the scenarios just summarized, so that scenarios which edits added or
// removed are followed. The blocker releases the signals when the method returns.
void BatchWindow::refreshBaselines()
{
    const QSignalBlocker quiet(baselinePicker_);
    baselinePicker_->clear();
    for (const ScenarioSummary &sc : summaryData_.scenarios)
        baselinePicker_->addItem(sc.scenario);
    // The scenario is found by its text and not by its former position, because the order may have
    // changed with the rows.
    const int at = baselinePicker_->findText(summaryData_.baseline);
    if (at >= 0)
        baselinePicker_->setCurrentIndex(at);
}

void BatchWindow::refreshChart()
{
    if (!model_->table()) {
        chart_->setChart({});
        return;
    }
    const int i = picker_->currentIndex();
    // Index 0 is the whole region and -1 an empty picker, as it is before the first load has
    // filled it; both show the regional chart.
    if (i <= 0) {
        chart_->setChart(regionChart(QStringLiteral("Celý region – ") + reportTitle(), summaryData_));
        return;
    }
    const auto &[code, name] = pickerKeys_[std::size_t(i)];
    chart_->setChart(municipalityChart(picker_->itemText(i), model_->table()->rows, code, name, summaryData_));
}

// Takes the planner from a problem to its cell. The row is checked against the current problems,
// and a problem of the header has no cell, so choosing it does nothing.
void BatchWindow::showProblem(int row)
{
    if (row < 0 || row >= model_->problems().size())
        return;
    const QModelIndex index = model_->indexOf(model_->problems()[row]);
    if (!index.isValid())
        return;
    // The table's tab is raised first, so that the table is visible by the time it scrolls and
    // takes the focus.
    tabs_->setCurrentIndex(0);
    table_->setCurrentIndex(index);
    table_->scrollTo(index);
    table_->setFocus();
}

QString BatchWindow::reportTitle() const
{
    return model_->table() ? QFileInfo(model_->table()->origin.path).completeBaseName() : QString();
}

void BatchWindow::deleteSelectedRows()
{
    if (!model_->table() || worker_)
        return;
    QList<int> rows;
    // The selection comes as cells, so a row appears as often as it has selected cells: two rows
    // with three cells each give six entries. The set in the final announcement brings that back
    // to 2.
    for (const QModelIndex &i : table_->selectionModel()->selectedIndexes())
        rows << i.row();
    if (rows.isEmpty() && table_->currentIndex().isValid())
        rows << table_->currentIndex().row();
    if (rows.isEmpty())
        return;
    const int first = *std::min_element(rows.begin(), rows.end());
    // Both the first row and the column are noted before the deletion, which can move or clear the
    // current cell. Without a current cell the column is -1, and max makes it 0.
    const int column = std::max(0, table_->currentIndex().column());
    model_->deleteRows(rows);
    // The cursor goes to the row that moved into the first deleted place, or to the new last row.
    // Deleting rows 8 and 9 of ten leaves eight, and min(8, 7) gives row 7. An emptied table has
    // no cell to select.
    if (model_->rowCount() > 0)
        table_->setCurrentIndex(model_->index(std::min(first, model_->rowCount() - 1), column));
    announce(this, QStringLiteral("Smazáno řádků: %1.").arg(QSet<int>(rows.begin(), rows.end()).size()));
}

// Looks for the text in the code and name columns, ignoring case, from the row below the current
// one. Repeated Return therefore goes from match to match.
void BatchWindow::findNext()
{
    const QString wanted = find_->text().trimmed();
    if (!model_->table() || wanted.isEmpty())
        return;
    const int rows = model_->rowCount();
    const int start = table_->currentIndex().isValid() ? table_->currentIndex().row() + 1 : 0;
    const int code = model_->table()->header.indexOf(columnId(kod_obce));
    const int name = model_->table()->header.indexOf(columnId(obec));
    for (int k = 0; k < rows; ++k) {
        // The search wraps round: with ten rows and row 7 current it visits 8, 9, 0 and so on up
        // to 7, so the current row is tried last. With no rows the loop does not run, and nothing
        // is divided by zero.
        const int r = (start + k) % rows;
        // Rows hidden by the problem filter are passed over, since the cursor would land where
        // nothing is to be seen.
        if (table_->isRowHidden(r))
            continue;
        const QStringList &record = model_->table()->rows[std::size_t(r)].record;
        // indexOf gives -1 for a column the file lacks, and a record may be shorter than the
        // header; both simply count as no match.
        const auto has = [&](int c) {
            return c >= 0 && c < record.size() && record[c].contains(wanted, Qt::CaseInsensitive);
        };
        if (has(code) || has(name)) {
            // When both columns match, the cursor goes to the name.
            const QModelIndex at = model_->index(r, has(name) ? name : code);
            table_->setCurrentIndex(at);
            table_->scrollTo(at);
            status_->setText(QStringLiteral("Nalezeno: řádek %1.").arg(model_->table()->rows[std::size_t(r)].input.number));
            announce(this, status_->text() + u' ' + at.data().toString());
            return;
        }
    }
    status_->setText(QStringLiteral("„%1“ v kódech ani názvech obcí není.").arg(wanted));
    announce(this, status_->text());
}

// Hides rows without problems, or shows all of them again when the filter is off. A row's problems
// include those found across the table, such as a repeated code, so such rows stay visible too.
void BatchWindow::applyFilter()
{
    const bool only = onlyProblems_ && onlyProblems_->isChecked() && model_->table();
    int shown = 0;
    for (int r = 0; r < model_->rowCount(); ++r) {
        const bool keep = !only || !model_->table()->rows[std::size_t(r)].result.problems.isEmpty();
        table_->setRowHidden(r, !keep);
        shown += keep ? 1 : 0;
    }
    if (onlyProblems_ && model_->table())
        status_->setText(only ? QStringLiteral("Zobrazeny jen řádky s problémy: %1 z %2.").arg(shown).arg(model_->rowCount())
                              : QStringLiteral("Zobrazeny všechny řádky: %1.").arg(model_->rowCount()));
}

// Puts a block of cells on the clipboard: from the summary when its tab is in front, otherwise
// from the main table's selection.
void BatchWindow::copyBlock()
{
    QList<QStringList> rows;
    if (summary_->hasFocus() || tabs_->currentWidget() == summary_->parentWidget()) {
        // Souhrn with its titles: the block reads the same pasted alone.
        QList<QTableWidgetSelectionRange> ranges = summary_->selectedRanges();
        QTableWidgetSelectionRange all(0, 0, summary_->rowCount() - 1, summary_->columnCount() - 1);
        // Only the first selected range is taken, and without a selection the whole summary is.
        const QTableWidgetSelectionRange r = ranges.isEmpty() ? all : ranges.constFirst();
        QStringList head{QString()};
        for (int c = r.leftColumn(); c <= r.rightColumn(); ++c)
            head << summary_->horizontalHeaderItem(c)->text();
        rows << head;
        for (int row = r.topRow(); row <= r.bottomRow(); ++row) {
            QStringList cells{summary_->verticalHeaderItem(row)->text()};
            // Cells that refreshSummary left without an item are copied as empty texts, which
            // keeps the columns in line.
            for (int c = r.leftColumn(); c <= r.rightColumn(); ++c)
                cells << (summary_->item(row, c) ? summary_->item(row, c)->text() : QString());
            rows << cells;
        }
    } else {
        const QModelIndexList picked = table_->selectionModel()->selectedIndexes();
        if (picked.isEmpty() || !model_->table())
            return;
        // The block is the smallest rectangle round the selected cells. The start values are
        // outside any real index, so the first cell sets all four edges.
        int top = INT_MAX, left = INT_MAX, bottom = -1, right = -1;
        for (const QModelIndex &i : picked) {
            top = std::min(top, i.row());
            bottom = std::max(bottom, i.row());
            left = std::min(left, i.column());
            right = std::max(right, i.column());
        }
        const QChar decimal = separatorOf(model_->table()->origin.convention);
        for (int row = top; row <= bottom; ++row) {
            QStringList cells;
            for (int c = left; c <= right; ++c) {
                const QModelIndex i = model_->index(row, c);
                // Unselected cells inside the rectangle are copied as empty to hold the others in
                // place. Cells (2,1) and (4,3) alone give a 3 × 3 block with seven empty cells.
                const QString text = table_->selectionModel()->isSelected(i) ? i.data().toString() : QString();
                // Only the file's own columns go through the number conversion, since their texts
                // follow the table's decimal convention; the computed figures and the status go as
                // displayed.
                cells << (c < model_->fileColumns() ? toClipboardNumber(text, decimal) : text);
            }
            rows << cells;
        }
    }
    QGuiApplication::clipboard()->setText(blockText(rows));
    status_->setText(QStringLiteral("Zkopírováno: %1 × %2 buněk.").arg(rows.size()).arg(rows.isEmpty() ? 0 : rows[0].size()));
}

void BatchWindow::pasteBlock()
{
    if (!model_->table() || worker_)
        return;
    const QModelIndex at = table_->currentIndex();
    // The figures and the status are computed from the input cells and cannot be pasted into, so
    // the block has to start in one of the file's columns.
    if (!at.isValid() || at.column() >= model_->fileColumns()) {
        status_->setText(QStringLiteral("Vkládá se do vstupních sloupců tabulky: vyberte buňku, od které blok začne."));
        announce(this, status_->text());
        return;
    }
    QList<QStringList> block = blockCells(QGuiApplication::clipboard()->text());
    const QChar decimal = separatorOf(model_->table()->origin.convention);
    qsizetype cells = 0;
    // The cells are turned into the table's decimal convention before the model sees them, and
    // counted on the way, so that the status can tell how many found no place.
    for (QStringList &row : block)
        for (QString &cell : row) {
            cell = fromClipboardNumber(cell, decimal);
            ++cells;
        }
    const int changed = model_->pasteBlock(at.row(), at.column(), block);
    // Counts the cells that lie within the table. A block of 3 rows by 2 columns pasted at row 8
    // of ten has two rows inside, so 4 of 6 cells fit and 2 are reported as left out. This differs
    // from changed, which leaves out cells that already held the same text.
    const qsizetype fits = [&] {
        qsizetype n = 0;
        for (qsizetype i = 0; i < block.size() && at.row() + i < model_->rowCount(); ++i)
            n += std::min<qsizetype>(block[i].size(), model_->fileColumns() - at.column());
        return n;
    }();
    status_->setText(QStringLiteral("Vloženo: změněno buněk %1").arg(changed)
                     + (fits < cells ? QStringLiteral(", %1 buněk mimo tabulku vynecháno.").arg(cells - fits)
                                     : QStringLiteral(".")));
    announce(this, status_->text());
}

// True means that the save has started, not that the file is written; the outcome comes later
// through jobFinished.
bool BatchWindow::saveTable()
{
    if (!model_->table())
        return false;
    return saveTableTo(model_->table()->origin.path);
}

// Writes the table on the worker thread and, once that has succeeded, makes path the table's own
// file. Callers that need the outcome wait for jobFinished, as saveTableAndWait does.
bool BatchWindow::saveTableTo(const QString &path)
{
    if (worker_ || !model_->table())
        return false;
    // The table stays as it is while it is written: the window is busy,
    // its cells take no edit.
    const LoadedTable *table = model_->table();
    const bool restructured = model_->rowsRestructured();
    runJob(QStringLiteral("Ukládám tabulku"), [table, path, restructured](const JobProgress &progress) {
        // The qualified name is needed: inside the class, plain saveTable means the window's own
        // method.
        kel::batch::saveTable(*table, path, progress, restructured);
    }, [this, path] {
        // These steps run only after a successful write, so a failed or cancelled save leaves the
        // edits marked as unsaved. setModified is called as well because a clean stack would send
        // no signal.
        model_->tableSaved(path);
        undo_->setClean();
        model_->setModified(false);
        confirmWritten(QStringLiteral("Tabulka uložena do „%1“."), path);
    });
    return true;
}

// Saves and returns whether the file was written. A nested event loop is used because finishJob
// has to run on this same thread; a plain wait for the worker would keep it from ever being
// called.
bool BatchWindow::saveTableAndWait()
{
    if (!model_->table())
        return false;
    bool saved = false;
    QEventLoop wait;
    // Connected before the job starts, so its end cannot be missed. jobFinished comes with true or
    // false, and either one ends the loop.
    const QMetaObject::Connection c = connect(this, &BatchWindow::jobFinished, &wait, [&](bool ok) {
        saved = ok;
        wait.quit();
    });
    // The window keeps painting while the question's answer is written.
    if (saveTableTo(model_->table()->origin.path))
        wait.exec();
    disconnect(c);
    return saved;
}

void BatchWindow::saveTableAs()
{
    // Lets the planner choose another file for the table. After the save, that file becomes the
    // table's origin, and later saves go there.
    if (!model_->table())
        return;
    // The table's own form only: a workbook's other sheets and formulas have
    // no place in a CSV, and a CSV's rows no sheet to be copied into.
    const TableOrigin &origin = model_->table()->origin;
    const bool xlsx = origin.format == TableOrigin::Xlsx;
    const QString path = chooseFile(this, FileAction::Save, QStringLiteral("Uložit tabulku jako"),
                                    xlsx ? QStringLiteral("Sešit XLSX (*.xlsx)") : QStringLiteral("Text CSV (*.csv)"),
                                    besideTheTable(model_->table(), xlsx ? QStringLiteral("-kopie.xlsx")
                                                                         : QStringLiteral("-kopie.csv")));
    if (path.isEmpty())
        return;
    if (hasSuffix(path, u"xlsx") != xlsx) {
        showMessage(xlsx ? QStringLiteral("Tabulku ze sešitu lze uložit jen jako sešit XLSX (.xlsx).")
                         : QStringLiteral("Tabulku z CSV lze uložit jen jako CSV (.csv)."));
        return;
    }
    // The origin under another name is the origin: saved in place.
    if (isSameFile(path, origin.path))
        saveTable();
    else
        saveTableTo(path);
}

// Returns true when the path must not be written, having told the planner why. The template, the
// results and the report check it, since they would put a different kind of contents over the open
// table.
bool BatchWindow::overwritesTheTable(const QString &path) const
{
    if (!model_->table() || !isSameFile(path, model_->table()->origin.path))
        return false;
    showMessage(QStringLiteral("Soubor „") + path
                + QStringLiteral("“ je otevřená tabulka obcí a zápis by ji přepsal. Zvolte jiný soubor."));
    return true;
}

void BatchWindow::saveTemplate()
{
    if (worker_)
        return;
    const QString path = chooseFile(this, FileAction::Save, QStringLiteral("Uložit vzor tabulky"),
                                    QStringLiteral("Sešit XLSX (*.xlsx);;Text CSV (*.csv)"),
                                    model_->table() ? besideTheTable(model_->table(), QStringLiteral("-vzor.xlsx"))
                                                    : QStringLiteral("vzor-tabulky.xlsx"));
    if (path.isEmpty() || overwritesTheTable(path))
        return;
    runJob(QStringLiteral("Ukládám vzor tabulky"), [path](const JobProgress &) { writeTemplate(path); },
           [this, path] { confirmWritten(QStringLiteral("Vzor tabulky uložen do „%1“."), path); });
}

void BatchWindow::saveResults(bool xlsx)
{
    if (!model_->table() || worker_)
        return;
    const QString path = chooseFile(this, FileAction::Save,
                                    xlsx ? QStringLiteral("Uložit výsledky jako XLSX")
                                         : QStringLiteral("Uložit výsledky jako CSV"),
                                    xlsx ? QStringLiteral("Sešit XLSX (*.xlsx)") : QStringLiteral("Text CSV (*.csv)"),
                                    besideTheTable(model_->table(), xlsx ? QStringLiteral("-vysledky.xlsx")
                                                                         : QStringLiteral("-vysledky.csv")));
    if (path.isEmpty() || overwritesTheTable(path))
        return;
    // The worker reads the model through this pointer. That holds as long as the window is busy,
    // when the table takes no edits and openTable refuses another file.
    const BatchTableModel *model = model_;
    runJob(QStringLiteral("Ukládám výsledky"), [model, path, xlsx, baseline = baseline_](const JobProgress &progress) {
        const std::unique_ptr<ResultWriter> writer = xlsx ? xlsxResults(path) : csvResults(path);
        const LoadedTable &table = *model->table();
        const QChar decimal = separatorOf(table.origin.convention);
        // The engine is made inside the job, so it belongs to the worker thread. It uses the
        // table's decimal separator because it reads the cells' texts again for withLines.
        const RowEngine engine(decimal);
        const qint64 total = qint64(table.rows.size());
        qint64 done = 0;
        ResultRow cells;
        for (const TableRow &r : table.rows) {
            // Progress is told at rows 0, 256, 512 and so on, which keeps its cost small. A cancel
            // is therefore noticed within 256 rows.
            if (done % 256 == 0)
                progress(done, total);
            resultRow(r.input, withLines(r, engine), decimal, cells);
            writer->row(cells);
            ++done;
        }
        // The last point at which a cancel is noticed: what follows, the summary and the finish,
        // runs to its end.
        progress(total, total);
        // The comparison as the command line writes it, notes and all.
        const Summary summary = model->summary(baseline);
        writer->summarize(summary);
        // The problems handed over are the table's own followed by the checks that the comparison
        // added.
        writer->finish(model->totals(), model->problems() + summary.checks);
    }, [this, path] { confirmWritten(QStringLiteral("Výsledky uloženy do „%1“."), path); });
}

void BatchWindow::saveReport()
{
    if (!model_->table() || worker_)
        return;
    const QString path = chooseFile(this, FileAction::Save, QStringLiteral("Uložit zprávu jako PDF"),
                                    QStringLiteral("Dokument PDF (*.pdf)"),
                                    besideTheTable(model_->table(), QStringLiteral("-zprava.pdf")));
    if (path.isEmpty() || overwritesTheTable(path))
        return;
    // The input is gathered on the window's thread before the job starts, so the worker does not
    // read details_ or baseline_.
    const ReportInput input = reportInput();
    runJob(QStringLiteral("Kreslím zprávu"), [input, path](const JobProgress &progress) {
        // The captured input is constant inside the job, so a copy takes the progress callback.
        // That callback refers to the job's own progress argument and may not outlive this call.
        ReportInput drawn = input;
        drawn.progress = [&progress](int page, int pages) { progress(page, pages); };
        saveReportPdf(path, drawn);
    }, [this, path] { confirmWritten(QStringLiteral("Zpráva uložena do „%1“."), path); });
}

// Ends a successful job. The text must hold a "%1" for the path. jobFinished comes last, because
// it may end the loop in saveTableAndWait, and the window should be up to date by then.
void BatchWindow::confirmWritten(const QString &text, const QString &path)
{
    status_->setText(text.arg(QDir::toNativeSeparators(path)));
    // The status bar is away from the focus: a screen reader hears it too,
    // once the window is active again after the file dialog (a quick job
    // ends before that, and a reader passes over an inactive window).
    announceWhenActive(this, status_->text());
    emit jobFinished(true);
}

ReportInput BatchWindow::reportInput() const
{
    // An empty title falls back on the table's file name without its extension. The model goes in
    // as a pointer, so the report reads the table while it is drawn and the window must stay busy
    // until then.
    ReportInput input{model_, details_.title.isEmpty() ? reportTitle() : details_.title, QDateTime::currentDateTime()};
    input.office = details_.office;
    input.author = details_.author;
    input.studyDate = details_.date;
    input.baseline = baseline_;
    input.municipalityPages = details_.municipalityPages;
    return input;
}

// Asks for the report's details and keeps them in details_ for the next report or print.
// Cancelling returns before the assignment, so the earlier details remain.
void BatchWindow::editReportDetails()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Údaje zprávy"));
    auto *form = new QFormLayout;
    auto *title = new QLineEdit(details_.title, &dialog);
    // The placeholder shows the very title that reportInput uses when the field is left empty.
    title->setPlaceholderText(reportTitle());
    auto *office = new QLineEdit(details_.office, &dialog);
    auto *author = new QLineEdit(details_.author, &dialog);
    auto *date = new QLineEdit(details_.date, &dialog);
    date->setPlaceholderText(QLocale(QLocale::Czech).toString(QDate::currentDate(), QStringLiteral("d. M. yyyy")));
    auto *pages = new QCheckBox(QStringLiteral("&Stránky jednotlivých obcí"), &dialog);
    pages->setChecked(details_.municipalityPages);
    form->addRow(QStringLiteral("&Název studie:"), title);
    form->addRow(QStringLiteral("&Zpracovatel (úřad):"), office);
    form->addRow(QStringLiteral("&Autor:"), author);
    form->addRow(QStringLiteral("&Datum studie:"), date);
    form->addRow(pages);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (reportDetailsHandler()) {
        // A test answers the form as a planner would.
        reportDetailsHandler()(title, office, author, date, pages);
    } else if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The values follow the order of details_'s fields. Trimming matters for the title: one made
    // of spaces becomes empty and so falls back on the file name.
    details_ = {title->text().trimmed(), office->text().trimmed(), author->text().trimmed(), date->text().trimmed(),
                pages->isChecked()};
}

void BatchWindow::print()
{
    if (!model_->table())
        return;
    if (worker_)
        return;
    // The printer is held by a shared pointer because the job is stored in a std::function, which
    // needs a copyable callable; it also keeps the printer alive until the job is gone.
    std::shared_ptr<QPrinter> printer = chooseReportPrinter(this);
    if (!printer)
        return;
    const ReportInput input = reportInput();
    runJob(QStringLiteral("Tisknu zprávu"), [input, printer](const JobProgress &progress) {
        ReportInput drawn = input;
        drawn.progress = [&progress](int page, int pages) { progress(page, pages); };
        // A result of 0 is turned into an InputError, so it takes the usual way of a failed job:
        // runJob keeps its message and finishJob shows it.
        if (paintReport(*printer, drawn) == 0)
            throw InputError(QStringLiteral("Zprávu se nepodařilo vytisknout: tiskárnu nelze použít."));
    }, [this] {
        status_->setText(QStringLiteral("Zpráva odeslána na tiskárnu."));
        emit jobFinished(true);
    });
}

// Returns true when the caller may replace or close the table. An unmodified table needs no
// question.
bool BatchWindow::mayDropEdits()
{
    if (!model_->isModified())
        return true;
    switch (askUnsaved(this, QStringLiteral("Tabulka má neuložené úpravy. Uložit je?"))) {
    case UnsavedAnswer::Save:
        // A save that fails or is cancelled gives false, so the caller stops and the edits stay in
        // the window.
        return saveTableAndWait();
    case UnsavedAnswer::Discard:
        return true;
    case UnsavedAnswer::Cancel:
        return false;
    }
    return false;
}

// Stops a running job before the window may go, because the job uses the window's members, and
// then asks about unsaved edits.
void BatchWindow::closeEvent(QCloseEvent *event)
{
    if (worker_) {
        cancelAsked_ = true;
        worker_->wait();
    }
    // Ignoring the event keeps the window open, which is what "Zrušit" in the question leads to.
    if (mayDropEdits())
        event->accept();
    else
        event->ignore();
}

// Accepts a drag whose first item is a local file; the type is not judged here but when the file
// is read.
void BatchWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && !event->mimeData()->urls().isEmpty()
        && event->mimeData()->urls().constFirst().isLocalFile())
        event->acceptProposedAction();
}

void BatchWindow::dropEvent(QDropEvent *event)
{
    // The event is tested again in its own right. Of several files only the first is opened, since
    // the window holds one table.
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return;
    event->acceptProposedAction();
    // The path is copied out now, because the event and its data are gone by the time the timer
    // fires.
    const QString path = urls.constFirst().toLocalFile();
    // After the drop has finished, so the source program is not kept waiting.
    QTimer::singleShot(0, this, [this, path] { openTable(path); });
}

} // namespace kel::batch
