/*
 * Drives LoginScreen against a local scripted server, from the phone number through the texted
 * code to the screen that follows. init() prepares the server, the window and an empty root
 * Navigator, and registers a good answer for sending a code; a test then adds its own answers,
 * opens the screen and usually calls _sendCode(). Requests finish only while the event loop runs,
 * so results are awaited with the QTRY macros. They are read from widgets found by object name,
 * from the requests the server recorded and from _toasts. Instances such as the SMS listener are
 * set before the screen opens, and cleanup() clears them.
 */
#include "configs/theme_configs.h"
#include "features/remote/remote_app_config.h"
#include "platform/sms_code_listener.h"
#include "screens/auth/complete_profile_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/home/home_screen.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/fake_url_launcher.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "utils/json_read.h"
#include "widgets/general/app_style.h"
#include "widgets/general/navigator.h"
#include "widgets/general/toast_host.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace kelvora;

using namespace std::chrono_literals;

namespace {

// isSuccess true is what moves the screen on to the code step.
const QByteArray sentAnswer =
    R"({"isSuccess":true,"data":{"isNewUser":false,"expiresInSeconds":600}})";

// Carries two flags: isSuccess for the envelope and data.success for the code itself. The rejected
// rows further down turn off one or the other. The e-mail is empty, so an address found in storage
// later can only come from the profile.
QByteArray verifiedAnswer(const QString &first, const QString &last) {
    Json user = {{"firstName", first.toStdString()},
                 {"lastName", last.toStdString()},
                 {"phoneNumber", "09121234567"},
                 {"email", ""}};
    Json body = {{"isSuccess", true},
                 {"data", {{"success", true}, {"token", "token-abc"}, {"user", user}}}};
    return QByteArray::fromStdString(body.dump());
}

// Its e-mail differs from the one in verifiedAnswer(), which lets a test tell which of the two
// answers ended up in storage.
QByteArray profileAnswer(const QString &first, const QString &last) {
    Json data = {{"id", 7},
                 {"firstName", first.toStdString()},
                 {"lastName", last.toStdString()},
                 {"phoneNumber", "09121234567"},
                 {"email", "m@example.org"}};
    return QByteArray::fromStdString(Json({{"isSuccess", true}, {"data", data}}).dump());
}

Json bodyOf(const RecordedRequest &request) {
    return Json::parse(request.body.toStdString());
}

// An SMS listener a test can make deliver a message.
class FakeSmsListener : public SmsCodeListener {
public:
    void listenForCode() override { listening = true; }
    void stopListening() override { listening = false; }
    bool isListening() const override { return listening; }
    // Sends the text whether or not listening is set, so a test can also show that a closed screen
    // no longer reacts.
    void deliver(const QString &text) { Q_EMIT messageReceived(text); }
    bool listening = false;
};

} // namespace

// init() and cleanup() also run around each data row, so request counts and toasts start from
// nothing for every row.
class TestLoginScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void numberIsCheckedBeforeSending_data();
    void numberIsCheckedBeforeSending();
    void codeIsCheckedAndFifthDigitStartsTheCheck();
    void rejectedCodeStaysInTheField_data();
    void rejectedCodeStaysInTheField();
    void noSecondCheckWhileOneRuns();
    void countdownFormat_data();
    void countdownFormat();
    void resendOnlyAtZero();
    void editNumberReturnsToFirstStep();
    void editNumberWaitsForTheCodeCheck();
    void successOpensShellOrCompletion_data();
    void successOpensShellOrCompletion();
    void sessionEndedByProfileFetchStaysAtSignIn();
    void storedSessionGoesStraightToShell();
    void smsCodeFillsTheFieldAndChecks();
    void supportCall_data();
    void supportCall();
    // Last: it installs the program's style for the rest of the run.
    void columnIsLaidOutOnceShown();

private:
    void _openScreen();
    void _sendCode(const QString &number = QStringLiteral("09121234567"));
    int _requestsTo(const QString &path) const;
    QLineEdit *_field(const char *name) const;
    QAbstractButton *_button(const char *name) const;

    std::unique_ptr<TempStores> _stores;
    // Released only after the window, so a screen that is still open never loses its server.
    std::unique_ptr<ScriptableServer> _server;
    std::unique_ptr<QWidget> _window;
    Navigator *_root = nullptr;
    // Turns null once the navigator has deleted the screen. _field() and _button() go through it,
    // so they may be called only while the sign-in is open.
    QPointer<LoginScreen> _login;
    // Messages in the order shown. Tests that got past the number step often clear it first, so
    // that index 0 is the message they are after.
    QStringList _toasts;
};

void TestLoginScreen::initTestCase() {
    QApplication::setLayoutDirection(Qt::RightToLeft);
}

// The server has to be running before its address is copied into the configuration, and both come
// before any screen opens.
void TestLoginScreen::init() {
    _stores = std::make_unique<TempStores>();
    AuthSessionService::instance().reset();
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    RemoteAppConfig::instance().supportMobileNumber = QStringLiteral("02112345678");
    _server->on(QStringLiteral("/auth/send-otp"),
                [](const RecordedRequest &) { return ScriptedResponse::json(200, sentAnswer); });
    _window = std::make_unique<QWidget>();
    _window->resize(1000, 800);
    _root = new Navigator(_window.get());
    auto *layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_root);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    ToastHost *toasts = ToastHost::of(_window.get());
    // Toasts queue up behind the one on view; with so short a duration the waiting ones follow
    // almost at once and reach _toasts.
    toasts->setDuration(1);
    _toasts.clear();
    connect(toasts, &ToastHost::toastShown, this,
            [this](const QString &message) { _toasts.append(message); });
}

// The window goes first, together with everything waiting on deleteLater(), so that no screen is
// left when the server and the stores disappear.
void TestLoginScreen::cleanup() {
    _window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _server.reset();
    _stores.reset();
    SmsCodeListener::setInstance(nullptr);
    UrlLauncher::setInstance(nullptr);
    // The interval is shared by all login screens. Restoring it here works even when
    // resendOnlyAtZero() stops early at a failed check.
    LoginScreen::setTickInterval(1000ms);
}

// Runs one round of events and waits for nothing more. With a stored session the screen may soon
// be replaced, so such a test looks at _root instead of _login.
void TestLoginScreen::_openScreen() {
    _login = new LoginScreen;
    _root->push(_login);
    QCoreApplication::processEvents();
}

// Returns before the server has answered; callers wait for otpSent() or for a toast.
void TestLoginScreen::_sendCode(const QString &number) {
    _field("login-phone-field")->setText(number);
    QTest::mouseClick(_button("login-send-button"), Qt::LeftButton);
}

// Counts all requests to the path since init(), whatever their method or answer.
int TestLoginScreen::_requestsTo(const QString &path) const {
    int count = 0;
    for (const RecordedRequest &request : _server->requests())
        count += request.path == path ? 1 : 0;
    return count;
}

// findChild() searches all levels and also finds hidden widgets, so the fields of both steps can
// be reached at any time.
QLineEdit *TestLoginScreen::_field(const char *name) const {
    return _login->findChild<QLineEdit *>(QString::fromLatin1(name));
}

QAbstractButton *TestLoginScreen::_button(const char *name) const {
    return _login->findChild<QAbstractButton *>(QString::fromLatin1(name));
}

// The first rows are refused on the spot, so their sent column is empty. The others reach the
// server, and its answer decides whether the code step opens.
void TestLoginScreen::numberIsCheckedBeforeSending_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("sent"); // "" when nothing reaches the server
    QTest::addColumn<bool>("codeStep");
    const QByteArray ok = sentAnswer;
    QTest::newRow("empty") << "  " << 200 << ok << "لطفاً شماره موبایل را وارد کنید"
                           << "" << false;
    // One digit short of the required 11, which is refused without a request.
    QTest::newRow("10 digits") << "0912123456" << 200 << ok << "شماره موبایل نامعتبر است"
                               << "" << false;
    QTest::newRow("11 digits, blanks trimmed")
        << "  09121234567 " << 200 << ok << "کد تایید ارسال شد"
        << "09121234567" << true;
    // Only the length is checked before sending: eleven letters pass where ten digits did not.
    QTest::newRow("11 letters go to the server")
        << "abcdefghijk" << 200 << ok << "کد تایید ارسال شد"
        << "abcdefghijk" << true;
    // A message from the server is shown word for word.
    QTest::newRow("server message")
        << "09121234567" << 429
        << QByteArray(
               R"({"isSuccess":false,"message":"تعداد درخواست‌ها زیاد است"})")
        << "تعداد درخواست‌ها زیاد است"
        << "09121234567" << false;
    // Status 200 is not enough: isSuccess false keeps the number step, and an empty message is
    // replaced by a general one.
    QTest::newRow("refusal without message")
        << "09121234567" << 200 << QByteArray(R"({"isSuccess":false,"message":""})")
        << "خطا در ارسال کد"
        << "09121234567" << false;
}

void TestLoginScreen::numberIsCheckedBeforeSending() {
    QFETCH(QString, typed);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, toast);
    QFETCH(QString, sent);
    QFETCH(bool, codeStep);
    // Takes the place of the answer from init(). The values are captured by copy because the
    // handler runs later, when the request arrives.
    _server->on(QStringLiteral("/auth/send-otp"), [status, answer](const RecordedRequest &) {
        return ScriptedResponse::json(status, answer);
    });
    // The test keeps its own reference, so it can read listening after the screen has used the
    // listener.
    auto sms = std::make_shared<FakeSmsListener>();
    SmsCodeListener::setInstance(sms);
    _openScreen();
    _sendCode(typed);
    // value(0) gives an empty string while the list is still empty, so polling never reads past
    // its end.
    QTRY_COMPARE(_toasts.value(0), toast);
    QVERIFY(!_login->isLoading());
    QCOMPARE(_login->otpSent(), codeStep);
    if (sent.isEmpty()) {
        // Counts requests to any path: a number refused on the spot must send nothing at all.
        QCOMPARE(_server->requestCount(), 0);
        return;
    }
    QCOMPARE(_requestsTo(QStringLiteral("/auth/send-otp")), 1);
    const Json body = bodyOf(_server->lastRequest());
    QCOMPARE(QString::fromStdString(body["phoneNumber"].get<std::string>()), sent);
    QVERIFY(!body["deviceId"].get<std::string>().empty());
    // Nobody is signed in yet, so there is no token to send.
    QVERIFY(!_server->lastRequest().hasHeader("Authorization"));
    // The listener runs only while a code is expected.
    QCOMPARE(sms->listening, codeStep);
    if (codeStep) {
        // The screen keeps the trimmed form: a number typed with blanks around it is shown and
        // sent as 09121234567.
        QCOMPARE(_login->sentPhoneNumber(), sent);
        QCOMPARE(requireChild<QLabel>(_login, QStringLiteral("login-sent-number"))->text(), sent);
        QCOMPARE(requireChild<QLabel>(_login, QStringLiteral("login-title"))->text(),
                 QStringLiteral("تایید دو مرحله‌ای"));
        QVERIFY(_field("login-otp-field")->isVisible());
        QVERIFY(!_field("login-phone-field")->isVisible());
    }
}

// Walks through the code step in order: an empty field and four digits are refused without a
// request, then the fifth digit starts the check, and success leads by way of the profile to the
// shell.
void TestLoginScreen::codeIsCheckedAndFifthDigitStartsTheCheck() {
    _server->on(QStringLiteral("/auth/verify-otp"), [](const RecordedRequest &) {
        return ScriptedResponse::json(200, verifiedAnswer("مریم", "احمدی"));
    });
    _server->on(QStringLiteral("/user/profile"), [](const RecordedRequest &) {
        return ScriptedResponse::json(200, profileAnswer("مریم", "احمدی"));
    });
    _openScreen();
    _sendCode(QStringLiteral(" 09121234567 "));
    QTRY_VERIFY(_login->otpSent());
    _toasts.clear();
    // Typing goes on in the code field.
    QTRY_COMPARE(QApplication::focusWidget(), _field("login-otp-field"));

    QTest::mouseClick(_button("login-verify-button"), Qt::LeftButton);
    QTRY_COMPARE(_toasts.value(0), QStringLiteral("لطفاً کد تایید را وارد کنید"));
    QLineEdit *code = _field("login-otp-field");
    QTest::keyClicks(code, QStringLiteral("1234"));
    QTest::mouseClick(_button("login-verify-button"), Qt::LeftButton);
    QTRY_COMPARE(_toasts.value(1), QStringLiteral("کد تایید باید ۵ رقمی باشد"));
    // Neither click on the button got past the check on the screen.
    QCOMPARE(_requestsTo(QStringLiteral("/auth/verify-otp")), 0);

    // The fifth digit starts the check without the button.
    QTest::keyClicks(code, QStringLiteral("5"));
    // Read without waiting: typing the fifth digit must itself set the loading state.
    QVERIFY(_login->isLoading());
    QTRY_COMPARE(_requestsTo(QStringLiteral("/auth/verify-otp")), 1);
    const QList<RecordedRequest> &requests = _server->requests();
    // The position is kept, not just the request, because the profile request is expected at the
    // very next one.
    qsizetype verifyIndex = -1;
    for (qsizetype i = 0; i < requests.size(); ++i)
        if (requests[i].path == QStringLiteral("/auth/verify-otp"))
            verifyIndex = i;
    const Json body = bodyOf(requests[verifyIndex]);
    // The number was entered with a blank on each side; the request has to carry the trimmed one.
    QCOMPARE(body["phoneNumber"], Json("09121234567"));
    QCOMPARE(body["otpCode"], Json("12345"));
    QCOMPARE(body["clientPlatform"], Json("windows"));
    QVERIFY(!body["deviceId"].get<std::string>().empty());
    QTRY_VERIFY(qobject_cast<HomeScreen *>(_root->currentPage()));
    // The profile was fetched right after the check, with the new token.
    QVERIFY(verifyIndex + 1 < requests.size());
    QCOMPARE(requests[verifyIndex + 1].path, QStringLiteral("/user/profile"));
    // token-abc occurs only in the answer to the check, so the session must be in use before the
    // profile is requested.
    QCOMPARE(requests[verifyIndex + 1].header("Authorization"), QByteArray("Bearer token-abc"));
}

// A code can be refused in three ways: data.success false under a good envelope, an HTTP error
// status, or isSuccess false with status 200. The server's message is shown if there is one,
// otherwise a general text.
void TestLoginScreen::rejectedCodeStaysInTheField_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("toast");
    QTest::newRow("success false, no message")
        << 200 << QByteArray(R"({"isSuccess":true,"data":{"success":false}})")
        << "کد تایید نامعتبر است";
    QTest::newRow("success false with message")
        << 200 << QByteArray(R"({"isSuccess":true,"data":{"success":false,"message":"منقضی"}})")
        << "منقضی";
    QTest::newRow("error status with message")
        << 400 << QByteArray(R"({"isSuccess":false,"message":"کد اشتباه"})") << "کد اشتباه";
    QTest::newRow("envelope refusal")
        << 200 << QByteArray(R"({"isSuccess":false,"message":"کد اشتباه"})") << "کد اشتباه";
}

// After a refusal the user stays at the code step with the typed digits still there to correct,
// and no session is stored.
void TestLoginScreen::rejectedCodeStaysInTheField() {
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, toast);
    _server->on(QStringLiteral("/auth/verify-otp"), [status, answer](const RecordedRequest &) {
        return ScriptedResponse::json(status, answer);
    });
    _openScreen();
    _sendCode();
    QTRY_VERIFY(_login->otpSent());
    // Removes the message about the sent code, so that index 0 is the refusal.
    _toasts.clear();
    QTest::keyClicks(_field("login-otp-field"), QStringLiteral("11111"));
    QTRY_COMPARE(_toasts.value(0), toast);
    QVERIFY(!_login->isLoading());
    QVERIFY(_login->otpSent());
    QCOMPARE(_field("login-otp-field")->text(), QStringLiteral("11111"));
    QCOMPARE(_root->currentPage(), _login.data());
    QVERIFY(!awaitTask(UserStorageService().getUser()));
}

void TestLoginScreen::noSecondCheckWhileOneRuns() {
    _server->on(QStringLiteral("/auth/verify-otp"), [](const RecordedRequest &) {
        ScriptedResponse response =
            ScriptedResponse::json(200, R"({"isSuccess":true,"data":{"success":false}})");
        // Keeps the check open long enough for all the input below to arrive while it runs.
        response.delayMs = 300;
        return response;
    });
    auto sms = std::make_shared<FakeSmsListener>();
    SmsCodeListener::setInstance(sms);
    _openScreen();
    _sendCode();
    QTRY_VERIFY(_login->otpSent());
    QLineEdit *code = _field("login-otp-field");
    QTest::keyClicks(code, QStringLiteral("12345"));
    QVERIFY(_login->isLoading());
    QVERIFY(!_button("login-verify-button")->isEnabled());
    // A fifth digit typed again and a code from an SMS, both while the check runs.
    QTest::keyClick(code, Qt::Key_Backspace);
    // Backspace and 6 turn 12345 into 12346. That makes five digits again, which would start a
    // check if none were running.
    QTest::keyClicks(code, QStringLiteral("6"));
    // Holds five digits in a row, so at any other time it would fill the field and start a check.
    sms->deliver(QStringLiteral("کد: 99999"));
    QTest::mouseClick(_button("login-verify-button"), Qt::LeftButton);
    QTRY_VERIFY(!_login->isLoading());
    // Leaves time for a second request sent late to reach the server before the count is read.
    QTest::qWait(100);
    QCOMPARE(_requestsTo(QStringLiteral("/auth/verify-otp")), 1);
}

// Minutes have no leading zero, seconds always have two digits, and the digits are Persian. 119 is
// 1 minute and 59 seconds; 61 gives 1 and 01.
void TestLoginScreen::countdownFormat_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("shown");
    QTest::newRow("120") << 120 << QStringLiteral("۲:۰۰");
    QTest::newRow("119") << 119 << QStringLiteral("۱:۵۹");
    QTest::newRow("61") << 61 << QStringLiteral("۱:۰۱");
    QTest::newRow("1") << 1 << QStringLiteral("۰:۰۱");
}

void TestLoginScreen::countdownFormat() {
    QFETCH(int, seconds);
    QFETCH(QString, shown);
    QCOMPARE(LoginScreen::formatCountdown(seconds), shown);
}

void TestLoginScreen::resendOnlyAtZero() {
    // Set before the countdown starts. At 5 ms a tick, 100 remaining seconds pass in about half a
    // second, well within the 5000 ms allowed below.
    LoginScreen::setTickInterval(5ms);
    _openScreen();
    _sendCode(QStringLiteral("09121234567"));
    QTRY_VERIFY(_login->otpSent());
    // Compared with 100 and not with the exact starting value, since some ticks may already have
    // gone by.
    QVERIFY(_login->remainingSeconds() > 100);
    QAbstractButton *resend = _button("login-resend");
    auto *countdown = _login->findChild<QLabel *>(QStringLiteral("login-countdown"));
    QVERIFY(!resend->isVisible());
    QVERIFY(countdown->isVisible());
    // Label and value are read with no event processing in between, so no tick can make them
    // differ.
    QCOMPARE(countdown->text(), LoginScreen::formatCountdown(_login->remainingSeconds()));

    QTRY_COMPARE_WITH_TIMEOUT(_login->remainingSeconds(), 0, 5000);
    QVERIFY(resend->isVisible());
    QVERIFY(!countdown->isVisible());
    // About six more ticks; a timer still running would take the value below zero.
    QTest::qWait(30);
    QCOMPARE(_login->remainingSeconds(), 0); // never below 0
    // Reaching zero only offers the button; it sends nothing by itself.
    QCOMPARE(_requestsTo(QStringLiteral("/auth/send-otp")), 1);

    QTest::mouseClick(resend, Qt::LeftButton);
    QTRY_COMPARE(_requestsTo(QStringLiteral("/auth/send-otp")), 2);
    QCOMPARE(bodyOf(_server->lastRequest())["phoneNumber"], Json("09121234567"));
    // The new code starts a new countdown, which hides the button again.
    QTRY_VERIFY(_login->remainingSeconds() > 0);
    QVERIFY(!resend->isVisible());
}

// Going back clears the code and the countdown but keeps the number, so it can be corrected
// without typing it all again.
void TestLoginScreen::editNumberReturnsToFirstStep() {
    _openScreen();
    _sendCode(QStringLiteral("09121234567"));
    QTRY_VERIFY(_login->otpSent());
    // Two digits only, so no check starts and the edit button stays usable.
    _field("login-otp-field")->setText(QStringLiteral("12"));
    QTest::mouseClick(_button("login-edit-phone"), Qt::LeftButton);
    QVERIFY(!_login->otpSent());
    QCOMPARE(_login->remainingSeconds(), 0);
    QCOMPARE(_field("login-otp-field")->text(), QString());
    QCOMPARE(_field("login-phone-field")->text(), QStringLiteral("09121234567"));
    QVERIFY(_field("login-phone-field")->isVisible());
    QCOMPARE(requireChild<QLabel>(_login, QStringLiteral("login-title"))->text(),
             QStringLiteral("ورود به حساب"));
}

void TestLoginScreen::editNumberWaitsForTheCodeCheck() {
    // The check answers for the number on view; returning to the number step meanwhile would
    // let that answer open the shell for a number the user is changing.
    _server->on(QStringLiteral("/auth/verify-otp"), [](const RecordedRequest &) {
        ScriptedResponse response = ScriptedResponse::json(
            200, verifiedAnswer(QStringLiteral("مریم"), QStringLiteral("احمدی")));
        // Holds the answer back so that the click on the edit button falls within the running
        // check.
        response.delayMs = 300;
        return response;
    });
    _server->on(QStringLiteral("/user/profile"), [](const RecordedRequest &) {
        return ScriptedResponse::json(
            200, profileAnswer(QStringLiteral("مریم"), QStringLiteral("احمدی")));
    });
    _openScreen();
    _sendCode();
    QTRY_VERIFY(_login->otpSent());
    // Setting the text in one go starts the check just as typing the fifth digit does.
    _field("login-otp-field")->setText(QStringLiteral("12345"));
    QVERIFY(_login->isLoading());
    QAbstractButton *edit = _button("login-edit-phone");
    QVERIFY(edit->isVisible());
    QVERIFY(!edit->isEnabled());
    // A click on the disabled button must have no effect: the code step stays on view.
    QTest::mouseClick(edit, Qt::LeftButton);
    QVERIFY(_login->otpSent());
    QVERIFY(!_field("login-phone-field")->isVisible());
    QTRY_VERIFY(_root->currentPage() != _login.data());
    QVERIFY(qobject_cast<HomeScreen *>(_root->currentPage()));
}

// The names decide between the shell and CompleteProfileScreen. They come from the profile if it
// could be fetched, otherwise from the answer to the check. So the first row opens the shell
// although that answer has no names.
void TestLoginScreen::successOpensShellOrCompletion_data() {
    QTest::addColumn<QString>("answerFirst");
    QTest::addColumn<QString>("answerLast");
    QTest::addColumn<int>("profileStatus");
    QTest::addColumn<QString>("profileFirst");
    QTest::addColumn<QString>("profileLast");
    QTest::addColumn<bool>("completion");
    QTest::newRow("profile complete") << ""
                                      << "" << 200 << "مریم"
                                      << "احمدی" << false;
    // A last name of one blank counts as missing, and the profile wins over the complete names in
    // the check's answer.
    QTest::newRow("profile lacks last name") << "مریم"
                                             << "احمدی" << 200 << "مریم"
                                             << " " << true;
    // With status 500 there is no profile, so the names in the check's answer count, and they are
    // complete.
    QTest::newRow("profile fails, answer complete") << "مریم"
                                                    << "احمدی" << 500 << ""
                                                    << "" << false;
    QTest::newRow("profile fails, answer lacks first") << ""
                                                       << "احمدی" << 500 << ""
                                                       << "" << true;
}

void TestLoginScreen::successOpensShellOrCompletion() {
    QFETCH(QString, answerFirst);
    QFETCH(QString, answerLast);
    QFETCH(int, profileStatus);
    QFETCH(QString, profileFirst);
    QFETCH(QString, profileLast);
    QFETCH(bool, completion);
    _server->on(QStringLiteral("/auth/verify-otp"), [=](const RecordedRequest &) {
        return ScriptedResponse::json(200, verifiedAnswer(answerFirst, answerLast));
    });
    _server->on(QStringLiteral("/user/profile"), [=](const RecordedRequest &request) {
        if (request.method == "GET" && profileStatus == 200)
            return ScriptedResponse::json(200, profileAnswer(profileFirst, profileLast));
        return ScriptedResponse::json(profileStatus, R"({"isSuccess":false})");
    });
    // Starts from an expired session, so the check of sessionExpired() further down proves that
    // signing in clears the mark.
    AuthSessionService::instance().expireSession();
    ToastHost::of(_window.get())->setDuration(60000); // "code sent" would still show
    _openScreen();
    _sendCode();
    QTRY_VERIFY(_login->otpSent());
    _field("login-otp-field")->setText(QStringLiteral("12345"));
    QTRY_VERIFY(_root->currentPage() != _login.data());
    QCOMPARE(_root->depth(), 1);
    // The sign-in's toasts do not come along into the next screen.
    QCOMPARE(ToastHost::of(_window.get())->currentMessage(), QString());
    // Toasts still waiting their turn have to go too, not just the one on view.
    QCOMPARE(ToastHost::of(_window.get())->queuedCount(), 0);
    if (completion)
        QVERIFY(qobject_cast<CompleteProfileScreen *>(_root->currentPage()));
    else
        QVERIFY(qobject_cast<HomeScreen *>(_root->currentPage()));
    QVERIFY(!AuthSessionService::instance().sessionExpired());

    const std::optional<UserInfoModel> stored = awaitTask(UserStorageService().getUser());
    QVERIFY(stored);
    // The profile answer has no token, so filling in its data must leave the one from the check in
    // place.
    QCOMPARE(stored->token, QStringLiteral("token-abc"));
    QCOMPARE(stored->phoneNumber, QStringLiteral("09121234567"));
    // A profile that came back replaces the names and e-mail of the sign-in answer.
    QCOMPARE(stored->firstName, profileStatus == 200 ? profileFirst : answerFirst);
    QCOMPARE(stored->email, profileStatus == 200 ? QStringLiteral("m@example.org") : QString());
}

void TestLoginScreen::sessionEndedByProfileFetchStaysAtSignIn() {
    // The profile fetch right after the check is refused with 401, which clears the new
    // session: entering the shell with it would leave every later request without a token.
    _server->on(QStringLiteral("/auth/verify-otp"), [](const RecordedRequest &) {
        return ScriptedResponse::json(200, verifiedAnswer("مریم", "احمدی"));
    });
    _server->on(QStringLiteral("/user/profile"), [](const RecordedRequest &) {
        return ScriptedResponse::json(
            401, R"({"isSuccess":false,"message":"نشست شما معتبر نیست؛ لطفاً دوباره وارد شوید"})");
    });
    _openScreen();
    _sendCode();
    QTRY_VERIFY(_login->otpSent());
    _field("login-otp-field")->setText(QStringLiteral("12345"));
    // The screen falls back to the number step, as the accepted code is of no more use.
    QTRY_VERIFY(!_login->otpSent());
    // After "code sent", the failure's own toast.
    QTRY_COMPARE(_toasts.size(), 2);
    // Shown in place of the message that came with the 401.
    QCOMPARE(_toasts.last(), AuthApi::connectionErrorMessage());
    QCOMPARE(_root->currentPage(), _login.data());
    QCOMPARE(_root->depth(), 1);
    QVERIFY(!_login->isLoading());
    // The session saved for the profile request is gone again; if it stayed, the next start would
    // go straight to the shell.
    QVERIFY(!awaitTask(UserStorageService().getUser()));
}

// Saved before the screen opens, because the screen looks for a session by itself. The user has no
// last name, which after a code check would lead to CompleteProfileScreen; here the shell opens
// all the same.
void TestLoginScreen::storedSessionGoesStraightToShell() {
    UserInfoModel user;
    user.token = QStringLiteral("stored-token");
    user.firstName = QStringLiteral("مریم");
    awaitTask(UserStorageService().saveUser(user));
    _openScreen();
    QTRY_VERIFY(qobject_cast<HomeScreen *>(_root->currentPage()));
    QCOMPARE(_root->depth(), 1);
    // Without checking the token with the server.
    QCOMPARE(_server->requestCount(), 0);
}

void TestLoginScreen::smsCodeFillsTheFieldAndChecks() {
    // Refusing the code keeps the screen open, so that more messages can be delivered to it.
    _server->on(QStringLiteral("/auth/verify-otp"), [](const RecordedRequest &) {
        return ScriptedResponse::json(200, R"({"isSuccess":true,"data":{"success":false}})");
    });
    auto sms = std::make_shared<FakeSmsListener>();
    SmsCodeListener::setInstance(sms);
    _openScreen();
    _sendCode();
    QTRY_VERIFY(_login->otpSent());
    QVERIFY(sms->listening);
    // The message also ends in a four-digit number; only the run of five digits may be taken.
    sms->deliver(QStringLiteral("کلورا\nکد ورود شما: 54321\nشناسه 1234"));
    QCOMPARE(_field("login-otp-field")->text(), QStringLiteral("54321"));
    QTRY_COMPARE(_requestsTo(QStringLiteral("/auth/verify-otp")), 1);
    QCOMPARE(bodyOf(_server->lastRequest())["otpCode"], Json("54321"));
    QTRY_VERIFY(!_login->isLoading());

    // A message without five digits in a row changes nothing.
    sms->deliver(QStringLiteral("کد 1234"));
    QCOMPARE(_field("login-otp-field")->text(), QStringLiteral("54321"));

    // Closing the screen ends the subscription and stops the listener.
    _root->pushReplacement(new Page);
    QTRY_VERIFY(_login.isNull());
    QVERIFY(!sms->listening);
    sms->deliver(QStringLiteral("12345"));
    // Its five digits would have started another check if the closed screen were still subscribed.
    QCOMPARE(_requestsTo(QStringLiteral("/auth/verify-otp")), 1);
}

// Blanks around the number are trimmed before it becomes a tel: address. A number of blanks only
// launches nothing, while a failing launcher is still called once and then reported.
void TestLoginScreen::supportCall_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("launcherWorks");
    QTest::addColumn<QString>("launched");
    QTest::addColumn<QString>("toast");
    QTest::newRow("calls") << " 02112345678 " << true << "tel:02112345678"
                           << "";
    QTest::newRow("no number") << "  " << true << ""
                               << "شماره پشتیبانی در دسترس نیست";
    QTest::newRow("launcher fails") << "02112345678" << false << "tel:02112345678"
                                    << "امکان برقراری تماس وجود ندارد";
}

void TestLoginScreen::supportCall() {
    QFETCH(QString, number);
    QFETCH(bool, launcherWorks);
    QFETCH(QString, launched);
    QFETCH(QString, toast);
    // Installed before the screen opens, and cleared again by cleanup().
    auto launcher = FakeUrlLauncher::install();
    launcher->result = launcherWorks;
    // Overrides the number that init() set for the other tests.
    RemoteAppConfig::instance().supportMobileNumber = number;
    _openScreen();
    _sendCode();
    QTRY_VERIFY(_login->otpSent());
    _toasts.clear();
    QAbstractButton *call = _button("login-call-support");
    QVERIFY(call->isVisible());
    QTest::mouseClick(call, Qt::LeftButton);
    // An empty list becomes an empty string, so the row without a number expects that nothing was
    // launched.
    QCOMPARE(launcher->launched.isEmpty() ? QString() : launcher->launched.first().toString(),
             launched);
    if (toast.isEmpty()) {
        // Gives an unwanted toast time to appear before the list is taken to be empty.
        QTest::qWait(20);
        QVERIFY(_toasts.isEmpty());
    } else {
        QTRY_COMPARE(_toasts.value(0), toast);
    }
}

void TestLoginScreen::columnIsLaidOutOnceShown() {
    // The column joins its scroll area only when the screen is first shown: under the
    // program's style it must then fill the scroll area's width and take typing.
    AppStyle::apply(ThemeConfigs::getLightThemeData());
    auto *login = new LoginScreen;
    // The field is already a descendant of the screen before the first show, even though the
    // column has not joined the scroll area yet.
    auto *field = login->findChild<QLineEdit *>(QStringLiteral("login-phone-field"));
    QVERIFY(field);
    _root->push(login);
    QTRY_VERIFY(field->isVisible());
    auto *scroll = login->findChild<QScrollArea *>(QStringLiteral("login-scroll"));
    // The scroll area has no widget until the column joins it, so both pointers are checked before
    // they are used.
    QVERIFY(scroll && scroll->widget());
    QVERIFY(scroll->widget()->isAncestorOf(field));
    QCOMPARE(scroll->widget()->width(), scroll->viewport()->width());
    // The column may be taller than the view, in which case it scrolls, but never shorter.
    QVERIFY(scroll->widget()->height() >= scroll->viewport()->height());
    field->setFocus();
    // Real key events, which show that the field still takes input after the column has moved.
    QTest::keyClicks(field, QStringLiteral("0912"));
    QCOMPARE(field->text(), QStringLiteral("0912"));
    // The style sheet belongs to the whole application and not to the window, so cleanup() would
    // not remove it.
    qApp->setStyleSheet(QString());
}

KELVORA_WIDGET_TEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
