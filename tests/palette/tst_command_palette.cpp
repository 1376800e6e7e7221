/*
 * Drives the command palette through typed keys and clicks, with laws and cases held in memory.
 * Some tests build a PaletteView directly and watch its rows and its chosen signal; the others
 * open the whole CommandPalette over a Navigator and check which page or setting the choice leads
 * to. The sources, the open palette, the shortcut hook and the theme are reached through static
 * calls, so init and cleanup set and clear the sources, and a test that changes the hook or the
 * theme puts it back.
 */
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "features/palette/command_palette.h"
#include "features/palette/palette_recent.h"
#include "features/palette/palette_view.h"
#include "features/remote/remote_app_config.h"
#include "screens/home/home_screen.h"
#include "screens/laws/law_library_detail_screen.h"
#include "screens/projects/create_question_screen.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/app_theme_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/find_child.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"
#include "widgets/general/shortcut_help_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <QCoroTimer>

#include <memory>

using namespace kelvora;

namespace {

LibraryArticle article(qint64 id, qint64 lawId, const QString &lawTitle, const QString &number) {
    LibraryArticle a;
    a.id = id;
    a.lawId = lawId;
    a.lawTitle = lawTitle;
    a.number = number;
    return a;
}

// The test keeps a shared pointer to this object, so it can read or change the list while the
// palette uses it.
class FixedCases : public PaletteCaseSource {
public:
    QList<ProjectModel> list;
    QList<ProjectModel> cases() const override { return list; }
};

// Laws held in memory; the text search answers each query after the delay set for it, with one
// hit named after the query.
class FakeLaws : public PaletteLawSource {
public:
    QList<LibraryLaw> laws;
    QList<LibraryArticle> articles;
    // Milliseconds to wait, keyed by the whole query text; a query without an entry is answered
    // after 10.
    QHash<QString, int> delayMs;
    // Queries in the order they were asked. Each is added before its wait begins, so one still
    // unanswered is counted as well.
    QStringList asked;

    QList<LibraryLaw> cachedLaws() const override { return laws; }
    QList<LibraryArticle> cachedArticles() const override { return articles; }
    // The two loaders co_return without awaiting anything, so they bring no delay of their own.
    QCoro::Task<QList<LibraryLaw>> loadLaws() override { co_return laws; }
    // The law id is ignored: the articles of all laws come back, whichever law is asked for.
    QCoro::Task<QList<LibraryArticle>> loadArticles(qint64) override { co_return articles; }
    // The query is taken by value because the coroutine suspends at the timer and uses the text
    // afterwards; a reference could dangle by then.
    QCoro::Task<QList<LibraryTextMatch>> textSearch(QString query) override {
        asked.append(query);
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delayMs.value(query, 10));
        co_await timer;
        LibraryTextMatch hit;
        // asked.size() is read after the wait, so the number reflects all queries asked by then.
        // The excerpt is what ties a hit to its own query.
        hit.article = article(900 + asked.size(), 1, QStringLiteral("قانون مدنی"),
                              QString::number(asked.size()));
        hit.excerpt = QStringLiteral("یافته برای ") + query;
        co_return QList<LibraryTextMatch>{hit};
    }
};

// Headings, items and the nothing-found line are all rows of the same model, so the result lists
// them together in display order.
QStringList rowTexts(const QListView *list) {
    QStringList texts;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        texts.append(list->model()->index(row, 0).data().toString());
    return texts;
}

// Types `text` letter by letter, as a keyboard with its layout would.
void typeText(QWidget *widget, const QString &text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The data goes in unquoted, so it must already be valid JSON.
QByteArray envelope(const QByteArray &data) {
    return R"({"isSuccess":true,"data":)" + data + "}";
}

} // namespace

class TestCommandPalette : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void staleTextResultsAreDropped();
    void textSearchWaitsForAPause();
    void upDownSkipHeadingsAndEnterChooses();
    void keyboardOnlyToAnArticlesText();
    void escapeClosesAndRecentComeFirst();
    void actionsForTheCaseInViewAndTheTheme();
    void headerSearchIconOpensThePalette();

private:
    // Created first in init and released last in cleanup, so it is there for as long as the
    // sources are installed.
    std::unique_ptr<TempStores> _stores;
    // Shared with CommandPalette and with the views a test builds, which lets the test set delays
    // and read the queries asked while they run.
    std::shared_ptr<FakeLaws> _laws;
    std::shared_ptr<FixedCases> _cases;
};

// Article number 10 exists in both laws, as id 20 and id 31, so a search by number has to use the
// law's name to pick the right one.
void TestCommandPalette::init() {
    _stores = std::make_unique<TempStores>();
    _laws = std::make_shared<FakeLaws>();
    _laws->laws = {LibraryLaw{1, QStringLiteral("قانون مدنی"), {}, {}},
                   LibraryLaw{2, QStringLiteral("قانون کار"), {}, {}}};
    _laws->articles = {article(11, 1, QStringLiteral("قانون مدنی"), QStringLiteral("1")),
                       article(20, 1, QStringLiteral("قانون مدنی"), QStringLiteral("10")),
                       article(31, 2, QStringLiteral("قانون کار"), QStringLiteral("10"))};
    _cases = std::make_shared<FixedCases>();
    ProjectModel project;
    project.id = 5;
    project.title = QStringLiteral("مطالبه وجه چک");
    project.clientName = QStringLiteral("مریم احمدی");
    project.status = QStringLiteral("New");
    _cases->list = {project};
    CommandPalette::setCaseSource(_cases);
    CommandPalette::setLawSource(_laws);
}

// The static sources are cleared so that CommandPalette does not hold this test's objects into the
// next one.
void TestCommandPalette::cleanup() {
    CommandPalette::setCaseSource(nullptr);
    CommandPalette::setLawSource(nullptr);
    _stores.reset();
}

void TestCommandPalette::staleTextResultsAreDropped() {
    PaletteView view(_cases, _laws, {});
    view.resize(600, 480);
    view.show();
    // "حکم" is answered slowly; "حکم دادگاه", typed meanwhile, quickly. Only the second may show.
    _laws->delayMs[QStringLiteral("حکم")] = 600;
    typeText(view.field(), QStringLiteral("حکم"));
    // Wait until the first query is really on its way. Typing on before that would restart the
    // pause, and only the longer text would be asked.
    QTRY_COMPARE(_laws->asked, QStringList{QStringLiteral("حکم")});
    typeText(view.field(), QStringLiteral(" دادگاه"));
    QTRY_COMPARE(view.shownTextQueries(), QStringList{QStringLiteral("حکم دادگاه")});
    // Give the slow answer time to arrive: it is dropped.
    QTest::qWait(700);
    // Both queries did reach the source, so the first answer was discarded on arrival and not
    // merely never requested. The 700 ms wait is longer than the 600 ms delay, which had started
    // earlier still.
    QCOMPARE(_laws->asked.size(), 2);
    QCOMPARE(view.shownTextQueries(), QStringList{QStringLiteral("حکم دادگاه")});
    const QStringList rows = rowTexts(view.list());
    QVERIFY(rows.contains(PaletteIndex::textHeading));
    // The text hits form the last section, and it holds the one hit of the second query; a late
    // merge of the first answer would make it two.
    QCOMPARE(view.result().sections.last().items.size(), 1);
    QCOMPARE(view.result().sections.last().items[0].subtitle,
             QStringLiteral("یافته برای حکم دادگاه"));

    // Changing the text again hides the hits of the old query at once.
    QTest::keyClick(view.field(), Qt::Key_Backspace);
    // Checked without waiting, so the old hits must go while the key press is being handled and
    // not when the next search runs.
    QVERIFY(!rowTexts(view.list()).contains(PaletteIndex::textHeading));
}

void TestCommandPalette::textSearchWaitsForAPause() {
    PaletteView view(_cases, _laws, {});
    view.show();
    // Typed faster than the pause: one search, for the whole text, not before the pause.
    QElapsedTimer clock;
    // Started before the first letter, so the elapsed time covers at least the full pause after
    // the last one.
    clock.start();
    typeText(view.field(), QStringLiteral("اجاره"));
    // Stops 100 ms short of the pause, as a margin for a slow machine, and nothing may have been
    // asked by then.
    QTest::qWait(PaletteView::textSearchPauseMs - 100);
    QVERIFY(_laws->asked.isEmpty());
    QTRY_COMPARE(_laws->asked, QStringList{QStringLiteral("اجاره")});
    QVERIFY(clock.elapsed() >= PaletteView::textSearchPauseMs);
    // One letter is too short for the text search.
    view.field()->setText(QStringLiteral("ا"));
    QTest::qWait(PaletteView::textSearchPauseMs + 100);
    // The count is still 1, from the first search. The wait above outlasts the pause, so a search
    // for the single letter would have shown up here.
    QCOMPARE(_laws->asked.size(), 1);
}

void TestCommandPalette::upDownSkipHeadingsAndEnterChooses() {
    const QList<PaletteAction> actions = {
        {QStringLiteral("a"), QStringLiteral("پرونده جدید"), {}},
        {QStringLiteral("b"), QStringLiteral("رفتن به پرونده‌ها"), {}}};
    PaletteView view(_cases, _laws, actions);
    view.show();
    // Counts choices over the whole test: 1 after Enter, 2 after the click on a row, and still 2
    // after Enter with nothing to choose.
    QSignalSpy chosen(&view, &PaletteView::chosen);
    // Empty field: the actions under their heading, the first one highlighted.
    QCOMPARE(rowTexts(view.list()), (QStringList{PaletteIndex::actionHeading, "پرونده جدید",
                                                 "رفتن به پرونده‌ها"}));
    QCOMPARE(view.currentItem()->actionId, QStringLiteral("a"));
    // Row 0 is a heading and cannot be current, so Up from the first action stays there instead of
    // wrapping to the end.
    QTest::keyClick(view.field(), Qt::Key_Up); // nothing above but the heading
    QCOMPARE(view.currentItem()->actionId, QStringLiteral("a"));
    QTest::keyClick(view.field(), Qt::Key_Down);
    QTest::keyClick(view.field(), Qt::Key_Down); // stops at the last
    QCOMPARE(view.currentItem()->actionId, QStringLiteral("b"));
    QTest::keyClick(view.field(), Qt::Key_Return);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].value<PaletteItem>().actionId, QStringLiteral("b"));
    // A click on a row chooses it; a click on the heading chooses nothing.
    QListView *list = view.list();
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
    // list. Row 0 is the heading, row 1 the first action.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    QCOMPARE(chosen.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(1, 0)).center());
    QCOMPARE(chosen.size(), 2);
    QCOMPARE(chosen[1][0].value<PaletteItem>().actionId, QStringLiteral("a"));
    // "چک": the case by its title, then down over the heading of nothing else.
    view.field()->setText(QStringLiteral("احمدی"));
    // The typed word is in the client's name, مریم احمدی, and not in the title, so cases are found
    // by client as well. The heading in row 0 is passed over and the case itself is current.
    QCOMPARE(view.currentItem()->key(), QStringLiteral("case:5"));
    QCOMPARE(rowTexts(view.list()).first(), PaletteIndex::caseHeading);
    // Nothing found: said so, nothing to choose.
    view.field()->setText(QStringLiteral("zzz"));
    // The message is a row of the list but not an item: currentItem() is null, and Enter emits
    // nothing.
    QCOMPARE(rowTexts(view.list()), QStringList{PaletteView::nothingFoundText});
    QVERIFY(!view.currentItem());
    QTest::keyClick(view.field(), Qt::Key_Return);
    QCOMPARE(chosen.size(), 2);
}

// Follows one path without the mouse: Ctrl+K in a text field, a typed article reference, Enter,
// the article page filled from the server, and the choice stored among the recent ones.
void TestCommandPalette::keyboardOnlyToAnArticlesText() {
    // The article page reads article 20 from the server.
    ScriptableServer server;
    QVERIFY(server.start());
    // Requests go to the local server from here on. This and the saved user come before the window
    // exists, so they are in place when the article page makes its request.
    RemoteAppConfig::instance().baseUrl = server.baseUrl();
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
    server.on("/LawLibrary/articles/20", [](const RecordedRequest &) {
        return ScriptedResponse{
            200, envelope(R"({"law":{"id":1,"title":"قانون مدنی"},"article":{"id":20,)"
                          R"("number":"10","content":"قراردادهای خصوصی نسبت به کسانی که آن را )"
                          R"(منعقد نموده‌اند نافذ است."}})")};
    });
    // Declared after the server, so it is destroyed before it.
    Navigator window;
    window.resize(900, 700);
    // A page with a text field holding the focus: Ctrl+K opens the palette from there too, and
    // leaves the field's text alone.
    auto *note = new QLineEdit(QStringLiteral("یادداشت"));
    note->setObjectName(QStringLiteral("note"));
    window.push(new Page(note));
    CommandPalette::installShortcut(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    note->setFocus();
    // QLineEdit can itself take Ctrl+K as deleting to the end of the line. With the cursor at 0
    // that would empty the field, and the check of its text below would notice.
    note->setCursorPosition(0);
    QTRY_VERIFY(note->hasFocus());

    QTest::keyClick(note, Qt::Key_K, Qt::ControlModifier);
    // Tested for null first, because current() has nothing to return while no palette is open.
    QTRY_VERIFY(CommandPalette::current() && CommandPalette::current()->isVisible());
    QLineEdit *field = CommandPalette::current()->view()->field();
    QTRY_VERIFY(field->hasFocus());
    QCOMPARE(note->text(), QStringLiteral("یادداشت"));
    // Typed into whatever widget has the focus, not into the field directly, so the test fails if
    // the focus is elsewhere.
    typeText(QApplication::focusWidget(), QStringLiteral("ماده ۱۰ قانون مدنی"));
    // The Persian ۱۰ has to match the stored "10", and the law's name has to rule out article 31,
    // which has the same number.
    QCOMPARE(CommandPalette::current()->view()->currentItem()->key(), QStringLiteral("article:20"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!CommandPalette::current());
    // The cast gives null if any other kind of page is on top.
    auto *page = qobject_cast<LawLibraryDetailScreen *>(window.currentPage());
    QVERIFY(page);
    // The text comes from the server's answer, so the label is read only after loading has ended.
    QTRY_VERIFY(!page->isLoading());
    const auto *content = requireChild<QLabel>(page, QStringLiteral("law-detail-content"));
    QVERIFY(content->text().contains(QStringLiteral("قراردادهای خصوصی")));
    QVERIFY(content->isVisible());
    // The choice is remembered.
    QCOMPARE(PaletteRecent::load().first().key(), QStringLiteral("article:20"));
}

void TestCommandPalette::escapeClosesAndRecentComeFirst() {
    // Stored before the palette opens, so that the empty field already has something recent to
    // list. This is article 31, number 10 of the labour law.
    PaletteRecent::remember(PaletteIndex::articleItem(_laws->articles[2]));
    Navigator window;
    window.resize(500, 700); // narrow
    window.push(new Page);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CommandPalette::open(window.currentPage());
    QTRY_VERIFY(CommandPalette::current() && CommandPalette::current()->isVisible());
    CommandPalette *palette = CommandPalette::current();
    // The card fits the narrow window, right to left like the program.
    QVERIFY(palette->geometry().width() <= 500 - 2 * CommandPalette::sideInset);
    QCOMPARE(palette->view()->field()->layoutDirection(), Qt::RightToLeft);
    // The card is as tall as its rows need, no more.
    const int fullHeight = palette->height();
    // The height is what the view asks for plus the padding above and below, cut off at the
    // maximum.
    QCOMPARE(fullHeight,
             std::min(CommandPalette::maximumHeight,
                      palette->view()->preferredHeight() + 2 * CommandPalette::padding));
    const QStringList rows = rowTexts(palette->view()->list());
    QCOMPARE(rows.first(), PaletteIndex::recentHeading);
    // The number is stored as "10" but shown in Persian digits.
    QCOMPARE(rows.at(1), QStringLiteral("ماده ۱۰ قانون کار"));
    QVERIFY(rows.contains(PaletteIndex::actionHeading));
    typeText(palette->view()->field(), QStringLiteral("zzz"));
    // With no match the rows shrink to the one message, and the card must follow. The change may
    // take a moment, hence the retry.
    QTRY_VERIFY(palette->height() < fullHeight);
    // A second Ctrl+K while it is open does not stack a second palette.
    CommandPalette::open(window.currentPage());
    QCOMPARE(window.findChildren<CommandPalette *>().size(), 1);
    QTest::keyClick(palette->view()->field(), Qt::Key_Escape);
    QTRY_VERIFY(!CommandPalette::current());
    QCOMPARE(qobject_cast<Page *>(window.currentPage()) != nullptr, true);
    // Still one page: the palette lies over the window and is not pushed onto the navigator, so
    // Escape must not pop anything.
    QCOMPARE(window.depth(), 1);
}

// Checks which actions are offered with and without a case in view, then runs three of them: the
// brief form, the theme switch and the shortcut table.
void TestCommandPalette::actionsForTheCaseInViewAndTheTheme() {
    Navigator window;
    window.resize(900, 700);
    window.push(new Page);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto ids = [](const QList<PaletteAction> &actions) {
        QStringList list;
        for (const PaletteAction &action : actions)
            list.append(action.id);
        return list;
    };
    // No case in view: no question or brief on offer; every section is.
    QStringList offered = ids(CommandPalette::actionsFor(window.currentPage()));
    QVERIFY(!offered.contains(QStringLiteral("ask-question")));
    // Section ids run from section-0 to sectionCount - 1, so a section added to HomeScreen without
    // a matching action fails here.
    for (int section = 0; section < HomeScreen::sectionCount; ++section)
        QVERIFY(offered.contains(QStringLiteral("section-%1").arg(section)));
    // The program sets the shortcut table's hook; without one the action is not offered.
    QVERIFY(offered.contains(QStringLiteral("shortcuts")));
    CommandPalette::setShowShortcutsHook(nullptr);
    QVERIFY(!ids(CommandPalette::actionsFor(&window)).contains(QStringLiteral("shortcuts")));
    int shortcutsShown = 0;
    // The lambda holds a reference to a local variable, so the hook must be replaced before this
    // method returns; the last line does that.
    CommandPalette::setShowShortcutsHook([&shortcutsShown](QWidget *) { ++shortcutsShown; });
    QVERIFY(ids(CommandPalette::actionsFor(&window)).contains(QStringLiteral("shortcuts")));

    ProjectModel project = _cases->list.first();
    window.push(new ProjectDetailTimelineScreen(project));
    offered = ids(CommandPalette::actionsFor(window.currentPage()));
    // The two actions for the case come first, ahead of the general ones.
    QCOMPARE(offered.mid(0, 2), (QStringList{"ask-question", "request-brief"}));

    // "لایحه", Enter: the brief request form for this case.
    CommandPalette::open(window.currentPage());
    QTRY_VERIFY(CommandPalette::current() && CommandPalette::current()->isVisible());
    typeText(CommandPalette::current()->view()->field(), QStringLiteral("لایحه"));
    QCOMPARE(CommandPalette::current()->view()->currentItem()->actionId,
             QStringLiteral("request-brief"));
    QTest::keyClick(CommandPalette::current()->view()->field(), Qt::Key_Return);
    CreateQuestionScreen *form = nullptr;
    // The assignment sits inside the retried condition, so the cast is repeated until the form is
    // the top page, and form then points to it.
    QTRY_VERIFY((form = qobject_cast<CreateQuestionScreen *>(window.currentPage())));
    QVERIFY(form->isBriefMode());
    // The form gets the id of the case in view, as text: 5 becomes "5".
    QCOMPARE(form->inputs().caseId, QString::number(project.id));

    // The theme action asks for the theme other than the one shown (the program's window
    // applies the choice; here the choice itself is seen).
    const bool dark = CurrentTheme::get().isDark();
    // Kept apart from dark, which says what is shown: this is the chosen mode, and it is put back
    // after the check.
    const ThemeMode before = AppThemeService::instance().themeMode();
    CommandPalette::open(window.currentPage());
    QTRY_VERIFY(CommandPalette::current() && CommandPalette::current()->isVisible());
    typeText(CommandPalette::current()->view()->field(), QStringLiteral("پوسته"));
    QCOMPARE(CommandPalette::current()->view()->currentItem()->actionId,
             QStringLiteral("toggle-theme"));
    QTest::keyClick(CommandPalette::current()->view()->field(), Qt::Key_Return);
    // Setting the mode is an asynchronous task, so the new value is waited for. A dark theme must
    // lead to light, any other to dark.
    QTRY_COMPARE(AppThemeService::instance().themeMode(),
                 dark ? ThemeMode::light : ThemeMode::dark);
    awaitTask(AppThemeService::instance().setThemeMode(before));

    // The shortcut table through its hook.
    CommandPalette::open(window.currentPage());
    QTRY_VERIFY(CommandPalette::current() && CommandPalette::current()->isVisible());
    typeText(CommandPalette::current()->view()->field(), QStringLiteral("میان‌بر"));
    QTest::keyClick(CommandPalette::current()->view()->field(), Qt::Key_Return);
    // Exactly one call: the hook above only counts, so no dialog opens here.
    QTRY_COMPARE(shortcutsShown, 1);
    // Puts the dialog in as the hook, in place of the lambda and its reference to shortcutsShown.
    CommandPalette::setShowShortcutsHook(ShortcutHelpDialog::open);
}

// Opens the palette with the mouse, through the search button of an app bar inside an ordinary
// page.
void TestCommandPalette::headerSearchIconOpensThePalette() {
    Navigator window;
    window.resize(900, 700);
    auto *body = new QWidget;
    auto *bar = new CustomAppBar(QStringLiteral("داشبورد"));
    bar->setShowNotifications(true);
    auto *layout = new QVBoxLayout(body);
    layout->addWidget(bar);
    layout->addStretch(1);
    window.push(new Page(body));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *icon = requireChild<QAbstractButton>(bar, QStringLiteral("header-search"));
    QVERIFY(icon->isVisible());
    // An icon button shows no text, so a screen reader depends on this name.
    QVERIFY(!icon->accessibleName().isEmpty());
    QTest::mouseClick(icon, Qt::LeftButton);
    QTRY_VERIFY(CommandPalette::current() && CommandPalette::current()->isVisible());
    // The open palette is reachable program-wide through current(), so it is closed and waited for
    // while its window still exists.
    CommandPalette::current()->close();
    QTRY_VERIFY(!CommandPalette::current());
}

KELVORA_WIDGET_TEST_MAIN(TestCommandPalette)
#include "tst_command_palette.moc"
