#include "notification_fixture.h"
#include "support/program_look.h"

#include "configs/theme.h"
#include "features/remote/remote_app_config.h"
#include "screens/notifications/notifications_screen.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "services/notification_state.h"
#include "support/await_task.h"
#include "support/temp_stores.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"
#include "widgets/notification_bell.h"

#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace kelvora;

class TestNotificationBell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void badgeText_data();
    void badgeText();
    void headerWithNotificationsCarriesABell();
    void loadsTheCountAndPaintsTheBadge();
    void staleCountDoesNotComeBack();
    void failedCountKeepsTheNumber();
    void pressingOpensNotificationsAndReloadsAfter();

private:
    NotificationBell *addBell();

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<ScriptableServer> _server;
    std::unique_ptr<NotificationFixture> _fixture;
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
};

void TestNotificationBell::init() {
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    _fixture = std::make_unique<NotificationFixture>(*_server);
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    AuthSessionService::instance().reset();
    NotificationState::instance().resetForTesting();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));

    _window = std::make_unique<QWidget>();
    _window->resize(600, 600);
    _navigator = new Navigator(_window.get());
    (new QVBoxLayout(_window.get()))->addWidget(_navigator);
    auto *first = new Page(new QWidget);
    new QVBoxLayout(first->content());
    _navigator->push(first);
    _window->show();
}

void TestNotificationBell::cleanup() {
    _window.reset();
    _fixture.reset();
    _server.reset();
    _stores.reset();
}

NotificationBell *TestNotificationBell::addBell() {
    QWidget *content = _navigator->firstPage()->content();
    // The bell's owner opens the page, as the program's page header does.
    auto *bell = new NotificationBell(
        [](QWidget *from) -> QCoro::Task<> {
            co_await Navigator::of(from)->push(new NotificationsScreen);
        },
        content);
    content->layout()->addWidget(bell);
    bell->show();
    return bell;
}

void TestNotificationBell::badgeText_data() {
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("0: no badge") << qint64(0) << QString();
    QTest::newRow("7") << qint64(7) << QStringLiteral("۷");
    QTest::newRow("99") << qint64(99) << QStringLiteral("۹۹");
    QTest::newRow("100") << qint64(100) << QStringLiteral("۹۹+");
    QTest::newRow("5000") << qint64(5000) << QStringLiteral("۹۹+");
}

void TestNotificationBell::badgeText() {
    QFETCH(qint64, count);
    QFETCH(QString, text);
    QCOMPARE(NotificationBell::badgeText(count), text);
}

void TestNotificationBell::headerWithNotificationsCarriesABell() {
    _fixture->fill(3, 3);
    CustomAppBar bar(QStringLiteral("عنوان"));
    bar.setShowNotifications(true);
    auto *bell = qobject_cast<NotificationBell *>(bar.notificationBell());
    QVERIFY(bell);
    QCOMPARE(bell->toolTip(), QStringLiteral("اعلان‌ها"));
    QTRY_COMPARE(bell->count(), 3);
}

void TestNotificationBell::loadsTheCountAndPaintsTheBadge() {
    _fixture->fill(7, 7);
    NotificationBell *bell = addBell();
    QCOMPARE(bell->count(), 0); // its own number starts at 0
    QTRY_COMPARE(bell->count(), 7);
    QCOMPARE(NotificationState::instance().unreadCount(), std::optional<qint64>(7));

    const QImage image = bell->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QRectF badge = bell->badgeRect();
    QVERIFY(!badge.isNull());
    // The badge sits on the glyph's top end corner: the left one in a right-to-left layout.
    const bool rtl = bell->layoutDirection() == Qt::RightToLeft;
    QVERIFY(rtl ? badge.center().x() < bell->glyphRect().center().x()
                : badge.center().x() > bell->glyphRect().center().x());
    QVERIFY(badge.width() >= NotificationBell::badgeMinSize);
    QVERIFY(badge.top() < bell->glyphRect().top());
    // Left edge of the pill, inside its border: the error colour.
    const QPoint probe = (QPointF(badge.left() + 3, badge.center().y()) * ratio).toPoint();
    QCOMPARE(image.pixelColor(probe).rgb(), CurrentTheme::get().colors.error.rgb());

    // Everything seen elsewhere: every bell takes the shared 0 and drops its badge.
    NotificationState::instance().markAllAsSeen();
    QCOMPARE(bell->count(), 0);
    QVERIFY(bell->badgeRect().isNull());
}

void TestNotificationBell::staleCountDoesNotComeBack() {
    _fixture->fill(9, 9);
    _fixture->countDelayMs = 300;
    NotificationBell *bell = addBell();
    QVERIFY(_server->waitForRequests(1));
    // While the bell's answer travels, the notifications page marks everything seen.
    NotificationState::instance().markAllAsSeen();
    QTest::qWait(600);
    QCOMPARE(_fixture->requestsTo(QStringLiteral("/Notification/unread-count")).size(), 1);
    QCOMPARE(bell->count(), 0);
    QCOMPARE(NotificationState::instance().unreadCount(), std::optional<qint64>(0));
}

void TestNotificationBell::failedCountKeepsTheNumber() {
    _fixture->fill(4, 4);
    NotificationBell *bell = addBell();
    QTRY_COMPARE(bell->count(), 4);
    // The next load, when the notifications page closes, fails (as does marking seen, so the
    // page leaves the number alone): the bell keeps its own number and badge.
    _fixture->failCount = true;
    _fixture->failMarkSeen = true;
    QTest::mouseClick(bell, Qt::LeftButton);
    auto *screen = qobject_cast<NotificationsScreen *>(_navigator->currentPage());
    QVERIFY(screen);
    QTRY_COMPARE(screen->state(), NotificationsScreen::State::list);
    const auto countRequests = [this] {
        return _fixture->requestsTo(QStringLiteral("/Notification/unread-count")).size();
    };
    const qsizetype before = countRequests();
    screen->close();
    QTRY_COMPARE(countRequests(), before + 1);
    QTest::qWait(50);
    QCOMPARE(bell->count(), 4);
    QVERIFY(!bell->badgeRect().isNull());
}

void TestNotificationBell::pressingOpensNotificationsAndReloadsAfter() {
    _fixture->fill(2, 2);
    NotificationBell *bell = addBell();
    QTRY_COMPARE(bell->count(), 2);

    const int depth = _navigator->depth();
    QTest::mouseClick(bell, Qt::LeftButton);
    bell->click(); // a quick second press opens nothing more
    QCOMPARE(_navigator->depth(), depth + 1);
    auto *screen = qobject_cast<NotificationsScreen *>(_navigator->currentPage());
    QVERIFY(screen);
    QTRY_COMPARE(screen->state(), NotificationsScreen::State::list);
    QCOMPARE(bell->count(), 0);
    const int countRequests =
        int(_fixture->requestsTo(QStringLiteral("/Notification/unread-count")).size());

    _fixture->countOverride = 5; // new ones arrived while the page was open
    screen->close();
    QTRY_COMPARE(bell->count(), 5);
    QCOMPARE(_fixture->requestsTo(QStringLiteral("/Notification/unread-count")).size(),
             countRequests + 1);

    // Closed again, the bell opens the page once more.
    bell->click();
    QCOMPARE(_navigator->depth(), depth + 1);
}

KELVORA_WIDGET_TEST_MAIN(TestNotificationBell)
#include "tst_notification_bell.moc"
