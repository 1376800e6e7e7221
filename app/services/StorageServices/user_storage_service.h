#pragma once

#include "kelvora_export.h"

#include "models/user/user_info_model.h"

#include <QCoroTask>
#include <optional>

namespace kelvora {

enum class ThemeModeSetting { system, light, dark };

// The stored signed-in user, the theme choice and its dark-mode flag. Stateless: every
// instance reads and writes the same preference store. The bearer token itself is kept in
// the operating system's credential store, never in the preference file.
class KELVORA_CORE_EXPORT UserStorageService {
public:
    // The stored user, or none when nothing is stored or the record cannot be read (the
    // unreadable record is left in place).
    QCoro::Task<std::optional<UserInfoModel>> getUser() const;
    QCoro::Task<> saveUser(UserInfoModel user) const;
    QCoro::Task<> clearUser() const;
    QCoro::Task<bool> getDarkMode() const;
    QCoro::Task<> saveThemeMode(ThemeModeSetting mode) const;
};

} // namespace kelvora
