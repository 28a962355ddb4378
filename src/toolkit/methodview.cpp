#include "toolkit/methodview.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

namespace kel {

namespace {

// Installed by tests, for the whole run until they restore the window.
MethodWindowHandler currentHandler;

// The designed size, which the screen may cut down.
constexpr int preferredWidth = 620;
constexpr int preferredHeight = 560;

// Where the caret stands at the start of the section with this anchor; 0
// (the top) when there is none.
int sectionStart(const QTextDocument *document, const QString &anchor)
{
    if (anchor.isEmpty())
        return 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(anchor))
                return block.position();
    return 0;
}

} // namespace

MethodWindow::MethodWindow(QWidget *parent, const QString &document, const QString &section)
    : QDialog(parent), section_(section)
{
    setWindowTitle(methodWindowTitle);
    setModal(true);
    browser_ = new QTextBrowser(this);
    browser_->setOpenLinks(false);
    browser_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    browser_->setAccessibleName(methodWindowTitle);
    browser_->setHtml(document);
    auto *close = new QPushButton(QStringLiteral("Zavřít"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(browser_);
    layout->addLayout(buttons);
    fitScreen(QMargins());
    // The caret starts at the heading of the module the window was opened
    // from, so a screen reader begins reading there.
    QTextCursor caret(browser_->document());
    caret.setPosition(sectionStart(browser_->document(), section));
    browser_->setTextCursor(caret);
    browser_->setFocus();
}

void MethodWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The frame is known now.
    fitScreen(QMargins(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                       frameGeometry().right() - geometry().right(),
                       frameGeometry().bottom() - geometry().bottom()));
    if (!section_.isEmpty())
        browser_->scrollToAnchor(section_);
}

void MethodWindow::fitScreen(const QMargins &frame)
{
    QScreen *s = screen();
    if (!s)
        return;
    // Before the window is framed, room is kept for a title bar.
    const QMargins margins = frame.isNull() ? QMargins(8, 32, 8, 8) : frame;
    const QRect available = s->availableGeometry();
    const QSize room = available.size().shrunkBy(margins);
    resize(std::min(preferredWidth, room.width()), std::min(preferredHeight, room.height()));
    QRect outer = frameGeometry();
    if (frame.isNull())
        outer = QRect(QPoint(), size().grownBy(margins));
    outer.moveCenter(available.center());
    move(outer.topLeft());
}

MethodWindowHandler setMethodWindowHandler(MethodWindowHandler handler)
{
    MethodWindowHandler previous = std::move(currentHandler);
    currentHandler = std::move(handler);
    return previous;
}

void showMethodDocument(const QString &document, const QString &section)
{
    if (currentHandler) {
        currentHandler(document);
        return;
    }
    MethodWindow window(QApplication::activeWindow(), document, section);
    window.exec();
}

} // namespace kel
