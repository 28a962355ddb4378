#include "shell/form3.h"

#include "advisor/form5.h"
#include "brko/form1.h"
#include "bro/form4.h"
#include "containers/form6.h"
#include "economy/form7.h"
#include "shell/methodwindow.h"
#include "shell/printers.h"
#include "files/resultsfile.h"
#include "shell/resultspages.h"
#include "shell/windowset.h"
#include "toolkit/dialogs.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace kel {

TForm3::TForm3() : TForm(QStringLiteral("Modelování faktorů pro Kelvora"), 252, 174, 761, 428)
{
    buildHeader();
    buildLaunchers();
    buildLog();
    buildLogActions();
    tabOrder({GroupBox1, Button4, Button6, Memo1, Button7, Button8, Button9, obec});
    setOpeningFocus(Button1);
}

void TForm3::buildHeader()
{
    Label1 = new TLabel(this, 104, 24, 504, 29, QStringLiteral("Modelování faktorů pro Kelvora"));
    Label1->setTitleFont(23);
    Label3 = new TLabel(this, 48, 96, 197, 13, QStringLiteral("Prosím vyberte modul, který se má počítat"));
    Label4 = new TLabel(this, 424, 96, 146, 13, QStringLiteral("Zadejte název obce (volitelné):"));
    obec = new TEdit(this, 584, 88, 121, 21);
    obec->setNumberField(false);
    obec->installEventFilter(this);
    Label4->describes(obec);
}

void TForm3::buildLaunchers()
{
    GroupBox1 = new TGroupBox(this, 16, 144, 377, 177, QStringLiteral("Dostupné moduly "));
    Button1 = new TButton(GroupBox1, 16, 40, 161, 25, QStringLiteral("Výpočet množství BRKO"));
    Button5 = new TButton(GroupBox1, 192, 40, 161, 25, QStringLiteral("Ekonomická rozvaha"));
    Button2 = new TButton(GroupBox1, 16, 80, 161, 25, QStringLiteral("Výpočet množství BRO"));
    Button3 = new TButton(GroupBox1, 192, 80, 161, 25, QStringLiteral("Návrh systému sběru biomasy"));
    tabOrder({Button1, Button2, Button3, Button5});
    // Lies over the lower part of the group box, so it is created after it.
    Button4 = new TButton(this, 32, 264, 161, 25, QStringLiteral("Výpočet počtu nádob"));
    Button6 = new TButton(this, 32, 352, 75, 25, QStringLiteral("Konec"));

    Button1->onClick(this, &TForm3::Button1Click);
    Button2->onClick(this, &TForm3::Button2Click);
    Button3->onClick(this, &TForm3::Button3Click);
    Button4->onClick(this, &TForm3::Button4Click);
    Button5->onClick(this, &TForm3::Button5Click);
    Button6->onClick(this, &TForm3::Button6Click);
}

void TForm3::buildLog()
{
    Label2 = new TLabel(this, 408, 144, 42, 13, QStringLiteral("Výsledky"));
    Memo1 = new TMemo(this, 408, 160, 321, 161);
    Label2->describes(Memo1);
    Button7 = new TButton(this, 408, 328, 129, 25, QStringLiteral("Smazat výsledky"));
    Button9 = new TButton(this, 544, 328, 129, 25, QStringLiteral("Smazat poslední výsledek"));
    Button8 = new TButton(this, 408, 360, 129, 25, QStringLiteral("Uložit výsledky jako TXT"));
    SaveDialog1 = new TSaveDialog(this, QStringLiteral("Textové soubory|*.txt"), QStringLiteral("txt"));

    Button7->onClick(this, &TForm3::Button7Click);
    Button9->onClick(this, &TForm3::Button9Click);
    Button8->onClick(this, &TForm3::Button8Click);
}

void TForm3::buildLogActions()
{
    SaveDialog2 = new TSaveDialog(this, QStringLiteral("Dokumenty PDF|*.pdf"), QStringLiteral("pdf"));

    // The shortcuts work while the main window is active, with or without
    // the menu; F1 belongs to every window.
    const auto action = [this](const QString &text, const QKeySequence &keys, void (TForm3::*handler)()) {
        auto *a = new QAction(text, this);
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, [this, handler] { runHandler([&] { (this->*handler)(); }); });
        addAction(a);
        return a;
    };
    CopyAllAction = action(QStringLiteral("Kopírovat vše"), {}, &TForm3::CopyAllClick);
    PrintAction = action(QStringLiteral("Tisk výsledků…"), QKeySequence(Qt::CTRL | Qt::Key_P), &TForm3::PrintClick);
    SavePdfAction = action(QStringLiteral("Uložit výsledky jako PDF…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                           &TForm3::SavePdfClick);
    // The button's own handler: the menu entry and the button are one save.
    SaveTxtAction =
        action(QStringLiteral("Uložit výsledky jako TXT…"), QKeySequence(Qt::CTRL | Qt::Key_S), &TForm3::Button8Click);
    Memo1->setExtraMenuActions({CopyAllAction, PrintAction, SavePdfAction, SaveTxtAction});
    MethodAction = createMethodAction(this);

    UndoLogAction = new QAction(QStringLiteral("Zpět ve výsledcích"), this);
    UndoLogAction->setShortcut(QKeySequence::Undo);
    connect(UndoLogAction, &QAction::triggered, this, [this] {
        if (!Memo1->document()->isUndoAvailable()) {
            announce(this, QStringLiteral("Není co vrátit."));
            return;
        }
        Memo1->undo();
        focusNewestLine();
        sayNewestLine(QStringLiteral("Vráceno zpět"));
    });
    addAction(UndoLogAction);
}

bool TForm3::eventFilter(QObject *watched, QEvent *event)
{
    // The name field claims Ctrl+Z even with nothing to undo; then it is the
    // log's.
    if (watched == obec && event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Undo) && !obec->isUndoAvailable()) {
            event->ignore();
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

void TForm3::focusNewestLine()
{
    const int lines = Memo1->Count();
    QTextCursor caret = Memo1->textCursor();
    caret.setPosition(lines > 0 ? Memo1->document()->findBlockByNumber(lines - 1).position() : 0);
    Memo1->setTextCursor(caret);
    Memo1->setFocus(Qt::OtherFocusReason);
}

void TForm3::sayNewestLine(const QString &what)
{
    const int lines = Memo1->Count();
    if (lines == 0)
        announce(this, what + QStringLiteral(", výsledky jsou prázdné."));
    else
        announce(this, what + QStringLiteral(", poslední výsledek: ")
                           + Memo1->document()->findBlockByNumber(lines - 1).text());
}

void TForm3::focusOnOpening()
{
    // Back from a module with a new result, the log has the focus on the
    // new line, so that it is what a screen reader says first.
    if (newResult_) {
        newResult_ = false;
        focusNewestLine();
        return;
    }
    TForm::focusOnOpening();
}

void TForm3::vysledek(const QString &line)
{
    // The emptiness test is on the exact text: a name of blanks is a name.
    if (!obec->Text().isEmpty()) {
        if (!prefixesGiven_.contains(obec->Text()))
            prefixesGiven_ << obec->Text();
        Memo1->Add(obec->Text() + QStringLiteral(": ") + line);
    } else
        Memo1->Add(line);
    if (!isVisible())
        newResult_ = true;
}

void TForm3::Button1Click()
{
    Form1->Show();
    Hide();
}

void TForm3::Button2Click()
{
    Form4->Show();
    Hide();
}

void TForm3::Button3Click()
{
    Form5->Show();
    Hide();
}

void TForm3::Button4Click()
{
    Form6->Show();
    Hide();
}

void TForm3::Button5Click()
{
    Form7->Show();
    Hide();
}

void TForm3::Button6Click() { TApplication::Terminate(); }

void TForm3::FormClose() { TApplication::Terminate(); }

// Both changes of the log are shown where they happen: the log takes the
// focus on what is left of it, and a screen reader is told what that is.
// The focus alone is not enough: a log that had the focus already does not
// take it again, and a screen reader says nothing.
void TForm3::Button7Click()
{
    Memo1->Clear();
    focusNewestLine();
    announce(this, QStringLiteral("Výsledky smazány."));
}

void TForm3::Button9Click()
{
    if (Memo1->Count() == 0)
        return;
    Memo1->DeleteLast();
    focusNewestLine();
    sayNewestLine(QStringLiteral("Poslední výsledek smazán"));
}

void TForm3::Button8Click()
{
    if (!SaveDialog1->Execute())
        return;
    saveFileBytes(SaveDialog1->FileName(), Memo1->FileBytes());
    // Nothing on screen changes on a save; a screen reader is told it is
    // done, once the save dialog has given the window back.
    announceWhenActive(this, QStringLiteral("Výsledky uloženy do souboru ") + QFileInfo(SaveDialog1->FileName()).fileName()
                       + QStringLiteral("."));
}

ResultsPages TForm3::printedPages() const
{
    // The log's lines as they are now, read from the log itself one at a
    // time: a copy of a long log would cost as much memory as the log.
    ResultsPages pages;
    const QTextDocument *document = Memo1->document();
    pages.lineCount = Memo1->Count();
    pages.line = [document](int i) { return document->findBlockByNumber(i).text(); };
    pages.municipalities = prefixesGiven_;
    pages.printedAt = QDateTime::currentDateTime();
    return pages;
}

void TForm3::CopyAllClick()
{
    // The log's own text (a no-break space stays one), with the clipboard's
    // line breaks; the system adds its CR where it uses one.
    QString text = Memo1->Text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QGuiApplication::clipboard()->setText(text);
}

void TForm3::PrintClick()
{
    if (!printerInstalled()) {
        showMessage(QStringLiteral("Není nainstalována žádná tiskárna. Výsledky můžete uložit jako PDF."));
        SavePdfClick();
        return;
    }
    printResults(this, printedPages());
}

void TForm3::SavePdfClick()
{
    if (!SaveDialog2->Execute())
        return;
    // A PDF under a name of another kind would take that file's place
    // without a question.
    const QString path = pdfFileName(SaveDialog2->FileName());
    if (saveResultsPdf(this, path, printedPages()))
        announceWhenActive(this, QStringLiteral("Výsledky uloženy do souboru ") + QFileInfo(path).fileName()
                           + QStringLiteral("."));
}

} // namespace kel
