#include "toolkit/memo.h"

#include "common/win1250.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtGui/private/qtextdocument_p.h>
#include <algorithm>
#include <vector>

namespace kel {

namespace {

bool isBreak(QChar c) { return c == QChar::ParagraphSeparator || c == QChar::LineSeparator; }

// The document's own text, with its block breaks, is turned into the log's
// text in one pass. toPlainText() would also turn every no-break space into
// a plain one, which the code page (byte A0) and the file keep.
QString withCrLf(const QString &raw)
{
    qsizetype breaks = 0;
    for (QChar c : raw)
        breaks += isBreak(c);
    QString out(raw.size() + breaks, Qt::Uninitialized);
    QChar *o = out.data();
    for (QChar c : raw) {
        if (isBreak(c)) {
            *o++ = u'\r';
            *o++ = u'\n';
        } else {
            *o++ = c;
        }
    }
    return out;
}

// Every kind of line break in a result becomes one space (CR LF too).
QString oneLine(const QString &line)
{
    QString out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'\r' && i + 1 < line.size() && line.at(i + 1) == u'\n')
            continue;
        out += c == u'\r' || c == u'\n' || isBreak(c) ? QChar(u' ') : c;
    }
    return out;
}

// A block keeps the layout object it was once drawn with until the block
// goes, even after QTextBlock::clearLayout(); with a log of a million lines
// scrolled through (or appended to while in view, each newest line drawn
// once) that is some 260 bytes for every line. The document itself lets a
// block's layout go only when the block is removed; this does the same for
// a block that stays, and the block makes a new layout when it is next
// drawn or measured.
void dropLayout(const QTextBlock &block)
{
    const QTextBlockData *data = QTextDocumentPrivate::get(block)->blockMap().fragment(block.fragmentIndex());
    delete data->layout;
    data->layout = nullptr;
}

} // namespace

TMemo::TMemo(QWidget *parent, int left, int top, int width, int height) : QPlainTextEdit(parent)
{
    setGeometry(left, top, width, height);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { checkInserted(position, added); });
}

// Only what was just typed or pasted needs a look: a character the code page
// cannot hold becomes "?", a line separator (Shift+Enter in a paste) a line
// break, in the same undo step as the text that brought it.
void TMemo::checkInserted(int position, int added)
{
    if (fixing_ || added <= 0)
        return;
    QTextCursor range(document());
    range.setPosition(position);
    range.setPosition(std::min(position + added, document()->characterCount() - 1), QTextCursor::KeepAnchor);
    const QString inserted = range.selectedText();

    struct Fix {
        int position;
        int length;
        bool lineBreak;
    };
    std::vector<Fix> fixes;
    for (qsizetype i = 0; i < inserted.size(); ++i) {
        const QChar c = inserted.at(i);
        const int pos = position + static_cast<int>(i);
        if (c == QChar::ParagraphSeparator)
            continue;
        if (c == QChar::LineSeparator) {
            fixes.push_back({pos, 1, true});
        } else if (c.isHighSurrogate() && i + 1 < inserted.size() && inserted.at(i + 1).isLowSurrogate()) {
            fixes.push_back({pos, 2, false});
            ++i;
        } else if (!fitsWindows1250(c.unicode())) {
            fixes.push_back({pos, 1, false});
        }
    }
    if (fixes.empty())
        return;

    fixing_ = true;
    QTextCursor cursor(document());
    cursor.joinPreviousEditBlock();
    // From the end, so the earlier positions stay valid.
    for (auto fix = fixes.rbegin(); fix != fixes.rend(); ++fix) {
        cursor.setPosition(fix->position);
        cursor.setPosition(fix->position + fix->length, QTextCursor::KeepAnchor);
        if (fix->lineBreak)
            cursor.insertBlock();
        else
            cursor.insertText(QStringLiteral("?"));
    }
    cursor.endEditBlock();
    fixing_ = false;
}

void TMemo::keyPressEvent(QKeyEvent *event)
{
    // Shift+Enter would put a line separator inside the line; the log knows
    // one kind of line break only.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), static_cast<ushort>(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QString TMemo::Text() const { return withCrLf(document()->toRawText()); }

QByteArray TMemo::FileBytes() const
{
    // Encoded piece by piece straight from the document's own store: for a
    // long log, a copy of the whole text (let alone one with CR LF breaks)
    // costs more than the encoding itself. The log holds no surrogate pair
    // that a piece could split: every character is one of the code page.
    const QTextDocumentPrivate *d = QTextDocumentPrivate::get(document());
    const QString store = d->buffer();
    QByteArray bytes(2 * qsizetype(d->length()), Qt::Uninitialized);
    char *out = bytes.data();
    for (auto piece = d->begin(); piece != d->end(); ++piece)
        out = toWindows1250Lines(QStringView(store).sliced((*piece)->stringPosition, (*piece)->size_array[0]), out);
    // The document's last line break is not part of its text.
    bytes.truncate(std::max<qsizetype>(0, out - bytes.data() - 2));
    return bytes;
}

void TMemo::setText(const QString &text)
{
    // The document reads CR LF, CR and LF as line breaks itself; the text is
    // made fit for the code page in one pass first, so the check of typed
    // text can stay out.
    fixing_ = true;
    setPlainText(keepWindows1250(text));
    fixing_ = false;
}

QStringList TMemo::Lines() const
{
    QString text = document()->toRawText();
    if (text.isEmpty())
        return {};
    if (isBreak(text.back()))
        text.chop(1);
    return text.split(QChar::ParagraphSeparator);
}

int TMemo::Count() const
{
    const QTextDocument *doc = document();
    const int blocks = doc->blockCount();
    return doc->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

void TMemo::Add(const QString &line)
{
    // One result is one line: a break pasted into the name would split it,
    // and deleting the last line would then remove only half of it.
    const QString single = keepWindows1250(oneLine(line));

    // The cursor starts where the last line starts rather than being moved
    // there: moving a cursor lays out the line it leaves, which here is the
    // first line of the log, long off screen.
    const QTextBlock lastLine = document()->lastBlock();
    const bool endsWithBreak = lastLine.length() <= 1;
    const int end = lastLine.position() + lastLine.length() - 1;
    QTextCursor cursor(lastLine);
    // Inside an edit block the cursor does not lay out the last line to learn
    // its x position either. Both insertions are made where the step began
    // (the end, when the log ends with a break, as it does unless the user
    // typed after it), so that the undo history records the two of them and
    // no cursor move besides: a third less for every line.
    cursor.beginEditBlock();
    // Already in the code page: the check of typed text can stay out, up to
    // the end of the step, where the document reports the change.
    fixing_ = true;
    if (endsWithBreak) {
        cursor.insertBlock();
        cursor.setPosition(end);
        cursor.insertText(single);
    } else {
        cursor.setPosition(end);
        cursor.insertText(single);
        cursor.setPosition(end);
        cursor.insertBlock();
    }
    cursor.endEditBlock();
    fixing_ = false;
    showNewest();
}

void TMemo::showNewest()
{
    // While the log is hidden the scroll range is only an estimate; the
    // value is kept within the true range once the log is shown, which again
    // leaves the end in view.
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TMemo::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    keepLayoutsOnScreenOnly();
}

void TMemo::scrollContentsBy(int dx, int dy)
{
    noteLinesNearTop();
    QPlainTextEdit::scrollContentsBy(dx, dy);
    noteLinesNearTop();
}

void TMemo::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width lays the whole document out afresh, which gives every line
    // a layout object (empty, to be filled when drawn): let them all go.
    if (event->size().width() != event->oldSize().width()) {
        mayHoldLayout_.assign(1, {0, document()->blockCount() - 1});
        keepLayoutsOnScreenOnly();
    }
}

void TMemo::noteLinesNearTop()
{
    // Finding where a line is on screen (the caret's, a click's) lays out
    // every line from the top line to it, up to a screen above the top or two
    // below it; drawing lays out the lines on screen. A line counts as at
    // least one text line high.
    const int top = firstVisibleBlock().blockNumber();
    const int screen = viewport()->height() / std::max(1, fontMetrics().lineSpacing()) + 1;
    const int from = std::max(0, top - 2 * screen - 2);
    const int to = top + 3 * screen + 2;
    // Fitting the scroll range to the text lays out the last screen.
    const int lines = document()->blockCount();
    noteLines(from, to);
    noteLines(std::max(0, lines - screen - 2), lines - 1);
}

void TMemo::noteLines(int from, int to)
{
    for (auto &range : mayHoldLayout_) {
        if (from <= range.second + 1 && to >= range.first - 1) {
            range = {std::min(range.first, from), std::max(range.second, to)};
            return;
        }
    }
    mayHoldLayout_.push_back({from, to});
}

void TMemo::keepLayoutsOnScreenOnly()
{
    // The lines on screen now, found as the drawing finds them: each line's
    // top comes from the one above, so no line below the screen is laid out
    // here.
    int first = -1;
    int last = -1;
    if (isVisible()) {
        const qreal bottom = viewport()->height();
        QTextBlock block = firstVisibleBlock();
        qreal top = block.isValid() ? blockBoundingGeometry(block).translated(contentOffset()).top() : 0;
        for (int n = block.blockNumber(); block.isValid() && top <= bottom; block = block.next(), ++n) {
            if (first < 0)
                first = n;
            last = n;
            top += blockBoundingRect(block).height();
        }
    }
    // The caret's line keeps its layout: it holds the input method's text
    // that is still being composed.
    const int caretLine = textCursor().blockNumber();
    const QTextDocument *doc = document();
    for (const auto &[from, to] : mayHoldLayout_) {
        QTextBlock block = doc->findBlockByNumber(from);
        for (int n = from; n <= to && block.isValid(); ++n, block = block.next())
            if ((n < first || n > last) && n != caretLine)
                dropLayout(block);
    }
    mayHoldLayout_.clear();
    noteLinesNearTop();
}

void TMemo::DeleteLast()
{
    const int lines = Count();
    if (lines == 0)
        return;
    const QTextBlock last = document()->findBlockByNumber(lines - 1);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(last.position());
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void TMemo::Clear()
{
    // Not clear(): that also forgets the undo history, and a log cleared by
    // mistake could not be brought back.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void TMemo::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu(event->pos());
    if (!extraActions_.isEmpty()) {
        menu->addSeparator();
        menu->addActions(extraActions_);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace kel
