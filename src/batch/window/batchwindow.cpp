#include "batch/window/batchwindow.h"

#include "batch/engine/inputerror.h"
#include "batch/io/output.h"
#include "batch/window/chart.h"
#include "batch/window/filechooser.h"
#include "batch/window/report.h"
#include "common/fpuguard.h"
#include "files/fileidentity.h"
#include "method/methoddocument.h"
#include "toolkit/dialogs.h"
#include "toolkit/methodview.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

namespace kel::batch {

namespace {

UnsavedQuestion &unsavedQuestion()
{
    static UnsavedQuestion q;
    return q;
}

UnsavedAnswer askUnsaved(QWidget *owner, const QString &text)
{
    if (unsavedQuestion())
        return unsavedQuestion()(text);
    QMessageBox box(QMessageBox::Question, applicationTitle, text, QMessageBox::NoButton, owner);
    QPushButton *save = box.addButton(QStringLiteral("Uložit"), QMessageBox::AcceptRole);
    QPushButton *drop = box.addButton(QStringLiteral("Neukládat"), QMessageBox::DestructiveRole);
    QPushButton *stay = box.addButton(QStringLiteral("Zrušit"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(stay);
    box.exec();
    if (box.clickedButton() == save)
        return UnsavedAnswer::Save;
    if (box.clickedButton() == drop)
        return UnsavedAnswer::Discard;
    return UnsavedAnswer::Cancel;
}

const QString tableFilter = QStringLiteral("Tabulky obcí (*.xlsx *.csv)");

} // namespace

void setUnsavedQuestion(UnsavedQuestion question) { unsavedQuestion() = std::move(question); }

BatchWindow::BatchWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(batchWindowTitle + QStringLiteral("[*]"));
    setAcceptDrops(true);
    resize(1100, 720);

    model_ = new BatchTableModel(this);
    undo_ = new QUndoStack(this);
    model_->setUndoStack(undo_);
    connect(undo_, &QUndoStack::cleanChanged, model_, [this](bool clean) { model_->setModified(!clean); });
    connect(model_, &BatchTableModel::modifiedChanged, this, [this](bool m) { setWindowModified(m); });
    connect(model_, &BatchTableModel::problemsChanged, this, [this] { refreshViews(); });

    tabs_ = new QTabWidget(this);
    auto *tablePage = new QSplitter(Qt::Vertical, tabs_);
    table_ = new QTableView(tablePage);
    table_->setModel(model_);
    table_->setAccessibleName(QStringLiteral("Tabulka obcí"));
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setTabKeyNavigation(false);
    table_->horizontalHeader()->setDefaultSectionSize(120);
    table_->horizontalHeader()->setHighlightSections(true);
    // Column widths from the first rows only: measuring every row of a
    // country's table would take longer than computing it.
    table_->horizontalHeader()->setResizeContentsPrecision(50);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    auto *lower = new QWidget(tablePage);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 4, 0, 0);
    problemsLabel_ = new QLabel(QStringLiteral("&Problémy"), lower);
    problems_ = new QListWidget(lower);
    problems_->setAccessibleName(QStringLiteral("Problémy"));
    problems_->setUniformItemSizes(true);
    problemsLabel_->setBuddy(problems_);
    lowerLayout->addWidget(problemsLabel_);
    lowerLayout->addWidget(problems_);
    tablePage->addWidget(table_);
    tablePage->addWidget(lower);
    tablePage->setStretchFactor(0, 3);
    tablePage->setStretchFactor(1, 1);
    connect(problems_, &QListWidget::itemActivated, this, [this](QListWidgetItem *) { showProblem(problems_->currentRow()); });
    connect(problems_, &QListWidget::itemClicked, this, [this](QListWidgetItem *) { showProblem(problems_->currentRow()); });
    tabs_->addTab(tablePage, QStringLiteral("&Tabulka"));

    summary_ = new QTableWidget(tabs_);
    summary_->setAccessibleName(QStringLiteral("Souhrn po scénářích"));
    summary_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabs_->addTab(summary_, QStringLiteral("&Souhrn"));

    auto *chartPage = new QWidget(tabs_);
    auto *chartLayout = new QVBoxLayout(chartPage);
    auto *pickRow = new QHBoxLayout;
    auto *pickLabel = new QLabel(QStringLiteral("&Obec:"), chartPage);
    picker_ = new QComboBox(chartPage);
    picker_->setMinimumContentsLength(30);
    pickLabel->setBuddy(picker_);
    pickRow->addWidget(pickLabel);
    pickRow->addWidget(picker_, 1);
    chart_ = new ChartView(chartPage);
    chartLayout->addLayout(pickRow);
    chartLayout->addWidget(chart_, 1);
    connect(picker_, &QComboBox::currentIndexChanged, this, [this] { refreshChart(); });
    tabs_->addTab(chartPage, QStringLiteral("&Graf"));
    setCentralWidget(tabs_);

    status_ = new QLabel(QStringLiteral("Otevřete tabulku obcí (Ctrl+O) nebo ji sem přetáhněte."), this);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 1000);
    progress_->setAccessibleName(QStringLiteral("Průběh výpočtu"));
    cancel_ = new QPushButton(QStringLiteral("Zrušit"), this);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelLoading(); });
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(progress_);
    statusBar()->addPermanentWidget(cancel_);
    progress_->hide();
    cancel_->hide();

    poll_ = new QTimer(this);
    poll_->setInterval(50);
    connect(poll_, &QTimer::timeout, this, [this] {
        progress_->setValue(permille_.load());
        status_->setText(QStringLiteral("Načítám a počítám: %1 řádků…").arg(rowsRead_.load()));
    });

    buildMenus();
    refreshViews();
}

BatchWindow::~BatchWindow()
{
    if (worker_) {
        cancelAsked_ = true;
        worker_->wait();
    }
}

void BatchWindow::buildMenus()
{
    const auto add = [this](QMenu *menu, const QString &text, const QKeySequence &keys, auto slot) {
        QAction *a = menu->addAction(text);
        if (!keys.isEmpty())
            a->setShortcut(keys);
        connect(a, &QAction::triggered, this, slot);
        actions_ << a;
        return a;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Soubor"));
    add(file, QStringLiteral("&Otevřít tabulku…"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { chooseAndOpen(); });
    add(file, QStringLiteral("&Uložit tabulku"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { saveTable(); });
    add(file, QStringLiteral("Uložit tabulku &jako…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
        [this] { saveTableAs(); });
    add(file, QStringLiteral("Uložit &vzor tabulky…"), QKeySequence(), [this] { saveTemplate(); });
    file->addSeparator();
    add(file, QStringLiteral("Uložit výsledky jako &XLSX…"), QKeySequence(Qt::CTRL | Qt::Key_E),
        [this] { saveResults(true); });
    add(file, QStringLiteral("Uložit výsledky jako &CSV…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
        [this] { saveResults(false); });
    add(file, QStringLiteral("Uložit &zprávu jako PDF…"), QKeySequence(Qt::CTRL | Qt::Key_R), [this] { saveReport(); });
    add(file, QStringLiteral("&Tisk…"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { print(); });
    file->addSeparator();
    add(file, QStringLiteral("&Konec"), QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });

    QMenu *edit = menuBar()->addMenu(QStringLiteral("Úpr&avy"));
    QAction *undo = add(edit, QStringLiteral("&Zpět"), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { undo_->undo(); });
    QAction *redo = add(edit, QStringLiteral("Z&novu"), QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { undo_->redo(); });
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(undo_, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(undo_, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Nápověda"));
    // The figures in the window's own decimal comma, as its tables show them.
    add(help, methodWindowTitle, QKeySequence(Qt::Key_F1), [] { showMethodDocument(methodDocument(u','), QString()); });
}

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

bool BatchWindow::isLoading() const { return worker_ != nullptr; }

void BatchWindow::cancelLoading() { cancelAsked_ = true; }

void BatchWindow::setBusy(bool busy)
{
    progress_->setVisible(busy);
    cancel_->setVisible(busy);
    for (QAction *a : actions_) {
        QString t = a->text();
        t.remove(u'&');
        if (t != QStringLiteral("Konec") && t != methodWindowTitle)
            a->setEnabled(!busy);
    }
    table_->setEnabled(!busy);
    if (busy) {
        progress_->setValue(0);
        poll_->start();
        cancel_->setFocus();
    } else {
        poll_->stop();
    }
}

void BatchWindow::chooseAndOpen()
{
    const QString path = chooseFile(this, FileAction::Open, QStringLiteral("Otevřít tabulku"), tableFilter);
    if (!path.isEmpty())
        openTable(path);
}

void BatchWindow::openTable(const QString &path)
{
    if (worker_ || !mayDropEdits())
        return;
    // A named pipe or a device would hold the window in its open until some
    // other program writes to it; what it is comes from the file system
    // alone, which opens nothing.
    const QFileInfo info(path);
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
    cancelAsked_ = false;
    permille_ = 0;
    rowsRead_ = 0;
    pendingError_.clear();
    pending_.reset();
    loadingPath_ = path;
    worker_ = QThread::create([this, path] {
        // A new thread starts with the system's x87 control word, which
        // under Windows rounds to 53 bits.
        const FpuGuard guard;
        try {
            pending_ = loadTable(path, [this](qint64 rows, double fraction) {
                rowsRead_ = rows;
                permille_ = int(fraction * 1000);
                return !cancelAsked_.load();
            });
        } catch (const InputError &e) {
            pendingError_ = e.message();
        } catch (const std::exception &e) {
            pendingError_ = QString::fromUtf8(e.what());
        }
    });
    connect(worker_, &QThread::finished, this, [this] { finishLoading(); });
    setBusy(true);
    worker_->start();
}

void BatchWindow::finishLoading()
{
    worker_->wait();
    worker_->deleteLater();
    worker_ = nullptr;
    setBusy(false);
    if (!pendingError_.isEmpty()) {
        status_->setText(QStringLiteral("Tabulku se nepodařilo načíst."));
        showMessage(pendingError_);
        emit tableLoaded(false);
        return;
    }
    if (!pending_) {
        status_->setText(QStringLiteral("Načítání zrušeno; zůstává předchozí tabulka."));
        emit tableLoaded(false);
        return;
    }
    model_->setTable(std::move(pending_));
    undo_->clear();
    undo_->setClean();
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
    pickerKeys_.push_back({});
    QSet<QString> seen;
    for (const TableRow &r : model_->table()->rows) {
        const QString &code = r.input.cell(kod_obce), &name = r.input.cell(obec);
        const QString key = code.isEmpty() ? u'|' + name : code;
        if (seen.contains(key))
            continue;
        seen.insert(key);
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

void BatchWindow::refreshViews()
{
    problems_->clear();
    QStringList texts;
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
    refreshSummary();
    refreshChart();
}

void BatchWindow::refreshSummary()
{
    const QList<ScenarioTotals> &totals = model_->totals();
    QStringList headers;
    std::vector<std::pair<int, bool>> columns; // scenario, difference
    for (int s = 0; s < totals.size(); ++s) {
        headers << totals[s].scenario;
        columns.push_back({s, false});
        if (totals[s].scenario != defaultScenario) {
            headers << QStringLiteral("rozdíl %1 proti „výchozí“").arg(totals[s].scenario);
            columns.push_back({s, true});
        }
    }
    summary_->clear();
    summary_->setColumnCount(int(columns.size()));
    summary_->setRowCount(totals.isEmpty() ? 0 : figureCount + 1);
    summary_->setHorizontalHeaderLabels(headers);
    QStringList rows{QStringLiteral("Řádků v součtu")};
    for (int f = 0; f < figureCount; ++f)
        rows << figureTitle(f);
    summary_->setVerticalHeaderLabels(rows);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const auto [s, diff] = columns[c];
        const ScenarioTotals &t = totals[s];
        if (!diff)
            summary_->setItem(0, int(c), new QTableWidgetItem(QString::number(t.rows)));
        for (int f = 0; f < figureCount; ++f) {
            QString text;
            if (diff) {
                if (const auto d = differenceToDefault(t, totals, f))
                    text = floatToStr(*d, u',');
            } else if (t.has(f)) {
                text = floatToStr(t.sum(f), u',');
            }
            auto *item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            summary_->setItem(f + 1, int(c), item);
        }
    }
    summary_->resizeColumnsToContents();
}

void BatchWindow::refreshChart()
{
    if (!model_->table()) {
        chart_->setChart({});
        return;
    }
    const int i = picker_->currentIndex();
    if (i <= 0) {
        chart_->setChart(regionChart(QStringLiteral("Celý region – ") + reportTitle(), model_->totals()));
        return;
    }
    const auto &[code, name] = pickerKeys_[std::size_t(i)];
    chart_->setChart(municipalityChart(picker_->itemText(i), model_->table()->rows, code, name));
}

void BatchWindow::showProblem(int row)
{
    if (row < 0 || row >= model_->problems().size())
        return;
    const QModelIndex index = model_->indexOf(model_->problems()[row]);
    if (!index.isValid())
        return;
    tabs_->setCurrentIndex(0);
    table_->setCurrentIndex(index);
    table_->scrollTo(index);
    table_->setFocus();
}

QString BatchWindow::reportTitle() const
{
    return model_->table() ? QFileInfo(model_->table()->origin.path).completeBaseName() : QString();
}

bool BatchWindow::saveTable()
{
    if (!model_->table())
        return false;
    return saveTableTo(model_->table()->origin.path);
}

bool BatchWindow::saveTableTo(const QString &path)
{
    try {
        kel::batch::saveTable(*model_->table(), path);
    } catch (const InputError &e) {
        showMessage(e.message());
        return false;
    }
    model_->tableSaved(path);
    undo_->setClean();
    model_->setModified(false);
    status_->setText(QStringLiteral("Tabulka uložena do „%1“.").arg(path));
    return true;
}

void BatchWindow::saveTableAs()
{
    if (!model_->table())
        return;
    // The table's own form only: a workbook's other sheets and formulas have
    // no place in a CSV, and a CSV's rows no sheet to be copied into.
    const TableOrigin &origin = model_->table()->origin;
    const bool xlsx = origin.format == TableOrigin::Xlsx;
    const QString path = chooseFile(this, FileAction::Save, QStringLiteral("Uložit tabulku jako"),
                                    xlsx ? QStringLiteral("Sešit XLSX (*.xlsx)") : QStringLiteral("Text CSV (*.csv)"));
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
    const QString path = chooseFile(this, FileAction::Save, QStringLiteral("Uložit vzor tabulky"),
                                    QStringLiteral("Sešit XLSX (*.xlsx);;Text CSV (*.csv)"));
    if (path.isEmpty() || overwritesTheTable(path))
        return;
    try {
        writeTemplate(path);
    } catch (const InputError &e) {
        showMessage(e.message());
    }
}

void BatchWindow::saveResults(bool xlsx)
{
    if (!model_->table())
        return;
    const QString path = chooseFile(this, FileAction::Save,
                                    xlsx ? QStringLiteral("Uložit výsledky jako XLSX")
                                         : QStringLiteral("Uložit výsledky jako CSV"),
                                    xlsx ? QStringLiteral("Sešit XLSX (*.xlsx)") : QStringLiteral("Text CSV (*.csv)"));
    if (path.isEmpty() || overwritesTheTable(path))
        return;
    try {
        const std::unique_ptr<ResultWriter> writer = xlsx ? xlsxResults(path) : csvResults(path);
        const QChar decimal = separatorOf(model_->table()->origin.convention);
        for (const TableRow &r : model_->table()->rows)
            writer->row(resultRow(r.input, r.result, decimal));
        writer->finish(model_->totals(), model_->problems());
    } catch (const InputError &e) {
        showMessage(e.message());
    }
}

void BatchWindow::saveReport()
{
    if (!model_->table())
        return;
    const QString path = chooseFile(this, FileAction::Save, QStringLiteral("Uložit zprávu jako PDF"),
                                    QStringLiteral("Dokument PDF (*.pdf)"));
    if (path.isEmpty() || overwritesTheTable(path))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        saveReportPdf(path, {model_, reportTitle(), QDateTime::currentDateTime()});
        QApplication::restoreOverrideCursor();
    } catch (const InputError &e) {
        QApplication::restoreOverrideCursor();
        showMessage(e.message());
    }
}

void BatchWindow::print()
{
    if (!model_->table())
        return;
    printReport(this, {model_, reportTitle(), QDateTime::currentDateTime()});
}

bool BatchWindow::mayDropEdits()
{
    if (!model_->isModified())
        return true;
    switch (askUnsaved(this, QStringLiteral("Tabulka má neuložené úpravy. Uložit je?"))) {
    case UnsavedAnswer::Save:
        return saveTable();
    case UnsavedAnswer::Discard:
        return true;
    case UnsavedAnswer::Cancel:
        return false;
    }
    return false;
}

void BatchWindow::closeEvent(QCloseEvent *event)
{
    if (worker_) {
        cancelAsked_ = true;
        worker_->wait();
    }
    if (mayDropEdits())
        event->accept();
    else
        event->ignore();
}

void BatchWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && !event->mimeData()->urls().isEmpty()
        && event->mimeData()->urls().constFirst().isLocalFile())
        event->acceptProposedAction();
}

void BatchWindow::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return;
    event->acceptProposedAction();
    const QString path = urls.constFirst().toLocalFile();
    // After the drop has finished, so the source program is not kept waiting.
    QTimer::singleShot(0, this, [this, path] { openTable(path); });
}

} // namespace kel::batch
