#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QTextBrowser;

namespace kel {

inline const QString methodWindowTitle = QStringLiteral("O programu a metodice");

// The window "O programu a metodice": the method document, read-only with a
// caret that the arrows move line by line and a screen reader follows,
// and "Zavřít" (Esc closes it too). It opens centred on the screen, like
// the boxes, and never larger than the screen, so that "Zavřít" is always
// in view; the caret starts at the section whose anchor it is given, and
// that section stands at the top.
class MethodWindow : public QDialog {
public:
    MethodWindow(QWidget *parent, const QString &document, const QString &section);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitScreen(const QMargins &frame);

    QTextBrowser *browser_;
    QString section_;
};

// The seam: called instead of the real window with the document it would
// show. Installs the handler (an empty one restores the window) and returns
// the previous one.
using MethodWindowHandler = std::function<void(const QString &document)>;
MethodWindowHandler setMethodWindowHandler(MethodWindowHandler handler);

// Shows the document in the window over the active window, modal like the
// boxes, opened at the section with this anchor (the top for the empty
// text), and returns when it is closed; or hands the document to the
// handler when one is installed.
void showMethodDocument(const QString &document, const QString &section);

} // namespace kel
