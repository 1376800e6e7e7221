#pragma once

#include "kelvora_export.h"

#include "models/user/user_profile_model.h"
#include "widgets/general/dialog.h"

#include <QCoroTask>

class QLabel;
class QLineEdit;

namespace kelvora {

class DialogActionButton;
class ProgressSpinner;

// Edits the first and last name. Closes with true once the server has saved them (and the
// stored user carries them), with false when cancelled; failures stay inside as toasts.
class KELVORA_APP_EXPORT EditProfileDialog : public Dialog {
    Q_OBJECT
public:
    explicit EditProfileDialog(const UserProfileModel &profile, QWidget *parent = nullptr);

    QLineEdit *firstNameField() const { return _firstName; }
    QLineEdit *lastNameField() const { return _lastName; }
    QLabel *firstNameError() const { return _firstNameError; }
    QLabel *lastNameError() const { return _lastNameError; }
    DialogActionButton *saveButton() const { return _saveButton; }
    DialogActionButton *cancelButton() const { return _cancelButton; }
    bool isSaving() const { return _saving; }

    static constexpr qreal cornerRadius = 20;

private:
    QCoro::Task<> _save();
    void _cancel();
    bool _validate();
    void _setSaving(bool saving);

    QLineEdit *_firstName;
    QLineEdit *_lastName;
    QLabel *_firstNameError;
    QLabel *_lastNameError;
    DialogActionButton *_cancelButton;
    DialogActionButton *_saveButton;
    ProgressSpinner *_saveSpinner;
    bool _saving = false;
};

} // namespace kelvora
