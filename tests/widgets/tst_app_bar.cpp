/*
 * Drives the app bar through real widgets: some tests put it on pages inside a navigator, others
 * show a bar on its own at a chosen width. For each test, init builds fresh stores, a window and a
 * navigator, and cleanup takes them down again. The back control is judged by pushing and popping
 * pages, and the account chip by what was saved in the stores before it loads. Sizes and states
 * that settle only after layout or loading are polled with the QTRY macros, while the rest is
 * compared at once.
 */
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "models/user/user_info_model.h"
#include "screens/register_screens.h"
#include "services/StorageServices/user_storage_service.h"
#include "support/await_task.h"
#include "support/program_look.h"
#include "support/temp_stores.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/home_shell_link.h"
#include "widgets/general/navigator.h"
#include "widgets/header_account.h"

#include <QAbstractButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace kelvora;

namespace {

// A page whose content is a header over an empty body.
Page *pageWithBar(const QString &title, CustomAppBar **bar = nullptr) {
    // The header is a child of the content widget, which is handed to the page, so the caller gets
    // the bar pointer only to look at it and must not delete it.
    auto *content = new QWidget;
    auto *header = new CustomAppBar(title, content);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    layout->addStretch(1);
    if (bar)
        *bar = header;
    return new Page(content);
}

void storeUser(const QString &firstName, const QString &lastName) {
    UserInfoModel user;
    user.token = QStringLiteral("token");
    user.firstName = firstName;
    user.lastName = lastName;
    // The save goes through awaitTask before the caller pushes its page, since the chip made
    // afterwards reads this user.
    awaitTask(UserStorageService().saveUser(user));
}

} // namespace

class TestAppBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void backControlOnlyAboveTheFirstPage();
    void titleSizeFollowsWidth_data();
    void titleSizeFollowsWidth();
    void accountChipWidth_data();
    void accountChipWidth();
    void accountChipName_data();
    void accountChipName();
    void actionsCardParts();
    void accountChipTapOpensProfileOnlyWithShell();

private:
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<QWidget> _window;
    // Owned by _window through Qt's parent tree, so it is never deleted here. It is valid from
    // init until cleanup destroys the window.
    Navigator *_navigator = nullptr;
};

void TestAppBar::initTestCase() {
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

void TestAppBar::init() {
    _stores = std::make_unique<TempStores>();
    _window = std::make_unique<QWidget>();
    _window->resize(1000, 600);
    _navigator = new Navigator(_window.get());
    auto *layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_navigator);
    _window->show();
    // The tests click on widgets and read their geometry, which needs a window that is really on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestAppBar::cleanup() {
    // The window goes first and takes the navigator and its pages along, so no widget is left
    // alive when the stores are removed.
    _window.reset();
    _stores.reset();
}

void TestAppBar::backControlOnlyAboveTheFirstPage() {
    CustomAppBar *firstBar = nullptr;
    CustomAppBar *secondBar = nullptr;
    _navigator->push(pageWithBar(QStringLiteral("پرونده‌ها"), &firstBar));
    QVERIFY(!firstBar->isBackShown());
    QCOMPARE(firstBar->height(), CustomAppBar::barHeight);
    QVERIFY(!firstBar->titleArea()->isEnabled());

    _navigator->push(pageWithBar(QStringLiteral("جزئیات پرونده"), &secondBar));
    // Polled, because the bar may learn its place above another page only once the event loop has
    // run.
    QTRY_VERIFY(secondBar->isBackShown());
    QVERIFY(!firstBar->isBackShown());
    QAbstractButton *back = secondBar->titleArea();
    QCOMPARE(back->toolTip(), QStringLiteral("بازگشت"));
    QVERIFY(back->height() >= CustomAppBar::backMinHeight);
    // In the right-to-left layout the back control sits at the right, 8 from the edge.
    _window->setLayoutDirection(Qt::RightToLeft);
    // QRect::right() is the last column inside the rectangle, hence the extra 1: in a bar 1000
    // wide with a gap of 8, the control must end at column 991.
    QTRY_COMPARE(back->geometry().right(), secondBar->width() - 1 - CustomAppBar::titleGapWithBack);

    // The click must close the second page before it returns, as the depth is compared straight
    // away without polling.
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(_navigator->depth(), 1);
    QVERIFY(!firstBar->isBackShown());
    _window->setLayoutDirection(Qt::LeftToRight);
}

void TestAppBar::titleSizeFollowsWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("pixelSize");
    // The step lies between 359 and 360: below 360 the title has 17 pixels, from 360 on it has 20.
    QTest::newRow("300") << 300 << 17;
    QTest::newRow("359") << 359 << 17;
    QTest::newRow("360") << 360 << 20;
    QTest::newRow("1000") << 1000 << 20;
}

void TestAppBar::titleSizeFollowsWidth() {
    QFETCH(int, width);
    QFETCH(int, pixelSize);
    CustomAppBar bar(QStringLiteral("عنوان"));
    bar.resize(width, CustomAppBar::barHeight);
    bar.show();
    QCOMPARE(bar.titlePixelSize(), pixelSize);
    QCOMPARE(bar.height(), CustomAppBar::barHeight);
}

void TestAppBar::accountChipWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("chipWidth");
    QTest::addColumn<bool>("compact");
    // The widths fit 43% of the bar, cut to a whole number and held between 120 and 200. 300 gives
    // 129 and 360 gives 154.8, cut to 154; 250 would give 107 and is raised to 120; 1000 would
    // give 430 and is lowered to 200.
    QTest::newRow("250: lower clamp") << 250 << 120 << true;
    QTest::newRow("300") << 300 << 129 << true;
    QTest::newRow("360") << 360 << 154 << false;
    QTest::newRow("1000: upper clamp") << 1000 << 200 << false;
}

void TestAppBar::accountChipWidth() {
    QFETCH(int, width);
    QFETCH(int, chipWidth);
    QFETCH(bool, compact);
    CustomAppBar bar(QStringLiteral("عنوان"));
    bar.setShowAccount(true);
    bar.resize(width, CustomAppBar::barHeight);
    bar.show();
    auto *chip = qobject_cast<HeaderAccount *>(bar.accountChip());
    QVERIFY(chip);
    QCOMPARE(chip->objectName(), QStringLiteral("header-account"));
    // The layout sets the chip's width after the bar is shown, so it is polled.
    QTRY_COMPARE(chip->width(), chipWidth);
    QCOMPARE(chip->isCompact(), compact);
}

void TestAppBar::accountChipName_data() {
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("shown");
    QTest::newRow("blank names") << true << ""
                                 << ""
                                 << "کاربر";
    QTest::newRow("spaces only") << true << "  "
                                 << " "
                                 << "کاربر";
    // Both names are stripped of outer spaces and joined with one. When nothing is left after
    // that, or no user is stored, the chip shows the general word for a user instead.
    QTest::newRow("trimmed") << true << " مریم"
                             << "احمدی "
                             << "مریم احمدی";
    QTest::newRow("first name only") << true << "مریم"
                                     << ""
                                     << "مریم";
    QTest::newRow("no stored user") << false << ""
                                    << ""
                                    << "کاربر";
}

void TestAppBar::accountChipName() {
    QFETCH(bool, stored);
    QFETCH(QString, firstName);
    QFETCH(QString, lastName);
    QFETCH(QString, shown);
    if (stored)
        storeUser(firstName, lastName);
    CustomAppBar *bar = nullptr;
    _navigator->push(pageWithBar(QStringLiteral("عنوان"), &bar));
    bar->setShowAccount(true);
    auto *chip = qobject_cast<HeaderAccount *>(bar->accountChip());
    // The spy can be attached only after setShowAccount has made the chip. The test therefore
    // relies on loaded arriving later from the event loop: a signal sent during setShowAccount
    // would be missed and the wait would run out.
    QSignalSpy loaded(chip, &HeaderAccount::loaded);
    QTRY_VERIFY(loaded.size() >= 1);
    QCOMPARE(chip->displayName(), shown);
    QCOMPARE(chip->toolTip(), shown);
}

void TestAppBar::actionsCardParts() {
    CustomAppBar bar(QStringLiteral("عنوان"));
    bar.resize(800, CustomAppBar::barHeight);
    // The card does not exist until one of its parts is switched on.
    QCOMPARE(bar.actionsCard(), nullptr);

    bar.setShowNotifications(true);
    bar.show();
    QVERIFY(bar.actionsCard());
    QCOMPARE(bar.accountChip(), nullptr);
    QVERIFY(!bar.findChild<QWidget *>(QStringLiteral("app-bar-rule")));
    // No bell registered: the 48 × 48 place stays empty, and the miss is an error in the log.
    CustomAppBar::setNotificationBellFactory(nullptr);
    // Must stand before the calls that log the message. QtTest also fails the test if the message
    // never comes, so this line is a check as well.
    QTest::ignoreMessage(QtCriticalMsg, "No widget registered for notification-bell");
    // Switching the part off and on again makes the bar build the bell's place anew, now with no
    // factory set.
    bar.setShowNotifications(false);
    bar.setShowNotifications(true);
    auto *box = bar.findChild<QWidget *>(QStringLiteral("app-bar-bell-box"));
    QVERIFY(box);
    QCOMPARE(box->size(), QSize(48, 48));
    QCOMPARE(bar.notificationBell(), nullptr);

    // A registered bell fills the box; both parts get the rule between them.
    CustomAppBar::setNotificationBellFactory([](QWidget *parent) {
        // The bell is made as a child of the widget passed in, which thereby owns it.
        auto *bell = new QWidget(parent);
        bell->setObjectName(QStringLiteral("fake-bell"));
        return bell;
    });
    bar.setShowAccount(true);
    // Registering the screens must leave the fake bell in the bar, as the name check below
    // confirms.
    registerScreens();
    QVERIFY(bar.notificationBell());
    QCOMPARE(bar.notificationBell()->objectName(), QStringLiteral("fake-bell"));
    auto *rule = bar.findChild<QWidget *>(QStringLiteral("app-bar-rule"));
    QVERIFY(rule);
    QCOMPARE(rule->size(), QSize(1, 24));
    // 16 from the end edge (right-to-left, as the program runs: the left edge).
    QTRY_COMPARE(bar.actionsCard()->geometry().left(), CustomAppBar::actionsEndMargin);
}

void TestAppBar::accountChipTapOpensProfileOnlyWithShell() {
    CustomAppBar *bar = nullptr;
    // Two plain pages lie under the one with the bar, giving a depth of 3, so closing down to the
    // first page can be told from closing just one.
    _navigator->push(new Page());
    _navigator->push(new Page());
    _navigator->push(pageWithBar(QStringLiteral("عنوان"), &bar));
    bar->setShowAccount(true);
    QTRY_VERIFY(bar->accountChip()->isVisible());

    // No shell: nothing happens.
    QTest::mouseClick(bar->accountChip(), Qt::LeftButton);
    QCOMPARE(_navigator->depth(), 3);

    int profileShown = 0;
    auto shell = std::make_unique<QWidget>();
    HomeShellLink::instance().attach(shell.get(), [&] {
        // A QCOMPARE that fails here leaves only the lambda, not the test. The counter then stays
        // at 0, and the comparison after the click fails too.
        QCOMPARE(_navigator->depth(), 1); // the pages are closed first
        ++profileShown;
    });
    QTest::mouseClick(bar->accountChip(), Qt::LeftButton);
    QCOMPARE(_navigator->depth(), 1);
    QCOMPARE(profileShown, 1);

    // A shell that is gone is not called.
    shell.reset();
    QVERIFY(!HomeShellLink::instance().openProfile(_window.get()));
    QCOMPARE(profileShown, 1);
}

KELVORA_WIDGET_TEST_MAIN(TestAppBar)
#include "tst_app_bar.moc"
