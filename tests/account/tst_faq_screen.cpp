#include "features/remote/remote_app_config.h"
#include "screens/faq/faq_card.h"
#include "screens/faq/faq_screen.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/general/navigator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace kelvora;

using State = FaqScreen::State;

class TestFaqScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void outcomes_data();
    void outcomes();
    void cardsAreNumberedAndOpenOnTheirOwn();
    void retryFetchesAgain();

private:
    FaqScreen *open();
    // Answers "/Faq/list" (the page header's bell asks the same server for its count).
    void answerFaqs(int status, const QByteArray &body);
    int faqRequests() const;

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<ScriptableServer> _server;
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
};

void TestFaqScreen::init() {
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
    _window = std::make_unique<QWidget>();
    _window->resize(1000, 700);
    _navigator = new Navigator(_window.get());
    (new QVBoxLayout(_window.get()))->addWidget(_navigator);
    _navigator->push(new Page);
    _window->show();
}

void TestFaqScreen::cleanup() {
    _window.reset();
    _server.reset();
    _stores.reset();
}

void TestFaqScreen::answerFaqs(int status, const QByteArray &body) {
    _server->on(QStringLiteral("/Faq/list"), [status, body](const RecordedRequest &) {
        return ScriptedResponse{status, body};
    });
}

int TestFaqScreen::faqRequests() const {
    int count = 0;
    for (const RecordedRequest &request : _server->requests())
        count += request.path == QStringLiteral("/Faq/list") ? 1 : 0;
    return count;
}

FaqScreen *TestFaqScreen::open() {
    auto *screen = new FaqScreen;
    _navigator->push(screen);
    return screen;
}

void TestFaqScreen::outcomes_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("visible"); // object name of the widget the user sees
    QTest::newRow("data null") << 200 << QByteArray(R"({"isSuccess":true,"data":null})")
                               << State::empty << QStringLiteral("faq-empty-text");
    QTest::newRow("element not an object")
        << 200 << QByteArray(R"({"isSuccess":true,"data":[{"question":"a"},3]})") << State::failed
        << QStringLiteral("faq-retry");
    QTest::newRow("server failure with message")
        << 500 << QByteArray(R"({"isSuccess":false,"message":"خطای داخلی"})") << State::failed
        << QStringLiteral("faq-retry");
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << State::failed
                              << QStringLiteral("faq-retry");
}

void TestFaqScreen::outcomes() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(State, state);
    QFETCH(QString, visible);
    answerFaqs(status, body);
    FaqScreen *screen = open();
    QTRY_COMPARE(screen->state(), state);
    QWidget *shown = screen->findChild<QWidget *>(visible);
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    if (state == State::failed) {
        // The error's own message is never shown.
        auto *retry = qobject_cast<QPushButton *>(shown);
        QCOMPARE(retry->text(), QStringLiteral("دریافت سوالات متداول ناموفق بود؛ تلاش مجدد"));
    }
    QCOMPARE(faqRequests(), 1);
}

void TestFaqScreen::cardsAreNumberedAndOpenOnTheirOwn() {
    answerFaqs(200, R"({"isSuccess":true,"data":[
        {"id":1,"question":"اولین","answer":"پاسخ <اول>","displayOrder":"3"},
        {"id":2,"question":42,"answer":"دوم","displayOrder":1}]})");
    FaqScreen *screen = open();
    QTRY_COMPARE(screen->state(), State::list);

    auto *first = screen->findChild<FaqCard *>(QStringLiteral("faq-card-1"));
    auto *second = screen->findChild<FaqCard *>(QStringLiteral("faq-card-2"));
    QVERIFY(first && second);
    // Server order, whatever "displayOrder" says; a numeric question reads as its text.
    QCOMPARE(first->header()->text(), QStringLiteral("اولین"));
    QCOMPARE(second->header()->text(), QStringLiteral("42"));
    QVERIFY(!first->answerLabel()->isVisible() && !second->answerLabel()->isVisible());

    QTest::mouseClick(first->header(), Qt::LeftButton);
    QVERIFY(first->isExpanded());
    QVERIFY(first->answerLabel()->isVisible());
    QVERIFY(!second->isExpanded());
    // The answer is plain text: markup characters are shown, not interpreted.
    QVERIFY(first->answerLabel()->text().contains(QStringLiteral("پاسخ &lt;اول&gt;")));

    QTest::mouseClick(second->header(), Qt::LeftButton);
    QVERIFY(first->isExpanded() && second->isExpanded());
    QTest::mouseClick(first->header(), Qt::LeftButton);
    QVERIFY(!first->isExpanded());
    QVERIFY(second->isExpanded());
}

void TestFaqScreen::retryFetchesAgain() {
    answerFaqs(500, R"({"isSuccess":false})");
    FaqScreen *screen = open();
    QTRY_COMPARE(screen->state(), State::failed);
    answerFaqs(200, R"({"isSuccess":true,"data":[{"question":"q","answer":"a"}]})");
    QTest::mouseClick(requireChild<QPushButton>(screen, QStringLiteral("faq-retry")),
                      Qt::LeftButton);
    QTRY_COMPARE(screen->state(), State::list);
    QCOMPARE(faqRequests(), 2);
    QCOMPARE(screen->faqs().size(), 1);
}

KELVORA_WIDGET_TEST_MAIN(TestFaqScreen)
#include "tst_faq_screen.moc"
