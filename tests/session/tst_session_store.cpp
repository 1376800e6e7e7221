#include "models/user/user_info_model.h"
#include "services/StorageServices/preference_store.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "support/temp_stores.h"
#include "utils/api_errors.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QtTest>

using namespace kelvora;

namespace {

const QString userDataKey = QStringLiteral("user_data");

UserInfoModel sampleUser() {
    UserInfoModel user;
    user.token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJleHAiOjF9.c2VjcmV0LXNpZ25hdHVyZQ");
    user.firstName = QStringLiteral("مریم");
    user.lastName = QStringLiteral("احمدی");
    user.phoneNumber = QStringLiteral("09121234567");
    user.email = QStringLiteral("m@example.org");
    user.isDarkMode = true;
    return user;
}

} // namespace

class TestSessionStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void modelKeyOrderAndRoundTrip();
    void modelDefaultsWhenAbsent();
    void modelRejectsWrongKinds_data();
    void modelRejectsWrongKinds();

    void saveAndGetKeepsTokenOutOfFile();
    void saveReplacesEarlierUser();
    void unreadableRecordGivesNoneAndStays_data();
    void unreadableRecordGivesNoneAndStays();
    void noRecordGivesNone();
    void clearUserRemovesRecordAndToken();
    void themeModeWritesBothKeys_data();
    void themeModeWritesBothKeys();
    void darkModeRule_data();
    void darkModeRule();

    void unchangedValueLeavesFileAlone();
    void expireSessionNotifiesOnce();
};

void TestSessionStore::modelKeyOrderAndRoundTrip() {
    UserInfoModel user = sampleUser();
    Json json = user.toJson();
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    QCOMPARE(keys, (std::vector<std::string>{"token", "firstName", "lastName", "phoneNumber",
                                             "email", "isDarkMode"}));
    QVERIFY(json["isDarkMode"].is_boolean());
    QCOMPARE(UserInfoModel::fromJson(json), user);
    QCOMPARE(user.fullName(), QStringLiteral("مریم احمدی"));
    UserInfoModel blank;
    QCOMPARE(blank.fullName(), QStringLiteral(" "));
}

void TestSessionStore::modelDefaultsWhenAbsent() {
    UserInfoModel user = UserInfoModel::fromJson(Json::parse(
        R"({"token":"t","firstName":"a","lastName":"b","phoneNumber":"0912","email":null})"));
    QCOMPARE(user.token, QStringLiteral("t"));
    QCOMPARE(user.phoneNumber, QStringLiteral("0912"));
    QCOMPARE(user.email, QString());
    QCOMPARE(user.isDarkMode, false);
    QCOMPARE(UserInfoModel::fromJson(Json::object()), UserInfoModel());
}

void TestSessionStore::modelRejectsWrongKinds_data() {
    QTest::addColumn<QString>("json");
    QTest::newRow("number token") << R"({"token":12})";
    QTest::newRow("text isDarkMode") << R"({"isDarkMode":"true"})";
    QTest::newRow("number isDarkMode") << R"({"isDarkMode":1})";
    QTest::newRow("list firstName") << R"({"firstName":["a"]})";
    QTest::newRow("bool phoneNumber") << R"({"phoneNumber":false})";
    QTest::newRow("root is a list") << R"([])";
}

void TestSessionStore::modelRejectsWrongKinds() {
    QFETCH(QString, json);
    QVERIFY_THROWS_EXCEPTION(FormatError, UserInfoModel::fromJson(Json::parse(json.toStdString())));
}

void TestSessionStore::saveAndGetKeepsTokenOutOfFile() {
    TempStores stores;
    UserStorageService service;
    UserInfoModel user = sampleUser();
    QCoro::waitFor(service.saveUser(user));

    // Another instance reads the same store.
    std::optional<UserInfoModel> read = QCoro::waitFor(UserStorageService().getUser());
    QVERIFY(read);
    QCOMPARE(*read, user);

    // On disk the record carries an empty token; the token sits in the secret store.
    const QByteArray file = stores.preferenceFileText();
    QVERIFY(!file.isEmpty());
    QVERIFY(!file.contains("c2VjcmV0LXNpZ25hdHVyZQ"));
    QVERIFY(!file.contains("eyJhbGciOiJIUzI1NiJ9"));
    Json stored = Json::parse(PreferenceStore::instance().getString(userDataKey)->toStdString());
    QCOMPARE(stored["token"], Json(""));
    QCOMPARE(JsonRead::str(stored["firstName"]), user.firstName);
    QVERIFY(!stores.secrets().isEmpty());
}

void TestSessionStore::saveReplacesEarlierUser() {
    TempStores stores;
    UserStorageService service;
    QCoro::waitFor(service.saveUser(sampleUser()));
    UserInfoModel renamed = sampleUser();
    renamed.firstName = QStringLiteral("زهرا");
    renamed.token.clear();
    QCoro::waitFor(service.saveUser(renamed));
    std::optional<UserInfoModel> read = QCoro::waitFor(service.getUser());
    QVERIFY(read);
    // A user saved without a token must not pick up the earlier one.
    QCOMPARE(*read, renamed);
    QVERIFY(stores.secrets().isEmpty());
}

void TestSessionStore::unreadableRecordGivesNoneAndStays_data() {
    QTest::addColumn<QString>("record");
    QTest::newRow("not JSON") << QStringLiteral("not json {");
    QTest::newRow("empty text") << QString();
    QTest::newRow("root is a list") << QStringLiteral("[1,2]");
    QTest::newRow("root is text") << QStringLiteral("\"user\"");
    QTest::newRow("number token") << QStringLiteral(R"({"token":5,"firstName":"a"})");
    QTest::newRow("text isDarkMode") << QStringLiteral(R"({"firstName":"a","isDarkMode":"no"})");
}

void TestSessionStore::unreadableRecordGivesNoneAndStays() {
    QFETCH(QString, record);
    TempStores stores;
    stores.secrets().setValue(QStringLiteral("user_data.token"), QStringLiteral("kept"));
    PreferenceStore::instance().setString(userDataKey, record);
    QCOMPARE(QCoro::waitFor(UserStorageService().getUser()), std::nullopt);
    QCOMPARE(PreferenceStore::instance().getString(userDataKey), std::optional(record));
}

void TestSessionStore::noRecordGivesNone() {
    TempStores stores;
    // A token left behind in the secret store alone is no signed-in user.
    stores.secrets().setValue(QStringLiteral("user_data.token"), QStringLiteral("orphan"));
    QCOMPARE(QCoro::waitFor(UserStorageService().getUser()), std::nullopt);
}

void TestSessionStore::clearUserRemovesRecordAndToken() {
    TempStores stores;
    UserStorageService service;
    QCoro::waitFor(service.saveUser(sampleUser()));
    QCoro::waitFor(service.saveThemeMode(ThemeModeSetting::dark));
    QCoro::waitFor(service.clearUser());
    QVERIFY(!PreferenceStore::instance().contains(userDataKey));
    QVERIFY(stores.secrets().isEmpty());
    QCOMPARE(QCoro::waitFor(service.getUser()), std::nullopt);
    // The theme choice is not part of the user.
    QCOMPARE(QCoro::waitFor(service.getDarkMode()), true);
}

void TestSessionStore::themeModeWritesBothKeys_data() {
    QTest::addColumn<ThemeModeSetting>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dark");
    QTest::newRow("system") << ThemeModeSetting::system << "system" << false;
    QTest::newRow("light") << ThemeModeSetting::light << "light" << false;
    QTest::newRow("dark") << ThemeModeSetting::dark << "dark" << true;
}

void TestSessionStore::themeModeWritesBothKeys() {
    QFETCH(ThemeModeSetting, mode);
    QFETCH(QString, name);
    QFETCH(bool, dark);
    TempStores stores;
    UserStorageService service;
    // Start from the opposite flag so a missing write shows.
    PreferenceStore::instance().setBool(QStringLiteral("dark_mode"), !dark);
    QCoro::waitFor(service.saveThemeMode(mode));
    QCOMPARE(PreferenceStore::instance().getString(QStringLiteral("theme_mode")),
             std::optional(name));
    QCOMPARE(PreferenceStore::instance().getBool(QStringLiteral("dark_mode")), std::optional(dark));
    QCOMPARE(QCoro::waitFor(service.getDarkMode()), dark);
}

void TestSessionStore::darkModeRule_data() {
    QTest::addColumn<QString>("themeMode"); // empty: absent
    QTest::addColumn<int>("darkFlag");      // -1: absent
    QTest::addColumn<bool>("expected");
    QTest::newRow("nothing stored") << QString() << -1 << false;
    QTest::newRow("dark mode wins over flag") << "dark" << 0 << true;
    QTest::newRow("dark mode without flag") << "dark" << -1 << true;
    QTest::newRow("system falls back to flag") << "system" << 1 << true;
    QTest::newRow("light falls back to flag") << "light" << 1 << true;
    QTest::newRow("flag alone") << QString() << 1 << true;
    QTest::newRow("flag false") << "light" << 0 << false;
    QTest::newRow("unknown mode, no flag") << "sepia" << -1 << false;
}

void TestSessionStore::darkModeRule() {
    QFETCH(QString, themeMode);
    QFETCH(int, darkFlag);
    QFETCH(bool, expected);
    TempStores stores;
    if (!themeMode.isEmpty())
        PreferenceStore::instance().setString(QStringLiteral("theme_mode"), themeMode);
    if (darkFlag >= 0)
        PreferenceStore::instance().setBool(QStringLiteral("dark_mode"), darkFlag == 1);
    QCOMPARE(QCoro::waitFor(UserStorageService().getDarkMode()), expected);
}

void TestSessionStore::unchangedValueLeavesFileAlone() {
    TempStores stores;
    PreferenceStore &store = PreferenceStore::instance();
    store.setString(QStringLiteral("name"), QStringLiteral("a"));
    store.setBool(QStringLiteral("flag"), true);
    QVERIFY(QFile::exists(store.filePath()));
    // The file goes away behind the store's back: setting what it already holds writes
    // nothing (the start-up saves the same session again), anything else writes the file.
    QVERIFY(QFile::remove(store.filePath()));
    store.setString(QStringLiteral("name"), QStringLiteral("a"));
    store.setBool(QStringLiteral("flag"), true);
    store.remove(QStringLiteral("absent"));
    QVERIFY(!QFile::exists(store.filePath()));
    store.setBool(QStringLiteral("flag"), false);
    QVERIFY(QFile::exists(store.filePath()));
    QVERIFY(QFile::remove(store.filePath()));
    store.setString(QStringLiteral("name"), QStringLiteral("b"));
    QVERIFY(stores.preferenceFileText().contains("name=b"));
    QVERIFY(QFile::remove(store.filePath()));
    store.remove(QStringLiteral("name"));
    QVERIFY(QFile::exists(store.filePath()));
    QVERIFY(!stores.preferenceFileText().contains("name="));
}

void TestSessionStore::expireSessionNotifiesOnce() {
    AuthSessionService &session = AuthSessionService::instance();
    QCOMPARE(session.sessionExpired(), false);
    QSignalSpy spy(&session, &AuthSessionService::sessionExpiredChanged);
    session.reset(); // already false: no notice
    session.expireSession();
    session.expireSession();
    QCOMPARE(session.sessionExpired(), true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    session.reset();
    session.reset();
    QCOMPARE(session.sessionExpired(), false);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
}

QTEST_GUILESS_MAIN(TestSessionStore)
#include "tst_session_store.moc"
