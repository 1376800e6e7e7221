/*
 * Drives the law library browser in a shown window: keys and taps go in as a user gives them, the
 * requests reach a scriptable server, and the checks read both the widgets and the requests
 * recorded there. init() builds stores, server, signed-in user, window and view anew for every
 * test function, and cleanup() takes them down, window first. Answers are set per path, so a test
 * puts its own in place before the action that asks for them. A QTRY_ check waits for an answer
 * through the event loop; a plain check states what must hold already at that point.
 */
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "features/remote/remote_app_config.h"
#include "screens/laws/content_height_list_view.h"
#include "screens/laws/law_library_detail_screen.h"
#include "screens/laws/law_library_view.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/general/bottom_sheet.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

// The data goes in as raw JSON, without quoting: envelope("[]") gives
// {"isSuccess":true,"data":[]}.
QByteArray envelope(const QByteArray &data) {
    return R"({"isSuccess":true,"data":)" + data + "}";
}

// A page of `count` hits numbered from `first`, of `total` in all.
QByteArray hits(int page, int first, int count, int total) {
    // hits(2, 6, 2, 7) is page 2 with the articles 6 and 7 out of 7. With a count of 0 the loop
    // does not run and the items are an empty array, as a search without hits needs.
    QByteArray items;
    for (int i = first; i < first + count; ++i) {
        if (!items.isEmpty())
            items += ',';
        // The same value serves as id, a JSON number, and as article number, a JSON string, so a
        // check on an id also tells which row is meant.
        items += R"({"article":{"id":)" + QByteArray::number(i) + R"(,"lawId":1,"number":")" +
                 QByteArray::number(i) + R"(","lawTitle":"قانون مدنی"},"excerpt":"متن"})";
    }
    return envelope(R"({"page":)" + QByteArray::number(page) + R"(,"totalCount":)" +
                    QByteArray::number(total) + R"(,"items":[)" + items + "]}");
}

// Sends one key event per character, so the field changes once for each letter, unlike a single
// setText(). The key code is unknown because the text carries the letter, which lets Persian be
// typed as well as Latin.
void typeText(QWidget *widget, const QString &text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Long enough for the picker to open a second time before the answer is back.
constexpr qint64 lawOneDelayMs = 1500;

} // namespace

// The library browser: debounce and generations, law choice, messages, paging and layouts.
class TestLawLibraryView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void shortQueriesWaitAndSendNothing();
    void onlyTheLastQueryIsShown();
    void choosingALawEmptiesTheQuery();
    void replacedLawsArticlesAreDropped();
    void openWithoutChoiceAsksForOne();
    void moreResultsAppend();
    void failuresOfferRetry();
    void layoutFollowsTheWidth_data();
    void layoutFollowsTheWidth();

private:
    int _searchRequests() const;
    // Builds the view (it loads the laws at once) and shows it as a page.
    void _openView();
    // Picks the row showing `text` in the picker the selector `selector` opens, with a tap,
    // as the user does, and waits for the picker to be gone.
    void _pick(const char *selector, const QString &text);
    // Looks under the view that is current at the time of the call. The picker sheet is not looked
    // up here but from the window, in _pick().
    template <typename T> T *_find(const char *key) const {
        return requireChild<T>(_view, QString::fromLatin1(key));
    }

    std::unique_ptr<TempStores> _stores;
    // Parented to the test object, yet deleted by cleanup() after each test function; a deleted
    // child leaves its parent's list, so it is not deleted twice.
    ScriptableServer *_server = nullptr;
    std::unique_ptr<Navigator> _window;
    // Turns null by itself when the view is deleted. failuresOfferRetry() points it at a second
    // view.
    QPointer<LawLibraryView> _view;
};

// Runs once, before the first init(), so that the theme is in place before a widget is built.
void TestLawLibraryView::initTestCase() {
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

// The order matters: the view loads the laws as soon as it is built, so the running server, its
// address, the saved token and the answer for the laws must all be there before _openView(). On
// return the laws have loaded, and that one request is already recorded.
void TestLawLibraryView::init() {
    _stores = std::make_unique<TempStores>();
    _server = new ScriptableServer(this);
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
    // The digits in these titles are ASCII, and the tests look for them as such. Article numbers,
    // in contrast, are shown in Persian digits.
    _server->on("/LawLibrary/laws", [](const RecordedRequest &) {
        return ScriptedResponse{200, envelope(R"([{"id":1,"title":"قانون 1"},
                                                  {"id":2,"title":"قانون 2"}])")};
    });
    _window = std::make_unique<Navigator>();
    // At 1000 pixels the layout is side by side (from 900 up), so the selectors and the search
    // field are both visible and the tests need not switch tabs.
    _window->resize(1000, 800);
    _window->setLayoutDirection(Qt::RightToLeft); // as the application runs
    _openView();
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    QTRY_VERIFY(!_view->isLawsLoading());
}

// failuresOfferRetry() calls this a second time, after popping the first page. Pointers taken with
// _find() before that belong to the old view and must be looked up again.
void TestLawLibraryView::_openView() {
    _view = new LawLibraryView(std::make_shared<LawLibraryApiService>());
    _window->push(new Page(_view));
}

// A failed check in this helper returns from the helper and not from the test that called it; the
// test goes on with its next line.
void TestLawLibraryView::_pick(const char *selector, const QString &text) {
    // A sheet from an earlier pick may still be closing. Without this wait the search below could
    // find that one and tap a row in it.
    QTRY_VERIFY(!_window->findChild<BottomSheet *>("law-library-picker-sheet"));
    QTest::mouseClick(_find<QAbstractButton>(selector), Qt::LeftButton);
    // A guarded pointer, because the last step recognises the closed sheet by this pointer having
    // become null.
    QPointer<BottomSheet> sheet;
    // The inner parentheses hold an assignment: each retry searches again and keeps what it found.
    QTRY_VERIFY((sheet = _window->findChild<BottomSheet *>("law-library-picker-sheet")));
    // The tap below is aimed by coordinates, so the sheet must have finished opening; while it
    // moves, the row would not be where it was measured.
    QTRY_COMPARE(sheet->progress(), 1.0);
    auto *list = requireChild<QListView>(sheet, "law-library-picker-list");
    // Takes the first row from the top that contains the text, so the text must tell the rows
    // apart: "قانون 1" would also match a law 10 standing above it.
    const QModelIndexList rows = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                      text, 1, Qt::MatchContains);
    QVERIFY2(!rows.isEmpty(), qPrintable(QStringLiteral("no row shows ") + text));
    // visualRect() is in the coordinates of the viewport, so the click goes to the viewport and
    // not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rows[0]).center());
    QTRY_VERIFY(!sheet);
}

// The window goes first, so that no view is left to send requests or take answers while the server
// is being deleted. The stores go last.
void TestLawLibraryView::cleanup() {
    _window.reset();
    delete _server;
    _server = nullptr;
    _stores.reset();
}

// Counts since the server started or since clearRequests(). The path is compared without the query
// string, so requests for later pages count too.
int TestLawLibraryView::_searchRequests() const {
    int count = 0;
    for (const RecordedRequest &request : _server->requests())
        count += request.path == QStringLiteral("/LawLibrary/text-search");
    return count;
}

void TestLawLibraryView::shortQueriesWaitAndSendNothing() {
    _server->on("/LawLibrary/text-search", [](const RecordedRequest &) {
        return ScriptedResponse{200, hits(1, 1, 1, 1)};
    });
    auto *progress = _find<QProgressBar>("law-library-search-progress");
    // Three characters, but two once the blank is trimmed, which is too short to search for.
    typeText(_view->queryField(), QStringLiteral(" حق"));
    QVERIFY(!progress->isVisible());
    // Longer than the 300 ms pause, so that a request still missing is due to the length of the
    // query and not to the pause.
    QTest::qWait(400);
    QCOMPARE(_searchRequests(), 0);

    // With the third letter the trimmed text "حقو" is long enough; the blank at the end must not
    // be sent either.
    typeText(_view->queryField(), QStringLiteral("و "));
    // Progress shows from the typing on, although the request goes out only after the pause.
    QVERIFY(progress->isVisible());
    QTest::qWait(200);
    QCOMPARE(_searchRequests(), 0); // not before the pause has lasted 300 ms
    QTRY_COMPARE(_searchRequests(), 1);
    QTRY_VERIFY(_view->textResult());
    QCOMPARE(_server->lastRequest().queryValue("query"), QStringLiteral("حقو")); // trimmed
    QVERIFY(!progress->isVisible());
    // The total of 1 from the answer, written in Persian digits.
    QCOMPARE(_find<QLabel>("law-library-result-heading")->text(),
             QStringLiteral("۱ ماده دارای این عبارت"));
}

void TestLawLibraryView::onlyTheLastQueryIsShown() {
    // The first query's answer is slow and arrives after the second's.
    _server->on("/LawLibrary/text-search", [](const RecordedRequest &request) {
        // "abc" gets the single article 100 after 600 ms, other queries the articles 200 and 201
        // after 10 ms, so id and count both tell whose answer is shown.
        ScriptedResponse response{200, request.queryValue("query") == QStringLiteral("abc")
                                           ? hits(1, 100, 1, 1)
                                           : hits(1, 200, 2, 2)};
        response.delayMs = request.queryValue("query") == QStringLiteral("abc") ? 600 : 10;
        return response;
    });
    typeText(_view->queryField(), QStringLiteral("abc"));
    // The request for "abc" must be on its way before the next key; otherwise the pause would
    // swallow it and no late answer would arrive.
    QTRY_COMPARE(_searchRequests(), 1);
    // The field now holds "abcd". Its request follows after the 300 ms pause and is answered at
    // about 310 ms, ahead of the 600 ms that "abc" takes.
    typeText(_view->queryField(), QStringLiteral("d"));
    QTRY_VERIFY(_view->textResult());
    QCOMPARE(_view->textResult()->items[0].article.id, 200);
    QTest::qWait(700); // the answer for "abc" has come by now
    QCOMPARE(_view->textResult()->items.size(), 2);
    QCOMPARE(_view->textResult()->items[0].article.id, 200);
    QVERIFY(!_view->isSearching());

    // Typing quickly sends only the last text.
    _server->clearRequests();
    typeText(_view->queryField(), QStringLiteral("efgh"));
    // This waits because isSearching() is already true during the pause. Were it true only from
    // the request on, the check could pass at once with no request sent.
    QTRY_VERIFY(!_view->isSearching());
    QCOMPARE(_searchRequests(), 1);
    QCOMPARE(_server->lastRequest().queryValue("query"), QStringLiteral("abcdefgh"));
}

void TestLawLibraryView::choosingALawEmptiesTheQuery() {
    _server->on("/LawLibrary/text-search", [](const RecordedRequest &) {
        return ScriptedResponse{200, hits(1, 1, 1, 1)};
    });
    _server->on("/LawLibrary/laws/1/articles", [](const RecordedRequest &) {
        return ScriptedResponse{200, envelope(R"([{"id":5,"lawId":1,"number":"5"}])")};
    });
    // A shown search result first, so that there is something for the choice of a law to clear.
    typeText(_view->queryField(), QStringLiteral("شفعه"));
    QTRY_VERIFY(_view->textResult());
    _pick("law-library-law-selector", QStringLiteral("قانون 1"));
    // From here to the hidden list nothing is waited for: by the time the picker has closed, the
    // choice has emptied the field, dropped the result and ended the search.
    QCOMPARE(_view->chosenLaw()->id, 1);
    QCOMPARE(_view->queryField()->text(), QString());
    QVERIFY(!_view->textResult());
    QVERIFY(!_view->isSearching());
    QVERIFY(!_find<QListView>("law-library-results")->isVisible());
    // May hold already, since _pick() runs the event loop until the sheet is gone and the articles
    // can arrive meanwhile.
    QTRY_VERIFY(!_view->isArticlesLoading());
    QCOMPARE(_view->articles().size(), 1);
    QCOMPARE(_find<QAbstractButton>("law-library-law-selector")->text(), QStringLiteral("قانون 1"));
    QVERIFY(_find<QAbstractButton>("law-library-article-selector")->isEnabled());
}

// Law 1 is answered after 1500 ms and law 2, asked for later, after 2500 ms. That leaves at least
// a second in which law 1's answer is in and law 2's is not, and the checks in the middle fall in
// that gap.
void TestLawLibraryView::replacedLawsArticlesAreDropped() {
    _server->on("/LawLibrary/laws/1/articles", [](const RecordedRequest &) {
        ScriptedResponse response{200, envelope(R"([{"id":11,"lawId":1,"number":"1"}])")};
        response.delayMs = lawOneDelayMs;
        return response;
    });
    _server->on("/LawLibrary/laws/2/articles", [](const RecordedRequest &) {
        ScriptedResponse response{200, envelope(R"([{"id":21,"lawId":2,"number":"1"},
                                                     {"id":22,"lawId":2,"number":"2"}])")};
        response.delayMs = lawOneDelayMs + 1000;
        return response;
    });
    // Law 1, and law 2 in its place while law 1's articles are still on their way.
    _pick("law-library-law-selector", QStringLiteral("قانون 1"));
    QElapsedTimer sinceLawOne; // its request went out a moment before
    sinceLawOne.start();
    QVERIFY(_view->isArticlesLoading());
    _pick("law-library-law-selector", QStringLiteral("قانون 2"));
    // Guards the premise of the test: if picking law 2 took 1300 ms or more, law 1's answer could
    // have come first and the rest would prove nothing. The 200 ms allow for the clock having
    // started after the request.
    QVERIFY2(sinceLawOne.elapsed() < lawOneDelayMs - 200,
             "law 1's articles may have arrived before law 2 was chosen");
    QCOMPARE(_view->chosenLaw()->id, 2);
    // Law 1's answer arrives now and must be dropped.
    QTRY_COMPARE_WITH_TIMEOUT(_server->requestCount(), 3, 1000);
    // Waits for what is left of law 1's delay and 250 ms more. With 900 ms gone, that is 600 + 250
    // = 850 ms.
    QTest::qWait(int(lawOneDelayMs - sinceLawOne.elapsed()) + 250);
    // The dropped answer must not end the loading either, since law 2's articles are still
    // awaited.
    QVERIFY(_view->isArticlesLoading());
    QVERIFY(_view->articles().isEmpty());
    QVERIFY(_find<QProgressBar>("law-library-articles-progress")->isVisible());
    QTRY_VERIFY(!_view->isArticlesLoading());
    QCOMPARE(_view->articles().size(), 2);
    QCOMPARE(_view->articles()[0].id, 21);
}

void TestLawLibraryView::openWithoutChoiceAsksForOne() {
    _server->on("/LawLibrary/laws/1/articles", [](const RecordedRequest &) {
        return ScriptedResponse{200, envelope(R"([{"id":5,"lawId":1,"number":"5"}])")};
    });
    // Answers the detail screen that the last tap opens.
    _server->on("/LawLibrary/articles/5", [](const RecordedRequest &) {
        return ScriptedResponse{200, envelope(R"({"law":{"id":1},"article":{"id":5}})")};
    });
    auto *open = _find<QAbstractButton>("law-library-open-article");
    auto *lawRequired = _find<QLabel>("law-library-law-required");
    auto *articleRequired = _find<QLabel>("law-library-article-required");
    QVERIFY(!lawRequired->isVisible());
    // Law and article are both missing, but only the law is asked for, and no page is opened.
    QTest::mouseClick(open, Qt::LeftButton);
    QVERIFY(lawRequired->isVisible());
    QVERIFY(!articleRequired->isVisible());
    QCOMPARE(_window->depth(), 1);

    _pick("law-library-law-selector", QStringLiteral("قانون 1"));
    QTRY_VERIFY(!_view->isArticlesLoading());
    // With a law chosen the same tap moves on to the next gap: the first message goes and the one
    // for the article appears.
    QTest::mouseClick(open, Qt::LeftButton);
    QVERIFY(!lawRequired->isVisible());
    QVERIFY(articleRequired->isVisible());
    // The server sent the number as "5"; the picker shows it in Persian digits, so the row has to
    // be looked for that way.
    _pick("law-library-article-selector", QStringLiteral("۵"));
    QCOMPARE(_view->chosenArticle()->id, 5);
    QVERIFY(!articleRequired->isVisible());
    QCOMPARE(_find<QAbstractButton>("law-library-article-selector")->text(),
             QStringLiteral("ماده ۵"));

    QTest::mouseClick(open, Qt::LeftButton);
    // Not waited for: the tap itself pushes the detail page, before the article has been answered.
    QCOMPARE(_window->depth(), 2);
    auto *detail = qobject_cast<LawLibraryDetailScreen *>(_window->currentPage());
    QVERIFY(detail);
    QCOMPARE(detail->currentId(), 5);
}

void TestLawLibraryView::moreResultsAppend() {
    // The order of the cases counts: the query without hits is told apart first, then page 2, and
    // the rest is page 1. The pages hold 5 and 2 hits, which make up the total of 7.
    _server->on("/LawLibrary/text-search", [](const RecordedRequest &request) {
        if (request.queryValue("query") == QStringLiteral("نیست"))
            return ScriptedResponse{200, hits(1, 1, 0, 0)};
        if (request.queryValue("page") == QStringLiteral("2"))
            return ScriptedResponse{200, hits(2, 6, 2, 7)};
        return ScriptedResponse{200, hits(1, 1, 5, 7)};
    });
    _window->resize(1000, 500); // the hits reach below the fold
    typeText(_view->queryField(), QStringLiteral("مالکیت"));
    QTRY_VERIFY(_view->textResult());
    auto *more = _find<QPushButton>("law-library-more-results");
    auto *list = _find<ContentHeightListView>("law-library-results");
    QCOMPARE(list->model()->rowCount(), 5);
    QVERIFY(more->isVisible());
    // The page grows with the hits: the button stands below the last one, not over it.
    const auto bottomOfList = [&] {
        // Both this edge and the button's top are mapped to the view, so that they can be
        // compared.
        return list->mapTo(_view, QPoint(0, list->height())).y();
    };
    // Gives the layout a turn of the event loop to take in the list's new height before it is
    // measured.
    QTest::qWait(50);
    QVERIFY(more->mapTo(_view, QPoint()).y() >= bottomOfList());
    // And the list is as tall as the rows it lays out.
    QCOMPARE(list->visualRect(list->model()->index(4, 0)).bottom() + 1, list->height());
    QTest::mouseClick(more, Qt::LeftButton);
    QTRY_VERIFY(!_view->isSearching());
    QCOMPARE(_server->lastRequest().queryValue("page"), QStringLiteral("2"));
    QCOMPARE(_server->lastRequest().queryValue("query"), QStringLiteral("مالکیت"));
    QCOMPARE(_view->textResult()->items.size(), 7);
    // Position 5 is the first row of page 2, so id 6 there shows that the new hits went behind the
    // old ones.
    QCOMPARE(_view->textResult()->items[5].article.id, 6);
    QCOMPARE(list->model()->rowCount(), 7);
    // 7 of 7 hits are shown, so there is no further page to ask for.
    QVERIFY(!more->isVisible());
    // This role carries the hit's heading, made of the number in Persian digits and the title of
    // its law.
    QCOMPARE(list->model()->index(0, 0).data(Qt::UserRole + 1).toString(),
             QStringLiteral("ماده ۱، قانون مدنی"));

    // Tapping a hit opens its article.
    _server->on("/LawLibrary/articles/6", [](const RecordedRequest &) {
        return ScriptedResponse{200, envelope(R"({"law":{"id":1},"article":{"id":6}})")};
    });
    list->scrollTo(list->model()->index(5, 0));
    // The list is as tall as its rows, so it is the view's scroll area that has to bring it into
    // sight.
    _view->scrollArea()->ensureWidgetVisible(list, 0, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(5, 0)).center());
    QTRY_COMPARE(_window->depth(), 2);
    QCOMPARE(qobject_cast<LawLibraryDetailScreen *>(_window->currentPage())->currentId(), 6);
    _window->pop();

    // Nothing found: the heading says so and nothing more is offered.
    _view->queryField()->clear();
    typeText(_view->queryField(), QStringLiteral("نیست"));
    // Relies on the seven earlier hits being dropped once the field is cleared; if they stayed,
    // this would pass before the new answer.
    QTRY_VERIFY(_view->textResult());
    QCOMPARE(_find<QLabel>("law-library-result-heading")->text(),
             QStringLiteral("عبارت موردنظر در متن مواد پیدا نشد. با عبارت "
                            "کوتاه‌تر "
                            "تلاش "
                            "کنید."));
    QVERIFY(!more->isVisible());
}

void TestLawLibraryView::failuresOfferRetry() {
    // Laws: the fixed text with a retry, which loads them again.
    _server->on("/LawLibrary/laws", [](const RecordedRequest &) {
        return ScriptedResponse{500, R"({"isSuccess":false,"message":"پیام سرور"})"};
    });
    // The view from init() has its laws already. A new one has to be opened, after the failing
    // answer is in place, to see the first load fail.
    _window->pop();
    _openView();
    QTRY_VERIFY(!_view->isLawsLoading());
    auto *lawsRetry = _find<QPushButton>("law-library-laws-retry");
    QVERIFY(lawsRetry->isVisible());
    // The view's own wording, not the message that the server sent with the error.
    QCOMPARE(lawsRetry->text(), QStringLiteral("دریافت فهرست قوانین انجام نشد؛ تلاش مجدد"));
    // Nothing to choose from, and a failure rather than an empty library.
    QVERIFY(!_find<QAbstractButton>("law-library-law-selector")->isEnabled());
    QVERIFY(!_find<QLabel>("law-library-no-laws")->isVisible());
    // Takes the place of the failing answer for the same path, so the retry succeeds, with an
    // empty library.
    _server->on("/LawLibrary/laws", [](const RecordedRequest &) {
        return ScriptedResponse{200, envelope("[]")};
    });
    QTest::mouseClick(lawsRetry, Qt::LeftButton);
    QTRY_VERIFY(!_view->isLawsLoading());
    QVERIFY(!lawsRetry->isVisible());
    // Now that the laws have loaded and there are none, the view says so in place of the retry.
    QVERIFY(_find<QLabel>("law-library-no-laws")->isVisible());

    // A failed page of more results keeps the items shown.
    _server->on("/LawLibrary/text-search", [](const RecordedRequest &request) {
        // Page 1 brings 5 of 9 hits, so more are offered; asking for page 2 fails.
        if (request.queryValue("page") == QStringLiteral("2"))
            return ScriptedResponse{503, QByteArray()};
        return ScriptedResponse{200, hits(1, 1, 5, 9)};
    });
    typeText(_view->queryField(), QStringLiteral("اجاره"));
    QTRY_VERIFY(_view->textResult());
    QTest::mouseClick(_find<QPushButton>("law-library-more-results"), Qt::LeftButton);
    // Must be true right after the tap, or the wait that follows could pass before the request was
    // answered.
    QVERIFY(_view->isSearching());
    QTRY_VERIFY(!_view->isSearching());
    QCOMPARE(_view->textSearchError(),
             std::optional<QString>(QStringLiteral("دریافت نتایج بیشتر انجام نشد")));
    QCOMPARE(_view->textResult()->items.size(), 5);
    auto *searchRetry = _find<QPushButton>("law-library-search-retry");
    QCOMPARE(searchRetry->text(), QStringLiteral("دریافت نتایج بیشتر انجام نشد؛ تلاش مجدد"));
    // The retry applies the field's text again: a fresh first page.
    QTest::mouseClick(searchRetry, Qt::LeftButton);
    // Waits for the fresh page because the retry drops the five kept hits first.
    QTRY_VERIFY(_view->textResult());
    QVERIFY(!_view->textSearchError());
    QCOMPARE(_server->lastRequest().queryValue("page"), QStringLiteral("1"));
}

// The widths sit on both sides of each border: tabs below 600, stacked from 600 to 899, side by
// side from 900.
void TestLawLibraryView::layoutFollowsTheWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("layout");
    QTest::newRow("599: tabs") << 599 << int(LawLibraryView::Layout::tabs);
    QTest::newRow("600: stacked") << 600 << int(LawLibraryView::Layout::stacked);
    QTest::newRow("899: stacked") << 899 << int(LawLibraryView::Layout::stacked);
    QTest::newRow("900: side by side") << 900 << int(LawLibraryView::Layout::sideBySide);
}

void TestLawLibraryView::layoutFollowsTheWidth() {
    QFETCH(int, width);
    QFETCH(int, layout);
    _window->resize(width, 800);
    // The view fills the window's width without margins. The layout is read once the new width has
    // reached the view.
    QTRY_COMPARE(_view->width(), width);
    QCOMPARE(int(_view->currentLayout()), layout);
    auto *select = _find<QWidget>("law-library-select-section");
    auto *text = _find<QWidget>("law-library-text-section");
    auto *tabs = _find<QWidget>("law-library-method-switcher");
    if (layout == int(LawLibraryView::Layout::tabs)) {
        QVERIFY(tabs->isVisible());
        QVERIFY(select->isVisible());
        QVERIFY(!text->isVisible());
        // The hidden method keeps what was typed.
        _view->queryField()->setText(QStringLiteral("xy"));
        QTest::mouseClick(_find<QAbstractButton>("law-method-text"), Qt::LeftButton);
        QVERIFY(text->isVisible());
        QVERIFY(!select->isVisible());
        QVERIFY(_find<QAbstractButton>("law-method-text")->isChecked());
        QTest::mouseClick(_find<QAbstractButton>("law-method-select"), Qt::LeftButton);
        // Switching to the text method and back only hides the sections; the field keeps its text.
        QCOMPARE(_view->queryField()->text(), QStringLiteral("xy"));
        QVERIFY(!_find<QAbstractButton>("law-method-text")->isChecked());
        return;
    }
    QVERIFY(!tabs->isVisible());
    QVERIFY(select->isVisible() && text->isVisible());
    if (layout == int(LawLibraryView::Layout::sideBySide)) {
        QTRY_COMPARE(select->y(), text->y());
        // The distance between the left edges less one width is the gap: with 400 wide sections at
        // 0 and 424 it is 24. As the width taken is that of the select section, the two must be
        // equally wide.
        QCOMPARE(std::abs(select->x() - text->x()) - select->width(), 24);
        QVERIFY(select->x() > text->x()); // the select method first, at the right
    } else {
        QTRY_COMPARE(select->x(), text->x());
        QCOMPARE(select->width(), text->width());
        // bottom() is the last row inside the rectangle, hence the extra 1: a section of height
        // 100 at y 0 has its bottom at 99, and one starting at 118 leaves 118 - 99 - 1 = 18.
        QCOMPARE(text->y() - select->geometry().bottom() - 1, 18);
    }
}

KELVORA_WIDGET_TEST_MAIN(TestLawLibraryView)
#include "tst_law_library_view.moc"
