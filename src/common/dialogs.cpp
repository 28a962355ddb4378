/*
 * Reports messages and errors either in a modal box or through an installed handler that replaces
 * the box. showMessage and showError both consult the one handler kept in currentHandler and fall
 * back to runBox when it is empty.
 */
#include "common/dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace kel {

namespace {

BoxHandler &currentHandler()
{
    static BoxHandler handler;
    return handler;
}

// Boxes open centred on the screen, still owned by the window in front.
class CentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        // The base class sizes and places the box during this event, so the centring must come
        // after it to take effect.
        QMessageBox::showEvent(event);
        if (QScreen *s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
    }
};

void runBox(QMessageBox::Icon icon, const QString &text)
{
    CentredBox box(icon, applicationTitle, text, QMessageBox::NoButton, QApplication::activeWindow());
    // Otherwise Qt guesses the format, and a text resembling HTML would be rendered instead of
    // shown literally.
    box.setTextFormat(Qt::PlainText);
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

} // namespace

BoxHandler setBoxHandler(BoxHandler handler)
{
    BoxHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

void showMessage(const QString &text)
{
    if (currentHandler()) {
        currentHandler()(BoxKind::Message, text);
        return;
    }
    runBox(QMessageBox::NoIcon, text);
}

void showError(const QString &failureText)
{
    const QString text = errorBoxText(failureText);
    if (currentHandler()) {
        currentHandler()(BoxKind::Error, text);
        return;
    }
    runBox(QMessageBox::Critical, text);
}

QString errorBoxText(const QString &failureText)
{
    // The empty test comes first because back() needs a character. A final letter or digit gains a
    // period; a final "!" or ")" has a lower code and does not.
    if (!failureText.isEmpty() && failureText.back().unicode() > u'.')
        return failureText + u'.';
    return failureText;
}

} // namespace kel
