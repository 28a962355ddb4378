#include "toolkit/memo.h"

#include "common/win1250.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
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
    // The document's own text (toPlainText() would lose the no-break
    // spaces), encoded piece by piece straight into the file's bytes, each
    // block break as CR LF. Room for all of them is taken at once, so the
    // bytes are never moved; a piece only checks there is room for its
    // worst case, every unit a break.
    const QString raw = document()->toRawText();
    constexpr qsizetype piece = 1 << 15;
    QByteArray bytes;
    bytes.reserve(raw.size() + document()->blockCount() + 2 * piece);
    for (qsizetype from = 0; from < raw.size(); from += piece) {
        const QStringView part = QStringView(raw).sliced(from, std::min(piece, raw.size() - from));
        const qsizetype used = bytes.size();
        bytes.resize(used + 2 * part.size());
        bytes.truncate(toWindows1250Lines(part, bytes.data() + used) - bytes.constData());
    }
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

    // The line and its break go in as one insertion, one step of Ctrl+Z. A
    // caret at the end of the log moves on with the text, one anywhere
    // else stays where the user left it.
    QTextCursor cursor(document());
    cursor.setPosition(document()->characterCount() - 1);
    const bool endsWithBreak = cursor.block().length() <= 1;
    // Already in the code page: the check of typed text can stay out.
    fixing_ = true;
    cursor.insertText(endsWithBreak ? single + QChar::ParagraphSeparator : QChar::ParagraphSeparator + single);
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
