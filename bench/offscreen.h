#pragma once

// The benchmarks of windows run on Qt's offscreen platform.

#include <QString>
#include <QtGlobal>

namespace bench {

namespace detail {
inline QtMessageHandler previousHandler = nullptr;

inline void dropRaiseNotice(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QStringLiteral("does not support raise()")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace detail

// The offscreen platform says so on every Show; that is all it says, and
// it is left unsaid.
inline void dropOffscreenRaiseNotices() { detail::previousHandler = qInstallMessageHandler(detail::dropRaiseNotice); }

} // namespace bench
