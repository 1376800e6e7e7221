#pragma once

#include <QAbstractNativeEventFilter>

class QWidget;

// Follows the user's switch between light and dark app mode while the program runs: on the
// main window's app-mode change messages it applies the title-bar rule again and has the
// application re-read the system appearance (for the "system" theme mode).
class TitleBarEventFilter : public QAbstractNativeEventFilter {
public:
    explicit TitleBarEventFilter(QWidget *window);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QWidget *_window;
};
