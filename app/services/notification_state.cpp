/*
 * Guards the shared unread count with a generation number, and funnels both loaded counts and the
 * reset to zero through _setCount(), which emits only on a change.
 */
#include "services/notification_state.h"

namespace kelvora {

NotificationState &NotificationState::instance() {
    static NotificationState state;
    return state;
}

void NotificationState::markAllAsSeen() {
    ++_seenGeneration;
    _setCount(0);
}

bool NotificationState::setLoadedCount(qint64 count, int generation) {
    if (generation != _seenGeneration)
        return false;
    _setCount(count);
    return true;
}

void NotificationState::resetForTesting() {
    _unreadCount.reset();
    _seenGeneration = 0;
}

void NotificationState::_setCount(qint64 count) {
    // An unset count equals no number, so a first count of 0 is still announced.
    if (_unreadCount == count)
        return;
    _unreadCount = count;
    Q_EMIT unreadCountChanged(count);
}

} // namespace kelvora
