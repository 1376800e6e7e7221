/*
 * Checks how remote configuration is fetched, parsed and merged, with a scripted local server
 * giving the answers. A test scripts those answers, usually points two environment variables at
 * the server, runs load to its end through awaitTask, then compares the config fields and the
 * requests the server recorded. load tries the primary source and then the fallback, and merges
 * their failures into one report; the tests of single documents call _tryLoadFromSource instead,
 * to see one source's own error. The config object is a single shared instance that outlives each
 * test, so init has to reset it before anything is set or loaded.
 */
#include "configs/app_configs.h"
#include "features/remote/remote_app_config.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "support/scriptable_server.h"
#include "utils/diagnostics.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>

using namespace kelvora;

namespace {

// Left in lastError by load when neither source worked, whatever went wrong with each; the
// separate reasons go into lastErrorDetails.
const QString bothFailed = QStringLiteral("دریافت فایل کانفیگ از هر دو منبع ناموفق بود");
const QString notFound = QStringLiteral("baseUrl در فایل کانفیگ پیدا نشد");
// Names both keys a document may use in production, the plain one aside, so a document holding
// just the key of the other environment gets this text as well.
const QString notFoundDetails =
    QStringLiteral("برای محیط ReleaseModeEnum.production آدرس base URL پیدا نشد.\n"
                   "کلیدهای مورد انتظار: baseUrlTest یا baseUrlProduction");
// Covers a body that can't be decoded or parsed and a connection that fails. A bad HTTP status, a
// wrong JSON root and a time-out each have their own message.
const QString fetchFailed = QStringLiteral("دریافت فایل کانفیگ ناموفق بود");

RemoteAppConfig &config() {
    return RemoteAppConfig::instance();
}

} // namespace

// Qt Test pairs each method ending in _data with the test of the same name and runs init and
// cleanup around every row, so rows share neither a server nor config values.
class TestRemoteAppConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void buildTimeChoices();
    void fallsBackAfterPrimaryFailure();
    void bothSourcesFailWithOneBlockEach();
    void emptySourcesAreSkipped();
    void refusedDocuments_data();
    void refusedDocuments();
    void acceptedDocuments_data();
    void acceptedDocuments();
    void laterLoadsCarryOver();
    void deadlineCoversTheWholeBody();
    void connectionFailure();

private:
    void _useSources(const QString &primary, const QString &fallback);

    // Created by init and deleted by cleanup. A test that deletes it earlier must set it to null,
    // or cleanup deletes it a second time.
    ScriptableServer *_server = nullptr;
};

// Runs once, before the first init. The variable is set first so that it is in place when
// configure runs.
void TestRemoteAppConfig::initTestCase() {
    qputenv("KELVORA_DIAGNOSTICS", "1");
    Diagnostics::configure();
}

// The time-out is static and one test shortens it to 400 ms, so it is set again here; otherwise
// that value would carry over into whichever test runs next.
void TestRemoteAppConfig::init() {
    _server = new ScriptableServer(this);
    QVERIFY(_server->start());
    config().resetForTesting();
    RemoteAppConfig::setFetchTimeout(std::chrono::seconds(10));
}

// Removing both variables keeps one test's sources, which point at a server that is now gone, from
// reaching the next test.
void TestRemoteAppConfig::cleanup() {
    delete _server;
    qunsetenv("KELVORA_REMOTE_CONFIG_URL");
    qunsetenv("KELVORA_REMOTE_CONFIG_URL2");
}

// An empty argument is still written to the environment, which makes that source empty instead of
// bringing back the built-in one. The values are read when a load runs, so call this before load.
void TestRemoteAppConfig::_useSources(const QString &primary, const QString &fallback) {
    qputenv("KELVORA_REMOTE_CONFIG_URL", primary.toUtf8());
    qputenv("KELVORA_REMOTE_CONFIG_URL2", fallback.toUtf8());
}

// Pins the values chosen at build time. Other tests depend on the production mode: they expect
// baseUrlProduction to win and baseUrlTest to be ignored, so a build for another environment fails
// there too.
void TestRemoteAppConfig::buildTimeChoices() {
    QCOMPARE(AppConfigs::distribution.toString(), QStringLiteral("AppDistribution.bazaar"));
    QCOMPARE(AppConfigs::releaseMode.toString(), QStringLiteral("ReleaseModeEnum.production"));
    QCOMPARE(AppDistribution(AppDistribution::bazaar).storeUpdateUri(),
             std::optional(QUrl("https://cafebazaar.ir/app/com.tarnesk.kelvora")));
    QCOMPARE(AppDistribution(AppDistribution::myket).storeUpdateUri(),
             std::optional(QUrl("https://myket.ir/app/com.tarnesk.kelvora")));
    // A direct distribution has no store page, which is expressed as an absent value and not as an
    // empty URL.
    QVERIFY(!AppDistribution(AppDistribution::direct).storeUpdateUri());

    // Built-in sources are https; the environment replaces them, even with the empty text.
    qunsetenv("KELVORA_REMOTE_CONFIG_URL");
    qunsetenv("KELVORA_REMOTE_CONFIG_URL2");
    QVERIFY(AppConfigs::remoteConfigUrl().startsWith("https://"));
    QVERIFY(AppConfigs::remoteConfigUrl().endsWith("/mobile_app_config.json"));
    const QUrl fallback(AppConfigs::remoteConfigUrl2());
    QCOMPARE(fallback.scheme(), QStringLiteral("https"));
    QCOMPARE(fallback.path(), QStringLiteral("/uc"));
    QCOMPARE(QUrlQuery(fallback).queryItemValue("export"), QStringLiteral("download"));
    // Only the presence of the id is checked, so the file behind the fallback can change without
    // touching this test.
    QVERIFY(QUrlQuery(fallback).hasQueryItem("id"));
    qputenv("KELVORA_REMOTE_CONFIG_URL", "");
    qputenv("KELVORA_REMOTE_CONFIG_URL2", "");
    QCOMPARE(AppConfigs::remoteConfigUrl(), QString());
    QCOMPARE(AppConfigs::remoteConfigUrl2(), QString());
}

void TestRemoteAppConfig::fallsBackAfterPrimaryFailure() {
    _server->on("/primary.json", [](const RecordedRequest &) { return ScriptedResponse{404, ""}; });
    _server->on("/uc", [](const RecordedRequest &) {
        return ScriptedResponse{200, R"({"baseUrlProduction": "https://api.example.ir"})"};
    });
    // Leftovers of an earlier failure are planted so that the checks after the load prove that
    // success clears both fields.
    config().lastError = QStringLiteral("earlier failure");
    config().lastErrorDetails = QStringLiteral("earlier details");
    _useSources(_server->baseUrl() + "/primary.json",
                _server->baseUrl() + "/uc?export=download&id=abc&id=d%26f&_config_reload=old");

    // Has to exist before the load starts, since the lines compared at the end are written while
    // it runs.
    LogCapture log;
    QVERIFY(awaitTask(config().load()));
    QCOMPARE(config().baseUrl, QStringLiteral("https://api.example.ir"));
    QVERIFY(!config().lastError);
    QVERIFY(!config().lastErrorDetails);

    // The 404 counts as a request too: one to the primary, then one to the fallback.
    QCOMPARE(_server->requestCount(), 2);
    const RecordedRequest primary = _server->requests().at(0);
    const RecordedRequest fallback = _server->requests().at(1);
    QCOMPARE(primary.method, QByteArray("GET"));
    QVERIFY(!primary.hasHeader("Authorization"));
    // The stamp is sixteen digits, an underscore and the reload counter. A value that doesn't fit
    // the pattern captures an empty text, so comparing the capture with 0 or 1 checks the form as
    // well.
    const QRegularExpression stamp(QStringLiteral("^\\d{16}_(\\d+)$"));
    QCOMPARE(primary.query.queryItems().size(), 1);
    QCOMPARE(stamp.match(primary.queryValue("_config_reload")).captured(1), QStringLiteral("0"));

    // Every parameter of the source is kept, repeated keys included; the stale stamp goes.
    const auto items = fallback.query.queryItems(QUrl::FullyDecoded);
    // The source has export, id, id and an old stamp. The old stamp is dropped and a new one
    // appended, which gives four again. The encoded ampersand in d%26f must survive the rebuilding
    // of the query, or the value would break into id=d and a separate f.
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0], (QPair<QString, QString>("export", "download")));
    QCOMPARE(items[1], (QPair<QString, QString>("id", "abc")));
    QCOMPARE(items[2], (QPair<QString, QString>("id", "d&f")));
    QCOMPARE(items[3].first, QStringLiteral("_config_reload"));
    QCOMPARE(stamp.match(items[3].second).captured(1), QStringLiteral("1"));
    // The counter moves once per request and not once per load: the primary took 0, the fallback
    // 1, so 2 is next.
    QCOMPARE(config().reloadCounter(), 2);

    // The document holds nothing but the base URL, so the summary shows absent values as empty
    // text. The support number has a built-in default, which is read from the config here to avoid
    // repeating it.
    const QStringList expectedLines = {
        "Remote config: trying source=" + _server->baseUrl() + "/primary.json",
        "Remote config: status=404, bytes=0",
        "Remote config: payload preview={\"baseUrlProduction\": \"https://api.example.ir\"}",
        "Remote config: json keys=baseUrlProduction",
        "Remote config loaded: environment=ReleaseModeEnum.production, "
        "baseUrl=https://api.example.ir, minVersion=, supportMobileNumber=" +
            config().supportMobileNumber +
            ", isUnderConstruction=false, messageOnStart=, message="};
    for (const QString &line : expectedLines)
        QVERIFY2(LogCapture::contains(line), qPrintable(LogCapture::lines().join('\n')));
}

// The two queued answers are used in order: the primary gets the 500 and the fallback a valid JSON
// array, which is refused for its root.
void TestRemoteAppConfig::bothSourcesFailWithOneBlockEach() {
    _server->enqueue(500, "oops");
    _server->enqueue(200, "[1, 2]");
    const QString primary = _server->baseUrl() + "/a.json";
    const QString fallback = _server->baseUrl() + "/b.json";
    _useSources(primary, fallback);

    QVERIFY(!awaitTask(config().load()));
    QCOMPARE(config().lastError, std::optional(bothFailed));
    // The requested URL contains a stamp that differs on every run, so the expected text is
    // rebuilt from the target the server recorded.
    const QString requested = _server->url(QString::fromUtf8(_server->requests().at(0).target))
                                  .toString(QUrl::FullyEncoded);
    // Each block starts with the source as configured, without a stamp, followed by that source's
    // details; a blank line separates the blocks. The sources' own short messages don't appear.
    QCOMPARE(config().lastErrorDetails,
             std::optional(primary + "\nRemote config HTTP status: 500\nURL: " + requested +
                           "\n\n" + fallback + "\nJSON root is not an object"));
    QCOMPARE(config().baseUrl, QString());
}

void TestRemoteAppConfig::emptySourcesAreSkipped() {
    _server->enqueue(200, R"({"baseUrl": "https://b.example.ir"})");
    // A source of blanks counts as empty, so the fallback is the one request made.
    _useSources("  ", _server->baseUrl() + "/b.json");
    QVERIFY(awaitTask(config().load()));
    QCOMPARE(_server->requestCount(), 1);
    QCOMPARE(_server->lastRequest().path, QStringLiteral("/b.json"));

    _useSources("", "");
    QVERIFY(!awaitTask(config().load()));
    QCOMPARE(config().lastError, std::optional(bothFailed));
    // With nothing tried there are no blocks to join, yet the details are present as an empty text
    // and not absent. The request count below stays at 1 from the first load.
    QCOMPARE(config().lastErrorDetails, std::optional(QString()));
    QCOMPARE(_server->requestCount(), 1);
}

void TestRemoteAppConfig::refusedDocuments_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("details"); // exact, or a prefix when it ends in "*"

    // Only a prefix can be compared, because the URL that follows includes the server's port and
    // the stamp.
    QTest::newRow("404") << 404 << QByteArray() << "ارتباط با منبع کانفیگ برقرار نشد"
                         << "Remote config HTTP status: 404\nURL: *";
    // This row and the next are well-formed JSON, so they are refused for the type of their root
    // and not reported as a failed fetch.
    QTest::newRow("array root") << 200 << QByteArray(R"([{"baseUrl": "https://x.ir"}])")
                                << "فرمت کانفیگ ریموت معتبر نیست"
                                << "JSON root is not an object";
    QTest::newRow("text root") << 200 << QByteArray(R"("https://x.ir")")
                               << "فرمت کانفیگ ریموت معتبر نیست"
                               << "JSON root is not an object";
    QTest::newRow("not utf-8") << 200 << QByteArray("{\"baseUrl\": \"https://x.ir/\xff\xfe\"}")
                               << fetchFailed << "FormatException: *";
    QTest::newRow("not json") << 200 << QByteArray("<html>maintenance</html>") << fetchFailed
                              << "FormatException: *";
    QTest::newRow("empty body") << 200 << QByteArray() << fetchFailed << "FormatException: *";
    // A key that is present but blank decides the matter: after trimming nothing is left, and
    // baseUrl isn't consulted. A null value behaves differently, as the accepted documents show.
    QTest::newRow("empty environment key does not fall back")
        << 200 << QByteArray(R"({"baseUrlProduction": "  ", "baseUrl": "https://x.ir"})")
        << notFound << notFoundDetails;
    QTest::newRow("no base url key")
        << 200 << QByteArray(R"({"baseUrlTest": "https://test.ir", "minVersion": "1.0"})")
        << notFound << notFoundDetails;
    // The JSON escape becomes a real tab, which trimming removes along with the spaces, so the
    // value ends up the same as a missing one.
    QTest::newRow("blank base url")
        << 200 << QByteArray(R"({"baseUrl": " \t "})") << notFound << notFoundDetails;
}

void TestRemoteAppConfig::refusedDocuments() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    QFETCH(QString, details);
    // Recognisable values from before the attempt, so that a refused document overwriting them, or
    // clearing them, would show.
    config().baseUrl = QStringLiteral("https://kept.example.ir");
    config().minVersion = QStringLiteral("1.0.0");
    _server->enqueue(status, body);

    // Goes to the single source directly, since load would replace the specific message with the
    // one for both sources.
    QVERIFY(!awaitTask(config()._tryLoadFromSource(_server->baseUrl() + "/c.json")));
    QCOMPARE(config().lastError, std::optional(error));
    QVERIFY(config().lastErrorDetails);
    // For a row ending in the star, chopped(1) removes it and the rest must open the details:
    // "FormatException: *" accepts any wording after the colon and space.
    if (details.endsWith(u'*'))
        QVERIFY2(config().lastErrorDetails->startsWith(details.chopped(1)),
                 qPrintable(*config().lastErrorDetails));
    else
        QCOMPARE(*config().lastErrorDetails, details);
    // A refused document changes nothing else.
    QCOMPARE(config().baseUrl, QStringLiteral("https://kept.example.ir"));
    QCOMPARE(config().minVersion, QStringLiteral("1.0.0"));
}

void TestRemoteAppConfig::acceptedDocuments_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<QString>("minVersion");
    QTest::addColumn<bool>("underConstruction");
    QTest::addColumn<QString>("minMyketVersion"); // "-" for none

    QTest::newRow("plain baseUrl with blanks, no minVersion")
        << QByteArray(R"({"baseUrl": "  https://api.example.ir/v1 \n"})")
        << "https://api.example.ir/v1"
        << "" << false << "-";
    // The number 3 is taken as the text "3", blanks around 2.1 are trimmed, and the unknown key
    // with an array value doesn't spoil the document.
    QTest::newRow("environment key wins, values in text form")
        << QByteArray(R"({"baseUrl": "https://other.ir", "baseUrlProduction": "https://p.ir",
                         "minVersion": 3, "minMyketVersion": " 2.1 ", "extra": [1]})")
        << "https://p.ir"
        << "3" << false << "2.1";
    // Null is treated as if the key were missing, so baseUrl is used. A blank minMyketVersion
    // becomes an absent value, not an empty text.
    QTest::newRow("null environment key falls back")
        << QByteArray(R"({"baseUrlProduction": null, "baseUrl": "https://b.ir",
                         "minMyketVersion": "  "})")
        << "https://b.ir"
        << "" << false << "-";
    QTest::newRow("under construction TRUE")
        << QByteArray(R"({"baseUrl": "https://b.ir", "isUnderConstruction": "TRUE"})")
        << "https://b.ir"
        << "" << true << "-";
    QTest::newRow("under construction literal")
        << QByteArray(R"({"baseUrl": "https://b.ir", "isUnderConstruction": true})")
        << "https://b.ir"
        << "" << true << "-";
    // Only the literal true and the text "true" in any case seen here switch the flag on; the
    // number 1 and the text "yes" leave it off.
    QTest::newRow("under construction 1")
        << QByteArray(R"({"baseUrl": "https://b.ir", "isUnderConstruction": 1})") << "https://b.ir"
        << "" << false << "-";
    QTest::newRow("under construction false text")
        << QByteArray(R"({"baseUrl": "https://b.ir", "isUnderConstruction": "yes"})")
        << "https://b.ir"
        << "" << false << "-";
    QTest::newRow("byte order mark and blanks around the document")
        << QByteArray("\xef\xbb\xbf  {\"baseUrl\": \"https://b.ir\"}\n\n") << "https://b.ir"
        << "" << false << "-";
}

void TestRemoteAppConfig::acceptedDocuments() {
    QFETCH(QByteArray, body);
    QFETCH(QString, baseUrl);
    QFETCH(QString, minVersion);
    QFETCH(bool, underConstruction);
    QFETCH(QString, minMyketVersion);
    // Each field starts with a value the document must replace, the flag with the opposite of what
    // is expected. Rows that omit a key thereby prove that it is reset and not carried over.
    config().minVersion = QStringLiteral("9.9.9");
    config().isUnderConstruction = !underConstruction;
    config().minMyketVersion = QStringLiteral("stale");
    _server->enqueue(200, body);

    QVERIFY(awaitTask(config()._tryLoadFromSource(_server->baseUrl() + "/c.json")));
    QCOMPARE(config().baseUrl, baseUrl);
    QCOMPARE(config().minVersion, minVersion);
    QCOMPARE(config().isUnderConstruction, underConstruction);
    QCOMPARE(config().minMyketVersion,
             minMyketVersion == "-" ? std::nullopt : std::optional(minMyketVersion));
}

// Three loads in a row on one instance show which fields survive a document that lacks them and
// which are reset.
void TestRemoteAppConfig::laterLoadsCarryOver() {
    const QString defaultNumber = config().supportMobileNumber;
    QVERIFY(!defaultNumber.isEmpty());
    // The empty fallback is skipped, so each load makes exactly one request and uses one queued
    // answer.
    _useSources(_server->baseUrl() + "/c.json", "");

    _server->enqueue(200, R"({"baseUrl": "https://one.ir", "supportMobileNumber": " 0211 ",
        "message": "سلام", "messageOnStart": "خوش آمدید", "isUnderConstruction": true,
        "latestWebVersion": "2.0"})");
    QVERIFY(awaitTask(config().load()));
    QCOMPARE(config().supportMobileNumber, QStringLiteral("0211"));
    QCOMPARE(config().message, std::optional<QString>("سلام"));
    QCOMPARE(config().latestWebVersion, std::optional<QString>("2.0"));

    // A refused document still hands over its support number, and nothing else.
    _server->enqueue(200, R"({"supportMobileNumber": "0999", "message": "دیگر"})");
    QVERIFY(!awaitTask(config().load()));
    QCOMPARE(config().supportMobileNumber, QStringLiteral("0999"));
    QCOMPARE(config().message, std::optional<QString>("سلام"));
    QCOMPARE(config().baseUrl, QStringLiteral("https://one.ir"));

    // Blank or missing texts keep their earlier values: message, messageOnStart and the support
    // number, which is still 0999 from the refused document. The construction flag and
    // latestWebVersion start afresh with each accepted document, so they fall back to false and
    // absent.
    _server->enqueue(
        200, R"({"baseUrl": "https://two.ir", "message": "  ", "supportMobileNumber": ""})");
    QVERIFY(awaitTask(config().load()));
    QCOMPARE(config().baseUrl, QStringLiteral("https://two.ir"));
    QCOMPARE(config().supportMobileNumber, QStringLiteral("0999"));
    QCOMPARE(config().message, std::optional<QString>("سلام"));
    QCOMPARE(config().messageOnStart, std::optional<QString>("خوش آمدید"));
    QCOMPARE(config().isUnderConstruction, false);
    QVERIFY(!config().latestWebVersion);
    QVERIFY(!config().lastError);
    QCOMPARE(config().reloadCounter(), 3);
}

void TestRemoteAppConfig::deadlineCoversTheWholeBody() {
    RemoteAppConfig::setFetchTimeout(std::chrono::milliseconds(400));
    // The answer starts at once but its body would take about 4 s to arrive.
    _server->on("/slow.json", [](const RecordedRequest &) {
        // The body is 38 bytes long; at 100 ms for each byte it needs 3.8 s, far beyond the 400 ms
        // limit, although the status is there early.
        return ScriptedResponse{200, R"({"baseUrl": "https://slow.example.ir"})", {}, 0, 100};
    });
    _server->on("/fast.json", [](const RecordedRequest &) {
        return ScriptedResponse{200, R"({"baseUrl": "https://fast.example.ir"})"};
    });
    _useSources(_server->baseUrl() + "/slow.json", _server->baseUrl() + "/fast.json");

    QElapsedTimer clock;
    clock.start();
    QVERIFY(!awaitTask(config()._tryLoadFromSource(_server->baseUrl() + "/slow.json")));
    // The lower bound leaves 50 ms for timer inaccuracy. The upper one stays well under the 4 s of
    // the full body, so waiting for the body to finish would fail here.
    QVERIFY2(clock.elapsed() >= 350 && clock.elapsed() < 2000,
             qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(config().lastError,
             std::optional<QString>("اتصال به فایل کانفیگ زمان‌بر شد"));
    QVERIFY2(config().lastErrorDetails->startsWith("TimeoutException"),
             qPrintable(*config().lastErrorDetails));

    // Within load, the time-out of the primary leads to the fallback.
    clock.restart();
    QVERIFY(awaitTask(config().load()));
    // No upper bound this time, as the fallback's own request adds to the 400 ms spent on the
    // primary.
    QVERIFY(clock.elapsed() >= 350);
    QCOMPARE(config().baseUrl, QStringLiteral("https://fast.example.ir"));
    // Index 0 is the direct attempt above; the two requests of load follow it.
    QCOMPARE(_server->requests().at(1).path, QStringLiteral("/slow.json"));
    QCOMPARE(_server->requests().at(2).path, QStringLiteral("/fast.json"));
}

void TestRemoteAppConfig::connectionFailure() {
    // Read before the server is deleted, as the address has to name a port that was in use a
    // moment ago.
    const quint16 port = _server->port();
    delete _server; // nothing listens on the port any more
    _server = nullptr;
    QVERIFY(!awaitTask(
        config()._tryLoadFromSource(QStringLiteral("http://127.0.0.1:%1/c.json").arg(port))));
    QCOMPARE(config().lastError, std::optional(fetchFailed));
    QVERIFY2(config().lastErrorDetails->startsWith("NetworkException"),
             qPrintable(*config().lastErrorDetails));
}

QTEST_GUILESS_MAIN(TestRemoteAppConfig)
#include "tst_remote_app_config.moc"
