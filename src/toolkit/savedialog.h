#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace kel {

// The save-as dialog with one file type. It never asks before replacing a
// file. Execute returns false on cancel or an empty name; a name without an
// extension gets the default one. FileName is the last name chosen and where
// the next dialog starts: in its folder, with that name. The first dialog
// starts in the user's documents, never in the folder the program was
// started from. A cancelled dialog changes neither, wherever the user
// browsed in it.
class TSaveDialog : public QObject {
    Q_OBJECT
public:
    TSaveDialog(QWidget *owner, const QString &filter, const QString &defaultExt);

    bool Execute();
    QString FileName() const { return fileName_; }
    QString Filter() const { return filter_; }
    QString DefaultExt() const { return defaultExt_; }
    // The folder the next dialog opens in.
    QString InitialFolder() const;

    // The seam: returns the chosen name (empty for cancel). An empty
    // function restores the system dialog.
    using Chooser = std::function<QString(QWidget *owner, const QString &initialName)>;
    static void setChooser(Chooser chooser);

private:
    QString runSystemDialog();

    QWidget *owner_;
    QString filter_;
    QString defaultExt_;
    QString fileName_;
};

// The name with ".ext" added when it has no extension; a final dot stands
// for no extension ("vysledky." gives "vysledky.txt").
QString withDefaultExtension(QString name, const QString &defaultExt);

} // namespace kel
