#pragma once

#include <QByteArray>
#include <QList>
#include <QPlainTextEdit>
#include <QStringList>
#include <utility>

namespace kel {

// The results log: editable, word-wrapped text with no scroll bars. Its text
// uses CR LF line breaks; every character is one the code page can hold
// (anything else is shown, and kept, as "?"), and a line break is a line
// break however it was made (Enter, Shift+Enter, a pasted one).
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    TMemo(QWidget *parent, int left, int top, int width, int height);

    // The exact text, CR LF between lines, every character as it stands (a
    // no-break space included). Built in one pass, whatever the length.
    QString Text() const;
    // The same text as the results file holds it: in the code page, each
    // character one byte, each line break CR LF.
    QByteArray FileBytes() const;
    void setText(const QString &text);
    // Lines as the log counts them: a final line break with nothing after it
    // is not a line. Display wrapping does not split lines.
    QStringList Lines() const;
    int Count() const;
    // Appends one line after the last one and scrolls it into view; the
    // caret and the selection stay where the user left them.
    void Add(const QString &line);
    // Removes the last line; nothing happens on an empty log.
    void DeleteLast();
    // Empties the log as one step that Ctrl+Z can undo.
    void Clear();

    // Entries the log's right-click menu offers after Qt's standard ones,
    // below a separator. The actions stay owned by the caller.
    void setExtraMenuActions(QList<QAction *> actions) { extraActions_ = std::move(actions); }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void checkInserted(int position, int added);
    void showNewest();

    bool fixing_ = false;
    QList<QAction *> extraActions_;
};

} // namespace kel
