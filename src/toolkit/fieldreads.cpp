#include "toolkit/fieldreads.h"

#include "toolkit/application.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <vector>

namespace kel {

namespace {

struct FieldRead {
    QPointer<QWidget> field;
    QString text;
};

// The reads of the handler that runs now, the latest last. A handler reads
// a few fields; the list is bounded anyway, should one read in a loop.
std::vector<FieldRead> &fieldReads()
{
    static std::vector<FieldRead> reads;
    return reads;
}
int handlerDepth = 0;
constexpr std::size_t maxReadsKept = 64;

} // namespace

void noteFieldRead(const QWidget *field, const QString &text)
{
    if (handlerDepth == 0)
        return;
    std::vector<FieldRead> &reads = fieldReads();
    if (reads.size() >= maxReadsKept)
        reads.erase(reads.begin());
    reads.push_back({const_cast<QWidget *>(field), text});
}

void startHandlerReads()
{
    // A handler inside another (a window's show inside a click) adds to the
    // reads of the one that runs it.
    if (handlerDepth++ == 0)
        fieldReads().clear();
}

void endHandlerReads()
{
    if (--handlerDepth == 0)
        fieldReads().clear();
}

void focusFailingField(const QString &failureText)
{
    // The conversion failures quote the text they could not convert first:
    // "'12.5' is not a valid floating point value". The latest field read
    // with that text is the one that failed.
    const std::vector<FieldRead> &reads = fieldReads();
    for (auto it = reads.rbegin(); it != reads.rend(); ++it) {
        if (!failureText.startsWith(u'\'' + it->text + QStringLiteral("' ")))
            continue;
        QWidget *field = it->field;
        if (!field || !field->window()->isVisible() || !field->isVisible() || !field->isEnabled())
            return;
        field->setFocus(Qt::OtherFocusReason);
        QLineEdit *edit = qobject_cast<QLineEdit *>(field);
        if (auto *list = qobject_cast<QComboBox *>(field))
            edit = list->lineEdit();
        if (edit)
            edit->selectAll();
        return;
    }
}

} // namespace kel
