// The agenda and the dashboard's next session against the reference server: a new user's
// seeded cases carry sessions in the coming days, and a session date picked in the case's edit
// form, with the hour typed beside it, shows at once.
#include "configs/theme_configs.h"
#include "screens/agenda/agenda_list_model.h"
#include "screens/agenda/agenda_list_view.h"
#include "screens/agenda/agenda_month_view.h"
#include "screens/agenda/agenda_screen.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_tab.h"
#include "screens/projects/edit_project_screen.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "services/case_list_store.h"
#include "support/case_actions.h"
#include "support/devserver_process.h"
#include "support/program_look.h"
#include "support/temp_stores.h"
#include "utils/court_sessions.h"
#include "utils/jalali_date_utils.h"
#include "utils/persian_digits.h"
#include "utils/session_schedule.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/jalali_date_picker.h"
#include "widgets/general/navigator.h"

#include <QAbstractButton>
#include <QComboBox>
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
    // The user opens the case of the last session from the agenda, edits it and picks
    // tomorrow in the date picker: the case then comes before every other session.
    CaseListStore *store = _home->caseListStore();
    const QTimeZone tehran = CourtSessions::defaultZone();
    const QDate tomorrow = CourtSessions::dayIn(QDateTime::currentDateTimeUtc(), tehran).addDays(1);
    const SessionDay lastDay = _agenda->agenda().upcoming.last();
    const qint64 caseId = lastDay.sessions.last().caseId;
    const QString title = lastDay.sessions.last().title;
    QVERIFY(lastDay.day != tomorrow);

    AgendaListView *list = _agenda->listView();
    const AgendaListModel *model = list->agendaModel();
    int row = model->rowCount() - 1;
    QVERIFY(model->session(row) && model->session(row)->caseId == caseId);
    list->scrollTo(model->index(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(model->index(row)).center());
    ProjectDetailTimelineScreen *casePage = nullptr;
    QTRY_VERIFY((casePage = _window->findChild<ProjectDetailTimelineScreen *>()));
    QTRY_VERIFY_WITH_TIMEOUT(!casePage->isLoading(), 10000);
    QCOMPARE(casePage->project().id, caseId);

    chooseCaseAction(casePage, QStringLiteral("manage"));
    EditProjectScreen *edit = nullptr;
    QTRY_VERIFY((edit = _window->findChild<EditProjectScreen *>()) && edit->isVisible());
    QWidget *sessionField = edit->field(QStringLiteral("next-session"))->editor();
    QTest::mouseClick(sessionField, Qt::LeftButton, {}, sessionField->rect().center());
    JalaliDatePickerDialog *picker = nullptr;
    QTRY_VERIFY((picker = _window->findChild<JalaliDatePickerDialog *>()) && picker->isVisible());
    // Year, month and day, in that order, with the arrow keys as a user would.
    const JalaliDate wanted = JalaliDateUtils::gregorianToJalali(tomorrow);
    for (const auto &[name, value] :
         {std::pair{"jalali-year", wanted.year()}, std::pair{"jalali-month", wanted.month()},
          std::pair{"jalali-day", wanted.day()}}) {
        auto *field = requireChild<QComboBox>(picker, QString::fromLatin1(name));
        field->setFocus();
        const int target = field->findData(value);
        QVERIFY2(target >= 0, name);
        while (field->currentIndex() != target) {
            const int before = field->currentIndex();
            QTest::keyClick(field, field->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
            QVERIFY2(field->currentIndex() != before, name);
        }
    }
    requireChild<QAbstractButton>(picker, QStringLiteral("jalali-date-confirm"))->click();
    // The picker gives the day; the time beside it stays the session's own until the user
    // types another, here with the keyboard: Tab from the date, digits, an arrow.
    CustomTextField *dateField = edit->field(QStringLiteral("next-session"));
    CustomTextField *timeField = edit->field(QStringLiteral("session-time"));
    QTRY_COMPARE(dateField->text(), JalaliDateUtils::formatDate(QDateTime(tomorrow, QTime(12, 0))));
    QCOMPARE(timeField->text(), lastDay.sessions.last().timeText());
    _window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(_window.get()));
    dateField->editor()->setFocus();
    QTest::keyClick(dateField->editor(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), timeField->editor());
    QTest::keyClick(timeField->editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(timeField->editor(), QStringLiteral("0825"));
    QTest::keyClick(timeField->editor(), Qt::Key_End);
    QTest::keyClick(timeField->editor(), Qt::Key_Up);
    QCOMPARE(timeField->text(), QStringLiteral("۰۸:۳۰"));
    QCOMPARE(edit->chosenDate(), std::optional<QDateTime>(QDateTime(tomorrow, QTime(8, 30))));
    shot(QStringLiteral("edit-form"));
    requireChild<QAbstractButton>(edit, QStringLiteral("edit-project-save"))->click();

    // Saved on the server; the change signal brings the new date to the agenda at once, and
    // the old day is gone from the list and the month grid.
    QTRY_VERIFY_WITH_TIMEOUT(_agenda->agenda().upcoming.size() == 3, 10000);
    const SessionDay &first = _agenda->agenda().upcoming.first();
    QCOMPARE(first.heading, QStringLiteral("فردا"));
    QCOMPARE(first.sessions.size(), 2);
    QCOMPARE(first.sessions.first().caseId, caseId);
    // At half past eight on the court's clock, before the seeded session of the same day.
    QCOMPARE(first.sessions.first().timeText(), QStringLiteral("۰۸:۳۰"));
    QCOMPARE(first.sessions.last().timeText(), QStringLiteral("۱۰:۰۰"));
    const int tomorrowRow = model->rowOfDay(tomorrow);
    QVERIFY(tomorrowRow >= 0 && model->session(tomorrowRow + 1));
    QCOMPARE(model->session(tomorrowRow + 1)->caseId, caseId);
    QVERIFY(model->data(model->index(tomorrowRow + 1), Qt::AccessibleTextRole)
                .toString()
                .startsWith(QStringLiteral("۰۸:۳۰، ") + title));
    for (const SessionDay &day : _agenda->agenda().upcoming)
        QVERIFY(day.day != lastDay.day);
    QVERIFY(!_agenda->monthView()->hasSession(lastDay.day));
    QVERIFY(!headingsOf(model).contains(lastDay.heading));
    QVERIFY(store->find(caseId) && store->find(caseId)->nextSessionDate);
    QCOMPARE(CourtSessions::dayIn(*store->find(caseId)->nextSessionDate, tehran), tomorrow);
    const std::optional<QDateTime> reloaded =
        SessionSchedule::sessionInstant(store->find(caseId)->nextSessionDate);
    QVERIFY(reloaded);
    QCOMPARE(SessionSchedule::courtTimeText(*reloaded), QStringLiteral("۰۸:۳۰"));
    QTRY_VERIFY_WITH_TIMEOUT(!casePage->isLoading(), 10000);

    // The form closed back to the case beside the side bar; then the agenda, and the dashboard.
    QVERIFY(_home->nestedNavigator());
    QTRY_COMPARE(_home->nestedNavigator()->currentPage(), static_cast<Page *>(casePage));
    _home->showTab(HomeScreen::agenda);
    QTRY_VERIFY(_agenda->isVisible());
    shot(QStringLiteral("edited"));
    _home->showTab(HomeScreen::dashboard);
    QTRY_COMPARE(label(_dashboard, QStringLiteral("home-next-session-case")), title);
    QCOMPARE(label(_dashboard, QStringLiteral("home-next-session-when")),
             QStringLiteral("فردا ") + CourtSessions::weekdayAndDate(tomorrow) +
                 QStringLiteral("، ساعت ۰۸:۳۰"));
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
