/*
 * Keeps the signed-in user and the theme choice across runs. A user is split over two stores: the
 * record goes as JSON text to the preference file, the token to the credential store. getUser
 * joins the halves again; saveUser and clearUser change both before they announce it. A reader
 * that runs while a token call is awaited can meet one half already changed.
 */
#include "services/StorageServices/user_storage_service.h"

#include "features/palette/palette_recent.h"
#include "platform/secret_store.h"
#include "services/StorageServices/preference_store.h"
#include "services/stored_user_notifier.h"
#include "utils/api_errors.h"
#include "utils/diagnostics.h"

namespace kelvora {

namespace {

const QString userDataKey = QStringLiteral("user_data");
const QString themeModeKey = QStringLiteral("theme_mode");
const QString darkModeKey = QStringLiteral("dark_mode");
// Name of the bearer token in the credential store.
const QString tokenSecretKey = QStringLiteral("user_data.token");

QString themeModeName(ThemeModeSetting mode) {
    switch (mode) {
    case ThemeModeSetting::light:
        return QStringLiteral("light");
    case ThemeModeSetting::dark:
        return QStringLiteral("dark");
    case ThemeModeSetting::system:
        break;
    }
    return QStringLiteral("system");
}

// The record without its token, or none when it cannot be read as a user.
std::optional<UserInfoModel> decodeRecord(const QString &text) {
    // A FormatError and valid JSON with another root, such as [] or 5, both end as none, so
    // getUser reports no user instead of failing.
    try {
        Json json = JsonRead::parse(text.toUtf8());
        if (!json.is_object())
            return std::nullopt;
        return UserInfoModel::fromJson(json);
    } catch (const FormatError &error) {
        qCDebug(lcApp) << "Stored user unreadable:" << error.toString();
        return std::nullopt;
    }
}

} // namespace

QCoro::Task<std::optional<UserInfoModel>> UserStorageService::getUser() const {
    std::optional<QString> record = PreferenceStore::instance().getString(userDataKey);
    if (!record)
        co_return std::nullopt;
    std::optional<UserInfoModel> user = decodeRecord(*record);
    if (!user)
        co_return std::nullopt;
    std::optional<QString> token = co_await SecretStore::instance().readSecret(tokenSecretKey);
    // A missing secret does not drop the user: the record is returned with whatever token fromJson
    // left in it.
    if (token)
        user->token = *token;
    co_return user;
}

QCoro::Task<> UserStorageService::saveUser(UserInfoModel user) const {
    if (user.token.isEmpty())
        co_await SecretStore::instance().removeSecret(tokenSecretKey);
    else
        co_await SecretStore::instance().writeSecret(tokenSecretKey, user.token);
    // The preference file is plain text on disk: the token never goes there.
    user.token.clear();
    PreferenceStore::instance().setString(userDataKey, JsonRead::dump(user.toJson()));
    StoredUserNotifier::instance().notifyChanged();
}

QCoro::Task<> UserStorageService::clearUser() const {
    // Removed before the await: from here on getUser returns none, even while the token still
    // waits to be deleted.
    PreferenceStore::instance().remove(userDataKey);
    // The palette's recent choices name this user's cases: they go with the user.
    PreferenceStore::instance().remove(PaletteRecent::storeKey);
    co_await SecretStore::instance().removeSecret(tokenSecretKey);
    StoredUserNotifier::instance().notifyChanged();
}

QCoro::Task<bool> UserStorageService::getDarkMode() const {
    PreferenceStore &store = PreferenceStore::instance();
    // A saved "dark" decides alone; for another or a missing mode the flag does, so "system" with
    // dark_mode true gives true.
    if (store.getString(themeModeKey) == QStringLiteral("dark"))
        co_return true;
    co_return store.getBool(darkModeKey).value_or(false);
}

QCoro::Task<> UserStorageService::saveThemeMode(ThemeModeSetting mode) const {
    PreferenceStore &store = PreferenceStore::instance();
    store.setString(themeModeKey, themeModeName(mode));
    // Without this, going from dark to light would leave dark_mode true, and getDarkMode would
    // still answer true.
    store.setBool(darkModeKey, mode == ThemeModeSetting::dark);
    // With nothing awaited, this statement is what makes the function a coroutine.
    co_return;
}

} // namespace kelvora
