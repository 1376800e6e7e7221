/*
 * Checks that registerScreens() puts the program's own screens into its slots, and that a slot
 * emptied on purpose is named by unregisteredScreens() and opens no page. The slots are shared by
 * the whole process, so a test that empties one would leave it empty for the next; cleanup()
 * registers everything again after each run. init() supplies temporary stores, a local scripted
 * server, a saved user and a window whose navigator already holds one plain page. The emptiers
 * table yields one data row per slot, so its names must match the reported ones exactly.
 */
#include "features/remote/remote_app_config.h"
#include "features/remote/startup_targets.h"
#include "models/project_model.h"
#include "screens/agenda/agenda_screen.h"
#include "screens/auth/complete_profile_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_tab.h"
#include "screens/laws/legal_search_screen.h"
#include "screens/notifications/notifications_screen.h"
#include "screens/profile/profile_tab.h"
#include "screens/projects/create_case_screen.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/project_pages.h"
#include "screens/projects/projects_screen.h"
#include "screens/register_screens.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"
#include "widgets/header_account.h"
#include "widgets/notification_bell.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

using namespace kelvora;

namespace {

// Each slot of the program, by the name an empty one is reported under, and how to empty it.
struct SlotEmptier {
    // Serves both as the data row's name and as the expected report, so it is spelled exactly as
    // unregisteredScreens() spells it.
    const char *name;
    std::function<void()> empty;
};

// The table is built on the first call and kept, so the row numbers made by
// emptySlotIsNamed_data() point at the same entries when emptySlotIsNamed() reads them. Three
// startup targets come first, then one entry per section, then five page and header factories.
const std::vector<SlotEmptier> &emptiers() {
    static const std::vector<SlotEmptier> all = [] {
        std::vector<SlotEmptier> list = {
            {"sign-in",
             [] {
                 StartupTargets::signIn = {};
             }},
            {"complete-profile",
             [] {
                 StartupTargets::completeProfile = {};
             }},
            {"home",
             [] {
                 StartupTargets::home = {};
             }},
        };
        // Indexed by section number, so the order follows the HomeScreen sections: index 4 is
        // section-profile, the number the log gives for HomeScreen::profile. A new section needs a
        // name here too, because the loop runs up to HomeScreen::sectionCount.
        const char *sections[] = {"section-dashboard", "section-cases", "section-agenda",
                                  "section-legal-search", "section-profile"};
        for (int index = 0; index < HomeScreen::sectionCount; ++index)
            list.push_back({sections[index], [index] {
                                // The index is captured by value since the lambda is called long
                                // after the loop has ended.
                                HomeScreen::setSectionFactory(index, {});
                            }});
        list.insert(list.end(), {
                                    {"case-detail",
                                     [] {
                                         ProjectPages::setProjectDetailFactory({});
                                     }},
                                    {"create-case",
                                     [] {
                                         ProjectPages::setCreateCaseFactory({});
                                     }},
                                    {"ask-question",
                                     [] {
                                         ProjectDetailTimelineScreen::setAiRequestPageFactory({});
                                     }},
                                    {"account-chip",
                                     [] {
                                         CustomAppBar::setAccountChipFactory({});
                                     }},
                                    {"notification-bell",
                                     [] {
                                         CustomAppBar::setNotificationBellFactory({});
                                     }},
                                });
        return list;
    }();
    return all;
}

} // namespace

// The composition root: every slot filled with the program's screen, an empty slot named, and
// an empty slot opening nothing rather than a stand-in page.
class TestRegisterScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void everySlotIsFilledAtStart();
    void emptySlotIsNamed_data();
    void emptySlotIsNamed();
    void startupTargetsAreTheProgramScreens();
    void shellSectionsAreTheProgramScreens();
    void casePagesAreTheProgramScreens();
    void headerCarriesChipAndBellAndTheBellOpensNotifications();
    void emptySlotOpensNothing();

private:
    Page *firstPage() const { return _navigator->firstPage(); }

    // Declared in the order init() creates them. Members are destroyed in reverse, so the window
    // would go before the server and the stores even without cleanup().
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<ScriptableServer> _server;
    std::unique_ptr<QWidget> _window;
    // A child of _window, which deletes it; valid only between init() and cleanup().
    Navigator *_navigator = nullptr;
};

void TestRegisterScreens::init() {
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    // Whatever the screens ask for gets an empty success; none of it is looked at here.
    _server->setDefaultResponse({200, R"({"isSuccess":true,"data":null})"});
    // Set after start() and before a screen is built, so that requests go to the local server.
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    // The save is awaited, so the user and token are stored before the first widget exists.
    awaitTask(UserStorageService().saveUser(user));

    _window = std::make_unique<QWidget>();
    _window->resize(900, 700);
    _navigator = new Navigator(_window.get());
    auto *layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_navigator);
    // The bottom page makes the depth 1 from the start: a page that opens shows as depth 2, a
    // refused one leaves it at 1.
    auto *first = new Page(new QWidget);
    new QVBoxLayout(first->content());
    _navigator->push(first);
    _window->show();
}

// Refills the slots first, as emptySlotOpensNothing() ends with three of them empty. The window
// then goes before the server and stores its screens use.
void TestRegisterScreens::cleanup() {
    registerScreens();
    _window.reset();
    // Delivers pending deleteLater() calls, such as those for the roots made in
    // startupTargetsAreTheProgramScreens(), while the server and stores still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _server.reset();
    _stores.reset();
}

void TestRegisterScreens::everySlotIsFilledAtStart() {
    // The test's main registered the screens as the program's entry does.
    QCOMPARE(unregisteredScreens(), QStringList());
}

void TestRegisterScreens::emptySlotIsNamed_data() {
    QTest::addColumn<int>("slot");
    for (int slot = 0; slot < int(emptiers().size()); ++slot)
        QTest::newRow(emptiers()[slot].name) << slot;
}

// Comparing the whole list also proves that the other slots stayed filled: row 3 must report
// section-dashboard and nothing else. The second half shows that registerScreens() can run again
// over slots already filled.
void TestRegisterScreens::emptySlotIsNamed() {
    QFETCH(int, slot);
    const SlotEmptier &emptier = emptiers()[slot];
    emptier.empty();
    QCOMPARE(unregisteredScreens(), QStringList{QString::fromLatin1(emptier.name)});
    registerScreens();
    QCOMPARE(unregisteredScreens(), QStringList());
}

void TestRegisterScreens::startupTargetsAreTheProgramScreens() {
    // Each target is a root navigator holding its screen.
    const auto screenOf = [](const StartupTargets::Factory &factory) -> QWidget * {
        auto *root = qobject_cast<Navigator *>(factory());
        if (!root)
            return nullptr;
        // Without a parent, the root is left to the deferred delete alone. That does not run at
        // once, so the page returned below is still alive when the caller casts it.
        root->setParent(nullptr);
        root->deleteLater();
        return root->currentPage();
    };
    QVERIFY(qobject_cast<LoginScreen *>(screenOf(StartupTargets::signIn)));
    QVERIFY(qobject_cast<CompleteProfileScreen *>(screenOf(StartupTargets::completeProfile)));
    QVERIFY(qobject_cast<HomeScreen *>(screenOf(StartupTargets::home)));
}

void TestRegisterScreens::shellSectionsAreTheProgramScreens() {
    auto *home = new HomeScreen;
    _navigator->push(home);
    // An unfilled section is still a widget, as emptySlotOpensNothing() shows, so the cast to the
    // class tells the program's screen from a blank one where a null check would not.
    QVERIFY(qobject_cast<HomeTab *>(home->section(HomeScreen::dashboard)));
    QVERIFY(qobject_cast<ProjectsScreen *>(home->section(HomeScreen::cases)));
    QVERIFY(qobject_cast<AgendaScreen *>(home->section(HomeScreen::agenda)));
    QVERIFY(qobject_cast<LegalSearchScreen *>(home->section(HomeScreen::legalSearch)));
    QVERIFY(qobject_cast<ProfileTab *>(home->section(HomeScreen::profile)));
}

void TestRegisterScreens::casePagesAreTheProgramScreens() {
    ProjectModel project;
    project.id = 7;
    project.title = QStringLiteral("پرونده");
    // These pages are never pushed on a navigator, so the test owns them itself.
    std::unique_ptr<Page> detail(ProjectPages::projectDetailPage(project));
    auto *workspace = qobject_cast<ProjectDetailTimelineScreen *>(detail.get());
    QVERIFY(workspace);
    // The id shows that the factory passes the given case on to the workspace.
    QCOMPARE(workspace->project().id, 7);
    std::unique_ptr<Page> create(ProjectPages::createCasePage());
    QVERIFY(qobject_cast<CreateCaseScreen *>(create.get()));
}

void TestRegisterScreens::headerCarriesChipAndBellAndTheBellOpensNotifications() {
    auto *bar = new CustomAppBar(QStringLiteral("عنوان"), firstPage()->content());
    firstPage()->content()->layout()->addWidget(bar);
    bar->setShowAccount(true);
    bar->setShowNotifications(true);
    QVERIFY(qobject_cast<HeaderAccount *>(bar->accountChip()));
    auto *bell = qobject_cast<NotificationBell *>(bar->notificationBell());
    QVERIFY(bell);

    // The bar joined a window that was already showing, so the bell may become visible only after
    // some events; a click needs it visible.
    QTRY_VERIFY(bell->isVisible());
    QTest::mouseClick(bell, Qt::LeftButton);
    QCOMPARE(_navigator->depth(), 2);
    QVERIFY(qobject_cast<NotificationsScreen *>(_navigator->currentPage()));
}

void TestRegisterScreens::emptySlotOpensNothing() {
    // A case with no workspace registered: no page goes up, and the log says why.
    ProjectPages::setProjectDetailFactory({});
    // Has to come before the call that logs. An expected message that never arrives fails the
    // test, so this also checks that the log is written.
    QTest::ignoreMessage(QtCriticalMsg, "No screen registered for case-detail");
    const QVariant result = awaitTask(ProjectPages::openProject(firstPage(), ProjectModel{}));
    QVERIFY(!result.isValid());
    QCOMPARE(_navigator->depth(), 1);

    ProjectPages::setCreateCaseFactory({});
    QTest::ignoreMessage(QtCriticalMsg, "No screen registered for create-case");
    QVERIFY(!awaitTask(ProjectPages::createCase(firstPage())));
    QCOMPARE(_navigator->depth(), 1);

    // A section with no screen is blank: no header, nothing that looks like a working page.
    HomeScreen::setSectionFactory(HomeScreen::profile, {});
    auto *home = new HomeScreen;
    _navigator->push(home);
    // Set after the push and just before section(), so it is the request for the section that must
    // log the missing screen.
    QTest::ignoreMessage(QtCriticalMsg, "No screen registered for home section 4");
    QWidget *section = home->section(HomeScreen::profile);
    QVERIFY(section);
    QVERIFY(section->findChildren<QWidget *>().isEmpty());
}

KELVORA_WIDGET_TEST_MAIN(TestRegisterScreens)
#include "tst_register_screens.moc"
