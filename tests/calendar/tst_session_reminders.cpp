/*
 * Checks when session reminders fire, one day and two hours before a session, and that none is
 * shown twice. Tests hand cases to the reminder object, move a fake clock, call check and compare
 * the signals caught by a spy with the expected case and lead. What has been shown is remembered
 * in the preference store, so a restart is played by destroying the object and making another over
 * the same store. One last test uses the real clock and leaves the work to the timer.
 */
#include "services/StorageServices/preference_store.h"
#include "services/reminder_setting_service.h"
#include "services/session_reminders.h"
#include "support/temp_stores.h"
#include "utils/json_read.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

// 09:30 on the court's clock (06:00 UTC).
const QDateTime session(QDate(2026, 12, 23), QTime(6, 0), Qt::UTC);

// The id identifies the case in the remembered keys, so two calls with the same id and another
// date describe a moved session.
ProjectModel caseAt(qint64 id, const QString &stored) {
    ProjectModel project;
    project.id = id;
    project.title = QStringLiteral("پرونده %1").arg(id);
    project.nextSessionDate = JsonRead::parseDateTime(stored);
    return project;
}

// The session above as the case form stores it: Tehran's wall clock, no zone.
ProjectModel sampleCase() {
    return caseAt(5, QStringLiteral("2026-12-23T09:30:00"));
}

// Leaves out the session time to keep expected lists short; tests that care about the date read it
// from the spy.
struct Fired {
    qint64 caseId;
    ReminderLead lead;
    bool operator==(const Fired &) const = default;
};

} // namespace

namespace QTest {
// Qt Test calls this to print values when a comparison fails. The text must come from qstrdup,
// because Qt Test releases it with delete[].
template <> char *toString(const Fired &fired) {
    return qstrdup(QStringLiteral("case %1 %2")
                       .arg(fired.caseId)
                       .arg(SessionSchedule::leadText(fired.lead))
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestSessionReminders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void eachLeadFiresOnce();
    void movedSessionIsNeverRemindedAtItsOldDate();
    void settingOffStopsEverything();
    void settingChoosesTheLeads_data();
    void settingChoosesTheLeads();
    void rememberedAcrossARestart();
    void missedWhileClosed_data();
    void missedWhileClosed();
    void oldRemindersArePruned();
    void timerWakesAtTheDueTime();

private:
    // A reminder object as the program creates one at its start.
    std::unique_ptr<SessionReminders> start();
    // Changes the time and nothing else: a reminder due at the new time waits for the next check,
    // new case list or setting change.
    void moveTo(const QDateTime &now) { _now = now; }
    QList<Fired> fired() const;

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<SessionReminders> _reminders;
    std::unique_ptr<QSignalSpy> _spy;
    // Read by the reminder object's clock through the test object, so a new value counts at once.
    QDateTime _now;
};

// Three days ahead both lead times are still to come, so tests start with nothing due.
void TestSessionReminders::init() {
    _stores = std::make_unique<TempStores>();
    _now = session.addDays(-3);
    _reminders = start();
}

void TestSessionReminders::cleanup() {
    _spy.reset();
    _reminders.reset();
    _stores.reset();
}

// The spy is attached before any cases are given, so reminders that fire inside setProjects are
// caught too. It is also replaced here, which makes the count start from zero after a restart. The
// caller must store the result in _reminders.
std::unique_ptr<SessionReminders> TestSessionReminders::start() {
    _spy.reset();
    auto reminders = std::make_unique<SessionReminders>();
    reminders->setClock([this] { return _now; });
    _spy = std::make_unique<QSignalSpy>(reminders.get(), &SessionReminders::reminderDue);
    return reminders;
}

// Keeps the order in which the signals came, so a comparison also checks which lead fired first.
QList<Fired> TestSessionReminders::fired() const {
    QList<Fired> list;
    for (const QList<QVariant> &arguments : *_spy) {
        const auto reminder = arguments.at(0).value<SessionReminder>();
        list.append({reminder.project.id, reminder.lead});
    }
    return list;
}

// Walks through one session: the day-before reminder fires exactly at its time, the two-hour one
// 30 seconds late, and then nothing is left to wait for.
void TestSessionReminders::eachLeadFiresOnce() {
    _reminders->setProjects({sampleCase()});
    QCOMPARE(fired(), QList<Fired>{});
    QCOMPARE(_reminders->nextDue(), session.addDays(-1));
    QVERIFY(_reminders->timerActive());

    moveTo(session.addDays(-1));
    _reminders->check();
    QCOMPARE(fired(), (QList<Fired>{{5, ReminderLead::dayBefore}}));
    const auto first = _spy->first().at(0).value<SessionReminder>();
    QCOMPARE(first.session, session);
    QCOMPARE(first.project.title, QStringLiteral("پرونده 5"));
    // Once the first lead has been shown, the next due time moves on to two hours before the
    // session.
    QCOMPARE(_reminders->nextDue(), session.addSecs(-2 * 3600));

    // Looking again, or the case list coming again, shows nothing new.
    moveTo(session.addSecs(-5 * 3600));
    _reminders->check();
    _reminders->setProjects({sampleCase()});
    QCOMPARE(_spy->size(), 1);

    moveTo(session.addSecs(-2 * 3600 + 30));
    _reminders->check();
    QCOMPARE(fired(),
             (QList<Fired>{{5, ReminderLead::dayBefore}, {5, ReminderLead::twoHoursBefore}}));
    // An invalid time means that no reminder is ahead, and the timer must not keep running for
    // nothing.
    QVERIFY(!_reminders->nextDue().isValid());
    QVERIFY(!_reminders->timerActive());
    moveTo(session.addSecs(-60));
    _reminders->check();
    QCOMPARE(_spy->size(), 2);
}

// A remembered reminder is tied to the case, the session time and the lead together. The same case
// on a new date is therefore reminded afresh, and the times of the old date no longer count.
void TestSessionReminders::movedSessionIsNeverRemindedAtItsOldDate() {
    _reminders->setProjects({sampleCase()});
    moveTo(session.addDays(-1));
    _reminders->check();
    QCOMPARE(_spy->size(), 1);

    // The session moves a week later: the old date's two-hour reminder never comes.
    _reminders->setProjects({caseAt(5, QStringLiteral("2026-12-30T09:30:00"))});
    // The new session is seven days after the old one, so its day-before reminder is due on day
    // six.
    QCOMPARE(_reminders->nextDue(), session.addDays(6));
    moveTo(session.addSecs(-2 * 3600));
    _reminders->check();
    QCOMPARE(_spy->size(), 1);
    // The new date has reminders of its own.
    moveTo(session.addDays(6));
    _reminders->check();
    // The same case and lead appear twice, once for each date.
    QCOMPARE(fired(), (QList<Fired>{{5, ReminderLead::dayBefore}, {5, ReminderLead::dayBefore}}));
    QCOMPARE(_spy->last().at(0).value<SessionReminder>().session, session.addDays(7));

    // A session removed from the case shows nothing.
    ProjectModel cleared = sampleCase();
    cleared.nextSessionDate.reset();
    _reminders->setProjects({cleared});
    QVERIFY(!_reminders->timerActive());
    // This is when the two-hour reminder of the moved session would have come.
    moveTo(session.addDays(7).addSecs(-2 * 3600));
    _reminders->check();
    QCOMPARE(_spy->size(), 2);
}

// A change of setting reaches the running reminder object by itself, without a call to check or
// setProjects.
void TestSessionReminders::settingOffStopsEverything() {
    _reminders->setProjects({sampleCase()});
    QVERIFY(_reminders->timerActive());
    ReminderSettingService::instance().setSetting(ReminderSetting::off);
    QCOMPARE(PreferenceStore::instance().getString(ReminderSettingService::storeKey()),
             std::optional<QString>(QStringLiteral("off")));
    // Followed at once: the timer is stopped.
    QVERIFY(!_reminders->timerActive());
    // Passes both lead times with the setting off and leaves the clock two hours before the
    // session for the last step.
    for (const QDateTime &now : {session.addDays(-1), session.addSecs(-2 * 3600)}) {
        moveTo(now);
        _reminders->check();
    }
    QCOMPARE(_spy->size(), 0);

    // Turned on again while the session is still ahead: the nearest reminder comes at once.
    ReminderSettingService::instance().setSetting(ReminderSetting::twoHoursBefore);
    // Fires from the setting change alone, since the clock already stands at the due time.
    QCOMPARE(fired(), (QList<Fired>{{5, ReminderLead::twoHoursBefore}}));
}

void TestSessionReminders::settingChoosesTheLeads_data() {
    QTest::addColumn<ReminderSetting>("setting");
    QTest::addColumn<QList<Fired>>("expected");
    QTest::newRow("day before") << ReminderSetting::dayBefore
                                << QList<Fired>{{5, ReminderLead::dayBefore}};
    QTest::newRow("two hours") << ReminderSetting::twoHoursBefore
                               << QList<Fired>{{5, ReminderLead::twoHoursBefore}};
    QTest::newRow("both") << ReminderSetting::both
                          << QList<Fired>{{5, ReminderLead::dayBefore},
                                          {5, ReminderLead::twoHoursBefore}};
}

// The setting is stored before the cases arrive. Both lead times are then visited in every row, so
// a lead that was not chosen has its chance to fire wrongly.
void TestSessionReminders::settingChoosesTheLeads() {
    QFETCH(ReminderSetting, setting);
    QFETCH(QList<Fired>, expected);
    ReminderSettingService::instance().setSetting(setting);
    _reminders->setProjects({sampleCase()});
    for (const QDateTime &now : {session.addDays(-1), session.addSecs(-2 * 3600)}) {
        moveTo(now);
        _reminders->check();
    }
    QCOMPARE(fired(), expected);
}

void TestSessionReminders::rememberedAcrossARestart() {
    // No stored choice means both lead times.
    QCOMPARE(ReminderSettingService::instance().setting(), ReminderSetting::both);
    _reminders->setProjects({sampleCase()});
    // Ten minutes late still counts: a reminder stays due until it is shown or overtaken.
    moveTo(session.addDays(-1).addSecs(600));
    _reminders->check();
    QCOMPARE(_spy->size(), 1);

    // The program closes and starts again an hour later with the same store.
    _reminders.reset();
    moveTo(session.addSecs(-22 * 3600));
    _reminders = start();
    _reminders->setProjects({sampleCase()});
    // The day-before time has long passed, but the stored key tells the new object that it was
    // already shown.
    QCOMPARE(_spy->size(), 0);
    moveTo(session.addSecs(-2 * 3600));
    _reminders->check();
    QCOMPARE(fired(), (QList<Fired>{{5, ReminderLead::twoHoursBefore}}));

    // And again: nothing is shown twice.
    _reminders.reset();
    _reminders = start();
    _reminders->setProjects({sampleCase()});
    // The clock has not moved since the two-hour reminder was shown, so without the stored key it
    // would fire again here.
    QCOMPARE(_spy->size(), 0);
}

// A negative number of seconds means that the program starts after the session has begun.
void TestSessionReminders::missedWhileClosed_data() {
    QTest::addColumn<qint64>("secondsBefore"); // when the program starts
    QTest::addColumn<QList<Fired>>("atStart");
    QTest::addColumn<QList<Fired>>("untilTheSession"); // everything shown until it begins
    const Fired day{5, ReminderLead::dayBefore};
    const Fired twoHours{5, ReminderLead::twoHoursBefore};
    // The day-before time passed while closed: still shown, the session is hours away.
    QTest::newRow("20 hours before")
        << qint64(20 * 3600) << QList<Fired>{day} << QList<Fired>{day, twoHours};
    // Both passed: only the nearer one, and the day-before one never comes after it.
    QTest::newRow("1 hour before")
        << qint64(3600) << QList<Fired>{twoHours} << QList<Fired>{twoHours};
    // At the very moment the session begins, nothing is shown any more.
    QTest::newRow("session begun") << qint64(0) << QList<Fired>{} << QList<Fired>{};
    QTest::newRow("session past") << qint64(-3600) << QList<Fired>{} << QList<Fired>{};
}

// Covers reminders whose time passed while the program was not running; giving the cases is enough
// to show what is still useful.
void TestSessionReminders::missedWhileClosed() {
    QFETCH(qint64, secondsBefore);
    QFETCH(QList<Fired>, atStart);
    QFETCH(QList<Fired>, untilTheSession);
    moveTo(session.addSecs(-secondsBefore));
    _reminders->setProjects({sampleCase()});
    QCOMPARE(fired(), atStart);
    // Moves on in steps of ten minutes until 1 hour 50 minutes after the start. From 20 hours
    // before, the steps land exactly on the two-hour mark, and those after the start show that
    // nothing comes late.
    for (qint64 later = secondsBefore - 600; later > -2 * 3600; later -= 600) {
        moveTo(session.addSecs(-later));
        _reminders->check();
    }
    QCOMPARE(fired(), untilTheSession);
}

// Remembered keys are stored one to a line. At the time of the test the old session is nine days
// past and goes, the recent one is at this very moment and stays, and the line that is no key is
// dropped.
void TestSessionReminders::oldRemindersArePruned() {
    const QString old = SessionReminders::key(3, session.addDays(-10), ReminderLead::dayBefore);
    const QString recent = SessionReminders::key(4, session.addDays(-1), ReminderLead::dayBefore);
    // Written after init has made the reminder object, so the test counts on the keys being read
    // no earlier than setProjects.
    PreferenceStore::instance().setString(SessionReminders::storeKey(),
                                          old + u'\n' + recent + QStringLiteral("\ngarbage"));
    moveTo(session.addDays(-1));
    _reminders->setProjects({sampleCase()});
    QCOMPARE(_spy->size(), 1);
    const QSet<QString> kept = SessionReminders::shownKeys();
    // Three stored lines become two keys: the recent one and the one just added for case 5.
    QCOMPARE(kept,
             (QSet<QString>{recent, SessionReminders::key(5, session, ReminderLead::dayBefore)}));
}

void TestSessionReminders::timerWakesAtTheDueTime() {
    // The real clock: the day-before reminder is due a moment from now, and only the one timer
    // brings it (nobody calls check).
    _now = QDateTime();
    // An empty clock makes the object use the system time again, and the invalid _now no longer
    // plays a part.
    _reminders->setClock({});
    // One day and 300 milliseconds ahead, so the day-before reminder falls due 300 milliseconds
    // from now.
    const QDateTime soon = QDateTime::currentDateTimeUtc().addMSecs(24 * 3600 * 1000LL + 300);
    ProjectModel project = sampleCase();
    project.nextSessionDate = soon;
    _reminders->setProjects({project});
    QVERIFY(_reminders->timerActive());
    QCOMPARE(_spy->size(), 0);
    // Polling runs the event loop, without which the timer could not fire; three seconds leave
    // room for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(_spy->size(), 1, 3000);
    QCOMPARE(_spy->first().at(0).value<SessionReminder>().lead, ReminderLead::dayBefore);
    QCOMPARE(_reminders->nextDue(), soon.addSecs(-2 * 3600));
}

// The timer needs an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestSessionReminders)

#include "tst_session_reminders.moc"
