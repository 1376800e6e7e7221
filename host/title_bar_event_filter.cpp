#include "title_bar_event_filter.h"

#include "win32/title_bar_theme.h"

#include <QWidget>

#include <windows.h>

TitleBarEventFilter::TitleBarEventFilter(QWidget *window) : _window(window) {}

bool TitleBarEventFilter::nativeEventFilter(const QByteArray &eventType, void *message,
                                            qintptr *result) {
    Q_UNUSED(result);
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG *msg = static_cast<const MSG *>(message);
    if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED &&
        msg->hwnd == reinterpret_cast<HWND>(_window->winId()))
        TitleBarTheme::apply(msg->hwnd);
    return false; // others may want the message too
}
