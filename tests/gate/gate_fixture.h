/*
 * Scripts a local HTTP server for tests of the startup checks. Constructing the fixture points
 * both configuration environment variables at that server and clears the shared configuration and
 * session objects, so a test begins without state from the one before. A test then sets the
 * configuration and profile answers, stores a user if it needs one, and runs the code under test;
 * afterwards it can read back the recorded requests. Answers have to be in place before the code
 * that asks for them runs, and `started` has to be checked by the test, because the constructor
 * only records it.
 */
#pragma once

#include "features/remote/remote_app_config.h"
#include "features/remote/version_check_service.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"

#include <QDateTime>
#include <QtTest>
#include <memory>

using namespace kelvora;

// A loopback server that serves the configuration document at /config.json (primary source)
// and /config2.json (fallback) and the REST API at its root; fresh stores per test.
class GateFixture {
public:
    GateFixture() {
        _stores = std::make_unique<TempStores>();
        server = std::make_unique<ScriptableServer>();
        started = server->start();
        // The URLs are built from the server after start(). The variables belong to the whole
        // process, so the next fixture overwrites them with its own server's addresses.
        qputenv("KELVORA_REMOTE_CONFIG_URL", server->url("/config.json").toString().toUtf8());
        qputenv("KELVORA_REMOTE_CONFIG_URL2", server->url("/config2.json").toString().toUtf8());
        // These two objects outlive a fixture; without the resets a base URL or an expired session
        // would carry over into the next test.
        RemoteAppConfig::instance().resetForTesting();
        AuthSessionService::instance().reset();
    }

    // Both sources answer with `document` (a JSON object text without the base URL, which
    // is added pointing at this server).
    void serveConfig(Json document) {
        // The parameter is a copy, so the caller's document stays as it was. An empty object {} is
        // served with this single member.
        document["baseUrlProduction"] = server->baseUrl().toStdString();
        const QByteArray body = QByteArray::fromStdString(document.dump());
        for (const QString &path :
             {QStringLiteral("/config.json"), QStringLiteral("/config2.json")})
            server->on(path, [body](const RecordedRequest &) {
                return ScriptedResponse{200, body};
            });
    }
    // Both sources answer 503 with an empty body, so the fallback cannot rescue the load.
    void failConfig() {
        for (const QString &path :
             {QStringLiteral("/config.json"), QStringLiteral("/config2.json")})
            server->on(path, [](const RecordedRequest &) { return ScriptedResponse{503, {}}; });
    }
    void serveProfile(int status, const QByteArray &body) {
        // Status and body are captured by value because the handler runs after this call has
        // returned.
        server->on(QStringLiteral("/user/profile"), [status, body](const RecordedRequest &) {
            return ScriptedResponse{status, body};
        });
    }

    // Keeps the server's recorded order, so a caller can take first() and last() as the earliest
    // and latest attempt on that path.
    QList<RecordedRequest> requestsTo(const QString &path) const {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : server->requests())
            if (request.path == path)
                found.append(request);
        return found;
    }

    // A bearer token whose "exp" is `secondsFromNow` away.
    static QString token(qint64 secondsFromNow) {
        const auto part = [](const QByteArray &json) {
            return json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        };
        // A negative argument gives a token that has already expired; 3600 gives one that is valid
        // for an hour.
        const qint64 exp = QDateTime::currentSecsSinceEpoch() + secondsFromNow;
        // Header, payload and signature are joined by dots as in a JWT, but the last part is fixed
        // text rather than a computed signature.
        return QString::fromLatin1(part(R"({"alg":"HS256"})") + '.' +
                                   part(QByteArray(R"({"exp":)") + QByteArray::number(exp) + '}') +
                                   ".signature");
    }

    static void storeUser(const QString &token, const QString &firstName = "سارا",
                          const QString &lastName = "احمدی") {
        UserInfoModel user;
        user.token = token;
        user.firstName = firstName;
        user.lastName = lastName;
        user.phoneNumber = QStringLiteral("09120000000");
        awaitTask(UserStorageService().saveUser(user));
    }
    static std::optional<UserInfoModel> storedUser() {
        return awaitTask(UserStorageService().getUser());
    }

    // An installed-version source answering with fixed texts.
    static VersionCheckService versionCheck(const QString &version = "1.4.3",
                                            const QString &build = "24") {
        // The texts are passed on unchecked, so a test can hand in a malformed version such as
        // "1.4.3-beta" to reach the unreadable-version path.
        return VersionCheckService([version, build]() -> QCoro::Task<InstalledPackageInfo> {
            co_return InstalledPackageInfo{version, build};
        });
    }

    std::unique_ptr<ScriptableServer> server;
    bool started = false;

private:
    std::unique_ptr<TempStores> _stores;
};
