/*
 * Drives the case detail screen in a shown window against a local scripted server, and checks what
 * the user would see and what was sent. Before each test init builds new stores, a server, a saved
 * user and a window; the test then scripts its answers, opens the screen and waits for the load to
 * end. Answers have to be scripted before open, because opening the screen starts the load.
 * Results are read from the screen's state, from child widgets found by object name, from the
 * toast and from the server's recorded requests.
 */
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "detail_fixture.h"
#include "features/remote/remote_app_config.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/widgets/add_note_section.h"
#include "screens/projects/widgets/add_note_sheet.h"
#include "screens/projects/widgets/case_actions_menu.h"
#include "screens/projects/widgets/timeline_add_action_row.h"
#include "screens/projects/widgets/timeline_list_view.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/api/api_service_base.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/case_actions.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/general/bottom_sheet.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/dialog.h"
#include "widgets/general/navigator.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/secondary_button.h"
#include "widgets/general/toast_host.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QtTest>

using namespace kelvora;

namespace {

// Starts with "/api" because init puts that at the end of the base URL, and the server matches the
// whole path.
const QString detailPath = QStringLiteral("/api/case/7/detail");

// A note, a court session and a brief with its stored answer, a notice after the brief.
QString threeEntries() {
    // Comma-joined objects without brackets, so a test can append another entry to the text. With
    // the creation row they make five rows, newest first: 14, 13, 12, 11, creation. That puts note
    // 11 at index 3. The notice is a day later than the brief, which is what brings up the review
    // action.
    return entryJson(11, 3, "2024-05-02T09:00:00", "یادداشت اول", R"("title":"   ")") + "," +
           entryJson(12, 4, "2024-05-03T09:00:00", "جلسه") + "," +
           entryJson(13, 8, "2024-05-04T09:00:00", "", R"("aiAnswerId":3)") + "," +
           entryJson(14, 6, "2024-05-05T09:00:00", "ابلاغیه");
}

// A body that is not a JSON object gives an empty object, so a later value check fails instead of
// crashing.
QJsonObject bodyOf(const RecordedRequest &request) {
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

// Qt Test calls init and cleanup around each test and each row of a data table, so no row sees the
// requests or the window of the one before.
class TestDetailScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void layoutByWidth_data();
    void layoutByWidth();
    void layoutFollowsTheWindowBesideASideBar();
    void newCaseShowsOnlyTheOverview();
    void loadFailureAndRetry();
    void filterClearedWhenItsTypeIsGone();
    void addNoteRefusesBlankText();
    void addNoteFailureKeepsTextAndType_data();
    void addNoteFailureKeepsTextAndType();
    void addNoteSavesChosenTypeAndResets();
    void pendingTextSurvivesCancelAndTypeChange();
    void editNote();
    void editNoteRefusesEmptyText();
    void reviewRunsOnceAndReportsMissingBrief();
    void sampleCaseDialog();
    void fileCountBadge();
    void olderLoadDoesNotOverwriteANewerOne();
    void swipeSwitchesTabs_data();
    void swipeSwitchesTabs();

private:
    // The default width of 700 is below the 768 where the wide layout starts, so tests that pass
    // no width get the two tabs.
    ProjectDetailTimelineScreen *open(int width = 700, qint64 id = 7);
    int requestsTo(const QString &path) const;
    QList<RecordedRequest> requestsOf(const QString &path) const;
    void serveDetail(const QString &entries);
    QString toast() const { return ToastHost::of(_window.get())->currentMessage(); }
    // Opens the add-note sheet of `screen` and waits until its type grid shows.
    AddNoteSheet *openNoteSheet(ProjectDetailTimelineScreen *screen);

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<Navigator> _window;
    // Deleted by cleanup, not left to the parent, as each test makes a new one.
    ScriptableServer *_server = nullptr;
    // Read by the detail handler when a request arrives, not when the handler is set, so changing
    // it changes the next load.
    QString _entries;
};

void TestDetailScreen::initTestCase() {
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

// The base URL is set again for each test because each has its own server. The stores are made
// before the user is saved, so the token goes into the temporary ones.
void TestDetailScreen::init() {
    _stores = std::make_unique<TempStores>();
    _server = new ScriptableServer(this);
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl() + "/api";
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
    // Answers paths that have no handler, so a test scripts only the calls it is about.
    _server->setDefaultResponse({200, R"({"isSuccess":true,"data":0})"});
    serveDetail(threeEntries());
    _window = std::make_unique<Navigator>();
    // A page below the screen under test gives the navigator something to return to when a test
    // pops that screen.
    _window->push(new Page);
}

// Tears down in the reverse of the order in init: the window first, so no screen is left that
// could still call the server or the stores.
void TestDetailScreen::cleanup() {
    _window.reset();
    delete _server;
    _server = nullptr;
    _stores.reset();
}

// A test may call this again halfway through to change what the next load gets, or to replace a
// failing handler with a working one.
void TestDetailScreen::serveDetail(const QString &entries) {
    _entries = entries;
    _server->on(detailPath, [this](const RecordedRequest &) {
        return ScriptedResponse{200, detailJson(_entries)};
    });
}

// The window has its size before the screen is pushed, so the screen is laid out at the wanted
// width from the start. It returns once the window is exposed, not once the case has loaded, so
// callers wait for isLoading() to turn false. The result is null if the window does not appear in
// time.
ProjectDetailTimelineScreen *TestDetailScreen::open(int width, qint64 id) {
    ProjectModel project;
    project.id = id;
    project.title = QStringLiteral("اجاره");
    auto *screen = new ProjectDetailTimelineScreen(project);
    _window->resize(width, 800);
    _window->show();
    _window->push(screen);
    if (!QTest::qWaitForWindowExposed(_window.get()))
        return nullptr;
    return screen;
}

// Copies the requests whose path matches exactly, in the order the server lists them. The result
// may be empty, so a caller that takes first() must already know that a request arrived.
QList<RecordedRequest> TestDetailScreen::requestsOf(const QString &path) const {
    QList<RecordedRequest> list;
    for (const RecordedRequest &request : _server->requests())
        if (request.path == path)
            list << request;
    return list;
}

int TestDetailScreen::requestsTo(const QString &path) const {
    return int(requestsOf(path).size());
}

AddNoteSheet *TestDetailScreen::openNoteSheet(ProjectDetailTimelineScreen *screen) {
    chooseCaseAction(screen, QStringLiteral("note"));
    AddNoteSheet *sheet = nullptr;
    // Searches again on each pass, since the sheet appears some time after the action is chosen
    // and its type grid may come later still. If the wait runs out the result is null, even when a
    // sheet without a grid was found.
    const bool shown = QTest::qWaitFor([&] {
        sheet = _window->findChild<AddNoteSheet *>();
        return sheet && sheet->typeSelection();
    });
    return shown ? sheet : nullptr;
}

// Each limit is tested one pixel either side: 768 and 1200 already belong to the larger layout.
void TestDetailScreen::layoutByWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<bool>("extraWide");
    QTest::newRow("767") << 767 << false << false;
    QTest::newRow("768") << 768 << true << false;
    QTest::newRow("1199") << 1199 << true << false;
    QTest::newRow("1200") << 1200 << true << true;
}

void TestDetailScreen::layoutByWidth() {
    QFETCH(int, width);
    QFETCH(bool, wide);
    QFETCH(bool, extraWide);
    auto *screen = open(width);
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->isWideLayout(), wide);
    QCOMPARE(screen->isExtraWide(), extraWide);
    // findChild gives null for a missing widget, so the bool says whether the panel was built. The
    // wide layout has two panels and the narrow one a tab switcher, never both.
    QCOMPARE(bool(screen->findChild<QWidget *>("case-overview-panel")), wide);
    QCOMPARE(bool(screen->findChild<QWidget *>("case-timeline-panel")), wide);
    QCOMPARE(bool(screen->findChild<QWidget *>("case-activity-switcher")), !wide);
    auto *actions = screen->findChild<CaseActionsMenu *>("timeline-action-list");
    QVERIFY(actions);
    QCOMPARE(actions->gridRowCount() > 0, extraWide); // two columns only when extra wide
    if (wide) {
        // Both panels at once; the overview has no latest-event card there.
        QVERIFY(screen->findChild<TimelineListView *>("case-wide-timeline"));
        QVERIFY(!screen->findChild<QWidget *>("case-latest-event"));
    } else {
        QVERIFY(screen->findChild<QWidget *>("case-latest-event"));
        // A narrow screen opens on the first tab, and the full timeline is not built until its tab
        // is shown.
        QVERIFY(!screen->findChild<TimelineListView *>("case-full-timeline"));
    }
}

// The limits are measured on the window, not on the page: 980 alone would be wide but short of the
// 1200 for extra wide. This test uses its own window on the stack, which is gone before cleanup
// deletes the server.
void TestDetailScreen::layoutFollowsTheWindowBesideASideBar() {
    // A 1300 window whose side bar leaves the page 980: still the extra-wide layout.
    QWidget window;
    window.resize(1300, 800);
    auto *row = new QHBoxLayout(&window);
    // Without margins and spacing the page gets exactly 1300 - 320 = 980.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *sideBar = new QWidget(&window);
    sideBar->setFixedWidth(320);
    auto *nested = new Navigator(&window);
    row->addWidget(sideBar);
    row->addWidget(nested, 1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ProjectModel project;
    project.id = 7;
    project.title = QStringLiteral("اجاره");
    auto *screen = new ProjectDetailTimelineScreen(project);
    nested->push(screen);
    QTRY_VERIFY(!screen->isLoading());
    // The layout may need another pass of the event loop to reach its final width, so this waits
    // instead of comparing at once.
    QTRY_COMPARE(screen->width(), 980);
    QVERIFY(screen->isWideLayout());
    QVERIFY(screen->isExtraWide());
    QVERIFY(requireChild<CaseActionsMenu>(screen, "timeline-action-list")->gridRowCount() > 0);
}

// With no entries there is just the creation row, so there are no tabs to switch between. The
// question is offered as the suggestion and is therefore missing from the list of other actions.
void TestDetailScreen::newCaseShowsOnlyTheOverview() {
    serveDetail({});
    auto *screen = open(700);
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->timeline().size(), 1);
    QVERIFY(!screen->findChild<QWidget *>("case-activity-switcher"));
    QVERIFY(screen->findChild<QWidget *>("case-suggested-question"));
    QVERIFY(!screen->findChild<QWidget *>("case-latest-event"));
    auto *heading = screen->findChild<QLabel *>("timeline-action-heading");
    QVERIFY(heading);
    QCOMPARE(heading->text(), QStringLiteral("یا از اینجا شروع کن"));
    QVERIFY(!screen->findChild<QWidget *>("case-action-question"));
    QVERIFY(!screen->fileCount());
}

void TestDetailScreen::loadFailureAndRetry() {
    // Takes the place of the handler init set, before the screen sends its first request.
    _server->on(detailPath, [](const RecordedRequest &) {
        return ScriptedResponse{500, R"({"isSuccess":false,"message":"x"})"};
    });
    auto *screen = open(1300);
    QTRY_VERIFY(screen->loadError().has_value());
    // A failed load shows the narrow error body whatever the width.
    QVERIFY(!screen->isWideLayout());
    auto *text = screen->findChild<QLabel *>("case-detail-error-text");
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("خطا در بارگذاری جزئیات پرونده"));
    // The working answer has to be in place before the click, as the retry sends its request right
    // away.
    serveDetail(threeEntries());
    requireChild<QAbstractButton>(screen, "case-detail-retry")->click();
    QTRY_VERIFY(!screen->isLoading() && !screen->loadError());
    QCOMPARE(screen->timeline().size(), 5);
    QVERIFY(screen->isWideLayout());
}

// Seven entries and the creation row make eight rows, the fewest for which the filter is offered.
// The first two are notices, type 6, and the rest notes, so the filter leaves two rows.
void TestDetailScreen::filterClearedWhenItsTypeIsGone() {
    QStringList entries;
    for (int i = 0; i < 7; ++i)
        entries << entryJson(20 + i, i < 2 ? 6 : 3, QStringLiteral("2024-05-1%1T09:00:00").arg(i),
                             "e");
    serveDetail(entries.join(","));
    auto *screen = open(700);
    QTRY_VERIFY(!screen->isLoading());
    screen->setShowingTimeline(true);
    auto *list = screen->findChild<TimelineListView *>("case-full-timeline");
    QVERIFY(list);
    QVERIFY(list->addActionRow()->showsFilter());
    screen->setTimelineFilter(6);
    // Looked up again because changing the filter may replace the list widget.
    list = requireChild<TimelineListView>(screen, "case-full-timeline");
    QCOMPARE(list->rows().size(), 2);

    // The notices are deleted elsewhere: the next load drops the filter.
    entries[0] = entryJson(20, 3, "2024-05-10T09:00:00", "e");
    // The two entries become notes and none is removed. The count stays at eight, so the filter is
    // dropped because its type is gone and not because there are too few rows.
    entries[1] = entryJson(21, 3, "2024-05-11T09:00:00", "e");
    serveDetail(entries.join(","));
    awaitTask(screen->_loadData());
    QVERIFY(!screen->timelineFilter());
    QCOMPARE(requireChild<TimelineListView>(screen, "case-full-timeline")->rows().size(), 8);
}

// Blanks and line breaks alone count as no text. The refusal comes before anything is sent, and
// the sheet stays open for another try.
void TestDetailScreen::addNoteRefusesBlankText() {
    auto *screen = open();
    QTRY_VERIFY(!screen->isLoading());
    AddNoteSheet *sheet = openNoteSheet(screen);
    QVERIFY(sheet);
    sheet->chooseType(5);
    sheet->editor()->field()->setText(QStringLiteral("   \n "));
    sheet->editor()->saveButton()->click();
    QTRY_COMPARE(toast(), QStringLiteral("لطفاً متن یادداشت را وارد کنید"));
    QCOMPARE(requestsTo("/api/caseentry/create"), 0);
    QVERIFY(_window->findChild<AddNoteSheet *>()); // still open
}

void TestDetailScreen::addNoteFailureKeepsTextAndType_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("shown");
    const QString fixed = QStringLiteral("ثبت یادداشت انجام نشد. لطفاً دوباره تلاش کنید.");
    // With status 400 the server's message is not shown; the user gets the general text that asks
    // to try again.
    QTest::newRow("refused with a message")
        << 400 << QByteArray(R"({"isSuccess":false,"message":"نه"})") << fixed;
    // Not allowed at all (the read-only sample case): trying again cannot help, so the
    // server's own reason is shown.
    QTest::newRow("forbidden")
        << 403 << QByteArray(R"({"isSuccess":false,"message":"پرونده نمونه فقط خواندنی است"})")
        << QStringLiteral("پرونده نمونه فقط خواندنی است");
    QTest::newRow("forbidden without a message: the service's own words")
        << 403 << QByteArray(R"({"isSuccess":false})") << QStringLiteral("خطا در ثبت یادداشت");
}

void TestDetailScreen::addNoteFailureKeepsTextAndType() {
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, shown);
    // Captured by copy, as the handler is called later from the event loop.
    _server->on("/api/caseentry/create", [=](const RecordedRequest &) {
        return ScriptedResponse{status, answer};
    });
    auto *screen = open();
    QTRY_VERIFY(!screen->isLoading());
    AddNoteSheet *sheet = openNoteSheet(screen);
    sheet->chooseType(7);
    sheet->editor()->field()->setText(QStringLiteral("رأی بدوی"));
    sheet->editor()->saveButton()->click();
    QTRY_COMPARE(toast(), shown);
    // One click sends one request: a failure is not retried by itself.
    QCOMPARE(requestsTo("/api/caseentry/create"), 1);
    // The screen holds the text and the type, not just the sheet, so they are still there if the
    // user closes the sheet and opens it again.
    QCOMPARE(screen->pendingNoteText(), QStringLiteral("رأی بدوی"));
    QCOMPARE(screen->lastNoteType(), 7);
    QVERIFY(_window->findChild<AddNoteSheet *>());
}

void TestDetailScreen::addNoteSavesChosenTypeAndResets() {
    _server->on("/api/caseentry/create", [this](const RecordedRequest &) {
        // The new entry is added before the answer goes out, so the reload that follows the save
        // already finds it.
        _entries += "," + entryJson(30, 8, "2024-06-01T09:00:00", "<p>متن لایحه</p>");
        return ScriptedResponse{200, R"({"isSuccess":true,"data":{"id":30}})"};
    });
    auto *screen = open();
    QTRY_VERIFY(!screen->isLoading());
    const int loadsBefore = screen->loadCount();
    AddNoteSheet *sheet = openNoteSheet(screen);
    sheet->chooseType(8);
    // The outer blanks are cut before sending and the tags are kept, as the body check below
    // shows.
    sheet->editor()->field()->setText(QStringLiteral("  <p>متن لایحه</p> "));
    sheet->editor()->saveButton()->click();
    QTRY_COMPARE(toast(), QStringLiteral("یادداشت ثبت شد"));
    const QJsonObject body = bodyOf(requestsOf("/api/caseentry/create").first());
    QCOMPARE(body.value("entryTypeId").toInt(), 8);
    QCOMPARE(body.value("content").toString(), QStringLiteral("<p>متن لایحه</p>"));
    QCOMPARE(body.value("caseId").toInt(), 7);
    // One save causes one reload. There is no wait between the toast and this check, so the load
    // must have been counted by the time the toast appears.
    QCOMPARE(screen->loadCount(), loadsBefore + 1);
    // After a successful save the type goes back to 3 and the kept text is cleared, unlike after a
    // failure or a cancel.
    QCOMPARE(screen->lastNoteType(), 3);
    QVERIFY(screen->pendingNoteText().isEmpty());
    QTRY_VERIFY(!_window->findChild<AddNoteSheet *>());
    // The new brief row is first, with its text as the answer.
    const TimelineItem &first = screen->timeline().first();
    QCOMPARE(first.id, 30);
    QVERIFY(first.question);
    QCOMPARE(first.question->question, QStringLiteral("درخواست لایحه"));
    QCOMPARE(first.question->answer.value_or(QString()), QStringLiteral("<p>متن لایحه</p>"));
}

// Covers two separate things the screen remembers: the chosen type and the typed text. Changing
// the type does not clear the text, so what was written as a notice can be saved as a note.
void TestDetailScreen::pendingTextSurvivesCancelAndTypeChange() {
    auto *screen = open();
    QTRY_VERIFY(!screen->isLoading());
    AddNoteSheet *sheet = openNoteSheet(screen);
    QCOMPARE(sheet->selectedType(), 3);
    // Tapping the notice tile goes through the grid itself.
    auto *tile = sheet->findChild<QAbstractButton *>("note-type-6");
    QVERIFY(tile);
    tile->click();
    QTRY_VERIFY(sheet->atEditor());
    // The editor's title and label follow the chosen type; the same editor shows the plain note
    // title when type 3 is chosen further down.
    QCOMPARE(sheet->editor()->title(), QStringLiteral("ثبت ابلاغیه"));
    QCOMPARE(sheet->editor()->field()->labelText(), QStringLiteral("متن ابلاغیه"));
    sheet->editor()->field()->setText(QStringLiteral("ابلاغ شد"));
    sheet->editor()->cancelButton()->click();
    QTRY_VERIFY(!_window->findChild<AddNoteSheet *>());
    QCOMPARE(screen->lastNoteType(), 6);

    sheet = openNoteSheet(screen);
    QVERIFY(!sheet->atEditor()); // every opening starts at the grid
    QCOMPARE(sheet->selectedType(), 6);
    sheet->chooseType(3);
    QCOMPARE(sheet->editor()->title(), QStringLiteral("ثبت یادداشت جدید"));
    QCOMPARE(sheet->editor()->field()->text(), QStringLiteral("ابلاغ شد"));
}

void TestDetailScreen::editNote() {
    _server->on("/api/caseentry/11", [](const RecordedRequest &) {
        return ScriptedResponse{200, R"({"isSuccess":true,"data":true})"};
    });
    auto *screen = open();
    QTRY_VERIFY(!screen->isLoading());
    const NoteModel note = *screen->timeline().at(3).note; // id 11, title of blanks only
    QCOMPARE(note.id, 11);

    // Opened from its card's edit target on the timeline tab.
    screen->setShowingTimeline(true);
    // Fetches the list on each call, as it may have been rebuilt since, and makes sure index 3 is
    // still note 11 before acting on it.
    const auto editFromTimeline = [screen] {
        auto *list = requireChild<TimelineListView>(screen, "case-full-timeline");
        QCOMPARE(list->rows().at(3).note->id, 11);
        list->activate(3, TimelineCardLayout::Target::edit);
    };

    // Dismissed by dragging or Escape: nothing is sent.
    editFromTimeline();
    BottomSheet *sheet = nullptr;
    // The assignment inside the check is intended: it is repeated until the sheet exists and
    // leaves the pointer ready for use.
    QTRY_VERIFY((sheet = _window->findChild<BottomSheet *>("edit-note-sheet")));
    auto *subject = requireChild<CustomTextField>(sheet, "edit-note-subject");
    QCOMPARE(subject->text(), QString()); // blanks only open as empty
    QCOMPARE(requireChild<CustomTextField>(sheet, "edit-note-text")->text(),
             QStringLiteral("یادداشت اول"));
    sheet->close();
    QTRY_VERIFY(!_window->findChild<BottomSheet *>("edit-note-sheet"));
    // Gives a request sent by mistake time to arrive, as a count of zero right after closing would
    // prove little.
    QTest::qWait(50);
    QCOMPARE(requestsTo("/api/caseentry/11"), 0);

    // Saved with an empty subject: no title key.
    editFromTimeline();
    QTRY_VERIFY((sheet = _window->findChild<BottomSheet *>("edit-note-sheet")));
    requireChild<CustomTextField>(sheet, "edit-note-text")->setText(QStringLiteral(" متن تازه "));
    requireChild<PrimaryButton>(sheet, "edit-note-save")->click();
    QTRY_COMPARE(toast(), QStringLiteral("یادداشت ویرایش شد"));
    QCOMPARE(requestsTo("/api/caseentry/11"), 1);
    const QJsonObject body = bodyOf(requestsOf("/api/caseentry/11").first());
    QCOMPARE(body.value("content").toString(), QStringLiteral("متن تازه"));
    // An empty subject is left out of the body altogether, not sent as an empty string.
    QVERIFY(!body.contains("title"));
}

// A filled subject does not make up for a blank text: the edit is refused and no request goes out.
void TestDetailScreen::editNoteRefusesEmptyText() {
    auto *screen = open();
    QTRY_VERIFY(!screen->isLoading());
    screen->setShowingTimeline(true);
    auto *list = requireChild<TimelineListView>(screen, "case-full-timeline");
    QCOMPARE(list->rows().at(3).note->id, 11);
    list->activate(3, TimelineCardLayout::Target::edit);
    BottomSheet *sheet = nullptr;
    QTRY_VERIFY((sheet = _window->findChild<BottomSheet *>("edit-note-sheet")));
    requireChild<CustomTextField>(sheet, "edit-note-subject")->setText(QStringLiteral("موضوع"));
    requireChild<CustomTextField>(sheet, "edit-note-text")->setText(QStringLiteral("  "));
    requireChild<PrimaryButton>(sheet, "edit-note-save")->click();
    QTRY_COMPARE(toast(),
                 QStringLiteral("متن یادداشت نمی‌تواند خالی باشد"));
    QCOMPARE(requestsTo("/api/caseentry/11"), 0);
}

// The 3 in the path is the answer id stored on brief 13. The second click comes while the first
// review is still running and must not send another request. After the failed fetch the running
// state has to be cleared, or the review could not be started again.
void TestDetailScreen::reviewRunsOnceAndReportsMissingBrief() {
    _server->on("/api/AiAnswer/3", [](const RecordedRequest &) {
        return ScriptedResponse{404, {}, {}, 150};
    });
    auto *screen = open(1300);
    QTRY_VERIFY(!screen->isLoading());
    QVERIFY(screen->findChild<QWidget *>("case-action-review-brief"));
    requireChild<QAbstractButton>(screen, "case-action-review-brief")->click();
    QVERIFY(screen->isReviewRunning());
    // Searched for again, since starting the review may have replaced the button.
    requireChild<QAbstractButton>(screen, "case-action-review-brief")->click();
    QTRY_COMPARE(toast(), QStringLiteral("دریافت متن لایحهٔ قبلی انجام نشد."));
    QCOMPARE(requestsTo("/api/AiAnswer/3"), 1);
    QVERIFY(!screen->isReviewRunning());
}

// Case 48 opens with a dialog that a click outside cannot dismiss, so the test has to press its
// button. It belongs to the opening and not to the load, which is why a reload must not show it
// again.
void TestDetailScreen::sampleCaseDialog() {
    _server->on("/api/case/48/detail", [](const RecordedRequest &) {
        return ScriptedResponse{200, detailJson({}, QStringLiteral("نمونه"), 48)};
    });
    auto *sample = open(700, 48);
    Dialog *dialog = nullptr;
    QTRY_VERIFY((dialog = _window->findChild<Dialog *>("sample-case-dialog")));
    QVERIFY(!dialog->barrierDismissible());
    requireChild<QAbstractButton>(dialog, "sample-case-ok")->click();
    QTRY_VERIFY(!_window->findChild<Dialog *>("sample-case-dialog"));
    // A reload does not bring it back; another case never shows it.
    awaitTask(sample->_loadData());
    QTest::qWait(50);
    QVERIFY(!_window->findChild<Dialog *>("sample-case-dialog"));
    // Takes the sample case off the stack before another case is opened.
    _window->pop();
    open(700, 7);
    QTest::qWait(100);
    QVERIFY(!_window->findChild<Dialog *>("sample-case-dialog"));
}

void TestDetailScreen::fileCountBadge() {
    // The count comes after the case is on view.
    _server->on("/api/file/case/7", [](const RecordedRequest &) {
        ScriptedResponse response{200, R"({"isSuccess":true,"data":[{"id":1,"caseId":7},)"
                                       R"({"id":2,"caseId":7},{"id":3,"caseId":7}]})"};
        // The delay leaves time to check the screen while the count is still unknown.
        response.delayMs = 300;
        return response;
    });
    auto *screen = open(1300);
    QTRY_VERIFY(!screen->isLoading());
    QVERIFY(!screen->fileCount());
    // A QPointer turns null when its widget is deleted, so the comparisons below cannot be fooled
    // by a new widget at the same address.
    const QPointer<QWidget> timeline = requireChild<QWidget>(screen, "case-wide-timeline");
    const QPointer<QWidget> files = requireChild<QWidget>(screen, "case-action-files");
    QCOMPARE(files->property("badge"), QVariant(QString()));
    QTRY_COMPARE(screen->fileCount(), std::optional<int>(3));
    // The badge on the files action row on view, not one worked out again here.
    QTRY_COMPARE(screen->findChild<QWidget *>("case-action-files")
                     ? requireChild<QWidget>(screen, "case-action-files")->property("badge")
                     : QVariant(),
                 QVariant(QStringLiteral("۳ فایل")));
    // Shown in the row already there: the body (the timeline of every entry among it) is not
    // built again, and Tab still reaches the files action right after the brief action.
    QTest::qWait(20);
    QCOMPARE(screen->findChild<QWidget *>("case-wide-timeline"), timeline.data());
    QCOMPARE(screen->findChild<QWidget *>("case-action-files"), files.data());
    QWidget *next = requireChild<QWidget>(screen, "case-action-brief")->nextInFocusChain();
    // The focus chain also holds hidden widgets and ones that Tab passes over, so these are
    // skipped to find where Tab would really stop. Visibility is judged relative to the screen.
    while (next && !(next->isVisibleTo(screen) && (next->focusPolicy() & Qt::TabFocus)))
        next = next->nextInFocusChain();
    QCOMPARE(next, files.data());

    // Fewer than three rows: no count is asked for.
    serveDetail(entryJson(11, 3, "2024-05-02T09:00:00", "تنها"));
    // Forgets the count request of the first load, so the zero below speaks for the reload alone.
    // One entry and the creation row make two rows, and the earlier count of 3 must be gone too.
    _server->clearRequests();
    awaitTask(screen->_loadData());
    QTest::qWait(50);
    QCOMPARE(requestsTo("/api/file/case/7"), 0);
    QVERIFY(!screen->fileCount());
}

void TestDetailScreen::olderLoadDoesNotOverwriteANewerOne() {
    // The first reload answers late with the old case; the second one, sent after it, answers
    // at once with the new one, which must stay.
    auto *screen = open(700);
    QTRY_VERIFY(!screen->isLoading());
    int calls = 0;
    // The counter goes up while the title is chosen, so the delay below sees the same call number:
    // the first call gets the old title and 300 ms, the next the new title and none.
    _server->on(detailPath, [&calls](const RecordedRequest &) {
        ScriptedResponse response{
            200, detailJson(entryJson(11, 3, "2024-05-02T09:00:00", "e"),
                            ++calls == 1 ? QStringLiteral("قدیمی") : QStringLiteral("تازه"))};
        response.delayMs = calls == 1 ? 300 : 0;
        return response;
    });
    screen->_loadData();
    // Not awaited, so that two loads overlap. Waiting for calls to reach 1 makes certain which
    // request the server sees first.
    QTRY_COMPARE(calls, 1);
    screen->_loadData();
    QTRY_COMPARE(calls, 2);
    QTRY_COMPARE(screen->project().title, QStringLiteral("تازه"));
    // Longer than the 300 ms delay, so the old answer has had time to arrive and would have
    // overwritten the title if it were accepted.
    QTest::qWait(500);
    QCOMPARE(screen->project().title, QStringLiteral("تازه"));
    QVERIFY(!screen->isLoading());
}

void TestDetailScreen::swipeSwitchesTabs_data() {
    QTest::addColumn<bool>("fromTimeline");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<int>("ms");
    QTest::addColumn<bool>("showsTimeline");
    // Towards the left selects the timeline, towards the right the overview; too slow, too
    // short or mostly vertical drags change nothing.
    QTest::newRow("fast left") << false << QPoint(-120, 10) << 100 << true;
    QTest::newRow("fast right") << true << QPoint(120, -10) << 100 << false;
    QTest::newRow("left on the timeline stays") << true << QPoint(-120, 0) << 100 << true;
    // The same 120 pixels as the fast drag, but over 1000 ms: 0.12 pixels per ms against 1.2.
    QTest::newRow("slow drag") << false << QPoint(-120, 0) << 1000 << false;
    QTest::newRow("mostly vertical") << false << QPoint(-60, 200) << 100 << false;
    // 20 pixels in 20 ms is 1 pixel per ms, close to the 1.2 of the fast drag, so the short
    // distance is what sets it apart.
    QTest::newRow("short flick") << false << QPoint(-20, 0) << 20 << false;
}

void TestDetailScreen::swipeSwitchesTabs() {
    QFETCH(bool, fromTimeline);
    QFETCH(QPoint, move);
    QFETCH(int, ms);
    QFETCH(bool, showsTimeline);
    auto *screen = open(700);
    QTRY_VERIFY(!screen->isLoading());
    screen->setShowingTimeline(fromTimeline);
    // Each tab has its own scroll area, and the mouse events of a scroll area go to its viewport.
    auto *area = screen->findChild<QAbstractScrollArea *>(fromTimeline ? "case-full-timeline"
                                                                       : "case-activity-overview");
    QVERIFY(area);
    QWidget *viewport = area->viewport();
    // A drag over an empty part of the body: press, then release `ms` later at `move` away.
    const QPoint start(viewport->width() / 2, viewport->height() - 20);
    // On release the list of held buttons is empty, as Qt reports the state after the event.
    // sendEvent delivers at once, so the event can live on the stack.
    auto send = [&](QEvent::Type type, const QPoint &at, quint64 time) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        // The drag's duration comes from these timestamps, so a drag of 1000 ms takes no real time
        // in the test.
        event.setTimestamp(time);
        QApplication::sendEvent(viewport, &event);
    };
    // The start time is arbitrary; what counts is the difference between the two events.
    send(QEvent::MouseButtonPress, start, 5000);
    send(QEvent::MouseButtonRelease, start + move, 5000 + quint64(ms));
    QTest::qWait(20);
    QCOMPARE(screen->showingTimeline(), showsTimeline);
    // Checks that the body was really switched, and not just the flag.
    QVERIFY(screen->findChild<QWidget *>(showsTimeline ? "case-full-timeline"
                                                       : "case-activity-overview"));
}

// The moc include below has to stay, as this Q_OBJECT class too is defined in a .cpp file.
KELVORA_WIDGET_TEST_MAIN(TestDetailScreen)
#include "tst_detail_screen.moc"
