// The case list and the dashboard against the reference server: signed in like a person would
// be, with cases created through the server's API.
#include "screens/home/home_screen.h"
#include "screens/home/home_tab.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/projects_screen.h"
#include "screens/projects/widgets/project_card_grid.h"
#include "screens/projects/widgets/project_search_popup.h"
#include "services/api/case_api_service.h"
#include "services/project_refresh_notifier.h"
#include "support/await_task.h"
#include "support/e2e_session.h"
#include "support/program_look.h"
#include "utils/persian_digits.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

using namespace kelvora;

namespace {

const QString phone = QStringLiteral("09121110000");

} // namespace

// The slots run in the order declared and share one signed-in session, one window and the cases
// made in initTestCase. refreshSignalReloadsBoth adds a further case that is not in _created, so
// it measures against counts it reads itself.
class TestCasesE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void createdCasesAppearInListAndDashboard();
    void suggestionOpensTheRightCase();
    void refreshSignalReloadsBoth();

private:
    void shot(const QString &name);
    void waitForLoads();
    QString figure(const QString &name) const;

    E2ESession _session;
    std::unique_ptr<QWidget> _window;
    // QPointers turn null when the widgets they point at are destroyed, so none of the three keeps
    // a dangling address once the window is gone.
    QPointer<HomeScreen> _home;
    QPointer<HomeTab> _dashboard;
    QPointer<ProjectsScreen> _list;
    CaseApiService _cases;
    QStringList _created;
};

void TestCasesE2E::initTestCase() {
    if (DevServerProcess::binaryPath().isEmpty())
        QSKIP("the reference server was not built");
    const QString error = _session.start(phone);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // The cases exist before the window opens, so the first load already brings them. Only the
    // second title contains the word that suggestionOpensTheRightCase types, which lets that test
    // expect a single suggestion.
    for (const QString &title :
         {QStringLiteral("دعوای ملکی خانواده نیک‌پور"),
          QStringLiteral("مطالبه وجه چک شرکت آرمان"), QStringLiteral("طلاق توافقی زوجین")}) {
        awaitTask(_cases.createProjectV2(title, QString()));
        _created.append(title);
    }

    // The list test expects two grid columns at this width.
    ShellWindow shell = openShellWindow({1100, 760});
    _window = std::move(shell.window);
    _home = shell.home;
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    _dashboard = qobject_cast<HomeTab *>(_home->section(HomeScreen::dashboard));
    _list = qobject_cast<ProjectsScreen *>(_home->section(HomeScreen::cases));
    // A section of another type casts to null and stops the run here, before waitForLoads
    // dereferences either pointer.
    QVERIFY2(_dashboard && _list, "the shell shows the dashboard and the case list");
    waitForLoads();
}

void TestCasesE2E::cleanupTestCase() {
    _session.finish(_window);
}

// Writes a picture only when KELVORA_SCREENSHOTS names a folder; with /tmp/shots and the name
// "list" the file is /tmp/shots/cases-list.png.
void TestCasesE2E::shot(const QString &name) {
    const QString dir = qEnvironmentVariable("KELVORA_SCREENSHOTS");
    if (!dir.isEmpty())
        _window->grab().save(QStringLiteral("%1/cases-%2.png").arg(dir, name));
}

void TestCasesE2E::waitForLoads() {
    QTRY_VERIFY_WITH_TIMEOUT(!_list->isLoading(), 10000);
    // Every outcome but pending ends the wait, so a test that needs figures still has to check for
    // data itself.
    QTRY_VERIFY_WITH_TIMEOUT(_dashboard->outcome() != HomeTab::Outcome::pending, 10000);
}

QString TestCasesE2E::figure(const QString &name) const {
    // A missing label gives an empty string, so a comparison with the expected figure fails
    // instead of dereferencing null.
    const auto *label = _dashboard->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

void TestCasesE2E::createdCasesAppearInListAndDashboard() {
    _home->showTab(HomeScreen::dashboard);
    QCOMPARE(_dashboard->outcome(), HomeTab::Outcome::data);
    const qint64 total = _dashboard->dashboard()->totalCases;
    QVERIFY(total >= _created.size());
    QCOMPARE(figure(QStringLiteral("home-stat-cases-value")), PersianDigits::number(total));
    // The dash is the placeholder of a figure that has not arrived. This one may come after the
    // dashboard's own outcome, so it is polled.
    QTRY_VERIFY(figure(QStringLiteral("home-stat-searches-value")) != QStringLiteral("—"));
    // The newest cases lead the recent list.
    QStringList recent;
    // Each index must have its row, so the account needs at least recentCount cases. The titles
    // are then looked up without regard to their order.
    for (int i = 0; i < HomeTab::recentCount; ++i) {
        const auto *row =
            _dashboard->findChild<QWidget *>(QStringLiteral("home-recent-case-%1").arg(i));
        QVERIFY(row);
        recent.append(row->accessibleName());
    }
    for (const QString &title : std::as_const(_created))
        QVERIFY2(recent.contains(title), qPrintable(title));
    shot(QStringLiteral("dashboard"));

    _home->showTab(HomeScreen::cases);
    QStringList listed;
    for (const ProjectModel &project : _list->projects())
        listed.append(project.title);
    // The reference server's figure leaves out its sample case, which the list does show.
    QVERIFY(listed.size() >= total);
    for (const QString &title : std::as_const(_created))
        QVERIFY2(listed.contains(title), qPrintable(title));
    // With no search text the grid must hold one row for each loaded project.
    QCOMPARE(_list->cardGrid()->model()->rowCount(), listed.size());
    QCOMPARE(_list->cardGrid()->columns(), 2);
    shot(QStringLiteral("list"));
}

void TestCasesE2E::suggestionOpensTheRightCase() {
    _home->showTab(HomeScreen::cases);
    QLineEdit *field = _list->searchField();
    field->setFocus();
    // Persian letters are typed as key events carrying their text.
    for (const QChar letter : QStringLiteral("آرمان"))
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(letter), Qt::NoModifier);
    ProjectSearchPopup *popup = _list->suggestionPopup();
    QTRY_VERIFY(popup->isVisible());
    // The typed word occurs in one created title only, and the count label has to state the same
    // number in Persian digits.
    QCOMPARE(popup->count(), 1);
    QCOMPARE(_list->countLabel()->text(), QStringLiteral("۱ نتیجه پیدا شد"));
    shot(QStringLiteral("search"));
    // Return is pressed without first moving to a suggestion; the only match must open.
    QTest::keyClick(field, Qt::Key_Return);
    Navigator *nested = _home->nestedNavigator();
    QVERIFY(nested);
    // Depth 2 is the list with the opened case on top of it.
    QTRY_COMPARE(nested->depth(), 2);
    auto *detail = dynamic_cast<ProjectDetailTimelineScreen *>(nested->currentPage());
    QVERIFY(detail);
    QCOMPARE(detail->project().title, QStringLiteral("مطالبه وجه چک شرکت آرمان"));
    shot(QStringLiteral("opened"));
    QVERIFY(nested->pop());
    // Going back must also leave the search field empty, not still holding the typed word.
    QTRY_COMPARE(field->text(), QString());
}

void TestCasesE2E::refreshSignalReloadsBoth() {
    // Both counts are taken before the new case is created, so the waits below can ask for exactly
    // one more.
    const qint64 before = _dashboard->dashboard()->totalCases;
    const qsizetype listedBefore = _list->projects().size();
    const QString title = QStringLiteral("اعتراض به رأی کمیسیون ماده صد");
    awaitTask(_cases.createProjectV2(title, QStringLiteral("شرح")));
    // The case was created straight through the API service, so this signal is what tells the
    // screens to load again.
    ProjectRefreshNotifier::instance().notifyChanged();
    // dashboard() is checked for null on every poll, since it may hold no data while a reload
    // runs.
    QTRY_VERIFY_WITH_TIMEOUT(
        _dashboard->dashboard() && _dashboard->dashboard()->totalCases == before + 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!_list->isLoading() && _list->projects().size() == listedBefore + 1,
                             10000);
    bool listed = false;
    for (const ProjectModel &project : _list->projects())
        listed = listed || project.title == title;
    QVERIFY(listed);
    QCOMPARE(figure(QStringLiteral("home-stat-cases-value")), PersianDigits::number(before + 1));
}

// The macro supplies main(). The .moc include after it is needed because the Q_OBJECT class is
// declared in this source file and not in a header.
KELVORA_WIDGET_TEST_MAIN(TestCasesE2E)
#include "tst_cases_e2e.moc"
