#include "services/notification_state.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kelvora;

// The shared unread count and the seen generation that keeps stale counts out.
class TestNotificationState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { NotificationState::instance().resetForTesting(); }
    void countIsAbsentUntilKnown();
    void markAllAsSeenClearsAndStartsAGeneration();
    void countAskedBeforeMarkAllSeenIsDropped();
    void unchangedCountIsNotAnnounced();
};

void TestNotificationState::countIsAbsentUntilKnown() {
    NotificationState &state = NotificationState::instance();
    QVERIFY(!state.unreadCount().has_value());
    QCOMPARE(state.seenGeneration(), 0);
    QSignalSpy spy(&state, &NotificationState::unreadCountChanged);
    QVERIFY(state.setLoadedCount(0, 0));
    // Known as 0 is not the same as unknown: listeners hear of it.
    QCOMPARE(state.unreadCount(), std::optional<qint64>(0));
    QCOMPARE(spy.size(), 1);
}

void TestNotificationState::markAllAsSeenClearsAndStartsAGeneration() {
    NotificationState &state = NotificationState::instance();
    QVERIFY(state.setLoadedCount(5, state.seenGeneration()));
    QSignalSpy spy(&state, &NotificationState::unreadCountChanged);
    state.markAllAsSeen();
    QCOMPARE(state.seenGeneration(), 1);
    QCOMPARE(state.unreadCount(), std::optional<qint64>(0));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toLongLong(), 0);
    state.markAllAsSeen();
    QCOMPARE(state.seenGeneration(), 2);
}

void TestNotificationState::countAskedBeforeMarkAllSeenIsDropped() {
    NotificationState &state = NotificationState::instance();
    // A bell asks, the notifications screen then marks everything seen and asks again; the
    // screen's answer arrives first, the bell's older one after it.
    const int bellGeneration = state.seenGeneration();
    state.markAllAsSeen();
    const int screenGeneration = state.seenGeneration();
    QVERIFY(state.setLoadedCount(2, screenGeneration));
    QVERIFY(!state.setLoadedCount(9, bellGeneration));
    QCOMPARE(state.unreadCount(), std::optional<qint64>(2));
    // Nor does it come back when it arrives after a newer 0.
    state.markAllAsSeen();
    QVERIFY(!state.setLoadedCount(9, bellGeneration));
    QVERIFY(!state.setLoadedCount(9, screenGeneration));
    QCOMPARE(state.unreadCount(), std::optional<qint64>(0));
}

void TestNotificationState::unchangedCountIsNotAnnounced() {
    NotificationState &state = NotificationState::instance();
    QVERIFY(state.setLoadedCount(3, 0));
    QSignalSpy spy(&state, &NotificationState::unreadCountChanged);
    QVERIFY(state.setLoadedCount(3, 0));
    QCOMPARE(spy.size(), 0);
    QVERIFY(state.setLoadedCount(4, 0));
    QCOMPARE(spy.size(), 1);
}

QTEST_GUILESS_MAIN(TestNotificationState)
#include "tst_notification_state.moc"
