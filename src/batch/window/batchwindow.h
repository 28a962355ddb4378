#pragma once

#include "batch/window/batchtable.h"
#include "batch/window/report.h"
#include "batch/engine/summary.h"

#include <QAbstractTableModel>

#include <QMainWindow>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QThread;
class QTimer;
class QUndoStack;

namespace kel::batch {

class ChartView;

inline const QString batchWindowTitle = QStringLiteral("Kelvora – hromadný výpočet");

// The question before unsaved edits are lost: save them, drop them, or stay.
enum class UnsavedAnswer { Save, Discard, Cancel };
// The seam for that question; an empty function restores the real box.
using UnsavedQuestion = std::function<UnsavedAnswer(const QString &text)>;
void setUnsavedQuestion(UnsavedQuestion question);
// The seam for the form "Údaje zprávy": given its fields, fills them as the
// planner would, instead of showing it. An empty function restores it.
using ReportDetailsHandler =
    std::function<void(QLineEdit *title, QLineEdit *office, QLineEdit *author, QLineEdit *date, QCheckBox *pages)>;
void setReportDetailsHandler(ReportDetailsHandler handler);

// The per-municipality differences of the one comparison, for the tab
// "Rozdíly": code, name, scenario, then each figure's difference.
class DifferenceModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setSummary(const Summary *summary);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const Summary *summary_ = nullptr;
};

class BatchWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit BatchWindow(QWidget *parent = nullptr);
    ~BatchWindow() override;

    // Reads and computes the table in the background; tableLoaded follows.
    void openTable(const QString &path);
    // Whether a job runs in the background: a load, a save, an export or
    // the report. The window keeps painting meanwhile, and "Zrušit" ends it.
    bool isLoading() const;
    void cancelLoading();

    BatchTableModel *model() const { return model_; }
    QTableView *tableView() const { return table_; }
    QLineEdit *findField() const { return find_; }
    QListWidget *problemList() const { return problems_; }
    QTableWidget *summary() const { return summary_; }
    QComboBox *baselinePicker() const { return baselinePicker_; }
    QLabel *comparisonNotes() const { return notes_; }
    QTableView *differenceView() const { return differenceView_; }
    // The baseline the Souhrn, the differences, the chart and the report
    // compare with.
    const QString &baseline() const { return baseline_; }
    ChartView *chartView() const { return chart_; }
    QComboBox *municipalityPicker() const { return picker_; }
    QTabWidget *tabs() const { return tabs_; }
    QProgressBar *progressBar() const { return progress_; }
    QPushButton *cancelButton() const { return cancel_; }
    QUndoStack *undoStack() const { return undo_; }
    // The menu actions by their text (without the ellipsis' trouble: the
    // text as shown).
    QAction *action(const QString &text) const;

    // The report's title: the file's name without its folder.
    QString reportTitle() const;

signals:
    // The table was read and computed, or its reading failed (then the
    // previous table stays).
    void tableLoaded(bool ok);
    // A save, an export or the report ended: written, or failed or
    // cancelled with the earlier file as it was.
    void jobFinished(bool ok);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildMenus();
    // Enables what the moment allows: nothing but Konec and the help while
    // a job runs, and nothing that needs a table without one.
    void updateActions();
    // The selected cells as tab-separated lines with the decimal comma, as
    // a spreadsheet pastes them as a block: from the table, or from Souhrn
    // with the row and column titles.
    void copyBlock();
    // Such lines from the clipboard into the table from the current cell,
    // as one edit to undo.
    void pasteBlock();
    void deleteSelectedRows();
    // The next row from the current one whose code or name holds the text
    // of the find field, round to the top.
    void findNext();
    // "Jen řádky s problémy": the other rows hidden, not removed.
    void applyFilter();
    void chooseAndOpen();
    bool saveTable();
    // Starts writing the table to path; false when it could not start.
    bool saveTableTo(const QString &path);
    // Saves the table in its place and waits for the outcome, the window
    // painting meanwhile: for the question before edits are dropped.
    bool saveTableAndWait();
    // Says in the status bar what was written where.
    void confirmWritten(const QString &text, const QString &path);
    ReportInput reportInput() const;
    void editReportDetails();
    void refreshBaselines();
    void saveTableAs();
    // Whether path is the open table's own file, which a template, results
    // or a report would replace; says so when it is.
    bool overwritesTheTable(const QString &path) const;
    void saveTemplate();
    void saveResults(bool xlsx);
    void saveReport();
    void print();
    // Whether unsaved edits may go: asks once; true when saved or dropped.
    bool mayDropEdits();
    void finishLoading();
    void refreshViews();
    void refreshSummary();
    void refreshChart();
    void showProblem(int row);
    void setBusy(bool busy);
    // Runs job on a worker with the window busy, the progress shown under
    // label; then, back in the window, done (when the job succeeded). The
    // job's progress(done, total) ends it by throwing once the planner has
    // cancelled; what it wrote is then discarded as after any failure.
    using JobProgress = std::function<void(qint64 done, qint64 total)>;
    void runJob(const QString &label, std::function<void(const JobProgress &progress)> job,
                std::function<void()> done);
    void finishJob();

    BatchTableModel *model_;
    QUndoStack *undo_;
    QTabWidget *tabs_;
    QTableView *table_;
    QListWidget *problems_;
    QLabel *problemsLabel_;
    QTableWidget *summary_;
    QComboBox *baselinePicker_;
    QLabel *notes_;
    DifferenceModel *differences_;
    QTableView *differenceView_;
    QString baseline_ = defaultScenario;
    Summary summaryData_;
    // What the planner set in "Údaje zprávy"; an empty title is the file's.
    struct ReportDetails {
        QString title, office, author, date;
        bool municipalityPages = true;
    } details_;
    ChartView *chart_;
    QComboBox *picker_;
    QProgressBar *progress_;
    QPushButton *cancel_;
    QLabel *status_;
    QTimer *poll_;
    // Where the focus was when a job began, for it to go back there.
    QPointer<QWidget> focusBeforeJob_;
    QList<QAction *> actions_;
    QList<QAction *> tableActions_;
    QAction *undoAction_ = nullptr;
    QAction *onlyProblems_ = nullptr;
    QLineEdit *find_ = nullptr;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QAction *redoAction_ = nullptr;
    // The picked municipality's code and name, by the picker's index.
    std::vector<std::pair<QString, QString>> pickerKeys_;

    QThread *worker_ = nullptr;
    std::atomic<bool> cancelAsked_{false};
    std::atomic<int> permille_{0};
    std::atomic<qint64> rowsRead_{0};
    std::atomic<qint64> rowsTotal_{0};
    QString jobLabel_;
    QString jobFailure_;
    bool jobCancelled_ = false;
    bool loading_ = false;
    std::function<void()> jobDone_;
    std::unique_ptr<LoadedTable> pending_;
    QString loadingPath_;
};

} // namespace kel::batch
