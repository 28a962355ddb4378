#include "toolkit/memo.h"

#include "common/win1250.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace kel {

// ---------------------------------------------------------------- TMemo

namespace {

const QString crlf = QStringLiteral("\r\n");

QString toDocumentText(QString text)
{
    text.replace(crlf, QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return keepWindows1250(text);
}

} // namespace

TMemo::TMemo(QWidget *parent, int left, int top, int width, int height) : QPlainTextEdit(parent)
{
    setGeometry(left, top, width, height);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        if (fixing_ || added <= 0)
            return;
        // Only what was just typed, pasted or appended needs a look.
        fixing_ = true;
        QTextCursor cursor(document());
        for (int pos = position; pos < position + added; ++pos) {
            const QChar c = document()->characterAt(pos);
            if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c.isNull())
                continue;
            const bool pair = c.isHighSurrogate() && document()->characterAt(pos + 1).isLowSurrogate();
            if (!pair && fitsWindows1250(c.unicode()))
                continue;
            cursor.setPosition(pos);
            cursor.setPosition(pos + (pair ? 2 : 1), QTextCursor::KeepAnchor);
            cursor.insertText(QStringLiteral("?"));
            if (pair)
                --added;
        }
        fixing_ = false;
    });
}

QString TMemo::Text() const
{
    QString text = toPlainText();
    text.replace(u'\n', crlf);
    return text;
}

void TMemo::setText(const QString &text) { setPlainText(toDocumentText(text)); }

QStringList TMemo::Lines() const
{
    QString text = toPlainText();
    if (text.isEmpty())
        return {};
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

int TMemo::Count() const
{
    const QTextDocument *doc = document();
    const int blocks = doc->blockCount();
    return doc->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

void TMemo::Add(const QString &line)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const bool endsWithBreak = document()->lastBlock().text().isEmpty();
    // One result is one line: a break pasted into the name would split it,
    // and deleting the last line would then remove only half of it.
    QString single = line;
    single.replace(crlf, QStringLiteral(" "));
    single.replace(u'\r', u' ');
    single.replace(u'\n', u' ');
    const QString clean = keepWindows1250(single);
    // Already in the code page: the check of typed text can stay out.
    fixing_ = true;
    cursor.insertText(endsWithBreak ? clean + u'\n' : u'\n' + clean);
    fixing_ = false;
}

void TMemo::DeleteLast()
{
    const int lines = Count();
    if (lines == 0)
        return;
    const QTextBlock last = document()->findBlockByNumber(lines - 1);
    QTextCursor cursor(document());
    cursor.setPosition(last.position());
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void TMemo::Clear() { clear(); }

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
