#pragma once

// The system's own words for a Windows error, in the user's language,
// without the final period and line break FormatMessage adds: whatever
// shows it adds its own. For the Windows units of the files layer.

#include <QString>

#include <windows.h>

namespace kel {

inline QString windowsReason(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString reason = length ? QString::fromWCharArray(text, length) : QStringLiteral("Error %1").arg(error);
    if (text)
        LocalFree(text);
    reason = reason.trimmed();
    if (reason.endsWith(u'.'))
        reason.chop(1);
    return reason;
}

} // namespace kel
