#include "utils/api_errors.h"
#include "utils/json_read.h"

#include <QtTest>

using namespace kelvora;

class TestJsonRead : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textOfValues_data();
    void textOfValues();
    void strictAboutKind();
    void lenientInteger_data();
    void lenientInteger();
    void dateTimes_data();
    void dateTimes();
    void parseRejectsBadBytes();
    void parseLimitsDepth();
    void textOfDeepValue();
    void largeDocumentReadsAsWhole_data();
    void largeDocumentReadsAsWhole();
};

void TestJsonRead::textOfValues_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("string") << R"("abc")"
                            << "abc";
    QTest::newRow("integer") << "42"
                             << "42";
    QTest::newRow("negative") << "-7"
                              << "-7";
    QTest::newRow("real") << "2.5"
                          << "2.5";
    QTest::newRow("integral real") << "5.0"
                                   << "5.0";
    QTest::newRow("true") << "true"
                          << "true";
    QTest::newRow("null") << "null"
                          << "null";
    QTest::newRow("list") << "[1, \"a\"]"
                          << "[1, a]";
    QTest::newRow("map") << R"({"k": 1})"
                         << "{k: 1}";
    QTest::newRow("nested") << R"({"a": [1, {"b": []}, {}], "c": {"d": [null, "x"]}})"
                            << "{a: [1, {b: []}, {}], c: {d: [null, x]}}";
}

void TestJsonRead::textOfValues() {
    QFETCH(QString, json);
    QFETCH(QString, expected);
    QCOMPARE(JsonRead::textOf(Json::parse(json.toStdString())), expected);
}

void TestJsonRead::strictAboutKind() {
    Json object = Json::parse(R"({"n": 3, "s": "x", "b": true, "nul": null, "r": 1.5})");
    QCOMPARE(JsonRead::integer(object, "n"), 3);
    QCOMPARE(JsonRead::integer(object, "missing", 9), 9);
    QCOMPARE(JsonRead::integer(object, "nul", 4), 4);
    QCOMPARE(JsonRead::text(object, "s"), QStringLiteral("x"));
    QCOMPARE(JsonRead::text(object, "nul", "d"), QStringLiteral("d"));
    QVERIFY(JsonRead::boolean(object, "b"));
    QVERIFY_THROWS_EXCEPTION(FormatError, JsonRead::integer(object, "s"));
    QVERIFY_THROWS_EXCEPTION(FormatError, JsonRead::integer(object, "r"));
    QVERIFY_THROWS_EXCEPTION(FormatError, JsonRead::text(object, "n"));
    QVERIFY_THROWS_EXCEPTION(FormatError, JsonRead::boolean(object, "s"));
    QVERIFY_THROWS_EXCEPTION(FormatError, JsonRead::list(object, "n"));
    QVERIFY_THROWS_EXCEPTION(FormatError, JsonRead::integer(Json::array(), "n"));
    QCOMPARE(JsonRead::textForm(object, "n"), std::optional<QString>("3"));
    QCOMPARE(JsonRead::textForm(object, "nul"), std::nullopt);
}

void TestJsonRead::lenientInteger_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("integer") << "42" << qint64(42);
    QTest::newRow("text integer") << R"("42")" << qint64(42);
    QTest::newRow("text real") << R"("42.0")" << qint64(-1);
    QTest::newRow("real") << "42.5" << qint64(-1);
    QTest::newRow("word") << R"("abc")" << qint64(-1);
    QTest::newRow("null") << "null" << qint64(-1);
    QTest::newRow("negative text") << R"("-3")" << qint64(-3);
}

void TestJsonRead::lenientInteger() {
    QFETCH(QString, json);
    QFETCH(qint64, expected);
    Json value = Json::parse(json.toStdString());
    QCOMPARE(JsonRead::lenientInteger(&value, -1), expected);
    QCOMPARE(JsonRead::lenientInteger(nullptr, -1), qint64(-1));
}

void TestJsonRead::dateTimes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("utc");
    QTest::addColumn<QString>("fields");
    QTest::newRow("date only") << "2024-03-20" << true << false << "2024-03-20 00:00:00.000";
    QTest::newRow("local") << "2024-03-20T10:11:12" << true << false << "2024-03-20 10:11:12.000";
    QTest::newRow("fraction") << "2024-03-20T10:11:12.123456" << true << false
                              << "2024-03-20 10:11:12.123";
    QTest::newRow("zulu") << "2024-03-20T10:11:12Z" << true << true << "2024-03-20 10:11:12.000";
    QTest::newRow("offset") << "2024-03-20T10:11:12+03:30" << true << true
                            << "2024-03-20 06:41:12.000";
    QTest::newRow("blank separator")
        << "2024-03-20 10:11" << true << false << "2024-03-20 10:11:00.000";
    QTest::newRow("hour only") << "2024-03-20T10" << true << false << "2024-03-20 10:00:00.000";
    QTest::newRow("compact") << "20240320T101112" << true << false << "2024-03-20 10:11:12.000";
    QTest::newRow("short fraction zulu")
        << "2024-03-20T10:11:12.5Z" << true << true << "2024-03-20 10:11:12.500";
    QTest::newRow("blank before offset")
        << "2024-03-20T10:11:12 -0130" << true << true << "2024-03-20 11:41:12.000";
    QTest::newRow("hours-only offset")
        << "2024-03-20T23:00+01" << true << true << "2024-03-20 22:00:00.000";
    QTest::newRow("surrounding blanks")
        << "  2024-03-20  " << true << false << "2024-03-20 00:00:00.000";
    QTest::newRow("zone without time") << "2024-03-20Z" << false << false << "";
    QTest::newRow("trailing text") << "2024-03-20T10:11:12abc" << false << false << "";
    QTest::newRow("empty fraction") << "2024-03-20T10:11:12." << false << false << "";
    QTest::newRow("three-digit year") << "999-01-01" << false << false << "";
    QTest::newRow("empty") << "" << false << false << "";
    QTest::newRow("garbage") << "yesterday" << false << false << "";
    QTest::newRow("bad month") << "2024-13-01" << false << false << "";
}

void TestJsonRead::dateTimes() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, utc);
    QFETCH(QString, fields);
    auto parsed = JsonRead::parseDateTime(text);
    QCOMPARE(parsed.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(parsed->timeSpec() == Qt::UTC, utc);
    QCOMPARE(parsed->toString("yyyy-MM-dd HH:mm:ss.zzz"), fields);
}

void TestJsonRead::parseRejectsBadBytes() {
    QVERIFY_THROWS_EXCEPTION(FormatError, JsonRead::parse(QByteArray("\xff\xfe{}", 4)));
    QVERIFY_THROWS_EXCEPTION(FormatError, JsonRead::parse("{not json"));
    QCOMPARE(JsonRead::parse(R"({"a":"ب"})").at("a").get<std::string>(), std::string("ب"));
}

void TestJsonRead::parseLimitsDepth() {
    // `depth` levels of lists, or of objects around a number.
    const auto nested = [](int depth, const QByteArray &open, const QByteArray &close) {
        return open.repeated(depth) + (open == "[" ? "" : "1") + close.repeated(depth);
    };
    const int limit = JsonRead::maxDepth;
    QVERIFY(JsonRead::parse(nested(limit, "[", "]")).is_array());
    QVERIFY(JsonRead::parse(nested(limit, "{\"a\":", "}")).is_object());
    QVERIFY_THROWS_EXCEPTION(FormatError, JsonRead::parse(nested(limit + 1, "[", "]")));
    QVERIFY_THROWS_EXCEPTION(FormatError, JsonRead::parse(nested(limit + 1, "{\"a\":", "}")));
    // 20,000 levels of a value under a key (what a hostile configuration sends), and a list
    // that never closes.
    QVERIFY_THROWS_EXCEPTION(FormatError,
                             JsonRead::parse("{\"message\":" + nested(20000, "[", "]") + "}"));
    QVERIFY_THROWS_EXCEPTION(FormatError, JsonRead::parse(QByteArray(1000000, '[')));
    // Brackets inside strings, escaped quotes included, are text, not levels; siblings do not
    // add up.
    const QByteArray inString =
        "[\"" + QByteArray(1000, '[') + "\\\"" + QByteArray(1000, '{') + "\"]";
    QCOMPARE(JsonRead::parse(inString).at(0).get<std::string>().size(), size_t(2001));
    QVERIFY(
        JsonRead::parse("[" + (nested(limit - 1, "[", "]") + ",").repeated(3) + "1]").is_array());
}

void TestJsonRead::textOfDeepValue() {
    // A value deeper than any stack allows for one call per level (parsed without the limit).
    const int depth = 200000;
    const Json deep = Json::parse(QByteArray(depth, '[') + QByteArray(depth, ']'));
    const QString text = JsonRead::textOf(deep);
    QCOMPARE(text.size(), qsizetype(2 * depth));
    QVERIFY(text.startsWith(QStringLiteral("[[[")) && text.endsWith(QStringLiteral("]]]")));
}

namespace {

// A case of a long list; brackets, commas and escaped quotes inside its texts are text.
QByteArray caseItem(int i) {
    return QByteArray(R"({"id":)") + QByteArray::number(i) + R"(,"title":"پرونده [)" +
           QByteArray::number(i) + R"(], {\"ب\"}","tags":[1,2,{"a":[]}],"amount":1.50,"n":null})";
}

QByteArray caseItems(int count, const QByteArray &extra = {}) {
    QByteArrayList items;
    for (int i = 0; i < count; ++i)
        items.append(caseItem(i));
    return "[" + items.join(",\n ") + extra + "]";
}

} // namespace

void TestJsonRead::largeDocumentReadsAsWhole_data() {
    // Documents over the size from which the longest list is parsed in pieces: the reader
    // gives exactly what parsing the document whole gives, its errors included.
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray items = caseItems(6000);
    QTest::newRow("envelope") << R"({"isSuccess":true,"data":{"items":)" + items +
                                     R"(,"total":6000},"message":"ok"})";
    QTest::newRow("list at the top") << items;
    QTest::newRow("two long lists")
        << R"({"a":)" + caseItems(3000) + R"(,"b":)" + caseItems(5000) + "}";
    QTest::newRow("long list replaced by a later key")
        << R"({"items":)" + items + R"(,"items":[1,2]})";
    QTest::newRow("later key is the long list") << R"({"items":[1,2],"items":)" + items + "}";
    QTest::newRow("the mark word as text")
        << R"({"note":"kelvora-parsed-in-pieces","items":)" + items + "}";
    QTest::newRow("list of lists") << "[" + QByteArrayList(300, caseItems(20)).join(",") + "]";
    QTest::newRow("item not JSON") << R"({"items":)" + caseItems(6000, ",{\"id\":x}") + "}";
    QTest::newRow("comma after the last item") << R"({"items":)" + caseItems(6000, ",") + "}";
    QTest::newRow("empty item") << R"({"items":)" + caseItems(6000, ",,1") + "}";
    QTest::newRow("list never closed") << R"({"items":)" + items.chopped(1);
    QTest::newRow("envelope broken after the list") << R"({"items":)" + items + R"(,"a":})";
    QTest::newRow("text after the document") << items + " x";
}

void TestJsonRead::largeDocumentReadsAsWhole() {
    QFETCH(QByteArray, bytes);
    QVERIFY(bytes.size() > 256 * 1024);
    std::optional<Json> whole;
    QString wholeError;
    try {
        whole = Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::exception &error) {
        wholeError = QString::fromUtf8(error.what());
    }
    try {
        const Json read = JsonRead::parse(bytes);
        QVERIFY2(whole, qPrintable(wholeError));
        // Same values in the same order.
        QCOMPARE(read.dump(), whole->dump());
    } catch (const FormatError &error) {
        QVERIFY(!whole);
        QCOMPARE(error.toString(), FormatError(wholeError).toString());
    }
}

QTEST_GUILESS_MAIN(TestJsonRead)
#include "tst_json_read.moc"
