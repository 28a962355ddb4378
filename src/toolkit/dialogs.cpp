#include "toolkit/dialogs.h"

#include "toolkit/placement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace kel {

namespace {

BoxHandler &currentHandler()
{
    static BoxHandler handler;
    return handler;
}

// A word wider than the box (a 10 000-digit entry, a long path) loses its
// middle to "…", and a text taller than the screen its middle lines, so the
// whole box fits on the screen and the end of the text, which says what went
// wrong, stays readable. The box shows this; the text itself is unchanged.
QString fitForBox(const QString &text, const QFontMetrics &metrics, int maxWidth, int maxHeight)
{
    QString out;
    qsizetype runStart = -1;
    auto flush = [&](qsizetype end) {
        if (runStart < 0)
            return;
        const QString run = text.mid(runStart, end - runStart);
        out += metrics.horizontalAdvance(run) > maxWidth ? metrics.elidedText(run, Qt::ElideMiddle, maxWidth) : run;
        runStart = -1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isSpace()) {
            flush(i);
            out += text.at(i);
        } else if (runStart < 0) {
            runStart = i;
        }
    }
    flush(text.size());

    auto height = [&](const QString &t) {
        return metrics.boundingRect(QRect(0, 0, maxWidth, 1 << 20), Qt::TextWordWrap, t).height();
    };
    if (height(out) <= maxHeight)
        return out;
    // Keep as much of both ends as fits.
    qsizetype low = 0;
    qsizetype high = out.size() / 2;
    while (low < high) {
        const qsizetype keep = (low + high + 1) / 2;
        if (height(out.left(keep) + u'…' + out.right(keep)) <= maxHeight)
            low = keep;
        else
            high = keep - 1;
    }
    return out.left(low) + u'…' + out.right(low);
}

// Boxes open centred on the screen, still owned by the window in front, and
// are centred again once a window manager has framed them.
class CentredBox : public QMessageBox {
public:
    CentredBox(Icon icon, const QString &title, const QString &text, QWidget *parent)
        : QMessageBox(icon, title, QString(), NoButton, parent)
    {
        setTextFormat(Qt::PlainText);
        const QRect area = screen() ? screen()->availableGeometry() : QRect();
        // Within what the box itself allows its text on this screen.
        const int maxWidth = std::max(200, std::min(area.width() / 2, 500));
        setText(fitForBox(text, QFontMetrics(font()), maxWidth, std::max(100, area.height() / 2)));
        placement_ = new FramePlacement(
            this,
            [this](const QMargins &margins) {
                const QRect available = screen() ? screen()->availableGeometry() : QRect();
                QRect frame(QPoint(), size().grownBy(margins));
                frame.moveCenter(available.center());
                return fitFrame(frame, available);
            },
            false);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        placement_->place();
    }

private:
    FramePlacement *placement_;
};

void runBox(QMessageBox::Icon icon, const QString &text)
{
    CentredBox box(icon, applicationTitle, text, QApplication::activeWindow());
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

} // namespace kel
