#pragma once

#include "kelvora_export.h"

#include "services/StorageServices/user_storage_service.h"
#include "services/api/auth_api.h"
#include "services/api/user_api_service.h"
#include "services/device_id_service.h"
#include "widgets/general/page.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QString>
#include <chrono>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTimer;
class QWidget;

namespace kelvora {

class PrimaryButton;

// Sign-in with an Iranian mobile number and a five-digit code sent by SMS, in two steps on
// one page: the number (the code is requested), then the code (checked by the server, which
// returns the bearer token). On success the screen replaces itself with the profile
// completion screen when a name is missing, else with the signed-in shell.
class KELVORA_APP_EXPORT LoginScreen : public Page {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);
    ~LoginScreen() override;

    bool isLoading() const { return _isLoading; }
    bool otpSent() const { return _otpSent; }
    int remainingSeconds() const { return _remainingSeconds; }
    QString sentPhoneNumber() const { return _sentPhoneNumber; }

    // The countdown as shown: minutes, ":" and two-digit seconds (120 gives "2:00").
    static QString formatCountdown(int seconds);
    // The first run of five consecutive digits in an SMS text, or "" when there is none.
    static QString codeFromMessage(const QString &text);

    // The countdown's step (one second); tests shorten it.
    static void setTickInterval(std::chrono::milliseconds interval);

    static constexpr int resendSeconds = 120;
    static constexpr int codeLength = 5;
    static constexpr int minimumPhoneLength = 11;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> _checkExistingLogin();
    QCoro::Task<> _sendOtp();
    QCoro::Task<> _verifyOtp();
    void _resetLogin();
    void _callSupport();
    void _startTimer();
    void _startSmsListener();
    void _stopSmsListener();
    void _onCodeEdited(const QString &text);
    void _onSmsMessage(const QString &text);
    void _setLoading(bool loading);
    void _updateView();
    QWidget *_buildBrand();
    QWidget *_buildCard();
    QWidget *_buildSupportBox();
    QWidget *_buildInfoPill();

    AuthApi _authApi;
    UserApiService _userApi;
    UserStorageService _userStorage;
    DeviceIdService _deviceIds;

    QLineEdit *_phoneController = nullptr;
    QLineEdit *_otpController = nullptr;
    bool _isLoading = false;
    bool _otpSent = false;
    int _remainingSeconds = 0;
    QString _sentPhoneNumber;
    QMetaObject::Connection _smsSubscription;
    QTimer *_timer = nullptr;

    QLabel *_brandName = nullptr;
    QLabel *_tagline = nullptr;
    QLabel *_title = nullptr;
    QLabel *_subtitle = nullptr;
    QLabel *_sentNumber = nullptr;
    QWidget *_phoneStep = nullptr;
    QWidget *_codeStep = nullptr;
    QLabel *_countdown = nullptr;
    QAbstractButton *_resendLink = nullptr;
    PrimaryButton *_sendButton = nullptr;
    PrimaryButton *_verifyButton = nullptr;
    QAbstractButton *_editPhoneButton = nullptr;
    QWidget *_supportBox = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_scrollContent = nullptr; // handed to the scroll area when first shown
};

} // namespace kelvora
