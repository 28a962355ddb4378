#include "toolkit/savedialog.h"
#include "toolkit/placement.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace kel {

namespace {

TSaveDialog::Chooser &chooser()
{
    static TSaveDialog::Chooser c;
    return c;
}

// "Name|*.ext|Other|*.x" to Qt's "Name (*.ext);;Other (*.x)".
QString qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + parts[i + 1] + u')';
    return out.join(QStringLiteral(";;"));
}

} // namespace

QString withDefaultExtension(QString name, const QString &defaultExt)
{
    if (name.isEmpty() || defaultExt.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    // A name typed with a final dot but no extension gets the extension
    // after that one dot, never "name..txt"; Windows drops such dots anyway.
    const QString fileName = QFileInfo(name).fileName();
    qsizetype dots = 0;
    while (dots < fileName.size() && fileName.at(fileName.size() - 1 - dots) == u'.')
        ++dots;
    if (dots == fileName.size())
        return name; // "." and "..": folders, not names
    name.chop(dots);
    return name + u'.' + defaultExt;
}

TSaveDialog::TSaveDialog(QWidget *owner, const QString &filter, const QString &defaultExt)
    : QObject(owner), owner_(owner), filter_(filter), defaultExt_(defaultExt)
{
}

QString TSaveDialog::InitialFolder() const
{
    if (!fileName_.isEmpty())
        return QFileInfo(fileName_).absolutePath();
    // A system without a documents folder (or a user who removed it) gets
    // the home folder instead, where the dialog would go anyway.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void TSaveDialog::setChooser(Chooser c) { chooser() = std::move(c); }

bool TSaveDialog::Execute()
{
    const QString name = withDefaultExtension(chooser() ? chooser()(owner_, fileName_) : runSystemDialog(), defaultExt_);
    if (name.isEmpty())
        return false;
    fileName_ = name;
    return true;
}

QString TSaveDialog::runSystemDialog()
{
    QFileDialog dialog(owner_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(qtFilter(filter_));
    // An existing file is replaced without a question. The extension is
    // added by Execute, the same way for every dialog: Qt's own default
    // suffix would turn "name." into "name..txt".
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The folder is given every time: the system's dialog would otherwise
    // open where the user last browsed, also in a dialog that was
    // cancelled, and a bare name could then land in another folder.
    dialog.setDirectory(InitialFolder());
    if (!fileName_.isEmpty())
        dialog.selectFile(QFileInfo(fileName_).fileName());
    // Kept inside the screen, and cut down where its own size does not fit (a
    // small screen at a large scale).
    fitToScreen(&dialog, dialog.sizeHint());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace kel
