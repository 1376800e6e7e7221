/*
 * Drives the legal search screen in a shown window against a scriptable server: counting words,
 * sending a topic search, its failures, the paged history and the results page. init() prepares
 * the server, the signed-in user and an empty window; a test then sets its answers and calls
 * _openScreen(), because the history is loaded on opening. The history answer reads _historyTotal
 * at each request, so a test can change what the next load brings. Results open as a second page,
 * which is why the window's depth tells whether a search led anywhere.
 */
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "features/remote/remote_app_config.h"
#include "screens/laws/law_library_view.h"
#include "screens/laws/legal_search_results_screen.h"
#include "screens/laws/legal_search_screen.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/general/navigator.h"
#include "widgets/general/toast_host.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

QByteArray envelope(const QByteArray &data) {
    return R"({"isSuccess":true,"data":)" + data + "}";
}

// Page `page` of 10 earlier searches (fewer on the last), of `total` in all.
QByteArray historyPage(int page, int total) {
    // Page 3 of 25 runs from 21 to min(30, 25), so it has 5 rows. With a total of 0, or a page
    // past the end, the loop does not run and the items are empty.
    QByteArray items;
    for (int i = (page - 1) * 10 + 1; i <= std::min(page * 10, total); ++i) {
        if (!items.isEmpty())
            items += ',';
        // The id is the position in the whole history, counted from 1, so row 10 of the joined
        // list must have id 11.
        items += R"({"id":)" + QByteArray::number(i) + R"(,"queryText":"جست‌وجوی )" +
                 QByteArray::number(i) + "\"}";
    }
    // The count is the total and not the number of rows on this page; the screen can tell from it
    // whether more are left.
    return envelope(R"({"count":)" + QByteArray::number(total) + R"(,"items":[)" + items + "]}");
}

// Eight words by the count in validation_data(), so it is well above the five that a search needs.
const QString fiveWords = QStringLiteral("خریدار ماشین را با عیب پنهان تحویل گرفت");

} // namespace

// The topic search: validation, the search and its failures, the history with paging, retry
// and reopening, and the results page.
class TestLegalSearchScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void validation_data();
    void validation();
    void searchOpensResultsAndReloadsHistory();
    void goneDuringASearch_data();
    void goneDuringASearch();
    void searchFailures_data();
    void searchFailures();
    void historyPagesAppend();
    void historyRetryAndReopen();
    void switchingKeepsBothPanels();
    void resultsLines();

private:
    void _openScreen();
    // The topic search segment, chosen as the user does.
    void _chooseTopicSearch() {
        QTest::mouseClick(_find<QAbstractButton>("legal-search-tab-1"), Qt::LeftButton);
        QCOMPARE(_screen->selectedSegment(), 1);
    }
    // Looks under the search screen. Widgets of a results page belong to another page and are
    // looked up from there.
    template <typename T> T *_find(const char *key) const {
        return requireChild<T>(_screen, QString::fromLatin1(key));
    }
    void _clickHistoryRow(int row);
    // The path must be equal, so counting "/LegalSearch" leaves out the requests to
    // "/LegalSearch/history".
    int _requests(const QString &path) const {
        int count = 0;
        for (const RecordedRequest &request : _server->requests())
            count += request.path == path;
        return count;
    }

    std::unique_ptr<TempStores> _stores;
    ScriptableServer *_server = nullptr;
    std::unique_ptr<Navigator> _window;
    // Becomes null when the screen is deleted, which goneDuringASearch() checks for.
    QPointer<LegalSearchScreen> _screen;
    // Read by the history answer at the time of each request, not when the answer is set up.
    int _historyTotal = 0;
};

void TestLegalSearchScreen::initTestCase() {
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

// Leaves the window without a page. The screen loads its history on opening, so a test first sets
// the total and the answers it wants and then calls _openScreen().
void TestLegalSearchScreen::init() {
    _stores = std::make_unique<TempStores>();
    _server = new ScriptableServer(this);
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
    // The library panel of the screen asks for the laws; an empty list is enough for these tests.
    _server->on("/LawLibrary/laws", [](const RecordedRequest &) {
        return ScriptedResponse{200, envelope("[]")};
    });
    // The test object lives on across its test functions, so the total left by the one before has
    // to be reset.
    _historyTotal = 0;
    _server->on("/LegalSearch/history", [this](const RecordedRequest &request) {
        return ScriptedResponse{200,
                                historyPage(request.queryValue("page").toInt(), _historyTotal)};
    });
    _window = std::make_unique<Navigator>();
    _window->setLayoutDirection(Qt::RightToLeft);
    _window->resize(1000, 800);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestLegalSearchScreen::cleanup() {
    _window.reset();
    // The override is shared by the services and not tied to one screen. Left in place, the 500 ms
    // set by searchFailures() would apply to the tests after it.
    ApiServiceBase::setDeadlineOverrideForTesting(std::nullopt);
    delete _server;
    _server = nullptr;
    _stores.reset();
}

// Returns once the first history page has been answered, with success or not, so tests can look at
// the history straight away.
void TestLegalSearchScreen::_openScreen() {
    _screen = new LegalSearchScreen;
    _window->push(new Page(_screen));
    QTRY_VERIFY(!_screen->isHistoryLoading());
}

void TestLegalSearchScreen::_clickHistoryRow(int row) {
    auto *list = _find<QListView>("legal-search-history");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
}

void TestLegalSearchScreen::validation_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("words");
    // The number is not counted, which leaves this one word short of a valid query.
    QTest::newRow("four words and a number") << QStringLiteral("فروشنده ماشین را پس 1402") << 4;
    QTest::newRow("five Persian words") << QStringLiteral("فروشنده ماشین معیوب را فروخت") << 5;
    QTest::newRow("more words") << fiveWords << 8;
    // The two joiners sit inside words; splitting at them would give 6 instead of 4.
    QTest::newRow("zero-width non-joiners join")
        << QStringLiteral("می\u200cخواهم خانه\u200cام را بفروشم") << 4;
    QTest::newRow("only blanks") << QStringLiteral("   \n\t ") << 0;
    // Only "الف" has a letter in it; digits in either script and punctuation alone make no word.
    QTest::newRow("digits and punctuation do not count")
        << QStringLiteral(" ۱۲۳ ... !! ؟ 42 الف ") << 1;
    // The words are parted by a no-break space, a tab, a plain space and an em space, and each of
    // them has to separate.
    QTest::newRow("any script, any white space")
        << QStringLiteral("The\u00a0buyer\tfound a\u2003defect") << 5;
    QTest::newRow("a letter beside digits counts") << QStringLiteral("ماده۱۲ 12") << 1;
}

void TestLegalSearchScreen::validation() {
    QFETCH(QString, text);
    QFETCH(int, words);
    QCOMPARE(LegalSearchScreen::countedWords(text), words);
    // Ties the validity to the same count: five words are enough, four are not.
    QCOMPARE(LegalSearchScreen::isQueryValid(text), words >= 5);
}

void TestLegalSearchScreen::searchOpensResultsAndReloadsHistory() {
    _server->on("/LegalSearch", [this](const RecordedRequest &) {
        // The history grows at the moment the search is answered, so a history load sent
        // afterwards lists it and one sent before would not.
        _historyTotal = 1;
        return ScriptedResponse{200,
                                envelope(R"({"articles":[{"article_id":7,"law_title":"قانون مدنی",
            "article_number":12,"title":"","content":"متن ماده"}]})")};
    });
    _openScreen();
    QVERIFY(!_find<QWidget>("legal-search-history-block")->isVisible()); // nothing to list yet
    _chooseTopicSearch();
    auto *submit = _find<QAbstractButton>("legal-search-submit");

    // Too few words: the message, and nothing is sent.
    _screen->topicField()->setPlainText(QStringLiteral("ماشین معیوب"));
    QTest::mouseClick(submit, Qt::LeftButton);
    QVERIFY(_find<QLabel>("legal-search-validation")->isVisible());
    QCOMPARE(_find<QLabel>("legal-search-validation")->text(), LegalSearchScreen::validationText);
    QCOMPARE(_requests("/LegalSearch"), 0);

    _screen->topicField()->setPlainText(QStringLiteral("  ") + fiveWords + QStringLiteral(" \n"));
    QTest::mouseClick(submit, Qt::LeftButton);
    QVERIFY(!_find<QLabel>("legal-search-validation")->isVisible());
    // These checks run right after the tap, before the event loop can bring the answer: the field
    // is locked and the button tells that a search is running.
    QVERIFY(_screen->isSearching());
    QVERIFY(!_screen->topicField()->isEnabled());
    QCOMPARE(submit->text(), QStringLiteral("در حال جست‌وجو…"));
    QTRY_COMPARE(_window->depth(), 2);

    QCOMPARE(_requests("/LegalSearch"), 1);
    // The history is loaded again after the search, so the last request is not the search itself;
    // it has to be picked out by its path.
    RecordedRequest search;
    for (const RecordedRequest &request : _server->requests())
        if (request.path == QStringLiteral("/LegalSearch"))
            search = request;
    QCOMPARE(search.method, QByteArray("POST"));
    QCOMPARE(Json::parse(search.body.toStdString())["query"].get<std::string>(),
             fiveWords.toStdString());              // trimmed
    QCOMPARE(_requests("/LegalSearch/history"), 2); // on opening, and again after the search
    QCOMPARE(_screen->history().size(), 1);         // the first page again, with the new search

    auto *results = qobject_cast<LegalSearchResultsScreen *>(_window->currentPage());
    QVERIFY(results);
    QCOMPARE(results->query(), fiveWords);
    QCOMPARE(requireChild<QLabel>(results, "legal-search-count-line")->text(),
             QStringLiteral("۱ ماده مرتبط"));
    _window->pop();
    // Back on the search screen the form is ready again: the typed text is still there, and the
    // history block, hidden before, now has a row to show.
    QTRY_COMPARE(_window->depth(), 1);
    QVERIFY(!_screen->isSearching());
    QCOMPARE(_screen->topicField()->toPlainText().trimmed(), fiveWords);
    QVERIFY(_find<QWidget>("legal-search-history-block")->isVisible());
}

void TestLegalSearchScreen::searchFailures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QString>("shown");
    QTest::newRow("server message")
        << 500 << QByteArray(R"({"isSuccess":false,"message":"سرور مشغول است"})") << 0
        << QStringLiteral("سرور مشغول است");
    // Status 200 with isSuccess false is still a failure, and without a message from the server a
    // fixed text stands in.
    QTest::newRow("refusal without message")
        << 200 << QByteArray(R"({"isSuccess":false})") << 0
        << QStringLiteral("جست‌وجوی قوانین انجام نشد");
    // The articles come as an object where a list is expected, so the answer cannot be read
    // although it reports success.
    QTest::newRow("malformed answer")
        << 200 << envelope(R"({"articles":{}})") << 0 << LegalSearchScreen::searchFailedText;
    // The answer would be a success, but its 1500 ms are past the 500 ms deadline that the test
    // sets.
    QTest::newRow("past the deadline")
        << 200 << envelope("{}") << 1500 << LegalSearchScreen::searchFailedText;
}

void TestLegalSearchScreen::searchFailures() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, delayMs);
    QFETCH(QString, shown);
    // Captures copies, because the server keeps this handler beyond the end of the function.
    _server->on("/LegalSearch", [=](const RecordedRequest &) {
        ScriptedResponse response{status, body};
        response.delayMs = delayMs;
        return response;
    });
    _openScreen();
    // Set after the screen has opened, so that the short deadline applies to the search and not to
    // the first history load.
    ApiServiceBase::setDeadlineOverrideForTesting(std::chrono::milliseconds(500));
    _chooseTopicSearch();
    _screen->topicField()->setPlainText(fiveWords);
    QTest::mouseClick(_find<QAbstractButton>("legal-search-submit"), Qt::LeftButton);
    QTRY_VERIFY(!_screen->isSearching());
    QCOMPARE(_screen->searchError(), std::optional<QString>(shown));
    QCOMPARE(_find<QLabel>("legal-search-error")->text(), shown);
    QVERIFY(_find<QLabel>("legal-search-error")->isVisible());
    // No results page was opened; the error is shown on the screen itself.
    QCOMPARE(_window->depth(), 1);
    QCOMPARE(_screen->topicField()->toPlainText(), fiveWords); // the form as it was
}

void TestLegalSearchScreen::goneDuringASearch_data() {
    QTest::addColumn<bool>("destroy"); // deleted at once (a sign-out) rather than closed
    QTest::newRow("closed") << false;
    QTest::newRow("destroyed") << true;
}

void TestLegalSearchScreen::goneDuringASearch() {
    // The search answers after the screen is gone: no history load, no results page.
    QFETCH(bool, destroy);
    _server->on("/LegalSearch", [](const RecordedRequest &) {
        return ScriptedResponse{200, envelope(R"({"articles":[]})")};
    });
    _openScreen();
    _chooseTopicSearch();
    _screen->topicField()->setPlainText(fiveWords);
    // Holding starts after the opening has loaded the history. The check of the held path below
    // makes sure that it is the search that waits.
    _server->holdRequest(0);
    QTest::mouseClick(_find<QAbstractButton>("legal-search-submit"), Qt::LeftButton);
    QVERIFY(_server->waitForHeld());
    QCOMPARE(_server->heldRequest().path, QStringLiteral("/LegalSearch"));
    auto *page = qobject_cast<Page *>(_window->currentPage());
    QVERIFY(page);
    // Deleting takes the page away at once, while closing goes through the page's own way out;
    // afterwards the screen must be gone in both cases.
    if (destroy)
        delete page;
    else
        page->close();
    // Deferred deletions are normally carried out when control returns to the event loop. Sending
    // them here makes the screen go before the answer is released.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!_screen);
    // Counted before the release, so that a history load caused by the late answer would show as a
    // difference.
    const int history = _requests("/LegalSearch/history");
    _server->release({200, envelope(R"({"articles":[]})")});
    // Time for the released answer to arrive and do its work, if anything still listened to it.
    QTest::qWait(300);
    QCOMPARE(_requests("/LegalSearch/history"), history);
    QCOMPARE(_window->depth(), 0);
}

// 25 entries come as pages of 10, 10 and 5, so the button is needed twice and then goes away.
void TestLegalSearchScreen::historyPagesAppend() {
    _historyTotal = 25;
    _openScreen();
    _chooseTopicSearch();
    auto *more = _find<QPushButton>("legal-search-history-more");
    auto *list = _find<QListView>("legal-search-history");
    QCOMPARE(_screen->history().size(), 10);
    QCOMPARE(list->model()->rowCount(), 10);
    QVERIFY(more->isVisible());
    QTest::mouseClick(more, Qt::LeftButton);
    QTRY_VERIFY(!_screen->isHistoryLoading());
    // The target includes the query string, which the path leaves out.
    QCOMPARE(_server->lastRequest().target, QByteArray("/LegalSearch/history?page=2"));
    QCOMPARE(_screen->history().size(), 20);
    QCOMPARE(_screen->history()[10].id, 11); // appended in order
    QTest::mouseClick(more, Qt::LeftButton);
    QTRY_VERIFY(!_screen->isHistoryLoading());
    QCOMPARE(list->model()->rowCount(), 25);
    QVERIFY(!more->isVisible());

    // Pulling to refresh starts again from the first page, replacing the list.
    _historyTotal = 3;
    // F5 on the scroll area starts the same refresh as pulling, which spares the test a drag.
    QTest::keyClick(_find<QWidget>("legal-topic-scroll"), Qt::Key_F5);
    QTRY_COMPARE(_screen->history().size(), 3);
    // The page counter goes back as well; otherwise the next request for more would skip pages.
    QCOMPARE(_screen->lastHistoryPage(), 1);
}

void TestLegalSearchScreen::historyRetryAndReopen() {
    int failures = 1;
    _historyTotal = 2;
    _server->on("/LegalSearch/history", [&](const RecordedRequest &request) {
        // Fails the first request only: the counter is 1 then, and 0 or less for those that
        // follow.
        if (failures-- > 0)
            return ScriptedResponse{500, QByteArray()};
        return ScriptedResponse{200, historyPage(request.queryValue("page").toInt(), 2)};
    });
    _openScreen();
    _chooseTopicSearch();
    auto *retry = _find<QPushButton>("legal-search-history-retry");
    QVERIFY(retry->isVisible());
    QCOMPARE(
        retry->text(),
        QStringLiteral(
            "دریافت جست‌وجوهای قبلی انجام نشد؛ تلاش مجدد"));
    QTest::mouseClick(retry, Qt::LeftButton); // nothing loaded yet: from the first page
    QTRY_VERIFY(!_screen->isHistoryLoading());
    QCOMPARE(_server->lastRequest().target, QByteArray("/LegalSearch/history?page=1"));
    QCOMPARE(_screen->history().size(), 2);
    QVERIFY(!retry->isVisible());

    // A stored result with articles no longer in the library.
    _server->on("/LegalSearch/history/2", [](const RecordedRequest &) {
        ScriptedResponse response{
            200, envelope(R"({"articles":[],"missingCount":3,"scoresAvailable":false})")};
        // Keeps the opening under way long enough for the second tap to fall into it.
        response.delayMs = 200;
        return response;
    });
    // Row 1 is the second entry, whose id is 2.
    _clickHistoryRow(1);
    QCOMPARE(_screen->openingId(), std::optional<qint64>(2));
    _clickHistoryRow(0); // ignored while one is being opened
    QTRY_COMPARE(_window->depth(), 2);
    auto *results = qobject_cast<LegalSearchResultsScreen *>(_window->currentPage());
    // The stored answer has no query text in it; the heading comes from the history row that was
    // tapped.
    QCOMPARE(results->query(), QStringLiteral("جست‌وجوی 2"));
    QCOMPARE(requireChild<QLabel>(results, "legal-search-count-line")->text(),
             QStringLiteral("۰ ماده مرتبط"));
    // There are no articles, but three are reported missing, so that line stands instead of the
    // one for nothing found.
    QVERIFY(!results->findChild<QLabel *>("legal-search-none-line"));
    QCOMPARE(requireChild<QLabel>(results, "legal-search-missing-line")->text(),
             QStringLiteral("۳ ماده از نتایج قدیمی دیگر در دسترس نیست."));
    // Shown because the stored answer says that its scores are not available.
    QVERIFY(results->findChild<QLabel *>("legal-search-scores-line"));
    QCOMPARE(_screen->openingId(), std::optional<qint64>(2)); // until the results page closes
    _window->pop();
    QTRY_VERIFY(!_screen->openingId());
    int opened = 0;
    // The slash at the end keeps the list's own requests out of the count. One opening shows that
    // the second tap sent nothing.
    for (const RecordedRequest &request : _server->requests())
        opened += request.path.startsWith(QStringLiteral("/LegalSearch/history/"));
    QCOMPARE(opened, 1);

    // A failed opening: a plain toast with the server's message, nothing else changes.
    _server->on("/LegalSearch/history/1", [](const RecordedRequest &) {
        return ScriptedResponse{
            404, R"({"isSuccess":false,"message":"جست‌وجو پیدا نشد"})"};
    });
    _clickHistoryRow(0);
    QTRY_VERIFY(!_screen->openingId());
    QCOMPARE(ToastHost::of(_screen)->currentMessage(),
             QStringLiteral("جست‌وجو پیدا نشد"));
    QCOMPARE(ToastHost::of(_screen)->currentKind(), ToastKind::plain);
    QCOMPARE(_window->depth(), 1);
    QCOMPARE(_screen->history().size(), 2);
}

void TestLegalSearchScreen::switchingKeepsBothPanels() {
    _historyTotal = 4;
    _openScreen();
    auto *tab0 = _find<QAbstractButton>("legal-search-tab-0");
    auto *tab1 = _find<QAbstractButton>("legal-search-tab-1");
    // The library is the segment shown first, which is why the other tests choose the topic search
    // themselves.
    QVERIFY(tab0->isChecked());
    QVERIFY(_screen->libraryView()->isVisible());
    QTest::mouseClick(tab1, Qt::LeftButton);
    QCOMPARE(_screen->selectedSegment(), 1);
    QVERIFY(tab1->isChecked() && !tab0->isChecked());
    QVERIFY(_screen->topicField()->isVisible());
    _screen->topicField()->setPlainText(QStringLiteral("متن نوشته شده"));
    // A second tap on a checkable button could uncheck it; the chosen segment has to stay checked.
    QTest::mouseClick(tab1, Qt::LeftButton); // the selected one does nothing
    QVERIFY(tab1->isChecked());
    QTest::mouseClick(tab0, Qt::LeftButton);
    QVERIFY(_screen->libraryView()->isVisible());
    QTest::mouseClick(tab1, Qt::LeftButton);
    QCOMPARE(_screen->topicField()->toPlainText(), QStringLiteral("متن نوشته شده"));
    QCOMPARE(_screen->history().size(), 4);
    // The window is 1000 wide, so these widths come from a limit of 640 and not from the space
    // there is.
    QCOMPARE(_find<QWidget>("legal-search-switcher")->maximumWidth(), 640);
    QCOMPARE(_find<QWidget>("legal-search-history-block")->width(), 640);
}

// Hands a result straight to the results page, with no search and no server, to see which lines
// depend on what the result holds.
void TestLegalSearchScreen::resultsLines() {
    LegalSearchResult result;
    LegalSearchArticle titled;
    titled.articleId = 4;
    titled.lawTitle = QStringLiteral("قانون تجارت");
    titled.title = QStringLiteral("ورشکستگی");
    titled.content = QStringLiteral("متن کامل");
    LegalSearchArticle untitled;
    untitled.articleId = 5;
    untitled.articleNumber = QStringLiteral("12");
    result.articles = {titled, untitled};
    auto *screen = new LegalSearchResultsScreen(QStringLiteral("پرسش"), result);
    _window->push(screen);
    QCOMPARE(requireChild<QLabel>(screen, "legal-search-count-line")->text(),
             QStringLiteral("۲ ماده مرتبط"));
    QVERIFY(!screen->findChild<QLabel *>("legal-search-none-line"));
    QVERIFY(!screen->findChild<QLabel *>("legal-search-missing-line"));
    QVERIFY(!screen->findChild<QLabel *>("legal-search-scores-line"));
    QVERIFY(screen->findChild<QWidget *>("legal-search-query-card"));
    QVERIFY(screen->findChild<QWidget *>("legal-search-notice-card"));
    // The card's name ends in the article id, not in its position: this is the second article,
    // with id 5.
    auto *second = requireChild<QWidget>(screen, "legal-search-article-card-5");
    // An article without title and law still gets a line from its number, with "12" in Persian
    // digits.
    QCOMPARE(requireChild<QLabel>(second, "legal-search-article-subtitle")->text(),
             QStringLiteral("ماده ۱۲"));
    // Collapsed at first; the heading opens it to the article's text.
    auto *first = screen->findChild<QWidget *>("legal-search-article-card-4");
    // While collapsed, the text's label does not exist at all, so the search gives null; it is
    // looked up again after the tap.
    QVERIFY(!first->findChild<QLabel *>("legal-search-article-content"));
    QTest::mouseClick(requireChild<QAbstractButton>(first, "legal-search-article-toggle"),
                      Qt::LeftButton);
    auto *content = first->findChild<QLabel *>("legal-search-article-content");
    QVERIFY(content && content->isVisible());
    QCOMPARE(content->text(), QStringLiteral("متن کامل"));
    QVERIFY(content->textInteractionFlags() & Qt::TextSelectableByMouse);

    // An empty result with nothing reported missing does get the line for nothing found, unlike
    // the stored one in historyRetryAndReopen().
    auto *empty = new LegalSearchResultsScreen(QStringLiteral("پرسش"), LegalSearchResult{});
    _window->push(empty);
    QVERIFY(empty->findChild<QLabel *>("legal-search-none-line"));
}

KELVORA_WIDGET_TEST_MAIN(TestLegalSearchScreen)
#include "tst_legal_search_screen.moc"
