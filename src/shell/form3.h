#pragma once

#include "shell/resultspages.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"

class QAction;

namespace kel {

// The main window: module launchers, the municipality name and the results
// log with its file.
class TForm3 : public TForm {
    Q_OBJECT
public:
    TForm3();

    // Appends one result line to the log, prefixed with the municipality
    // name when one is entered. Does not show the window.
    void vysledek(const QString &line);

    TLabel *Label1;
    TLabel *Label3;
    TLabel *Label4;
    TEdit *obec;
    TGroupBox *GroupBox1;
    TButton *Button1;
    TButton *Button5;
    TButton *Button2;
    TButton *Button3;
    TButton *Button4;
    TButton *Button6;
    TLabel *Label2;
    TMemo *Memo1;
    TButton *Button7;
    TButton *Button9;
    TButton *Button8;
    TSaveDialog *SaveDialog1;
    // Non-visual: the PDF's save dialog and the log's actions, offered in
    // its right-click menu and by their shortcuts.
    TSaveDialog *SaveDialog2;
    QAction *CopyAllAction;
    QAction *PrintAction;
    QAction *SavePdfAction;
    QAction *SaveTxtAction;
    QAction *MethodAction;
    // Ctrl+Z undoes the log's last change wherever the focus is in the
    // window (the name field keeps its own undo while it has one).
    QAction *UndoLogAction;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void CopyAllClick();
    void PrintClick();
    void SavePdfClick();

protected:
    void FormClose() override;
    void focusOnOpening() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader();
    void buildLaunchers();
    void buildLog();
    void buildLogActions();
    ResultsPages printedPages() const;

    // Every name a line was given as its prefix, for the printed header.
    QStringList prefixesGiven_;
    // Gives the log the focus with the caret at the start of its newest
    // line, where a screen reader starts reading.
    void focusNewestLine();
    // Tells a screen reader what the log's newest line now is, after what
    // was done to it ("Vráceno zpět"), or that the log is empty.
    void sayNewestLine(const QString &what);

    bool newResult_ = false;
};

} // namespace kel
