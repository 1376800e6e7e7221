/*
 * Checks the iCalendar text built from a list of cases by parsing it back with libical and
 * comparing times, texts, identifiers and alarms with the values that went in. Rules a parser
 * would hide, such as line endings, folding and escaping, are checked on the raw bytes instead.
 * The time stamp is passed in, so two calls with the same input can be compared byte for byte. The
 * process runs in a New York time zone set up in main, which shows that sessions stored without a
 * zone are still read as Tehran time.
 */
#include "models/project_model.h"
#include "utils/icalendar_writer.h"
#include "utils/json_read.h"
#include "utils/session_schedule.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>
#include <libical/ical.h>

using namespace kelvora;

namespace {

// Court and branch are joined with a Persian comma in the event's location, and the client's name
// ends its description. An empty session leaves the date unset, and the writer skips such a case.
ProjectModel caseWith(qint64 id, const QString &title, const QString &session) {
    ProjectModel project;
    project.id = id;
    project.title = title;
    project.clientName = QStringLiteral("علی رضایی");
    project.courtName = QStringLiteral("دادگاه عمومی حقوقی تهران");
    project.branch = QStringLiteral("شعبه ۱۲");
    if (!session.isEmpty())
        project.nextSessionDate = JsonRead::parseDateTime(session);
    return project;
}

// Being in UTC, this constant does not depend on the zone that main sets later, after static
// objects are built.
const QDateTime stamp(QDate(2026, 12, 21), QTime(7, 0), Qt::UTC);

// The parsed calendar, freed when the test ends.
struct Parsed {
    // The root is null when libical finds no component in the text, so tests check it before
    // relying on the details.
    explicit Parsed(const QByteArray &bytes) : root(icalparser_parse_string(bytes.constData())) {}
    ~Parsed() {
        if (root)
            icalcomponent_free(root);
    }
    // Lists the events in the order of the document. The pointers belong to root and must not be
    // used after this object is gone.
    QList<icalcomponent *> events() const {
        QList<icalcomponent *> list;
        for (icalcomponent *event = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
             event; event = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
            list << event;
        return list;
    }
    icalcomponent *root;
};

// With no zone given, libical takes the clock fields as UTC. That is right only for a UTC value,
// which is why the start and end are checked with icaltime_is_utc first.
QDateTime utcOf(icaltimetype time) {
    return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(time, nullptr), Qt::UTC);
}

// libical returns null for a missing property; turning it into an empty string makes the
// comparison fail instead of reading through null.
QString text(const char *value) {
    return QString::fromUtf8(value ? value : "");
}

// Gives the trigger offsets in document order, negative when the alarm comes before the start: one
// day before is -86400. An alarm without a trigger, or with an action other than DISPLAY, discards
// the whole list, so a row expecting offsets fails.
QList<int> alarmSeconds(icalcomponent *event) {
    QList<int> seconds;
    for (icalcomponent *alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT);
         alarm; alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
        icalproperty *trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        icalproperty *action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
        if (!trigger || !action || icalproperty_get_action(action) != ICAL_ACTION_DISPLAY)
            return {};
        seconds << icaldurationtype_as_int(icalproperty_get_trigger(trigger).duration);
    }
    return seconds;
}

} // namespace

class TestICalendarWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eventsParseBackWithTheirTimes();
    void alarmsFollowTheSetting_data();
    void alarmsFollowTheSetting();
    void longPersianTextIsEscapedAndFolded();
    void foldingKeepsCharactersWhole();
    void writtenThroughATemporaryFile();
};

// Five cases go in and four events come out, sorted by start: 9, 7, 10, 11. Case 8 has no session
// and is dropped.
void TestICalendarWriter::eventsParseBackWithTheirTimes() {
    // This process runs in New York (see main): a stored session without a zone is still the
    // court's time in Tehran.
    QCOMPARE(QDateTime(QDate(2024, 4, 20), QTime(9, 30)).offsetFromUtc(), -4 * 3600);
    const QList<ProjectModel> cases = {
        caseWith(7, QStringLiteral("فسخ قرارداد"), QStringLiteral("2024-04-20T09:30:00")),
        caseWith(8, QStringLiteral("بدون جلسه"), QString()),
        // Iran kept summer time until 2022: 09:00 in Tehran was 04:30 UTC then.
        caseWith(9, QStringLiteral("مطالبه وجه"), QStringLiteral("2021-06-01T09:00:00")),
        caseWith(10, QStringLiteral("دعوای ملکی"), QStringLiteral("2026-03-20T20:30:00Z")),
        caseWith(11, QStringLiteral("تخلیه"), QStringLiteral("2026-12-22T10:00:00+03:30")),
    };
    const QByteArray bytes = ICalendarWriter::document(cases, ReminderSetting::both, stamp);
    QVERIFY(bytes.endsWith("END:VCALENDAR\r\n"));
    QVERIFY(!bytes.contains("\n\n"));
    // Equal counts mean that no line feed stands without its carriage return, as iCalendar
    // requires.
    QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
    Parsed parsed(bytes);
    QVERIFY(parsed.root);
    QCOMPARE(icalcomponent_isa(parsed.root), ICAL_VCALENDAR_COMPONENT);
    // libical can parse a damaged calendar and record the trouble inside it, so a non-null root
    // alone does not prove the text well formed.
    QCOMPARE(icalcomponent_count_errors(parsed.root), 0);
    const QList<icalcomponent *> events = parsed.events();
    QCOMPARE(events.size(), 4);

    // The start is the exact instant in UTC, while jalaliDay is the same moment as the description
    // prints it: Jalali date, Persian digits, Tehran clock.
    struct Expected {
        qint64 id;
        QString title;
        QDateTime start;
        QString jalaliDay;
    };
    // In the order of the sessions.
    const QList<Expected> expected = {
        {9, QStringLiteral("مطالبه وجه"), QDateTime(QDate(2021, 6, 1), QTime(4, 30), Qt::UTC),
         QStringLiteral("۱۴۰۰/۰۳/۱۱ ساعت ۰۹:۰۰")},
        {7, QStringLiteral("فسخ قرارداد"), QDateTime(QDate(2024, 4, 20), QTime(6, 0), Qt::UTC),
         QStringLiteral("۱۴۰۳/۰۲/۰۱ ساعت ۰۹:۳۰")},
        // 20:30 UTC is past midnight in Tehran: the first of Farvardin 1405.
        {10, QStringLiteral("دعوای ملکی"), QDateTime(QDate(2026, 3, 20), QTime(20, 30), Qt::UTC),
         QStringLiteral("۱۴۰۵/۰۱/۰۱ ساعت ۰۰:۰۰")},
        {11, QStringLiteral("تخلیه"), QDateTime(QDate(2026, 12, 22), QTime(6, 30), Qt::UTC),
         QStringLiteral("۱۴۰۵/۱۰/۰۱ ساعت ۱۰:۰۰")},
    };
    QSet<QString> uids;
    for (int i = 0; i < events.size(); ++i) {
        icalcomponent *event = events[i];
        const Expected &want = expected[i];
        QCOMPARE(text(icalcomponent_get_summary(event)), want.title);
        const icaltimetype start = icalcomponent_get_dtstart(event);
        QVERIFY(icaltime_is_utc(start));
        QCOMPARE(utcOf(start), want.start);
        const icaltimetype end = icalcomponent_get_dtend(event);
        QVERIFY(icaltime_is_utc(end));
        // A session is given a length of one hour, so case 9 runs from 04:30 to 05:30 UTC.
        QCOMPARE(utcOf(end), want.start.addSecs(3600));
        QCOMPARE(utcOf(icalcomponent_get_dtstamp(event)), stamp);
        QCOMPARE(text(icalcomponent_get_location(event)),
                 QStringLiteral("دادگاه عمومی حقوقی تهران، شعبه ۱۲"));
        QCOMPARE(text(icalcomponent_get_description(event)),
                 QStringLiteral("تاریخ جلسه: ") + want.jalaliDay +
                     QStringLiteral("\nموکل: علی رضایی"));
        const QString uid = text(icalcomponent_get_uid(event));
        // The identifier is derived from the case id and the start instant alone; the next part
        // relies on that.
        QCOMPARE(uid, ICalendarWriter::uid(want.id, want.start));
        uids << uid;
    }
    QCOMPARE(uids.size(), 4);

    // The same case and session keep their UID in a later file; a moved session gets another.
    ProjectModel moved = cases[0];
    moved.nextSessionDate = JsonRead::parseDateTime(QStringLiteral("2024-04-21T09:30:00"));
    // The alarm setting and the stamp differ from the first document, and neither may change an
    // identifier. Calendar programs match events by UID, so a changed one would import as a
    // duplicate.
    const QByteArray later =
        ICalendarWriter::document({cases[0], moved}, ReminderSetting::off, stamp.addDays(3));
    Parsed again(later);
    const QList<icalcomponent *> laterEvents = again.events();
    QCOMPARE(laterEvents.size(), 2);
    // Index 1 of the first document is case 7, because case 9 from 2021 sorts before it.
    QCOMPARE(text(icalcomponent_get_uid(laterEvents[0])), text(icalcomponent_get_uid(events[1])));
    QVERIFY(text(icalcomponent_get_uid(laterEvents[1])) != text(icalcomponent_get_uid(events[1])));
}

// Offsets are listed with the day-before alarm first; the comparison is sensitive to that order.
void TestICalendarWriter::alarmsFollowTheSetting_data() {
    QTest::addColumn<ReminderSetting>("setting");
    QTest::addColumn<QList<int>>("seconds");
    QTest::newRow("off") << ReminderSetting::off << QList<int>{};
    QTest::newRow("day before") << ReminderSetting::dayBefore << QList<int>{-86400};
    QTest::newRow("two hours") << ReminderSetting::twoHoursBefore << QList<int>{-7200};
    QTest::newRow("both") << ReminderSetting::both << QList<int>{-86400, -7200};
}

// Two cases are used so that the alarms are seen to repeat inside each event and not just in the
// first.
void TestICalendarWriter::alarmsFollowTheSetting() {
    QFETCH(ReminderSetting, setting);
    QFETCH(QList<int>, seconds);
    const QList<ProjectModel> cases = {
        caseWith(1, QStringLiteral("الف"), QStringLiteral("2026-12-23T09:00:00")),
        caseWith(2, QStringLiteral("ب"), QStringLiteral("2026-12-24T11:00:00")),
    };
    Parsed parsed(ICalendarWriter::document(cases, setting, stamp));
    QVERIFY(parsed.root);
    QCOMPARE(icalcomponent_count_errors(parsed.root), 0);
    const QList<icalcomponent *> events = parsed.events();
    QCOMPARE(events.size(), 2);
    for (icalcomponent *event : events)
        QCOMPARE(alarmSeconds(event), seconds);
}

// The ASCII semicolon, the backslash and the line break need escaping, while the Persian comma
// does not. Most letters here take two octets in UTF-8, so the title passes the 75-octet limit
// several times over.
void TestICalendarWriter::longPersianTextIsEscapedAndFolded() {
    const QString title = QStringLiteral(
        "دعوای مطالبهٔ وجه چک‌های برگشتی، خسارت تأخیر تأدیه; هزینهٔ دادرسی \\ "
        "حق‌الوکالهٔ وکیل و سایر خسارات قانونی موکل در پروندهٔ شمارهٔ ۱۴۰۳۰۹۱۲۳۴۵");
    ProjectModel project = caseWith(42, title, QStringLiteral("2026-12-23T09:00:00"));
    project.clientName = QStringLiteral("شرکت بازرگانی نمونه، سهامی خاص\nنماینده: مریم احمدی");
    project.courtName = QStringLiteral("دادگاه عمومی حقوقی; مجتمع قضایی شهید بهشتی");
    const QByteArray bytes = ICalendarWriter::document({project}, ReminderSetting::both, stamp);

    const QList<QByteArray> lines = bytes.split('\n');
    // The text ends with a line break, so the split leaves one empty piece at the end, which the
    // loop skips.
    QCOMPARE(lines.last(), QByteArray());
    int continued = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        QVERIFY2(line.endsWith('\r'), line.constData());
        // The carriage return is still attached after the split and does not count towards the 75
        // octets.
        QVERIFY2(line.size() - 1 <= 75, line.constData());
        // Every physical line is whole UTF-8: no character was cut by the folding.
        QCOMPARE(QString::fromUtf8(line).toUtf8(), line);
        // A replacement character already written into the file would survive the round trip
        // above, so it is looked for separately.
        QVERIFY(!line.contains(QByteArray("\xEF\xBF\xBD")));
        if (line.startsWith(' '))
            ++continued;
    }
    // Makes sure that folding really took place; otherwise the checks in the loop would prove
    // little.
    QVERIFY(continued >= 4);

    Parsed parsed(bytes);
    const QList<icalcomponent *> events = parsed.events();
    QCOMPARE(events.size(), 1);
    // The parser joins the folded lines and removes the escapes, so the summary must equal the
    // title exactly.
    QCOMPARE(text(icalcomponent_get_summary(events[0])), title);
    QCOMPARE(text(icalcomponent_get_location(events[0])),
             QStringLiteral("دادگاه عمومی حقوقی; مجتمع قضایی شهید بهشتی، شعبه ۱۲"));
    // Only the end is compared, because the line with the session date comes first.
    QVERIFY(text(icalcomponent_get_description(events[0]))
                .endsWith(QStringLiteral("موکل: شرکت بازرگانی نمونه، سهامی خاص\nنماینده: "
                                         "مریم احمدی")));

    // The escapes themselves.
    QCOMPARE(ICalendarWriter::escapeText(QStringLiteral("a,b;c\\d\ne\r\nf")),
             QStringLiteral("a\\,b\\;c\\\\d\\ne\\nf"));
}

// The limit counts octets, not letters: 74 plus 2 would make 76, so the break falls before the
// letter. foldLine also adds the closing line break, even when nothing is folded.
void TestICalendarWriter::foldingKeepsCharactersWhole() {
    // 74 ASCII octets then a two-octet letter: the letter moves whole to the next line.
    const QByteArray folded = ICalendarWriter::foldLine(QString(74, u'x') + QStringLiteral("ب"));
    QCOMPARE(folded, QByteArray(74, 'x') + "\r\n \xD8\xA8\r\n");
    // Exactly 75 octets stay on one line.
    QCOMPARE(ICalendarWriter::foldLine(QString(75, u'x')), QByteArray(75, 'x') + "\r\n");
    // A continuation line holds 74 octets after its blank.
    const QByteArray long_ = ICalendarWriter::foldLine(QString(75 + 74 + 1, u'x'));
    // 150 letters split into 75, 74 and 1, since the leading blank uses one octet of each
    // continued line.
    QCOMPARE(long_, QByteArray(75, 'x') + "\r\n " + QByteArray(74, 'x') + "\r\n x\r\n");
}

void TestICalendarWriter::writtenThroughATemporaryFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("جلسات.ics"));
    const QList<ProjectModel> cases = {
        caseWith(3, QStringLiteral("پرونده"), QStringLiteral("2026-12-23T09:00:00"))};
    QFile old(path);
    // A file already at the path must be replaced as a whole, with none of its old text left.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an earlier file");
    old.close();
    QString error;
    QVERIFY(ICalendarWriter::writeFile(path, cases, ReminderSetting::both, stamp, &error));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), ICalendarWriter::document(cases, ReminderSetting::both, stamp));
    // The folder holds just the target, so the temporary file is gone after a successful write.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("جلسات.ics")});

    // A folder that does not exist: reported, nothing left behind.
    const QString missing = dir.filePath(QStringLiteral("nowhere/جلسات.ics"));
    // The writer does not create missing folders; it returns false and fills in the error text.
    QVERIFY(!ICalendarWriter::writeFile(missing, cases, ReminderSetting::both, stamp, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(missing));
}

// Written by hand because the zone has to be in place before the first local time conversion.
// tzset makes the C library read the changed variable, and a core application is enough as no
// widgets are used.
int main(int argc, char **argv) {
    // Another zone than the courts': the conversion must not lean on the computer's zone.
    qputenv("TZ", "America/New_York");
    tzset();
    QCoreApplication app(argc, argv);
    TestICalendarWriter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_icalendar_writer.moc"
