#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QStringList>

namespace kel {

// The results log: editable, word-wrapped text with no scroll bars. Its text
// uses CR LF line breaks; every character is one the code page can hold
// (anything else is shown, and kept, as "?").
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    TMemo(QWidget *parent, int left, int top, int width, int height);

    // The exact text, CR LF between lines.
    QString Text() const;
    void setText(const QString &text);
    // Lines as the log counts them: a final line break with nothing after it
    // is not a line. Display wrapping does not split lines.
    QStringList Lines() const;
    int Count() const;
    // Appends one line after the last one.
    void Add(const QString &line);
    // Removes the last line; nothing happens on an empty log.
    void DeleteLast();
    void Clear();

    // Entries the log's right-click menu offers after Qt's standard ones,
    // below a separator. The actions stay owned by the caller.
    void setExtraMenuActions(QList<QAction *> actions) { extraActions_ = std::move(actions); }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool fixing_ = false;
    QList<QAction *> extraActions_;
};

} // namespace kel
