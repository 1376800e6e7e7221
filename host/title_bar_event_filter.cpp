#include "title_bar_event_filter.h"

#include "services/app_theme_service.h"
#include "win32/title_bar_theme.h"

#include <QWidget>

#include <windows.h>

using namespace kelvora;

TitleBarEventFilter::TitleBarEventFilter(QWidget *window) : _window(window) {}

bool TitleBarEventFilter::nativeEventFilter(const QByteArray &eventType, void *message,
                                            qintptr *result) {
    Q_UNUSED(result);
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG *msg = static_cast<const MSG *>(message);
    if (msg->hwnd != reinterpret_cast<HWND>(_window->winId()) ||
        !TitleBarTheme::isAppModeChange(msg->message, msg->lParam))
        return false;
    TitleBarTheme::apply(msg->hwnd);
    AppThemeService::instance().refreshSystemAppearance();
    return false; // others may want the message too
}
