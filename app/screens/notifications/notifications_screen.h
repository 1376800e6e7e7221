#pragma once

#include "kelvora_export.h"

#include "models/notification_model.h"
#include "widgets/general/page.h"
#include "widgets/general/screen_guard.h"

#include <QCoroTask>
#include <QList>

class QListView;

namespace kelvora {

class NotificationListModel;

class StateView;

// The user's notifications, newest as the server orders them. Loading reads every page, marks
// the unseen ones seen and clears every bell's badge; the list then shows the notifications as
// seen (or, when marking failed, with their own flags so unseen cards stay highlighted).
class KELVORA_APP_EXPORT NotificationsScreen : public Page {
    Q_OBJECT
public:
    enum class State { loading, failed, empty, list };

    explicit NotificationsScreen(QWidget *parent = nullptr);

    State state() const { return _state; }
    NotificationListModel *model() const { return _model; }
    QListView *listView() const { return _list; }

    // Every page of notifications, then marks the unseen ones seen and refreshes the shared
    // count. Raises only when a page could not be loaded; a failure after that returns the
    // notifications with their own seen flags.
    // Stops, marking nothing, as soon as `screen` is gone.
    static QCoro::Task<QList<NotificationModel>> _loadNotifications(ScreenGuard screen);

Q_SIGNALS:
    void stateChanged(NotificationsScreen::State state);

private:
    QCoro::Task<> _load();
    void _setState(State state);

    StateView *_states;
    QListView *_list;
    NotificationListModel *_model;
    State _state = State::loading;
    int _loadGeneration = 0; // the newest load wins when a retry overlaps an older one
};

} // namespace kelvora
