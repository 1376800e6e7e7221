/*
 * Checks the list of court sessions, its month grid and the dashboard's session lines, using a
 * scripted case list and a clock and time zone set by the tests. Because the current moment is
 * fixed, headings such as today and tomorrow, the folded past week and the weekly count have exact
 * expected texts. The case list is fetched from the local server, and a change signal or the
 * passing of midnight makes the open pages work out their days again. Tests set the answer and the
 * clock before they open a page, since both are read while it loads.
 */
#include "features/remote/remote_app_config.h"
#include "screens/agenda/agenda_list_model.h"
#include "screens/agenda/agenda_list_view.h"
#include "screens/agenda/agenda_month_view.h"
#include "screens/agenda/agenda_screen.h"
#include "screens/home/home_tab.h"
#include "screens/projects/project_pages.h"
#include "screens/register_screens.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "services/project_refresh_notifier.h"
#include "support/await_task.h"
#include "support/find_child.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "utils/court_sessions.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace kelvora;

namespace {

// 10:00 in Tehran on 30 اسفند 1403, the last day of a leap year.
const QDateTime fixedNow = QDateTime(QDate(2025, 3, 20), QTime(6, 30), Qt::UTC);

// A session text without an offset is taken as Tehran time: "2025-03-20T14:00:00" shows as 14:00.
// With a Z or an offset it is converted, so 06:00Z shows as 09:30.
struct CaseSpec {
    qint64 id;
    QString title;
    QString session; // empty: none
    QString client = {};
    QString court = {};
    QString branch = {};
};

// Wraps the cases the way the list endpoint does, under data.items. Optional values left empty are
// omitted from the item altogether, so a case without a session has no nextSessionDate key instead
// of an empty one.
QByteArray listAnswer(const QList<CaseSpec> &cases) {
    QJsonArray items;
    for (const CaseSpec &spec : cases) {
        QJsonObject item{{"id", spec.id},
                         {"title", spec.title},
                         {"status", "InProgress"},
                         {"createdAt", "2025-01-01T09:00:00Z"}};
        if (!spec.session.isEmpty())
            item.insert("nextSessionDate", spec.session);
        if (!spec.client.isEmpty())
            item.insert("clientName", spec.client);
        if (!spec.court.isEmpty())
            item.insert("courtName", spec.court);
        if (!spec.branch.isEmpty())
            item.insert("branch", spec.branch);
        items.append(item);
    }
    const QJsonObject body{{"isSuccess", true}, {"data", QJsonObject{{"items", items}}}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Seen from the fixed clock, these are one session in the past week, one today, one tomorrow and
// one a month later, plus a case with none: five cases, four sessions. Tests refer to the entries
// by position, so a new case belongs at the end.
QList<CaseSpec> weekOfCases() {
    return {
        {1, QStringLiteral("مطالبه وجه"), QStringLiteral("2025-03-17T09:00:00")}, // 3 days ago
        {2, QStringLiteral("تقسیم ترکه"), QStringLiteral("2025-03-20T14:00:00"),
         QStringLiteral("رضا کریمی"), QStringLiteral("دادگاه خانواده"), QStringLiteral("شعبه ۲۱")},
        // 06:00 UTC on the 21st is 09:30 in Tehran: the first of فروردین 1404.
        {3, QStringLiteral("اجاره"), QStringLiteral("2025-03-21T06:00:00Z")},
        {4, QStringLiteral("بی جلسه"), QString()},
        {5, QStringLiteral("ماه بعد"), QStringLiteral("2025-04-22T08:00:00")},
    };
}

// Takes the place of the real case page, which keeps these tests to the agenda. The case title
// becomes the accessible name, and that is how a test tells which case was opened.
Page *caseStandIn(const ProjectModel &project) {
    auto *page = new Page(new QWidget);
    page->setObjectName(QStringLiteral("project-detail-page"));
    page->setAccessibleName(project.title);
    return page;
}

// Headings, the fold and the sessions are all rows of one flat model, so this list shows grouping
// and order together.
QStringList rowTexts(const AgendaListModel *model) {
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->text(row));
    return texts;
}

} // namespace

// init() and cleanup() run around each test, while initTestCase() runs once before the first.
class TestAgendaScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void groupsByDayAndFoldsThePastWeek();
    void emptyStateSaysHowToAddASession();
    void failureOffersRetry();
    void clickOrEnterOpensTheCase();
    void monthGridMarksTodayAndSessions();
    void monthBesideTheListFrom1200();
    void editedSessionShowsAtOnce();
    void exportIsAskedForNotDone();
    void dashboardShowsNextSessionAndWeekCount();
    void midnightMovesTheDayOn();

private:
    // The default width lies below the 1200 at which the month moves beside the list.
    void open(int width = 1000);

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<ScriptableServer> _server;
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
    // Turns null when the window that holds the screen is destroyed.
    QPointer<AgendaScreen> _screen;
    // Both are read when /case/list is requested, so setting them again changes the answer to a
    // retry or reload.
    QByteArray _answer;
    int _status = 200;
    // Needed by the test that keeps the dashboard open together with the agenda; empty in the
    // others.
    std::unique_ptr<QWidget> _dashboardWindow;
    // A clock that stands at _clockAt, or runs from it while _running runs.
    QDateTime _clockAt;
    // An invalid timer means the clock stands still. Starting it makes the clock advance with real
    // time.
    QElapsedTimer _running;
};

// Right-to-left layout is set for the whole application, because the grid and the side-by-side
// test compare positions that would be mirrored otherwise.
void TestAgendaScreen::initTestCase() {
    QApplication::setLayoutDirection(Qt::RightToLeft);
    ProjectPages::setProjectDetailFactory(caseStandIn);
}

// The clock and the zone are in place before any page is created, so a page has no chance to take
// the computer's own date as today.
void TestAgendaScreen::init() {
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
    CourtSessions::setClock([] { return fixedNow; });
    CourtSessions::setZone(QTimeZone(QByteArrayLiteral("Asia/Tehran")));
    _status = 200;
    _answer = listAnswer(weekOfCases());
    _server->on(QStringLiteral("/case/list"), [this](const RecordedRequest &) {
        return ScriptedResponse{_status, _answer};
    });
}

void TestAgendaScreen::cleanup() {
    CourtSessions::setClock({});
    _dashboardWindow.reset();
    registerScreens();
    ProjectPages::setProjectDetailFactory(caseStandIn);
    _window.reset();
    _server.reset();
    _stores.reset();
}

// Needs _answer, _status and the clock set beforehand. It returns once loading has ended, whether
// in a list, an empty page or an error, so callers can compare the state without waiting.
void TestAgendaScreen::open(int width) {
    _window = std::make_unique<QWidget>();
    _window->resize(width, 760);
    _navigator = new Navigator(_window.get());
    auto *layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_navigator);
    _screen = new AgendaScreen;
    _navigator->push(new Page(_screen));
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    QTRY_VERIFY(_screen->bodyState() != AgendaScreen::BodyState::loading);
}

// The closed list has seven rows: 0 is the fold, 1, 3 and 5 are day headings, and 2, 4 and 6 are
// the sessions below them. The row numbers used in this test and others depend on that.
void TestAgendaScreen::groupsByDayAndFoldsThePastWeek() {
    open();
    QCOMPARE(_screen->bodyState(), AgendaScreen::BodyState::list);
    AgendaListModel *model = _screen->listView()->agendaModel();
    // The past week is one folded row; today and tomorrow are named, later days dated.
    QCOMPARE(rowTexts(model),
             (QStringList{"جلسات گذشته (۱)", "امروز", "تقسیم ترکه", "فردا", "اجاره",
                          "سه‌شنبه ۱۴۰۴/۰۲/۰۲", "ماه بعد"}));
    // The first time was sent without an offset and stays as it is; the one in row 4 was sent as
    // 06:00 UTC and moves by three and a half hours.
    QCOMPARE(model->session(2)->timeText(), QStringLiteral("۱۴:۰۰"));
    QCOMPARE(model->session(2)->placeText(), QStringLiteral("دادگاه خانواده • شعبه ۲۱"));
    QCOMPARE(model->session(4)->timeText(), QStringLiteral("۰۹:۳۰"));
    // A screen reader gets time, title, client and place in one text, since the painted row has no
    // labels of its own to read.
    QCOMPARE(model->data(model->index(2), Qt::AccessibleTextRole).toString(),
             QStringLiteral("۱۴:۰۰، تقسیم ترکه، رضا کریمی، دادگاه خانواده • شعبه ۲۱"));

    // Opening the fold shows the past day under its heading; closing it hides it again.
    QTest::mouseClick(_screen->listView()->viewport(), Qt::LeftButton, {},
                      _screen->listView()->visualRect(model->index(0)).center());
    QVERIFY(model->isPastExpanded());
    QCOMPARE(rowTexts(model).mid(0, 3),
             (QStringList{"جلسات گذشته (۱)", "دوشنبه ۱۴۰۳/۱۲/۲۷", "مطالبه وجه"}));
    // The mouse opened the fold and the keyboard closes it, so both ways are covered.
    _screen->listView()->setCurrentIndex(model->index(0));
    QTest::keyClick(_screen->listView(), Qt::Key_Return);
    QVERIFY(!model->isPastExpanded());
    // Open, the fold adds a heading and a session, nine rows in all; closing must remove both.
    QCOMPARE(model->rowCount(), 7);
}

// Two reasons for an empty agenda at once: a case with no date, and one on the 1st of March, 19
// days before the fixed today. With no session to export, the button is off too.
void TestAgendaScreen::emptyStateSaysHowToAddASession() {
    _answer = listAnswer({{4, QStringLiteral("بی جلسه"), QString()},
                          // Older than the past week: not listed.
                          {6, QStringLiteral("قدیمی"), QStringLiteral("2025-03-01T09:00:00")}});
    open();
    QCOMPARE(_screen->bodyState(), AgendaScreen::BodyState::empty);
    auto *text = requireChild<QLabel>(_screen, "agenda-empty-text");
    QVERIFY(text->isVisible());
    QVERIFY(text->text().contains(QStringLiteral("ویرایش پرونده")));
    QVERIFY(!_screen->exportButton()->isEnabled());
}

// The server recovers before the click, so the same screen has to move from its error state to the
// list without being opened again.
void TestAgendaScreen::failureOffersRetry() {
    _status = 500;
    _answer = R"({"isSuccess":false,"message":"خطای سرور"})";
    open();
    QCOMPARE(_screen->bodyState(), AgendaScreen::BodyState::error);
    auto *retry = requireChild<QAbstractButton>(_screen, "agenda-retry");
    QVERIFY(retry->isVisible());
    _status = 200;
    _answer = listAnswer(weekOfCases());
    QTest::mouseClick(retry, Qt::LeftButton);
    QTRY_COMPARE(_screen->bodyState(), AgendaScreen::BodyState::list);
    QVERIFY(_screen->listView()->isVisible());
}

// Rows 2 and 4 are sessions, row 1 is the heading of today. The keypad's Enter is pressed here, as
// a separate key from the Return used on the fold.
void TestAgendaScreen::clickOrEnterOpensTheCase() {
    open();
    AgendaListView *list = _screen->listView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(2, 0)).center());
    QTRY_COMPARE(_navigator->depth(), 2);
    QCOMPARE(_navigator->currentPage()->accessibleName(), QStringLiteral("تقسیم ترکه"));
    _navigator->pop();
    // The list must be the top page again before it gets the focus and the key.
    QTRY_COMPARE(_navigator->depth(), 1);

    list->setFocus();
    list->setCurrentIndex(list->model()->index(4, 0));
    QTest::keyClick(list, Qt::Key_Enter);
    QTRY_COMPARE(_navigator->depth(), 2);
    QCOMPARE(_navigator->currentPage()->accessibleName(), QStringLiteral("اجاره"));
    // A heading opens nothing.
    _navigator->pop();
    QTRY_COMPARE(_navigator->depth(), 1);
    // Called directly, so the heading is tested even if the view would not pass on a click or key
    // for such a row. The wait then leaves time for a page that should not appear.
    list->activateRow(1);
    QTest::qWait(50);
    QCOMPARE(_navigator->depth(), 1);
}

// An empty rectangle from dayRect() means that the day is not part of the month on view, which is
// how the length of a month is tested here.
void TestAgendaScreen::monthGridMarksTodayAndSessions() {
    open();
    AgendaMonthView *month = _screen->monthView();
    QCOMPARE(month->title(), QStringLiteral("اسفند ۱۴۰۳"));
    QCOMPARE(month->today(), QDate(2025, 3, 20));
    QVERIFY(month->hasSession(QDate(2025, 3, 20)));
    QVERIFY(month->hasSession(QDate(2025, 3, 17)));
    QVERIFY(!month->hasSession(QDate(2025, 3, 18)));
    // The leap year's اسفند has a 30th day; 1 اسفند 1403 (19 February 2025) is a Wednesday, so
    // the first row holds Saturday to Tuesday of the month before: the grid starts at Saturday.
    QVERIFY(!month->dayRect(QDate(2025, 3, 20)).isEmpty());
    // The 21st of March is already the first day of the next month, so the grid of this one has to
    // end with the 20th.
    QVERIFY(month->dayRect(QDate(2025, 3, 21)).isEmpty());
    // The 19th of February is the first of the month, a Wednesday. The 22nd is the next Saturday
    // and so begins the second row, which makes it the lower of the two.
    const QRect first = month->dayRect(QDate(2025, 2, 19));
    const QRect saturday = month->dayRect(QDate(2025, 2, 22));
    const QRect sunday = month->dayRect(QDate(2025, 2, 23));
    QVERIFY(saturday.top() > first.top());
    // Right to left: Saturday at the right, the following days to its left.
    QVERIFY(saturday.left() > sunday.left());
    // dayAt() has to be the reverse of dayRect(), otherwise a click would name another day than
    // the one drawn there.
    QCOMPARE(month->dayAt(saturday.center()), QDate(2025, 2, 22));

    auto *next = requireChild<QAbstractButton>(month, "agenda-month-next");
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(month->title(), QStringLiteral("فروردین ۱۴۰۴"));
    QVERIFY(!month->dayRect(QDate(2025, 3, 21)).isEmpty());
    auto *previous = requireChild<QAbstractButton>(month, "agenda-month-previous");
    QTest::mouseClick(previous, Qt::LeftButton);
    // Two steps back from the first month of 1404 cross the turn of the year and end in the
    // eleventh month of 1403.
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(month->title(), QStringLiteral("بهمن ۱۴۰۳"));
    // 1 فروردین 1405 follows a common year's اسفند of 29 days.
    month->showMonth(1404, 12);
    // The 20th of March 2026 is the 29th and last day here, while in the leap year before, the
    // same date a year earlier was the 30th.
    QVERIFY(!month->dayRect(QDate(2026, 3, 20)).isEmpty());
    QVERIFY(month->dayRect(QDate(2026, 3, 21)).isEmpty());

    // Clicking a day names it (the list brings that day's heading into view).
    month->showMonth(1404, 2);
    QSignalSpy clicked(month, &AgendaMonthView::dayClicked);
    QTest::mouseClick(month, Qt::LeftButton, {}, month->dayRect(QDate(2025, 4, 22)).center());
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.at(0).at(0).toDate(), QDate(2025, 4, 22));
}

// Tests both sides of the limit: at 1200 the month stands beside the list, at 1199 it lies above
// it.
void TestAgendaScreen::monthBesideTheListFrom1200() {
    open(1200);
    QVERIFY(_screen->isSideBySide());
    AgendaMonthView *month = _screen->monthView();
    AgendaListView *list = _screen->listView();
    // Month and list are mapped to the window before comparing, because each one's own coordinates
    // start at zero.
    const QPoint monthAt = month->mapTo(_window.get(), QPoint(0, 0));
    const QPoint listAt = list->mapTo(_window.get(), QPoint(0, 0));
    // At the start side (the right), level with the list.
    QVERIFY(monthAt.x() > listAt.x());
    QCOMPARE(monthAt.y(), listAt.y());
    _window->resize(1199, 760);
    // The layout follows a resize through events, hence the waiting.
    QTRY_VERIFY(!_screen->isSideBySide());
    QTRY_VERIFY(month->mapTo(_window.get(), QPoint(0, 0)).y() + month->height() <=
                list->mapTo(_window.get(), QPoint(0, 0)).y());
}

void TestAgendaScreen::editedSessionShowsAtOnce() {
    open();
    // Taken after loading has finished, so the difference at the end counts only what the change
    // signal caused.
    const int requests = _server->requestCount();
    // Another session date for "اجاره": the change signal reloads the list and the agenda.
    QList<CaseSpec> cases = weekOfCases();
    // 16:15 with the offset +03:30 is 16:15 in Tehran on the 20th. The case leaves tomorrow, whose
    // heading goes with it, and lines up under today after the 14:00 session.
    cases[2].session = QStringLiteral("2025-03-20T16:15:00+03:30");
    _answer = listAnswer(cases);
    ProjectRefreshNotifier::instance().notifyChanged();
    QTRY_COMPARE(rowTexts(_screen->listView()->agendaModel()).mid(1, 3),
                 (QStringList{"امروز", "تقسیم ترکه", "اجاره"}));
    QCOMPARE(_screen->listView()->agendaModel()->session(3)->timeText(), QStringLiteral("۱۶:۱۵"));
    // One signal leads to one request, although both the list and the agenda are renewed by it.
    QCOMPARE(_server->requestCount(), requests + 1);
}

// The screen only emits a signal; it is up to whoever is connected to do the export. The sessions
// it offers include the one inside the closed fold, so there are four, not just the three on view.
void TestAgendaScreen::exportIsAskedForNotDone() {
    open();
    QSignalSpy asked(_screen.data(), &AgendaScreen::exportRequested);
    QVERIFY(_screen->exportButton()->isEnabled());
    QTest::mouseClick(_screen->exportButton(), Qt::LeftButton);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(_screen->sessions().size(), 4);
    QCOMPARE(_screen->sessions().first().caseId, 1); // the past week first
}

// The dashboard's own answer carries no session dates, so the next session and the count have to
// come from the case list.
void TestAgendaScreen::dashboardShowsNextSessionAndWeekCount() {
    _server->on(QStringLiteral("/home/dashboard"), [](const RecordedRequest &) {
        return ScriptedResponse::json(
            200, R"({"isSuccess":true,"data":{"totalCases":5,"lastCases":[]}})");
    });
    _window = std::make_unique<QWidget>();
    _window->resize(1000, 760);
    _navigator = new Navigator(_window.get());
    auto *layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_navigator);
    auto *tab = new HomeTab;
    _navigator->push(new Page(tab));
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    // The week from Saturday 25 اسفند: the sessions of the 17th and 20th March; the one on the
    // first of فروردین (Friday the 21st) belongs to it as well.
    QTRY_COMPARE(requireChild<QLabel>(tab, "home-week-sessions")->text(),
                 QStringLiteral("۳ جلسه در این هفته"));
    // At 10:00 the session of the 17th is over and the one at 14:00 today is still to come, so
    // that one is next.
    QCOMPARE(requireChild<QLabel>(tab, "home-next-session-when")->text(),
             QStringLiteral("امروز پنجشنبه ۱۴۰۳/۱۲/۳۰، ساعت ۱۴:۰۰"));
    QCOMPARE(requireChild<QLabel>(tab, "home-next-session-case")->text(),
             QStringLiteral("تقسیم ترکه"));
    // After the last session of the list there is none to come.
    CourtSessions::setClock([] { return QDateTime(QDate(2025, 6, 1), {}, Qt::UTC); });
    // The signal makes the dashboard work out its lines again with the new clock. By June all four
    // sessions are past and none lies in that week, so the count is zero as well.
    ProjectRefreshNotifier::instance().notifyChanged();
    QTRY_COMPARE(requireChild<QLabel>(tab, "home-next-session-when")->text(),
                 QStringLiteral("جلسه‌ای در پیش نیست"));
    QCOMPARE(requireChild<QLabel>(tab, "home-week-sessions")->text(),
             QStringLiteral("۰ جلسه در این هفته"));
}

// Covers two ways for a day to change: midnight passing while the pages are visible, and a long
// gap while they are hidden.
void TestAgendaScreen::midnightMovesTheDayOn() {
    // The clock stands at 23:59:59.4 in Tehran on the last day of 1403 until the test lets it
    // run; from then on it runs with real time into the first of فروردین 1404.
    _clockAt = QDateTime(QDate(2025, 3, 20), QTime(20, 29, 59, 400), Qt::UTC);
    // Holds the clock 600 milliseconds before midnight, so opening two windows, however long it
    // takes, does not use up the old day.
    _running.invalidate();
    CourtSessions::setClock(
        [this] { return _running.isValid() ? _clockAt.addMSecs(_running.elapsed()) : _clockAt; });
    _server->on(QStringLiteral("/home/dashboard"), [](const RecordedRequest &) {
        return ScriptedResponse::json(
            200, R"({"isSuccess":true,"data":{"totalCases":5,"lastCases":[]}})");
    });
    open();
    // A second window, so that the agenda stays visible instead of being covered by another page.
    _dashboardWindow = std::make_unique<QWidget>();
    _dashboardWindow->resize(1000, 760);
    auto *dashboardNavigator = new Navigator(_dashboardWindow.get());
    auto *layout = new QVBoxLayout(_dashboardWindow.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dashboardNavigator);
    auto *tab = new HomeTab;
    dashboardNavigator->push(new Page(tab));
    _dashboardWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(_dashboardWindow.get()));
    // Finds the label again on each call, so repeated checks do not depend on one label object
    // staying alive.
    const auto nextSession = [tab] {
        return requireChild<QLabel>(tab, "home-next-session-when")->text();
    };
    AgendaListModel *model = _screen->listView()->agendaModel();
    AgendaMonthView *month = _screen->monthView();
    QCOMPARE(rowTexts(model),
             (QStringList{"جلسات گذشته (۱)", "امروز", "تقسیم ترکه", "فردا", "اجاره",
                          "سه‌شنبه ۱۴۰۴/۰۲/۰۲", "ماه بعد"}));
    QCOMPARE(month->title(), QStringLiteral("اسفند ۱۴۰۳"));
    // The day is not over but the 14:00 session is, so the dashboard already names tomorrow's. The
    // agenda goes by days and still lists today's session under its heading.
    QTRY_COMPARE(nextSession(), QStringLiteral("فردا جمعه ۱۴۰۴/۰۱/۰۱، ساعت ۰۹:۳۰"));

    // Midnight passes with both pages open and nothing else happening: today's session joins
    // the past week, tomorrow becomes today, and the grid's today moves into the new year.
    _running.start();
    // Midnight comes about 600 milliseconds after the start, well inside the three seconds
    // allowed.
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(model),
                              (QStringList{"جلسات گذشته (۲)", "امروز", "اجاره",
                                           "سه‌شنبه ۱۴۰۴/۰۲/۰۲", "ماه بعد"}),
                              3000);
    // Not waited for: the grid has to have moved by the time the list shows the new day. It was
    // showing the month of today, so it follows into the new one.
    QCOMPARE(month->today(), QDate(2025, 3, 21));
    QCOMPARE(month->title(), QStringLiteral("فروردین ۱۴۰۴"));
    QTRY_COMPARE_WITH_TIMEOUT(nextSession(), QStringLiteral("امروز جمعه ۱۴۰۴/۰۱/۰۱، ساعت ۰۹:۳۰"),
                              3000);

    // A month of sleep: the pages catch up as soon as they are shown again. A month the user
    // went to in the grid stays on view, with today's mark moved.
    QTest::mouseClick(requireChild<QAbstractButton>(month, "agenda-month-previous"),
                      Qt::LeftButton);
    _window->hide();
    _dashboardWindow->hide();
    // Set while both windows are hidden, and the timer is stopped again so that the clock stands
    // exactly at this moment.
    _clockAt = QDateTime(QDate(2025, 4, 22), QTime(3, 30), Qt::UTC); // 07:00 in Tehran
    _running.invalidate();
    _window->show();
    _dashboardWindow->show();
    // Compared straight after show(), so the catching up has to happen while the page is being
    // shown. The sessions of March are now more than a week old, which leaves no past row at all.
    QCOMPARE(rowTexts(model), (QStringList{"امروز", "ماه بعد"}));
    QCOMPARE(month->today(), QDate(2025, 4, 22));
    QCOMPARE(month->title(), QStringLiteral("اسفند ۱۴۰۳"));
    QCOMPARE(nextSession(),
             QStringLiteral("امروز سه‌شنبه ۱۴۰۴/۰۲/۰۲، ساعت ۰۸:۰۰"));
    // The week now runs from Saturday the 19th to Friday the 25th of April and holds just the
    // session of the 22nd, an hour ahead of the clock.
    QCOMPARE(requireChild<QLabel>(tab, "home-week-sessions")->text(),
             QStringLiteral("۱ جلسه در این هفته"));
}

KELVORA_WIDGET_TEST_MAIN(TestAgendaScreen)
#include "tst_agenda_screen.moc"
