/*
 * Drives the startup sequence from configuration through version check to session and profile, and
 * checks the outcome after each run. A test first sets what the fixture answers and which user is
 * stored, then calls runSequence, which builds a new sequence and waits for its result. The
 * outcome is then compared with what was left behind: the stored user, the session flag and the
 * requests the fixture received. That flag belongs to a single shared service instance, so tests
 * that expect it to be cleared set it to expired first.
 */
#include "features/remote/startup_sequence.h"
#include "gate_fixture.h"

#include <QtTest>

using namespace kelvora;

namespace {

// Both names are filled in, so a run that receives this answer needs no profile completion.
const QByteArray fullProfile =
    R"({"isSuccess":true,"data":{"id":1,"firstName":"سارا","lastName":"احمدی"}})";

StartupOutcome runSequence(const QString &installed = "1.4.3") {
    StartupSequence sequence(GateFixture::versionCheck(installed));
    // The sequence is a local object, so its task has to finish before this function returns.
    return awaitTask(sequence.run());
}

} // namespace

class TestStartupSequence : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() and cleanup() around every test function and, for data-driven tests,
    // around every row, so no row sees another row's fixture.
    void init();
    void cleanup();
    void configurationFailureKeepsDetails();
    void unreadableInstalledVersion();
    void maintenanceWinsWithoutLookingAtTheSession();
    void sessionIsCheckedEvenWhenAnUpdateIsRequired();
    void noUsableStoredSession_data();
    void noUsableStoredSession();
    void expiredTokenIsRemoved();
    void profileAnswers_data();
    void profileAnswers();
    void profileFetchFailureKeepsTheUser();
    void startMessageTravelsWithReadyOutcomes();

private:
    std::unique_ptr<GateFixture> _fixture;
};

void TestStartupSequence::init() {
    _fixture = std::make_unique<GateFixture>();
    // When this fails, Qt Test skips the test body, which would otherwise run against a server
    // that is not there.
    QVERIFY(_fixture->started);
}

void TestStartupSequence::cleanup() {
    _fixture.reset();
}

void TestStartupSequence::configurationFailureKeepsDetails() {
    _fixture->failConfig();
    const StartupOutcome outcome = runSequence();
    QCOMPARE(outcome.errorMessage, std::optional<QString>("در حال حاضر امکان برقراری ارتباط با "
                                                          "سرویس‌ها وجود ندارد"));
    // QVERIFY returns from the test on failure, so the dereferences of details below are reached
    // only with a value.
    QVERIFY(outcome.details.has_value());
    QVERIFY2(outcome.details->contains("Remote config HTTP status: 503"),
             qPrintable(*outcome.details));
    QVERIFY(outcome.details->contains(_fixture->server->url("/config2.json").toString()));
    // Without a configuration there is no minimum version to compare, so the version check stays
    // absent instead of reporting that no update is required.
    QVERIFY(!outcome.versionCheck.has_value());
    QVERIFY(!outcome.isLoggedIn);
}

void TestStartupSequence::unreadableInstalledVersion() {
    // The minimum is readable and low, so the error can come only from the installed text
    // "1.4.3-beta".
    _fixture->serveConfig({{"minVersion", "1.0.0"}});
    const StartupOutcome outcome = runSequence(QStringLiteral("1.4.3-beta"));
    QCOMPARE(
        outcome.errorMessage,
        std::optional<QString>(
            "نسخهٔ نصب‌شده خوانده نشد. دوباره تلاش کنید."));
    QVERIFY(!outcome.details.has_value());
}

void TestStartupSequence::maintenanceWinsWithoutLookingAtTheSession() {
    _fixture->serveConfig({{"minVersion", "v2.0.0"}, {"isUnderConstruction", true}});
    // A live token and a good profile are in place, so the missing login below results from
    // maintenance and not from a lack of session data.
    GateFixture::storeUser(GateFixture::token(3600));
    _fixture->serveProfile(200, fullProfile);
    const StartupOutcome outcome = runSequence();
    QVERIFY(outcome.isUnderConstruction);
    QVERIFY(outcome.versionCheck.has_value());
    // The version check still ran: 1.4.3 is below 2.0.0, and the outcome carries both facts.
    QVERIFY(outcome.versionCheck->updateRequired);
    QVERIFY(!outcome.isLoggedIn);
    QVERIFY(_fixture->requestsTo("/user/profile").isEmpty());
}

void TestStartupSequence::sessionIsCheckedEvenWhenAnUpdateIsRequired() {
    _fixture->serveConfig({{"minVersion", "v1.5.0"}, {"message", "نسخه جدید آمد"}});
    // Kept in a variable because the Authorization header must carry exactly this token.
    const QString token = GateFixture::token(3600);
    GateFixture::storeUser(token);
    _fixture->serveProfile(200, fullProfile);
    const StartupOutcome outcome = runSequence();
    QVERIFY(!outcome.errorMessage.has_value());
    QVERIFY(outcome.versionCheck->updateRequired);
    QCOMPARE(outcome.versionCheck->installedVersion, QStringLiteral("1.4.3"));
    QCOMPARE(outcome.versionCheck->requiredVersion, QStringLiteral("1.5.0"));
    QCOMPARE(outcome.versionCheck->message, std::optional<QString>("نسخه جدید آمد"));
    QVERIFY(outcome.isLoggedIn);
    const auto profileRequests = _fixture->requestsTo("/user/profile");
    // The count is checked before first(), which must not be called on an empty list.
    QCOMPARE(profileRequests.size(), 1);
    QCOMPARE(profileRequests.first().header("Authorization"), ("Bearer " + token).toLatin1());
}

void TestStartupSequence::noUsableStoredSession_data() {
    QTest::addColumn<bool>("store");
    QTest::addColumn<QString>("token");
    QTest::newRow("nobody stored") << false << "";
    // A user exists here, but a token of spaces only counts as no session, with the same result as
    // no user.
    QTest::newRow("blank token") << true << "   ";
}

void TestStartupSequence::noUsableStoredSession() {
    QFETCH(bool, store);
    QFETCH(QString, token);
    _fixture->serveConfig(Json::object());
    if (store)
        GateFixture::storeUser(token);
    // Starts from the expired state, so the false expected below must have been set by the run
    // itself.
    AuthSessionService::instance().expireSession();
    const StartupOutcome outcome = runSequence();
    QVERIFY(!outcome.errorMessage.has_value());
    QVERIFY(!outcome.isLoggedIn);
    // The empty configuration names no minimum, yet the version check is present and says that no
    // update is required.
    QVERIFY(!outcome.versionCheck->updateRequired);
    QCOMPARE(AuthSessionService::instance().sessionExpired(), false);
    QVERIFY(_fixture->requestsTo("/user/profile").isEmpty());
}

void TestStartupSequence::expiredTokenIsRemoved() {
    _fixture->serveConfig(Json::object());
    // The negative lifetime makes the token expired from the start. It is rejected without a
    // profile request, and the user is removed.
    GateFixture::storeUser(GateFixture::token(-60));
    const StartupOutcome outcome = runSequence();
    QVERIFY(!outcome.isLoggedIn);
    QVERIFY(!GateFixture::storedUser().has_value());
    // Unlike a blank token, an expired one leaves the session marked as expired.
    QCOMPARE(AuthSessionService::instance().sessionExpired(), true);
    QVERIFY(_fixture->requestsTo("/user/profile").isEmpty());
}

void TestStartupSequence::profileAnswers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("storedLastName");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("completion");
    QTest::addColumn<bool>("userKept");
    // The stored last name is empty but the answer has one, so no completion is needed: the
    // answer's names decide.
    QTest::newRow("profile complete") << 200 << fullProfile << "" << true << false << true;
    // The reverse case: the stored last name is filled, but the answer's is blank, so completion
    // is required.
    QTest::newRow("profile without last name")
        << 200 << QByteArray(R"({"isSuccess":true,"data":{"firstName":"سارا","lastName":" "}})")
        << "احمدی" << true << true << true;
    // A 403 brings no names and does not end the session, so the stored names decide about
    // completion.
    QTest::newRow("403 with stored names")
        << 403 << QByteArray() << "احمدی" << true << false << true;
    QTest::newRow("403 with a stored name missing")
        << 403 << QByteArray() << " " << true << true << true;
    // Only this row loses the user, although its stored names are complete.
    QTest::newRow("401 ends the session")
        << 401 << QByteArray() << "احمدی" << false << false << false;
}

void TestStartupSequence::profileAnswers() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, storedLastName);
    QFETCH(bool, loggedIn);
    QFETCH(bool, completion);
    QFETCH(bool, userKept);
    _fixture->serveConfig(Json::object());
    // The first name is always filled, so the stored last name is the only one that can be
    // missing.
    GateFixture::storeUser(GateFixture::token(3600), QStringLiteral("سارا"), storedLastName);
    _fixture->serveProfile(status, body);
    AuthSessionService::instance().expireSession();

    const StartupOutcome outcome = runSequence();
    QVERIFY(!outcome.errorMessage.has_value());
    QCOMPARE(outcome.isLoggedIn, loggedIn);
    QCOMPARE(outcome.requiresProfileCompletion, completion);
    QCOMPARE(GateFixture::storedUser().has_value(), userKept);
    // A session that goes on is marked live; one that a 401 ended stays expired.
    QCOMPARE(AuthSessionService::instance().sessionExpired(), !loggedIn);
}

void TestStartupSequence::profileFetchFailureKeepsTheUser() {
    _fixture->serveConfig(Json::object());
    GateFixture::storeUser(GateFixture::token(3600));
    // The body's message is blank, so the details below show a fixed text in its place.
    _fixture->serveProfile(500, R"({"message":"  "})");
    const StartupOutcome outcome = runSequence();
    QCOMPARE(outcome.errorMessage, std::optional<QString>("در حال حاضر امکان برقراری ارتباط با "
                                                          "سرویس‌ها وجود ندارد"));
    QCOMPARE(outcome.details, std::optional<QString>("Bad state: خطا در دریافت پروفایل"));
    // A server error says nothing about the token, so the user stays stored, unlike after a 401.
    QVERIFY(GateFixture::storedUser().has_value());
}

void TestStartupSequence::startMessageTravelsWithReadyOutcomes() {
    _fixture->serveConfig({{"messageOnStart", "به کلورا خوش آمدید"}});
    QCOMPARE(runSequence().startupMessage, std::optional<QString>("به کلورا خوش آمدید"));

    // Served on the same fixture, so the second run must pick up the new configuration.
    // Maintenance then suppresses the start message although one is configured.
    _fixture->serveConfig({{"messageOnStart", "پیام"}, {"isUnderConstruction", true}});
    QVERIFY(!runSequence().startupMessage.has_value());
}

QTEST_GUILESS_MAIN(TestStartupSequence)
#include "tst_startup_sequence.moc"
