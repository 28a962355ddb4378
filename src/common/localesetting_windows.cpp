#include "common/localesetting.h"

#include <windows.h>

#include <cwchar>
#include <utility>

namespace kel {

QString userDecimalSeparatorSetting()
{
    // The user's own choice in the regional settings (user overrides
    // included), read afresh: the system does not tell Qt of a change.
    wchar_t buffer[LOCALE_NAME_MAX_LENGTH];
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, LOCALE_NAME_MAX_LENGTH);
    if (length <= 1)
        return QString();
    return QString::fromWCharArray(buffer, length - 1);
}

namespace {

std::function<void()> &changeHandler()
{
    static std::function<void()> handler;
    return handler;
}

LRESULT CALLBACK notifierProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The control panel broadcasts WM_SETTINGCHANGE with "intl" to every
    // top-level window once the user has changed the regional settings.
    if (message == WM_SETTINGCHANGE && lParam != 0 &&
        std::wcscmp(reinterpret_cast<const wchar_t *>(lParam), L"intl") == 0 && changeHandler())
        changeHandler()();
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

void watchRegionalSettings(std::function<void()> onChange)
{
    changeHandler() = std::move(onChange);
    static HWND notifier = nullptr;
    if (notifier)
        return;
    // A hidden top-level window of our own, not a message-only one (those
    // get no broadcasts): it hears the notice whatever Qt's platform plugin
    // is, the offscreen one of the tests included.
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = notifierProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"KelvoraRegionalSettingsNotifier";
    RegisterClassW(&windowClass);
    notifier = CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                               nullptr, instance, nullptr);
}

} // namespace kel
