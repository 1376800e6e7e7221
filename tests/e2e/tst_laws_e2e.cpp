// The law library and the topic search against the reference server, signed in like a person
// would be: browse a law article by article, search the articles' text and open a hit, run a
// topic search and reopen it from the history.
#include "models/library_text_utils.h"
#include "screens/home/home_screen.h"
#include "screens/laws/law_library_detail_screen.h"
#include "screens/laws/law_library_view.h"
#include "screens/laws/legal_search_results_screen.h"
#include "screens/laws/legal_search_screen.h"
#include "support/e2e_session.h"
#include "support/program_look.h"
#include "utils/persian_digits.h"
#include "widgets/desktop_sidebar.h"
#include "widgets/general/bottom_sheet.h"
#include "widgets/general/navigator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

const QString phone = QStringLiteral("09121114444");
// Entered as the search and later compared with the history entry and the reopened page, so it has
// to come back letter for letter.
const QString topic = QStringLiteral(
    "ماشین را خریدم و بعد کارشناس گفت شاسی ضربه خورده و فروشنده عیب را پنهان کرده است");

// Sends each character as the text of an unknown key, since Persian letters need no key code for a
// field to insert them. These are real key events, so whatever the field does on typing happens
// here too. It goes by UTF-16 unit, which suits letters that take a single QChar.
void typeText(QWidget *widget, const QString &text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// The three tests share one signed-in window and run in the order declared. Each pops the pages it
// opened and waits until they are gone, so the next one starts from the search section. The topic
// search comes last because it switches that section to another tab.
class TestLawsE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void browseALawArticleByArticle();
    void searchTheTextAndOpenAHit();
    void topicSearchAndReopenFromHistory();

private:
    void shot(const QString &name);
    // Picks, in the open picker sheet, the first entry listed for `query`.
    void pickFirst(const QString &query);
    Navigator *pages() const;
    LawLibraryDetailScreen *detailOnTop() const;

    E2ESession _session;
    std::unique_ptr<QWidget> _window;
    // The window owns these widgets; a QPointer turns null when its widget is destroyed instead of
    // dangling.
    QPointer<HomeScreen> _home;
    QPointer<LegalSearchScreen> _screen;
    QPointer<LawLibraryView> _library;
};

void TestLawsE2E::initTestCase() {
    if (DevServerProcess::binaryPath().isEmpty())
        QSKIP("the reference server was not built");
    const QString error = _session.start(phone);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    ShellWindow shell = openShellWindow({1100, 800});
    // Moving the unique_ptr hands over ownership without moving the widget, so shell.home stays
    // valid.
    _window = std::move(shell.window);
    _home = shell.home;
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    _home->showTab(HomeScreen::legalSearch);
    _screen = qobject_cast<LegalSearchScreen *>(_home->section(HomeScreen::legalSearch));
    QVERIFY2(_screen, "the shell's third section is the legal search");
    _library = _screen->libraryView();
    // Waits for the list of laws once, here. The tests can then open the law picker straight away
    // without each checking for loading or an error.
    QTRY_VERIFY_WITH_TIMEOUT(!_library->isLawsLoading(), 10000);
    QVERIFY(!_library->lawsError());
    QVERIFY(!_library->laws().isEmpty());
}

void TestLawsE2E::cleanupTestCase() {
    _session.finish(_window);
}

void TestLawsE2E::shot(const QString &name) {
    const QString dir = qEnvironmentVariable("KELVORA_SCREENSHOTS");
    // Without KELVORA_SCREENSHOTS nothing is written. The folder must already exist, and the
    // result of saving isn't checked, so a picture that can't be written doesn't fail the test.
    if (!dir.isEmpty())
        _window->grab().save(QStringLiteral("%1/laws-%2.png").arg(dir, name));
}

// Looks up the navigator around the library, which is the one article and result pages are pushed
// on.
Navigator *TestLawsE2E::pages() const {
    return Navigator::of(_library);
}

// Null when the current page is of another type, so the same call serves to wait for the article
// page to arrive and to wait for it to leave.
LawLibraryDetailScreen *TestLawsE2E::detailOnTop() const {
    return qobject_cast<LawLibraryDetailScreen *>(pages()->currentPage());
}

void TestLawsE2E::pickFirst(const QString &query) {
    BottomSheet *sheet = nullptr;
    // The assignment sits inside the condition so that the lookup is repeated on every try; the
    // second pair of parentheses marks it as intended.
    QTRY_VERIFY((sheet = _window->findChild<BottomSheet *>("law-library-picker-sheet")));
    // The sheet has to reach its final position first, as a row clicked during the slide would
    // still be moving.
    QTRY_COMPARE(sheet->progress(), 1.0);
    typeText(sheet->findChild<QLineEdit *>("law-library-picker-search"), query);
    auto *list = sheet->findChild<QListView *>("law-library-picker-list");
    // Checked without waiting, so the list must be filtered by the time the last key event
    // returns.
    QVERIFY2(list->model()->rowCount() > 0, qPrintable(query));
    shot(QStringLiteral("picker"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    // The sheet for laws and the one for articles share an object name. Waiting until this one is
    // destroyed keeps a following call from finding it again.
    QTRY_VERIFY(!_window->findChild<BottomSheet *>("law-library-picker-sheet"));
}

void TestLawsE2E::browseALawArticleByArticle() {
    // The law is found with an Arabic yeh typed for the Persian one.
    QTest::mouseClick(requireChild<QAbstractButton>(_library, "law-library-law-selector"),
                      Qt::LeftButton);
    pickFirst(QStringLiteral("اجاره و املاك"));
    QVERIFY(_library->chosenLaw());
    QVERIFY(_library->chosenLaw()->title.contains(QStringLiteral("اجاره")));
    QTRY_VERIFY_WITH_TIMEOUT(!_library->isArticlesLoading(), 10000);
    // More than three, because the test uses index 2 for the article it opens and index 3 for the
    // one that follows it.
    QVERIFY(_library->articles().size() > 3);

    // Typing the number in Persian digits lists that article first.
    const LibraryArticle third = _library->articles()[2];
    QTest::mouseClick(requireChild<QAbstractButton>(_library, "law-library-article-selector"),
                      Qt::LeftButton);
    pickFirst(QStringLiteral("۳"));
    QVERIFY(_library->chosenArticle());
    QCOMPARE(_library->chosenArticle()->number, third.number);
    QTest::mouseClick(requireChild<QAbstractButton>(_library, "law-library-open-article"),
                      Qt::LeftButton);
    QTRY_VERIFY(detailOnTop());
    LawLibraryDetailScreen *detail = detailOnTop();
    // The page is on top before its article has arrived; detail() is tested and read only after
    // loading ends.
    QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading(), 10000);
    QVERIFY(detail->detail());
    QCOMPARE(detail->currentId(), third.id);
    QCOMPARE(requireChild<QLabel>(detail, "law-detail-law-title")->text(),
             _library->chosenLaw()->title);
    QVERIFY(_home->sidebar()->isVisible()); // opened beside the side bar
    shot(QStringLiteral("article"));

    // Next, then previous, through the server's neighbours.
    const std::optional<qint64> next = detail->detail()->nextId;
    QVERIFY(next);
    QTest::mouseClick(requireChild<QAbstractButton>(detail, "law-detail-next"), Qt::LeftButton);
    // The click must have set the loading flag by the time it returns, or this wait would end at
    // once and the checks below would see the old article.
    QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading(), 10000);
    QCOMPARE(detail->currentId(), *next);
    QCOMPARE(detail->detail()->previousId, std::optional<qint64>(third.id));
    // Index 3 comes right after index 2 in the picker's list, so this also checks that the
    // server's neighbours follow the order of that list.
    QCOMPARE(requireChild<QLabel>(detail, "law-detail-article-label")->text(),
             PersianDigits::of(libraryArticleLabel(_library->articles()[3].number)));
    QTest::mouseClick(requireChild<QAbstractButton>(detail, "law-detail-previous"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading(), 10000);
    QCOMPARE(detail->currentId(), third.id);
    pages()->pop();
    QTRY_VERIFY(!detailOnTop());
}

void TestLawsE2E::searchTheTextAndOpenAHit() {
    typeText(_library->queryField(), QStringLiteral("ودیعه"));
    // Both conditions are needed: right after typing, the search may not have begun, and then
    // isSearching alone would end the wait with no result to read.
    QTRY_VERIFY_WITH_TIMEOUT(_library->textResult() && !_library->isSearching(), 10000);
    QVERIFY(!_library->textSearchError());
    // A copy, since loading more changes the library's own result. It keeps the first page for the
    // size comparison and for the hit opened below.
    const LibraryTextSearchResult result = *_library->textResult();
    QVERIFY(result.totalCount > 0);
    QVERIFY(!result.items.isEmpty());
    QVERIFY(result.items.size() <= LawLibraryApiService::textSearchPageSize);
    shot(QStringLiteral("text-search"));
    // Runs only when the first page doesn't hold everything. With 12 hits in all and 10 listed,
    // for example, the button is pressed and more than 10 must be listed afterwards.
    if (result.totalCount > result.items.size()) {
        auto *more =
            requireChild<QPushButton>(_library, QStringLiteral("law-library-more-results"));
        _library->scrollArea()->ensureWidgetVisible(more);
        QTest::mouseClick(more, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!_library->isSearching(), 10000);
        QVERIFY(_library->textResult()->items.size() > result.items.size());
    }

    auto *list = requireChild<QListView>(_library, "law-library-results");
    _library->scrollArea()->ensureWidgetVisible(list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    QTRY_VERIFY(detailOnTop());
    LawLibraryDetailScreen *detail = detailOnTop();
    // The expected id comes from the first page of hits, so loading more must leave the first row
    // in place. The id is known at once, before the article's text has loaded.
    QCOMPARE(detail->currentId(), result.items[0].article.id);
    QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading(), 10000);
    QVERIFY(detail->detail());
    QCOMPARE(detail->detail()->law.title, result.items[0].article.lawTitle);
    pages()->pop();
    QTRY_VERIFY(!detailOnTop());
}

void TestLawsE2E::topicSearchAndReopenFromHistory() {
    QTest::mouseClick(requireChild<QAbstractButton>(_screen, "legal-search-tab-1"), Qt::LeftButton);
    QVERIFY(_screen->topicField()->isVisible());
    _screen->topicField()->setPlainText(topic);
    QTest::mouseClick(requireChild<QAbstractButton>(_screen, "legal-search-submit"),
                      Qt::LeftButton);
    // The topic search gets 30 seconds, three times the limit of the other server waits in these
    // tests.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LegalSearchResultsScreen *>(pages()->currentPage()),
                             30000);
    auto *results = qobject_cast<LegalSearchResultsScreen *>(pages()->currentPage());
    QVERIFY(!results->result().articles.isEmpty());
    // The count is written in Persian digits: five articles give "۵ ماده مرتبط".
    QCOMPARE(requireChild<QLabel>(results, "legal-search-count-line")->text(),
             PersianDigits::number(results->result().articles.size()) +
                 QStringLiteral(" ماده مرتبط"));
    // Kept as a plain value because the page it comes from is popped before the reopened result is
    // compared with it. The card's object name ends in the same id, so 42 would give
    // "legal-search-article-card-42".
    const qint64 firstArticle = results->result().articles[0].articleId;
    QVERIFY(results->findChild<QWidget *>(
        QStringLiteral("legal-search-article-card-%1").arg(firstArticle)));
    shot(QStringLiteral("topic-results"));
    pages()->pop();
    QTRY_VERIFY(!qobject_cast<LegalSearchResultsScreen *>(pages()->currentPage()));
    QVERIFY(!_screen->isSearching());

    // The new search leads the history; opening it shows the stored result.
    QVERIFY(!_screen->history().isEmpty());
    QCOMPARE(_screen->history()[0].queryText, topic);
    auto *history = requireChild<QListView>(_screen, "legal-search-history");
    requireChild<QScrollArea>(_screen, "legal-topic-scroll")->ensureWidgetVisible(history);
    QTest::mouseClick(history->viewport(), Qt::LeftButton, {},
                      history->visualRect(history->model()->index(0, 0)).center());
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LegalSearchResultsScreen *>(pages()->currentPage()),
                             10000);
    auto *reopened = qobject_cast<LegalSearchResultsScreen *>(pages()->currentPage());
    QCOMPARE(reopened->query(), topic);
    QCOMPARE(reopened->result().articles[0].articleId, firstArticle);
    QCOMPARE(reopened->result().missingCount, 0);
    shot(QStringLiteral("topic-reopened"));
    pages()->pop();
    // Opening from the history has its own marker on the search screen; it must be cleared before
    // cleanupTestCase closes the window.
    QTRY_VERIFY(!_screen->openingId());
}

// The class with Q_OBJECT is defined in this source file, so the moc output is included below it,
// where the class is already known.
KELVORA_WIDGET_TEST_MAIN(TestLawsE2E)
#include "tst_laws_e2e.moc"
