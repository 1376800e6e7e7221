/*
 * Drives phone-number sign-in as a two-step page: `_sendOtp` requests a code, `_verifyOtp`
 * exchanges it for a token, and the navigator then replaces the screen with the shell or the
 * profile completion page. Both steps are built once in the constructor, and `_updateView` shows
 * one of them from the shared state: `_otpSent`, `_isLoading`, `_remainingSeconds` and
 * `_sentPhoneNumber`. `_isLoading` also serves as the lock that keeps sending and verifying from
 * overlapping. A code reaches the check by typing, by the button or from an SMS, and all three end
 * in `_verifyOtp`. The network steps are coroutines, so after each wait they test that the screen
 * still exists before touching its members.
 */
#include "screens/auth/login_screen.h"

#include "configs/theme.h"
#include "features/remote/remote_app_config.h"
#include "platform/sms_code_listener.h"
#include "platform/url_launcher.h"
#include "screens/auth/complete_profile_screen.h"
#include "screens/home/home_screen.h"
#include "services/auth_session_service.h"
#include "utils/diagnostics.h"
#include "utils/persian_digits.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/custom_snack_bar.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/navigator.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/responsive_page_width.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/secondary_button.h"
#include "widgets/general/shortcut_bindings.h"
#include "widgets/general/themed.h"
#include "widgets/general/toast_host.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

namespace {

constexpr int pageMaxWidth = 520;

// Holds the countdown step for all login screens in a function-local static. It is returned by
// reference so that `setTickInterval` can assign to it.
std::chrono::milliseconds &tick() {
    static std::chrono::milliseconds interval{1000};
    return interval;
}

// The brand tile: a rounded square with the primary-to-secondary gradient and a gavel, white
// on the light theme's deep blue, dark on the dark theme's light primary and yellow.
class BrandTile : public QWidget {
public:
    explicit BrandTile(QWidget *parent) : QWidget(parent) { setFixedSize(90, 90); }

protected:
    // The colours are read from the current theme on each paint, so nothing here has to be stored
    // or refreshed when the theme changes.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme &colors = CurrentTheme::get().colors;
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, colors.primary);
        gradient.setColorAt(1, colors.secondary);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(rect()), 28, 28);
        // The 44-pixel icon is centred in the 90-pixel tile: 23 + 44 + 23 = 90. Changing the
        // tile's fixed size means changing these offsets too.
        MaterialIcons::paint(painter, QRectF(23, 23, 44, 44), MaterialIcons::gavel,
                             IconVariant::filled,
                             colors.dark ? colors.onPrimary : QColor(Qt::white), layoutDirection());
    }
};

// The white (light) or near-black (dark) card holding both steps.
class LoginCard : public QWidget {
public:
    explicit LoginCard(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("login-card"));
    }

    static QColor background(bool dark) { return dark ? QColor(0x1C, 0x1C, 0x1E) : Qt::white; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme &theme = CurrentTheme::get();
        // A theme may leave its shadow colour unset; black stands in then. The alpha is set
        // afterwards, so it applies to either colour.
        QColor shadow = theme.colors.shadow.isValid() ? theme.colors.shadow : QColor(Qt::black);
        shadow.setAlphaF(theme.isDark() ? 0.3 : 0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        // The shadow goes first and the card is painted over it. The card ends 2 pixels above the
        // widget's bottom while the shadow reaches the bottom edge, so a thin strip of shadow
        // stays visible below the card. The shadow is also 2 pixels narrower on each side.
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 4, -2, 0), 32, 32);
        painter.setBrush(background(theme.isDark()));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), 32, 32);
    }
};

// A tinted rounded box (support hint, info pill).
class TintedBox : public QWidget {
public:
    // `opacity` is an alpha from 0 to 1 laid over the theme's primary colour, so 0.08 gives a
    // faint tint of whatever lies behind the box.
    TintedBox(qreal radius, qreal opacity, QWidget *parent)
        : QWidget(parent), _radius(radius), _opacity(opacity) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = CurrentTheme::get().colors.primary;
        tint.setAlphaF(_opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()), _radius, _radius);
    }

private:
    qreal _radius;
    qreal _opacity;
};

QLabel *iconLabel(const QString &name, IconVariant variant, SchemeColor color, int size,
                  QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    Themed::setIcon(label, name, variant, std::move(color), size);
    label->setFixedSize(size, size);
    return label;
}

// Text is always shown literally, so markup characters in it are not interpreted. Wrapping is on
// by default; callers whose label has to stay on one line turn it off themselves.
QLabel *textLabel(const QString &text, const QFont &font, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// A colour of its own for a label: a style rule, as the application's style sheet would
// override a palette set on the widget.
void setLabelColor(QLabel *label, const QColor &color) {
    // `HexRgb` leaves out the alpha channel, so a translucent colour would come out opaque.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexRgb)));
}

// The field's leading icon in the primary colour, following theme changes.
void addThemedIcon(QLineEdit *field, const QString &icon) {
    // The action belongs to the field and is also the context of the connection below, so the
    // theme handler goes away together with the field and never runs on a deleted action.
    QAction *action = field->addAction(QIcon(), QLineEdit::LeadingPosition);
    const auto refresh = [action, icon] {
        action->setIcon(
            MaterialIcons::icon(icon, IconVariant::filled, CurrentTheme::get().colors.primary, 22));
    };
    // The signal reports later changes only, so the first icon has to be set by a direct call.
    refresh();
    QObject::connect(&CurrentTheme::instance(), &CurrentTheme::changed, action, refresh);
}

// A field with its label always floating above it and an icon at the start.
QWidget *labelledField(const QString &label, const QString &icon, QLineEdit *field,
                       QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *caption = textLabel(label, AppFonts::vazir(13, 500), box);
    layout->addWidget(caption);
    // The callers create the field without a parent; from here on the box owns it.
    field->setParent(box);
    field->setMinimumHeight(52);
    field->setFont(AppFonts::vazir(16));
    addThemedIcon(field, icon);
    // The caption is a separate label, so the field is given the same text as its name for
    // assistive technology.
    field->setAccessibleName(label);
    layout->addWidget(field);
    return box;
}

} // namespace

// Builds the whole widget tree first, then fills it through `_updateView`, and only afterwards
// looks for a stored session. The builders set the label and button pointers that `_updateView`
// dereferences without a check, so they have to run before it.
LoginScreen::LoginScreen(QWidget *parent) : Page(nullptr, parent) {
    setObjectName(QStringLiteral("login-screen"));
    _timer = new QTimer(this);
    // The interval is read once, here. A later `setTickInterval` affects only screens built after
    // it.
    _timer->setInterval(tick());
    // Each tick takes one step off and stops the timer at zero. The same `_updateView` call that
    // shows the new time also swaps the countdown for the resend link once zero is reached.
    connect(_timer, &QTimer::timeout, this, [this] {
        _remainingSeconds = std::max(0, _remainingSeconds - 1);
        if (_remainingSeconds == 0)
            _timer->stop();
        _updateView();
    });

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("login-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    // The column is centred vertically; the page width rule caps it on wide windows.
    auto *centred = new QWidget;
    centred->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *outer = new QVBoxLayout(centred);
    outer->setContentsMargins(20, 24, 20, 24);
    outer->setSpacing(20);
    // This stretch and the equal one at the end share the spare height, which keeps the column in
    // the middle.
    outer->addStretch(1);
    outer->addWidget(_buildBrand());
    outer->addWidget(_buildCard());
    _supportBox = _buildSupportBox();
    outer->addWidget(_supportBox);
    outer->addWidget(_buildInfoPill(), 0, Qt::AlignHCenter);
    outer->addStretch(1);
    auto *width = new ResponsivePageWidth(centred, pageMaxWidth);
    width->setAutoFillBackground(false);
    // The scroll area measures the widget it is given at once, a second measuring of the
    // whole column (the first comes when the screen is shown) in the turn that builds the
    // screen: the column is handed over when the screen is first shown.
    width->setParent(scroll->viewport());
    // A non-null `_scrollContent` means the column has not yet been given to the scroll area.
    // Until then it is parented to the viewport, so it is deleted with the screen even if the
    // screen is never shown.
    _scroll = scroll;
    _scrollContent = width;
    setContent(scroll);

    // Label colours are written into style sheets as fixed values, so a theme change has to run
    // `_updateView` again to replace them.
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, [this] { _updateView(); });
    _updateView();
    // Once the screen is on its navigator: a stored session goes straight to the shell.
    QTimer::singleShot(0, this, [this] { _checkExistingLogin(); });
}

// Hands the column to the scroll area on the first show only. The pointer is cleared afterwards,
// so hiding and showing the screen again does not repeat it.
void LoginScreen::showEvent(QShowEvent *event) {
    if (_scrollContent) {
        _scroll->setWidget(_scrollContent);
        _scrollContent = nullptr;
    }
    Page::showEvent(event);
}

// The SMS listener is a shared instance that outlives this screen. Qt would drop the signal
// connection by itself, but the listening has to be ended explicitly.
LoginScreen::~LoginScreen() {
    _stopSmsListener();
}

QWidget *LoginScreen::_buildBrand() {
    auto *brand = new QWidget;
    auto *layout = new QVBoxLayout(brand);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new BrandTile(brand), 0, Qt::AlignHCenter);
    auto *name = textLabel(QStringLiteral("کلورا"), AppFonts::vazir(34, 700), brand);
    _brandName = name;
    name->setObjectName(QStringLiteral("login-brand-name"));
    name->setAlignment(Qt::AlignCenter);
    auto *tagline = textLabel(QStringLiteral("همراه هوشمند حقوقی شما"), AppFonts::vazir(14), brand);
    tagline->setObjectName(QStringLiteral("login-tagline"));
    _tagline = tagline;
    tagline->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    layout->addWidget(tagline);
    return brand;
}

// Creates the widgets of both steps at once, in one card. Which of them are visible is left
// entirely to `_updateView`, so texts that depend on the step start out empty here.
QWidget *LoginScreen::_buildCard() {
    auto *card = new LoginCard(nullptr);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 28, 24, 28);
    layout->setSpacing(14);

    _title = textLabel(QString(), AppFonts::vazir(20, 700), card);
    _title->setObjectName(QStringLiteral("login-title"));
    layout->addWidget(_title);
    auto *subtitleRow = new QHBoxLayout;
    subtitleRow->setSpacing(6);
    _subtitle = textLabel(QString(), AppFonts::vazir(14), card);
    _subtitle->setObjectName(QStringLiteral("login-subtitle"));
    _subtitle->setWordWrap(false);
    _sentNumber = textLabel(QString(), AppFonts::vazir(14, 700), card);
    _sentNumber->setObjectName(QStringLiteral("login-sent-number"));
    _sentNumber->setWordWrap(false);
    // The number keeps its left-to-right order even inside a right-to-left page. The countdown
    // below is set the same way.
    _sentNumber->setLayoutDirection(Qt::LeftToRight);
    _sentNumber->setTextFormat(Qt::PlainText);
    subtitleRow->addWidget(_subtitle);
    subtitleRow->addWidget(_sentNumber);
    subtitleRow->addStretch(1);
    layout->addLayout(subtitleRow);

    _phoneStep = new QWidget(card);
    auto *phoneLayout = new QVBoxLayout(_phoneStep);
    phoneLayout->setContentsMargins(0, 6, 0, 6);
    _phoneController = new QLineEdit;
    _phoneController->setObjectName(QStringLiteral("login-phone-field"));
    _phoneController->setPlaceholderText(QStringLiteral("09xxxxxxxxx"));
    _phoneController->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phoneLayout->addWidget(labelledField(QStringLiteral("شماره موبایل"),
                                         QStringLiteral("phone_android"), _phoneController,
                                         _phoneStep));
    connect(_phoneController, &QLineEdit::returnPressed, this, [this] {
        if (!_otpSent)
            _sendOtp();
    });
    layout->addWidget(_phoneStep);

    _codeStep = new QWidget(card);
    auto *codeLayout = new QVBoxLayout(_codeStep);
    codeLayout->setContentsMargins(0, 6, 0, 6);
    codeLayout->setSpacing(10);
    _otpController = new QLineEdit;
    _otpController->setObjectName(QStringLiteral("login-otp-field"));
    // With the length capped at five, the fifth character fills the field, and `_onCodeEdited` can
    // start the check without a button press.
    _otpController->setMaxLength(codeLength);
    _otpController->setInputMethodHints(Qt::ImhDigitsOnly);
    _otpController->setAlignment(Qt::AlignCenter);
    codeLayout->addWidget(labelledField(QStringLiteral("کد تایید"), QStringLiteral("shield"),
                                        _otpController, _codeStep));
    // `textChanged` also fires when code sets the text. That is why `_resetLogin` and
    // `_onSmsMessage` block the field's signals while they change it.
    connect(_otpController, &QLineEdit::textChanged, this, &LoginScreen::_onCodeEdited);
    auto *resendRow = new QHBoxLayout;
    auto *resendCaption =
        textLabel(QStringLiteral("ارسال مجدد کد"), AppFonts::vazir(13), _codeStep);
    resendCaption->setWordWrap(false);
    resendRow->addWidget(resendCaption);
    resendRow->addStretch(1);
    _countdown = textLabel(QString(), AppFonts::vazir(13, 700), _codeStep);
    _countdown->setObjectName(QStringLiteral("login-countdown"));
    _countdown->setWordWrap(false);
    _countdown->setLayoutDirection(Qt::LeftToRight);
    resendRow->addWidget(_countdown);
    auto *resend = new QPushButton(QStringLiteral("ارسال مجدد"), _codeStep);
    resend->setObjectName(QStringLiteral("login-resend"));
    resend->setFlat(true);
    resend->setCursor(Qt::PointingHandCursor);
    // A resend goes through the same path as the first request. It reads the number from the phone
    // field, which is hidden in this step but keeps its text.
    connect(resend, &QPushButton::clicked, this, [this] { _sendOtp(); });
    _resendLink = resend;
    resendRow->addWidget(resend);
    codeLayout->addLayout(resendRow);
    layout->addWidget(_codeStep);

    _sendButton = new PrimaryButton(QStringLiteral("ارسال کد تایید"), QStringLiteral("send"), card);
    _sendButton->setObjectName(QStringLiteral("login-send-button"));
    ShortcutBindings::bindButton(_sendButton);
    _sendButton->setOnPressed([this] { _sendOtp(); });
    layout->addWidget(_sendButton);
    _verifyButton =
        new PrimaryButton(QStringLiteral("تایید و ورود"), QStringLiteral("login"), card);
    _verifyButton->setObjectName(QStringLiteral("login-verify-button"));
    ShortcutBindings::bindButton(_verifyButton);
    _verifyButton->setOnPressed([this] { _verifyOtp(); });
    layout->addWidget(_verifyButton);

    auto *edit =
        new SecondaryButton(QStringLiteral("ویرایش شماره موبایل"), MaterialIcons::edit, card);
    edit->setObjectName(QStringLiteral("login-edit-phone"));
    // Not while a code check runs: its answer belongs to the number shown.
    edit->setOnPressed([this] {
        if (!_isLoading)
            _resetLogin();
    });
    _editPhoneButton = edit;
    layout->addWidget(edit);
    return card;
}

QWidget *LoginScreen::_buildSupportBox() {
    auto *box = new TintedBox(16, 0.08, nullptr);
    box->setObjectName(QStringLiteral("login-support-box"));
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);
    // The box holds an icon, a wrapping hint that takes the spare width through its stretch of 1,
    // and the call button.
    auto *supportIcon = iconLabel(QStringLiteral("support_agent"), IconVariant::filled,
                                  &ColorScheme::primary, 24, box);
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, supportIcon, [supportIcon] {
        supportIcon->setPixmap(MaterialIcons::pixmap(QStringLiteral("support_agent"),
                                                     IconVariant::filled,
                                                     CurrentTheme::get().colors.primary, 24));
    });
    layout->addWidget(supportIcon);
    layout->addWidget(
        textLabel(
            QStringLiteral("در صورتی که در دریافت پیامک مشکل دارید، با پشتیبانی تماس بگیرید."),
            AppFonts::vazir(13), box),
        1);
    auto *call = new QPushButton(QStringLiteral("تماس"), box);
    call->setObjectName(QStringLiteral("login-call-support"));
    call->setFlat(true);
    call->setCursor(Qt::PointingHandCursor);
    connect(call, &QPushButton::clicked, this, &LoginScreen::_callSupport);
    layout->addWidget(call);
    return box;
}

QWidget *LoginScreen::_buildInfoPill() {
    auto *pill = new TintedBox(18, 0.06, nullptr);
    pill->setObjectName(QStringLiteral("login-info-pill"));
    auto *layout = new QHBoxLayout(pill);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(6);
    layout->addWidget(iconLabel(MaterialIcons::info, IconVariant::outlined,
                                SchemeColor::fixed(Qt::gray), 16, pill));
    auto *text = textLabel(
        QStringLiteral(
            "کد تایید به شماره موبایل شما ارسال می‌شود"),
        AppFonts::vazir(12), pill);
    // Without wrapping, the text gives the pill its natural width, and the pill is centred in the
    // column at that width.
    text->setWordWrap(false);
    layout->addWidget(text);
    return pill;
}

void LoginScreen::setTickInterval(std::chrono::milliseconds interval) {
    tick() = interval;
}

// Whole minutes come from the division and the seconds from the remainder, padded to two digits:
// 125 gives 2 and 5, shown as 2:05, and 60 gives 1:00. Negative input is shown as 0:00.
QString LoginScreen::formatCountdown(int seconds) {
    seconds = std::max(0, seconds);
    // A time the user reads, not a code: in Persian digits like every other figure.
    return PersianDigits::of(
        QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

// Only the ASCII digits 0 to 9 match. A shorter run is passed over, so "Ref 4821, code 73920"
// gives 73920, while a longer run yields its first five digits. A failed match captures an empty
// string, which callers test for.
QString LoginScreen::codeFromMessage(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("[0-9]{5}"));
    return pattern.match(text).captured(0);
}

// Derives everything visible from the state members and the theme, without changing any of them.
// It can therefore be called at any time after construction, and must be called after one of those
// members changes, or the page shows the old state.
void LoginScreen::_updateView() {
    const Theme &theme = CurrentTheme::get();
    setLabelColor(_title, theme.colors.primary);
    setLabelColor(_brandName, theme.colors.primary);
    // Muted text: a grey that still reads at 4.5:1 on the light card and page (the plain grey
    // of the dark theme is too pale there).
    const QColor muted = theme.isDark() ? QColor(Qt::gray) : QColor(0x66, 0x66, 0x6B);
    setLabelColor(_tagline, muted);
    setLabelColor(_subtitle, muted);
    _title->setText(_otpSent ? QStringLiteral("تایید دو مرحله‌ای")
                             : QStringLiteral("ورود به حساب"));
    _subtitle->setText(_otpSent ? QStringLiteral("کد تأیید به این شماره ارسال شد")
                                : QStringLiteral("شماره موبایل خود را وارد کنید"));
    _sentNumber->setText(_sentPhoneNumber);
    _sentNumber->setVisible(_otpSent);
    _phoneStep->setVisible(!_otpSent);
    _codeStep->setVisible(_otpSent);
    _editPhoneButton->setVisible(_otpSent);
    _editPhoneButton->setEnabled(!_isLoading);
    _supportBox->setVisible(_otpSent);
    _countdown->setText(formatCountdown(_remainingSeconds));
    // The countdown and the resend link exclude each other: with seconds left only the time is
    // shown, at zero only the link.
    _countdown->setVisible(_remainingSeconds > 0);
    _resendLink->setVisible(_remainingSeconds == 0);

    _sendButton->setVisible(!_otpSent);
    // Both buttons receive the loading state, although only the one for the current step is
    // visible.
    _sendButton->setLoading(_isLoading);
    _verifyButton->setVisible(_otpSent);
    _verifyButton->setLoading(_isLoading);
}

// Changes the flag and the view together, so the buttons cannot disagree with the lock that
// `_sendOtp` and `_verifyOtp` test.
void LoginScreen::_setLoading(bool loading) {
    _isLoading = loading;
    _updateView();
}

// Skips sign-in when a stored user has a token. The stored user is read asynchronously, so by the
// time it arrives the screen may be gone, finished or off its navigator; in each case nothing is
// pushed. A stored user with an empty token stays on the sign-in page.
QCoro::Task<> LoginScreen::_checkExistingLogin() {
    const ScreenGuard self(this);
    const std::optional<UserInfoModel> user = co_await _userStorage.getUser();
    if (!self || isFinished() || !navigator())
        co_return;
    if (user && !user->token.isEmpty())
        navigator()->pushReplacement(new HomeScreen);
}

// Validates the number, starts the SMS listener, requests the code and moves to the second step.
// Callers drop the returned task and the coroutine carries on by itself, so `self` is tested after
// each wait.
QCoro::Task<> LoginScreen::_sendOtp() {
    // The flag is set below before the first wait, so a second press during a request returns
    // here.
    if (_isLoading)
        co_return;
    const ScreenGuard self(this);
    // The number is copied before any wait. The same copy is sent and later stored in
    // `_sentPhoneNumber`, so the code is checked against the number it was requested for.
    const QString number = _phoneController->text().trimmed();
    if (number.isEmpty()) {
        CustomSnackBar::showError(this, QStringLiteral("لطفاً شماره موبایل را وارد کنید"));
        co_return;
    }
    // Only the length is tested here: ten characters are refused, eleven or more go to the server.
    if (number.size() < minimumPhoneLength) {
        CustomSnackBar::showError(this, QStringLiteral("شماره موبایل نامعتبر است"));
        co_return;
    }
    _setLoading(true);
    // Listening starts before the request, so a message that arrives ahead of the server's answer
    // is not missed. A failure to start is only logged, since the code can still be typed by hand.
    try {
        _startSmsListener();
    } catch (const std::exception &error) {
        qCDebug(lcApp) << "Could not start SMS autofill listener: " << error.what();
    }
    const QString deviceId = co_await _deviceIds.getDeviceId();
    if (!self)
        co_return;
    const ApiResult<SendOtpResponse> result = co_await _authApi.sendOtp(number, deviceId);
    if (!self)
        co_return;
    // `_otpSent` is left as it was: a failed first request stays on the number step, and a failed
    // resend stays on the code step with its link available again.
    if (!result.isSuccess) {
        _stopSmsListener();
        _setLoading(false);
        const QString message = result.message.value_or(QString());
        CustomSnackBar::showError(this,
                                  message.isEmpty() ? QStringLiteral("خطا در ارسال کد") : message);
        co_return;
    }
    // The step and the number are set first, because `_startTimer` already redraws the page from
    // them.
    _otpSent = true;
    _sentPhoneNumber = number;
    _startTimer();
    _setLoading(false);
    CustomSnackBar::showSuccess(this, QStringLiteral("کد تایید ارسال شد"));
    // The code is typed next: the field that takes it has the focus.
    _otpController->setFocus(Qt::OtherFocusReason);
    // The SMS may have arrived while the request was running. `_onSmsMessage` then only filled the
    // field, because loading was on, so the check is started here. Loading has to be off by now,
    // or `_verifyOtp` would return at once.
    if (_otpController->text().trimmed().size() == codeLength)
        _verifyOtp();
}

// Checks the code, refreshes the names from the user's profile, and leaves for the next page.
// Failures before the profile fetch end with a message and loading switched off; a failed profile
// fetch does not stop the sign-in.
QCoro::Task<> LoginScreen::_verifyOtp() {
    if (_isLoading)
        co_return;
    const ScreenGuard self(this);
    const QString code = _otpController->text().trimmed();
    if (code.isEmpty()) {
        CustomSnackBar::showError(this, QStringLiteral("لطفاً کد تایید را وارد کنید"));
        co_return;
    }
    // Reached when the button is pressed with a partly filled field.
    if (code.size() != codeLength) {
        CustomSnackBar::showError(this, QStringLiteral("کد تایید باید ۵ رقمی باشد"));
        co_return;
    }
    _setLoading(true);
    const QString deviceId = co_await _deviceIds.getDeviceId();
    if (!self)
        co_return;
    VerifyOtpRequest request{_sentPhoneNumber, code, deviceId, VerifyOtpRequest::desktopPlatform};
    const ApiResult<VerifyOtpResponse> result = co_await _authApi.verifyOtp(request);
    if (!self)
        co_return;
    // A success without data counts as a failure too, since the token and names are read from it
    // below.
    if (!result.isSuccess || !result.data) {
        _setLoading(false);
        const QString message = result.message.value_or(QString());
        CustomSnackBar::showError(this,
                                  message.isEmpty() ? AuthApi::invalidCodeMessage() : message);
        co_return;
    }
    // Comes before the profile fetch, so that `sessionExpired()` further down speaks of this
    // sign-in and not of an earlier session.
    AuthSessionService::instance().reset();
    // These names are the fallback when the fetch throws or returns no profile.
    QString firstName = result.data->user.firstName;
    QString lastName = result.data->user.lastName;
    try {
        // The names the server keeps now win over those in the sign-in answer.
        const std::optional<UserProfileModel> profile =
            co_await _userApi.getUserProfile(result.data->token);
        if (!self)
            co_return;
        if (profile) {
            firstName = profile->firstName;
            lastName = profile->lastName;
            // Kept on the store even when the screen closes meanwhile: no member is used.
            const UserStorageService storage;
            std::optional<UserInfoModel> stored = co_await storage.getUser();
            if (stored) {
                // The record is built anew, so each value to be kept has to be copied: token and
                // phone number from the stored user, names and email from the profile, and the
                // dark mode setting from its own storage call. A field left out here would be
                // saved with its default. With no stored user, nothing is saved.
                UserInfoModel updated;
                updated.token = stored->token;
                updated.firstName = profile->firstName;
                updated.lastName = profile->lastName;
                updated.phoneNumber = stored->phoneNumber;
                updated.email = profile->email;
                updated.isDarkMode = co_await storage.getDarkMode();
                co_await storage.saveUser(updated);
            }
        }
    } catch (const std::exception &error) {
        // A failed profile fetch never blocks entry.
        qCDebug(lcApp) << "Profile fetch after sign-in failed: " << error.what();
    }
    // Tested again because the storage calls above also wait, and the `catch` path arrives here
    // without a test of its own.
    if (!self || isFinished() || !navigator())
        co_return;
    // A 401 to the profile fetch ended the new session (the stored user is gone): entering
    // with it would leave every later request without a token, so sign-in starts over here.
    if (AuthSessionService::instance().sessionExpired()) {
        // Both calls are needed: one releases the lock that the success path keeps, the other
        // returns to the number step.
        _setLoading(false);
        _resetLogin();
        CustomSnackBar::showError(this, AuthApi::connectionErrorMessage());
        co_return;
    }
    // Names made up only of spaces count as missing, and one missing name is enough to ask for
    // both.
    const bool incomplete = firstName.trimmed().isEmpty() || lastName.trimmed().isEmpty();
    // The loading state stays: the screen is leaving.
    // The sign-in's messages end with it: the next screen does not show them.
    ToastHost::of(this)->clear();
    if (incomplete)
        navigator()->pushReplacement(new CompleteProfileScreen);
    else
        navigator()->pushReplacement(new HomeScreen);
}

// Returns to the number step with an empty code and no countdown. The phone field keeps its text,
// so the number can be corrected instead of typed again. The code field's signals are blocked so
// that clearing it does not run `_onCodeEdited`.
void LoginScreen::_resetLogin() {
    _otpSent = false;
    _otpController->blockSignals(true);
    _otpController->clear();
    _otpController->blockSignals(false);
    _remainingSeconds = 0;
    _timer->stop();
    _updateView();
    _phoneController->setFocus();
}

// Opens a `tel:` address for the support number from the remote configuration. A blank number and
// a failed launch each give their own message.
void LoginScreen::_callSupport() {
    const QString number = RemoteAppConfig::instance().supportMobileNumber.trimmed();
    if (number.isEmpty()) {
        CustomSnackBar::showError(this, QStringLiteral("شماره پشتیبانی در دسترس نیست"));
        return;
    }
    QUrl address;
    address.setScheme(QStringLiteral("tel"));
    address.setPath(number);
    if (!UrlLauncher::instance().launch(address))
        CustomSnackBar::showError(this, QStringLiteral("امکان برقراری تماس وجود ندارد"));
}

// Starting a running timer restarts it, so the count is full after every successful send. The
// redraw shows 2:00 at once, and the first tick follows one interval later.
void LoginScreen::_startTimer() {
    _remainingSeconds = resendSeconds;
    _timer->start();
    _updateView();
}

void LoginScreen::_startSmsListener() {
    // Ending the earlier subscription first leaves one connection after a resend; with two, each
    // message would be handled twice.
    _stopSmsListener();
    SmsCodeListener &listener = SmsCodeListener::instance();
    _smsSubscription =
        connect(&listener, &SmsCodeListener::messageReceived, this, &LoginScreen::_onSmsMessage);
    // Called after connecting, so that no message can be emitted before the slot is attached.
    listener.listenForCode();
}

// `_smsSubscription` doubles as the mark that this screen is listening. It is cleared here, so
// repeated calls do nothing, and a screen that never subscribed leaves the shared listener alone.
void LoginScreen::_stopSmsListener() {
    if (!_smsSubscription)
        return;
    disconnect(_smsSubscription);
    _smsSubscription = {};
    SmsCodeListener::instance().stopListening();
}

// Puts the code from a message into the field. Messages without a code are ignored and the
// listening goes on.
void LoginScreen::_onSmsMessage(const QString &text) {
    const QString code = codeFromMessage(text);
    if (code.isEmpty() || isFinished())
        return;
    // Signals are blocked so that `_onCodeEdited` does not start a check as well; whether to
    // verify is decided once, below. Before the code step is open or during loading the field is
    // only filled, and `_sendOtp` picks the code up when its request succeeds.
    _otpController->blockSignals(true);
    _otpController->setText(code);
    _otpController->blockSignals(false);
    if (_otpSent && !_isLoading)
        _verifyOtp();
}

// Runs on every edit and starts the check when the field is full. After a rejected code, replacing
// one digit is therefore enough to check again. During loading a full field starts nothing.
void LoginScreen::_onCodeEdited(const QString &text) {
    if (text.size() == codeLength && !_isLoading)
        _verifyOtp();
}

} // namespace kelvora
