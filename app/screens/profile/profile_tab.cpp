/*
 * Shows the user's profile with the settings and actions around it. `_loadProfile` fetches the
 * profile and either shows the unavailable page or has `_showProfile` rebuild the whole content.
 * Editing, theme, reminder and logout actions are coroutines that await a dialog or sheet, check
 * that the tab still exists and only then act on the answer. The theme and reminder rows take
 * their content from their services through `_updateThemeRow` and `_updateReminderRow`, which run
 * when a row is built, when a service signals a change and after a picker is used.
 */
#include "screens/profile/profile_tab.h"

#include "configs/theme.h"
#include "features/remote/remote_app_config.h"
#include "platform/url_launcher.h"
#include "screens/auth/login_screen.h"
#include "screens/faq/faq_screen.h"
#include "screens/profile/choice_picker_sheet.h"
#include "screens/profile/edit_profile_dialog.h"
#include "screens/profile/profile_widgets.h"
#include "screens/profile/theme_picker_sheet.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/api/user_api_service.h"
#include "services/app_theme_service.h"
#include "services/auth_session_service.h"
#include "services/reminder_setting_service.h"
#include "utils/diagnostics.h"
#include "utils/readable_color.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/confirm_dialog.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/custom_snack_bar.h"
#include "widgets/general/eliding_label.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/navigator.h"
#include "widgets/general/progress_spinner.h"
#include "widgets/general/responsive_page_width.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/state_view.h"
#include "widgets/general/themed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

using ProfileWidgets::ActionTile;

namespace {

constexpr int contentMaxWidth = 800;
constexpr int sidePadding = 16;
constexpr int initialTileSize = 64;

QColor errorRole(const ColorScheme &colors) {
    // The light error colour is a little pale as text on the tinted cards.
    return colors.dark ? colors.error
                       : ReadableColor::on(colors.error, colors.surfaceContainerHighest);
}
// A function of the scheme rather than a fixed colour, like `errorRole`, so the tile it is given
// to can apply it to the scheme in use.
QColor mutedRole(const ColorScheme &colors) {
    return colors.onSurfaceVariant;
}

// The initial of the profile in a 64 × 64 tinted tile.
class InitialTile : public QWidget {
public:
    InitialTile(QString initial, QWidget *parent = nullptr)
        : QWidget(parent), _initial(std::move(initial)) {
        setObjectName(QStringLiteral("profile-initial"));
        setAccessibleName(_initial);
        setFixedSize(initialTileSize, initialTileSize);
    }
    QString initial() const { return _initial; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Read at each paint, so the next repaint after a theme change uses the new colours
        // without any stored state.
        const ColorScheme &colors = CurrentTheme::get().colors;
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primaryContainer);
        painter.drawRoundedRect(QRectF(rect()), 18, 18);
        painter.setPen(colors.primary);
        painter.setFont(AppFonts::vazir(22, QFont::ExtraBold));
        painter.drawText(rect(), Qt::AlignCenter, _initial);
    }

private:
    QString _initial;
};

// Maps the running theme mode to the value that is stored. `system` leaves the switch and shares
// the final return, which also catches a value outside the enum.
ThemeModeSetting storedSetting(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light:
        return ThemeModeSetting::light;
    case ThemeMode::dark:
        return ThemeModeSetting::dark;
    case ThemeMode::system:
        break;
    }
    return ThemeModeSetting::system;
}

} // namespace

ProfileTab::ProfileTab(QWidget *parent)
    : QWidget(parent), _states(new StateView), _profileLayout(nullptr) {
    setObjectName(QStringLiteral("profile-tab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *appBar = new CustomAppBar(QStringLiteral("پروفایل"));
    appBar->setShowAccount(true);
    appBar->setShowNotifications(true);
    column->addWidget(appBar);

    // Order of the stack follows State.
    _states->addLoading(QStringLiteral("profile-loading"));
    _states->addMessage(QStringLiteral("profile-unavailable"),
                        {.text = QStringLiteral("پروفایل در دسترس نیست"),
                         .wrap = false,
                         .actionText = QStringLiteral("تلاش مجدد"),
                         .actionKey = QStringLiteral("profile-retry"),
                         .onAction = [this] { _loadProfile(); },
                         .flatAction = true,
                         .margins = std::nullopt,
                         .spacing = -1});

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("profile-content"));
    // Lets the body follow the viewport's width. With the horizontal scroll bar off, content that
    // kept its own width could be cut off with no way to reach it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *scrollBody = new QWidget;
    scrollBody->setAutoFillBackground(false);
    // Kept as a member because `_showProfile` empties and refills this layout after each
    // successful load.
    _profileLayout = new QVBoxLayout(scrollBody);
    _profileLayout->setContentsMargins(sidePadding, 8, sidePadding, 24);
    scroll->setWidget(scrollBody);
    _states->addWidget(scroll);

    column->addWidget(new ResponsivePageWidth(_states, contentMaxWidth, true), 1);

    // Either signal may arrive before a profile has been shown; the update methods return when
    // there is no row.
    connect(&AppThemeService::instance(), &AppThemeService::themeModeChanged, this,
            &ProfileTab::_updateThemeRow);
    connect(&ReminderSettingService::instance(), &ReminderSettingService::settingChanged, this,
            &ProfileTab::_updateReminderRow);
    // The returned task is dropped and the coroutine carries on by itself. Its first part runs
    // right here, so the loading page is set before the constructor returns.
    _loadProfile();
}

// Falls back from name to phone number to a general title. Trimming removes the joining space when
// one part is missing: an empty first name and "X" give " X", then "X".
QString ProfileTab::_profileTitle(const UserProfileModel &profile) {
    const QString name = (profile.firstName + u' ' + profile.lastName).trimmed();
    if (!name.isEmpty())
        return name;
    if (!profile.phoneNumber.isEmpty())
        return profile.phoneNumber;
    return QStringLiteral("پروفایل کاربر");
}

QString ProfileTab::_profileInitial(const UserProfileModel &profile) {
    const QString title = _profileTitle(profile).trimmed();
    // Possible only when the name is blank and the phone number consists of whitespace:
    // `_profileTitle` returns it as it is, and the trim empties it.
    if (title.isEmpty())
        return QStringLiteral("K");
    // A whole code point: a character outside the basic plane is two UTF-16 units.
    const qsizetype length = title.at(0).isHighSurrogate() && title.size() > 1 ? 2 : 1;
    // "Ali" gives "A", one unit. A title starting with U+1F600 gives two units, since half of a
    // surrogate pair cannot be drawn.
    return title.left(length);
}

// Name, description and icon for a mode come from three parallel functions. A new mode needs a
// case in each of them, or it is presented as `system`.
QString ProfileTab::themeModeName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("روشن");
    case ThemeMode::dark:
        return QStringLiteral("تیره");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("سیستم");
}

QString ProfileTab::themeModeDescription(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("نمای روشن و ساده");
    case ThemeMode::dark:
        return QStringLiteral("نمای تیره و کم‌نور");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("همگام با تنظیمات دستگاه");
}

QString ProfileTab::themeModeIcon(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light:
        return MaterialIcons::lightMode;
    case ThemeMode::dark:
        return MaterialIcons::darkMode;
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("phone_android");
}

// The stack index is the enum value: loading 0, unavailable 1 and the scroll area 2, in the order
// the constructor adds them. Receivers of the signal find the page already switched.
void ProfileTab::_setState(State state) {
    _state = state;
    _states->setCurrentIndex(int(state));
    Q_EMIT stateChanged(state);
}

// Runs at construction, on retry and after a successful edit, so two loads can overlap. Only the
// newest may change the tab.
QCoro::Task<> ProfileTab::_loadProfile() {
    const ScreenGuard self(this);
    // If load 1 is still waiting when an edit starts load 2, the counter is 2 and load 1 ends
    // without effect, whichever answer arrives first.
    const int generation = ++_loadGeneration;
    _setState(State::loading);
    UserApiService service;
    // Stays empty when the request throws, so a failure needs no handling of its own and ends in
    // the unavailable state below.
    std::optional<UserProfileModel> profile;
    try {
        profile = co_await service.getUserProfile();
    } catch (const std::exception &error) {
        qCDebug(lcApp) << "Profile loading failed:" << errorText(error);
    }
    // Must precede any use of a member: the tab may be gone after the await, and the guard is
    // tested before the counter is read.
    if (!self || generation != _loadGeneration)
        co_return;
    // Stored even when empty, so after a failed load `_openEditProfile` has nothing to edit and
    // returns.
    _profile = profile;
    if (!profile) {
        _setState(State::unavailable);
        co_return;
    }
    _showProfile(*profile);
    _setState(State::profile);
}

// Throws away the previous content and builds it anew from the profile. The widgets get no parent
// here; adding them to a layout or a card is what places them in the tab.
void ProfileTab::_showProfile(const UserProfileModel &profile) {
    // `takeAt` hands the item over, so both it and its widget are deleted here. Spacings and
    // stretches have no widget, and deleting null does nothing. A layout nested directly in
    // `_profileLayout` would need clearing of its own; so far its entries are widgets and spacers.
    while (QLayoutItem *item = _profileLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old rows were deleted with their groups. They are cleared at once so that the update
    // methods cannot reach them before the new rows exist.
    _themeRow = nullptr;
    _reminderRow = nullptr;

    // The profile card: initial, title, phone number, edit; then logging out.
    auto *cardBody = new QWidget;
    auto *cardColumn = new QVBoxLayout(cardBody);
    cardColumn->setContentsMargins(16, 16, 16, 6);
    cardColumn->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(new InitialTile(_profileInitial(profile)));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new ElidingLabel(_profileTitle(profile));
    title->setFont(AppFonts::vazir(20, QFont::Black));
    // The whole name stays the tooltip, cut or not.
    title->setToolTip(title->text());
    title->setFixedHeight(QFontMetrics(title->font()).height() + 4);
    // `Ignored` makes the layout disregard the text's width, so a long name is cut with an
    // ellipsis instead of widening the card.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    Themed::setTextColor(title, &ColorScheme::onSurface);
    title->setObjectName(QStringLiteral("profile-title"));
    texts->addStretch(1);
    texts->addWidget(title);
    const bool hasPhone = !profile.phoneNumber.isEmpty();
    // Without a number the line holds a general text, which keeps the page's own direction; only a
    // real number is treated as left to right below.
    auto *phone = new QLabel(hasPhone ? profile.phoneNumber : QStringLiteral("اطلاعات حساب شما"));
    phone->setTextFormat(Qt::PlainText);
    phone->setObjectName(QStringLiteral("profile-phone"));
    phone->setFont(AppFonts::vazir(13));
    // A palette role follows theme changes by itself, unlike the edit icon below, which is drawn
    // in a fixed colour.
    phone->setForegroundRole(QPalette::PlaceholderText);
    if (hasPhone) {
        // Digits read left to right even in a right-to-left page.
        phone->setLayoutDirection(Qt::LeftToRight);
        // U+202A opens a left-to-right embedding and U+202C closes it, so the digits and a leading
        // plus keep their order.
        phone->setText(QChar(0x202A) + profile.phoneNumber + QChar(0x202C));
        // The label now runs left to right, which would put the number on the left. The absolute
        // alignment holds it at the right edge.
        phone->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    }
    texts->addWidget(phone);
    texts->addStretch(1);
    header->addLayout(texts, 1);
    auto *edit = new QToolButton;
    edit->setObjectName(QStringLiteral("profile-edit"));
    edit->setToolTip(QStringLiteral("ویرایش پروفایل"));
    edit->setAccessibleName(QStringLiteral("ویرایش پروفایل"));
    edit->setAutoRaise(true);
    edit->setCursor(Qt::PointingHandCursor);
    edit->setIconSize(QSize(22, 22));
    edit->setIcon(MaterialIcons::icon(MaterialIcons::edit, IconVariant::outlined,
                                      CurrentTheme::get().colors.primary, 22));
    // The colour is part of the rendered icon, so a theme change needs a new one. With the button
    // as context, the connection ends when `_showProfile` deletes the button.
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, edit, [edit] {
        edit->setIcon(MaterialIcons::icon(MaterialIcons::edit, IconVariant::outlined,
                                          CurrentTheme::get().colors.primary, 22));
    });
    connect(edit, &QToolButton::clicked, this, [this] { _openEditProfile(); });
    header->addWidget(edit, 0, Qt::AlignVCenter);
    cardColumn->addLayout(header);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setForegroundRole(QPalette::Mid);
    cardColumn->addWidget(divider);
    auto *logout = new ActionTile(MaterialIcons::logout, QStringLiteral("خروج از حساب"),
                                  QStringLiteral("خروج از حساب کاربری در این دستگاه"));
    logout->setObjectName(QStringLiteral("profile-logout"));
    // The role function is passed, not its result, because the fitting error colour differs
    // between light and dark schemes.
    logout->setIconColor(errorRole);
    logout->setTitleColor(errorRole);
    logout->setTrailingIcon(MaterialIcons::chevronRight, errorRole);
    connect(logout, &QAbstractButton::clicked, this, [this] { _confirmLogout(); });
    cardColumn->addWidget(logout);
    _profileLayout->addWidget(ProfileWidgets::card(cardBody, 24));
    _profileLayout->addSpacing(12);

    // Display settings.
    _profileLayout->addWidget(ProfileWidgets::sectionTitle(
        QStringLiteral("تنظیمات نمایش"), QStringLiteral("display_settings"),
        QStringLiteral("حالت نمایش برنامه را مطابق سلیقه خود انتخاب کنید")));
    // Icon and subtitle start empty; `_updateThemeRow` fills them in, so their texts are chosen in
    // one place.
    auto *themeRow = new ActionTile(QString(), QStringLiteral("حالت نمایش"), QString());
    themeRow->setObjectName(QStringLiteral("profile-theme-mode"));
    // The mode is read at the click, not when the row is built, so the picker opens on the mode
    // then in use.
    connect(themeRow, &QAbstractButton::clicked, this,
            [this] { _showThemePicker(AppThemeService::instance().themeMode()); });
    // Stored before the update, which works on the member and would otherwise find no row.
    _themeRow = themeRow;
    _updateThemeRow();
    _profileLayout->addWidget(ProfileWidgets::settingsGroup({themeRow}));
    _profileLayout->addSpacing(12);

    // Reminders of court sessions.
    _profileLayout->addWidget(ProfileWidgets::sectionTitle(
        QStringLiteral("یادآوری‌ها"), QStringLiteral("alarm"),
        QStringLiteral(
            "پیش از جلسه‌های دادگاه روی دسکتاپ به شما یادآوری می‌شود")));
    auto *reminderRow = new ActionTile(QString(), QStringLiteral("یادآوری جلسات"), QString());
    reminderRow->setObjectName(QStringLiteral("profile-session-reminders"));
    // The row only opens the picker. What it displays changes through `_updateReminderRow`.
    connect(reminderRow, &QAbstractButton::clicked, this, [this] { _showReminderPicker(); });
    _reminderRow = reminderRow;
    _updateReminderRow();
    _profileLayout->addWidget(ProfileWidgets::settingsGroup({reminderRow}));
    _profileLayout->addSpacing(12);

    // Access and features.
    _profileLayout->addWidget(ProfileWidgets::sectionTitle(
        QStringLiteral("دسترسی‌ها و امکانات"), QStringLiteral("grid_view"),
        QStringLiteral("خدمات ویژه و پاسخ به پرسش‌های متداول")));
    auto *faq = new ActionTile(QStringLiteral("help_outline"), QStringLiteral("سوالات متداول"),
                               QStringLiteral("پاسخ سوالات اصلی درباره کلورا و امکانات آن"));
    faq->setObjectName(QStringLiteral("profile-faq"));
    connect(faq, &QAbstractButton::clicked, this, &ProfileTab::_openFaq);
    auto *support =
        new ActionTile(QStringLiteral("support_agent"), QStringLiteral("تماس با پشتیبانی"),
                       QStringLiteral("برای راهنمایی و پیگیری مشکلات با ما تماس بگیرید"));
    support->setObjectName(QStringLiteral("profile-support"));
    support->setTrailingIcon(QStringLiteral("call"), mutedRole);
    connect(support, &QAbstractButton::clicked, this, &ProfileTab::_callSupport);
    _profileLayout->addWidget(ProfileWidgets::settingsGroup({faq, support}));
    // Takes up the height left over, so the groups stay at the top of a tall window.
    _profileLayout->addStretch(1);
}

// Safe to call at any time: the cast of a null row gives null, and the method returns. The mode
// comes from the service, so caller and signal need not pass it.
void ProfileTab::_updateThemeRow() {
    auto *row = qobject_cast<ActionTile *>(_themeRow);
    if (!row)
        return;
    const ThemeMode mode = AppThemeService::instance().themeMode();
    row->setIcon(themeModeIcon(mode));
    row->setSubtitle(themeModeDescription(mode));
    row->setTrailingText(themeModeName(mode));
}

// As with the theme, name, description and icon are three parallel functions, and a value without
// a case of its own is presented as `both`.
QString ProfileTab::reminderSettingName(ReminderSetting setting) {
    switch (setting) {
    case ReminderSetting::off:
        return QStringLiteral("خاموش");
    case ReminderSetting::dayBefore:
        return QStringLiteral("یک روز قبل");
    case ReminderSetting::twoHoursBefore:
        return QStringLiteral("دو ساعت قبل");
    case ReminderSetting::both:
        break;
    }
    return QStringLiteral("هر دو");
}

QString ProfileTab::reminderSettingDescription(ReminderSetting setting) {
    switch (setting) {
    case ReminderSetting::off:
        return QStringLiteral("یادآوری جلسات نشان داده نمی‌شود");
    case ReminderSetting::dayBefore:
        return QStringLiteral("یک روز پیش از هر جلسه");
    case ReminderSetting::twoHoursBefore:
        return QStringLiteral("دو ساعت پیش از هر جلسه");
    case ReminderSetting::both:
        break;
    }
    return QStringLiteral("یک روز و دو ساعت پیش از هر جلسه");
}

QString ProfileTab::reminderSettingIcon(ReminderSetting setting) {
    switch (setting) {
    case ReminderSetting::off:
        return QStringLiteral("notifications_off");
    case ReminderSetting::dayBefore:
        return QStringLiteral("today");
    case ReminderSetting::twoHoursBefore:
        return QStringLiteral("schedule");
    case ReminderSetting::both:
        break;
    }
    return QStringLiteral("notifications_active");
}

// The counterpart of `_updateThemeRow` for reminders: it reads the service's current setting and
// rewrites icon, subtitle and trailing text together, so they cannot disagree.
void ProfileTab::_updateReminderRow() {
    auto *row = qobject_cast<ActionTile *>(_reminderRow);
    if (!row)
        return;
    const ReminderSetting setting = ReminderSettingService::instance().setting();
    row->setIcon(reminderSettingIcon(setting));
    row->setSubtitle(reminderSettingDescription(setting));
    row->setTrailingText(reminderSettingName(setting));
}

// Offers the four settings and stores the chosen one. The index that comes back is cast straight
// to the enum: the third row returns 2, which is `twoHoursBefore`. Reordering either the rows or
// the enum alone would store a different setting from the one clicked.
QCoro::Task<> ProfileTab::_showReminderPicker() {
    const ScreenGuard self(this);
    // In the order of ReminderSetting, so a row's index is its setting.
    QList<ChoicePickerSheet::Choice> choices;
    for (ReminderSetting setting : {ReminderSetting::off, ReminderSetting::dayBefore,
                                    ReminderSetting::twoHoursBefore, ReminderSetting::both})
        choices.append(
            {QStringLiteral("session-reminders-") + SessionSchedule::settingText(setting),
             reminderSettingName(setting), reminderSettingDescription(setting),
             reminderSettingIcon(setting)});
    auto *sheet = new ChoicePickerSheet(choices, int(ReminderSettingService::instance().setting()));
    sheet->setObjectName(QStringLiteral("session-reminders-sheet"));
    const QVariant chosen = co_await BottomSheet::show(this, sheet);
    // Dismissing the sheet gives an invalid variant. It has to be caught here, since `toInt` would
    // turn it into 0, the index of the first row.
    if (!self || !chosen.isValid())
        co_return;
    const auto setting = ReminderSetting(chosen.toInt());
    // Compared with the setting in force now, not the one from when the sheet opened, so choosing
    // the same one again sets nothing.
    if (setting != ReminderSettingService::instance().setting())
        ReminderSettingService::instance().setSetting(setting);
    _updateReminderRow();
}

// Without a loaded profile there is nothing to fill the fields with, so no dialog opens.
QCoro::Task<> ProfileTab::_openEditProfile() {
    if (!_profile)
        co_return;
    const ScreenGuard self(this);
    const QVariant saved = co_await Dialog::show(this, new EditProfileDialog(*_profile));
    // Cancelling gives false, and an invalid variant converts to false as well, so both leave the
    // profile as it is.
    if (!self || !saved.toBool())
        co_return;
    // Not awaited: the tab goes to its loading page and the success toast appears while the fresh
    // profile is still on its way.
    _loadProfile();
    CustomSnackBar::showSuccess(this,
                                QStringLiteral("پروفایل به‌روزرسانی شد"));
}

// `current` is the mode at the time of the click. It marks the choice in the sheet and afterwards
// decides whether anything changed.
QCoro::Task<> ProfileTab::_showThemePicker(ThemeMode current) {
    const ScreenGuard self(this);
    const QVariant chosen = co_await BottomSheet::show(this, new ThemePickerSheet(current));
    // The validity test keeps a dismissed sheet from being read as mode 0.
    if (!self || !chosen.isValid())
        co_return;
    const auto mode = ThemeMode(chosen.toInt());
    if (mode != current)
        co_await _setThemeMode(mode);
}

// Applies the mode first and stores it second, so the change does not wait for the storage.
// Neither step needs the tab, so the guard is asked only before the row is updated.
QCoro::Task<> ProfileTab::_setThemeMode(ThemeMode mode) {
    const ScreenGuard self(this);
    co_await AppThemeService::instance().setThemeMode(mode);
    // The temporary service lives until the whole await expression is done, including the time the
    // coroutine is suspended.
    co_await UserStorageService().saveThemeMode(storedSetting(mode));
    if (self)
        _updateThemeRow();
}

void ProfileTab::_openFaq() {
    // Without a navigator above the tab the click does nothing, and no screen is created.
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new FaqScreen);
}

void ProfileTab::_callSupport() {
    const QString number = RemoteAppConfig::instance().supportMobileNumber.trimmed();
    // The number comes from the remote configuration and may be blank. Trimming first makes a
    // value of mere spaces count as missing.
    if (number.isEmpty()) {
        CustomSnackBar::showError(this, QStringLiteral("شماره پشتیبانی در دسترس نیست"));
        return;
    }
    // Built from its parts, so 123 becomes `tel:123` and the number is never parsed as a URL.
    QUrl address;
    address.setScheme(QStringLiteral("tel"));
    address.setPath(number);
    if (!UrlLauncher::instance().launch(address))
        CustomSnackBar::showError(this, QStringLiteral("امکان برقراری تماس وجود ندارد"));
}

QCoro::Task<> ProfileTab::_confirmLogout() {
    const ScreenGuard self(this);
    const std::optional<bool> confirmed =
        co_await ConfirmDialog::show(this, QStringLiteral("آیا از خروج از حساب خود مطمئن هستید؟"),
                                     QStringLiteral("خروج از حساب"));
    // An empty optional also differs from true, so closing the dialog without an answer counts as
    // no.
    if (!self || confirmed != true)
        co_return;
    co_await _logout();
}

// Clears the stored user, then resets the session, then replaces all screens with the login
// screen. The first two need no tab and take place even if it has been closed.
QCoro::Task<> ProfileTab::_logout() {
    const ScreenGuard self(this);
    co_await UserStorageService().clearUser();
    AuthSessionService::instance().reset();
    if (!self)
        co_return;
    // The root navigator is used so that the screens around the tab go as well; none of them stays
    // behind the login screen to return to.
    if (Navigator *root = Navigator::root(this))
        root->pushAndRemoveAll(new LoginScreen);
}

} // namespace kelvora
