/*
 * Checks how three records are read from JSON: what a missing or null key falls back to, which
 * kinds of value are converted and which are refused with a FormatError. Apart from the two
 * aiAnswer tests, each test is table-driven: its _data function lists raw JSON with the expected
 * outcome, and the function without the suffix runs once per row. The two legal readers are also
 * given the case id and the text that was sent, while AiAnswerModel gets the JSON alone. The
 * readers differ in strictness, so a rule that holds for one must not be assumed for another.
 */
#include "models/ai_answer_model.h"
#include "models/legal_brief_result.h"
#include "models/legal_question_answer_result.h"
#include "utils/api_errors.h"

#include <QtTest>

using namespace kelvora;

namespace {

Json parsed(const char *json) {
    return Json::parse(json);
}

} // namespace

class TestAiRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void questionResult_data();
    void questionResult();
    void briefIds_data();
    void briefIds();
    void briefStatus_data();
    void briefStatus();
    void briefMissingInformation_data();
    void briefMissingInformation();
    void wrongKindsFail_data();
    void wrongKindsFail();
    void aiAnswerFull();
    void aiAnswerDefaults();
};

void TestAiRecords::questionResult_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("answerId");
    QTest::addColumn<qint64>("caseId");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer"); // "<none>" when absent

    // The values 7 and "sent" are the arguments questionResult passes to the reader, so seeing
    // them in a row means the JSON supplied no value of its own.
    QTest::newRow("empty object falls back to what was sent")
        << QByteArray("{}") << qint64(0) << qint64(7) << "sent"
        << "<none>";
    QTest::newRow("nulls fall back too")
        << QByteArray(R"({"answerId":null,"caseId":null,"question":null,"answer":null})")
        << qint64(0) << qint64(7) << "sent"
        << "<none>";
    // The stored 9 and "stored" differ from the 7 and "sent" passed in, which shows that values in
    // the JSON win. The citations list only has to be accepted here; its content is not compared.
    QTest::newRow("all keys")
        << QByteArray(R"({"answerId":5,"caseId":9,"question":"stored","answer":"<p>x</p>",
                         "citations":[{"law":1}]})")
        << qint64(5) << qint64(9) << "stored"
        << "<p>x</p>";
    // Text fields are lenient, turning the number 12 into "12" and true into "true". The ids of
    // the same record are not: wrongKindsFail expects an error for an answerId of "5".
    QTest::newRow("question and answer in their text form")
        << QByteArray(R"({"question":12,"answer":true})") << qint64(0) << qint64(7) << "12"
        << "true";
}

void TestAiRecords::questionResult() {
    QFETCH(QByteArray, data);
    QFETCH(qint64, answerId);
    QFETCH(qint64, caseId);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    const auto result = LegalQuestionAnswerResult::fromJson(Json::parse(data.toStdString()), 7,
                                                            QStringLiteral("sent"));
    QCOMPARE(result.answerId, answerId);
    QCOMPARE(result.caseId, caseId);
    QCOMPARE(result.question, question);
    // The column cannot express an absent answer, so absence is mapped to the marker. A real
    // answer with that same text would look identical, so rows must not use one.
    QCOMPARE(result.answer.value_or(QStringLiteral("<none>")), answer);
}

void TestAiRecords::briefIds_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("caseId");
    QTest::addColumn<qint64>("entryId");
    QTest::addColumn<qint64>("answerId");

    QTest::newRow("missing") << QByteArray("{}") << qint64(7) << qint64(0) << qint64(0);
    QTest::newRow("integers") << QByteArray(R"({"caseId":3,"entryId":11,"answerId":12})")
                              << qint64(3) << qint64(11) << qint64(12);
    // A brief accepts ids written as whole-number text, so "42" reads as 42, whereas the question
    // reader throws on a caseId of "5".
    QTest::newRow("decimal texts")
        << QByteArray(R"({"caseId":"42","entryId":"11"})") << qint64(42) << qint64(11) << qint64(0);
    // An unreadable id does not throw in a brief. The case id falls back to the 7 passed by
    // briefIds, the other two to 0.
    QTest::newRow("x falls back") << QByteArray(R"({"caseId":"x","entryId":"x","answerId":"x"})")
                                  << qint64(7) << qint64(0) << qint64(0);
    // The text "42.0" is not a plain integer, 42.5 is not rounded or cut, and true does not become
    // 1; each field takes its fallback.
    QTest::newRow("not whole numbers fall back")
        << QByteArray(R"({"caseId":"42.0","entryId":42.5,"answerId":true})") << qint64(7)
        << qint64(0) << qint64(0);
}

void TestAiRecords::briefIds() {
    QFETCH(QByteArray, data);
    QFETCH(qint64, caseId);
    QFETCH(qint64, entryId);
    QFETCH(qint64, answerId);
    const auto result =
        LegalBriefResult::fromJson(Json::parse(data.toStdString()), 7, QStringLiteral("req"));
    QCOMPARE(result.caseId, caseId);
    QCOMPARE(result.entryId, entryId);
    QCOMPARE(result.answerId, answerId);
}

void TestAiRecords::briefStatus_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("needsMore");

    // Without a status the brief reads as "error", so an empty object is not mistaken for a
    // completed one.
    QTest::newRow("no status") << QByteArray("{}") << "error" << false;
    QTest::newRow("asks for more")
        << QByteArray(R"({"status":"needsMoreInformation"})") << "needsMoreInformation" << true;
    // The status is matched with regard to case: this spelling is kept as received, yet
    // needsMoreInformation() stays false.
    QTest::newRow("other case") << QByteArray(R"({"status":"NeedsMoreInformation"})")
                                << "NeedsMoreInformation" << false;
    QTest::newRow("delivered") << QByteArray(R"({"status":"completed"})") << "completed" << false;
}

void TestAiRecords::briefStatus() {
    QFETCH(QByteArray, data);
    QFETCH(QString, status);
    QFETCH(bool, needsMore);
    const auto result =
        LegalBriefResult::fromJson(Json::parse(data.toStdString()), 7, QStringLiteral("req"));
    QCOMPARE(result.status, status);
    QCOMPARE(result.needsMoreInformation(), needsMore);
    // The request comes from the argument, as no row has such a key in its JSON.
    QCOMPARE(result.request, QStringLiteral("req"));
    // No row supplies a brief or a message, so both must stay unset rather than become empty text.
    QVERIFY(!result.brief && !result.message);
}

void TestAiRecords::briefMissingInformation_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("missing") << QByteArray("{}") << QStringList();
    QTest::newRow("blank items dropped, others untrimmed")
        << QByteArray(R"({"missingInformation":["", "   ", " تاریخ ابلاغ "]})")
        << QStringList{QStringLiteral(" تاریخ ابلاغ ")};
    // Items that are not text are converted, not refused: 2.5 keeps its fraction and 30 gains no
    // decimal point. The list itself must still be a list, as wrongKindsFail checks.
    QTest::newRow("numbers as text")
        << QByteArray(R"({"missingInformation":[1, 2.5, 30]})") << QStringList{"1", "2.5", "30"};
}

void TestAiRecords::briefMissingInformation() {
    QFETCH(QByteArray, data);
    QFETCH(QStringList, items);
    const auto result =
        LegalBriefResult::fromJson(Json::parse(data.toStdString()), 7, QStringLiteral("req"));
    QCOMPARE(result.missingInformation, items);
}

void TestAiRecords::wrongKindsFail_data() {
    // Selects the reader in wrongKindsFail. Anything other than "question" or "brief" goes to
    // AiAnswerModel, so a mistyped name would silently test the wrong record.
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("question: data a list") << "question" << QByteArray("[]");
    // Null in place of the whole object fails, although null for a single key inside it counts as
    // absent.
    QTest::newRow("question: data null") << "question" << QByteArray("null");
    QTest::newRow("question: answerId text") << "question" << QByteArray(R"({"answerId":"5"})");
    QTest::newRow("question: caseId text") << "question" << QByteArray(R"({"caseId":"5"})");
    QTest::newRow("question: citations text") << "question" << QByteArray(R"({"citations":"a"})");
    QTest::newRow("brief: data text") << "brief" << QByteArray(R"("x")");
    QTest::newRow("brief: missing information text")
        << "brief" << QByteArray(R"({"missingInformation":"a"})");
    QTest::newRow("brief: citations object") << "brief" << QByteArray(R"({"citations":{}})");
    QTest::newRow("answer: id text") << "answer" << QByteArray(R"({"id":"1"})");
    QTest::newRow("answer: isHelpful number") << "answer" << QByteArray(R"({"isHelpful":1})");
    // Stricter than the question record, which turns an answer of true into the text "true".
    QTest::newRow("answer: answer number") << "answer" << QByteArray(R"({"answer":1})");
    QTest::newRow("answer: confidence text")
        << "answer" << QByteArray(R"({"confidenceScore":"0.9"})");
    // The time must be an integer; 1.5 is refused instead of being rounded.
    QTest::newRow("answer: processing time real")
        << "answer" << QByteArray(R"({"processingTimeMs":1.5})");
}

void TestAiRecords::wrongKindsFail() {
    QFETCH(QString, reader);
    QFETCH(QByteArray, data);
    // Parsed outside the macros, so an error from the parser cannot pass for the FormatError
    // expected from the reader.
    const Json json = Json::parse(data.toStdString());
    if (reader == QLatin1String("question"))
        QVERIFY_THROWS_EXCEPTION(FormatError,
                                 LegalQuestionAnswerResult::fromJson(json, 1, QString()));
    else if (reader == QLatin1String("brief"))
        QVERIFY_THROWS_EXCEPTION(FormatError, LegalBriefResult::fromJson(json, 1, QString()));
    else
        QVERIFY_THROWS_EXCEPTION(FormatError, AiAnswerModel::fromJson(json));
}

void TestAiRecords::aiAnswerFull() {
    const AiAnswerModel model = AiAnswerModel::fromJson(parsed(R"({
        "id": 4, "caseId": 9, "questionEntryId": 17, "question": "q", "answer": "<h3>a</h3>",
        "citations": ["ماده ۱", 2], "confidenceScore": 1, "modelVersion": 3,
        "processingTimeMs": 1500, "isHelpful": false, "createdAt": "2025-03-01T10:20:30Z"})"));
    QCOMPARE(model.id, 4);
    QCOMPARE(model.caseId, 9);
    QCOMPARE(model.questionEntryId, 17);
    QCOMPARE(model.question, QStringLiteral("q"));
    QCOMPARE(model.answer, QStringLiteral("<h3>a</h3>"));
    // The citations become a single text: the entries are joined by a comma and a space inside
    // brackets, with the string unquoted and the number 2 as its digit.
    QCOMPARE(model.citations, std::optional<QString>(QStringLiteral("[ماده ۱, 2]")));
    // A whole number is accepted for this real-valued field, while the text "0.9" is refused.
    QCOMPARE(model.confidenceScore, std::optional<double>(1.0));
    QCOMPARE(model.modelVersion, std::optional<QString>(QStringLiteral("3")));
    QCOMPARE(model.processingTimeMs, std::optional<qint64>(1500));
    // Compared as an optional, so a stored false stays distinct from no value, which
    // aiAnswerDefaults expects for null.
    QCOMPARE(model.isHelpful, std::optional<bool>(false));
    QCOMPARE(model.createdAt, QDateTime(QDate(2025, 3, 1), QTime(10, 20, 30), Qt::UTC));
}

void TestAiRecords::aiAnswerDefaults() {
    // An unreadable date and a null flag must give the same defaults as an empty object, without
    // throwing.
    for (const char *json : {"{}", R"({"createdAt":"دیروز","isHelpful":null})"}) {
        // A missing or unreadable createdAt becomes the time of reading, which cannot be known
        // exactly, so it is checked against clock readings taken before and after.
        const QDateTime before = QDateTime::currentDateTime();
        const AiAnswerModel model = AiAnswerModel::fromJson(parsed(json));
        QCOMPARE(model.id, 0);
        QCOMPARE(model.questionEntryId, 0);
        QCOMPARE(model.question, QString());
        QCOMPARE(model.answer, QString());
        QVERIFY(!model.citations && !model.confidenceScore && !model.modelVersion);
        QVERIFY(!model.processingTimeMs && !model.isHelpful);
        // The second of slack tolerates a createdAt slightly earlier than the first reading, for
        // instance one without milliseconds.
        QVERIFY(model.createdAt >= before.addSecs(-1));
        QVERIFY(model.createdAt <= QDateTime::currentDateTime());
        // The substitute is in local time, while the date ending in Z in aiAnswerFull is expected
        // in UTC, so callers can meet either kind.
        QCOMPARE(model.createdAt.timeSpec(), Qt::LocalTime);
    }
}

QTEST_GUILESS_MAIN(TestAiRecords)
#include "tst_ai_records.moc"
