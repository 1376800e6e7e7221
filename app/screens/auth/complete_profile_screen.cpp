#include "screens/auth/complete_profile_screen.h"

#include "configs/theme.h"
#include "screens/auth/login_screen.h"
#include "screens/home/home_screen.h"
#include "services/auth_session_service.h"
#include "utils/api_errors.h"
#include "utils/diagnostics.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/custom_snack_bar.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/navigator.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/responsive_page_width.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/shortcut_bindings.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

namespace {

constexpr int pageMaxWidth = 640;

QLabel *makeLabel(const QString &text, const QFont &font, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

QLineEdit *nameField(const QString &key, const QString &label, const QString &icon,
                     QWidget *parent) {
    auto *field = new QLineEdit(parent);
    field->setObjectName(key);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    field->setLayoutDirection(Qt::RightToLeft);
    field->setMinimumHeight(52);
    field->setFont(AppFonts::vazir(15));
    QAction *action = field->addAction(QIcon(), QLineEdit::LeadingPosition);
    const auto refresh = [action, icon] {
        action->setIcon(
            MaterialIcons::icon(icon, IconVariant::filled, CurrentTheme::get().colors.primary, 22));
    };
    refresh();
    QObject::connect(&CurrentTheme::instance(), &CurrentTheme::changed, action, refresh);
    return field;
}

// Paints `label` in a colour of the current theme, again after every theme change.
void followThemeColor(QLabel *label, QColor ColorScheme::*role) {
    // A style rule: the application's style sheet would override a palette on the widget.
    const auto refresh = [label, role] {
        const QColor color = CurrentTheme::get().colors.*role;
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexRgb)));
    };
    refresh();
    QObject::connect(&CurrentTheme::instance(), &CurrentTheme::changed, label, refresh);
}

QLabel *errorLabel(const QString &key, QWidget *parent) {
    auto *label = makeLabel(QString(), AppFonts::vazir(12), parent);
    label->setObjectName(key);
    followThemeColor(label, &ColorScheme::error);
    label->hide();
    return label;
}

// The field's label, always shown above it (a hint alone would vanish on focus).
QLabel *caption(const QString &text, QWidget *parent) {
    return makeLabel(text, AppFonts::vazir(13, 500), parent);
}

} // namespace

std::optional<QString> CompleteProfileScreen::_validatePersianName(const QString &text,
                                                                   const QString &label) {
    // Arabic-script letters, the six Persian letters and the plain space; nothing else (no
    // zero-width non-joiner, tatweel, diacritics, digits or Latin letters).
    static const QRegularExpression letters(QRegularExpression::anchoredPattern(
        QStringLiteral("[\\x{0621}-\\x{063A}\\x{0641}-\\x{064A}\\x{067E}\\x{0686}\\x{0698}"
                       "\\x{06A9}\\x{06AF}\\x{06CC} ]+")));
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return label + QStringLiteral(" را وارد کنید");
    if (QString(trimmed).remove(whiteSpace).size() < 3)
        return label + QStringLiteral(" باید حداقل ۳ حرف باشد");
    if (!letters.match(trimmed).hasMatch())
        return label + QStringLiteral(" فقط باید شامل حروف فارسی باشد");
    return std::nullopt;
}

CompleteProfileScreen::CompleteProfileScreen(QWidget *parent) : Page(nullptr, parent) {
    setObjectName(QStringLiteral("complete-profile-screen"));
    auto *outerWidget = new QWidget;
    auto *outer = new QVBoxLayout(outerWidget);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // No account chip or bell; no back control either, as the screen replaced its opener.
    auto *header = new CustomAppBar(QStringLiteral("تکمیل اطلاعات"), outerWidget);
    header->setObjectName(QStringLiteral("complete-profile-header"));
    outer->addWidget(header);

    auto *scroll = new QScrollArea(outerWidget);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(20, 16, 20, 24);
    auto *columnWidget = new QWidget(inner);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *icon = new QLabel(columnWidget);
    icon->setTextFormat(Qt::PlainText);
    const auto paintIcon = [icon] {
        icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("person_add"), IconVariant::filled,
                                              CurrentTheme::get().colors.primary, 52));
    };
    paintIcon();
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, icon, paintIcon);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *prompt = makeLabel(QStringLiteral("برای ادامه، اطلاعات خود را وارد کنید"),
                             AppFonts::vazir(18, 800), columnWidget);
    prompt->setAlignment(Qt::AlignCenter);
    column->addWidget(prompt);

    _profileProgress = new QProgressBar(columnWidget);
    _profileProgress->setObjectName(QStringLiteral("complete-profile-progress"));
    _profileProgress->setRange(0, 0);
    _profileProgress->setTextVisible(false);
    _profileProgress->setFixedHeight(4);
    column->addWidget(_profileProgress);

    column->addWidget(caption(firstNameLabel(), columnWidget));
    _firstName = nameField(QStringLiteral("complete-profile-first-name"), firstNameLabel(),
                           MaterialIcons::person, columnWidget);
    column->addWidget(_firstName);
    _firstNameError = errorLabel(QStringLiteral("complete-profile-first-name-error"), columnWidget);
    column->addWidget(_firstNameError);
    column->addWidget(caption(lastNameLabel(), columnWidget));
    _lastName = nameField(QStringLiteral("complete-profile-last-name"), lastNameLabel(),
                          QStringLiteral("badge"), columnWidget);
    column->addWidget(_lastName);
    _lastNameError = errorLabel(QStringLiteral("complete-profile-last-name-error"), columnWidget);
    column->addWidget(_lastNameError);

    auto *save = new PrimaryButton(QStringLiteral("ذخیره و ادامه"), MaterialIcons::arrowForward,
                                   columnWidget);
    save->setObjectName(QStringLiteral("complete-profile-save"));
    ShortcutBindings::bindButton(save);
    save->setOnPressed([this] { _save(); });
    for (QLineEdit *field : {_firstName, _lastName})
        connect(field, &QLineEdit::returnPressed, this, [this] { _save(); });
    _saveButton = save;
    column->addWidget(save);

    innerLayout->addWidget(columnWidget);
    innerLayout->addStretch(1);
    inner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *width = new ResponsivePageWidth(inner, pageMaxWidth);
    scroll->setWidget(width);
    outer->addWidget(scroll, 1);
    setContent(outerWidget);

    // A 401 here clears the stored session: without a token nothing on this page can succeed,
    // so it goes back to sign-in, once, like the signed-in shell does.
    connect(&AuthSessionService::instance(), &AuthSessionService::sessionExpiredChanged, this,
            [this](bool expired) {
                if (expired && !isFinished() && navigator())
                    navigator()->pushAndRemoveAll(new LoginScreen);
            });
    _loadExistingProfile();
}

QCoro::Task<> CompleteProfileScreen::_loadExistingProfile() {
    const ScreenGuard self(this);
    try {
        const std::optional<UserProfileModel> profile = co_await _userApi.getUserProfile();
        if (!self)
            co_return;
        // The fields stay editable meanwhile; a profile arriving later wins.
        if (profile) {
            _firstName->setText(profile->firstName);
            _lastName->setText(profile->lastName);
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qCDebug(lcApp) << "Profile loading failed: " << error.what();
    }
    _isLoadingProfile = false;
    _profileProgress->hide();
}

bool CompleteProfileScreen::_validate() {
    bool valid = true;
    const auto check = [&valid](QLineEdit *field, QLabel *error, const QString &label) {
        const std::optional<QString> message = _validatePersianName(field->text(), label);
        error->setText(message.value_or(QString()));
        error->setVisible(message.has_value());
        valid = valid && !message;
    };
    check(_firstName, _firstNameError, firstNameLabel());
    check(_lastName, _lastNameError, lastNameLabel());
    return valid;
}

void CompleteProfileScreen::_setSaving(bool saving) {
    _isSaving = saving;
    _saveButton->setLoading(saving);
}

QCoro::Task<> CompleteProfileScreen::_save() {
    if (_isSaving || !_validate())
        co_return;
    const ScreenGuard self(this);
    _setSaving(true);
    const QString first = _firstName->text().trimmed();
    const QString last = _lastName->text().trimmed();
    try {
        const bool updated = co_await _userApi.updateUserProfile(first, last);
        if (!updated)
            throw StateError(
                QStringLiteral("به‌روزرسانی پروفایل ناموفق بود"));
        // The stored names follow the server's even when the screen closed meanwhile, so the
        // screen's own members are not used past this point.
        const UserStorageService storage;
        std::optional<UserInfoModel> stored = co_await storage.getUser();
        if (stored) {
            UserInfoModel updated;
            updated.token = stored->token;
            updated.firstName = first;
            updated.lastName = last;
            updated.phoneNumber = stored->phoneNumber;
            updated.isDarkMode = co_await storage.getDarkMode();
            co_await storage.saveUser(updated);
        }
        if (!self || isFinished() || !navigator())
            co_return;
        // The shell becomes the only page: the back action cannot return here.
        navigator()->pushAndRemoveAll(new HomeScreen);
        co_return;
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qCDebug(lcApp) << "Profile update failed: " << error.what();
        CustomSnackBar::showFailure(
            this, error, QStringLiteral("ذخیره اطلاعات انجام نشد. لطفاً دوباره تلاش کنید."));
    }
    if (self)
        _setSaving(false);
}

} // namespace kelvora
