#pragma once

#include "platform/reminder_tray.h"

#include <QList>
#include <QPair>
#include <QString>

using namespace kelvora;

// A tray that records what it was asked to show; tests click its message with click().
class FakeReminderTray : public ReminderTray {
    Q_OBJECT
public:
    bool isAvailable() const override { return available; }
    bool isIconShown() const override { return _iconShown; }
    void showIcon(const QString &toolTip) override;
    void hideIcon() override { _iconShown = false; }
    void showMessage(const QString &title, const QString &body) override;

    // The user clicks the last message.
    void click() { Q_EMIT messageClicked(); }

    bool available = true;
    QString toolTip;
    QList<QPair<QString, QString>> messages; // title, body

private:
    bool _iconShown = false;
};
