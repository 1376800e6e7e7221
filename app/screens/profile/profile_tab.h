#pragma once

#include "kelvora_export.h"

#include "models/user/user_profile_model.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace kelvora {

enum class ThemeMode;
enum class ReminderSetting;
class StateView;

// The profile section of the signed-in shell: the profile as the server returns it with its
// edit dialog, the theme mode, the session reminders, the questions page, a support call and
// logging out. The profile is fetched when the tab is created, and again only on retry or after an
// edit.
class KELVORA_APP_EXPORT ProfileTab : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, unavailable, profile };

    explicit ProfileTab(QWidget *parent = nullptr);

    State state() const { return _state; }
    const std::optional<UserProfileModel> &profile() const { return _profile; }

    // Names trimmed; else the phone number; else "پروفایل کاربر".
    static QString _profileTitle(const UserProfileModel &profile);
    // The first character (a whole code point) of the title; "K" when there is none.
    static QString _profileInitial(const UserProfileModel &profile);

    // Texts and icon of a theme mode as the tab lists it.
    static QString themeModeName(ThemeMode mode);
    static QString themeModeDescription(ThemeMode mode);
    static QString themeModeIcon(ThemeMode mode);
    // Texts and icon of a session reminder choice as the tab lists it.
    static QString reminderSettingName(ReminderSetting setting);
    static QString reminderSettingDescription(ReminderSetting setting);
    static QString reminderSettingIcon(ReminderSetting setting);

Q_SIGNALS:
    void stateChanged(ProfileTab::State state);

private:
    QCoro::Task<> _loadProfile();
    void _setState(State state);
    void _showProfile(const UserProfileModel &profile);
    void _updateThemeRow();
    QCoro::Task<> _openEditProfile();
    QCoro::Task<> _showThemePicker(ThemeMode current);
    QCoro::Task<> _setThemeMode(ThemeMode mode);
    void _updateReminderRow();
    QCoro::Task<> _showReminderPicker();
    void _openFaq();
    void _callSupport();
    QCoro::Task<> _confirmLogout();
    QCoro::Task<> _logout();

    StateView *_states;
    QVBoxLayout *_profileLayout;
    QWidget *_profileBody = nullptr;
    QAbstractButton *_themeRow = nullptr;
    QAbstractButton *_reminderRow = nullptr;
    std::optional<UserProfileModel> _profile;
    State _state = State::loading;
    int _loadGeneration = 0; // the newest fetch wins
};

} // namespace kelvora
