#pragma once

#include "batch/window/batchtable.h"

#include <QMainWindow>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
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

class BatchWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit BatchWindow(QWidget *parent = nullptr);
    ~BatchWindow() override;

    // Reads and computes the table in the background; tableLoaded follows.
    void openTable(const QString &path);
    bool isLoading() const;
    void cancelLoading();

    BatchTableModel *model() const { return model_; }
    QTableView *tableView() const { return table_; }
    QListWidget *problemList() const { return problems_; }
    QTableWidget *summary() const { return summary_; }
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

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildMenus();
    void chooseAndOpen();
    bool saveTable();
    bool saveTableTo(const QString &path);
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

    BatchTableModel *model_;
    QUndoStack *undo_;
    QTabWidget *tabs_;
    QTableView *table_;
    QListWidget *problems_;
    QLabel *problemsLabel_;
    QTableWidget *summary_;
    ChartView *chart_;
    QComboBox *picker_;
    QProgressBar *progress_;
    QPushButton *cancel_;
    QLabel *status_;
    QTimer *poll_;
    QList<QAction *> actions_;
    // The picked municipality's code and name, by the picker's index.
    std::vector<std::pair<QString, QString>> pickerKeys_;

    QThread *worker_ = nullptr;
    std::atomic<bool> cancelAsked_{false};
    std::atomic<int> permille_{0};
    std::atomic<qint64> rowsRead_{0};
    std::unique_ptr<LoadedTable> pending_;
    QString pendingError_;
    QString loadingPath_;
};

} // namespace kel::batch
