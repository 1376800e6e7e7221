// Hostile servers: answers nested without end, bodies without end or with a false length,
// downloads that never finish, and redirects that would carry the token to another host. The
// client fails each request with an error, keeps its interface thread turning, grows its
// memory by a bounded amount and sends nothing to the second host.

#include "features/remote/remote_app_config.h"
#include "services/StorageServices/file_storage_service.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/api/api_service_base.h"
#include "services/api/home_api_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/scriptable_server.h"
#include "support/stall_watchdog.h"
#include "support/temp_stores.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
qint64 statusKb(const QByteArray &field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The resident size now, in kB, with the peak figure (VmHWM) reset to it.
qint64 residentKbResettingPeak() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
    return statusKb("VmRSS");
}

// Peak memory growth since `rssBeforeKb` was taken with residentKbResettingPeak(), in MB.
double peakGrowthMb(qint64 rssBeforeKb) {
    return double(statusKb("VmHWM") - rssBeforeKb) / 1024.0;
}

QByteArray nestedLists(int depth) {
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

QByteArray envelope(const QByteArray &data) {
    return R"({"isSuccess":true,"data":)" + data + "}";
}

ScriptedResponse redirectTo(const QString &target) {
    ScriptedResponse response{302, QByteArray()};
    response.headers = {{"Location", target.toUtf8()}};
    return response;
}

FileRecordModel record(std::optional<qint64> sizeInKb) {
    FileRecordModel file;
    file.id = QStringLiteral("5");
    file.originalName = QStringLiteral("report.pdf");
    file.mimeType = QStringLiteral("application/pdf");
    file.sizeInKb = sizeInKb;
    file.caseId = 9;
    return file;
}

} // namespace

class TestHostileNetwork : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void deepJsonIsADecodingError();
    void oversizedAnswersFail_data();
    void oversizedAnswersFail();
    void downloadStopsPastTheRecordSize();
    void downloadHasAWholeTransferDeadline();
    void tokenNeverFollowsARedirectToAnotherHost();
    void everyRedirectTargetMeetsTheAddressRule();

private:
    QStringList downloadedFiles() const;

    std::unique_ptr<ScriptableServer> _server;
    std::unique_ptr<ScriptableServer> _secondHost;
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<QTemporaryDir> _data;
    StallWatchdog *_watchdog = nullptr;
};

void TestHostileNetwork::initTestCase() {
    // The second host of the redirect tests is another loopback address of this machine.
    ScriptableServer probe;
    if (!probe.start(QHostAddress(QStringLiteral("127.0.0.2"))))
        QSKIP("127.0.0.2 cannot be bound here");
}

void TestHostileNetwork::init() {
    _stores = std::make_unique<TempStores>();
    _data = std::make_unique<QTemporaryDir>();
    qputenv("KELVORA_DATA_DIR", _data->path().toUtf8());
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    _secondHost = std::make_unique<ScriptableServer>();
    QVERIFY(_secondHost->start(QHostAddress(QStringLiteral("127.0.0.2"))));
    _secondHost->setDefaultResponse(ScriptedResponse::json(200, envelope("{}")));
    RemoteAppConfig::instance().resetForTesting();
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    qputenv("KELVORA_REMOTE_CONFIG_URL", _server->url("/config.json").toString().toUtf8());
    qputenv("KELVORA_REMOTE_CONFIG_URL2", "");
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok-hostile");
    awaitTask(UserStorageService().saveUser(user));
    _watchdog = new StallWatchdog(std::chrono::milliseconds(5), this);
    _watchdog->beginStep(QString::fromLatin1(QTest::currentTestFunction()));
}

void TestHostileNetwork::cleanup() {
    _watchdog->stop();
    // The interface thread kept turning while the hostile server did its worst.
    const StallWatchdog::Step worst = _watchdog->worst();
    delete _watchdog;
    _watchdog = nullptr;
    FileStorageService::setDownloadDeadlineForTesting(std::nullopt);
    qunsetenv("KELVORA_ANSWER_MAX_BYTES");
    qunsetenv("KELVORA_REMOTE_CONFIG_URL");
    qunsetenv("KELVORA_REMOTE_CONFIG_URL2");
    _secondHost.reset();
    _server.reset();
    _stores.reset();
    qunsetenv("KELVORA_DATA_DIR");
    _data.reset();
    QVERIFY2(
        worst.longestMs < 250,
        qPrintable(
            QStringLiteral("event loop stalled %1 ms in %2").arg(worst.longestMs).arg(worst.name)));
}

QStringList TestHostileNetwork::downloadedFiles() const {
    QStringList files;
    QDirIterator it(_data->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

void TestHostileNetwork::deepJsonIsADecodingError() {
    // A configuration whose message is nested 20,000 deep: refused, with the decoding failure
    // in its details.
    _server->on("/config.json", [](const RecordedRequest &) {
        return ScriptedResponse::json(200, R"({"baseUrl":"https://api.example.ir","message":)" +
                                               nestedLists(20000) + "}");
    });
    QVERIFY(!awaitTask(RemoteAppConfig::instance().load()));
    QVERIFY2(RemoteAppConfig::instance().lastErrorDetails->contains(QStringLiteral("nested")),
             qPrintable(*RemoteAppConfig::instance().lastErrorDetails));

    // A dashboard whose data is nested 100,000 deep.
    HomeApiService home;
    _server->enqueue(200, envelope(nestedLists(100000)));
    QVERIFY_THROWS_EXCEPTION(FormatError, awaitTask(home.getDashboard()));

    // A refusal whose message is nested: deep beyond the limit it is a decoding error, within
    // it the message's text form is shown.
    _server->enqueue(500, R"({"isSuccess":false,"message":)" + nestedLists(100000) + "}");
    QVERIFY_THROWS_EXCEPTION(FormatError, awaitTask(home.getDashboard()));
    _server->enqueue(500, R"({"isSuccess":false,"message":[[["خطا"]]]})");
    try {
        awaitTask(home.getDashboard());
        QFAIL("a 500 answer was taken as data");
    } catch (const StateError &error) {
        QCOMPARE(error.message(), QStringLiteral("[[[خطا]]]"));
    }
}

void TestHostileNetwork::oversizedAnswersFail_data() {
    QTest::addColumn<bool>("configuration");
    QTest::addColumn<bool>("endless");
    QTest::addColumn<qint64>("claimedLength");
    // The real limits: 1 MB for the configuration, 64 MB for other answers.
    QTest::newRow("configuration without end") << true << true << qint64(-1);
    QTest::newRow("configuration of 300 MB announced") << true << false << (qint64(300) << 20);
    QTest::newRow("answer without end") << false << true << qint64(-1);
    QTest::newRow("answer of 10 GB announced") << false << false << (qint64(10) << 30);
}

void TestHostileNetwork::oversizedAnswersFail() {
    QFETCH(bool, configuration);
    QFETCH(bool, endless);
    QFETCH(qint64, claimedLength);
    ScriptedResponse hostile{200, configuration ? QByteArray(R"({"baseUrl":")") : "["};
    hostile.endless = endless;
    hostile.filler = configuration ? 'a' : ' ';
    if (claimedLength >= 0) {
        hostile.contentLength = claimedLength;
        hostile.body = QByteArray(64 * 1024, ' '); // then the connection stays quiet
    }
    _server->setDefaultResponse(hostile);

    const qint64 rssBefore = residentKbResettingPeak();
    QElapsedTimer elapsed;
    elapsed.start();
    if (configuration) {
        QVERIFY(!awaitTask(RemoteAppConfig::instance().load()));
        QVERIFY2(RemoteAppConfig::instance().lastErrorDetails->contains(
                     QStringLiteral("body larger than 1048576 bytes")),
                 qPrintable(*RemoteAppConfig::instance().lastErrorDetails));
        QCOMPARE(*RemoteAppConfig::instance().lastError,
                 QStringLiteral("دریافت فایل کانفیگ از هر دو منبع ناموفق بود"));
    } else {
        HomeApiService home;
        QVERIFY_THROWS_EXCEPTION(FormatError, awaitTask(home.getDashboard()));
    }
    const double growth = peakGrowthMb(rssBefore);
    qInfo("peak memory growth %.1f MB, %lld bytes sent, %lld ms", growth,
          _server->endlessBytesSent(), elapsed.elapsed());
    QVERIFY2(growth < 100, qPrintable(QStringLiteral("grew %1 MB").arg(growth)));
    // Refused on the announced length, not after the deadline.
    QVERIFY(elapsed.elapsed() < 5000);
}

void TestHostileNetwork::downloadStopsPastTheRecordSize() {
    // A record of 10 kB whose body never ends, and one whose body announces 1 GB.
    ScriptedResponse endless{200, QByteArray("%PDF-")};
    endless.headers = {{"Content-Type", "application/pdf"}};
    endless.endless = true;
    _server->enqueue(endless);
    FileStorageService files;
    QVERIFY_THROWS_EXCEPTION(FormatError, awaitTask(files.downloadCloud(record(10))));
    // What the server got rid of includes what the socket buffers of both ends hold (a few MB
    // on loopback); an unbounded read takes hundreds of MB in the same time.
    QVERIFY2(_server->endlessBytesSent() < 16 * 1024 * 1024,
             qPrintable(QString::number(_server->endlessBytesSent())));
    QCOMPARE(downloadedFiles(), QStringList());

    ScriptedResponse announced{200, QByteArray(32 * 1024, 'x')};
    announced.headers = {{"Content-Type", "application/pdf"}};
    announced.contentLength = qint64(1) << 30;
    _server->enqueue(announced);
    QVERIFY_THROWS_EXCEPTION(FormatError, awaitTask(files.downloadCloud(record(10))));
    QCOMPARE(downloadedFiles(), QStringList());

    // Within the record's size and margin the file is saved.
    _server->enqueue(ScriptedResponse{200, QByteArray(10 * 1024 + 100, 'x')});
    const QString saved = awaitTask(files.downloadCloud(record(10)));
    QCOMPARE(QFileInfo(saved).size(), qint64(10 * 1024 + 100));
}

void TestHostileNetwork::downloadHasAWholeTransferDeadline() {
    // One byte every 100 ms never trips the 20 s stall timer; the whole transfer has a deadline.
    FileStorageService::setDownloadDeadlineForTesting(std::chrono::milliseconds(1500));
    ScriptedResponse dripping{200, QByteArray("%PDF-")};
    dripping.endless = true;
    dripping.dripMs = 100;
    _server->enqueue(dripping);
    FileStorageService files;
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY_THROWS_EXCEPTION(TimeoutError, awaitTask(files.downloadCloud(record(1000))));
    QVERIFY(elapsed.elapsed() >= 1400 && elapsed.elapsed() < 5000);
    QCOMPARE(downloadedFiles(), QStringList());
}

void TestHostileNetwork::tokenNeverFollowsARedirectToAnotherHost() {
    const QString elsewhere = _secondHost->url("/steal").toString();
    ApiServiceBase api;

    // An authenticated request and a download, sent to another loopback host.
    _server->enqueue(redirectTo(elsewhere));
    QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(api.getResponse("/user/profile")));
    _server->enqueue(redirectTo(elsewhere));
    QVERIFY_THROWS_EXCEPTION(NetworkError,
                             awaitTask(FileStorageService().downloadCloud(record(1))));
    // Same host, another port is another origin too.
    ScriptableServer otherPort;
    QVERIFY(otherPort.start());
    _server->enqueue(redirectTo(otherPort.url("/steal").toString()));
    QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(api.getResponse("/user/profile")));
    QCOMPARE(otherPort.requestCount(), 0);
    QCOMPARE(_secondHost->requestCount(), 0);
    QCOMPARE(downloadedFiles(), QStringList());

    // Within the origin an authenticated redirect is followed, with the token.
    _server->on("/moved", [](const RecordedRequest &) { return redirectTo("/here"); });
    _server->on("/here",
                [](const RecordedRequest &) { return ScriptedResponse::json(200, envelope("1")); });
    QCOMPARE(awaitTask(api.getResponse("/moved")).status, 200);
    QCOMPARE(_server->lastRequest().path, QStringLiteral("/here"));
    QCOMPARE(_server->lastRequest().header("Authorization"), QByteArray("Bearer tok-hostile"));

    // Without a token a request may go to another origin (the configuration's second source
    // redirects to its file host).
    _server->enqueue(redirectTo(elsewhere));
    QCOMPARE(awaitTask(api.getResponse("/open", {.includeAuth = false})).status, 200);
    QCOMPARE(_secondHost->requestCount(), 1);
    QVERIFY(!_secondHost->lastRequest().hasHeader("Authorization"));
}

void TestHostileNetwork::everyRedirectTargetMeetsTheAddressRule() {
    // Plain http to an address outside this machine is refused before any connection, for an
    // answer without a token and for the configuration alike.
    const QString outside = QStringLiteral("http://203.0.113.7/config.json");
    ApiServiceBase api;
    _server->enqueue(redirectTo(outside));
    try {
        awaitTask(api.getResponse("/open", {.includeAuth = false}));
        QFAIL("a redirect to plain http outside this machine was followed");
    } catch (const NetworkError &error) {
        QVERIFY2(error.toString().contains(QStringLiteral("not accepted")),
                 qPrintable(error.toString()));
    }
    _server->on("/config.json", [&](const RecordedRequest &) { return redirectTo(outside); });
    QVERIFY(!awaitTask(RemoteAppConfig::instance().load()));
    QVERIFY2(RemoteAppConfig::instance().lastErrorDetails->contains(QStringLiteral("not accepted")),
             qPrintable(*RemoteAppConfig::instance().lastErrorDetails));

    // A configuration redirected to another loopback host is still read.
    _secondHost->setDefaultResponse(
        ScriptedResponse::json(200, R"({"baseUrl":"https://api.example.ir"})"));
    _server->on("/config.json", [&](const RecordedRequest &) {
        return redirectTo(_secondHost->url("/config.json").toString());
    });
    QVERIFY(awaitTask(RemoteAppConfig::instance().load()));
    QCOMPARE(RemoteAppConfig::instance().baseUrl, QStringLiteral("https://api.example.ir"));
}

QTEST_GUILESS_MAIN(TestHostileNetwork)
#include "tst_hostile_network.moc"
