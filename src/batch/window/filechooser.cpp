/*
 * Gets a file name from an installed chooser function or, when there is none, from Qt's file
 * dialog. Both ways meet in one last step that completes a name for saving. The chooser and the
 * last suggested name are kept for the whole process.
 */
#include "batch/window/filechooser.h"

#include "toolkit/savedialog.h"
#include "toolkit/placement.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace kel::batch {

namespace {

FileChooser &currentChooser()
{
    static FileChooser chooser;
    return chooser;
}

QString firstExtension(const QString &filter)
{
    // Takes the first pattern's letters and digits: "*.pdf *.csv" gives pdf, and a bare "*" gives
    // an empty string.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\*\\.([A-Za-z0-9]+)")).match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

void setFileChooser(FileChooser chooser) { currentChooser() = std::move(chooser); }

namespace {

QString &suggested()
{
    static QString name;
    return name;
}

} // namespace

QString lastSuggestedFile() { return suggested(); }

QString chooseFile(QWidget *owner, FileAction action, const QString &title, const QString &filter,
                   const QString &initial)
{
    QString name;
    // Noted before the chooser is consulted, because the chooser is not passed the suggestion.
    suggested() = initial;
    if (currentChooser()) {
        name = currentChooser()(action, title, filter);
    } else {
        QFileDialog dialog(owner, title);
        dialog.setAcceptMode(action == FileAction::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(action == FileAction::Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        dialog.setNameFilter(filter);
        if (!initial.isEmpty())
            dialog.selectFile(initial);
        // Kept inside the screen, and cut down where its own size does not fit (a
        // small screen at a large scale).
        fitToScreen(&dialog, dialog.sizeHint());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        name = dialog.selectedFiles().constFirst();
    }
    // A cancelled choice stays empty, and a file to open keeps its exact name; only a name for
    // saving may gain an extension.
    if (name.isEmpty() || action == FileAction::Open)
        return name;
    return withDefaultExtension(name, firstExtension(filter));
}

} // namespace kel::batch
