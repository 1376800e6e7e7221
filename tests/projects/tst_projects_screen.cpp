/*
 * Runs the case list screen in a shown window against a scripted local server and checks its
 * cards, status filter, search, columns, reloads, and empty and failed states. A test usually
 * calls serve() to set the answer and open() to build the window and wait for the first load. It
 * then changes the answer or the HTTP status and raises the refresh notifier to make the screen
 * load again. The server's handler looks at those two members on each request, so they can be
 * changed between loads. init() and cleanup() give each test its own stores, server and saved
 * user. The tests of card texts and divider dashes call static helpers and open no window.
 */
#include "features/remote/remote_app_config.h"
#include "screens/projects/painters/project_card_divider_painter.h"
#include "screens/projects/painters/project_status_badge_painter.h"
#include "screens/projects/project_pages.h"
#include "screens/projects/projects_screen.h"
#include "screens/projects/widgets/project_card_grid.h"
#include "screens/projects/widgets/project_list_model.h"
#include "screens/projects/widgets/project_search_popup.h"
#include "screens/register_screens.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "services/project_refresh_notifier.h"
#include "support/await_task.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "utils/persian_digits.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/toast_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace kelvora;

namespace {

// What a test may vary about one case; listAnswer() fills in the id and creation time. The
// defaults let {"case c", "new"} stand for a case without a client.
struct CaseSpec {
    QString title;
    QString status = QStringLiteral("new");
    QString client;
};

// Builds the body the list route answers with. Ids count up from 100 in list order, so the third
// case has id 102. The creation time is the same throughout, so it cannot tell two cases apart.
QByteArray listAnswer(const QList<CaseSpec> &cases) {
    QJsonArray items;
    int id = 100;
    for (const CaseSpec &spec : cases) {
        QJsonObject item{{"id", id++},
                         {"title", spec.title},
                         {"status", spec.status},
                         {"createdAt", "2024-03-20T09:00:00"}};
        // Without a client the key is left out altogether, rather than sent as an empty string.
        if (!spec.client.isEmpty())
            item.insert("clientName", spec.client);
        items.append(item);
    }
    const QJsonObject body{{"isSuccess", true}, {"data", QJsonObject{{"items", items}}}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Titles run from "Case 0" to "Case count-1". Odd numbers get a client and even ones do not, so
// numbered(3) gives a client to "Case 1" alone.
QList<CaseSpec> numbered(int count, const QString &status = QStringLiteral("new")) {
    QList<CaseSpec> cases;
    for (int i = 0; i < count; ++i)
        cases.append({QStringLiteral("Case %1").arg(i), status,
                      i % 2 ? QStringLiteral("موکل شماره %1").arg(i) : QString()});
    return cases;
}

// The opened case: a plain page named after it, not the case screen (which would send
// requests of its own to the scripted server).
Page *caseStandIn(const ProjectModel &project) {
    auto *page = new Page(new QWidget);
    // Tests recognise an opened case by this object name, and tell which case it is by the
    // accessible name, which keeps the title's spaces.
    page->setObjectName(QStringLiteral("project-detail-page"));
    page->setAccessibleName(project.title);
    return page;
}

} // namespace

class TestProjectsScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void filterShownFromFiveAndResetBelow_data();
    void filterShownFromFiveAndResetBelow();
    void filterMatchesByStatusLabel();
    void olderLoadDoesNotOverwriteANewerOne();
    void searchCountsAndSuggestsSix();
    void longListIsPreparedLikeAShortOne_data();
    void longListIsPreparedLikeAShortOne();
    void blankQueryShowsNothing();
    void submittingOpensTopCaseAndReturnClearsSearch();
    void columnsFollowWindowWidth_data();
    void columnsFollowWindowWidth();
    void failedLoadKeepsLastCases();
    void emptyStates();
    void createdCaseReloadsSignalsAndToasts();
    void cardTexts_data();
    void cardTexts();
    void dividerDashes();

private:
    // Serves `cases` from now on; the next load uses them.
    void serve(const QList<CaseSpec> &cases);
    // Builds the screen in a window `width` wide and waits for its first load.
    void open(int width = 800);
    // Returns at once if no load is running, so call it after the reload has been raised, not
    // before.
    void waitLoaded();

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<ScriptableServer> _server;
    std::unique_ptr<QWidget> _window;
    // A child of _window, so it is valid from open() until cleanup() resets the window.
    Navigator *_navigator = nullptr;
    // Becomes null when the window destroys the screen, which lets waitLoaded() check it before
    // use.
    QPointer<ProjectsScreen> _screen;
    // The handler registered in init() reads this body and _status when a request arrives, so a
    // change counts from the next request on without registering the route again.
    QByteArray _answer;
    int _status = 200;
};

void TestProjectsScreen::initTestCase() {
    // columnsFollowWindowWidth() expects the first card at the right, which depends on this
    // direction.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // The list is tested on its own.
    ProjectPages::setProjectDetailFactory(caseStandIn);
}

void TestProjectsScreen::init() {
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    // The base URL is taken after start(), from the server already running for this test.
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    // The session service is a singleton and outlives a single test, so it is reset before the new
    // user is saved.
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
    // A test that stops early while the server answers 500 must not pass that status on to the
    // next one.
    _status = 200;
    _server->on(QStringLiteral("/case/list"), [this](const RecordedRequest &) {
        return ScriptedResponse{_status, _answer};
    });
}

void TestProjectsScreen::cleanup() {
    registerScreens();
    ProjectPages::setProjectDetailFactory(caseStandIn);
    // The window goes first and takes the screen with it, while the server and the stores it works
    // with still exist.
    _window.reset();
    _server.reset();
    _stores.reset();
}

// Changes just the stored body; the cards on screen stay as they are until something starts a
// reload.
void TestProjectsScreen::serve(const QList<CaseSpec> &cases) {
    _answer = listAnswer(cases);
}

// The navigator and the layout are children of the window, so resetting _window deletes them as
// well.
void TestProjectsScreen::open(int width) {
    _window = std::make_unique<QWidget>();
    _window->resize(width, 700);
    _navigator = new Navigator(_window.get());
    auto *layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_navigator);
    _screen = new ProjectsScreen;
    _navigator->push(new Page(_screen));
    _window->show();
    // Later checks with isVisible() and simulated clicks need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    waitLoaded();
}

void TestProjectsScreen::waitLoaded() {
    QVERIFY(_screen);
    // Once a load has ended no further loadFinished follows by itself, so waiting then would use
    // up the full 5000 ms and fail. The spy is therefore set up just for a load still under way.
    if (_screen->isLoading()) {
        QSignalSpy finished(_screen.data(), &ProjectsScreen::loadFinished);
        QVERIFY(finished.wait(5000));
    }
}

void TestProjectsScreen::filterShownFromFiveAndResetBelow_data() {
    QTest::addColumn<int>("reloaded");
    QTest::addColumn<bool>("filterKept");
    // Four and five lie on either side of the limit from which the filter is offered.
    QTest::newRow("4 cases reset the filter") << 4 << false;
    QTest::newRow("5 cases keep it") << 5 << true;
}

void TestProjectsScreen::filterShownFromFiveAndResetBelow() {
    QFETCH(int, reloaded);
    QFETCH(bool, filterKept);
    serve(numbered(6, QStringLiteral("Closed")));
    open();
    QVERIFY(_screen->filterButton()->isVisible());
    _screen->chooseStatusFilter(QStringLiteral("Closed"));
    // The button shows the label of the chosen status, not the stored value "Closed".
    QCOMPARE(_screen->filterButton()->text(), QStringLiteral("مختومه"));

    serve(numbered(reloaded, QStringLiteral("Closed")));
    ProjectRefreshNotifier::instance().notifyChanged();
    // The notifier has to start the load before it returns. Otherwise waitLoaded() would come back
    // at once and the checks below would look at the old six cases.
    QVERIFY(_screen->isLoading());
    waitLoaded();
    QCOMPARE(_screen->projects().size(), reloaded);
    // With four cases the button goes away, and a filter left on could no longer be taken off with
    // it, so the choice falls back to empty. With five both stay.
    QCOMPARE(_screen->statusFilter(), filterKept ? QStringLiteral("Closed") : QString());
    QCOMPARE(_screen->filterButton()->isVisible(), filterKept);
}

void TestProjectsScreen::filterMatchesByStatusLabel() {
    // "in-progress" and "InProgress" share a label; an unknown status matches no filter.
    serve({{"case a", "InProgress"},
           {"case b", "in-progress"},
           {"case c", "new"},
           {"d", "archived"},
           {"e", "Closed"}});
    open();
    _screen->chooseStatusFilter(QStringLiteral("InProgress"));
    // These are indexes into the whole list as served, not positions in the grid; the loop below
    // relies on this when it looks for row 3.
    QCOMPARE(_screen->filteredRows(), (QList<int>{0, 1}));
    QCOMPARE(_screen->cardGrid()->model()->rowCount(), 2);
    // Row 3 is the "archived" case. It may appear just under the entry with the empty value, which
    // stands for no filter.
    for (const auto &[value, label] : ProjectsScreen::filterEntries()) {
        _screen->chooseStatusFilter(value);
        QCOMPARE(_screen->filteredRows().contains(3), value.isEmpty());
    }
    // An unknown status still gets a label of its own, although none of the filter entries picks
    // it out.
    QCOMPARE(ProjectStatusBadgePainter::shownLabel(QStringLiteral("archived")),
             QStringLiteral("نامشخص"));
    // The status filter also narrows the suggestions, and a new popup replaces the old one.
    QPointer<ProjectSearchPopup> before = _screen->suggestionPopup();
    _screen->chooseStatusFilter(QStringLiteral("new"));
    QVERIFY(before != _screen->suggestionPopup());
    // Counting the children shows that the old popup was destroyed and not merely hidden, so
    // changing the filter does not pile popups up.
    QCOMPARE(_screen->findChildren<ProjectSearchPopup *>().size(), 1);
    QTest::keyClicks(_screen->searchField(), QStringLiteral("case"));
    // Three titles contain "case", but of these just "case c" is new, giving 1. The query stays in
    // the field while the filter changes, so the count has to be worked out again: 2 in progress,
    // then 3 with no filter.
    QCOMPARE(_screen->countLabel()->text(), QStringLiteral("۱ نتیجه پیدا شد"));
    _screen->chooseStatusFilter(QStringLiteral("InProgress"));
    QCOMPARE(_screen->countLabel()->text(), QStringLiteral("۲ نتیجه پیدا شد"));
    _screen->chooseStatusFilter(QString());
    QCOMPARE(_screen->countLabel()->text(), QStringLiteral("۳ نتیجه پیدا شد"));
}

void TestProjectsScreen::olderLoadDoesNotOverwriteANewerOne() {
    serve(numbered(1));
    open();
    // The first reload answers late with three cases; the second one, sent after it, answers
    // at once with two, which must stay.
    int calls = 0;
    // Takes the route over from the handler set in init(). The load made by open() is already
    // done, so calls starts at zero for the two reloads.
    _server->on(QStringLiteral("/case/list"), [&calls](const RecordedRequest &) {
        // Call 1 gets three cases after 300 ms, call 2 gets two without delay, so the answers
        // arrive in the opposite order to the requests.
        ScriptedResponse response{200, listAnswer(numbered(++calls == 1 ? 3 : 2))};
        response.delayMs = calls == 1 ? 300 : 0;
        return response;
    });
    ProjectRefreshNotifier::instance().notifyChanged();
    // The first request must have reached the server before the second is raised, or the delay
    // could fall on the wrong one.
    QTRY_COMPARE(calls, 1);
    ProjectRefreshNotifier::instance().notifyChanged();
    QTRY_COMPARE(calls, 2);
    QTRY_COMPARE(_screen->projects().size(), 2);
    // Waiting 500 ms outlasts the 300 ms delay. Before the late answer has had time to arrive, a
    // size of 2 would not prove that it was ignored.
    QTest::qWait(500);
    QCOMPARE(_screen->projects().size(), 2);
    // Ignoring the older answer must not leave the screen in its loading state either.
    QVERIFY(!_screen->isLoading());
}

void TestProjectsScreen::searchCountsAndSuggestsSix() {
    QList<CaseSpec> cases = numbered(8);
    cases.append({QStringLiteral("Unrelated"), QStringLiteral("new")});
    serve(cases);
    open();
    QLineEdit *field = _screen->searchField();
    QVERIFY(field->isVisible());
    QVERIFY(!_screen->countLabel()->isVisible());
    // Typed in capitals against titles such as "Case 0", to show that letter case does not matter.
    // Eight titles match and "Unrelated" does not.
    QTest::keyClicks(field, QStringLiteral("CASE"));
    QCOMPARE(_screen->searchQuery(), QStringLiteral("CASE"));
    QVERIFY(_screen->countLabel()->isVisible());
    QCOMPARE(_screen->countLabel()->text(), QStringLiteral("۸ نتیجه پیدا شد"));
    auto *popup = _screen->findChild<ProjectSearchPopup *>(QStringLiteral("case-search-results"));
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    // The label counts all eight matches, while the popup stops at six suggestions.
    QCOMPARE(popup->count(), 6);
    QVERIFY(popup->height() <= ProjectSearchPopup::maxHeight);
    QCOMPARE(popup->suggestion(0).title, QStringLiteral("Case 0"));
    // "Case 0" has an even number and so no client; this is the summary line for such a case.
    QCOMPARE(ProjectSearchPopup::summaryFor(popup->suggestion(0)), QStringLiteral("نتیجهٔ جستجو"));
    // The search narrows only the suggestions, never the cards.
    QCOMPARE(_screen->cardGrid()->model()->rowCount(), 9);
}

void TestProjectsScreen::longListIsPreparedLikeAShortOne_data() {
    QTest::addColumn<int>("count");
    // From 500 cases the cards' texts and the search index come from a pool thread.
    QTest::newRow("499 cases, on the interface thread") << 499;
    QTest::newRow("600 cases, on the pool") << 600;
}

void TestProjectsScreen::longListIsPreparedLikeAShortOne() {
    QFETCH(int, count);
    // One fewer than count, because the case added below completes the number. This keeps the 499
    // row just under the limit of 500.
    QList<CaseSpec> cases = numbered(count - 1);
    // The case to find stands last and has a client unlike the others, so finding it shows that
    // the list was prepared to its end.
    cases.append({QStringLiteral("Eviction"), QStringLiteral("Closed"), QStringLiteral("Novin")});
    serve(cases);
    open();
    QAbstractItemModel *model = _screen->cardGrid()->model();
    QCOMPARE(model->rowCount(), count);
    // The last card's texts and the search over every case are as for a short list.
    const QString description =
        model->index(count - 1, 0).data(Qt::AccessibleDescriptionRole).toString();
    QVERIFY2(description.contains(QStringLiteral("Novin")), qPrintable(description));
    QVERIFY(description.contains(QStringLiteral("مختومه")));
    // The word occurs in the client's name and not in the title "Eviction", so the search has to
    // cover clients too.
    QTest::keyClicks(_screen->searchField(), QStringLiteral("novin"));
    QCOMPARE(_screen->countLabel()->text(), QStringLiteral("۱ نتیجه پیدا شد"));
    auto *popup = _screen->findChild<ProjectSearchPopup *>(QStringLiteral("case-search-results"));
    QVERIFY(popup);
    QCOMPARE(popup->count(), 1);
    QCOMPARE(popup->suggestion(0).title, QStringLiteral("Eviction"));
    // keyClicks() adds to what the field already holds, so the earlier query is cleared first.
    _screen->searchField()->clear();
    QTest::keyClicks(_screen->searchField(), QStringLiteral("case 1"));
    // "Case 1", "Case 10".."Case 19", "Case 100".. : every numbered case beginning so.
    int expected = 0;
    // The numbers in range that begin with 1 are 1, 10 to 19 and 100 to 199, so both rows expect 1
    // + 10 + 100 = 111. "Case 21" does not count, as its 1 does not follow the space.
    for (int i = 0; i < count - 1; ++i)
        expected += QString::number(i).startsWith(u'1');
    QCOMPARE(_screen->countLabel()->text(),
             PersianDigits::number(expected) + QStringLiteral(" نتیجه پیدا شد"));
}

void TestProjectsScreen::blankQueryShowsNothing() {
    serve(numbered(3));
    open();
    // Three spaces are text in the field but count as no query, so neither the label nor the popup
    // may appear.
    QTest::keyClicks(_screen->searchField(), QStringLiteral("   "));
    QVERIFY(!_screen->countLabel()->isVisible());
    QVERIFY(!_screen->suggestionPopup()->isVisible());
    // Submitting with no suggestion does nothing.
    QTest::keyClick(_screen->searchField(), Qt::Key_Return);
    // Depth 1 is the list page that open() pushed; an opened case would make it 2.
    QCOMPARE(_navigator->depth(), 1);
}

void TestProjectsScreen::submittingOpensTopCaseAndReturnClearsSearch() {
    // Both cases match the query, the first by its client and the second by its title. The title
    // match must be suggested first although it is served second, or Return would open "Zeta
    // lease".
    serve({{QStringLiteral("Zeta lease"), "new", QStringLiteral("Karimi")},
           {QStringLiteral("  Karimi estate "), "new"}});
    open();
    QLineEdit *field = _screen->searchField();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("karimi"));
    QCOMPARE(_screen->suggestionPopup()->count(), 2);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(_navigator->depth(), 2);
    QCOMPARE(_navigator->currentPage()->objectName(), QStringLiteral("project-detail-page"));
    // The case keeps the spaces around its title; they are trimmed just for the text put in the
    // search field.
    QCOMPARE(_navigator->currentPage()->accessibleName(), QStringLiteral("  Karimi estate "));
    QCOMPARE(field->text(), QStringLiteral("Karimi estate")); // the search label, trimmed
    QVERIFY(!field->hasFocus());

    QVERIFY(_navigator->pop());
    // Retries while events run, since the field need not be empty the moment pop() returns.
    QTRY_COMPARE(field->text(), QString());
    QCOMPARE(_screen->searchQuery(), QString());
    QVERIFY(!_screen->countLabel()->isVisible());
}

void TestProjectsScreen::columnsFollowWindowWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    // The layout changes from one column to two between these neighbouring widths.
    QTest::newRow("899") << 899 << 1;
    QTest::newRow("900") << 900 << 2;
}

void TestProjectsScreen::columnsFollowWindowWidth() {
    QFETCH(int, width);
    QFETCH(int, columns);
    serve(numbered(4));
    open(width);
    ProjectCardGrid *grid = _screen->cardGrid();
    QCOMPARE(grid->columns(), columns);
    // Optional: if the variable names a folder, each row saves a picture there, such as
    // case-list-900.png. No check depends on it.
    if (const QString dir = qEnvironmentVariable("KELVORA_SCREENSHOTS"); !dir.isEmpty())
        _window->grab().save(QStringLiteral("%1/case-list-%2.png").arg(dir).arg(width));
    QAbstractItemModel *model = grid->model();
    const QRect first = grid->visualRect(model->index(0, 0));
    const QRect second = grid->visualRect(model->index(1, 0));
    const int area = grid->viewport()->width();
    if (columns == 2) {
        // The two cards share equally what remains of the viewport after 44, rounded down: an area
        // of 900 would give 856 / 2 = 428 each.
        QCOMPARE(first.width(), (area - 44) / 2);
        QCOMPARE(second.top(), first.top());
        // Right to left: the first card stands at the right.
        QVERIFY(first.left() > second.left());
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1. A card ending
        // at 99 and the next starting at 110 have 110 - 99 - 1 = 10 pixels between them.
        QCOMPARE(first.left() - second.right() - 1, ProjectCardGrid::columnGap);
    } else {
        QCOMPARE(first.width(), area - 30);
        // bottom() is likewise the last pixel row inside the card, so 1 is added before the gap.
        QCOMPARE(second.top(), first.bottom() + 1 + ProjectCardGrid::rowGap);
    }
    // Clicking a card opens its case.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(_navigator->depth(), 2);
    QCOMPARE(_navigator->currentPage()->accessibleName(), QStringLiteral("Case 1"));
}

void TestProjectsScreen::failedLoadKeepsLastCases() {
    serve(numbered(6));
    open();
    _status = 500;
    ProjectRefreshNotifier::instance().notifyChanged();
    // A failed load has to end with loadFinished as well, or this wait would run out.
    waitLoaded();
    QCOMPARE(_screen->bodyState(), ProjectsScreen::BodyState::error);
    auto *retry = _screen->findChild<QPushButton *>(QStringLiteral("case-list-retry"));
    QVERIFY(retry && retry->isVisible());
    // The error changes the body's state but not the cases held, so the search below still finds
    // "Case 5" among the six.
    QCOMPARE(_screen->projects().size(), 6);
    QTest::keyClicks(_screen->searchField(), QStringLiteral("case 5"));
    QCOMPARE(_screen->countLabel()->text(), QStringLiteral("۱ نتیجه پیدا شد"));

    _status = 200;
    // Counted just before the click, so that the difference is what the retry itself sent.
    const int before = _server->requestCount();
    retry->click();
    waitLoaded();
    QCOMPARE(_server->requestCount(), before + 1);
    QCOMPARE(_screen->bodyState(), ProjectsScreen::BodyState::list);
}

void TestProjectsScreen::emptyStates() {
    serve({});
    open();
    QCOMPARE(_screen->bodyState(), ProjectsScreen::BodyState::empty);
    // The label is looked up once and read again further down, where the same widget has to carry
    // the other wording.
    auto *text = requireChild<QLabel>(_screen, QStringLiteral("case-list-empty-text"));
    QCOMPARE(
        text->text(),
        QStringLiteral("هنوز پرونده‌ای برای نمایش وجود ندارد."));
    // With no cases at all the search field is hidden; when just the filter leaves nothing over it
    // stays, as the last check shows.
    QVERIFY(!_screen->searchField()->isVisible());

    serve(numbered(5));
    ProjectRefreshNotifier::instance().notifyChanged();
    waitLoaded();
    // All five cases are new, so this filter matches none of them and the empty state appears
    // although the list holds cases.
    _screen->chooseStatusFilter(QStringLiteral("Closed"));
    QCOMPARE(_screen->bodyState(), ProjectsScreen::BodyState::empty);
    QCOMPARE(text->text(),
             QStringLiteral("پرونده‌ای با این وضعیت پیدا نشد."));
    QVERIFY(_screen->searchField()->isVisible());
}

void TestProjectsScreen::createdCaseReloadsSignalsAndToasts() {
    // The factory keeps a pointer to the page it hands out, so the test can close it with the
    // result a finished or abandoned form would give.
    QPointer<Page> createPage;
    ProjectPages::setCreateCaseFactory([&createPage] {
        createPage = new Page;
        return createPage.data();
    });
    serve(numbered(1));
    open();
    const int notified = ProjectRefreshNotifier::instance().value();
    const int requests = _server->requestCount();
    // Set before the click, so that a reload caused by the creation already gets two cases.
    serve(numbered(2));
    _screen->createButton()->click();
    QVERIFY(createPage);
    createPage->close(true);
    QTRY_COMPARE(_screen->projects().size(), 2);
    // One reload by the screen itself, one more through the change signal it raises.
    QTRY_COMPARE(ProjectRefreshNotifier::instance().value(), notified + 1);
    // A lower bound, because the reload caused by the signal may not have reached the server yet.
    QVERIFY(_server->requestCount() >= requests + 1);
    ToastHost *toasts = ToastHost::of(_screen);
    QTRY_VERIFY(toasts->isShowing());
    QCOMPARE(toasts->currentMessage(), QStringLiteral("پرونده جدید ایجاد شد"));
    QCOMPARE(toasts->currentKind(), ToastKind::success);

    // Closing without creating changes nothing.
    const int after = _server->requestCount();
    _screen->createButton()->click();
    createPage->close(false);
    // Gives whatever follows the closing time to run; checked at once, the counts could be
    // unchanged simply because nothing had happened yet.
    QTest::qWait(50);
    QCOMPARE(ProjectRefreshNotifier::instance().value(), notified + 1);
    QCOMPARE(_server->requestCount(), after);
}

void TestProjectsScreen::cardTexts_data() {
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("court");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QString>("clientShown");
    QTest::addColumn<QString>("courtShown");
    QTest::addColumn<bool>("courtMuted");
    // Spaces around the client are cut off, and a branch that is a bare number gets the word for
    // branch put before it.
    QTest::newRow("bare number branch") << " Rahimi "
                                        << "دادگاه عمومی"
                                        << "12"
                                        << "Rahimi"
                                        << "دادگاه عمومی · شعبه 12" << false;
    // A branch that already begins with that word is taken as it is, so the word does not appear
    // twice.
    QTest::newRow("branch already named") << "x"
                                          << "دادگاه"
                                          << "شعبه ۵"
                                          << "x"
                                          << "دادگاه · شعبه ۵" << false;
    // The same word in its spelling with a hamza must be recognised too.
    QTest::newRow("branch with hamza") << "x"
                                       << "دادگاه"
                                       << "شعبۀ ۷"
                                       << "x"
                                       << "دادگاه · شعبۀ ۷" << false;
    // A known branch is still worth showing, so the text is not muted even though the court is
    // missing.
    QTest::newRow("no court, a branch") << ""
                                        << ""
                                        << "3"
                                        << "نام ثبت نشده"
                                        << "دادگاه ثبت نشده · شعبه 3" << false;
    // Fields holding nothing but spaces count as missing, and with neither court nor branch the
    // line is muted.
    QTest::newRow("nothing") << "  "
                             << " "
                             << " "
                             << "نام ثبت نشده"
                             << "دادگاه ثبت نشده" << true;
}

void TestProjectsScreen::cardTexts() {
    QFETCH(QString, client);
    QFETCH(QString, court);
    QFETCH(QString, branch);
    QFETCH(QString, clientShown);
    QFETCH(QString, courtShown);
    QFETCH(bool, courtMuted);
    ProjectModel project;
    // Capitals and surrounding spaces must not keep a case from counting as closed, which the last
    // check confirms.
    project.status = QStringLiteral(" CLOSED ");
    project.clientName = client;
    project.courtName = court;
    project.branch = branch;
    const ProjectListModel::CardTexts texts = ProjectListModel::cardTextsFor(project);
    QCOMPARE(texts.client, clientShown);
    QCOMPARE(texts.clientMuted, client.trimmed().isEmpty());
    QCOMPARE(texts.court, courtShown);
    QCOMPARE(texts.courtMuted, courtMuted);
    QVERIFY(texts.closed);
}

void TestProjectsScreen::dividerDashes() {
    const QList<QRectF> dashes = ProjectCardDividerPainter::dashRects(QSizeF(12, 9));
    QCOMPARE(dashes.size(), 3);
    QCOMPARE(dashes[1], QRectF(5, 4, 3, 1));
    QCOMPARE(dashes[2].width(), 2.0); // cut at the edge
    QVERIFY(ProjectCardDividerPainter::dashRects(QSizeF(0, 9)).isEmpty());
}

KELVORA_WIDGET_TEST_MAIN(TestProjectsScreen)
#include "tst_projects_screen.moc"
