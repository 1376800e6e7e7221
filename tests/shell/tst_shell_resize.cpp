#include "features/remote/remote_app_config.h"
#include "screens/home/home_screen.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/general/navigator.h"

#include <QtTest>

#include <memory>

using namespace kelvora;

// The signed-in shell with the program's own sections, in a top-level window whose width
// crosses the side bar's and the expanded side bar's thresholds again and again while each
// section is shown. On X11 (the second entry of this test) moving the sections between the
// layouts resizes the shell from inside its own rebuild.
class TestShellResize : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void everySectionSurvivesEveryWidth();

private:
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<ScriptableServer> _server;
    std::unique_ptr<Navigator> _window;
};

void TestShellResize::init() {
    QApplication::setLayoutDirection(Qt::RightToLeft);
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    user.firstName = QStringLiteral("سارا");
    user.lastName = QStringLiteral("احمدی");
    awaitTask(UserStorageService().saveUser(user));
    // Every request is answered at once with an empty success: the sections show their
    // empty states.
    _server->setDefaultResponse({200, R"({"isSuccess":true,"data":null})"});
    _window = std::make_unique<Navigator>();
}

void TestShellResize::cleanup() {
    _window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _server.reset();
    _stores.reset();
}

void TestShellResize::everySectionSurvivesEveryWidth() {
    auto *home = new HomeScreen;
    QPointer<HomeScreen> alive = home;
    _window->push(home);
    _window->resize(1380, 800);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    const int widths[] = {560, 1380, 900, 560, 1250, 700, 1400};
    for (int section = 0; section < HomeScreen::sectionCount; ++section) {
        home->showTab(section);
        for (const int width : widths) {
            _window->resize(width, 800);
            QTest::qWait(60);
            QVERIFY(alive);
            QCOMPARE(home->currentIndex(), section);
            // A section may hold the window wider than asked (its least width).
            QTRY_COMPARE(home->width(), _window->width());
            QVERIFY(_window->width() >= width);
            // The side bar from 768 wide, nested pages only beside it.
            QCOMPARE(home->nestedNavigator() != nullptr, _window->width() >= HomeScreen::wideWidth);
            QVERIFY(home->section(section)->isVisible());
        }
    }
}

KELVORA_WIDGET_TEST_MAIN(TestShellResize)
#include "tst_shell_resize.moc"
