#include "utils/auth_token_utils.h"

#include <QtTest>

using namespace kelvora;

namespace {

const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

QString segment(const QByteArray &bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// header.payload.signature with the payload given as raw JSON text.
QString tokenWithPayload(const QByteArray &payload) {
    return segment(R"({"alg":"HS256","typ":"JWT"})") + u'.' + segment(payload) +
           QStringLiteral(".c2lnbmF0dXJl");
}

} // namespace

class TestAuthTokenUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void isExpired_data();
    void isExpired();
    void paddingOfTheMiddlePart_data();
    void paddingOfTheMiddlePart();
    void onlyTheUrlSafeAlphabet();
    void currentTimeOverload();
};

void TestAuthTokenUtils::isExpired_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("expired");

    const QByteArray future = QByteArray::number(now.toSecsSinceEpoch() + 60);
    const QByteArray exact = QByteArray::number(now.toSecsSinceEpoch());
    const QByteArray past = QByteArray::number(now.toSecsSinceEpoch() - 1);

    QTest::newRow("one minute ahead") << tokenWithPayload("{\"exp\":" + future + "}") << false;
    QTest::newRow("exact second") << tokenWithPayload("{\"exp\":" + exact + "}") << true;
    QTest::newRow("one second past") << tokenWithPayload("{\"exp\":" + past + "}") << true;
    QTest::newRow("exp as decimal text")
        << tokenWithPayload("{\"exp\":\"" + future + "\"}") << false;
    QTest::newRow("exp text 123 is long past") << tokenWithPayload(R"({"exp":"123"})") << true;
    QTest::newRow("exp 0") << tokenWithPayload(R"({"exp":0})") << true;
    QTest::newRow("exp negative") << tokenWithPayload(R"({"exp":-5})") << true;
    QTest::newRow("exp with fraction") << tokenWithPayload("{\"exp\":" + future + ".5}") << true;
    QTest::newRow("exp integral real") << tokenWithPayload("{\"exp\":" + future + ".0}") << true;
    QTest::newRow("exp word") << tokenWithPayload(R"({"exp":"soon"})") << true;
    QTest::newRow("exp null") << tokenWithPayload(R"({"exp":null})") << true;
    QTest::newRow("exp true") << tokenWithPayload(R"({"exp":true})") << true;
    QTest::newRow("exp beyond the last date")
        << tokenWithPayload(R"({"exp":9000000000000})") << true;
    QTest::newRow("exp beyond 64 bits")
        << tokenWithPayload(R"({"exp":18446744073709551615})") << true;
    QTest::newRow("no exp") << tokenWithPayload(R"({"sub":"42"})") << true;
    QTest::newRow("payload is a list") << tokenWithPayload("[1,2]") << true;
    QTest::newRow("payload is a number") << tokenWithPayload("12345678901") << true;
    QTest::newRow("payload not JSON") << tokenWithPayload("not json") << true;
    QTest::newRow("payload not UTF-8") << tokenWithPayload("{\"exp\":\"\xff\"}") << true;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("two parts") << QStringLiteral("abc.def") << true;
    QTest::newRow("four parts") << tokenWithPayload("{\"exp\":" + future + "}") + u'.' << true;
    QTest::newRow("empty middle") << QStringLiteral("a..b") << true;
    QTest::newRow("bad Base64 characters") << QStringLiteral("a.e30*.b") << true;
    QTest::newRow("length one more than a multiple of four") << QStringLiteral("a.e30xx.b") << true;
    QTest::newRow("non-Latin text") << QStringLiteral("a.توکن.b") << true;
}

void TestAuthTokenUtils::isExpired() {
    QFETCH(QString, token);
    QFETCH(bool, expired);
    QCOMPARE(AuthTokenUtils::isExpired(token, now), expired);
}

void TestAuthTokenUtils::paddingOfTheMiddlePart_data() {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("unpaddedLength");
    // Blanks inside the JSON move the Base64 length through each remainder modulo four; a
    // readable future "exp" shows the part was padded and decoded rather than rejected.
    const QByteArray exp = QByteArray::number(now.toSecsSinceEpoch() + 60);
    QTest::newRow("no padding needed") << QByteArray("{\"exp\":" + exp + "}") << 24;
    QTest::newRow("two = added") << QByteArray("{\"exp\": " + exp + "}") << 26;
    QTest::newRow("one = added") << QByteArray("{\"exp\":  " + exp + "}") << 27;
}

void TestAuthTokenUtils::paddingOfTheMiddlePart() {
    QFETCH(QByteArray, payload);
    QFETCH(int, unpaddedLength);
    const QString token = tokenWithPayload(payload);
    QCOMPARE(token.split(u'.')[1].size(), unpaddedLength);
    QVERIFY(!AuthTokenUtils::isExpired(token, now));
    // The same part already padded by the sender reads the same.
    const QString padded = QStringLiteral("a.") +
                           QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding)) +
                           QStringLiteral(".b");
    QVERIFY(!AuthTokenUtils::isExpired(padded, now));
}

void TestAuthTokenUtils::onlyTheUrlSafeAlphabet() {
    // "???" encodes to "Pz8/" in the standard alphabet and "Pz8_" in the URL-safe one.
    const QByteArray payload =
        "{\"exp\":" + QByteArray::number(now.toSecsSinceEpoch() + 60) + ",\"s\":\"???\"}";
    const QString standard = QString::fromLatin1(payload.toBase64());
    QVERIFY(standard.contains(u'/'));
    QVERIFY(!AuthTokenUtils::isExpired(tokenWithPayload(payload), now));
    QVERIFY(AuthTokenUtils::isExpired(QStringLiteral("a.") + standard + QStringLiteral(".b"), now));
}

void TestAuthTokenUtils::currentTimeOverload() {
    const QByteArray ahead = QByteArray::number(QDateTime::currentSecsSinceEpoch() + 3600);
    const QByteArray behind = QByteArray::number(QDateTime::currentSecsSinceEpoch() - 3600);
    QVERIFY(!AuthTokenUtils::isExpired(tokenWithPayload("{\"exp\":" + ahead + "}")));
    QVERIFY(AuthTokenUtils::isExpired(tokenWithPayload("{\"exp\":" + behind + "}")));
}

QTEST_GUILESS_MAIN(TestAuthTokenUtils)
#include "tst_auth_token_utils.moc"
