#pragma once

#include "kelvora_export.h"

#include <QObject>
#include <optional>

namespace kelvora {

// The process-wide unread-notification count that every notification bell shows.
//
// Counts are fetched by several bells and by the notifications screen at overlapping times.
// The seen generation makes the outcome independent of the order the answers arrive in: a
// fetcher notes the generation before asking and hands it back with the answer, and an answer
// asked for before the latest "everything seen" is dropped, so an old count never replaces 0.
class KELVORA_CORE_EXPORT NotificationState : public QObject {
    Q_OBJECT
public:
    static NotificationState &instance();

    // None until the first count is known.
    std::optional<qint64> unreadCount() const { return _unreadCount; }
    // 0 at start; one more each time everything was marked seen.
    int seenGeneration() const { return _seenGeneration; }

    // Everything is seen now: a new generation, and the count becomes 0.
    void markAllAsSeen();
    // Applies a fetched count when it was asked for in the current generation; false (and no
    // change) when everything was marked seen after it was asked for.
    bool setLoadedCount(qint64 count, int generation);

    // Back to the state of a fresh process (tests).
    void resetForTesting();

Q_SIGNALS:
    // The count became known or changed.
    void unreadCountChanged(qint64 count);

private:
    NotificationState() = default;
    void _setCount(qint64 count);

    std::optional<qint64> _unreadCount;
    int _seenGeneration = 0;
};

} // namespace kelvora
