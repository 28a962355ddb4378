#include "toolkit/taborder.h"

#include <QVariant>
#include <QWidget>

namespace kel {

namespace {

// A container (a group box) takes no focus itself, and Qt ignores a tab-order
// link that names one; its own tab stops stand in for it.
const char *const firstStopProperty = "kelvoraFirstTabStop";
const char *const lastStopProperty = "kelvoraLastTabStop";

QWidget *stopProperty(QWidget *w, const char *name)
{
    QWidget *stop = qobject_cast<QWidget *>(w->property(name).value<QObject *>());
    return stop ? stop : w;
}

} // namespace

void tabOrder(std::initializer_list<QWidget *> controls)
{
    if (controls.size() == 0)
        return;
    QWidget *previous = nullptr;
    for (QWidget *w : controls) {
        if (previous)
            QWidget::setTabOrder(stopProperty(previous, lastStopProperty), stopProperty(w, firstStopProperty));
        previous = w;
    }
    QWidget *parent = (*controls.begin())->parentWidget();
    if (!parent)
        return;
    parent->setProperty(firstStopProperty,
                        QVariant::fromValue<QObject *>(stopProperty(*controls.begin(), firstStopProperty)));
    parent->setProperty(lastStopProperty, QVariant::fromValue<QObject *>(stopProperty(previous, lastStopProperty)));
}

QWidget *firstTabStop(QWidget *parent)
{
    QWidget *stop = stopProperty(parent, firstStopProperty);
    return stop == parent ? nullptr : stop;
}

} // namespace kel
