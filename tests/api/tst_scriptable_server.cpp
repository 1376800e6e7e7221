#include "support/scriptable_server.h"

#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

// The loopback server every service test talks to: what it records and how it answers.
class TestScriptableServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void recordsTheWholeRequest();
    void answersFromHandlerThenQueueThenDefault();
    void keepsConnectionsAlive();
    void delaysAndDripsTheAnswer();
    void splitsMultipartBodies();

private:
    QNetworkReply *_send(const QByteArray &method, const QString &path,
                         const QByteArray &body = QByteArray());
    static void _finish(QNetworkReply *reply);

    ScriptableServer *_server = nullptr;
    QNetworkAccessManager *_manager = nullptr;
};

void TestScriptableServer::init() {
    _server = new ScriptableServer(this);
    QVERIFY(_server->start());
    _manager = new QNetworkAccessManager(this);
}

void TestScriptableServer::cleanup() {
    delete _manager;
    delete _server;
}

QNetworkReply *TestScriptableServer::_send(const QByteArray &method, const QString &path,
                                           const QByteArray &body) {
    QNetworkRequest request(_server->url(path));
    request.setRawHeader("X-Probe", "one");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    return _manager->sendCustomRequest(request, method, body);
}

void TestScriptableServer::_finish(QNetworkReply *reply) {
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
}

void TestScriptableServer::recordsTheWholeRequest() {
    _server->enqueue({201, R"({"ok":true})", {{"X-Reply", "yes"}}});
    const QByteArray body = QStringLiteral(u"{\"name\":\"علی\"}").toUtf8();
    QNetworkReply *reply = _send("POST", "/case/create%20v2?page=1&tag=a&tag=b%26c", body);
    _finish(reply);

    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    QCOMPARE(reply->rawHeader("X-Reply"), QByteArray("yes"));
    QCOMPARE(reply->readAll(), QByteArray(R"({"ok":true})"));

    QCOMPARE(_server->requestCount(), 1);
    const RecordedRequest request = _server->lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/case/create v2"));
    QCOMPARE(request.rawQuery, QStringLiteral("page=1&tag=a&tag=b%26c"));
    QCOMPARE(request.queryValue("page"), QStringLiteral("1"));
    QCOMPARE(request.query.allQueryItemValues("tag", QUrl::FullyDecoded),
             QStringList({"a", "b&c"}));
    QCOMPARE(request.header("x-probe"), QByteArray("one"));
    QVERIFY(!request.hasHeader("Authorization"));
    QCOMPARE(request.body, body);
}

void TestScriptableServer::answersFromHandlerThenQueueThenDefault() {
    int calls = 0;
    _server->on("/fixed", [&calls](const RecordedRequest &request) {
        ++calls;
        return ScriptedResponse{200, "handled " + request.method};
    });
    _server->enqueue(500, "first");
    _server->enqueue(200, "second");

    const QList<std::pair<QString, QByteArray>> expected = {{"/fixed", "handled GET"},
                                                            {"/other", "first"},
                                                            {"/fixed", "handled GET"},
                                                            {"/other", "second"},
                                                            {"/other", ""}};
    for (const auto &[path, answer] : expected) {
        QNetworkReply *reply = _send("GET", path);
        _finish(reply);
        QCOMPARE(reply->readAll(), answer);
    }
    QCOMPARE(calls, 2);
    QCOMPARE(_server->requests().at(1).path, QStringLiteral("/other"));
    // Queue exhausted: the default answer is 404.
    QCOMPARE(_server->requestCount(), 5);
}

void TestScriptableServer::keepsConnectionsAlive() {
    for (int i = 0; i < 3; ++i) {
        _server->enqueue(200, QByteArray::number(i));
        QNetworkReply *reply = _send("PUT", "/x", "body" + QByteArray::number(i));
        _finish(reply);
        QCOMPARE(reply->readAll(), QByteArray::number(i));
    }
    QCOMPARE(_server->requests().at(2).body, QByteArray("body2"));
    QCOMPARE(_server->connectionCount(), 1);

    // An answer that closes its connection makes the client open a new one.
    _server->enqueue({200, "bye", {}, 0, 0, true});
    _server->enqueue(200, "again");
    _finish(_send("GET", "/x"));
    QNetworkReply *reply = _send("GET", "/x");
    _finish(reply);
    QCOMPARE(reply->readAll(), QByteArray("again"));
    QCOMPARE(_server->connectionCount(), 2);
}

void TestScriptableServer::delaysAndDripsTheAnswer() {
    QElapsedTimer clock;
    clock.start();
    _server->enqueue({200, "late", {}, 300});
    QNetworkReply *reply = _send("GET", "/slow");
    QVERIFY(_server->waitForRequests(1));
    QVERIFY(!reply->isFinished()); // recorded at once, answered later
    _finish(reply);
    QVERIFY2(clock.elapsed() >= 280, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(reply->readAll(), QByteArray("late"));

    clock.restart();
    _server->enqueue({200, "drip", {}, 0, 100});
    reply = _send("GET", "/drip");
    QList<qint64> arrivals;
    connect(reply, &QNetworkReply::readyRead, this, [&] { arrivals.append(clock.elapsed()); });
    _finish(reply);
    QVERIFY2(clock.elapsed() >= 350, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(arrivals.size() >= 3, qPrintable(QString::number(arrivals.size())));
    QCOMPARE(reply->readAll(), QByteArray("drip"));
}

void TestScriptableServer::splitsMultipartBodies() {
    // Binary content with line breaks, a boundary-like line and a NUL byte.
    static constexpr char content[] = "%PDF\r\n--not a boundary\r\n\0x";
    const QByteArray fileBody(content, sizeof(content) - 1);
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart text;
    text.setHeader(QNetworkRequest::ContentDispositionHeader, R"(form-data; name="caseId")");
    text.setBody("42");
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   R"(form-data; name="file"; filename="a.pdf")");
    file.setHeader(QNetworkRequest::ContentTypeHeader, "application/pdf");
    file.setBody(fileBody);
    multiPart->append(text);
    multiPart->append(file);
    QNetworkReply *reply = _manager->post(QNetworkRequest(_server->url("/upload")), multiPart);
    multiPart->setParent(reply);
    _finish(reply);

    const QList<MultipartPart> parts = _server->lastRequest().multipartParts();
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0].name(), QStringLiteral("caseId"));
    QCOMPARE(parts[0].body, QByteArray("42"));
    QCOMPARE(parts[1].name(), QStringLiteral("file"));
    QCOMPARE(parts[1].fileName(), QStringLiteral("a.pdf"));
    QCOMPARE(parts[1].header("content-type"), QByteArray("application/pdf"));
    QCOMPARE(parts[1].body, fileBody);
}

QTEST_GUILESS_MAIN(TestScriptableServer)
#include "tst_scriptable_server.moc"
