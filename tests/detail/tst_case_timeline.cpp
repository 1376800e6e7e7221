/*
 * Feeds hand-built case models to CaseTimeline and checks the rows, summary, filter choices and
 * actions it derives from them. Helpers make entries and a case around them; build turns a whole
 * case into rows and fromEntry a single entry, and those rows then go on to summarize, shownRows,
 * filterAfterLoad and overviewActions. The dates are set days of May 2024, so no result depends on
 * the clock. The tests share no state and can run in any order.
 */
#include "utils/case_timeline.h"
#include "utils/jalali_date_utils.h"

#include <QtTest>

using namespace kelvora;

namespace {

// The day must be 1 to 31, as a QDate outside the month is invalid. Equal arguments give equal
// times, which the tests with tied dates rely on.
QDateTime at(int day, int hour = 10) {
    return QDateTime(QDate(2024, 5, day), QTime(hour, 0));
}

// The case id 7 matches the one detail() sets. Fields not assigned here keep the model's defaults,
// so a test that needs an answer id, a title or a deleted mark sets it on the returned copy.
CaseEntryModel entry(qint64 id, int type, QDateTime createdAt,
                     QString content = QStringLiteral("متن")) {
    CaseEntryModel e;
    e.id = id;
    e.caseId = 7;
    e.entryTypeId = type;
    e.content = std::move(content);
    e.createdAt = std::move(createdAt);
    return e;
}

// Created on day 10, so entries can be dated before or after the case. The entries stay in the
// order given; sorting them is left to build.
CaseDetailModel detail(QList<CaseEntryModel> entries) {
    CaseDetailModel d;
    d.id = 7;
    d.title = QStringLiteral("اجاره");
    d.status = QStringLiteral("New");
    d.createdAt = at(10);
    d.entries = std::move(entries);
    return d;
}

// Keeps the order of the options, so comparing with a list checks their sequence as well as which
// ones are present.
QStringList keys(const QList<CaseActionOption> &options) {
    QStringList list;
    for (const CaseActionOption &o : options)
        list << o.key;
    return list;
}

} // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once for each row
// of that table.
class TestCaseTimeline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void orderAndCreationRow();
    void questionAndBriefRows_data();
    void questionAndBriefRows();
    void noteRowsTakeCatalogueLabels();
    void suggestionAndHeading_data();
    void suggestionAndHeading();
    void filterOfferedFromSevenEntriesAndResetOnLoad();
    void reviewOnlyForNoticeStrictlyAfterBrief();
    void fileBadge();
    void projectFromDetailDropsOwner();
};

// Rows come newest first, but the creation row stays last whatever its date: by date alone, case 7
// (day 10) would come before entry 1 (day 1). Entry 9 would lead with day 20 if it were not
// deleted.
void TestCaseTimeline::orderAndCreationRow() {
    CaseEntryModel deleted = entry(9, 3, at(20));
    deleted.isDeleted = true;
    // Entry 1 is dated before the case itself; 4 and 5 share a date.
    const QList<TimelineItem> rows =
        CaseTimeline::build(detail({entry(1, 3, at(1)), entry(4, 4, at(15)), deleted,
                                    entry(5, 5, at(15)), entry(2, 6, at(12))}));
    QList<qint64> ids;
    for (const TimelineItem &row : rows)
        ids << row.id;
    // Entries 4 and 5 tie on day 15 and come out as 5, 4 although 4 was given first, so the tie is
    // not left in input order. The last id, 7, is that of the case itself.
    QCOMPARE(ids, (QList<qint64>{5, 4, 2, 1, 7}));
    const TimelineItem &creation = rows.last();
    QCOMPARE(creation.type, TimelineItemType::system);
    QCOMPARE(creation.date, at(10));
    QCOMPARE(*creation.description, QStringLiteral("پرونده \"اجاره\" ایجاد شد"));
    // Having no entry type is what keeps this row out of a filtered list.
    QVERIFY(!creation.entryTypeId());

    // Nothing but the case: only the creation row.
    QCOMPARE(CaseTimeline::build(detail({})).size(), 1);
}

// An empty "asked" leaves the optional unset, while blanks are stored as they are; the two cases
// are kept apart on purpose.
void TestCaseTimeline::questionAndBriefRows_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("hasAnswerId");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer"); // "-" for none
    QTest::addColumn<QString>("status");

    // The three blanks count as no question, so the standard brief heading stands in. With an
    // answer id the content is not taken as the answer, hence "-".
    QTest::newRow("brief with answer id, blank question") << 8 << "بدنه"
                                                          << "   " << true << "درخواست لایحه"
                                                          << "-"
                                                          << "Answered";
    // Without an answer id, the brief's own content becomes the answer, markup included, and the
    // row still counts as answered.
    QTest::newRow("brief recorded by hand") << 8 << "<p>لایحه</p>"
                                            << "" << false << "درخواست لایحه"
                                            << "<p>لایحه</p>"
                                            << "Answered";
    // Here the content is the question itself, and with no answer id the status is Pending.
    QTest::newRow("question without answer id") << 1 << "سؤال من"
                                                << "" << false << "سؤال من"
                                                << "-"
                                                << "Pending";
    // A stored question wins over the content and loses its outer blanks. The content does not
    // turn up as the answer.
    QTest::newRow("question asked, trimmed") << 1 << "پاسخ"
                                             << "  چه باید کرد؟ " << true << "چه باید کرد؟"
                                             << "-"
                                             << "Answered";
}

void TestCaseTimeline::questionAndBriefRows() {
    QFETCH(int, type);
    QFETCH(QString, content);
    QFETCH(QString, asked);
    QFETCH(bool, hasAnswerId);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(QString, status);
    CaseEntryModel e = entry(3, type, at(11), content);
    if (!asked.isEmpty())
        e.aiAnswerQuestion = asked;
    // The number is arbitrary: the test looks at whether the row has an id, not at its value.
    if (hasAnswerId)
        e.aiAnswerId = 44;
    const TimelineItem row = CaseTimeline::fromEntry(e);
    QCOMPARE(row.type, TimelineItemType::question);
    QVERIFY(row.question && !row.note);
    QCOMPARE(row.question->question, question);
    // Reading a missing answer as "-" tells it apart from an answer that is present but empty.
    QCOMPARE(row.question->answer.value_or(QStringLiteral("-")), answer);
    QCOMPARE(row.question->status, status);
    QCOMPARE(*row.question->answerSource, QStringLiteral("کلورا"));
    QCOMPARE(row.question->aiAnswerId.has_value(), hasAnswerId);
    QVERIFY(!row.question->answeredAt);
}

// The label comes from the entry type: 2 and 12 have their own, while the unlisted 40 falls back
// to the general note label. Type 2 gives a note row, unlike type 1, which gives a question row.
void TestCaseTimeline::noteRowsTakeCatalogueLabels() {
    CaseEntryModel file = entry(2, 12, at(11));
    file.sourceFileName = QStringLiteral("رای.pdf");
    file.title = QStringLiteral("عنوان");
    const TimelineItem answer = CaseTimeline::fromEntry(entry(1, 2, at(11)));
    const TimelineItem contents = CaseTimeline::fromEntry(file);
    const TimelineItem unknown = CaseTimeline::fromEntry(entry(3, 40, at(11)));
    QCOMPARE(answer.type, TimelineItemType::note);
    QCOMPARE(answer.note->entryTypeName, QStringLiteral("پاسخ"));
    QCOMPARE(contents.note->entryTypeName, QStringLiteral("محتویات فایل"));
    QCOMPARE(*contents.note->sourceFileName, QStringLiteral("رای.pdf"));
    QCOMPARE(*contents.note->title, QStringLiteral("عنوان"));
    QCOMPARE(unknown.note->entryTypeName, QStringLiteral("یادداشت"));
    QVERIFY(!contents.note->isPinned);
}

// A suggested action is taken out of the action list: with "question" suggested, note, brief and
// files remain. Types 3 and 4 lead to the same suggestion but to different headings. With two
// entries nothing is suggested, so all four actions are listed.
void TestCaseTimeline::suggestionAndHeading_data() {
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QString>("suggested"); // "" for none
    QTest::addColumn<QString>("heading");   // "" for none
    QTest::addColumn<QStringList>("actions");

    QTest::newRow("no entries") << QList<int>{} << "question"
                                << "یا از اینجا شروع کن" << QStringList{"note", "brief", "files"};
    QTest::newRow("one question") << QList<int>{1} << "note"
                                  << "سایر اقدامات در دسترس"
                                  << QStringList{"question", "brief", "files"};
    QTest::newRow("one note of type 3")
        << QList<int>{3} << "question"
        << "یا از اینجا شروع کن" << QStringList{"note", "brief", "files"};
    QTest::newRow("one note of type 4")
        << QList<int>{4} << "question"
        << "سایر اقدامات در دسترس" << QStringList{"note", "brief", "files"};
    QTest::newRow("two entries") << QList<int>{3, 4} << ""
                                 << "" << QStringList{"question", "note", "brief", "files"};
}

void TestCaseTimeline::suggestionAndHeading() {
    QFETCH(QList<int>, types);
    QFETCH(QString, suggested);
    QFETCH(QString, heading);
    QFETCH(QStringList, actions);
    QList<CaseEntryModel> entries;
    // Ids count from 1 and days from 11, so each later type in the list is a newer entry, and all
    // are newer than the case.
    for (int i = 0; i < types.size(); ++i)
        entries << entry(i + 1, types[i], at(11 + i));
    const QList<TimelineItem> rows = CaseTimeline::build(detail(entries));
    const CaseTimelineSummary summary = CaseTimeline::summarize(rows);
    // The creation row is not counted, so this equals the number of types even when there are
    // none.
    QCOMPARE(summary.entries, int(types.size()));
    // A missing key becomes a null QString, which Qt treats as equal to the empty text in the
    // table.
    QCOMPARE(summary.suggestedKey.value_or(QString()), suggested);
    QCOMPARE(CaseTimeline::overviewHeading(summary).value_or(QString()), heading);
    const QList<CaseActionOption> options =
        CaseTimeline::overviewActions(rows, std::nullopt, summary.suggestedKey);
    QCOMPARE(keys(options), actions);
    // The question heads the list only where it is not the suggestion, as in the rows "one
    // question" and "two entries".
    if (!options.isEmpty() && options.first().key == QStringLiteral("question")) {
        QCOMPARE(options.first().title, QStringLiteral("پرسش تازه از کلورا"));
        QVERIFY(options.first().isAi);
    }
}

// Six entries and the creation row make seven rows, one short of offering the filter; the seventh
// entry brings them to eight.
void TestCaseTimeline::filterOfferedFromSevenEntriesAndResetOnLoad() {
    QList<CaseEntryModel> entries;
    for (int i = 0; i < 6; ++i)
        entries << entry(i + 1, i % 2 ? 4 : 1, at(11 + i));
    QList<TimelineItem> six = CaseTimeline::build(detail(entries));
    QVERIFY(!CaseTimeline::summarize(six).showFilter);
    entries << entry(7, 5, at(20));
    const QList<TimelineItem> seven = CaseTimeline::build(detail(entries));
    QVERIFY(CaseTimeline::summarize(seven).showFilter);
    // Each type appears once and in ascending order, not in row order, which would start with 5
    // from day 20.
    QCOMPARE(CaseTimeline::filterTypes(seven), (QList<int>{1, 4, 5}));

    // The filter keeps rows of its type only; the creation row has none.
    const QList<TimelineItem> sessions = CaseTimeline::shownRows(seven, 4);
    // Types alternate 1, 4, 1, 4, 1, 4, so type 4 sits at i = 1, 3 and 5.
    QCOMPARE(sessions.size(), 3);
    for (const TimelineItem &row : sessions)
        QCOMPARE(row.entryTypeId(), std::optional<int>(4));
    QCOMPARE(CaseTimeline::shownRows(seven, std::nullopt).size(), 8);

    QCOMPARE(CaseTimeline::filterAfterLoad(seven, 4), std::optional<int>(4));
    QCOMPARE(CaseTimeline::filterAfterLoad(seven, 6), std::nullopt); // no such row any more
    QCOMPARE(CaseTimeline::filterAfterLoad(six, 4), std::nullopt);   // below eight rows
}

// The brief is dated day 12. A notice at the same moment or a day earlier offers no review; one on
// day 13 does.
void TestCaseTimeline::reviewOnlyForNoticeStrictlyAfterBrief() {
    CaseEntryModel brief = entry(1, 8, at(12));
    brief.aiAnswerId = 3;
    const auto optionsWithNoticeAt = [&](const QDateTime &when) {
        const QList<TimelineItem> rows =
            CaseTimeline::build(detail({brief, entry(2, 6, when), entry(3, 3, at(11))}));
        return CaseTimeline::overviewActions(rows, std::nullopt, std::nullopt);
    };
    QVERIFY(!keys(optionsWithNoticeAt(at(12))).contains("review-brief"));
    QVERIFY(!keys(optionsWithNoticeAt(at(11))).contains("review-brief"));
    const QList<CaseActionOption> later = optionsWithNoticeAt(at(13));
    QCOMPARE(keys(later), (QStringList{"question", "note", "review-brief", "brief", "files"}));
    const CaseActionOption &review = later[2];
    QCOMPARE(review.title, QStringLiteral("بازبینی لایحه با ابلاغیهٔ جدید"));
    // The date shown is the notice's, day 13, not the brief's.
    QCOMPARE(review.subtitle, QStringLiteral("ابلاغیهٔ ") + JalaliDateUtils::formatDate(at(13)) +
                                  QStringLiteral(" بعد از آخرین لایحه ثبت شده است"));
    QVERIFY(!review.isAi);
    QCOMPARE(review.icon, caseActionOption("brief").icon);
    // Without a brief there is nothing to review.
    const QList<TimelineItem> noBrief =
        CaseTimeline::build(detail({entry(2, 6, at(13)), entry(3, 3, at(11))}));
    QVERIFY(!keys(CaseTimeline::overviewActions(noBrief, std::nullopt, std::nullopt))
                 .contains("review-brief"));
}

void TestCaseTimeline::fileBadge() {
    const QList<TimelineItem> rows = CaseTimeline::build(detail({}));
    // Picks the last option, as files closes the action list. The count is optional: zero and
    // unknown both give no badge, and 1250 is written with Persian digits and a thousands
    // separator.
    const auto filesOption = [&](std::optional<int> count) {
        return CaseTimeline::overviewActions(rows, count, std::nullopt).last();
    };
    QCOMPARE(filesOption(3).badge.value_or(QString()), QStringLiteral("۳ فایل"));
    QCOMPARE(filesOption(1250).badge.value_or(QString()), QStringLiteral("۱٬۲۵۰ فایل"));
    QVERIFY(!filesOption(0).badge);
    QVERIFY(!filesOption(std::nullopt).badge);
    QCOMPARE(filesOption(std::nullopt).subtitle,
             QStringLiteral("درج و نمایش مدارک پرونده، مثلا تصویر رای دادگاه یا کارت ملی"));
}

// The project made from a case gets user id 0, while the optional fields that are set come through
// unchanged.
void TestCaseTimeline::projectFromDetailDropsOwner() {
    CaseDetailModel d = detail({});
    d.clientName = QStringLiteral("رضایی");
    d.nextSessionDate = at(30);
    d.priority = QStringLiteral("High");
    const ProjectModel project = CaseTimeline::projectFromDetail(d);
    QCOMPARE(project.id, 7);
    QCOMPARE(project.userId, 0);
    QCOMPARE(*project.clientName, QStringLiteral("رضایی"));
    QCOMPARE(*project.nextSessionDate, at(30));
    QCOMPARE(*project.priority, QStringLiteral("High"));
}

// Runs without a GUI application, so the tested functions must not create widgets. The moc include
// below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCaseTimeline)
#include "tst_case_timeline.moc"
