/*
 * Shows the home tab in a real window against a scripted server and checks what the user would
 * see: figures, recent cases, layouts, errors and toasts. init() sets up fresh stores, a server
 * and a saved user, and has two endpoints answer from _dashboard and _history. A test changes
 * those fields, then calls open(), which builds the window and waits for the first load. The
 * fields are read at each request, so assigning them later decides what the next reload receives.
 * cleanup() takes the window down before the server and the stores.
 */
#include "features/remote/remote_app_config.h"
#include "screens/home/home_tab.h"
#include "screens/laws/legal_search_screen.h"
#include "screens/projects/project_pages.h"
#include "screens/register_screens.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "services/project_refresh_notifier.h"
#include "support/await_task.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/general/eliding_label.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"
#include "widgets/general/toast_host.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

using namespace kelvora;

namespace {

// The data must already be JSON text, since it is pasted in as it is. The envelope says success
// even when a test sends it with status 500, so there the failure lies in the HTTP status alone.
QByteArray ok(const QByteArray &data) {
    return R"({"isSuccess":true,"data":)" + data + "}";
}

// The total and the number of recent items are independent. Ids start at 1 and titles at 0, so
// item 1 is "Recent 0". The extra item goes first and is inserted raw, so it need not be an
// object.
QByteArray dashboard(int total, int recent, const QByteArray &extraItem = {}) {
    QByteArray items;
    if (!extraItem.isEmpty())
        items += extraItem;
    for (int i = 0; i < recent; ++i) {
        // Tests the text built so far instead of the loop index, so the comma is also right after
        // an extra item.
        if (!items.isEmpty())
            items += ',';
        items += R"({"id":)" + QByteArray::number(i + 1) + R"(,"title":"Recent )" +
                 QByteArray::number(i) + R"(","status":"InProgress"})";
    }
    return ok(R"({"totalCases":)" + QByteArray::number(total) + R"(,"lastCases":[)" + items + "]}");
}

// The opened case: a plain page named after it, not the case screen (which would send
// requests of its own to the scripted server).
Page *caseStandIn(const ProjectModel &project) {
    // The title goes into the accessible name so that a test can tell which case was opened.
    auto *page = new Page(new QWidget);
    page->setObjectName(QStringLiteral("project-detail-page"));
    page->setAccessibleName(project.title);
    return page;
}

} // namespace

class TestHomeTab : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first init(). The right-to-left direction holds for the whole
    // application and must be set before a window is built; datesAndFiguresStartAtTheRight()
    // depends on it.
    void initTestCase() {
        QApplication::setLayoutDirection(Qt::RightToLeft);
        ProjectPages::setProjectDetailFactory(caseStandIn);
    }
    void init();
    void cleanup();

    void createLabel_data();
    void createLabel();
    void recentShowsFirstThreeObjects();
    void markupInATitleIsText();
    void longTitleIsElidedNotCut();
    void datesAndFiguresStartAtTheRight();
    void layoutFollowsWidths_data();
    void layoutFollowsWidths();
    void failedHistoryShowsDashOnly();
    void failuresAndEmptyShowInPlace();
    void createdCaseReloadsAndToasts();
    void topicSearchUpdatesTheSearchesFigure();

private:
    // A window `windowWidth` wide holding the tab, `tabWidth` wide (the window's width when 0).
    void open(int windowWidth, int tabWidth = 0);
    // Returns once the dashboard has an outcome and, if that is data, the search count has been
    // reported too.
    void waitDashboard();
    QString text(const QString &name) const;

    // Members are destroyed in reverse order, so even without cleanup() the window would go before
    // the server, and the server before the stores.
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<ScriptableServer> _server;
    std::unique_ptr<QWidget> _window;
    // Owned by the window through its layout, so it may be used only between open() and cleanup().
    Navigator *_navigator = nullptr;
    // Becomes null by itself when the window deletes the tab, which waitDashboard() checks before
    // using it.
    QPointer<HomeTab> _tab;
    ScriptedResponse _dashboard;
    ScriptedResponse _history;
};

void TestHomeTab::init() {
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<ScriptableServer>();
    // The server has to be running before its base URL is handed to the app's configuration on the
    // next line.
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    // The session is reset and the user saved before a tab exists, so no state of an earlier
    // test's session carries over into its first requests.
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
    // The defaults for a test that sets nothing: five cases, two of them recent, and seven
    // searches.
    _dashboard = {200, dashboard(5, 2)};
    _history = {200, ok(R"({"count":7,"items":[]})")};
    // The handlers capture the fixture and return the field's value at the time of the request,
    // not the value it has now.
    _server->on(QStringLiteral("/home/dashboard"),
                [this](const RecordedRequest &) { return _dashboard; });
    _server->on(QStringLiteral("/LegalSearch/history"),
                [this](const RecordedRequest &) { return _history; });
}

void TestHomeTab::cleanup() {
    registerScreens();
    ProjectPages::setProjectDetailFactory(caseStandIn);
    // The tab may still have requests or reads under way, so the window goes first, while the
    // server and the stores still exist.
    _window.reset();
    _server.reset();
    _stores.reset();
}

void TestHomeTab::open(int windowWidth, int tabWidth) {
    _window = std::make_unique<QWidget>();
    _window->resize(windowWidth, 700);
    auto *row = new QHBoxLayout(_window.get());
    // Without margins or spacing the tab gets exactly the width asked for: at 800 and 599 the side
    // panel takes 201 and the navigator the other 599.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _navigator = new Navigator;
    _tab = new HomeTab;
    _navigator->push(new Page(_tab));
    if (tabWidth > 0) {
        // A side panel takes the rest, as the shell's side bar does.
        auto *side = new QWidget;
        side->setFixedWidth(windowWidth - tabWidth);
        row->addWidget(side);
    }
    row->addWidget(_navigator, 1);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    waitDashboard();
}

void TestHomeTab::waitDashboard() {
    QVERIFY(_tab);
    // Made before the wait for the dashboard, so that a search count arriving during that wait is
    // recorded and not missed.
    QSignalSpy history(_tab.data(), &HomeTab::searchCountFinished);
    if (_tab->outcome() == HomeTab::Outcome::pending) {
        QSignalSpy finished(_tab.data(), &HomeTab::dashboardFinished);
        QVERIFY(finished.wait(5000));
    }
    // After a failed dashboard the count is not waited for. If it has already come in, waiting
    // again would run into the five-second timeout.
    if (_tab->outcome() == HomeTab::Outcome::data && history.isEmpty())
        QVERIFY(history.wait(5000));
}

// Looks at any depth below the root. A label that is not there gives "<missing>", so the
// comparison fails with a clear text instead of through a null pointer.
QString HomeTab_text(const QWidget *root, const QString &name) {
    const auto *label = root->findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<missing>");
}

QString TestHomeTab::text(const QString &name) const {
    return HomeTab_text(_tab, name);
}

void TestHomeTab::createLabel_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("label");
    const QString start = QStringLiteral("شروع کار با کلورا");
    const QString create = QStringLiteral("ایجاد پرونده جدید");
    QTest::newRow("no cases, narrow") << 200 << 0 << 600 << start;
    QTest::newRow("no cases, wide") << 200 << 0 << 1000 << start;
    QTest::newRow("five cases") << 200 << 5 << 600 << create;
    // The body says zero cases, but the status is 500: a failed load must not be taken for a user
    // without cases, so the ordinary label is expected.
    QTest::newRow("failed") << 500 << 0 << 600 << create;
}

void TestHomeTab::createLabel() {
    QFETCH(int, status);
    QFETCH(int, total);
    QFETCH(int, width);
    QFETCH(QString, label);
    _dashboard = {status, dashboard(total, 0)};
    open(width);
    QCOMPARE(_tab->createLabel(), label);
    auto *button = _tab->findChild<QAbstractButton *>(QStringLiteral("home-create-button"));
    QVERIFY(button);
    // The button may show its label as text or carry it only as its accessible name; whichever is
    // in use must match.
    QCOMPARE(button->text().isEmpty() ? button->accessibleName() : button->text(), label);
}

void TestHomeTab::recentShowsFirstThreeObjects() {
    // The list starts with the number 42, followed by ten objects. Rows 0 to 2 must still be
    // "Recent 0" to "Recent 2", so what is not an object has to be dropped before the first three
    // are taken.
    _dashboard = {200, dashboard(12, 10, "42")};
    open(600);
    for (int i = 0; i < 3; ++i) {
        auto *row = _tab->findChild<QWidget *>(QStringLiteral("home-recent-case-%1").arg(i));
        QVERIFY(row);
        QCOMPARE(row->accessibleName(), QStringLiteral("Recent %1").arg(i));
    }
    QVERIFY(!_tab->findChild<QWidget *>(QStringLiteral("home-recent-case-3")));
    // All ten objects stay in the loaded data; the limit of three applies to the rows shown.
    QCOMPARE(_tab->dashboard()->lastCases.size(), 10);
    // Tapping a recent case opens that case.
    requireChild<QAbstractButton>(_tab, QStringLiteral("home-recent-case-1"))->click();
    QCOMPARE(_navigator->depth(), 2);
    QCOMPARE(_navigator->currentPage()->accessibleName(), QStringLiteral("Recent 1"));
}

// A title is shown as the server wrote it: markup in it is text, and nothing it names is read.
void TestHomeTab::markupInATitleIsText() {
    const QString title = QStringLiteral("<b>پرونده</b><img src=\"/dev/stdin\"><table><tr><td>x");
    // Zero generated items, so the extra one is the only row. The quotes in the title are escaped
    // for JSON and must come back unescaped, or the label search below finds nothing.
    _dashboard = {200, dashboard(1, 0,
                                 R"({"id":7,"title":")" +
                                     QString(title).replace(u'"', QStringLiteral("\\\"")).toUtf8() +
                                     R"(","status":"InProgress"})")};
    open(600);
    auto *row = _tab->findChild<QWidget *>(QStringLiteral("home-recent-case-0"));
    QVERIFY(row);
    QLabel *shown = nullptr;
    for (QLabel *label : row->findChildren<QLabel *>())
        if (label->text() == title)
            shown = label;
    QVERIFY(shown);
    // With Qt's default AutoText a label guesses from the tags that its text is rich and would
    // render them, so plain text has to be set explicitly.
    QCOMPARE(shown->textFormat(), Qt::PlainText);
}

// A title longer than two lines at a narrow window: two whole lines and an ellipsis, never
// lines cut through at the top and bottom of the row.
void TestHomeTab::longTitleIsElidedNotCut() {
    const QString title =
        QStringLiteral(
            "دعوای مطالبه وجه چک و خسارت تأخیر تأدیه علیه شرکت "
            "بازرگانی پارس‌گستران و شرکای ایشان در دادگاه "
            "عمومی")
            .repeated(2);
    _dashboard = {
        200,
        dashboard(1, 0, R"({"id":7,"title":")" + title.toUtf8() + R"(","status":"InProgress"})")};
    open(600);
    auto *row = _tab->findChild<QWidget *>(QStringLiteral("home-recent-case-0"));
    QVERIFY(row);
    ElidingLabel *shown = nullptr;
    // text() still returns the full title when less is shown, so the label can be found by it;
    // shownLines() tells what is really drawn.
    for (ElidingLabel *label : row->findChildren<ElidingLabel *>())
        if (label->text() == title)
            shown = label;
    QVERIFY(shown);
    // The label gets its size only after layout has run, so this is polled before lines and height
    // are measured.
    QTRY_VERIFY(shown->isVisible() && shown->width() > 0);
    QCOMPARE(shown->shownLines().size(), 2);
    QVERIFY(shown->isElided());
    const int line = QFontMetrics(shown->font()).lineSpacing();
    // Two lines in a label lower than two line spacings would be cut at the edges, even with the
    // line count right.
    QVERIFY2(shown->height() >= 2 * line,
             qPrintable(QStringLiteral("%1 < %2").arg(shown->height()).arg(2 * line)));
}

// Labels of digits alone have no direction of their own: they still begin at the start side.
void TestHomeTab::datesAndFiguresStartAtTheRight() {
    open(600);
    QLabel *figure = _tab->findChild<QLabel *>(QStringLiteral("home-stat-searches-value"));
    QVERIFY(figure);
    auto *row = _tab->findChild<QWidget *>(QStringLiteral("home-recent-case-0"));
    QVERIFY(row);
    QLabel *date = nullptr;
    // Picks a label without a single letter in any script, so digits and separators pass. If
    // several qualify, the last one is used.
    for (QLabel *label : row->findChildren<QLabel *>())
        if (!label->text().isEmpty() && !label->text().contains(QRegularExpression("\\p{L}")))
            date = label;
    QVERIFY(date);
    for (QLabel *label : {figure, date}) {
        QTRY_VERIFY(label->isVisible() && label->width() > 0);
        // The side is judged from the drawn pixels, because an alignment setting alone does not
        // show where the digits end up. The corner pixel serves as the background colour.
        const QImage image = label->grab().toImage();
        const QColor background = image.pixelColor(0, 0);
        // These starting values mean that no ink was found: the first dark column lowers inkLeft
        // and raises inkRight.
        int inkRight = -1, inkLeft = image.width();
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qAbs(image.pixelColor(x, y).lightness() - background.lightness()) > 60) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
        QVERIFY2(inkRight >= 0, qPrintable(label->text()));
        // In a label 100 pixels wide with ink in columns 60 to 97, the gap on the right is 100 - 1
        // - 97 = 2, which passes. The left must be free for more than 4 pixels; otherwise text
        // filling the whole label would pass for either side.
        QVERIFY2(image.width() - 1 - inkRight <= 4 && inkLeft > 4,
                 qPrintable(QStringLiteral("%1: ink %2..%3 of %4")
                                .arg(label->text())
                                .arg(inkLeft)
                                .arg(inkRight)
                                .arg(image.width())));
    }
}

void TestHomeTab::layoutFollowsWidths_data() {
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("tabWidth");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<bool>("sideBySide");
    QTest::addColumn<int>("buttonWidth");
    // The button width is 0 because it is not checked here: layoutFollowsWidths() returns early
    // for a narrow layout.
    QTest::newRow("767 narrow") << 767 << 0 << false << false << 0;
    QTest::newRow("768 wide") << 768 << 0 << true << true << 100;
    // 599 wide with margins of 20: 559 available, so the button goes under the figures.
    QTest::newRow("559 available stacks") << 800 << 599 << true << false << 100;
    // One pixel more than the row above: 600 less two margins of 20 leaves 560, enough for a row.
    // Both rows are wide although the tab is below 768, since the window's 800 decides that.
    QTest::newRow("600 available in a row") << 800 << 600 << true << true << 100;
    QTest::newRow("1200 big button") << 1200 << 1108 << true << true << 150;
}

void TestHomeTab::layoutFollowsWidths() {
    QFETCH(int, windowWidth);
    QFETCH(int, tabWidth);
    QFETCH(bool, wide);
    QFETCH(bool, sideBySide);
    QFETCH(int, buttonWidth);
    open(windowWidth, tabWidth);
    QCOMPARE(_tab->isWide(), wide);
    // Exactly one of the two layouts may exist at a time, so the absent one is checked as well.
    QCOMPARE(_tab->findChild<QWidget *>(QStringLiteral("home-layout-wide")) != nullptr, wide);
    QCOMPARE(_tab->findChild<QWidget *>(QStringLiteral("home-layout-narrow")) != nullptr, !wide);
    if (!wide)
        return;
    auto *block = _tab->findChild<QWidget *>(QStringLiteral("home-figures-block"));
    QVERIFY(block);
    // A property that was never set also reads as false, so the rows expecting true are the ones
    // that prove it is set.
    QCOMPARE(block->property("sideBySide").toBool(), sideBySide);
    auto *button = requireChild<QWidget>(_tab, QStringLiteral("home-create-button"));
    QCOMPARE(button->width(), buttonWidth);
    // Narrowing the window across 768 switches the layout without a reload.
    const int requests = _server->requestCount();
    _window->resize(700, 700);
    QTRY_VERIFY(_tab->findChild<QWidget *>(QStringLiteral("home-layout-narrow")));
    // An equal request count shows that the new layout was filled from data already loaded.
    QCOMPARE(_server->requestCount(), requests);
}

void TestHomeTab::failedHistoryShowsDashOnly() {
    _history = {500, ok("null")};
    open(600);
    // The figure from the dashboard must survive the failed history: each figure depends on its
    // own request.
    QCOMPARE(text(QStringLiteral("home-stat-cases-value")), QStringLiteral("۵"));
    QCOMPARE(text(QStringLiteral("home-stat-searches-value")), QStringLiteral("—"));

    // The next reload asks again; while it is pending the last value stays.
    _history = {200, ok(R"({"count":7,"items":[]})")};
    ProjectRefreshNotifier::instance().notifyChanged();
    // Checked before the event loop has run again, so no new answer can have been handled yet.
    QCOMPARE(text(QStringLiteral("home-stat-cases-value")), QStringLiteral("۵"));
    QSignalSpy history(_tab.data(), &HomeTab::searchCountFinished);
    QVERIFY(history.wait(5000));
    QCOMPARE(text(QStringLiteral("home-stat-searches-value")), QStringLiteral("۷"));
    QCOMPARE(_server->lastRequest().queryValue(QStringLiteral("page")), QStringLiteral("1"));
}

void TestHomeTab::failuresAndEmptyShowInPlace() {
    _dashboard = {500, ok("null")};
    open(1000);
    QVERIFY(_tab->findChild<QWidget *>(QStringLiteral("home-figures-error")));
    QCOMPARE(text(QStringLiteral("home-recent-error")),
             QStringLiteral("خطا در بارگذاری پرونده‌ها"));
    // A failed load is reported inside the tab only; a toast as well would say it twice.
    QVERIFY(!ToastHost::of(_tab)->isShowing());

    _dashboard = {200, dashboard(0, 0)};
    ProjectRefreshNotifier::instance().notifyChanged();
    // Until the answer arrives the error stays.
    QVERIFY(_tab->findChild<QWidget *>(QStringLiteral("home-figures-error")));
    waitDashboard();
    // Polled, so that the check does not depend on waitDashboard() having caught this particular
    // reload.
    QTRY_COMPARE(text(QStringLiteral("home-recent-empty")),
                 QStringLiteral("هیچ پرونده‌ای وجود ندارد"));
    // An empty account shows a real zero, unlike a failed request, which shows a dash.
    QCOMPARE(text(QStringLiteral("home-stat-cases-value")), QStringLiteral("۰"));
}

void TestHomeTab::createdCaseReloadsAndToasts() {
    QPointer<Page> createPage;
    // The lambda refers to a local variable, so this factory must not be called after the test
    // returns; cleanup() registers the screens again.
    ProjectPages::setCreateCaseFactory([&createPage] {
        createPage = new Page;
        return createPage.data();
    });
    open(600);
    // Set after open(), so the first load got five cases with two recent ones, and only a reload
    // can bring six and three.
    _dashboard = {200, dashboard(6, 3)};
    const int notified = ProjectRefreshNotifier::instance().value();
    requireChild<QAbstractButton>(_tab, QStringLiteral("home-create-button"))->click();
    QVERIFY(createPage);
    // Closing with true reports that a case was created, which is what starts the reload and the
    // toast.
    createPage->close(true);
    QTRY_COMPARE(text(QStringLiteral("home-stat-cases-value")), QStringLiteral("۶"));
    QVERIFY(_tab->findChild<QWidget *>(QStringLiteral("home-recent-case-2")));
    // One created case must give exactly one notification.
    QCOMPARE(ProjectRefreshNotifier::instance().value(), notified + 1);
    ToastHost *toasts = ToastHost::of(_tab);
    QTRY_VERIFY(toasts->isShowing());
    QCOMPARE(toasts->currentMessage(), QStringLiteral("پرونده جدید ایجاد شد"));
}

void TestHomeTab::topicSearchUpdatesTheSearchesFigure() {
    open(1000);
    QCOMPARE(text(QStringLiteral("home-stat-searches-value")), QStringLiteral("۷"));
    // The search screen opened below gets an empty law list as its answer here.
    _server->on(QStringLiteral("/LawLibrary/laws"), [](const RecordedRequest &) {
        return ScriptedResponse{200, ok("[]")};
    });
    // Acts like a server that counts searches: answering one raises the history count from 7 to 8.
    // The search finds no articles, and the figure must change all the same.
    _server->on(QStringLiteral("/LegalSearch"), [this](const RecordedRequest &) {
        _history = {200, ok(R"({"count":8,"items":[]})")};
        return ScriptedResponse{200, ok(R"({"articles":[]})")};
    });

    // A topic search run from a page above the dashboard: the dashboard underneath shows the
    // new count without another sign-in or reload.
    auto *search = new LegalSearchScreen;
    // The home tab stays alive under the new page, so its labels can still be read through _tab.
    _navigator->push(new Page(search));
    QTRY_VERIFY(search->isVisible());
    QTest::mouseClick(requireChild<QAbstractButton>(search, QStringLiteral("legal-search-tab-1")),
                      Qt::LeftButton);
    search->topicField()->setPlainText(QStringLiteral("فروشنده ماشین معیوب را فروخت"));
    QTest::mouseClick(requireChild<QAbstractButton>(search, QStringLiteral("legal-search-submit")),
                      Qt::LeftButton);
    // Read from the covered tab, with no call to notifyChanged() in between: the finished search
    // itself must lead to a new history request.
    QTRY_COMPARE(text(QStringLiteral("home-stat-searches-value")), QStringLiteral("۸"));
}

KELVORA_WIDGET_TEST_MAIN(TestHomeTab)
#include "tst_home_tab.moc"
