#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kel::batch {

// Asks for a file to open or to save under; empty when cancelled. A name
// without an extension gets the filter's first one.
enum class FileAction { Open, Save };
QString chooseFile(QWidget *owner, FileAction action, const QString &title, const QString &filter,
                   const QString &initial = {});

// The seam: given the action, the title and the filter, returns the name a
// test picks instead of the dialog. An empty function restores the dialog.
using FileChooser = std::function<QString(FileAction action, const QString &title, const QString &filter)>;
void setFileChooser(FileChooser chooser);
// The name the last dialog was to suggest, so a test can see it.
QString lastSuggestedFile();

} // namespace kel::batch
