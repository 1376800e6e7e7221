#include "features/remote/remote_app_config.h"
#include "screens/auth/complete_profile_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/home/home_screen.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "utils/json_read.h"
#include "widgets/general/navigator.h"
#include "widgets/general/toast_host.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace kelvora;

class TestCompleteProfile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }
    void init();
    void cleanup();

    void nameRule_data();
    void nameRule();
    void loadsExistingProfileIntoFields();
    void invalidNamesShowUnderFieldsAndSendNothing();
    void saveStoresNamesAndLeavesOnlyTheShell();
    void returnInEitherFieldSaves_data();
    void returnInEitherFieldSaves();
    void failedSaveShowsToastAndKeepsForm_data();
    void failedSaveShowsToastAndKeepsForm();
    void endedSessionReturnsToSignInOnce();

private:
    void _open();
    QLineEdit *_field(const char *name) const {
        return _screen->findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    QLabel *_error(const char *name) const {
        return _screen->findChild<QLabel *>(QString::fromLatin1(name));
    }
    int _requests(const QByteArray &method) const {
        int count = 0;
        for (const RecordedRequest &request : _server->requests())
            count += request.method == method ? 1 : 0;
        return count;
    }

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<ScriptableServer> _server;
    std::unique_ptr<QWidget> _window;
    Navigator *_root = nullptr;
    QPointer<CompleteProfileScreen> _screen;
    QStringList _toasts;
};

void TestCompleteProfile::init() {
    _stores = std::make_unique<TempStores>();
    AuthSessionService::instance().reset();
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    UserInfoModel user;
    user.token = QStringLiteral("token-abc");
    user.phoneNumber = QStringLiteral("09121234567");
    user.email = QStringLiteral("old@example.org");
    awaitTask(UserStorageService().saveUser(user));
    _window = std::make_unique<QWidget>();
    _window->resize(700, 700);
    _root = new Navigator(_window.get());
    auto *layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_root);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    ToastHost *toasts = ToastHost::of(_window.get());
    toasts->setDuration(1);
    _toasts.clear();
    connect(toasts, &ToastHost::toastShown, this,
            [this](const QString &message) { _toasts.append(message); });
}

void TestCompleteProfile::cleanup() {
    _window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _server.reset();
    _stores.reset();
}

void TestCompleteProfile::_open() {
    // A page below it, as the sign-in screen would have been before its replacement.
    _root->push(new Page);
    _screen = new CompleteProfileScreen;
    _root->push(_screen);
    QTRY_VERIFY(!_screen->isLoadingProfile());
}

void TestCompleteProfile::nameRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("error"); // "" for a valid name
    const QString first = CompleteProfileScreen::firstNameLabel();
    const QString last = CompleteProfileScreen::lastNameLabel();
    const QString tooShort = QStringLiteral(" باید حداقل ۳ حرف باشد");
    const QString notPersian = QStringLiteral(" فقط باید شامل حروف فارسی باشد");
    QTest::newRow("three letters") << "علی" << first << "";
    QTest::newRow("blanks around") << "  علی \n" << first << "";
    QTest::newRow("compound with space") << "محمد رضا" << first << "";
    QTest::newRow("arabic yeh and kaf") << "كريمي" << last << "";
    QTest::newRow("persian letters") << "پژوهش چگونه" << last << "";
    QTest::newRow("empty") << "" << first << first + " را وارد کنید";
    QTest::newRow("only blanks") << "   " << last << last + " را وارد کنید";
    QTest::newRow("two letters and a space") << "ع ل" << first << first + tooShort;
    QTest::newRow("latin") << "Ali" << first << first + notPersian;
    QTest::newRow("zero-width non-joiner") << "محمد\u200cرضا" << first << first + notPersian;
    QTest::newRow("tatweel") << "علـی" << first << first + notPersian;
    QTest::newRow("diacritic") << "عَلی" << first << first + notPersian;
    QTest::newRow("persian digit") << "علی۲" << last << last + notPersian;
    QTest::newRow("tab inside") << "علی\tرضا" << first << first + notPersian;
}

void TestCompleteProfile::nameRule() {
    QFETCH(QString, text);
    QFETCH(QString, label);
    QFETCH(QString, error);
    const std::optional<QString> result = CompleteProfileScreen::_validatePersianName(text, label);
    QCOMPARE(result.value_or(QString()), error);
    QCOMPARE(result.has_value(), !error.isEmpty());
}

void TestCompleteProfile::loadsExistingProfileIntoFields() {
    _server->on(QStringLiteral("/user/profile"), [](const RecordedRequest &) {
        return ScriptedResponse::json(
            200, R"({"isSuccess":true,"data":{"id":3,"firstName":"مریم ","lastName":""}})");
    });
    _open();
    QCOMPARE(_field("complete-profile-first-name")->text(), QStringLiteral("مریم "));
    QCOMPARE(_field("complete-profile-last-name")->text(), QString());
    QCOMPARE(_server->lastRequest().header("Authorization"), QByteArray("Bearer token-abc"));
    QVERIFY(_field("complete-profile-first-name")->isEnabled());
}

void TestCompleteProfile::invalidNamesShowUnderFieldsAndSendNothing() {
    _open(); // profile answered 404: ignored, the fields stay empty
    _field("complete-profile-first-name")->setText(QStringLiteral("Ali"));
    QTest::mouseClick(
        requireChild<QAbstractButton>(_screen, QStringLiteral("complete-profile-save")),
        Qt::LeftButton);
    QLabel *firstError = _error("complete-profile-first-name-error");
    QLabel *lastError = _error("complete-profile-last-name-error");
    QVERIFY(firstError->isVisible());
    QCOMPARE(firstError->text(), QStringLiteral("نام فقط باید شامل حروف فارسی باشد"));
    QVERIFY(lastError->isVisible());
    QCOMPARE(lastError->text(), QStringLiteral("نام خانوادگی را وارد کنید"));
    QCOMPARE(_requests("PUT"), 0);
    QVERIFY(!_screen->isSaving());
}

void TestCompleteProfile::saveStoresNamesAndLeavesOnlyTheShell() {
    _server->on(QStringLiteral("/user/profile"), [](const RecordedRequest &request) {
        if (request.method == "PUT")
            return ScriptedResponse::json(200, R"({"isSuccess":true,"data":true})");
        return ScriptedResponse::json(404, "");
    });
    _open();
    _field("complete-profile-first-name")->setText(QStringLiteral("  مریم "));
    _field("complete-profile-last-name")->setText(QStringLiteral("احمدی  "));
    QTest::mouseClick(
        requireChild<QAbstractButton>(_screen, QStringLiteral("complete-profile-save")),
        Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<HomeScreen *>(_root->currentPage()));
    QCOMPARE(_root->depth(), 1);
    QVERIFY(!_root->canPop());

    QCOMPARE(_requests("PUT"), 1);
    RecordedRequest put;
    for (const RecordedRequest &request : _server->requests())
        if (request.method == "PUT")
            put = request;
    QCOMPARE(Json::parse(put.body.toStdString()),
             Json({{"firstName", "مریم"}, {"lastName", "احمدی"}}));
    const std::optional<UserInfoModel> stored = awaitTask(UserStorageService().getUser());
    QVERIFY(stored);
    QCOMPARE(stored->firstName, QStringLiteral("مریم"));
    QCOMPARE(stored->lastName, QStringLiteral("احمدی"));
    QCOMPARE(stored->token, QStringLiteral("token-abc"));
    QCOMPARE(stored->phoneNumber, QStringLiteral("09121234567"));
    QCOMPARE(stored->email, QString());
}

void TestCompleteProfile::returnInEitherFieldSaves_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("first name") << "complete-profile-first-name";
    QTest::newRow("last name") << "complete-profile-last-name";
}

void TestCompleteProfile::returnInEitherFieldSaves() {
    QFETCH(QString, field);
    _server->on(QStringLiteral("/user/profile"), [](const RecordedRequest &request) {
        if (request.method == "PUT")
            return ScriptedResponse::json(200, R"({"isSuccess":true,"data":true})");
        return ScriptedResponse::json(404, "");
    });
    _open();
    _field("complete-profile-first-name")->setText(QStringLiteral("مریم"));
    _field("complete-profile-last-name")->setText(QStringLiteral("احمدی"));
    QLineEdit *typing = _field(qPrintable(field));
    typing->setFocus();
    QTest::keyClick(typing, Qt::Key_Return);
    QTRY_VERIFY(qobject_cast<HomeScreen *>(_root->currentPage()));
    QCOMPARE(_requests("PUT"), 1);
}

void TestCompleteProfile::failedSaveShowsToastAndKeepsForm_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("toast");
    QTest::newRow("data false") << 200 << QByteArray(R"({"isSuccess":true,"data":false})")
                                << "به‌روزرسانی پروفایل ناموفق بود";
    QTest::newRow("server message")
        << 200 << QByteArray(R"({"isSuccess":false,"message":"نام تکراری است"})")
        << "نام تکراری است";
    QTest::newRow("error status with message")
        << 400 << QByteArray(R"({"isSuccess":false,"message":"نام نامعتبر است"})")
        << "نام نامعتبر است";
    QTest::newRow("blank message") << 200 << QByteArray(R"({"isSuccess":false,"message":" "})")
                                   << "خطا در به‌روزرسانی پروفایل";
}

void TestCompleteProfile::failedSaveShowsToastAndKeepsForm() {
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, toast);
    _server->on(QStringLiteral("/user/profile"), [=](const RecordedRequest &request) {
        if (request.method == "PUT")
            return ScriptedResponse::json(status, answer);
        return ScriptedResponse::json(404, "");
    });
    _open();
    _field("complete-profile-first-name")->setText(QStringLiteral("مریم"));
    _field("complete-profile-last-name")->setText(QStringLiteral("احمدی"));
    QTest::mouseClick(
        requireChild<QAbstractButton>(_screen, QStringLiteral("complete-profile-save")),
        Qt::LeftButton);
    QTRY_COMPARE(_toasts.value(0), toast);
    QTRY_VERIFY(!_screen->isSaving());
    QCOMPARE(_root->currentPage(), _screen.data());
    QCOMPARE(_field("complete-profile-first-name")->text(), QStringLiteral("مریم"));
    QCOMPARE(awaitTask(UserStorageService().getUser())->firstName, QString());
}

void TestCompleteProfile::endedSessionReturnsToSignInOnce() {
    // Loading the names meets a 401: the stored session is gone, so the page cannot save.
    _server->on(QStringLiteral("/user/profile"), [](const RecordedRequest &) {
        return ScriptedResponse::json(401, R"({"isSuccess":false,"message":"نشست معتبر نیست"})");
    });
    _root->push(new Page);
    _screen = new CompleteProfileScreen;
    _root->push(_screen);
    QTRY_VERIFY(qobject_cast<LoginScreen *>(_root->currentPage()));
    QCOMPARE(_root->depth(), 1);
    QTRY_VERIFY(_screen.isNull());
    // A second refusal of the ended session adds no second sign-in page.
    AuthSessionService::instance().reset();
    AuthSessionService::instance().expireSession();
    QTest::qWait(20);
    QCOMPARE(_root->depth(), 1);
    QCOMPARE(_window->findChildren<LoginScreen *>().size(), 1);
}

KELVORA_WIDGET_TEST_MAIN(TestCompleteProfile)
#include "tst_complete_profile.moc"
