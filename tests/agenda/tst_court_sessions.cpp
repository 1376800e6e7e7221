#include "utils/court_day_watcher.h"
#include "utils/court_sessions.h"
#include "utils/json_read.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kelvora;

namespace {

const QTimeZone tehran(QByteArrayLiteral("Asia/Tehran"));
const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));
const QTimeZone newYork(QByteArrayLiteral("America/New_York"));

QDateTime stored(const QString &text) {
    const std::optional<QDateTime> parsed = JsonRead::parseDateTime(text);
    return parsed ? *parsed : QDateTime();
}

ProjectModel caseWithSession(qint64 id, const QString &when) {
    ProjectModel project;
    project.id = id;
    project.title = QStringLiteral("پرونده %1").arg(id);
    project.clientName = QStringLiteral("موکل %1").arg(id);
    project.courtName = QStringLiteral("دادگاه عمومی");
    project.branch = QStringLiteral("شعبه ۱۲");
    if (!when.isEmpty())
        project.nextSessionDate = stored(when);
    return project;
}

QStringList headings(const QList<SessionDay> &days) {
    QStringList result;
    for (const SessionDay &day : days)
        result.append(day.heading);
    return result;
}

QList<qint64> ids(const QList<SessionDay> &days) {
    QList<qint64> result;
    for (const SessionDay &day : days)
        for (const CourtSession &session : day.sessions)
            result.append(session.caseId);
    return result;
}

} // namespace

class TestCourtSessions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void headingsAcrossMonthAndYear_data();
    void headingsAcrossMonthAndYear();
    void storedTimeInAZone_data();
    void storedTimeInAZone();
    void summerAndWinterInOneList();
    void todayTomorrowAndMidnight_data();
    void todayTomorrowAndMidnight();
    void pastWeekIsItsOwnGroup();
    void nextSessionAndWeekCount();
    void casesWithoutSessionsAreLeftOut();
    void dayWatcherWaitsForTheZonesMidnight_data();
    void dayWatcherWaitsForTheZonesMidnight();
};

void TestCourtSessions::initTestCase() {
    QVERIFY2(tehran.isValid() && berlin.isValid() && newYork.isValid(), "zone database");
}

void TestCourtSessions::headingsAcrossMonthAndYear_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("heading");
    // The last day of اسفند in a leap year (1403) and in a common one (1404), and the first
    // of فروردین after each; then the ends of a 31-day and of a 30-day month.
    QTest::newRow("30 esfand 1403 (leap)") << QDate(2025, 3, 20) << "پنجشنبه ۱۴۰۳/۱۲/۳۰";
    QTest::newRow("1 farvardin 1404") << QDate(2025, 3, 21) << "جمعه ۱۴۰۴/۰۱/۰۱";
    QTest::newRow("29 esfand 1404 (common)") << QDate(2026, 3, 20) << "جمعه ۱۴۰۴/۱۲/۲۹";
    QTest::newRow("1 farvardin 1405") << QDate(2026, 3, 21) << "شنبه ۱۴۰۵/۰۱/۰۱";
    QTest::newRow("31 shahrivar 1404") << QDate(2025, 9, 22) << "دوشنبه ۱۴۰۴/۰۶/۳۱";
    QTest::newRow("1 mehr 1404") << QDate(2025, 9, 23) << "سه‌شنبه ۱۴۰۴/۰۷/۰۱";
    QTest::newRow("30 azar 1405") << QDate(2026, 12, 21) << "دوشنبه ۱۴۰۵/۰۹/۳۰";
    QTest::newRow("wednesday") << QDate(2024, 3, 20) << "چهارشنبه ۱۴۰۳/۰۱/۰۱";
    QTest::newRow("sunday") << QDate(2026, 3, 22) << "یکشنبه ۱۴۰۵/۰۱/۰۲";
}

void TestCourtSessions::headingsAcrossMonthAndYear() {
    QFETCH(QDate, day);
    QFETCH(QString, heading);
    // Seen from far away, so neither "today" nor "tomorrow".
    QCOMPARE(CourtSessions::dayHeading(day, QDate(2020, 1, 1)), heading);
    // The same through a whole agenda: a session that afternoon lands under that heading.
    const QString when = day.toString(Qt::ISODate) + QStringLiteral("T15:00:00");
    const CourtAgenda agenda = CourtSessions::build(
        {caseWithSession(1, when)}, QDateTime(QDate(2020, 1, 1), {}, Qt::UTC), tehran);
    QCOMPARE(headings(agenda.upcoming), QStringList{heading});
}

void TestCourtSessions::storedTimeInAZone_data() {
    QTest::addColumn<QString>("storedText");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("time");
    // 22:00 UTC on the last day of 1403 is already the first of فروردین in Tehran.
    QTest::newRow("utc in tehran") << "2025-03-20T22:00:00Z"
                                   << "Asia/Tehran" << QDate(2025, 3, 21) << "۰۱:۳۰";
    QTest::newRow("offset in tehran") << "2025-03-21T01:30:00+03:30"
                                      << "Asia/Tehran" << QDate(2025, 3, 21) << "۰۱:۳۰";
    QTest::newRow("other offset in tehran") << "2025-03-20T23:00:00+01:00"
                                            << "Asia/Tehran" << QDate(2025, 3, 21) << "۰۱:۳۰";
    // Without an offset the stored fields are the wall clock, whatever the zone.
    QTest::newRow("local in tehran") << "2025-03-20T22:00:00"
                                     << "Asia/Tehran" << QDate(2025, 3, 20) << "۲۲:۰۰";
    QTest::newRow("local in berlin") << "2025-03-20T22:00:00"
                                     << "Europe/Berlin" << QDate(2025, 3, 20) << "۲۲:۰۰";
    QTest::newRow("utc in berlin") << "2025-03-20T22:00:00Z"
                                   << "Europe/Berlin" << QDate(2025, 3, 20) << "۲۳:۰۰";
    QTest::newRow("utc in new york (summer time)")
        << "2025-03-20T02:00:00Z"
        << "America/New_York" << QDate(2025, 3, 19) << "۲۲:۰۰";
    QTest::newRow("midnight utc in tehran") << "2025-06-01T20:30:00Z"
                                            << "Asia/Tehran" << QDate(2025, 6, 2) << "۰۰:۰۰";
}

void TestCourtSessions::storedTimeInAZone() {
    QFETCH(QString, storedText);
    QFETCH(QString, zone);
    QFETCH(QDate, day);
    QFETCH(QString, time);
    const QList<CourtSession> sessions =
        CourtSessions::fromCases({caseWithSession(7, storedText)}, QTimeZone(zone.toLatin1()));
    QCOMPARE(sessions.size(), 1);
    QCOMPARE(sessions[0].day, day);
    QCOMPARE(sessions[0].timeText(), time);
    // The moment is kept as well: a local value is read in the zone.
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(sessions[0].utcMsecs, Qt::UTC)
                                 .toTimeZone(QTimeZone(zone.toLatin1()));
    QCOMPARE(moment.date(), day);
    QCOMPARE(CourtSession{.time = moment.time()}.timeText(), time);
}

void TestCourtSessions::summerAndWinterInOneList() {
    // One list across a change of the clocks: each session with the offset of its own date.
    const QList<CourtSession> sessions =
        CourtSessions::fromCases({caseWithSession(1, QStringLiteral("2025-01-15T12:00:00Z")),
                                  caseWithSession(2, QStringLiteral("2025-07-15T12:00:00Z")),
                                  caseWithSession(3, QStringLiteral("2025-01-16T12:00:00Z")),
                                  caseWithSession(4, QStringLiteral("2025-03-30T00:30:00Z")),
                                  caseWithSession(5, QStringLiteral("2025-03-30T01:30:00Z")),
                                  caseWithSession(6, QStringLiteral("2025-07-16T12:00:00Z"))},
                                 berlin);
    QStringList times;
    for (const CourtSession &session : sessions)
        times.append(session.timeText());
    QCOMPARE(times, (QStringList{"۱۳:۰۰", "۱۴:۰۰", "۱۳:۰۰", "۰۱:۳۰", "۰۳:۳۰", "۱۴:۰۰"}));
}

void TestCourtSessions::todayTomorrowAndMidnight_data() {
    QTest::addColumn<QString>("now");
    QTest::addColumn<QStringList>("expected");
    // Sessions (local wall clock): 20 March 23:59, 21 March 00:00, 22 March 09:00.
    // At 23:59:59 on 30 اسفند 1403 the session at midnight is tomorrow, in the next year.
    QTest::newRow("last second of the year")
        << "2025-03-20T23:59:59+03:30" << QStringList{"امروز", "فردا", "شنبه ۱۴۰۴/۰۱/۰۲"};
    // At midnight the day has turned: the 23:59 session is in the past week.
    QTest::newRow("midnight") << "2025-03-21T00:00:00+03:30" << QStringList{"امروز", "فردا"};
    // The same moment written in UTC gives the same grouping in Tehran.
    QTest::newRow("midnight as utc") << "2025-03-20T20:30:00Z" << QStringList{"امروز", "فردا"};
}

void TestCourtSessions::todayTomorrowAndMidnight() {
    QFETCH(QString, now);
    QFETCH(QStringList, expected);
    const CourtAgenda agenda =
        CourtSessions::build({caseWithSession(1, QStringLiteral("2025-03-20T23:59:00")),
                              caseWithSession(2, QStringLiteral("2025-03-21T00:00:00")),
                              caseWithSession(3, QStringLiteral("2025-03-22T09:00:00"))},
                             stored(now), tehran);
    QCOMPARE(headings(agenda.upcoming), expected);
    QCOMPARE(agenda.upcomingCount() + agenda.pastCount(), 3);
}

void TestCourtSessions::pastWeekIsItsOwnGroup() {
    const QDateTime now = stored(QStringLiteral("2025-05-10T12:00:00+03:30"));
    const CourtAgenda agenda = CourtSessions::build(
        {
            caseWithSession(1, QStringLiteral("2025-05-02T23:00:00")), // 8 days back: gone
            caseWithSession(2, QStringLiteral("2025-05-03T08:00:00")), // 7 days back
            caseWithSession(3, QStringLiteral("2025-05-09T18:00:00")), // yesterday
            caseWithSession(4, QStringLiteral("2025-05-10T08:00:00")), // earlier today
            caseWithSession(5, QStringLiteral("2025-05-10T16:00:00")),
            caseWithSession(6, QStringLiteral("2025-05-10T10:30:00")),
            caseWithSession(7, QStringLiteral("2026-01-01T09:00:00")), // far ahead
        },
        now, tehran);
    QCOMPARE(agenda.today, QDate(2025, 5, 10));
    QCOMPARE(ids(agenda.past), (QList<qint64>{2, 3}));
    QCOMPARE(headings(agenda.past), (QStringList{"شنبه ۱۴۰۴/۰۲/۱۳", "جمعه ۱۴۰۴/۰۲/۱۹"}));
    // Today holds its earlier sessions too, by time.
    QCOMPARE(ids(agenda.upcoming), (QList<qint64>{4, 6, 5, 7}));
    QCOMPARE(headings(agenda.upcoming), (QStringList{"امروز", "پنجشنبه ۱۴۰۴/۱۰/۱۱"}));
    QCOMPARE(agenda.upcoming[0].sessions[1].timeText(), QStringLiteral("۱۰:۳۰"));
    QCOMPARE(agenda.upcoming[0].sessions[1].placeText(), QStringLiteral("دادگاه عمومی • شعبه ۱۲"));
}

void TestCourtSessions::nextSessionAndWeekCount() {
    // Thursday 15 May 2025, 11:00 in Tehran; the week runs from Saturday 10 May to Friday 16.
    const QDateTime now = stored(QStringLiteral("2025-05-15T07:30:00Z"));
    const QList<CourtSession> sessions = CourtSessions::fromCases(
        {caseWithSession(1, QStringLiteral("2025-05-10T00:00:00")),  // Saturday, this week
         caseWithSession(2, QStringLiteral("2025-05-15T10:59:00")),  // a minute ago
         caseWithSession(3, QStringLiteral("2025-05-16T23:59:00")),  // Friday, this week
         caseWithSession(4, QStringLiteral("2025-05-15T08:00:00Z")), // 11:30 today
         caseWithSession(5, QStringLiteral("2025-05-17T00:00:00")),  // next Saturday
         caseWithSession(6, QStringLiteral("2025-05-09T23:00:00"))}, // last Friday
        tehran);
    const std::optional<CourtSession> next = CourtSessions::nextSession(sessions, now);
    QVERIFY(next);
    QCOMPARE(next->caseId, 4);
    QCOMPARE(next->timeText(), QStringLiteral("۱۱:۳۰"));
    QCOMPARE(CourtSessions::countThisWeek(sessions, now, tehran), 4);
    QCOMPARE(CourtSessions::weekStart(QDate(2025, 5, 10)), QDate(2025, 5, 10));
    QCOMPARE(CourtSessions::weekStart(QDate(2025, 5, 16)), QDate(2025, 5, 10));
    // Nothing ahead: no next session.
    QVERIFY(!CourtSessions::nextSession(sessions, stored(QStringLiteral("2025-06-01T00:00:00Z"))));
}

void TestCourtSessions::casesWithoutSessionsAreLeftOut() {
    ProjectModel bare = caseWithSession(1, {});
    ProjectModel blank = caseWithSession(2, QStringLiteral("2025-05-10T10:00:00"));
    blank.clientName.reset();
    blank.courtName.reset();
    blank.branch = QStringLiteral("  ");
    const QList<CourtSession> sessions = CourtSessions::fromCases({bare, blank}, tehran);
    QCOMPARE(sessions.size(), 1);
    QCOMPARE(sessions[0].caseId, 2);
    QCOMPARE(sessions[0].placeText(), QString());
    // Digits typed in ASCII are shown in Persian.
    ProjectModel typed = caseWithSession(3, QStringLiteral("2025-05-10T10:00:00"));
    typed.branch = QStringLiteral("شعبه 12");
    QCOMPARE(CourtSessions::fromCases({typed}, tehran)[0].placeText(),
             QStringLiteral("دادگاه عمومی • شعبه ۱۲"));
    QVERIFY(CourtSessions::build({bare}, stored(QStringLiteral("2025-05-10T10:00:00Z")), tehran)
                .isEmpty());
}

void TestCourtSessions::dayWatcherWaitsForTheZonesMidnight_data() {
    QTest::addColumn<QTimeZone>("zone");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("wait");
    QTest::newRow("Tehran, a second before midnight")
        << tehran << QDateTime(QDate(2025, 3, 20), QTime(20, 29, 59), Qt::UTC) << 1050;
    // The computer may sleep through midnight: the watcher looks at least once a minute.
    QTest::newRow("Tehran, morning")
        << tehran << QDateTime(QDate(2025, 3, 20), QTime(6, 30), Qt::UTC)
        << CourtDayWatcher::longestWaitMs;
    // 03:29 in Tehran; a second before midnight in Berlin.
    QTest::newRow("Berlin, a second before midnight")
        << berlin << QDateTime(QDate(2025, 3, 20), QTime(22, 59, 59), Qt::UTC) << 1050;
    QTest::newRow("clock stopped at midnight")
        << tehran << QDateTime(QDate(2025, 3, 20), QTime(20, 29, 59, 990), Qt::UTC)
        << CourtDayWatcher::shortestWaitMs;
}

void TestCourtSessions::dayWatcherWaitsForTheZonesMidnight() {
    QFETCH(QTimeZone, zone);
    QFETCH(QDateTime, now);
    QFETCH(int, wait);
    CourtSessions::setZone(zone);
    QDateTime clock = now;
    CourtSessions::setClock([&clock] { return clock; });
    CourtDayWatcher watcher;
    QSignalSpy changed(&watcher, &CourtDayWatcher::dayChanged);
    const QDate today = CourtSessions::dayIn(now, zone);
    QCOMPARE(watcher.day(), today);
    QVERIFY2(watcher.remainingMs() <= wait && watcher.remainingMs() > wait - 200,
             qPrintable(QString::number(watcher.remainingMs())));

    // Looking again on the same day tells nothing; past midnight tells the new day, once.
    watcher.check();
    QCOMPARE(changed.size(), 0);
    clock = QDateTime(today.addDays(1), QTime(0, 0, 1), zone);
    watcher.check();
    watcher.check();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toDate(), today.addDays(1));
    QCOMPARE(watcher.day(), today.addDays(1));
    CourtSessions::setClock({});
    CourtSessions::setZone(CourtSessions::defaultZone());
}

QTEST_GUILESS_MAIN(TestCourtSessions)
#include "tst_court_sessions.moc"
