#include "screens/register_screens.h"

#include "features/palette/command_palette.h"
#include "features/remote/startup_targets.h"
#include "screens/agenda/agenda_screen.h"
#include "screens/auth/complete_profile_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_tab.h"
#include "screens/laws/legal_search_screen.h"
#include "screens/notifications/notifications_screen.h"
#include "screens/profile/profile_tab.h"
#include "screens/projects/calendar_export.h"
#include "screens/projects/create_case_screen.h"
#include "screens/projects/create_question_screen.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/project_pages.h"
#include "screens/projects/projects_screen.h"
#include "widgets/desktop_sidebar.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/navigator.h"
#include "widgets/general/shortcut_bindings.h"
#include "widgets/general/shortcut_help_dialog.h"
#include "widgets/header_account.h"
#include "widgets/notification_bell.h"

namespace kelvora {

// Only the slots are here. Screens that can name what they open push it themselves: the sign-in
// and profile-completion screens the shell, the case workspace its files, its edit form and a
// question's answer, the legal search its results and articles, the profile tab the questions
// page, the case files screen the preview of a PDF or a picture.

namespace {

// Each start-up target is a root navigator holding its screen, so the screen can replace
// itself and push pages.
template <typename Screen> QWidget *rootNavigatorWith() {
    auto *navigator = new Navigator;
    navigator->setObjectName(QStringLiteral("root-navigator"));
    navigator->push(new Screen);
    return navigator;
}

// The bell's page: pushed over the page the bell is on; done when it closes.
QCoro::Task<> openNotifications(QWidget *from) {
    Navigator *navigator = Navigator::of(from);
    if (!navigator)
        co_return;
    co_await navigator->push(new NotificationsScreen);
}

template <StartupTargets::Factory *Target> bool targetFilled() {
    return bool(*Target);
}

template <int Section> bool sectionFilled() {
    return HomeScreen::hasSectionFactory(Section);
}

struct Slot {
    const char *name;
    bool (*filled)();
};

// Every slot of the program, named as the logs and the tests name it.
const Slot everySlot[] = {
    {"sign-in", targetFilled<&StartupTargets::signIn>},
    {"complete-profile", targetFilled<&StartupTargets::completeProfile>},
    {"home", targetFilled<&StartupTargets::home>},
    {"section-dashboard", sectionFilled<HomeScreen::dashboard>},
    {"section-cases", sectionFilled<HomeScreen::cases>},
    {"section-agenda", sectionFilled<HomeScreen::agenda>},
    {"section-legal-search", sectionFilled<HomeScreen::legalSearch>},
    {"section-profile", sectionFilled<HomeScreen::profile>},
    {"case-detail", ProjectPages::hasProjectDetailFactory},
    {"create-case", ProjectPages::hasCreateCaseFactory},
    {"ask-question", ProjectDetailTimelineScreen::hasAiRequestPageFactory},
    {"account-chip", CustomAppBar::hasAccountChipFactory},
    {"notification-bell", CustomAppBar::hasNotificationBellFactory},
    {"header-search", CustomAppBar::hasSearchButtonFactory},
};
static_assert(HomeScreen::sectionCount == 5, "every section has its slot above");

} // namespace

void registerScreens() {
    // The start-up gate hands over to sign-in, profile completion or the shell.
    StartupTargets::signIn = rootNavigatorWith<LoginScreen>;
    StartupTargets::completeProfile = rootNavigatorWith<CompleteProfileScreen>;
    // The shell wires the shortcut table (Ctrl+K among its rows) on its window when shown.
    StartupTargets::home = rootNavigatorWith<HomeScreen>;

    // The shell's five sections.
    HomeScreen::setSectionFactory(HomeScreen::dashboard, [] { return new HomeTab; });
    HomeScreen::setSectionFactory(HomeScreen::cases, [] { return new ProjectsScreen; });
    HomeScreen::setSectionFactory(HomeScreen::agenda, [] {
        auto *agenda = new AgendaScreen;
        // "افزودن به تقویم": every case's session in one calendar file.
        QObject::connect(agenda, &AgendaScreen::exportRequested, agenda, [agenda] {
            CalendarExport::saveSessions(agenda, agenda->cases(),
                                         CalendarExport::agendaSuggestedName());
        });
        return agenda;
    });
    HomeScreen::setSectionFactory(HomeScreen::legalSearch, [] { return new LegalSearchScreen; });
    HomeScreen::setSectionFactory(HomeScreen::profile, [] { return new ProfileTab; });

    // The case list, the dashboard, the agenda and the create-case form open a case's workspace;
    // the case list and the dashboard open the create-case form.
    ProjectPages::setProjectDetailFactory(
        [](const ProjectModel &project) { return new ProjectDetailTimelineScreen(project); });
    ProjectPages::setCreateCaseFactory([] { return new CreateCaseScreen; });

    // The case workspace's "question", "brief" and "review-brief" open the ask-question form.
    ProjectDetailTimelineScreen::setAiRequestPageFactory(
        [](const QString &caseId, const QString &title, bool startWithBrief,
           const QString &initialText) {
            return new CreateQuestionScreen(
                CreateQuestionScreen::Inputs{caseId, title, startWithBrief, initialText});
        });

    // Every page header that asks for them: the account chip (which opens the profile section)
    // and the bell (which opens the notifications page).
    CustomAppBar::setAccountChipFactory([](QWidget *parent) { return new HeaderAccount(parent); });
    CustomAppBar::setNotificationBellFactory(
        [](QWidget *parent) { return new NotificationBell(openNotifications, parent); });
    // Every page header with a bell has the search icon beside it: it opens the command palette.
    CustomAppBar::setSearchButtonFactory(CommandPalette::searchButton);

    // The keyboard shortcuts name the shell's sections as the side bar does (Ctrl+1 ...).
    ShortcutBindings::setSectionLabels(DesktopSidebar::sectionLabels());
    // Ctrl+K, a row of the shortcut table, opens the command palette; its "show shortcuts"
    // opens the same help as F1.
    ShortcutBindings::setWindowAction(ShortcutAction::openPalette,
                                      [](QWidget *context) { CommandPalette::open(context); });
    CommandPalette::setShowShortcutsHook(ShortcutHelpDialog::open);
}

QStringList unregisteredScreens() {
    QStringList missing;
    for (const Slot &slot : everySlot)
        if (!slot.filled())
            missing.append(QString::fromLatin1(slot.name));
    return missing;
}

} // namespace kelvora
