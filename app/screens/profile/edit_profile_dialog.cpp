/*
 * Lets the user change first and last name, sends them to the server and then updates the stored
 * user. Save and the Return key both lead to `_save`, which validates, locks the form through
 * `_setSaving`, awaits the requests and closes the dialog with true. A failure shows a toast and
 * unlocks the form, so the typed names remain for another try. `_saving` keeps a second save from
 * starting. The dialog can vanish during a request, so widgets are touched after an await only
 * when the `ScreenGuard` still holds.
 */
#include "screens/profile/edit_profile_dialog.h"

#include "configs/theme.h"
#include "screens/auth/complete_profile_screen.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/api/user_api_service.h"
#include "utils/diagnostics.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/custom_snack_bar.h"
#include "widgets/general/dialog_action_button.h"
#include "widgets/general/progress_spinner.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/shortcut_bindings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

namespace {

const QString saveLabel = QStringLiteral("ذخیره");
// Thrown by `_save` when the server answers without having saved; `fallbackMessage` goes along
// with the error to the failure toast.
const QString notSavedMessage =
    QStringLiteral("به‌روزرسانی پروفایل ناموفق بود");
const QString fallbackMessage = QStringLiteral("ویرایش پروفایل انجام نشد. لطفاً دوباره تلاش کنید.");
constexpr int spinnerSize = 18;

QLineEdit *nameField(const QString &objectName, const QString &text, QWidget *parent) {
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(objectName);
    field->setFont(AppFonts::vazir(14));
    field->setMinimumHeight(44);
    return field;
}

QLabel *fieldLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFonts::vazir(13, QFont::Medium));
    return label;
}

// Starts hidden, and a hidden widget takes no room in the layout, so the form grows only when
// `_validate` shows an error. Long messages wrap instead of widening the dialog.
QLabel *errorLabel(const QString &objectName, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(objectName);
    label->setFont(AppFonts::vazir(12));
    label->setWordWrap(true);
    label->hide();
    return label;
}

} // namespace

EditProfileDialog::EditProfileDialog(const UserProfileModel &profile, QWidget *parent)
    : Dialog(parent) {
    setObjectName(QStringLiteral("edit-profile-dialog"));
    setCornerRadius(cornerRadius);
    setTitle(QStringLiteral("ویرایش پروفایل"));
    setBarrierDismissible(false);

    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    _firstName = nameField(QStringLiteral("edit-profile-first-name"), profile.firstName, form);
    _lastName = nameField(QStringLiteral("edit-profile-last-name"), profile.lastName, form);
    _firstNameError = errorLabel(QStringLiteral("edit-profile-first-name-error"), form);
    _lastNameError = errorLabel(QStringLiteral("edit-profile-last-name-error"), form);
    layout->addWidget(fieldLabel(CompleteProfileScreen::firstNameLabel(), form));
    layout->addWidget(_firstName);
    layout->addWidget(_firstNameError);
    layout->addSpacing(8);
    layout->addWidget(fieldLabel(CompleteProfileScreen::lastNameLabel(), form));
    layout->addWidget(_lastName);
    layout->addWidget(_lastNameError);
    layout->addSpacing(16);

    // The actions live in the form: saving must not close the dialog on its own.
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    _cancelButton =
        new DialogActionButton(QStringLiteral("انصراف"), DialogActionButton::Kind::text, form);
    _cancelButton->setObjectName(QStringLiteral("edit-profile-cancel"));
    _saveButton = new DialogActionButton(saveLabel, DialogActionButton::Kind::filled, form);
    _saveButton->setObjectName(QStringLiteral("edit-profile-save"));
    ShortcutBindings::bindButton(_saveButton);
    // Fixes the width while the label is still there. `_setSaving` empties the text, and the
    // button could otherwise shrink around the spinner.
    _saveButton->setMinimumWidth(_saveButton->sizeHint().width());
    // A child of the button but in no layout, so `_setSaving` has to position it by hand.
    _saveSpinner = new ProgressSpinner(_saveButton);
    _saveSpinner->setDiameter(spinnerSize);
    _saveSpinner->setStrokeWidth(2);
    _saveSpinner->setColor(Qt::white);
    _saveSpinner->hide();
    actions->addWidget(_cancelButton);
    actions->addWidget(_saveButton);
    layout->addLayout(actions);
    setBody(form);

    connect(_cancelButton, &QAbstractButton::clicked, this, &EditProfileDialog::_cancel);
    connect(_saveButton, &QAbstractButton::clicked, this, [this] { _save(); });
    for (QLineEdit *field : {_firstName, _lastName})
        connect(field, &QLineEdit::returnPressed, this, [this] {
            // Return still fires in a read-only field, so the disabled button is what stops it
            // during a save.
            if (_saveButton->isEnabled())
                _save();
        });
    // `WindowText` is the role a label draws its text with. The function also runs once directly,
    // because the signal reports only later changes.
    auto applyTheme = [this] {
        for (QLabel *label : {_firstNameError, _lastNameError}) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, CurrentTheme::get().colors.error);
            label->setPalette(palette);
        }
    };
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, applyTheme);
    applyTheme();
}

// Drops the focus from a field inside the dialog first and leaves the closing to the next turn of
// the event loop. With `this` as the timer's context the callback is dropped if the dialog is
// destroyed before then, and `isFinished` covers one that was closed in the meantime.
void EditProfileDialog::_cancel() {
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // After the current frame, and only if still shown.
    QTimer::singleShot(0, this, [this] {
        if (!isFinished())
            close(false);
    });
}

// Checks both fields without stopping at the first error, so both messages appear together. With a
// bad first name and a good last name, the first label is shown, the second is emptied and hidden,
// and the result is false.
bool EditProfileDialog::_validate() {
    bool valid = true;
    const std::pair<QLineEdit *, QLabel *> fields[] = {{_firstName, _firstNameError},
                                                       {_lastName, _lastNameError}};
    // Runs parallel to `fields`: entry i names the field that is checked at i.
    const QString labels[] = {CompleteProfileScreen::firstNameLabel(),
                              CompleteProfileScreen::lastNameLabel()};
    for (int i = 0; i < 2; ++i) {
        const auto error =
            CompleteProfileScreen::_validatePersianName(fields[i].first->text(), labels[i]);
        fields[i].second->setText(error.value_or(QString()));
        fields[i].second->setVisible(error.has_value());
        valid = valid && !error;
    }
    return valid;
}

// Switches the whole form between editing and saving; every call with true needs a later one with
// false unless the dialog has closed.
void EditProfileDialog::_setSaving(bool saving) {
    _saving = saving;
    _cancelButton->setEnabled(!saving);
    _saveButton->setEnabled(!saving);
    _saveButton->setText(saving ? QString() : saveLabel);
    // Centred anew on each call because the button's size is known only after layout. A button of
    // 90 × 40 puts the 18 px spinner at (36, 11).
    _saveSpinner->move((_saveButton->width() - spinnerSize) / 2,
                       (_saveButton->height() - spinnerSize) / 2);
    _saveSpinner->setVisible(saving);
    _firstName->setReadOnly(saving);
    _lastName->setReadOnly(saving);
    // Escape must not drop a save that is on its way.
    setBackDismissible(!saving);
}

QCoro::Task<> EditProfileDialog::_save() {
    // An invalid form stops here, before anything is locked. `_saving` is tested first, so a
    // second call during a save does not touch the error labels.
    if (_saving || !_validate())
        co_return;
    const ScreenGuard self(this);
    _setSaving(true);
    // Copied before the first await: the storage part below needs the names even if the dialog and
    // its fields are gone by then.
    const QString firstName = _firstName->text().trimmed();
    const QString lastName = _lastName->text().trimmed();
    // Both services live in the coroutine's frame, so they outlast the dialog for as long as the
    // requests run.
    UserApiService userService;
    UserStorageService storage;
    try {
        const bool saved = co_await userService.updateUserProfile(firstName, lastName);
        // A plain refusal is turned into an exception so that it takes the same path as a failed
        // request.
        if (!saved)
            throw StateError(notSavedMessage);
        // The record is rebuilt from the stored token and phone number plus the new names. Without
        // a stored user nothing is written, and the dialog still closes with true.
        if (std::optional<UserInfoModel> stored = co_await storage.getUser()) {
            UserInfoModel user;
            user.token = stored->token;
            user.phoneNumber = stored->phoneNumber;
            user.firstName = firstName;
            user.lastName = lastName;
            user.email = QString();
            user.isDarkMode = co_await storage.getDarkMode();
            co_await storage.saveUser(user);
        }
        // Only the closing depends on the dialog; the storage update above runs to its end without
        // it.
        if (self)
            close(true);
    } catch (const std::exception &error) {
        qCDebug(lcApp) << "Profile update failed:" << errorText(error);
        if (self)
            CustomSnackBar::showFailure(this, error, fallbackMessage);
    }
    // Reached after success too. `isFinished` then keeps a closing dialog from being unlocked,
    // while a failed save gets its buttons and fields back.
    if (self && !isFinished())
        _setSaving(false);
}

} // namespace kelvora
