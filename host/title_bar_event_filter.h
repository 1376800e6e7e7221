#pragma once

#include <QAbstractNativeEventFilter>

class QWidget;

// Re-applies the title-bar rule to the main window when Windows reports a colorisation change
// (the user switched between light and dark app mode).
class TitleBarEventFilter : public QAbstractNativeEventFilter {
public:
    explicit TitleBarEventFilter(QWidget *window);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QWidget *_window;
};
