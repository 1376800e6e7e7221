// The agenda and the dashboard's next session against the reference server: a new user's
// seeded cases carry sessions in the coming days, and an edited session date shows at once.
#include "configs/theme_configs.h"
#include "screens/agenda/agenda_list_model.h"
#include "screens/agenda/agenda_list_view.h"
#include "screens/agenda/agenda_screen.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_tab.h"
#include "services/api/case_api_service.h"
#include "services/case_list_store.h"
#include "services/project_refresh_notifier.h"
#include "support/await_task.h"
#include "support/devserver_process.h"
#include "support/program_look.h"
#include "support/temp_stores.h"
#include "utils/court_sessions.h"
#include "utils/persian_digits.h"
#include "widgets/general/navigator.h"

#include <QLabel>
#include <QtTest>

#include <memory>

using namespace kelvora;

namespace {

const QString phone = QStringLiteral("09121110023");

QStringList headingsOf(const AgendaListModel *model) {
    QStringList headings;
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->kind(row) == AgendaListModel::Kind::heading)
            headings.append(model->text(row));
    return headings;
}

} // namespace

class TestAgendaE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void seededSessionsFillTheAgenda();
    void editedSessionShowsInAgendaAndDashboard();

private:
    void shot(const QString &name);
    QString label(QWidget *in, const QString &name) const;

    std::unique_ptr<DevServerProcess> _server;
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<QWidget> _window;
    QPointer<HomeScreen> _home;
    QPointer<AgendaScreen> _agenda;
    QPointer<HomeTab> _dashboard;
    CaseApiService _cases;
};

void TestAgendaE2E::initTestCase() {
    if (DevServerProcess::binaryPath().isEmpty())
        QSKIP("the reference server was not built");
    QApplication::setLayoutDirection(Qt::RightToLeft);
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<DevServerProcess>();
    QVERIFY2(_server->start({QStringLiteral("--seed-user-cases")}), qPrintable(_server->error()));
    const QString signInError = _server->signIn(phone);
    QVERIFY2(signInError.isEmpty(), qPrintable(signInError));

    _window = std::make_unique<QWidget>();
    _window->resize(1280, 760);
    auto *root = new Navigator(_window.get());
    auto *layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    _home = new HomeScreen;
    root->push(_home);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    _dashboard = qobject_cast<HomeTab *>(_home->section(HomeScreen::dashboard));
    _agenda = qobject_cast<AgendaScreen *>(_home->section(HomeScreen::agenda));
    QVERIFY(_dashboard && _agenda);
    QTRY_VERIFY_WITH_TIMEOUT(_home->caseListStore()->isLoaded(), 10000);
    // The dashboard, the case list and the agenda share the one list the shell loaded.
    QVERIFY(_home->section(HomeScreen::cases));
    QTest::qWait(200);
    QCOMPARE(_home->caseListStore()->requestCount(), 1);
}

void TestAgendaE2E::cleanupTestCase() {
    _window.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _server.reset();
    _stores.reset();
}

void TestAgendaE2E::shot(const QString &name) {
    const QString dir = qEnvironmentVariable("KELVORA_SCREENSHOTS");
    if (!dir.isEmpty())
        _window->grab().save(QStringLiteral("%1/agenda-%2.png").arg(dir, name));
}

QString TestAgendaE2E::label(QWidget *in, const QString &name) const {
    const auto *found = in->findChild<QLabel *>(name);
    return found ? found->text() : QString();
}

void TestAgendaE2E::seededSessionsFillTheAgenda() {
    _home->showTab(HomeScreen::agenda);
    QTRY_COMPARE(_agenda->bodyState(), AgendaScreen::BodyState::list);
    // Three seeded cases (tomorrow, in three and in six days) and the sample case (in two).
    const CourtAgenda &agenda = _agenda->agenda();
    QCOMPARE(agenda.upcomingCount(), 4);
    QCOMPARE(agenda.pastCount(), 0);
    const QStringList headings = headingsOf(_agenda->listView()->agendaModel());
    QCOMPARE(headings.size(), 4);
    QCOMPARE(headings.first(), QStringLiteral("فردا"));
    QCOMPARE(agenda.upcoming.first().sessions.first().timeText(), QStringLiteral("۱۰:۰۰"));
    QCOMPARE(agenda.upcoming[1].sessions.first().caseId, 48); // the sample case
    QVERIFY(_agenda->isSideBySide());
    shot(QStringLiteral("seeded"));
}

void TestAgendaE2E::editedSessionShowsInAgendaAndDashboard() {
    // The last seeded case moves to tomorrow at 08:00 in Tehran, before every other session.
    CaseListStore *store = _home->caseListStore();
    const QTimeZone tehran = CourtSessions::defaultZone();
    const QDate tomorrow = CourtSessions::dayIn(QDateTime::currentDateTimeUtc(), tehran).addDays(1);
    const CourtAgenda &before = _agenda->agenda();
    const qint64 caseId = before.upcoming.last().sessions.last().caseId;
    const ProjectModel *project = store->find(caseId);
    QVERIFY(project);
    const QString title = project->title;
    QVERIFY(awaitTask(_cases.updateProject(caseId, project->title, project->caseNumber,
                                           project->status, project->clientName, project->courtName,
                                           project->branch, project->judgeName,
                                           QDateTime(tomorrow, QTime(8, 0), tehran))));
    // What the edit screen signals after saving.
    ProjectRefreshNotifier::instance().notifyChanged();

    QTRY_VERIFY_WITH_TIMEOUT(_agenda->agenda().upcoming.size() == 3, 10000);
    const SessionDay &first = _agenda->agenda().upcoming.first();
    QCOMPARE(first.heading, QStringLiteral("فردا"));
    QCOMPARE(first.sessions.size(), 2);
    QCOMPARE(first.sessions.first().caseId, caseId);
    QCOMPARE(first.sessions.first().timeText(), QStringLiteral("۰۸:۰۰"));
    shot(QStringLiteral("edited"));

    _home->showTab(HomeScreen::dashboard);
    QTRY_COMPARE(label(_dashboard, QStringLiteral("home-next-session-case")), title);
    QCOMPARE(label(_dashboard, QStringLiteral("home-next-session-when")),
             QStringLiteral("فردا ") + CourtSessions::weekdayAndDate(tomorrow) +
                 QStringLiteral("، ساعت ۰۸:۰۰"));
    const int thisWeek =
        CourtSessions::countThisWeek(CourtSessions::fromCases(store->projects(), tehran),
                                     QDateTime::currentDateTimeUtc(), tehran);
    QVERIFY(thisWeek >= 1);
    QCOMPARE(label(_dashboard, QStringLiteral("home-week-sessions")),
             PersianDigits::number(thisWeek) + QStringLiteral(" جلسه در این هفته"));
    shot(QStringLiteral("dashboard"));
}

KELVORA_WIDGET_TEST_MAIN(TestAgendaE2E)
#include "tst_agenda_e2e.moc"
