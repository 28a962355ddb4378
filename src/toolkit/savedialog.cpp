#include "toolkit/savedialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace kel {

// ---------------------------------------------------------------- TSaveDialog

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

TSaveDialog::TSaveDialog(QWidget *owner, const QString &filter, const QString &defaultExt)
    : QObject(owner), owner_(owner), filter_(filter), defaultExt_(defaultExt)
{
}

void TSaveDialog::setChooser(Chooser c) { chooser() = std::move(c); }

bool TSaveDialog::Execute()
{
    QString name = chooser() ? chooser()(owner_, fileName_) : runSystemDialog();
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
    dialog.setDefaultSuffix(defaultExt_);
    if (!fileName_.isEmpty())
        dialog.selectFile(fileName_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString name = dialog.selectedFiles().constFirst();
    // Native dialogs may ignore the default suffix; add it the same way.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty() && !defaultExt_.isEmpty())
        name += u'.' + defaultExt_;
    return name;
}

} // namespace kel
