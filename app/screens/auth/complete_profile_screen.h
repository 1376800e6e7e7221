#pragma once

#include "kelvora_export.h"

#include "services/StorageServices/user_storage_service.h"
#include "services/api/user_api_service.h"
#include "widgets/general/page.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace kelvora {

class PrimaryButton;

// Asks a signed-in user without a first or last name for both, in Persian letters, saves them
// on the server and in the stored user, and then makes the signed-in shell the only page.
class KELVORA_APP_EXPORT CompleteProfileScreen : public Page {
    Q_OBJECT
public:
    explicit CompleteProfileScreen(QWidget *parent = nullptr);

    bool isSaving() const { return _isSaving; }
    bool isLoadingProfile() const { return _isLoadingProfile; }

    // The name rule shared with the profile editor: an error text for the field, or none
    // when `text` is a valid name. `label` is the field's label ("نام", "نام خانوادگی").
    static std::optional<QString> _validatePersianName(const QString &text, const QString &label);

    static QString firstNameLabel() { return QStringLiteral("نام"); }
    static QString lastNameLabel() { return QStringLiteral("نام خانوادگی"); }

private:
    QCoro::Task<> _loadExistingProfile();
    QCoro::Task<> _save();
    bool _validate();
    void _setSaving(bool saving);

    UserApiService _userApi;
    UserStorageService _userStorage;

    QLineEdit *_firstName = nullptr;
    QLineEdit *_lastName = nullptr;
    QLabel *_firstNameError = nullptr;
    QLabel *_lastNameError = nullptr;
    QProgressBar *_profileProgress = nullptr;
    PrimaryButton *_saveButton = nullptr;
    bool _isSaving = false;
    bool _isLoadingProfile = true;
};

} // namespace kelvora
