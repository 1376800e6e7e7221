/*
 * Drives HomeScreen in a real window, checking which bar, section and page are on view after a
 * resize, a click, a key press or a direct call. init() gives each test a fresh window whose root
 * Navigator holds the shell as its first page. The width decides where pages go: from 768 up, the
 * sections live in a nested navigator beside the side bar; below that they belong to the root
 * navigator. A test therefore calls _resize() before it relies on nestedNavigator(), which is null
 * in a narrow window with no nested page open. The session service outlives the tests, so init()
 * resets it.
 */
#include "configs/theme_configs.h"
#include "features/remote/remote_app_config.h"
#include "screens/auth/login_screen.h"
#include "screens/home/home_bottom_bar.h"
#include "screens/home/home_screen.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/api/user_api_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/desktop_sidebar.h"
#include "widgets/general/app_style.h"
#include "widgets/general/dialog.h"
#include "widgets/general/navigator.h"
#include "widgets/general/overlay_host.h"
#include "widgets/nav_item_accessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace kelvora;

namespace {

// Supplies a non-empty token, which makes the saved user count as a session; only the names differ
// between tests.
UserInfoModel storedUser(const QString &first, const QString &last) {
    UserInfoModel user;
    user.token = QStringLiteral("token-123");
    user.firstName = first;
    user.lastName = last;
    user.phoneNumber = QStringLiteral("09121234567");
    return user;
}

// The page has no parent here, so the caller must hand it to a navigator, as every test does right
// after the call.
Page *namedPage(const QString &name) {
    auto *page = new Page;
    page->setObjectName(name);
    return page;
}

// Counts the restyles a widget goes through (one style change event each).
class StyleChangeCounter : public QObject {
public:
    // The counter takes no parent and can live on a test's stack: Qt drops the filter by itself
    // when either object is destroyed.
    explicit StyleChangeCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    // Returning false lets the event go on to the widget; true would swallow the style change and
    // alter what is being measured. Only events of the watched widget arrive here, not those of
    // its children.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::StyleChange)
            ++count;
        return false;
    }
};

} // namespace

// Qt Test runs these slots in the order declared, with init() and cleanup() around each test and
// each data row, so every width in layoutFollowsWindowWidth() starts from its own window.
class TestHomeScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Set before any widget exists. The check that the side bar stands at the right edge depends
    // on this direction.
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }
    void init();
    void cleanup();

    void layoutFollowsWindowWidth_data();
    void layoutFollowsWindowWidth();
    void showTabSelectsSectionAndBars();
    void barsSwitchSections();
    void widePagesOpenBesideSidebarAndCloseOnSectionChange();
    void narrowingKeepsOpenNestedPagesUntilClosed();
    void narrowPagesCoverTheShell();
    void backKeyClosesNestedPageFirst();
    void closedShellIgnoresShowTab();
    void sessionExpiryLeavesOnlySignIn();
    void sidebarItemsAnnounceLabelAndSelection();
    void sidebarAccountName_data();
    void sidebarAccountName();
    // Last: it installs the program's style for the rest of the run.
    void wideningMovesTheSectionsOnce();

private:
    void _resize(int width);

    // Created before the window and released after it, so the shell never outlives the stores it
    // was built with.
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<QWidget> _window;
    // Owned by _window as its child, so it dangles from cleanup() until the next init().
    Navigator *_root = nullptr;
    // The navigator deletes the shell when it is removed for good; the QPointer then turns null,
    // which two tests wait for.
    QPointer<HomeScreen> _home;
};

// The stores and the session are renewed before the shell is constructed, so it sees nothing of
// the test before. The starting width of 1000 lies between 768 and 1199: side bar collapsed,
// nested navigator present.
void TestHomeScreen::init() {
    _stores = std::make_unique<TempStores>();
    AuthSessionService::instance().reset();
    _window = std::make_unique<QWidget>();
    _window->resize(1000, 700);
    _root = new Navigator(_window.get());
    auto *layout = new QVBoxLayout(_window.get());
    // Without margins the shell is exactly as wide as the window, so the rows for 767 and 768 and
    // the right-edge check hold to the pixel.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_root);
    _home = new HomeScreen;
    _root->push(_home);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

// Deleting the window takes the navigator and its pages along. Objects waiting on deleteLater()
// are then flushed while the stores still exist; otherwise they would be destroyed during the next
// test.
void TestHomeScreen::cleanup() {
    _window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _stores.reset();
}

// The second pass picks up work queued while the first one ran, such as layout after the switch,
// so that callers can check the result at once.
void TestHomeScreen::_resize(int width) {
    _window->resize(width, 700);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The rows stand on both sides of each limit: 767 and 768 for bottom bar against side bar, 1199
// and 1200 for a side bar of 92 against one of 320. The 0 of the first row is never compared.
void TestHomeScreen::layoutFollowsWindowWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sidebar");
    QTest::addColumn<int>("sidebarWidth");
    QTest::addColumn<bool>("bottomBar");
    QTest::newRow("767 narrow") << 767 << false << 0 << true;
    QTest::newRow("768 collapsed") << 768 << true << 92 << false;
    QTest::newRow("1199 collapsed") << 1199 << true << 92 << false;
    QTest::newRow("1200 expanded") << 1200 << true << 320 << false;
}

void TestHomeScreen::layoutFollowsWindowWidth() {
    QFETCH(int, width);
    QFETCH(bool, sidebar);
    QFETCH(int, sidebarWidth);
    QFETCH(bool, bottomBar);
    _resize(width);
    QCOMPARE(_home->sidebar()->isVisible(), sidebar);
    QCOMPARE(_home->bottomBar()->isVisible(), bottomBar);
    // For the last row, the bar's local x of 320 must map to 1200 in the window, which puts its
    // left edge at 880.
    if (sidebar) {
        QCOMPARE(_home->sidebar()->width(), sidebarWidth);
        QCOMPARE(_home->sidebar()->isExpanded(), sidebarWidth == DesktopSidebar::expandedWidth);
        // Start side of the Persian layout: the side bar stands at the right edge.
        QCOMPARE(_home->sidebar()->mapTo(_window.get(), QPoint(sidebarWidth, 0)).x(), width);
    }
    // Wide windows hold the sections in the nested navigator; narrow ones do not.
    QCOMPARE(_home->nestedNavigator() != nullptr, sidebar);
}

// Repeated in both layouts because each bar keeps its own selection. The hidden bar has to follow
// as well, or it would show the wrong item after the next resize.
void TestHomeScreen::showTabSelectsSectionAndBars() {
    for (int width : {600, 1000}) {
        _resize(width);
        _home->showTab(HomeScreen::cases);
        QCOMPARE(_home->currentIndex(), 1);
        QVERIFY(_home->section(1)->isVisible());
        QVERIFY(!_home->section(0)->isVisible());
        QVERIFY(NavItemAccessible::isSelected(_home->bottomBar()->items()[1]));
        QVERIFY(NavItemAccessible::isSelected(_home->sidebar()->items()[1]));
        QVERIFY(!NavItemAccessible::isSelected(_home->sidebar()->items()[0]));

        // The profile is the last section, index 4, so the calls with 5 and -1 below probe just
        // outside both ends of the range.
        _home->showProfileTab();
        QCOMPARE(_home->currentIndex(), 4);
        QVERIFY(_home->section(4)->isVisible());

        // Not a section: nothing changes.
        _home->showTab(5);
        _home->showTab(-1);
        QCOMPARE(_home->currentIndex(), 4);
        // Back to the first section, so that the pass at 1000 has to make a real switch to index 1
        // again.
        _home->showTab(0);
    }
}

// The width is set before each click so that the bar being clicked is the one on view.
void TestHomeScreen::barsSwitchSections() {
    _resize(600);
    QTest::mouseClick(_home->bottomBar()->items()[2], Qt::LeftButton);
    QCOMPARE(_home->currentIndex(), 2);
    QVERIFY(_home->section(2)->isVisible());

    _resize(1300);
    QTest::mouseClick(_home->sidebar()->items()[1], Qt::LeftButton);
    QCOMPARE(_home->currentIndex(), 1);
    QVERIFY(_home->section(1)->isVisible());
    // A second click on the selected item keeps it selected.
    QTest::mouseClick(_home->sidebar()->items()[1], Qt::LeftButton);
    QVERIFY(NavItemAccessible::isSelected(_home->sidebar()->items()[1]));
    // The account tile leads to the same section 4 as showProfileTab().
    QTest::mouseClick(_home->sidebar()->accountTile(), Qt::LeftButton);
    QCOMPARE(_home->currentIndex(), 4);
}

// A page pushed from a section in a wide window covers the sections but not the side bar, and the
// root navigator keeps its depth of 1. Choosing another section drops that page.
void TestHomeScreen::widePagesOpenBesideSidebarAndCloseOnSectionChange() {
    _resize(1000);
    _home->showTab(HomeScreen::cases);
    // Looks the navigator up from the section itself, so the result shows where a page opened from
    // that section would go.
    Navigator *nested = Navigator::of(_home->section(1));
    QVERIFY(nested);
    QCOMPARE(nested, _home->nestedNavigator());
    QPointer<Page> casePage = namedPage(QStringLiteral("case-page"));
    nested->push(casePage);
    QCoreApplication::processEvents();
    QVERIFY(casePage->isVisible());
    QVERIFY(_home->sidebar()->isVisible());
    QVERIFY(!_home->section(1)->isVisible());
    QCOMPARE(_root->depth(), 1);

    QTest::mouseClick(_home->sidebar()->items()[2], Qt::LeftButton);
    QCOMPARE(nested->depth(), 1);
    // The removed page may be deleted already or still be waiting for it, so either state passes.
    QVERIFY(casePage.isNull() || !casePage->isVisible());
    QVERIFY(_home->section(2)->isVisible());
}

// Follows one shell through 1000, 600 and 1300. The nested navigator survives the narrowing for as
// long as its page is open; only closing the page lets the sections move to the root navigator.
void TestHomeScreen::narrowingKeepsOpenNestedPagesUntilClosed() {
    _resize(1000);
    // The sections move between layouts; they are never built again.
    const QPointer<QWidget> cases = _home->section(HomeScreen::cases);
    QPointer<Page> casePage = namedPage(QStringLiteral("case-page"));
    _home->nestedNavigator()->push(casePage);
    QCoreApplication::processEvents();

    _resize(600);
    // The exception to the plain width rule: at 600 there is a nested navigator and no bottom bar,
    // because the open page fills the shell.
    QVERIFY(_home->nestedNavigator());
    QVERIFY(casePage->isVisible());
    QVERIFY(!_home->sidebar()->isVisible());
    QVERIFY(!_home->bottomBar()->isVisible());

    casePage->close();
    // Polled, because the change of layout may need the event loop to run after close().
    QTRY_VERIFY(!_home->nestedNavigator());
    QVERIFY(_home->bottomBar()->isVisible());
    QVERIFY(_home->section(0)->isVisible());
    QCOMPARE(Navigator::of(_home->section(0)), _root);
    _resize(1300);
    QVERIFY(_home->nestedNavigator());
    QCOMPARE(Navigator::of(_home->section(0)), _home->nestedNavigator());
    // A non-null QPointer proves the section was not deleted during the moves; the next comparison
    // proves the shell still hands out that same widget.
    QVERIFY(cases);
    QCOMPARE(_home->section(HomeScreen::cases), cases.data());
}

// In a narrow window a section's navigator is the root one, so the page covers the whole shell,
// bottom bar included, until it is closed.
void TestHomeScreen::narrowPagesCoverTheShell() {
    _resize(600);
    Navigator *navigator = Navigator::of(_home->section(1));
    QCOMPARE(navigator, _root);
    QPointer<Page> casePage = namedPage(QStringLiteral("case-page"));
    navigator->push(casePage);
    QCoreApplication::processEvents();
    QVERIFY(casePage->isVisible());
    QVERIFY(!_home->bottomBar()->isVisible());
    casePage->close();
    QTRY_VERIFY(_home->bottomBar()->isVisible());
}

// Escape reaches a widget outside the nested navigator and must still close the page inside it:
// the nested depth goes from 2 to 1 while the shell stays the root's current page.
void TestHomeScreen::backKeyClosesNestedPageFirst() {
    _resize(1000);
    QPointer<Page> casePage = namedPage(QStringLiteral("case-page"));
    _home->nestedNavigator()->push(casePage);
    QCoreApplication::processEvents();
    // Focus on the side bar, outside the nested navigator.
    _home->sidebar()->items()[0]->setFocus();
    QTest::keyClick(_home->sidebar()->items()[0], Qt::Key_Escape);
    QCOMPARE(_home->nestedNavigator()->depth(), 1);
    QCOMPARE(_root->depth(), 1);
    QCOMPARE(_root->currentPage(), _home.data());
}

void TestHomeScreen::closedShellIgnoresShowTab() {
    QCOMPARE(homeKey.currentState(), _home.data());
    // A plain pointer to a shell about to be deleted. It is valid only until the event loop runs,
    // so nothing between here and the last use of leftover may process events.
    HomeScreen *leftover = _home;
    _root->pushAndRemoveAll(namedPage(QStringLiteral("other")));
    // Finished but not yet deleted: a leftover callback reaching it changes nothing.
    QVERIFY(leftover->isFinished());
    QVERIFY(!homeKey);
    QCOMPARE(homeKey.currentState(), nullptr);
    leftover->showTab(2);
    // A live shell would be at 2 now; the finished one stays at its first section.
    QCOMPARE(leftover->currentIndex(), 0);
    QTRY_VERIFY(_home.isNull());
    QVERIFY(!homeKey);
}

// One request answered with 401 must end everything at once: the session is marked expired, the
// stored user is gone, the dialog is closed, and both navigators' pages give way to a single
// LoginScreen.
void TestHomeScreen::sessionExpiryLeavesOnlySignIn() {
    ScriptableServer server;
    QVERIFY(server.start());
    server.on(QStringLiteral("/user/profile"), [](const RecordedRequest &) {
        return ScriptedResponse::json(401, R"({"isSuccess":false,"message":"expired"})");
    });
    RemoteAppConfig::instance().baseUrl = server.baseUrl();
    awaitTask(
        UserStorageService().saveUser(storedUser(QStringLiteral("مریم"), QStringLiteral("احمدی"))));

    // A page beside the side bar and one over the whole window.
    _resize(1000);
    _home->nestedNavigator()->push(namedPage(QStringLiteral("case-page")));
    Page *answerPage = namedPage(QStringLiteral("answer-page"));
    _root->push(answerPage);
    QCoreApplication::processEvents();
    auto *dialog = new Dialog;
    dialog->setBodyText(QStringLiteral("open while the session ends"));
    Dialog::show(answerPage, dialog);
    QVERIFY(OverlayHost::hasOpenOverlay(_window.get()));

    const std::optional<UserProfileModel> profile = awaitTask(UserApiService().getUserProfile());
    // The checks down to the overlay follow without waiting: the screens must have been replaced
    // by the time the awaited request returns. Only the shell's deletion is polled.
    QVERIFY(!profile);
    QVERIFY(AuthSessionService::instance().sessionExpired());
    QCOMPARE(_root->depth(), 1);
    QVERIFY(qobject_cast<LoginScreen *>(_root->currentPage()));
    QVERIFY(!_root->canPop());
    QVERIFY(!OverlayHost::hasOpenOverlay(_window.get()));
    QTRY_VERIFY(_home.isNull());
    QVERIFY(!awaitTask(UserStorageService().getUser()));
    // The sign-in screen stays: no stored session sends it on to a shell.
    QTest::qWait(50);
    QVERIFY(qobject_cast<LoginScreen *>(_root->currentPage()));
}

// Both bars carry an item for index 3, but with different names: the long label in the side bar,
// the short one in the bottom bar. The hidden bottom bar must report the selection too.
void TestHomeScreen::sidebarItemsAnnounceLabelAndSelection() {
    _resize(1000);
    _home->showTab(HomeScreen::legalSearch);
    QAbstractButton *legal = _home->sidebar()->items()[3];
    QAccessibleInterface *item = QAccessible::queryAccessibleInterface(legal);
    QVERIFY(item);
    QCOMPARE(item->role(), QAccessible::Button);
    QCOMPARE(item->text(QAccessible::Name), QStringLiteral("جستجوی قوانین"));
    QVERIFY(item->state().selected);
    QVERIFY(!QAccessible::queryAccessibleInterface(_home->sidebar()->items()[0])->state().selected);
    QAccessibleInterface *barItem =
        QAccessible::queryAccessibleInterface(_home->bottomBar()->items()[3]);
    QCOMPARE(barItem->role(), QAccessible::Button);
    QCOMPARE(barItem->text(QAccessible::Name), QStringLiteral("قوانین"));
    QVERIFY(barItem->state().selected);
    // Collapsed, the full label is the tooltip; expanded, the label is written out.
    QCOMPARE(legal->toolTip(), QStringLiteral("جستجوی قوانین"));
    // The button fetched before the resize is used again, so expanding has to change the existing
    // item and not replace it.
    _resize(1200);
    QCOMPARE(legal->toolTip(), QString());
}

// In the first row the outer blanks are trimmed and the two names joined by one blank. When
// nothing remains after trimming, the general account label is shown.
void TestHomeScreen::sidebarAccountName_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("shown");
    QTest::newRow("names") << QStringLiteral(" مریم") << QStringLiteral("احمدی ")
                           << QStringLiteral("مریم احمدی");
    QTest::newRow("blank") << QStringLiteral(" ") << QString() << QStringLiteral("حساب کاربری");
}

void TestHomeScreen::sidebarAccountName() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, shown);
    awaitTask(UserStorageService().saveUser(storedUser(first, last)));
    // Built on its own after the user is saved, since the shell's side bar from init() is older
    // than that user. The name arrives only after a read from storage, hence the polling.
    DesktopSidebar sidebar;
    QTRY_COMPARE(sidebar.accountName(), shown);
    QCOMPARE(sidebar.accountTile()->accessibleName(), shown);
}

void TestHomeScreen::wideningMovesTheSectionsOnce() {
    // Under the application's style sheet, moving widgets into another parent restyles every
    // widget under them: the sections must reach the nested navigator in one move, and the
    // side bar must still hold them afterwards.
    AppStyle::apply(ThemeConfigs::getLightThemeData());
    _resize(600);
    QWidget *section = _home->section(HomeScreen::cases);
    QVERIFY(!_home->nestedNavigator());
    // Attached only after the narrowing, so earlier restyles are not counted.
    StyleChangeCounter counter(section);
    _resize(1300);
    QVERIFY(_home->nestedNavigator());
    QCOMPARE(Navigator::of(section), _home->nestedNavigator());
    // A second count would mean that the sections passed through another parent on their way.
    QCOMPARE(counter.count, 1);
    _home->showTab(HomeScreen::cases);
    QTRY_VERIFY(section->isVisible());
    _resize(600);
    QCOMPARE(Navigator::of(section), _root);
    // A running total: one from the widening and one from the move back to the root navigator.
    QCOMPARE(counter.count, 2);
    qApp->setStyleSheet(QString());
}

KELVORA_WIDGET_TEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
