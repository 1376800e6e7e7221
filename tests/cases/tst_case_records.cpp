/*
 * Checks how JSON text becomes case records and how records become JSON, display text and search
 * text, without a server. The table-driven tests choose a reader per row, by number or as a stored
 * function, and run similar bodies through several readers to pin down where they differ. The
 * others feed literal bodies to a reader or start from a sample record, then compare fields,
 * derived text or dumped JSON. Records are built afresh in the test that uses them; the refresh
 * notifier is process-wide, so its test counts from the value it finds.
 */
#include "models/case_detail_model.h"
#include "models/case_entry_model.h"
#include "models/create_case_result.h"
#include "models/note_model.h"
#include "models/project_model.h"
#include "models/question_model.h"
#include "services/project_refresh_notifier.h"
#include "utils/api_errors.h"

#include <QtTest>
#include <functional>

using namespace kelvora;

namespace {

Json json(const char *text) {
    return Json::parse(text);
}

// Seconds stay at zero, so a test that needs them adds them with addSecs. The spec is local time,
// which the readers are expected to give to text without an offset.
QDateTime local(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

QDateTime utc(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// Keeps the order in which the object yields its members, so a comparison checks the written order
// as well as which keys are there.
QStringList keysOf(const Json &object) {
    QStringList keys;
    for (const auto &[key, value] : object.items())
        keys << QString::fromStdString(key);
    return keys;
}

// The values are chosen for their edge cases: the title has outer blanks, createdAt is UTC while
// updatedAt is local, and closedAt, courtName and judgeName stay unset to show how absent values
// are written. Changing one of them changes the literals expected in derivedTexts and
// projectToJson.
ProjectModel sampleProject() {
    ProjectModel project;
    project.id = 7;
    project.userId = 3;
    project.title = QStringLiteral("  Ali vs. Bank ");
    project.caseNumber = QStringLiteral("1402-55");
    project.status = QStringLiteral("InProgress");
    project.priority = QStringLiteral("High");
    project.createdAt = utc(2024, 1, 1, 8, 30);
    project.updatedAt = local(2024, 3, 20, 9, 5);
    project.clientName = QStringLiteral("Reza");
    project.branch = QStringLiteral("12");
    project.nextSessionDate = local(2025, 3, 21);
    return project;
}

using Reader = std::function<void(const Json &)>;

} // namespace

// Lets a test data column hold a Reader. The macro has to stand at global scope, hence its place
// after the unnamed namespace closes.
Q_DECLARE_METATYPE(Reader)

class TestCaseRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row
    // added there, so the two names have to change together.
    void createdAtFallbacks_data();
    void createdAtFallbacks();
    void readersAreStrictAboutKind_data();
    void readersAreStrictAboutKind();
    void listReaderFields();
    void dashboardReaderReadsOnlyItsKeys();
    void detailKeepsObjectEntriesInOrder();
    void entryOptionalFields();
    void derivedTexts();
    void searchSummary_data();
    void searchSummary();
    void copyWithKeepsWhatIsNotGiven();
    void projectToJson();
    void noteAndQuestionToJson();
    void refreshNotifierCallsListenersInOrder();
};

// The list reader is expected to try createdAt, then updatedAt, then the clock. The dashboard and
// detail readers get the same updatedAt-only body and must go straight to the clock.
void TestCaseRecords::createdAtFallbacks_data() {
    // 0 list item, 1 dashboard item, 2 case detail, 3 case entry.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("body");
    // none: the time of reading.
    QTest::addColumn<std::optional<QDateTime>>("expected");

    // The two dates differ, so a reader that took updatedAt although createdAt was usable would
    // fail the row.
    const QByteArray both = R"({"createdAt":"2024-01-02T03:04:05Z","updatedAt":"2024-05-06"})";
    const QByteArray onlyUpdated = R"({"updatedAt":"2024-05-06T07:08:09"})";
    const QByteArray neither = R"({"title":"x"})";
    const QByteArray badCreated = R"({"createdAt":"yesterday","updatedAt":"2024-05-06T07:08:09"})";
    // The Z makes this a UTC value: 03:04 from the helper plus 5 seconds gives 03:04:05.
    const auto created = std::optional<QDateTime>(utc(2024, 1, 2, 3, 4).addSecs(5));
    // The text has no offset, so 07:08:09 is expected as local time.
    const auto updated = std::optional<QDateTime>(local(2024, 5, 6, 7, 8).addSecs(9));
    const std::optional<QDateTime> now;

    QTest::newRow("list: createdAt") << 0 << both << created;
    QTest::newRow("list: only updatedAt") << 0 << onlyUpdated << updated;
    // An unreadable date counts as a missing one and does not fail the record: "yesterday" is
    // passed over and 07:08:09 from updatedAt is used.
    QTest::newRow("list: unparsable createdAt") << 0 << badCreated << updated;
    QTest::newRow("list: neither") << 0 << neither << now;
    QTest::newRow("dashboard: createdAt") << 1 << both << created;
    QTest::newRow("dashboard: only updatedAt") << 1 << onlyUpdated << now;
    QTest::newRow("detail: only updatedAt") << 2 << onlyUpdated << now;
    QTest::newRow("detail: unparsable") << 2 << badCreated << now;
    QTest::newRow("entry: createdAt") << 3 << both << created;
    QTest::newRow("entry: neither") << 3 << neither << now;
}

void TestCaseRecords::createdAtFallbacks() {
    QFETCH(int, kind);
    QFETCH(QByteArray, body);
    QFETCH(std::optional<QDateTime>, expected);
    const Json item = Json::parse(body.toStdString());
    // The clock is read on both sides of the reader call, so a record stamped with the time of
    // reading must fall between the two. The parsing is done before, and the reader is the one
    // thing timed.
    const QDateTime before = QDateTime::currentDateTime();
    QDateTime createdAt;
    // The numbers are those listed at the "kind" column; whatever is not 0, 1 or 2 goes to the
    // entry reader.
    switch (kind) {
    case 0:
        createdAt = ProjectModel::_projectFromJson(item).createdAt;
        break;
    case 1:
        createdAt = ProjectModel::_projectFromDashboardJson(item).createdAt;
        break;
    case 2:
        createdAt = CaseDetailModel::fromJson(item).createdAt;
        break;
    default:
        createdAt = CaseEntryModel::fromJson(item).createdAt;
        break;
    }
    const QDateTime after = QDateTime::currentDateTime();
    if (expected) {
        QCOMPARE(createdAt, *expected);
        // Comparing two QDateTime values compares moments, so a UTC result could equal a local
        // one. The spec is checked separately to catch a reader that gets the moment right but the
        // kind of time wrong.
        QCOMPARE(createdAt.timeSpec(), expected->timeSpec());
    } else {
        QVERIFY2(createdAt >= before && createdAt <= after, qPrintable(createdAt.toString()));
        QCOMPARE(createdAt.timeSpec(), Qt::LocalTime);
    }
}

// Each row states whether a reader takes a body or refuses it. Values are not looked at here;
// listReaderFields and its neighbours check what the accepted ones turn into.
void TestCaseRecords::readersAreStrictAboutKind_data() {
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("readable");

    // The lambdas give readers with different return types one signature, so a single column can
    // hold them. The result is dropped because only a throw matters.
    const Reader list = [](const Json &j) {
        (void)ProjectModel::_projectFromJson(j);
    };
    const Reader dashboard = [](const Json &j) {
        (void)ProjectModel::_projectFromDashboardJson(j);
    };
    const Reader detail = [](const Json &j) {
        (void)CaseDetailModel::fromJson(j);
    };
    const Reader entry = [](const Json &j) {
        (void)CaseEntryModel::fromJson(j);
    };
    const Reader created = [](const Json &j) {
        (void)CreateCaseResult::fromJson(j);
    };

    QTest::newRow("list: empty object") << list << QByteArray("{}") << true;
    // Null is treated like a missing key, even for id, title and status, which refuse other wrong
    // kinds.
    QTest::newRow("list: nulls everywhere")
        << list << QByteArray(R"({"id":null,"title":null,"status":null,"caseNumber":null})")
        << true;
    QTest::newRow("list: id as text") << list << QByteArray(R"({"id":"7"})") << false;
    // A whole number written as 7.0 is still refused: the id has to be a JSON integer, with no
    // rounding or conversion.
    QTest::newRow("list: id as real") << list << QByteArray(R"({"id":7.0})") << false;
    QTest::newRow("list: title as number") << list << QByteArray(R"({"title":5})") << false;
    QTest::newRow("list: status as bool") << list << QByteArray(R"({"status":true})") << false;
    // Strictness is per field. A number is fine for judgeName but not for title two rows above.
    QTest::newRow("list: judge as number") << list << QByteArray(R"({"judgeName":5})") << true;
    // A date of the wrong kind does not fail the record either, unlike a wrong id.
    QTest::newRow("list: date as number") << list << QByteArray(R"({"closedAt":5})") << true;
    QTest::newRow("list: not an object") << list << QByteArray("[1]") << false;
    // The dashboard reader ignores keys it does not read, even of the wrong kind.
    QTest::newRow("dashboard: id as text") << dashboard << QByteArray(R"({"id":"1"})") << false;
    QTest::newRow("dashboard: userId as text")
        << dashboard << QByteArray(R"({"userId":"1"})") << false;
    QTest::newRow("dashboard: unread key of any kind")
        << dashboard << QByteArray(R"({"priority":[1],"judgeName":{}})") << true;
    QTest::newRow("detail: description as text")
        << detail << QByteArray(R"({"description":"d"})") << true;
    QTest::newRow("detail: description as number")
        << detail << QByteArray(R"({"description":5})") << false;
    // The detail reader wants text here, while the list reader turns a priority of 2 into "2", as
    // listReaderFields shows.
    QTest::newRow("detail: priority as number")
        << detail << QByteArray(R"({"priority":1})") << false;
    QTest::newRow("detail: entries as object")
        << detail << QByteArray(R"({"entries":{}})") << false;
    // The entry reader's error passes through the detail reader, so one object with a text id
    // makes the whole case unreadable. Array elements that are not objects are skipped instead;
    // see detailKeepsObjectEntriesInOrder.
    QTest::newRow("detail: bad entry fails the case")
        << detail << QByteArray(R"({"entries":[{"id":"1"}]})") << false;
    QTest::newRow("entry: content as number") << entry << QByteArray(R"({"content":1})") << false;
    QTest::newRow("entry: isDeleted as number")
        << entry << QByteArray(R"({"isDeleted":1})") << false;
    QTest::newRow("entry: aiAnswerId as text")
        << entry << QByteArray(R"({"aiAnswerId":"3"})") << false;
    // Even an object is accepted here, so nothing about this key can make an entry unreadable.
    QTest::newRow("entry: sourceFileId of any kind")
        << entry << QByteArray(R"({"sourceFileId":{"a":1}})") << true;
    QTest::newRow("created: id as text") << created << QByteArray(R"({"id":"1"})") << false;
    QTest::newRow("created: caseNumber as number")
        << created << QByteArray(R"({"caseNumber":1})") << true;
}

void TestCaseRecords::readersAreStrictAboutKind() {
    QFETCH(Reader, reader);
    QFETCH(QByteArray, body);
    QFETCH(bool, readable);
    // Parsed outside the try block, so a malformed body cannot pass for a refusal by the reader.
    const Json item = Json::parse(body.toStdString());
    bool failed = false;
    // Only FormatError counts as a refusal. Another exception type leaves the function, so the
    // rows also fix which error callers have to catch.
    try {
        reader(item);
    } catch (const FormatError &) {
        failed = true;
    }
    QCOMPARE(!failed, readable);
}

// Covers the conversions that the strictness table only marks as accepted, then the defaults for
// an empty object.
void TestCaseRecords::listReaderFields() {
    const ProjectModel p = ProjectModel::_projectFromJson(json(R"({
        "id": 12, "userId": 4, "title": "T", "caseNumber": 1402, "status": "New",
        "priority": 2, "createdAt": "2024-03-20", "updatedAt": null,
        "closedAt": "2025-01-01T10:00:00+03:30", "clientName": "C", "courtName": "Court",
        "branch": 5, "judgeName": "J", "nextSessionDate": "not a date"})"));
    QCOMPARE(p.id, 12);
    QCOMPARE(p.userId, 4);
    // A number becomes its decimal text, so 1402 and "1402" give the same case number.
    QCOMPARE(p.caseNumber, std::optional<QString>(QStringLiteral("1402")));
    QCOMPARE(p.priority, std::optional<QString>(QStringLiteral("2")));
    QCOMPARE(p.branch, std::optional<QString>(QStringLiteral("5")));
    // A date without a time means local midnight.
    QCOMPARE(p.createdAt, local(2024, 3, 20));
    QVERIFY(!p.updatedAt);
    // 10:00 at +03:30 is 06:30 UTC. The offset is applied and the value kept as UTC, not as a time
    // with an offset.
    QCOMPARE(*p.closedAt, utc(2025, 1, 1, 6, 30));
    QCOMPARE(p.closedAt->timeSpec(), Qt::UTC);
    // Text that is no date leaves an optional date absent; createdAt, which always needs a value,
    // falls back instead.
    QVERIFY(!p.nextSessionDate);

    // Required fields get a plain default, 0 or empty text, while optional ones stay absent, so
    // callers can tell "not sent" from "sent empty".
    const ProjectModel empty = ProjectModel::_projectFromJson(json("{}"));
    QCOMPARE(empty.id, 0);
    QCOMPARE(empty.title, QString());
    QVERIFY(!empty.caseNumber && !empty.priority && !empty.clientName && !empty.closedAt);
}

// The body carries more keys than this reader uses, with valid values, so a field found empty
// below was left unread and not rejected.
void TestCaseRecords::dashboardReaderReadsOnlyItsKeys() {
    const ProjectModel p = ProjectModel::_projectFromDashboardJson(json(R"({
        "id": 3, "userId": 1, "title": "T", "caseNumber": 1402, "status": "Closed",
        "createdAt": "2024-03-20", "updatedAt": "2024-04-01", "priority": "High",
        "clientName": "C", "courtName": "Court", "branch": "B", "judgeName": "J",
        "closedAt": "2024-04-01", "nextSessionDate": "2024-05-01"})"));
    QCOMPARE(p.id, 3);
    QCOMPARE(p.caseNumber, std::optional<QString>(QStringLiteral("1402")));
    QCOMPARE(p.updatedAt, std::optional<QDateTime>(local(2024, 4, 1)));
    QVERIFY(!p.priority && !p.clientName && !p.courtName && !p.branch && !p.judgeName);
    QVERIFY(!p.closedAt && !p.nextSessionDate);
}

// Of five array elements the text, the number and the null are dropped, which leaves two. Ids 2
// and 1 stay in that order, so the reader neither sorts nor leaves gaps.
void TestCaseRecords::detailKeepsObjectEntriesInOrder() {
    const CaseDetailModel d = CaseDetailModel::fromJson(json(R"({
        "id": 9, "title": "T", "caseNumber": 77, "status": "New",
        "entries": [{"id": 2, "content": "b"}, "stray text", 5, null,
                    {"id": 1, "content": "a"}]})"));
    QCOMPARE(d.id, 9);
    QCOMPARE(d.caseNumber, std::optional<QString>(QStringLiteral("77")));
    QCOMPARE(d.priority, QString()); // text, never absent
    QCOMPARE(d.entries.size(), 2);
    QCOMPARE(d.entries[0].id, 2);
    QCOMPARE(d.entries[1].content, QStringLiteral("a"));

    // Null and missing both mean no entries, whereas an object in this place is refused by the
    // table above.
    QVERIFY(CaseDetailModel::fromJson(json(R"({"entries": null})")).entries.isEmpty());
    QVERIFY(CaseDetailModel::fromJson(json("{}")).entries.isEmpty());
}

// An entry's title takes a number and keeps it as text, unlike the title of a list item. The
// second, nearly empty body shows which fields stay absent and that isDeleted defaults to false.
void TestCaseRecords::entryOptionalFields() {
    const CaseEntryModel e = CaseEntryModel::fromJson(json(R"({
        "id": 4, "caseId": 9, "entryTypeId": 2, "title": 12, "content": "<p>x</p>",
        "isDeleted": true, "aiAnswerId": 31, "aiAnswerQuestion": "Q?", "sourceFileId": 8,
        "sourceFileName": "a.pdf"})"));
    QCOMPARE(e.entryTypeId, 2);
    QCOMPARE(e.title, std::optional<QString>(QStringLiteral("12")));
    QVERIFY(e.isDeleted);
    QCOMPARE(e.aiAnswerId, std::optional<qint64>(31));
    QCOMPARE(e.aiAnswerQuestion, std::optional<QString>(QStringLiteral("Q?")));
    QCOMPARE(e.sourceFileName, std::optional<QString>(QStringLiteral("a.pdf")));

    const CaseEntryModel bare = CaseEntryModel::fromJson(json(R"({"aiAnswerId": null})"));
    QVERIFY(!bare.aiAnswerId); // no default: absent stays absent
    QVERIFY(!bare.isDeleted);
    QVERIFY(!bare.title && !bare.sourceFileName && !bare.aiAnswerQuestion);
}

// Each text is computed from the record's current fields, so the test changes fields between calls
// and expects new text without any refresh step.
void TestCaseRecords::derivedTexts() {
    ProjectModel p = sampleProject();
    QCOMPARE(p.displayStatus(), QStringLiteral("در حال انجام"));
    // The label trims the title; searchableText below keeps the outer blanks, which is why three
    // blanks follow the 7 there.
    QCOMPARE(p.searchLabel(), QStringLiteral("Ali vs. Bank"));
    // Dates are shown in the Persian calendar with Persian digits: 20 March 2024 is the first day
    // of 1403.
    QCOMPARE(p.lastUpdate(), QStringLiteral("۱۴۰۳/۰۱/۰۱"));
    // Absent court and judge keep their separators; the whole text is lower-cased.
    QCOMPARE(p.searchableText(),
             QStringLiteral("7   ali vs. bank  1402-55 inprogress در حال انجام high reza  12  "
                            "۱۴۰۴/۰۱/۰۱ ۱۴۰۳/۰۱/۰۱"));

    // Without a last change, the creation date; a UTC value by its own fields.
    p.updatedAt.reset();
    // 22:00 UTC on 20 March is already 21 March in Tehran, the first day of 1404. Expecting the
    // last day of 1403 shows that the value is not converted before its date is taken.
    p.createdAt = utc(2025, 3, 20, 22, 0);
    QCOMPARE(p.lastUpdate(), QStringLiteral("۱۴۰۳/۱۲/۳۰"));

    // With only a creation date set, four blanks come before the status label, around the empty
    // title, number and status, and seven after it, around six empty parts.
    ProjectModel bare;
    bare.createdAt = local(2024, 3, 20);
    // Twelve parts, eleven blanks, whatever is absent.
    QCOMPARE(bare.searchableText(), QStringLiteral("0") + QString(4, u' ') +
                                        QStringLiteral("نامشخص") + QString(7, u' ') +
                                        QStringLiteral("۱۴۰۳/۰۱/۰۱"));
    QCOMPARE(bare.displayStatus(), QStringLiteral("نامشخص"));
}

// The input columns stand in the order in which the summary lists its parts: client, court, judge,
// branch.
void TestCaseRecords::searchSummary_data() {
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("court");
    QTest::addColumn<QString>("judge");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QString>("summary");
    // "-" stands for an absent value.
    QTest::newRow("only a judge") << "-"
                                  << "-"
                                  << " Karimi "
                                  << "-" << QStringLiteral("قاضی: Karimi");
    QTest::newRow("all, in fixed order")
        << "Reza"
        << "Court 1"
        << "Karimi"
        << "12" << QStringLiteral("موکل: Reza • دادگاه: Court 1 • قاضی: Karimi • شعبه: 12");
    // A value that is blank counts as absent, and its label and separator go with it: two of four
    // parts remain, joined by one bullet.
    QTest::newRow("blank values are left out")
        << "  "
        << "Court 1"
        << ""
        << "3" << QStringLiteral("دادگاه: Court 1 • شعبه: 3");
    QTest::newRow("none") << "-"
                          << "-"
                          << "-"
                          << "-" << QString();
}

void TestCaseRecords::searchSummary() {
    QFETCH(QString, client);
    QFETCH(QString, court);
    QFETCH(QString, judge);
    QFETCH(QString, branch);
    QFETCH(QString, summary);
    // A QString column cannot say "no value", so the dash is mapped to nullopt here. That keeps
    // absent apart from the empty and blank texts, which are passed on as given.
    const auto value = [](const QString &text) {
        return text == QLatin1String("-") ? std::nullopt : std::optional<QString>(text);
    };
    ProjectModel p;
    p.clientName = value(client);
    p.courtName = value(court);
    p.judgeName = value(judge);
    p.branch = value(branch);
    QCOMPARE(p.searchSummary(), summary);
}

void TestCaseRecords::copyWithKeepsWhatIsNotGiven() {
    const ProjectModel p = sampleProject();
    // Designated initializers have to follow the order in which the members are declared, so a new
    // field goes in at its own place, not at the end.
    const ProjectModel changed = p.copyWith({.title = QStringLiteral("New title"),
                                             .status = QStringLiteral("Closed"),
                                             .updatedAt = std::nullopt,
                                             .courtName = QStringLiteral("Court 2"),
                                             .nextSessionDate = local(2026, 1, 1)});
    QCOMPARE(changed.id, p.id);
    QCOMPARE(changed.userId, p.userId);
    QCOMPARE(changed.priority, p.priority);
    QCOMPARE(changed.createdAt, p.createdAt);
    QCOMPARE(changed.title, QStringLiteral("New title"));
    QCOMPARE(changed.status, QStringLiteral("Closed"));
    // The sample had 20 March 2024, 09:05 here, and nullopt erased it. A caller that wants to keep
    // the old time has to hand it over.
    QVERIFY(!changed.updatedAt); // always taken, even when none
    QCOMPARE(changed.courtName, std::optional<QString>(QStringLiteral("Court 2")));
    QCOMPARE(changed.nextSessionDate, std::optional<QDateTime>(local(2026, 1, 1)));
    // Not given: kept.
    QCOMPARE(changed.caseNumber, p.caseNumber);
    QCOMPARE(changed.clientName, p.clientName);
    QCOMPARE(changed.branch, p.branch);
    QCOMPARE(changed.judgeName, p.judgeName);
}

// Pins the exact text, so key order, nulls for absent values and the date format are all part of
// the contract. The title is written with its blanks, since trimming belongs to the derived texts.
void TestCaseRecords::projectToJson() {
    const Json j = sampleProject().toJson();
    QCOMPARE(keysOf(j), QStringList({"id", "userId", "title", "caseNumber", "status", "priority",
                                     "createdAt", "updatedAt", "closedAt", "clientName",
                                     "courtName", "branch", "judgeName", "nextSessionDate"}));
    // A UTC time ends in Z and a local one has no suffix; that difference lets the reader restore
    // the right kind of time.
    QCOMPARE(
        QString::fromStdString(j.dump()),
        QStringLiteral(R"({"id":7,"userId":3,"title":"  Ali vs. Bank ","caseNumber":"1402-55",)"
                       R"("status":"InProgress","priority":"High",)"
                       R"("createdAt":"2024-01-01T08:30:00.000Z",)"
                       R"("updatedAt":"2024-03-20T09:05:00.000","closedAt":null,)"
                       R"("clientName":"Reza","courtName":null,"branch":"12",)"
                       R"("judgeName":null,"nextSessionDate":"2025-03-21T00:00:00.000"})"));
    // What is written reads back to the same record.
    const ProjectModel back = ProjectModel::_projectFromJson(j);
    // Comparing JSON with JSON covers the written fields in one step, including UTC against local
    // through the suffix.
    QCOMPARE(back.toJson(), j);
}

// The two records treat absent values differently: a note leaves out sourceFileName altogether,
// though it writes a null title, while a question writes its absent fields as null.
void TestCaseRecords::noteAndQuestionToJson() {
    NoteModel note;
    note.id = 1;
    note.caseId = 2;
    note.entryTypeId = 4;
    note.entryTypeName = QStringLiteral("شرح جلسه دادگاه");
    note.content = QStringLiteral("c");
    note.createdAt = utc(2024, 3, 20, 10, 0);
    QCOMPARE(
        QString::fromStdString(note.toJson().dump()),
        QStringLiteral(R"({"id":1,"caseId":2,"entryTypeId":4,"entryTypeName":"شرح جلسه دادگاه",)"
                       R"("title":null,"content":"c","createdAt":"2024-03-20T10:00:00.000Z",)"
                       R"("isPinned":false})"));
    note.sourceFileName = QStringLiteral("f.pdf");
    // back() is the value of the last member, so this also requires the key to be appended after
    // isPinned.
    QCOMPARE(note.toJson().back(), Json("f.pdf"));
    QCOMPARE(keysOf(note.toJson()).last(), QStringLiteral("sourceFileName"));

    QuestionModel question;
    question.id = 5;
    question.caseId = 2;
    question.entryTypeId = 8;
    question.question = QStringLiteral("q");
    question.status = QuestionModel::pending;
    question.createdAt = local(2024, 3, 20, 9, 5);
    QCOMPARE(QString::fromStdString(question.toJson().dump()),
             QStringLiteral(R"({"id":5,"caseId":2,"entryTypeId":8,"aiAnswerId":null,)"
                            R"("question":"q","answer":null,"answerSource":null,)"
                            R"("status":"Pending","createdAt":"2024-03-20T09:05:00.000",)"
                            R"("answeredAt":null,"answeredByUserId":null})"));
    question.aiAnswerId = 40;
    question.answer = QStringLiteral("<p>a</p>");
    question.answerSource = QuestionModel::assistantSource;
    question.status = QuestionModel::answered;
    question.answeredAt = utc(2024, 3, 20, 10, 0);
    const Json answered = question.toJson();
    QCOMPARE(answered["aiAnswerId"], Json(40));
    QCOMPARE(answered["answerSource"], Json("کلورا"));
    QCOMPARE(answered["answeredAt"], Json("2024-03-20T10:00:00.000Z"));
}

void TestCaseRecords::refreshNotifierCallsListenersInOrder() {
    ProjectRefreshNotifier &notifier = ProjectRefreshNotifier::instance();
    QCOMPARE(&notifier, &ProjectRefreshNotifier::instance());
    // The notifier is shared by the whole process, so its counter may already have moved. Working
    // with differences keeps the test independent of that.
    const int start = notifier.value();
    QStringList calls;
    // These are the context objects of the connections. Declared after the list, they are
    // destroyed before it, which ends the connections before the lambdas' captured references go
    // stale; the notifier itself lives on.
    QObject first, second;
    QObject::connect(&notifier, &ProjectRefreshNotifier::changed, &first,
                     [&](int value) { calls << QStringLiteral("first %1").arg(value - start); });
    // Allocated on the heap so that it can be destroyed halfway through, between two
    // notifications.
    auto *closing = new QObject;
    QObject::connect(&notifier, &ProjectRefreshNotifier::changed, closing,
                     [&](int) { calls << QStringLiteral("closing"); });
    QObject::connect(&notifier, &ProjectRefreshNotifier::changed, &second,
                     [&](int value) { calls << QStringLiteral("second %1").arg(value - start); });

    notifier.notifyChanged();
    // Listeners run inside notifyChanged, in the order they subscribed.
    QCOMPARE(calls, QStringList({"first 1", "closing", "second 1"}));
    // Deleting the context object makes Qt drop its connection, and the remaining listeners keep
    // their order. The second round therefore adds two calls, not three.
    delete closing; // its screen closed: no longer called
    notifier.notifyChanged();
    QCOMPARE(notifier.value(), start + 2);
    QCOMPARE(calls, QStringList({"first 1", "closing", "second 1", "first 2", "second 2"}));
}

QTEST_GUILESS_MAIN(TestCaseRecords)
#include "tst_case_records.moc"
