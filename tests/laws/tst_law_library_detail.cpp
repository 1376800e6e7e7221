/*
 * Drives the article page inside a real navigator window, with a scripted server behind it. Each
 * test registers or queues answers, opens the page by article id, waits for loading to end, then
 * clicks buttons found by object name and checks the page state, the visible labels and the
 * recorded requests. Loads and jumps run asynchronously, so the tests alternate between immediate
 * checks of the busy state and polling checks of the final one. Window, server and stores are
 * rebuilt for each test, while the theme is set once for all of them.
 */
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "features/remote/remote_app_config.h"
#include "screens/laws/law_library_detail_screen.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/fake_clipboard.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/general/bottom_sheet.h"
#include "widgets/general/navigator.h"
#include "widgets/general/toast_host.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

QByteArray envelope(const QByteArray &data) {
    return R"({"isSuccess":true,"data":)" + data + "}";
}

// Article `id` of law 1, numbered by its id; neighbours only where given.
QByteArray articleJson(int id, const QByteArray &extra = {}) {
    // `extra` lands after the article's closing brace but still inside data, so it must start with
    // a comma: ,"nextId":2 makes nextId a sibling of law and article.
    return envelope(R"({"law":{"id":1,"title":"قانون مدنی"},"article":{"id":)" +
                    QByteArray::number(id) + R"(,"number":")" + QByteArray::number(id) +
                    R"(","content":"متن )" + QByteArray::number(id) + "\"}" + extra + "}");
}

// Lets a test choose the order in which answers arrive, independent of the order of the requests.
ScriptedResponse delayed(const QByteArray &body, int delayMs) {
    ScriptedResponse response{200, body};
    response.delayMs = delayMs;
    return response;
}

} // namespace

// The article page: loads by the current id, neighbours, copy, jump, failures.
class TestLawLibraryDetail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void supersededLoadIsDropped();
    void neighbourButtonsFollowTheIds();
    void subheading_data();
    void subheading();
    void copyGivesFiveParts();
    void failedLoadRetriesTheCurrentId();
    void jumpOpensThePickedArticle();
    void failedJumpKeepsTheArticle();
    // Last: it puts the program's look on the process for the tests after it.
    void buttonsKeepIconAndLabelTogether();

private:
    LawLibraryDetailScreen *_open(qint64 id);
    QPushButton *_button(const char *key) const;

    std::unique_ptr<TempStores> _stores;
    ScriptableServer *_server = nullptr;
    std::unique_ptr<Navigator> _window;
    // The page is handed to the navigator and not deleted by the tests; a QPointer turns null once
    // the page is gone.
    QPointer<LawLibraryDetailScreen> _screen;
};

void TestLawLibraryDetail::initTestCase() {
    // Set before the first widget is built, as the page is created under the current theme.
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

void TestLawLibraryDetail::init() {
    _stores = std::make_unique<TempStores>();
    _server = new ScriptableServer(this);
    QVERIFY(_server->start());
    // No path is added, so the handlers below match paths that start with /LawLibrary.
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
    _window = std::make_unique<Navigator>();
    _window->resize(800, 700);
    // A plain page at the bottom, so that the article page is pushed on top of another one.
    _window->push(new Page);
    _window->show();
    // Widgets count as visible only when their window is shown, and many checks below ask for
    // isVisible().
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestLawLibraryDetail::cleanup() {
    // Undone in reverse: the window goes first, so that no page is left when the server and the
    // stores disappear.
    _window.reset();
    delete _server;
    _server = nullptr;
    _stores.reset();
}

LawLibraryDetailScreen *TestLawLibraryDetail::_open(qint64 id) {
    // Returns without waiting for the answer. The tests poll isLoading() before they touch the
    // page.
    _screen = new LawLibraryDetailScreen(id, std::make_shared<LawLibraryApiService>());
    _window->push(_screen);
    return _screen;
}

QPushButton *TestLawLibraryDetail::_button(const char *key) const {
    // Searched anew on each call, so a test holds no pointer to a button across a reload.
    return requireChild<QPushButton>(_screen, QString::fromLatin1(key));
}

void TestLawLibraryDetail::supersededLoadIsDropped() {
    // Article 1 answers at once, 2 after 400 ms and 3 after 20 ms. The request for 3 is sent after
    // the one for 2 but answered before it, so the stale answer comes in last.
    _server->on("/LawLibrary/articles/1", [](const RecordedRequest &) {
        return ScriptedResponse{200, articleJson(1, R"(,"nextId":2)")};
    });
    // The first "next" is answered last.
    _server->on("/LawLibrary/articles/2", [](const RecordedRequest &) {
        return delayed(articleJson(2, R"(,"previousId":1,"nextId":3)"), 400);
    });
    _server->on("/LawLibrary/articles/3", [](const RecordedRequest &) {
        return delayed(articleJson(3, R"(,"previousId":2)"), 20);
    });
    _open(1);
    QTRY_VERIFY(!_screen->isLoading());
    QTest::mouseClick(_button("law-detail-next"), Qt::LeftButton);
    // Checked without polling: the click itself must switch the page to loading, before any event
    // is processed.
    QVERIFY(_screen->isLoading());
    QVERIFY(!_button("law-detail-next")->isVisible()); // the old article is not shown meanwhile
    // Called directly because the button is hidden while 2 is loading, so a second click is not
    // possible.
    _screen->_load(3);
    QTRY_VERIFY(!_screen->isLoading());
    QCOMPARE(_screen->detail()->article.number, QStringLiteral("3"));
    // Makes sure the request for 2 really reached the server; without it the wait below would
    // prove nothing.
    QTRY_COMPARE(_server->requestCount(), 3);
    QTest::qWait(450); // the answer for 2 arrives now, and must change nothing
    QCOMPARE(_screen->currentId(), 3);
    QCOMPARE(_screen->detail()->article.number, QStringLiteral("3"));
    // The number "3" comes from the server in Latin digits, and the label shows it in Persian
    // ones.
    QCOMPARE(requireChild<QLabel>(_screen, "law-detail-article-label")->text(),
             QStringLiteral("ماده ۳"));
    QVERIFY(!_screen->isLoading());
}

void TestLawLibraryDetail::neighbourButtonsFollowTheIds() {
    _server->on("/LawLibrary/articles/5", [](const RecordedRequest &) {
        // The id is written as 4.0 on purpose: it must be read as the whole number 4, which the
        // request path /articles/4 confirms further down.
        return ScriptedResponse{200, articleJson(5, R"(,"previousId":4.0)")};
    });
    _server->on("/LawLibrary/articles/4", [](const RecordedRequest &) {
        return ScriptedResponse{200, articleJson(4, R"(,"nextId":5)")};
    });
    _open(5);
    QTRY_VERIFY(!_screen->isLoading());
    QVERIFY(_button("law-detail-previous")->isEnabled());
    // No nextId in the answer means a disabled button, not a hidden one.
    QVERIFY(!_button("law-detail-next")->isEnabled()); // the last article of its law
    QTest::mouseClick(_button("law-detail-previous"), Qt::LeftButton);
    QTRY_VERIFY(!_screen->isLoading());
    QCOMPARE(_screen->currentId(), 4);
    QCOMPARE(_server->lastRequest().path, QStringLiteral("/LawLibrary/articles/4"));
    // Article 4 names only a next article, so the two buttons swap their states compared with
    // article 5.
    QVERIFY(!_button("law-detail-previous")->isEnabled());
    QVERIFY(_button("law-detail-next")->isEnabled());
}

void TestLawLibraryDetail::subheading_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown"); // empty: no sub-heading
    // Number "12" gives the label "ماده ۱۲". The title equals it once digits are compared
    // regardless of script, so showing it would say the same thing twice.
    QTest::newRow("repeats the number in Persian digits") << "12"
                                                          << "ماده ۱۲"
                                                          << "";
    // Outer blanks and runs of blanks do not make a title different from the label.
    QTest::newRow("repeats it with blanks") << "12"
                                            << "  ماده   12 "
                                            << "";
    // A title with content of its own is shown, trimmed.
    QTest::newRow("says more") << "12"
                               << " اهلیت قانونی "
                               << "اهلیت قانونی";
    QTest::newRow("blank") << "12"
                           << "   "
                           << "";
    // The number already holds the word, so it must not be put in front again; "ماده 7" and "ماده
    // ۷" then match.
    QTest::newRow("number already a label") << "ماده 7"
                                            << "ماده ۷"
                                            << "";
}

void TestLawLibraryDetail::subheading() {
    QFETCH(QString, number);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    LibraryArticleText article;
    article.number = number;
    article.title = title;
    // A missing sub-heading becomes an empty string here and so equals an empty `shown`.
    QCOMPARE(LawLibraryDetailScreen::articleSubheading(article).value_or(QString()), shown);
}

void TestLawLibraryDetail::copyGivesFiveParts() {
    // Installed before the page opens, so the copied text is recorded instead of reaching the
    // system clipboard.
    auto clipboard = FakeClipboard::install();
    _server->on("/LawLibrary/articles/9", [](const RecordedRequest &) {
        return ScriptedResponse{200, envelope(R"({"law":{"id":1,"title":"قانون کار"},
            "article":{"id":9,"number":"9","title":"ماده 9","content":"اصل","sourceType":"added",
                       "sourceReference":"روزنامه رسمی"},
            "notes":[{"id":1,"number":"1","title":"","content":"یک"},
                     {"id":2,"number":"2","title":null,"content":"دو"}]})")};
    });
    _open(9);
    QTRY_VERIFY(!_screen->isLoading());
    // The headings the user sees: the empty title falls back to the number.
    const QList<QLabel *> headings = _screen->findChildren<QLabel *>("law-detail-note-heading");
    // Both notes have a heading: the first has an empty title, the second a null one.
    QCOMPARE(headings.size(), 2);
    QCOMPARE(headings[0]->text(), QStringLiteral("تبصره ۱"));
    // A number that already contains the word for a note is used as it stands, without a second
    // prefix.
    LibraryArticleText worded;
    worded.number = QStringLiteral("تبصره ۲");
    QCOMPARE(LawLibraryDetailScreen::noteHeading(worded), QStringLiteral("تبصره ۲"));
    // The title "ماده 9" only repeats the number 9, so the page leaves the sub-heading out,
    // although the copied text keeps that title.
    QVERIFY(!_screen->findChild<QLabel *>("law-detail-article-subheading"));
    QCOMPARE(requireChild<QLabel>(_screen, "law-detail-source-reference")->text(),
             QStringLiteral("منبع: روزنامه رسمی"));

    QTest::mouseClick(_button("law-detail-copy"), Qt::LeftButton);
    // Law title, article title, content and the two notes are joined by blank lines. A note is its
    // heading, a line break and its content: the first becomes "\nیک", hence three breaks in a
    // row, and the second "2\nدو". Digits stay as the server sent them.
    QCOMPARE(clipboard->texts.size(), 1);
    // An empty note title is copied as it is; a missing one gives the number.
    QCOMPARE(clipboard->texts[0], QStringLiteral("قانون کار\n\nماده 9\n\nاصل\n\n\nیک\n\n2\nدو"));
    QCOMPARE(ToastHost::of(_screen)->currentMessage(), QStringLiteral("متن ماده کپی شد"));
    // Takes the fake out again, so that later tests do not write into it.
    Clipboard::setInstance(nullptr);
}

void TestLawLibraryDetail::failedLoadRetriesTheCurrentId() {
    // Answers are used up in order: the first load gets the 500, the retry gets the article.
    _server->enqueue(500, R"({"isSuccess":false,"message":"پیام سرور"})");
    _server->enqueue(200, articleJson(6));
    _open(6);
    QTRY_VERIFY(!_screen->isLoading());
    auto *error = _screen->findChild<QLabel *>("law-detail-error");
    QVERIFY(error->isVisible());
    QCOMPARE(error->text(), QStringLiteral("دریافت متن ماده انجام نشد.")); // not the server's
    QTest::mouseClick(_button("law-detail-retry"), Qt::LeftButton);
    QTRY_VERIFY(!_screen->isLoading());
    // A successful retry must also clear the error, not just show the content.
    QVERIFY(!_screen->error());
    // Exactly one request per attempt; the page does not retry by itself.
    QCOMPARE(_server->requests().size(), 2);
    QCOMPARE(_server->lastRequest().path, QStringLiteral("/LawLibrary/articles/6"));
    QVERIFY(requireChild<QLabel>(_screen, "law-detail-content")->isVisible());
}

void TestLawLibraryDetail::jumpOpensThePickedArticle() {
    _server->on("/LawLibrary/articles/1", [](const RecordedRequest &) {
        return ScriptedResponse{200, articleJson(1)};
    });
    _server->on("/LawLibrary/articles/30", [](const RecordedRequest &) {
        return ScriptedResponse{200, articleJson(30)};
    });
    _server->on("/LawLibrary/laws/1/articles", [](const RecordedRequest &) {
        // Row 30 carries the number "3" here, while the article answer says "30". The two differ
        // so that the final check can tell which source the page shows.
        return ScriptedResponse{200, envelope(R"([{"id":1,"lawId":1,"number":"1"},
                                                  {"id":30,"lawId":1,"number":"3"}])")};
    });
    _open(1);
    QTRY_VERIFY(!_screen->isLoading());
    QTest::mouseClick(_button("law-detail-jump"), Qt::LeftButton);
    // Disabled straight after the click, so a second jump cannot start while the list is being
    // fetched.
    QVERIFY(!_button("law-detail-jump")->isEnabled());
    QPointer<BottomSheet> sheet;
    // The assignment is repeated on each poll until the sheet exists. The extra parentheses mark
    // it as intended inside the macro.
    QTRY_VERIFY((sheet = _window->findChild<BottomSheet *>("law-library-picker-sheet")));
    // Waits until the sheet has fully opened, so that the row is clicked at its final place.
    QTRY_COMPARE(sheet->progress(), 1.0);
    auto *list = requireChild<QListView>(sheet, "law-library-picker-list");
    QCOMPARE(list->model()->rowCount(), 2);
    // visualRect() is in viewport coordinates, so the click must go to the viewport and not to the
    // list. Index 1 is the article with id 30.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(1, 0)).center());
    // Wait for the id first: polling isLoading() alone could succeed before the new load has
    // begun.
    QTRY_COMPARE(_screen->currentId(), 30);
    QTRY_VERIFY(!_screen->isLoading());
    // "30" comes from the loaded article; the list entry would have given "3".
    QCOMPARE(_screen->detail()->article.number, QStringLiteral("30"));
    QVERIFY(!_screen->isJumping());
    QVERIFY(_button("law-detail-jump")->isEnabled());
}

void TestLawLibraryDetail::failedJumpKeepsTheArticle() {
    _server->on("/LawLibrary/articles/1", [](const RecordedRequest &) {
        return ScriptedResponse{200, articleJson(1)};
    });
    _server->on("/LawLibrary/laws/1/articles", [](const RecordedRequest &) {
        // The empty body carries no message, so the toast has to show a fixed text.
        return ScriptedResponse{503, QByteArray()};
    });
    _open(1);
    QTRY_VERIFY(!_screen->isLoading());
    QTest::mouseClick(_button("law-detail-jump"), Qt::LeftButton);
    // The busy state is set by the click itself, and the next line waits for it to end after the
    // failure.
    QVERIFY(_screen->isJumping());
    QTRY_VERIFY(!_screen->isJumping());
    QCOMPARE(ToastHost::of(_screen)->currentMessage(),
             QStringLiteral("دریافت فهرست مواد انجام نشد"));
    QCOMPARE(ToastHost::of(_screen)->currentKind(), ToastKind::plain);
    // A failed list must not open an empty sheet, and the article on show stays in place with its
    // id.
    QVERIFY(!_window->findChild<BottomSheet *>("law-library-picker-sheet"));
    QCOMPARE(_screen->currentId(), 1);
    QVERIFY(requireChild<QLabel>(_screen, "law-detail-content")->isVisible());
}

void TestLawLibraryDetail::buttonsKeepIconAndLabelTogether() {
    // Must run before the page is built here, so that it is laid out under the style sheet.
    ProgramLook::apply(); // the style sheet's button label is what pulled them apart
    _server->on("/LawLibrary/articles/5", [](const RecordedRequest &) {
        return ScriptedResponse{200, articleJson(5, R"(,"previousId":4,"nextId":6)")};
    });
    _open(5);
    QTRY_VERIFY(!_screen->isLoading());
    for (const char *key :
         {"law-detail-copy", "law-detail-jump", "law-detail-previous", "law-detail-next"}) {
        QPushButton *button = _button(key);
        QVERIFY(button);
        // Waits for the layout to settle. A width above 200 also leaves room for an off-centre
        // label to be noticed.
        QTRY_VERIFY(button->isVisible() && button->width() > 200);
        // The light glyphs on the filled button: icon, gap and label as one centred group.
        const QImage image = button->grab().toImage();
        // With no light pixel both stay -1. The midpoint is then more than 100 pixels from the
        // centre, so the check below fails instead of passing on an empty image.
        int left = -1, right = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 4; y < image.height() - 4; ++y)
                if (image.pixelColor(x, y).lightness() > 200) {
                    // `left` keeps the first column with a light pixel and `right` moves on to the
                    // last one. Four rows at the top and bottom are skipped, and one hit per
                    // column is enough.
                    left = left < 0 ? x : left;
                    right = x;
                    break;
                }
        // With a text 100 wide the group is 126. In a 300 wide button the ink may then span up to
        // 132 pixels, and its midpoint must lie between 144 and 156. An icon pushed to the edge
        // breaks the first limit, a shifted group the second.
        const int group = QFontMetrics(button->font()).horizontalAdvance(button->text()) + 18 + 8;
        QVERIFY2(right - left <= group + 6 && std::abs((left + right) / 2 - image.width() / 2) <= 6,
                 qPrintable(QStringLiteral("%1: ink %2..%3 in %4, group %5")
                                .arg(QLatin1String(key))
                                .arg(left)
                                .arg(right)
                                .arg(image.width())
                                .arg(group)));
    }
}

KELVORA_WIDGET_TEST_MAIN(TestLawLibraryDetail)
#include "tst_law_library_detail.moc"
