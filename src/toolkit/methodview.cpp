/*
 * Shows a document in a modal dialog and gives its text browser an accessibility interface of its
 * own, through which a screen reader follows the caret. showMethodDocument hands the document to
 * an installed handler, or builds a MethodWindow and blocks until it closes. The constructor
 * installs the accessibility factory, fills the browser, sizes the window and sets the caret;
 * showEvent then sizes it again with the real frame and scrolls to the section. The accessible
 * object keeps no copy of the text: its offsets are positions in the browser's QTextDocument.
 */
#include "toolkit/methodview.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QScrollBar>
#include <QTextLayout>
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
    // Anchors sit in the character format of the fragments, so each fragment is looked at. The
    // first match wins and gives the start of its block, even when the anchor stands in
    // mid-paragraph.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(anchor))
                return block.position();
    return 0;
}

// What a screen reader is given for the document: a text it reads line
// by line as the caret moves, beginning with the line the caret starts on
// (the section's heading). Qt gives a text browser the role of a label,
// whose text Orca does not read when it takes the focus, so the heading was
// never heard.
class AccessibleDocument : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // The role says editable although the text is not; state() adds readOnly to correct that.
    explicit AccessibleDocument(QTextBrowser *browser) : QAccessibleWidget(browser, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt reaches the text methods only through this cast; without it a reader would see a
        // widget with no text interface.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return plain();
        return QAccessibleWidget::text(t);
    }

    // There is at most one selection, index 0; otherwise the range stays 0 to 0.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const QTextCursor caret = browser()->textCursor();
        if (selectionIndex == 0 && caret.hasSelection()) {
            *startOffset = caret.selectionStart();
            *endOffset = caret.selectionEnd();
        }
    }
    int selectionCount() const override { return browser()->textCursor().hasSelection() ? 1 : 0; }
    // A QTextCursor holds a single selection, so adding one replaces the one before.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        // textCursor() returns a copy, so the change takes effect only when it is set back.
        QTextCursor caret = browser()->textCursor();
        caret.clearSelection();
        browser()->setTextCursor(caret);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor caret(browser()->document());
        // The first call drops the anchor and the second moves only the caret, which therefore
        // ends at endOffset; a start beyond the end selects backwards.
        caret.setPosition(clamped(startOffset));
        caret.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        browser()->setTextCursor(caret);
    }
    int cursorPosition() const override { return browser()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor caret(browser()->document());
        caret.setPosition(clamped(position));
        browser()->setTextCursor(caret);
    }
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = plain();
        // A negative or too large end means the end of the text, and the start is held between 0
        // and that end. In a text of 10 characters, (4, -1) gives the last six and (8, 3) gives an
        // empty string.
        if (endOffset < 0 || endOffset > all.size())
            endOffset = all.size();
        startOffset = std::clamp(startOffset, 0, endOffset);
        return all.mid(startOffset, endOffset - startOffset);
    }
    // The document counts a final paragraph separator that toPlainText() leaves out, hence the -
    // 1; an empty document has 0 characters.
    int characterCount() const override { return browser()->document()->characterCount() - 1; }
    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset >= characterCount())
            return {};
        QTextCursor at(browser()->document());
        at.setPosition(offset);
        QRect r = browser()->cursorRect(at);
        // cursorRect() gives only the thin caret, so the width is the distance to the caret one
        // character on. Where that caret is on another line or not further right, the average
        // character width is used.
        at.movePosition(QTextCursor::NextCharacter);
        const QRect next = browser()->cursorRect(at);
        r.setWidth(next.top() == r.top() && next.left() > r.left() ? next.left() - r.left()
                                                                     : browser()->fontMetrics().averageCharWidth());
        return QRect(browser()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = browser()->viewport()->mapFromGlobal(point);
        // cursorForPosition() answers with the nearest position even for a point outside the view,
        // so such points are turned away first.
        if (!browser()->viewport()->rect().contains(local))
            return -1;
        return browser()->cursorForPosition(local).position();
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        QTextCursor at(browser()->document());
        at.setPosition(clamped(startIndex));
        QRect r = browser()->cursorRect(at);
        at.setPosition(clamped(endIndex));
        r = r.united(browser()->cursorRect(at));
        // A range below the view scrolls up just far enough to show its end, but never so far that
        // its start passes the top. In a view from 0 to 299, a range from 280 to 650 would need
        // 351 and scrolls by 280.
        const QRect view = browser()->viewport()->rect();
        QScrollBar *bar = browser()->verticalScrollBar();
        if (r.top() < view.top())
            bar->setValue(bar->value() + r.top() - view.top());
        else if (r.bottom() > view.bottom())
            bar->setValue(bar->value() + std::min(r.bottom() - view.bottom(), r.top() - view.top()));
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        // One run per paragraph, without attributes of its own: a reader
        // that reads by runs gets every paragraph whole.
        if (offset < 0 || offset > characterCount()) {
            *startOffset = *endOffset = std::clamp(offset, 0, characterCount());
            return {};
        }
        // length() includes the paragraph's separator, which the run leaves out: a block at 20 of
        // length 11 gives 20 to 30.
        const QTextBlock block = browser()->document()->findBlock(offset);
        *startOffset = block.position();
        *endOffset = std::min(block.position() + block.length() - 1, characterCount());
        return {};
    }

    // Lines as the window shows them, each with the break that ends it.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                         int *endOffset) const override
    {
        // Qt's default sees only the text, not where the window wraps it, so lines alone are
        // worked out here.
        if (type != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAtOffset(offset, type, startOffset, endOffset);
        lineAt(offset, startOffset, endOffset);
        return text(*startOffset, *endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                             int *endOffset) const override
    {
        if (type != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textBeforeOffset(offset, type, startOffset, endOffset);
        int start = 0, end = 0;
        lineAt(offset, &start, &end);
        if (start == 0) {
            *startOffset = *endOffset = 0;
            return {};
        }
        // Lines adjoin, so the offset just before this line's start lies in the previous line.
        lineAt(start - 1, startOffset, endOffset);
        return text(*startOffset, *endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                            int *endOffset) const override
    {
        if (type != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAfterOffset(offset, type, startOffset, endOffset);
        int start = 0, end = 0;
        lineAt(offset, &start, &end);
        if (end >= characterCount()) {
            *startOffset = *endOffset = characterCount();
            return {};
        }
        // The end is exclusive, so it is already the first offset of the next line.
        lineAt(end, startOffset, endOffset);
        return text(*startOffset, *endOffset);
    }

private:
    QTextBrowser *browser() const { return static_cast<QTextBrowser *>(widget()); }
    // Paragraphs end in "\n", as a text does; the document's own paragraph
    // and no-break characters are of the same length.
    QString plain() const { return browser()->document()->toPlainText(); }
    // The upper limit is the place after the last character, a valid caret position; QTextCursor
    // does not move to one beyond the document.
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

    // Gives the displayed line that holds the offset, end exclusive. A block at 100 of length 51,
    // wrapped after 30 characters and followed by more text, gives 100 to 130 for offset 110 and
    // 130 to 151 for offset 140, the separator included.
    void lineAt(int offset, int *startOffset, int *endOffset) const
    {
        const int count = characterCount();
        offset = std::clamp(offset, 0, count);
        const QTextBlock block = browser()->document()->findBlock(offset);
        if (!block.isValid()) {
            *startOffset = *endOffset = count;
            return;
        }
        const int inBlock = offset - block.position();
        const QTextLayout *layout = block.layout();
        const QTextLine line = layout ? layout->lineForTextPosition(inBlock) : QTextLine();
        // A block without a laid-out line counts as one line, whole.
        if (!line.isValid()) {
            *startOffset = block.position();
            *endOffset = std::min(block.position() + block.length(), count);
            return;
        }
        *startOffset = block.position() + line.textStart();
        *endOffset = line.lineNumber() == layout->lineCount() - 1
                         ? std::min(block.position() + block.length(), count)
                         : block.position() + line.textStart() + line.textLength();
    }
};

// Qt offers the factory other objects too, so it answers only for a browser with the right object
// name; null leaves the rest to Qt.
QAccessibleInterface *documentInterface(const QString &, QObject *object)
{
    auto *browser = qobject_cast<QTextBrowser *>(object);
    if (browser && browser->objectName() == QLatin1String("kelvoraMethodText"))
        return new AccessibleDocument(browser);
    return nullptr;
}

} // namespace

MethodWindow::MethodWindow(QWidget *parent, const QString &document, const QString &section)
    : QDialog(parent), section_(section)
{
    setWindowTitle(methodWindowTitle);
    setModal(true);
    // Being static, this installs the factory once, however many windows are opened.
    static const bool readable = [] {
        QAccessible::installFactory(documentInterface);
        return true;
    }();
    Q_UNUSED(readable);
    browser_ = new QTextBrowser(this);
    // documentInterface compares this name, so both strings must change together, and it is set
    // before the browser is shown or focused.
    browser_->setObjectName(QStringLiteral("kelvoraMethodText"));
    browser_->setOpenLinks(false);
    // Selection by keyboard is what gives the read-only text a caret.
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
    // Scrolling waits for the final size, because a new width wraps the text anew and would shift
    // the section.
    if (!section_.isEmpty())
        browser_->scrollToAnchor(section_);
}

// Takes the frame's thickness on each side, null while it is unknown. With 1024 by 500 available
// and margins of 8, 32, 8, 8, the room is 1008 by 460 and the window becomes 620 by 460.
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
    // move() places the frame's corner, so the outer rectangle is what gets centred; before
    // framing it is built from the assumed margins.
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
    // The handler gets the document alone, without the section, and no window is made.
    if (currentHandler) {
        currentHandler(document);
        return;
    }
    MethodWindow window(QApplication::activeWindow(), document, section);
    window.exec();
}

} // namespace kel
