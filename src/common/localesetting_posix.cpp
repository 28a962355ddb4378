#include "common/localesetting.h"

#include <QLocale>

namespace kel {

QString userDecimalSeparatorSetting()
{
    // The user's numeric setting, in the order the C library honours it.
    // Read from the environment each time: Qt's system locale is fixed at
    // start-up.
    QLocale locale = QLocale::system();
    for (const char *variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty()) {
            locale = QLocale(name.section(u'.', 0, 0).section(u'@', 0, 0));
            break;
        }
    }
    return locale.decimalPoint();
}

// Nothing on these systems announces a change of the locale to a running
// program; a QEvent::LocaleChange sent to the application still rereads it.
void watchRegionalSettings(std::function<void()>) {}

} // namespace kel
