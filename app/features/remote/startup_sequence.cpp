/*
 * Runs the start-up steps in a fixed order: load the configuration, compare versions, stop for
 * maintenance, then check the stored session. Failures of the configuration or the profile request
 * come back as outcomes with an error message, whereas giving up leaves run() as an Abandoned
 * exception. The steps share the RemoteAppConfig and AuthSessionService singletons.
 */
#include "features/remote/startup_sequence.h"

#include "features/remote/remote_app_config.h"
#include "services/api/user_api_service.h"
#include "services/auth_session_service.h"
#include "utils/api_errors.h"
#include "utils/auth_token_utils.h"
#include "utils/diagnostics.h"

namespace kelvora {

namespace {

bool isBlank(const QString &text) {
    return text.trimmed().isEmpty();
}

} // namespace

StartupSequence::StartupSequence(VersionCheckService versionCheck, std::function<bool()> wanted)
    : _versionCheck(std::move(versionCheck)), _wanted(std::move(wanted)) {}

// Called after an await, because the owner may have gone while the sequence was suspended. Without
// a predicate the sequence is never abandoned.
void StartupSequence::_carryOn() const {
    if (_wanted && !_wanted())
        throw Abandoned();
}

QCoro::Task<VersionCheckResult> StartupSequence::_loadVersionCheckResult() {
    RemoteAppConfig &config = RemoteAppConfig::instance();
    const bool loaded = co_await config.load(_wanted);
    _carryOn();
    if (!loaded)
        throw StateError(config.lastError.value_or(connectionFailedMessage()));
    // This build is published through a store that gates on "minVersion".
    VersionCheckResult result = co_await _versionCheck.check(config.minVersion, config.message);
    _carryOn();
    co_return result;
}

QCoro::Task<StartupOutcome> StartupSequence::run() {
    RemoteAppConfig &config = RemoteAppConfig::instance();
    std::optional<VersionCheckResult> versionCheck;
    std::optional<StartupOutcome> failure;
    try {
        versionCheck = co_await _loadVersionCheckResult();
    } catch (const Abandoned &) {
        // Caught ahead of the general handler, so that giving up is not reported as a failed
        // configuration.
        throw;
    } catch (const InstalledVersionUnavailable &) {
        failure = StartupOutcome::remoteConfigFailed(installedVersionUnreadableMessage());
    } catch (const std::exception &error) {
        qCDebug(lcApp).noquote() << "Startup configuration failed: " + errorText(error);
        // The configuration's own details are preferred; the text of the exception is used only
        // when there are none.
        failure = StartupOutcome::remoteConfigFailed(
            servicesUnavailableMessage(), config.lastErrorDetails.value_or(errorText(error)));
    }
    // Past this point versionCheck holds a value, which the dereferences below rely on.
    if (failure)
        co_return *failure;

    // Maintenance stops everything, before the session is looked at.
    if (config.isUnderConstruction)
        co_return StartupOutcome::underConstruction(*versionCheck);

    // The session is checked even when the update screen will block the user.
    StartupOutcome outcome = co_await _checkSession(*versionCheck);
    co_return outcome;
}

QCoro::Task<StartupOutcome> StartupSequence::_checkSession(VersionCheckResult versionCheck) {
    AuthSessionService &session = AuthSessionService::instance();
    const std::optional<UserInfoModel> user = co_await _storage.getUser();
    _carryOn();
    // A stored user with a blank token counts as signed out, and no request is sent.
    if (!user || isBlank(user->token)) {
        session.reset();
        co_return StartupOutcome::ready(versionCheck, false);
    }
    if (AuthTokenUtils::isExpired(user->token)) {
        // The stored user is removed before the session is expired, so the old token is already
        // gone from storage by then.
        co_await _storage.clearUser();
        _carryOn();
        session.expireSession();
        co_return StartupOutcome::ready(versionCheck, false);
    }

    UserApiService users;
    std::optional<UserProfileModel> profile;
    std::optional<QString> fetchError;
    try {
        profile = co_await users.getUserProfile(user->token);
    } catch (const std::exception &error) {
        fetchError = errorText(error);
    }
    // Stands outside the try block, so it runs whether the request succeeded or threw, and its
    // exception cannot be mistaken for a fetch error.
    _carryOn();
    if (fetchError) {
        // The stored user stays: the next attempt may reach the server.
        qCDebug(lcApp).noquote() << "Startup profile check failed: " + *fetchError;
        co_return StartupOutcome::remoteConfigFailed(servicesUnavailableMessage(), *fetchError);
    }

    if (!profile) {
        // 401 or 403. A 401 has already removed the stored user; a 403 keeps it, and the
        // stored names decide.
        const std::optional<UserInfoModel> stillStored = co_await _storage.getUser();
        _carryOn();
        if (!stillStored || isBlank(stillStored->token))
            co_return StartupOutcome::ready(versionCheck, false);
        session.reset();
        co_return StartupOutcome::ready(
            versionCheck, true, isBlank(stillStored->firstName) || isBlank(stillStored->lastName));
    }

    session.reset();
    // The fetched names decide here, not the stored ones. One blank name is enough: "Sara" with a
    // last name of " " asks for completion.
    co_return StartupOutcome::ready(versionCheck, true,
                                    isBlank(profile->firstName) || isBlank(profile->lastName));
}

} // namespace kelvora
