/*
 * Builds a table of screens, each with a way to open it and a way to push it on to its next wait,
 * and runs every chosen screen through its waits. The test function loops over kind of wait, wait
 * number, way of leaving and kind of answer, and hands each combination to run(), which returns
 * false once a screen has no wait of that number. A run sets up a Harness, pushes the screen,
 * calls its drive until the wanted wait is reached, removes the screen, checks that it is gone,
 * and only then answers the wait and compares what was counted before and after. Since a drive is
 * called again and again, it keeps its progress in dynamic properties or in the text it typed.
 * Base URL, section factories, deadlines and environment variables are process-wide, so the
 * Harness must exist before a screen is created and must undo them afterwards.
 */
#include "features/palette/palette_sources.h"
#include "features/palette/palette_view.h"
#include "features/remote/remote_app_config.h"
#include "features/remote/startup_gate.h"
#include "models/picked_file.h"
#include "models/question_model.h"
#include "platform/secret_store.h"
#include "screens/agenda/agenda_screen.h"
#include "screens/auth/complete_profile_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/faq/faq_screen.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_tab.h"
#include "screens/laws/law_library_detail_screen.h"
#include "screens/laws/law_library_view.h"
#include "screens/laws/legal_search_screen.h"
#include "screens/notifications/notifications_screen.h"
#include "screens/profile/profile_tab.h"
#include "screens/projects/case_files_screen.h"
#include "screens/projects/create_case_screen.h"
#include "screens/projects/create_question_screen.h"
#include "screens/projects/document_preview_screen.h"
#include "screens/projects/edit_project_screen.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/project_pages.h"
#include "screens/projects/projects_screen.h"
#include "screens/projects/question_detail_screen.h"
#include "screens/projects/widgets/add_note_section.h"
#include "screens/projects/widgets/add_note_sheet.h"
#include "screens/projects/widgets/case_file_grid.h"
#include "screens/projects/widgets/project_card_grid.h"
#include "screens/projects/widgets/timeline_card_layout.h"
#include "screens/projects/widgets/timeline_filter_button.h"
#include "screens/projects/widgets/timeline_list_view.h"
#include "services/StorageServices/file_storage_service.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/api/api_service_base.h"
#include "services/api/law_library_api_service.h"
#include "services/api/notification_api_service.h"
#include "services/auth_session_service.h"
#include "services/law_catalog.h"
#include "services/notification_state.h"
#include "support/await_task.h"
#include "support/fake_file_opener.h"
#include "support/fake_file_picker.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/general/bottom_sheet.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/dialog.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"
#include "widgets/general/pending_result.h"
#include "widgets/general/popup_menu.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/pull_to_refresh.h"
#include "widgets/general/toast_host.h"
#include "widgets/header_account.h"
#include "widgets/html_viewer.h"
#include "widgets/notification_bell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace kelvora;

// Every screen that sends requests is closed at every one of its waits: the loopback server
// holds the screen's requests one at a time; while one is held the screen is closed, deleted,
// or the session ends through a 401 to another request (the shell then returns to sign-in);
// then the held request is answered with success, with an error, or not at all until the
// client's deadline passes. Afterwards nothing may happen on the screen's behalf: no request,
// no toast, no page pushed, and the screen is gone with every page, dialog, sheet and menu it
// opened. The same holds at the screen's other waits: each dialog, sheet or menu it opens is
// left unanswered in turn while the screen goes, and a screen that reads the credential store
// has each read held like a request. The sanitizer build runs this too.

using namespace std::chrono_literals;

namespace {

// How the screen goes in a run. The first two act on the screen's page and the pages above it;
// signOut leaves the removal to the shell, so run() puts a HomeScreen at the bottom of the stack
// just for that way.
enum class Way { close, destroy, signOut };
// How the held wait is answered once the screen is gone. Overlay and page waits have no answer, so
// they run with success alone and are reported as "left open".
enum class Outcome { success, error, timeout };

// Short, so that a time-out run stays quick: run() waits 200 + 150 = 350 ms before it sends the
// late answer. The same value replaces the API deadline, the download stall time-out and the
// configuration fetch time-out.
constexpr auto deadline = 200ms;
// Text typed into search, question and note fields. It must not be empty: the question drives take
// an empty input as the sign that nothing has been sent yet.
const QString topic = QStringLiteral("خریدار ماشین را با عیب پنهان تحویل گرفت");

// Wraps `data` in the server's success envelope. The bytes are pasted in as they are, so they must
// already be valid JSON: ok("true") gives {"isSuccess":true,"data":true}.
QByteArray ok(const QByteArray &data) {
    return R"({"isSuccess":true,"data":)" + data + "}";
}

// Answers one page of the notification list. Ids run on across pages: page 1 starts at id 1 and
// the single item of page 2 gets pageSize + 1. Page 3, or a request without a page number (read as
// 0), gets an empty list, which ends the paging.
QByteArray notificationPage(int page) {
    // A full first page and one more item on the second: two list requests.
    const int count = page == 1 ? NotificationApiService::pageSize : page == 2 ? 1 : 0;
    QByteArray items;
    for (int i = 0; i < count; ++i) {
        const int id = (page - 1) * NotificationApiService::pageSize + i + 1;
        // The comma goes before every item but the first, so the joined list stays valid JSON for
        // one item as well as for a full page.
        items += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(id) +
                 R"(,"title":"t","message":"m","createdAt":"2024-03-20T09:05:00","isSeen":false})";
    }
    return ok("[" + items + "]");
}

// The detail of case 7, with notes 20 to 26 dated 1 to 7 May. The day is one digit after a literal
// 0, so a tenth note would give "010" and break the date. serveEverything() answers the edit of
// these same ids, so the two ranges must change together.
QByteArray caseDetail() {
    // Seven notes: enough for the timeline's filter.
    QByteArray entries;
    for (int i = 0; i < 7; ++i)
        entries += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(20 + i) +
                   R"(,"caseId":7,"entryTypeId":3,"content":"e","createdAt":"2024-05-0)" +
                   QByteArray::number(i + 1) + R"(T09:00:00","isDeleted":false})";
    return ok(R"({"id":7,"title":"اجاره","status":"New","priority":"Normal",)"
              R"("createdAt":"2024-05-01T08:00:00","entries":[)" +
              entries + "]}");
}

// The start-up configuration; its base URL is this server. `extra` adds fields.
QByteArray startupConfig(const ScriptableServer &server, const QByteArray &extra = {}) {
    // All three addresses name this server, so whichever of them is chosen, the requests that
    // follow stay on the loopback server. `extra` is inserted right after the last field and must
    // therefore begin with its own comma, as `,"messageOnStart":"..."` does.
    const QByteArray base = server.baseUrl().toUtf8();
    return R"({"minVersion":"1.0","baseUrl":")" + base + R"(","baseUrlProduction":")" + base +
           R"(","baseUrlTest":")" + base + R"(")" + extra + "}";
}

// Success answers for every path the screens below use.
void serveEverything(ScriptableServer &server) {
    // The inner handler keeps its own copy of `body`, because it is called long after this
    // function has returned. `server` is captured by reference just for the registration itself.
    const auto fixed = [&server](const QString &path, const QByteArray &body) {
        server.on(path, [body](const RecordedRequest &) { return ScriptedResponse{200, body}; });
    };
    // Answered by a handler rather than by `fixed`, because the body depends on the page asked
    // for.
    server.on(QStringLiteral("/Notification/list"), [](const RecordedRequest &request) {
        return ScriptedResponse{200, notificationPage(request.queryValue("page").toInt())};
    });
    // The notification bell's drive waits for exactly this count before it clicks, so the 3 here
    // and the 3 there belong together.
    fixed(QStringLiteral("/Notification/unread-count"), ok(R"({"count":3})"));
    fixed(QStringLiteral("/Notification/mark-seen"), ok(R"({"updated":101})"));
    // The listed case has id 7, the id for which the detail, file and edit paths below are
    // answered, so a case opened from the list can load.
    fixed(QStringLiteral("/case/list"), ok(R"({"items":[{"id":7,"title":"اجاره","status":"New",)"
                                           R"("createdAt":"2024-03-20T09:00:00"}]})"));
    fixed(QStringLiteral("/case/7/detail"), caseDetail());
    // Two files, because the group actions select two tiles. They share an original name but have
    // different ids, and their downloads return different bytes.
    const QByteArray files = ok(R"([{"id":1,"title":"سند","originalName":"s.pdf","caseId":5},)"
                                R"({"id":2,"title":"رسید","originalName":"s.pdf","caseId":5}])");
    fixed(QStringLiteral("/file/case/7"), files);
    fixed(QStringLiteral("/file/case/5"), files);
    for (const QString &id : {QStringLiteral("1"), QStringLiteral("2")}) {
        // `id` is captured by value: the loop variable is gone by the time a download is asked
        // for.
        server.on("/file/" + id + "/download", [id](const RecordedRequest &) {
            return ScriptedResponse{
                200, "bytes of " + id.toUtf8(), {{"Content-Type", "application/pdf"}}};
        });
        fixed("/file/" + id, ok("true")); // the delete
    }
    // The recent case on the dashboard is case 7 again, so that the home tab's first card leads to
    // a page whose requests are answered.
    fixed(QStringLiteral("/home/dashboard"),
          ok(R"({"totalCases":1,"lastCases":[{"id":7,"title":"اجاره","status":"New"}]})"));
    fixed(QStringLiteral("/LegalSearch/history"),
          ok(R"({"count":1,"items":[{"id":1,"queryText":"جستوجو"}]})"));
    fixed(QStringLiteral("/LegalSearch/history/1"), ok(R"({"articles":[]})"));
    fixed(QStringLiteral("/LegalSearch"), ok(R"({"articles":[]})"));
    // Law 1 and its article 1 are served as a chain: the list of laws, the articles of law 1, then
    // the text of article 1. The pickers, the command palette and the citation cases walk along
    // it, so the ids and the law's title must agree across these answers.
    fixed(QStringLiteral("/LawLibrary/laws"),
          ok(R"([{"id":1,"title":"قانون مدنی","approvalDate":"1307"}])"));
    fixed(QStringLiteral("/LawLibrary/laws/1/articles"),
          ok(R"([{"id":1,"lawId":1,"number":"1","title":"ماده ۱","sourceType":"law"}])"));
    fixed(QStringLiteral("/LawLibrary/articles/1"),
          ok(R"({"law":{"id":1,"title":"قانون مدنی"},"article":{"id":1,"number":"1",)"
             R"("content":"متن"}})"));
    fixed(QStringLiteral("/Faq/list"), ok(R"([{"id":1,"question":"س","answer":"ج"}])"));
    fixed(QStringLiteral("/user/profile"),
          ok(R"({"id":7,"firstName":"سارا","lastName":"احمدی","phoneNumber":"09121234567"})"));
    fixed(QStringLiteral("/AiAnswer/31"),
          ok(R"({"id":31,"question":"پرسش","answer":"<p>پاسخ</p>"})"));
    fixed(QStringLiteral("/auth/send-otp"), ok(R"({"isNewUser":false,"expiresInSeconds":600})"));
    fixed(QStringLiteral("/auth/verify-otp"),
          ok(R"({"success":true,"token":"token-abc","user":{"firstName":"سارا",)"
             R"("lastName":"احمدی","phoneNumber":"09121234567","email":""}})"));
    fixed(QStringLiteral("/case/7"), ok("true")); // the edit of the case
    fixed(QStringLiteral("/caseentry/create"), ok(R"({"id":40})"));
    // One path for each note that caseDetail() hands out, so whichever note a screen edits, its
    // save is answered.
    for (int id = 20; id < 27; ++id)
        fixed(QStringLiteral("/caseentry/%1").arg(id), ok("true")); // a note's edit
    fixed(QStringLiteral("/case/create-v2"), ok(R"({"id":7,"caseNumber":"140301"})"));
    fixed(QStringLiteral("/Legal/CreateQuestionAndAnswerForCase"),
          ok(R"({"answerId":31,"caseId":7,"question":"پرسش","answer":"<p>پاسخ</p>"})"));
    // An upload passes through these three answers. The extension list must contain "pdf", because
    // the file the Harness's picker hands over is contract.pdf.
    fixed(QStringLiteral("/file/case/5/upload-permission"), ok(R"({"canUpload":true})"));
    fixed(QStringLiteral("/appconfig/file"), ok(R"({"allowedExtensions":["pdf"]})"));
    fixed(QStringLiteral("/file/upload-with-text"),
          ok(R"({"id":9,"title":"قرارداد","originalName":"contract.pdf","caseId":5})"));
    // Two pages of text-search matches, one match each.
    server.on(QStringLiteral("/LawLibrary/text-search"), [](const RecordedRequest &request) {
        // The page number is echoed as page, article id and article number, so page 1 returns
        // article 1 and page 2 article 2. With totalCount 2 and one match a page, a second page
        // remains to be fetched after the first. The number is pasted in unquoted, so a request
        // without it would get broken JSON.
        const QByteArray page = request.queryValue("page").toUtf8();
        return ScriptedResponse{200, ok(R"({"page":)" + page +
                                        R"(,"totalCount":2,"items":[{"article":{"id":)" + page +
                                        R"(,"lawId":1,"number":")" + page +
                                        R"(","title":"t","sourceType":"law"},)"
                                        R"("excerpt":"متن"}]})")};
    });
    // Both configuration addresses give the same content here. A screen case that needs another
    // configuration registers its own handlers afterwards.
    const QByteArray config = startupConfig(server);
    fixed(QStringLiteral("/config.json"), config);
    fixed(QStringLiteral("/config2.json"), config);
    // The request that ends a session in a signOut run. No screen case asks for this path; run()
    // does so itself.
    server.on(QStringLiteral("/session-probe"), [](const RecordedRequest &) {
        return ScriptedResponse{401, R"({"isSuccess":false})"};
    });
}

// One screen: how to open it, and how a user moves it on to its next request. A drive
// answers a dialog, sheet or menu in a later call than the one that opened it, so that the
// test can close the screen while it is open.
struct ScreenCase {
    // Becomes the name of the data row and the start of each failure message. One case is also
    // looked up by its name further down, so a rename has to be made in both places.
    QString name;
    // Makes the Harness store a session before the screen is built. The sign-in case is the one
    // that turns it off.
    bool signedIn = true;
    // Called once per run, after the Harness is complete, and returns a new widget. It may prepare
    // process-wide state first, such as clearing the law cache or storing a session. A widget that
    // is not a Page is wrapped in one by run().
    std::function<QWidget *()> create;
    // It is called about every 10 ms, so each step must recognise that it was already taken, and a
    // step whose widget has not appeared yet must simply return and be tried again.
    std::function<void(QWidget *)> drive; // called while waiting; may be empty
    // Answers of its own over the common ones; may be empty.
    std::function<void(ScriptableServer &)> serve = {};
    // The screen reads the credential store: each of those reads is held in turn as well.
    bool readsSecrets = false;
    // The screen pushes pages of its own: each is left open in turn while the screen goes.
    bool opensPages = false;
};

// What the screen waits for when it is closed.
enum class Wait {
    request, // a request to the server, held by the server
    overlay, // a dialog, sheet or menu it opened, left unanswered
    secret,  // a read of the credential store, held by the store
    page,    // a page it pushed over itself, left open
};

// The credential store of the run, holding read number `index` (counted from its
// installation) until release(): true answers what the store holds, false fails the read.
class HoldingSecretStore : public SecretStore {
public:
    // Puts itself in as the program's store while it is being built and keeps what setInstance()
    // returned, which the destructor puts back. It must therefore be destroyed before `inner` and
    // before the store it replaced.
    HoldingSecretStore(SecretStore &inner, int index)
        : _inner(inner), _holdAt(index), _previous(SecretStore::setInstance(this)) {}
    ~HoldingSecretStore() override { SecretStore::setInstance(_previous); }
    // A copy would put the previous store back when it died, while the original was still meant to
    // be in use.
    HoldingSecretStore(const HoldingSecretStore &) = delete;
    HoldingSecretStore &operator=(const HoldingSecretStore &) = delete;

    // Reads the value first and then, for the chosen read alone, waits for release() before
    // handing it on. With index 1, read 0 returns at once, read 1 stops and read 2 passes again.
    // `key` is taken by value because the coroutine outlives the call that started it.
    QCoro::Task<std::optional<QString>> readSecret(QString key) override {
        // The number is taken before the first suspension, so reads are numbered in the order they
        // were asked for, not in the order they finish.
        const int index = _reads++;
        const std::optional<QString> value = co_await _inner.readSecret(key);
        if (index != _holdAt)
            co_return value;
        // Set only after the inner read has finished, so isHolding() turns true when nothing but
        // release() is missing.
        _holding = true;
        // The frame awaits its own copy, and nothing after the wait touches a member. A read that
        // resumes late therefore does not reach back into this object.
        const PendingResult release = _release;
        const bool answered = (co_await release).toBool();
        // A failed read is reported as an exception, so the caller can tell it from a key that
        // simply has no value.
        if (!answered)
            throw std::runtime_error("the credential store did not answer");
        co_return value;
    }
    // Writes and removals go straight through and are not numbered: `index` counts reads alone.
    QCoro::Task<> writeSecret(QString key, QString value) override {
        return _inner.writeSecret(std::move(key), std::move(value));
    }
    QCoro::Task<> removeSecret(QString key) override { return _inner.removeSecret(std::move(key)); }

    // True between the moment the chosen read stops and its release. Both parts are needed:
    // `_holding` is not set back, so the completed result is what ends the hold.
    bool isHolding() const { return _holding && !_release.isComplete(); }
    void release(bool answered) { _release.complete(answered); }

private:
    // Not owned. In run() this is the store of the Harness, which is created earlier and so lives
    // longer.
    SecretStore &_inner;
    const int _holdAt;
    // What the destructor puts back; this object does not own it.
    SecretStore *_previous;
    // Starts at 0 with each new object, so the numbering belongs to one run.
    int _reads = 0;
    bool _holding = false;
    PendingResult _release;
};

// Every dialog, sheet and menu shown in the program while it exists, in the order they
// appeared.
class OverlayWatch : public QObject {
public:
    // The filter sits on the application, so it sees overlays whatever their parent, menus in
    // windows of their own included. It has to exist before the screen is pushed, or an overlay
    // shown at once would be missed.
    OverlayWatch() { qApp->installEventFilter(this); }
    ~OverlayWatch() override { qApp->removeEventFilter(this); }

    // Entries stay in place when their widget is deleted and merely turn null. The size is thus
    // the number of overlays seen so far, and an index keeps meaning the same overlay.
    const QList<QPointer<QWidget>> &seen() const { return _seen; }
    // Still there for the user to answer.
    static bool isOpen(const QWidget *overlay) {
        if (!overlay || !overlay->isVisible())
            return false;
        // A panel can still be visible while it slides away after its answer, so for panels
        // isFinished() decides as well. A QMenu is not an OverlayPanel, and there visibility alone
        // counts.
        const auto *panel = qobject_cast<const OverlayPanel *>(overlay);
        return !panel || !panel->isFinished();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Show is sent when a widget is about to appear, whichever code asked for it, so the
        // screens need no hook of their own.
        if (event->type() == QEvent::Show &&
            (qobject_cast<OverlayPanel *>(watched) || qobject_cast<QMenu *>(watched))) {
            auto *overlay = static_cast<QWidget *>(watched);
            // An overlay that is hidden and shown again counts once. A new one at the address of a
            // deleted one still counts as new, because the QPointer of the deleted widget is null
            // and no longer matches.
            if (std::none_of(_seen.cbegin(), _seen.cend(),
                             [overlay](const QPointer<QWidget> &seen) { return seen == overlay; }))
                _seen.append(overlay);
        }
        // The filter just looks on: true would swallow the event and the overlay would not get its
        // Show.
        return false;
    }

private:
    QList<QPointer<QWidget>> _seen;
};

// Finds hidden widgets too and returns null when there is none. Many drives click the result
// straight away, so the object names used there must match those the screens set.
template <typename T> T *child(QWidget *root, const char *name) {
    return root->findChild<T *>(QString::fromLatin1(name));
}

// The open dialog or sheet named `name` in the window of `screen`, or null.
template <typename T = Dialog> T *openPanel(QWidget *screen, const char *name) {
    // Searches from the window, as the panel need not be a child of the screen. A finished panel
    // that is still sliding out is passed over, so a drive does not answer the same question
    // twice.
    for (T *panel : screen->window()->findChildren<T *>(QString::fromLatin1(name)))
        if (panel->isVisible() && !panel->isFinished())
            return panel;
    return nullptr;
}
Dialog *openDialog(QWidget *screen, const char *name) {
    return openPanel<Dialog>(screen, name);
}

// The visible widget of type T named `name` under `root`, or null.
template <typename T> T *shown(QWidget *root, const char *name) {
    // Goes through all matches, since a hidden widget of the same name may come first; child()
    // would return that one.
    for (T *widget : root->findChildren<T *>(QString::fromLatin1(name)))
        if (widget->isVisible())
            return widget;
    return nullptr;
}

// The open menu named `name`, or null.
QMenu *openMenu(const char *name) {
    // An open QMenu is a window of its own, so it is looked for among the top-level widgets and
    // not below the screen.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *menu = qobject_cast<QMenu *>(widget);
            menu && menu->isVisible() && menu->objectName() == QLatin1String(name))
            return menu;
    return nullptr;
}

// Taps the entry `key` of `menu`, as a user does.
void tapMenuEntry(QMenu *menu, const QString &key) {
    // A real click at the middle of the entry lets the menu trigger the action and close by
    // itself, which calling trigger() on the action would not do. If no action has the name,
    // nothing happens and the menu stays open.
    for (QAction *action : menu->actions())
        if (action->objectName() == key)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// Set while the configuration service is down, for the start-up case that retries.
bool configurationDown = false;

// A stored session whose token is still valid for an hour, as the start-up check wants it.
void storeLiveSession() {
    // One part of a JSON Web Token: base64 in its URL alphabet and without the trailing equals
    // signs.
    const auto part = [](const QByteArray &json) {
        return json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    // The exp claim is counted in whole seconds since 1970, hence seconds and not milliseconds;
    // 3600 of them make the hour.
    const QByteArray exp = QByteArray::number(QDateTime::currentSecsSinceEpoch() + 3600);
    UserInfoModel user;
    // The token has the usual form header.payload.signature. Its last part is a fixed word, so the
    // token serves code that reads the payload and not code that checks the signature.
    user.token = QString::fromLatin1(part(R"({"alg":"HS256"})") + '.' +
                                     part(R"({"exp":)" + exp + '}') + ".signature");
    user.firstName = QStringLiteral("سارا");
    user.lastName = QStringLiteral("احمدی");
    // Waits for the save to finish, so that the screen created next finds this session in the
    // store.
    awaitTask(UserStorageService().saveUser(user));
}

// Returns a factory for the real section or, for false, for a bare QWidget, which sends no
// requests. The section type is a template argument, so the returned lambdas capture nothing.
template <typename Section> HomeScreen::SectionFactory sectionFactory(bool program) {
    if (program)
        return [] {
            return new Section;
        };
    return [] {
        return new QWidget;
    };
}

// The sections the shell builds in the program; the other cases leave them empty, so that
// the shell under a screen sends nothing of its own.
void useProgramSections(bool program) {
    // The factories are process-wide. The switch has to be made before the HomeScreen it is meant
    // for is built, and the Harness turns it back to empty sections after each run.
    HomeScreen::setSectionFactory(HomeScreen::dashboard, sectionFactory<HomeTab>(program));
    HomeScreen::setSectionFactory(HomeScreen::cases, sectionFactory<ProjectsScreen>(program));
    HomeScreen::setSectionFactory(HomeScreen::agenda, sectionFactory<AgendaScreen>(program));
    HomeScreen::setSectionFactory(HomeScreen::legalSearch,
                                  sectionFactory<LegalSearchScreen>(program));
    HomeScreen::setSectionFactory(HomeScreen::profile, sectionFactory<ProfileTab>(program));
}

// Called once to name the data rows and again for each row that runs. A row carries just its
// index, so two calls must give the same cases in the same order. Cases that register handlers of
// their own do so through `serve`, which replaces the common answers for that run.
QList<ScreenCase> screenCases() {
    QList<ScreenCase> cases;
    // The drive is empty: opening the screen is enough to make it load its list page by page.
    cases.append(
        {QStringLiteral("notifications"), true, [] { return new NotificationsScreen; }, {}});
    cases.append({QStringLiteral("agenda"), true, [] { return new AgendaScreen; }, {}});
    cases.append(
        {QStringLiteral("case list and its status filter"), true, [] { return new ProjectsScreen; },
         [](QWidget *screen) {
             auto *list = static_cast<ProjectsScreen *>(screen);
             // The filter is left alone until the list is in.
             if (list->isLoading())
                 return;
             if (QMenu *menu = openMenu("case-status-filter-menu")) {
                 // The menu may still be on view in the call after the tap; the flag keeps a
                 // second tap from being sent to it.
                 if (!screen->property("filtered").toBool()) {
                     screen->setProperty("filtered", true);
                     tapMenuEntry(menu, QStringLiteral("new"));
                 }
             } else if (auto *filter = shown<QAbstractButton>(screen, "case-status-filter");
                        filter && !screen->property("asked").toBool()) {
                 // This flag outlasts the menu. Without it the drive would open the menu again as
                 // soon as the first one was answered, and the screen would not come to rest.
                 screen->setProperty("asked", true);
                 filter->click();
             }
         },
         [](ScriptableServer &server) {
             // Five cases: enough for the status filter.
             QByteArray items;
             // Ids 7 to 11. The handler replaces the common one-case list for this screen's runs.
             for (int id = 7; id < 12; ++id)
                 items += (id > 7 ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(id) +
                          R"(,"title":"اجاره","status":"New",)"
                          R"("createdAt":"2024-03-20T09:00:00"})";
             const QByteArray body = ok(R"({"items":[)" + items + "]}");
             server.on(QStringLiteral("/case/list"), [body](const RecordedRequest &) {
                 return ScriptedResponse{200, body};
             });
         }});
    // Only the id and title are given, as from a list entry; the rest has to come from the detail
    // request, which is one of the waits.
    cases.append({QStringLiteral("case detail"),
                  true,
                  [] {
                      ProjectModel project;
                      project.id = 7;
                      project.title = QStringLiteral("اجاره");
                      return new ProjectDetailTimelineScreen(project);
                  },
                  {}});
    cases.append({QStringLiteral("case files"),
                  true,
                  [] { return new CaseFilesScreen(5, QStringLiteral("اجاره")); },
                  {}});
    // The group actions: both files selected, then shared or deleted one after the other.
    const auto selectBoth = [](CaseFilesScreen *files) {
        // Selects both tiles and returns true in that one call, so the caller presses its button
        // exactly once. Earlier calls return false because the files are not loaded, later ones
        // because "asked" is set.
        CaseFileGrid *grid = files->grid();
        if (files->state() != CaseFilesScreen::State::loaded || !files->selectedIds().isEmpty() ||
            files->property("asked").toBool())
            return false;
        files->setProperty("asked", true);
        const QPoint first = grid->tileRect(0).center();
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, first);
        // Spins the event loop 50 ms longer than the long-press time with the button still down,
        // so that the press counts as a long one before it is released.
        QTest::qWait(CaseFileGrid::longPressMs + 50);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, first);
        // After the long press a plain click adds the second tile to the selection. Without it the
        // same click would open the file's menu, as the file menu case further down does.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->tileRect(1).center());
        return files->selectedIds().size() == 2;
    };
    cases.append({QStringLiteral("case files, group share"), true,
                  [] { return new CaseFilesScreen(5, QStringLiteral("اجاره")); },
                  [selectBoth](QWidget *screen) {
                      auto *files = static_cast<CaseFilesScreen *>(screen);
                      // Sharing needs the bytes of both files, and thus a download for each:
                      // /file/1/download and /file/2/download.
                      if (selectBoth(files))
                          child<QAbstractButton>(screen, "case-files-share-selected")->click();
                  }});
    cases.append({QStringLiteral("case files, group delete"), true,
                  [] { return new CaseFilesScreen(5, QStringLiteral("اجاره")); },
                  [selectBoth](QWidget *screen) {
                      auto *files = static_cast<CaseFilesScreen *>(screen);
                      if (selectBoth(files)) {
                          child<QAbstractButton>(screen, "case-files-delete-selected")->click();
                          return;
                      }
                      // The dialog is looked for from the window, since it is not below the
                      // screen. No flag is needed here: once confirmed, isDeleting() or the hidden
                      // button stops a second click.
                      if (auto *confirm = child<QAbstractButton>(screen->window(),
                                                                 "files-delete-dialog-confirm");
                          confirm && confirm->isVisible() && !files->isDeleting())
                          confirm->click();
                  }});
    cases.append({QStringLiteral("legal search"), true, [] { return new LegalSearchScreen; },
                  [](QWidget *screen) {
                      // Once the history is on view, a topic search.
                      auto *search = static_cast<LegalSearchScreen *>(screen);
                      auto *submit = child<QAbstractButton>(screen, "legal-search-submit");
                      // Waits for the history request to end first, so the requests come in a
                      // steady order and wait number n means the same request in each run.
                      if (search->isHistoryLoading() || search->isSearching() || !submit ||
                          search->property("asked").toBool())
                          return;
                      search->setProperty("asked", true);
                      // The topic tab must be in front before the text is set, so that the submit
                      // button sends the topic search.
                      if (auto *tab = child<QAbstractButton>(screen, "legal-search-tab-1"))
                          tab->click();
                      search->topicField()->setPlainText(topic);
                      submit->click();
                  }});
    cases.append({QStringLiteral("home tab"), true, [] { return new HomeTab; }, {}});
    cases.append({QStringLiteral("profile tab"), true, [] { return new ProfileTab; }, {}});
    cases.append({QStringLiteral("questions and answers"), true, [] { return new FaqScreen; }, {}});
    cases.append(
        {QStringLiteral("law article"),
         true,
         [] { return new LawLibraryDetailScreen(1, std::make_shared<LawLibraryApiService>()); },
         {}});
    cases.append({QStringLiteral("command palette"), true,
                  [] {
                      // Nothing cached: the laws, then the named law's articles, then (after the
                      // pause) the text search.
                      return new PaletteView(nullptr, std::make_shared<LibraryPaletteLaws>(), {});
                  },
                  [](QWidget *screen) {
                      auto *field = child<QLineEdit>(screen, "palette-field");
                      // The filled field is itself the sign that the drive has done its part. The
                      // text names the served law by a word of its title and article 1 by its
                      // number in Persian digits.
                      if (field && field->text().isEmpty())
                          field->setText(QStringLiteral("مدنی ۱"));
                  }});
    cases.append({QStringLiteral("answer"),
                  true,
                  [] {
                      QuestionModel question;
                      question.id = 3;
                      // The answer is fetched under this id, /AiAnswer/31, and not under the
                      // question's own id 3.
                      question.aiAnswerId = 31;
                      question.question = QStringLiteral("پرسش");
                      return new QuestionDetailScreen(question);
                  },
                  {}});
    cases.append({QStringLiteral("answer with citations"), true,
                  [] {
                      // Each run reads the library anew: the session's cache would skip waits.
                      LawCatalog::instance().clear();
                      QuestionModel question;
                      question.id = 4;
                      // Answer 32 is served by this case alone; its text holds the citation that
                      // answer 31 lacks.
                      question.aiAnswerId = 32;
                      question.question = QStringLiteral("پرسش");
                      return new QuestionDetailScreen(question);
                  },
                  [](QWidget *screen) {
                      // Once marked, the citation is opened: the article loads beside it.
                      if (screen->property("asked").toBool())
                          return;
                      // Marks turn to verified only after the library has been read, so the first
                      // calls find none and return without setting the flag. The search is then
                      // repeated in the next call.
                      for (HtmlViewer *viewer : screen->findChildren<HtmlViewer *>()) {
                          for (const CitationMark &mark : viewer->citationMarks()) {
                              if (mark.status == CitationStatus::verified) {
                                  screen->setProperty("asked", true);
                                  // Sends the viewer's own signal for the link instead of a mouse
                                  // click, so the position of the citation in the laid-out text
                                  // need not be known.
                                  Q_EMIT viewer->anchorClicked(CitationMarks::linkOf(mark.key));
                                  // Leaves both loops at once: one citation is enough, and the
                                  // signal may already have changed the viewers and marks being
                                  // gone through.
                                  return;
                              }
                          }
                      }
                  },
                  [](ScriptableServer &server) {
                      // The text cites article 1 of the law titled as law 1 in the common answers,
                      // so the citation can be matched to an article that exists.
                      server.on(QStringLiteral("/AiAnswer/32"), [](const RecordedRequest &) {
                          return ScriptedResponse{200, ok(R"({"id":32,"question":"پرسش","answer":)"
                                                          R"("<p>بنا بر ماده 1 قانون مدنی</p>"})")};
                      });
                  }});
    cases.append({QStringLiteral("answer with citations"), true,
                  [] {
                      // Each run reads the library anew: the session's cache would skip waits.
                      LawCatalog::instance().clear();
                      QuestionModel question;
                      question.id = 4;
                      question.aiAnswerId = 32;
                      question.question = QStringLiteral("پرسش");
                      return new QuestionDetailScreen(question);
                  },
                  [](QWidget *screen) {
                      // Once marked, the citation is opened: the article loads beside it.
                      if (screen->property("asked").toBool())
                          return;
                      for (HtmlViewer *viewer : screen->findChildren<HtmlViewer *>()) {
                          for (const CitationMark &mark : viewer->citationMarks()) {
                              if (mark.status == CitationStatus::verified) {
                                  screen->setProperty("asked", true);
                                  Q_EMIT viewer->anchorClicked(CitationMarks::linkOf(mark.key));
                                  return;
                              }
                          }
                      }
                  },
                  [](ScriptableServer &server) {
                      server.on(QStringLiteral("/AiAnswer/32"), [](const RecordedRequest &) {
                          return ScriptedResponse{200, ok(R"({"id":32,"question":"پرسش","answer":)"
                                                          R"("<p>بنا بر ماده 1 قانون مدنی</p>"})")};
                      });
                  }});
    cases.append(
        {QStringLiteral("complete profile"), true, [] { return new CompleteProfileScreen; }, {}});
    cases.append({QStringLiteral("new case"), true, [] { return new CreateCaseScreen; },
                  [](QWidget *screen) {
                      // The title, then the form is sent; the new case's page opens on top.
                      auto *title = child<CustomTextField>(screen, "create-case-title");
                      // A title that is no longer empty means the form was already sent, so the
                      // later calls end here.
                      if (!title || !title->text().isEmpty())
                          return;
                      title->setText(QStringLiteral("اختلاف قرارداد اجاره"));
                      // The create request is answered with id 7, so the page that opens on top
                      // can load the detail of case 7. Its requests count among this screen's
                      // waits too.
                      child<QAbstractButton>(screen, "create-case-submit")->click();
                  }});
    cases.append({QStringLiteral("case edit"), true,
                  [] {
                      ProjectModel project;
                      project.id = 7;
                      project.title = QStringLiteral("اجاره");
                      project.status = QStringLiteral("New");
                      // The callback for the saved project does nothing: the test looks at what
                      // happens to the screen, not at the saved values.
                      return new EditProjectScreen(project, [](const ProjectModel &) {});
                  },
                  [](QWidget *screen) {
                      if (screen->property("asked").toBool())
                          return;
                      // The form is saved unchanged and just once; without the flag a save that
                      // returned would be followed by another one.
                      screen->setProperty("asked", true);
                      child<QAbstractButton>(screen, "edit-project-save")->click();
                  }});
    cases.append({QStringLiteral("question"), true,
                  [] {
                      // The same screen with true as the third value is the brief case below,
                      // whose answer comes from /Legal/CreateBriefForCase.
                      return new CreateQuestionScreen(
                          {QStringLiteral("7"), QStringLiteral("اجاره"), false, QString()});
                  },
                  [](QWidget *screen) {
                      auto *input = child<QPlainTextEdit>(screen, "create-question-input");
                      if (!input || !input->toPlainText().isEmpty())
                          return;
                      input->setPlainText(topic);
                      child<QAbstractButton>(screen, "create-question-send")->click();
                  }});
    cases.append({QStringLiteral("profile, edit and save"), true, [] { return new ProfileTab; },
                  [](QWidget *screen) {
                      // The edit dialog once the profile is shown, then its save.
                      auto *edit = child<QAbstractButton>(screen, "profile-edit");
                      // The edit button becomes visible with the loaded profile, so its visibility
                      // stands for "the profile request is done". From then on "asked" sends the
                      // calls to the second branch, which waits for the dialog.
                      if (!screen->property("asked").toBool() && edit && edit->isVisible()) {
                          screen->setProperty("asked", true);
                          edit->click();
                      } else if (Dialog *dialog = openDialog(screen, "edit-profile-dialog");
                                 dialog && !screen->property("saved").toBool()) {
                          // The dialog stays open while its save request is under way, and that is
                          // a wait of its own; the flag keeps later calls from pressing save
                          // again.
                          screen->setProperty("saved", true);
                          child<QAbstractButton>(dialog, "edit-profile-save")->click();
                      }
                  }});
    cases.append({QStringLiteral("profile, theme picker and the sign-out question"), true,
                  [] { return new ProfileTab; },
                  [](QWidget *screen) {
                      // Both are declined: the theme stays, and so does the session.
                      if (auto *sheet = openPanel<BottomSheet>(screen, "theme-picker-sheet")) {
                          // "kept" does two jobs: it stops a second Escape, and it lets the drive
                          // go on from the theme picker to the sign-out question.
                          if (!screen->property("kept").toBool()) {
                              screen->setProperty("kept", true);
                              QTest::keyClick(sheet, Qt::Key_Escape);
                          }
                          // Returns while the sheet is open, answered or not, so that the sign-out
                          // question is not opened underneath it.
                          return;
                      }
                      if (Dialog *question = openDialog(screen, "confirm-dialog")) {
                          if (!screen->property("stayed").toBool()) {
                              screen->setProperty("stayed", true);
                              // Cancel keeps the session, so the run does not end through the
                              // screen's own sign-out.
                              child<QAbstractButton>(question, "confirm-dialog-cancel")->click();
                          }
                          return;
                      }
                      // Clicks a visible button once, with a flag of its own for each button. A
                      // button that is not shown yet sets no flag and is tried again in the next
                      // call.
                      const auto press = [screen](const char *name, const char *flag) {
                          auto *button = shown<QAbstractButton>(screen, name);
                          if (!button || screen->property(flag).toBool())
                              return;
                          screen->setProperty(flag, true);
                          button->click();
                      };
                      // The theme picker comes first and the sign-out question only after it was
                      // answered, which gives the two overlays fixed numbers: 0 for the sheet, 1
                      // for the question.
                      if (!screen->property("kept").toBool())
                          press("profile-theme-mode", "askedTheme");
                      else
                          press("profile-logout", "askedLogout");
                  }});
    cases.append({QStringLiteral("profile, session reminder choice"), true,
                  [] { return new ProfileTab; },
                  [](QWidget *screen) {
                      // The reminder choice, answered with "off".
                      if (auto *sheet = openPanel<BottomSheet>(screen, "session-reminders-sheet")) {
                          // The choice is made once; while the sheet is still open, the calls
                          // return below without looking at the row that opened it.
                          if (!screen->property("chosen").toBool()) {
                              screen->setProperty("chosen", true);
                              child<QAbstractButton>(sheet, "session-reminders-off")->click();
                          }
                          return;
                      }
                      auto *row = shown<QAbstractButton>(screen, "profile-session-reminders");
                      if (row && !screen->property("asked").toBool()) {
                          screen->setProperty("asked", true);
                          row->click();
                      }
                  }});
    cases.append({QStringLiteral("case files, upload"), true,
                  [] { return new CaseFilesScreen(5, QStringLiteral("اجاره")); },
                  [](QWidget *screen) {
                      // The upload button, the device's files, then a title for the file
                      // the picker hands over.
                      auto *files = static_cast<CaseFilesScreen *>(screen);
                      // The upload button is pressed only after the file list has loaded, so the
                      // list request keeps its number ahead of the upload's own requests.
                      if (files->state() != CaseFilesScreen::State::loaded)
                          return;
                      if (!files->property("asked").toBool()) {
                          files->setProperty("asked", true);
                          // Returns straight after the click, so that run() sees the upload menu
                          // open before a later call answers it.
                          child<QAbstractButton>(screen, "upload-file")->click();
                          return;
                      }
                      // This menu is a PopupMenu and its entries are child widgets rather than
                      // actions, so tapMenuEntry() does not fit; the entry itself is clicked in
                      // its middle. The visibility check stands in for a flag.
                      for (QWidget *widget : QApplication::topLevelWidgets())
                          if (auto *menu = qobject_cast<PopupMenu *>(widget);
                              menu && menu->isVisible() &&
                              menu->objectName() == QLatin1String("case-files-upload-menu"))
                              if (auto *entry = menu->findChild<QWidget *>(
                                      QStringLiteral("upload-device-files-entry")))
                                  QTest::mouseClick(entry, Qt::LeftButton, {},
                                                    entry->rect().center());
                      if (Dialog *dialog = openDialog(screen, "file-title-dialog");
                          dialog && !files->property("titled").toBool()) {
                          // The title is asked for after the fake picker has handed over
                          // contract.pdf. The flag keeps the title from being sent twice while the
                          // dialog is closing.
                          files->setProperty("titled", true);
                          child<CustomTextField>(dialog, "file-title-field")
                              ->setText(QStringLiteral("قرارداد"));
                          child<QAbstractButton>(dialog, "file-title-continue")->click();
                      }
                  }});
    cases.append({QStringLiteral("law library, text search and its next page"), true,
                  [] { return new LawLibraryView(std::make_shared<LawLibraryApiService>()); },
                  [](QWidget *screen) {
                      auto *query = child<QLineEdit>(screen, "law-library-query");
                      auto *more = child<QAbstractButton>(screen, "law-library-more-results");
                      // The first call types the query, and the later ones look for the button
                      // that fetches more. It has something to fetch because the search answer
                      // gives totalCount 2 with one match a page.
                      if (query && query->text().isEmpty()) {
                          query->setText(QStringLiteral("اجاره"));
                      } else if (more && more->isVisible() && more->isEnabled() &&
                                 !screen->property("asked").toBool()) {
                          screen->setProperty("asked", true);
                          more->click();
                      }
                  }});
    cases.append({QStringLiteral("start-up gate"),
                  true,
                  [] {
                      // The configuration, then the stored session's profile.
                      storeLiveSession();
                      return new StartupGate;
                  },
                  {}});
    cases.append({QStringLiteral("shell and its sections"),
                  true,
                  [] {
                      // Must come before the shell is built, which is when the real sections are
                      // wanted. The Harness's destructor switches back to the empty ones.
                      useProgramSections(true);
                      return new HomeScreen;
                  },
                  {}});
    cases.append({QStringLiteral("sign-in"), false, [] { return new LoginScreen; },
                  [](QWidget *screen) {
                      // The number, then the code (its fifth digit starts the check).
                      auto *login = static_cast<LoginScreen *>(screen);
                      // While a request is under way both steps are left alone, so the code is not
                      // typed before the first answer has arrived.
                      if (login->isLoading())
                          return;
                      auto *phone = child<QLineEdit>(screen, "login-phone-field");
                      auto *code = child<QLineEdit>(screen, "login-otp-field");
                      if (!login->otpSent() && phone && phone->text().isEmpty()) {
                          phone->setText(QStringLiteral("09121234567"));
                          child<QAbstractButton>(screen, "login-send-button")->click();
                      } else if (login->otpSent() && code && code->text().isEmpty()) {
                          // No button is pressed after this: the text arrives complete with its
                          // five digits, and that alone starts the check.
                          code->setText(QStringLiteral("12345"));
                      }
                  }});
    // Opens case 7 from just its id and title. The case detail screens below share this, so all of
    // them begin with the same requests.
    const auto caseSeven = [] {
        ProjectModel project;
        project.id = 7;
        project.title = QStringLiteral("اجاره");
        return new ProjectDetailTimelineScreen(project);
    };
    cases.append({QStringLiteral("case detail, actions sheet and a new note"), true, caseSeven,
                  [](QWidget *screen) {
                      // The timeline's add button, its note action, the note type, the text
                      // and its save.
                      auto *detail = static_cast<ProjectDetailTimelineScreen *>(screen);
                      if (detail->isLoading())
                          return;
                      // The steps are add button, actions sheet, note type, text. Each open sheet
                      // makes the call return, so an overlay is answered at the earliest in the
                      // call after the one that opened it.
                      if (!screen->property("asked").toBool()) {
                          if (auto *add =
                                  shown<QAbstractButton>(screen, "timeline-add-action-button")) {
                              screen->setProperty("asked", true);
                              add->click();
                          }
                          return;
                      }
                      if (auto *actions = openPanel<BottomSheet>(screen, "case-actions-sheet")) {
                          // Pressed once; while this sheet is still open the drive does not look
                          // for the next one.
                          if (!screen->property("chosen").toBool()) {
                              screen->setProperty("chosen", true);
                              child<QAbstractButton>(actions, "case-action-note")->click();
                          }
                          return;
                      }
                      auto *sheet = openPanel<AddNoteSheet>(screen, "add-note-sheet");
                      if (!sheet)
                          return;
                      // One sheet holds two stages, the choice of type and then the editor, so it
                      // takes two flags. Type 3 is the type of the notes in caseDetail().
                      if (!sheet->atEditor()) {
                          if (!screen->property("typed").toBool()) {
                              screen->setProperty("typed", true);
                              child<QAbstractButton>(sheet, "note-type-3")->click();
                          }
                      } else if (!screen->property("saved").toBool()) {
                          screen->setProperty("saved", true);
                          // The text goes in before the save button is clicked, so the note has
                          // content when it is sent.
                          sheet->editor()->field()->setText(topic);
                          sheet->editor()->saveButton()->click();
                      }
                  }});
    cases.append({QStringLiteral("case detail, timeline filter and a note edited"), true, caseSeven,
                  [](QWidget *screen) {
                      // The filter's menu and its note entry, then the first note's edit
                      // button and the sheet's save. The menu is opened once the file count
                      // is in: the screen lays itself out anew then, menu and all.
                      auto *detail = static_cast<ProjectDetailTimelineScreen *>(screen);
                      // fileCount() has no value until the file request is answered, so this waits
                      // for the detail and for the files.
                      if (detail->isLoading() || !detail->fileCount())
                          return;
                      if (!screen->property("asked").toBool()) {
                          if (auto *filter =
                                  shown<QAbstractButton>(screen, "case-timeline-filter")) {
                              screen->setProperty("asked", true);
                              filter->click();
                          }
                          return;
                      }
                      if (QMenu *menu = openMenu("case-timeline-filter-menu")) {
                          if (!screen->property("filtered").toBool()) {
                              screen->setProperty("filtered", true);
                              // Type 3 fits all seven notes of caseDetail(), so the filtered
                              // timeline still has a first card to edit.
                              tapMenuEntry(menu, TimelineFilterButton::typeKey(3));
                          }
                          return;
                      }
                      // The tap on the menu takes effect a little later; the edit waits until the
                      // screen itself reports a filter.
                      if (!screen->property("filtered").toBool() || !detail->timelineFilter())
                          return;
                      if (!screen->property("editing").toBool()) {
                          if (auto *list = shown<TimelineListView>(screen, "case-wide-timeline")) {
                              screen->setProperty("editing", true);
                              // Asks the list for the edit action of its first card, so the
                              // position of the button on the card need not be known.
                              list->activate(0, TimelineCardLayout::Target::edit);
                          }
                          return;
                      }
                      if (auto *sheet = openPanel<BottomSheet>(screen, "edit-note-sheet");
                          sheet && !screen->property("saved").toBool()) {
                          // The save goes to /caseentry/<id>, answered for ids 20 to 26, so it
                          // does not matter which note the timeline shows first.
                          screen->setProperty("saved", true);
                          child<CustomTextField>(sheet, "edit-note-text")->setText(topic);
                          child<QAbstractButton>(sheet, "edit-note-save")->click();
                      }
                  }});
    cases.append(
        {QStringLiteral("law library, a law and an article from its pickers"), true,
         [] { return new LawLibraryView(std::make_shared<LawLibraryApiService>()); },
         [](QWidget *screen) {
             // Each selector opens its picker; the first entry is taken with the
             // keyboard, then the chosen article opens.
             auto *view = static_cast<LawLibraryView *>(screen);
             // No selector is touched while laws or articles are loading, since the picker would
             // have no entry to take.
             if (view->isLawsLoading() || view->isArticlesLoading())
                 return;
             if (auto *picker = openPanel<BottomSheet>(screen, "law-library-picker-sheet")) {
                 auto *field = child<QLineEdit>(picker, "law-library-picker-search");
                 auto *list = child<QWidget>(picker, "law-library-picker-list");
                 // The flag sits on the picker and not on the screen: the law and the article are
                 // picked in two sheets of the same name, and the second needs a fresh flag.
                 if (field && list && list->isVisible() && !picker->property("taken").toBool()) {
                     picker->setProperty("taken", true);
                     // Down moves from the search field to the first entry and Return takes it,
                     // which picks law 1 in the first sheet and article 1 in the second.
                     QTest::keyClick(field, Qt::Key_Down);
                     QTest::keyClick(field, Qt::Key_Return);
                 }
                 return;
             }
             // Besides being visible the button must be enabled; until then no flag is set, and
             // the next call tries again.
             const auto press = [screen](const char *name, const char *flag) {
                 auto *button = shown<QAbstractButton>(screen, name);
                 if (!button || !button->isEnabled() || screen->property(flag).toBool())
                     return false;
                 screen->setProperty(flag, true);
                 button->click();
                 return true;
             };
             // What the view reports as chosen decides the step: no law opens the law picker, a
             // law without an article opens the article picker, and both together open the
             // article.
             if (!view->chosenLaw()) {
                 press("law-library-law-selector", "pickedLaw");
             } else if (!view->chosenArticle()) {
                 press("law-library-article-selector", "pickedArticle");
             } else {
                 press("law-library-open-article", "opened");
             }
         }});
    cases.append(
        {QStringLiteral("notification bell"), true,
         [] {
             // The program's own opener: the notifications page over the bell's page.
             return new NotificationBell([](QWidget *from) -> QCoro::Task<> {
                 if (Navigator *navigator = Navigator::of(from))
                     co_await navigator->push(new NotificationsScreen);
             });
         },
         [](QWidget *screen) {
             // Once it shows the count, the bell opens the notifications page, which
             // closes again once its list is on view; the bell asks again.
             auto *bell = static_cast<NotificationBell *>(screen);
             Navigator *navigator = Navigator::of(bell);
             if (!navigator)
                 return;
             if (!bell->property("asked").toBool()) {
                 // 3 is the count served by /Notification/unread-count, so the click comes after
                 // the first answer has reached the bell.
                 if (bell->count() == 3) {
                     bell->setProperty("asked", true);
                     bell->click();
                 }
                 return;
             }
             auto *notifications = qobject_cast<NotificationsScreen *>(navigator->currentPage());
             // The page is closed once its list is on view, not earlier, so that its own requests
             // also become waits of this case.
             if (notifications && notifications->state() == NotificationsScreen::State::list &&
                 !bell->property("closedPage").toBool()) {
                 bell->setProperty("closedPage", true);
                 notifications->close();
             }
         }});
    cases.append(
        {QStringLiteral("start-up, configuration error, its details and retry"), true,
         [] {
             // The configuration cannot be read until retry is pressed.
             configurationDown = true;
             storeLiveSession();
             return new StartupGate;
         },
         [](QWidget *screen) {
             if (Dialog *details = openDialog(screen, "remote-config-error-details-dialog")) {
                 // "read" records that the details were seen. It also lets the retry further down
                 // go ahead, so the order is error, details, close, retry.
                 if (!screen->property("read").toBool()) {
                     screen->setProperty("read", true);
                     child<QAbstractButton>(details, "remote-config-error-details-close")->click();
                 }
                 return;
             }
             // Until the error page is on view there is nothing to press; this also covers the
             // time after the retry has worked.
             if (!shown<QWidget>(screen, "remote-config-error-screen"))
                 return;
             if (!screen->property("asked").toBool()) {
                 screen->setProperty("asked", true);
                 child<QAbstractButton>(screen, "remote-config-error-details")->click();
             } else if (screen->property("read").toBool() &&
                        !screen->property("retried").toBool()) {
                 screen->setProperty("retried", true);
                 // The service comes back before the button is clicked, or the retry would be
                 // answered with 503 again.
                 configurationDown = false;
                 shown<QAbstractButton>(screen, "remote-config-error-retry")->click();
             }
         },
         [](ScriptableServer &server) {
             const QByteArray config = startupConfig(server);
             for (const QString &path :
                  {QStringLiteral("/config.json"), QStringLiteral("/config2.json")})
                 server.on(path, [config](const RecordedRequest &) {
                     // The state is read when the request comes in and not when the handler is
                     // registered, so one handler serves the failed start and the retry.
                     return configurationDown ? ScriptedResponse{503, "unavailable"}
                                              : ScriptedResponse{200, config};
                 });
         }});
    cases.append({QStringLiteral("start-up announcement over the shell"), true,
                  [] {
                      storeLiveSession();
                      return new StartupGate;
                  },
                  [](QWidget *screen) {
                      if (Dialog *dialog = openDialog(screen, "startup-message-dialog");
                          dialog && !screen->property("read").toBool()) {
                          // The announcement is answered once, with its only button used here;
                          // what the start-up does next is then left to run on.
                          screen->setProperty("read", true);
                          child<QAbstractButton>(dialog, "startup-message-ok")->click();
                      }
                  },
                  [](ScriptableServer &server) {
                      // Same configuration as the common one with the announcement added; the
                      // extra text opens with the comma that startupConfig() needs.
                      const QByteArray config =
                          startupConfig(server, R"(,"messageOnStart":"به کلورا خوش آمدید")");
                      for (const QString &path :
                           {QStringLiteral("/config.json"), QStringLiteral("/config2.json")})
                          server.on(path, [config](const RecordedRequest &) {
                              return ScriptedResponse{200, config};
                          });
                  }});
    ScreenCase account{QStringLiteral("account chip"), true, [] { return new HeaderAccount; }, {}};
    // Adds the credential waits to this case: its reads are held one by one with the same three
    // outcomes as a request.
    account.readsSecrets = true;
    cases.append(account);
    cases.append(
        {QStringLiteral("question, a brief that needs more information"), true,
         [] {
             // Third value true: a brief is asked for instead of an answer. The drive does nothing
             // after sending, so the dialog that follows stays open as the wait.
             return new CreateQuestionScreen(
                 {QStringLiteral("7"), QStringLiteral("اجاره"), true, QString()});
         },
         [](QWidget *screen) {
             // The request, then the dialog that asks for more is left open.
             auto *input = child<QPlainTextEdit>(screen, "create-question-input");
             if (!input || !input->toPlainText().isEmpty())
                 return;
             input->setPlainText(topic);
             child<QAbstractButton>(screen, "create-question-send")->click();
         },
         [](ScriptableServer &server) {
             // Needed here because the common answers do not cover the path. The status asks for
             // more information and names one missing item.
             server.on(QStringLiteral("/Legal/CreateBriefForCase"), [](const RecordedRequest &) {
                 return ScriptedResponse{200, ok(R"({"status":"needsMoreInformation",)"
                                                 R"("missingInformation":["تاریخ ابلاغ"]})")};
             });
         }});
    // The topic tab, where the earlier searches are listed; true once they are on view.
    const auto historyShown = [](QWidget *screen) {
        // Brings the topic tab to the front if it is not there yet, so a call may change the
        // screen even when it returns false. True means the list is visible, loading has ended and
        // it holds at least one row.
        auto *search = static_cast<LegalSearchScreen *>(screen);
        if (auto *tab = child<QAbstractButton>(screen, "legal-search-tab-1");
            tab && !tab->isChecked())
            tab->click();
        auto *list = shown<QListView>(screen, "legal-search-history");
        return !search->isHistoryLoading() && list && list->model() &&
               list->model()->rowCount() > 0;
    };
    ScreenCase earlierSearch{QStringLiteral("legal search, an earlier search opened"), true,
                             [] { return new LegalSearchScreen; },
                             [historyShown](QWidget *screen) {
                                 if (!historyShown(screen) || screen->property("asked").toBool())
                                     return;
                                 // The flag is set only once a row exists, so a click is not spent
                                 // on an empty list. The served history holds one search, id 1,
                                 // whose detail is answered under /LegalSearch/history/1.
                                 screen->setProperty("asked", true);
                                 auto *list = shown<QListView>(screen, "legal-search-history");
                                 QTest::mouseClick(
                                     list->viewport(), Qt::LeftButton, {},
                                     list->visualRect(list->model()->index(0, 0)).center());
                             }};
    // The opened search stays on top of the screen, so it is tested as a page wait besides the
    // requests.
    earlierSearch.opensPages = true;
    cases.append(earlierSearch);
    cases.append({QStringLiteral("legal search, refreshed with F5"), true,
                  [] { return new LegalSearchScreen; },
                  [historyShown](QWidget *screen) {
                      if (!historyShown(screen) || screen->property("asked").toBool())
                          return;
                      // One refresh is enough; without the flag each reload would be followed by
                      // another and the number of waits would not end.
                      screen->setProperty("asked", true);
                      QTest::keyClick(screen, Qt::Key_F5);
                  }});
    cases.append({QStringLiteral("case list, wheeled past the top to refresh"), true,
                  [] { return new ProjectsScreen; },
                  [](QWidget *screen) {
                      auto *grid = shown<ProjectCardGrid>(screen, "case-list");
                      if (static_cast<ProjectsScreen *>(screen)->isLoading() || !grid ||
                          screen->property("asked").toBool())
                          return;
                      screen->setProperty("asked", true);
                      const QPointF at(20, 20);
                      // A positive vertical angle turns the wheel towards the top. The list
                      // already stands at its top, so a single event with the whole threshold goes
                      // past it and asks for the refresh.
                      QWheelEvent wheel(at, grid->viewport()->mapToGlobal(at), QPoint(),
                                        QPoint(0, PullToRefresh::wheelThreshold), Qt::NoButton,
                                        Qt::NoModifier, Qt::NoScrollPhase, false);
                      QApplication::sendEvent(grid->viewport(), &wheel);
                  }});
    cases.append({QStringLiteral("case list, empty, dragged down to refresh"), true,
                  [] { return new ProjectsScreen; },
                  [](QWidget *screen) {
                      // The empty state is shown in a scroll area of its own, not in the card
                      // grid, so the pull has to be made there.
                      auto *states = shown<QAbstractScrollArea>(screen, "case-list-states");
                      if (static_cast<ProjectsScreen *>(screen)->isLoading() || !states ||
                          !shown<QWidget>(screen, "case-list-empty") ||
                          screen->property("asked").toBool())
                          return;
                      screen->setProperty("asked", true);
                      QWidget *viewport = states->viewport();
                      // Presses at y = 20 and lets go 5 pixels beyond the drag threshold. Move and
                      // release use the same point, so the pull is still long enough when the
                      // button comes up.
                      QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(50, 20));
                      QTest::mouseMove(viewport, QPoint(50, 20 + PullToRefresh::dragThreshold + 5));
                      QTest::mouseRelease(viewport, Qt::LeftButton, {},
                                          QPoint(50, 20 + PullToRefresh::dragThreshold + 5));
                  },
                  [](ScriptableServer &server) {
                      // An empty list instead of the common one case, which is what brings up the
                      // empty state.
                      server.on(QStringLiteral("/case/list"), [](const RecordedRequest &) {
                          return ScriptedResponse{200, ok(R"({"items":[]})")};
                      });
                  }});
    // The case's page is opened and closed once it has loaded, then the create-case page is
    // opened and closes having created a case. `open` taps the first case.
    const auto openThenCreate = [](QWidget *screen, const std::function<bool()> &open,
                                   const char *createButton) {
        // The page on top of the stack tells where the flow stands, and the flags on `screen` tell
        // what was done: opened, closedCase, creating, created. The flags live on the screen
        // because the pages come and go.
        Navigator *navigator = Navigator::of(screen);
        if (!navigator)
            return;
        Page *top = navigator->currentPage();
        if (auto *detail = qobject_cast<ProjectDetailTimelineScreen *>(top)) {
            // Closed after loading, so that the case page's own requests are waits too. It is
            // closed this way once; a case page that comes up later in the flow stays open.
            if (!detail->isLoading() && !screen->property("closedCase").toBool()) {
                screen->setProperty("closedCase", true);
                detail->close();
            }
            return;
        }
        if (auto *create = qobject_cast<CreateCaseScreen *>(top)) {
            if (!screen->property("created").toBool()) {
                screen->setProperty("created", true);
                // The result true reports a created case to the screen that opened the page,
                // without the form being filled in.
                create->close(true);
            }
            return;
        }
        if (!screen->property("opened").toBool()) {
            // `open` returns false while there is nothing to tap, and then no flag is set and the
            // next call tries again.
            if (open())
                screen->setProperty("opened", true);
        } else if (screen->property("closedCase").toBool() &&
                   !screen->property("creating").toBool()) {
            if (auto *button = shown<QAbstractButton>(screen, createButton)) {
                screen->setProperty("creating", true);
                button->click();
            }
        }
    };
    ScreenCase listOpens{QStringLiteral("case list, a case opened and a case created"), true,
                         [] { return new ProjectsScreen; },
                         [openThenCreate](QWidget *screen) {
                             if (static_cast<ProjectsScreen *>(screen)->isLoading())
                                 return;
                             openThenCreate(
                                 screen,
                                 [screen] {
                                     auto *grid = shown<ProjectCardGrid>(screen, "case-list");
                                     // An empty model has no first row to click; false makes
                                     // openThenCreate() ask again.
                                     if (!grid || grid->model()->rowCount() == 0)
                                         return false;
                                     QTest::mouseClick(
                                         grid->viewport(), Qt::LeftButton, {},
                                         grid->visualRect(grid->model()->index(0, 0)).center());
                                     return true;
                                 },
                                 "case-create-button");
                         }};
    // Both the case page and the create page count as page waits: each is left open in turn while
    // the list goes.
    listOpens.opensPages = true;
    ScreenCase homeOpens{QStringLiteral("home tab, a case opened and a case created"), true,
                         [] { return new HomeTab; },
                         [openThenCreate](QWidget *screen) {
                             openThenCreate(
                                 screen,
                                 [screen] {
                                     // The card comes from the dashboard answer, so it is missing
                                     // until that request is done.
                                     auto *card =
                                         shown<QAbstractButton>(screen, "home-recent-case-0");
                                     if (!card)
                                         return false;
                                     card->click();
                                     return true;
                                 },
                                 "home-create-button");
                         }};
    homeOpens.opensPages = true;
    // In this order the three parts of the run take about as long as each other.
    cases.append(homeOpens);
    cases.append(listOpens);
    ScreenCase fileMenu{
        QStringLiteral("case files, a file's menu: open, share and delete"), true,
        [] { return new CaseFilesScreen(5, QStringLiteral("اجاره")); },
        [](QWidget *screen) {
            // The first file is opened (its preview is closed again once it is shown), then
            // shared, then deleted, each from its own menu once the one before has finished.
            auto *files = static_cast<CaseFilesScreen *>(screen);
            // Handled before anything else: while the preview is on top it covers the files.
            // Closing it lets the open action finish, which the next step waits for.
            if (Navigator *navigator = Navigator::of(files))
                if (auto *preview =
                        qobject_cast<DocumentPreviewScreen *>(navigator->currentPage())) {
                    preview->close();
                    return;
                }
            // Connected in the first call and just once, or a single finished operation would be
            // counted several times. The count is kept as a property of the screen and goes with
            // it.
            if (!files->property("watched").toBool()) {
                files->setProperty("watched", true);
                QObject::connect(files, &CaseFilesScreen::operationFinished, files, [files] {
                    files->setProperty("finished", files->property("finished").toInt() + 1);
                });
            }
            if (files->state() != CaseFilesScreen::State::loaded)
                return;
            if (Dialog *dialog = openDialog(screen, "file-delete-dialog")) {
                // The flag sits on the dialog, so a later dialog of the same name would be
                // answered as well.
                if (!dialog->property("answered").toBool()) {
                    dialog->setProperty("answered", true);
                    child<QAbstractButton>(dialog, "file-delete-dialog-confirm")->click();
                }
                return;
            }
            static const QStringList steps = {QStringLiteral("file-open"),
                                              QStringLiteral("file-share"),
                                              QStringLiteral("file-delete")};
            // "step" is the next action and "at" the number of finished operations when the last
            // one began. After "open" is clicked step is 1 and at is 0, so the drive waits until
            // finished is 1. "share" then sets 2 and 1, "delete" sets 3 and 2, and step 3 ends the
            // drive.
            const int step = files->property("step").toInt();
            const int finished = files->property("finished").toInt();
            if (step >= steps.size() || (step > 0 && finished <= files->property("at").toInt()))
                return;
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *menu = qobject_cast<PopupMenu *>(widget);
                    menu && menu->isVisible() &&
                    menu->objectName() == QLatin1String("case-files-file-menu")) {
                    if (auto *entry = menu->findChild<QWidget *>(steps[step] + "-entry")) {
                        files->setProperty("step", step + 1);
                        files->setProperty("at", finished);
                        // Cleared so that the next step may open the menu again; each action is
                        // chosen from a menu of its own.
                        files->setProperty("menu", false);
                        QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
                    }
                    return;
                }
            // The click that opens the menu is sent once per step, since a second click on the
            // tile would come while the menu is appearing.
            if (!files->property("menu").toBool()) {
                files->setProperty("menu", true);
                CaseFileGrid *grid = files->grid();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->tileRect(0).center());
            }
        }};
    // Opening the PDF pushes its preview over the files.
    fileMenu.opensPages = true;
    cases.append(fileMenu);

    // The case page's actions that open pages of their own: each is chosen once the case is
    // in, and the page it opens is left open (or answered) while the case page goes.
    const auto pressOnce = [](QWidget *screen, const char *name) {
        // True just for the call that clicked; a missing button and an earlier press both give
        // false. The flag is shared by all names, so one screen gets at most one press however
        // many buttons are tried.
        auto *button = shown<QAbstractButton>(screen, name);
        if (!button || screen->property("pressed").toBool())
            return false;
        screen->setProperty("pressed", true);
        button->click();
        return true;
    };
    const auto fromSheet = [](const char *key) {
        // `key` is kept as a bare pointer and used long after this function returned, so it must
        // be a string literal.
        return [key](QWidget *screen) {
            if (static_cast<ProjectDetailTimelineScreen *>(screen)->isLoading())
                return;
            if (!screen->property("asked").toBool()) {
                if (auto *add = shown<QAbstractButton>(screen, "timeline-add-action-button")) {
                    screen->setProperty("asked", true);
                    add->click();
                }
                return;
            }
            if (auto *actions = openPanel<BottomSheet>(screen, "case-actions-sheet");
                actions && !screen->property("chosen").toBool()) {
                screen->setProperty("chosen", true);
                // The joined name, for example "case-action-brief", lives to the end of this
                // statement, which is long enough for the search.
                child<QAbstractButton>(actions, (QByteArray("case-action-") + key).constData())
                    ->click();
            }
        };
    };
    ScreenCase brief{QStringLiteral("case detail, a brief asked from its actions sheet"), true,
                     caseSeven, fromSheet("brief")};
    brief.opensPages = true;
    cases.append(brief);
    ScreenCase files{QStringLiteral("case detail, its files page"), true, caseSeven,
                     [pressOnce](QWidget *screen) {
                         if (!static_cast<ProjectDetailTimelineScreen *>(screen)->isLoading())
                             pressOnce(screen, "case-action-files");
                     }};
    files.opensPages = true;
    cases.append(files);
    // The two buttons are tried in one call. Once the first has been pressed, pressOnce() returns
    // false for both through the shared flag, so the second is not pressed later.
    ScreenCase edit{QStringLiteral("case detail, its edit page"), true, caseSeven,
                    [pressOnce](QWidget *screen) {
                        // A case with no court details offers to register them instead.
                        if (!static_cast<ProjectDetailTimelineScreen *>(screen)->isLoading() &&
                            !pressOnce(screen, "case-overview-edit"))
                            pressOnce(screen, "case-overview-register-info");
                    }};
    edit.opensPages = true;
    cases.append(edit);
    // A brief and a notice after it: the overview offers to review the brief, whose text is
    // fetched before the brief form opens with it.
    ScreenCase review{
        QStringLiteral("case detail, the latest brief reviewed"), true, caseSeven,
        [pressOnce](QWidget *screen) {
            // The button appears only for a case whose entries call for it, which the detail
            // answer below provides.
            if (!static_cast<ProjectDetailTimelineScreen *>(screen)->isLoading())
                pressOnce(screen, "case-action-review-brief");
        },
        [](ScriptableServer &server) {
            // Entry 21, the brief of 2 May, points to answer 3; entry 22, the notice, is dated
            // three days later. The brief's own content is empty, so its text has to be fetched
            // from /AiAnswer/3, which adds a request to the waits.
            const QByteArray detail =
                ok(R"({"id":7,"title":"اجاره","status":"New","priority":"Normal",)"
                   R"("createdAt":"2024-05-01T08:00:00","entries":[)"
                   R"({"id":21,"caseId":7,"entryTypeId":8,"content":"","aiAnswerId":3,)"
                   R"("createdAt":"2024-05-02T09:00:00","isDeleted":false},)"
                   R"({"id":22,"caseId":7,"entryTypeId":6,"content":"ابلاغیه",)"
                   R"("createdAt":"2024-05-05T09:00:00","isDeleted":false}]})");
            server.on(QStringLiteral("/case/7/detail"), [detail](const RecordedRequest &) {
                return ScriptedResponse{200, detail};
            });
            server.on(QStringLiteral("/AiAnswer/3"), [](const RecordedRequest &) {
                return ScriptedResponse{
                    200, ok(R"({"id":3,"question":"لایحه","answer":"<p>متن لایحه</p>"})")};
            });
        }};
    review.opensPages = true;
    cases.append(review);
    // The upload above, refused by the server for a full storage: its dialog is the wait.
    for (const ScreenCase &upload : QList<ScreenCase>(cases)) {
        // The loop runs over a copy of the list, because appending to `cases` while going through
        // it would make its iterators invalid.
        if (upload.name != QLatin1String("case files, upload"))
            continue;
        // Takes over create and drive from the upload case, so the steps up to the upload are the
        // same and only the server's last answer differs.
        ScreenCase full = upload;
        full.name = QStringLiteral("case files, an upload refused for a full storage");
        full.serve = [](ScriptableServer &server) {
            server.on(QStringLiteral("/file/upload-with-text"), [](const RecordedRequest &) {
                return ScriptedResponse{
                    400, R"({"isSuccess":false,"message":"فضای اختصاصی این حساب تکمیل شده است"})"};
            });
        };
        cases.append(full);
    }
    // The session date's picker, answered with its confirm button, then the save.
    cases.append({QStringLiteral("case edit, the session date picked"), true,
                  [] {
                      ProjectModel project;
                      project.id = 7;
                      project.title = QStringLiteral("اجاره");
                      project.status = QStringLiteral("New");
                      return new EditProjectScreen(project, [](const ProjectModel &) {});
                  },
                  [](QWidget *screen) {
                      if (Dialog *picker = openDialog(screen, "jalali-date-picker")) {
                          // Confirms whatever date the picker opens with; the flag then allows the
                          // save in the last branch.
                          if (!screen->property("picked").toBool()) {
                              screen->setProperty("picked", true);
                              child<QAbstractButton>(picker, "jalali-date-confirm")->click();
                          }
                          return;
                      }
                      if (!screen->property("asked").toBool()) {
                          auto *field = child<CustomTextField>(screen, "edit-project-next-session");
                          if (!field || !field->isVisible())
                              return;
                          screen->setProperty("asked", true);
                          // A click into the field opens the picker instead of a text cursor, so
                          // no date is typed.
                          QTest::mouseClick(field->editor(), Qt::LeftButton);
                      } else if (screen->property("picked").toBool() &&
                                 !screen->property("saved").toBool()) {
                          // The save waits for "picked", so it is sent with the date in place and
                          // keeps its number behind the requests made before it.
                          screen->setProperty("saved", true);
                          child<QAbstractButton>(screen, "edit-project-save")->click();
                      }
                  }});
    return cases;
}

// A window with a root navigator, a scripted server and fresh stores, for one run.
class Harness {
public:
    explicit Harness(bool signedIn, bool underTheShell) {
        // Set before anything else, so that whatever looks for the data directory during the run
        // finds the temporary one.
        qputenv("KELVORA_DATA_DIR", data.path().toUtf8());
        QVERIFY(server.start());
        // The server's address is known only after start(), and it differs from run to run, so it
        // is handed to the program here.
        RemoteAppConfig::instance().baseUrl = server.baseUrl();
        // These objects live as long as the process; without the reset, a session ended or a count
        // loaded in one run would show up in the next.
        AuthSessionService::instance().reset();
        NotificationState::instance().resetForTesting();
        if (signedIn) {
            UserInfoModel user;
            // A plain word is enough here. The start-up cases, where the expiry time is looked at,
            // replace it through storeLiveSession().
            user.token = QStringLiteral("tok");
            user.firstName = QStringLiteral("سارا");
            user.lastName = QStringLiteral("احمدی");
            awaitTask(UserStorageService().saveUser(user));
        }
        serveEverything(server);
        // Files that are opened or shared are recorded by the fake; run() compares those records
        // before and after the late answer.
        opener = FakeFileOpener::install();
        // The file a pick hands over.
        QFile picked(data.filePath(QStringLiteral("contract.pdf")));
        if (picked.open(QIODevice::WriteOnly))
            picked.write("%PDF-1.4 body");
        picked.close();
        picker = FakeFilePicker::install();
        // Queued in advance, so an upload gets its file without a system dialog, which the test
        // could not answer.
        picker->answer(PickedFile::fromPath(picked.fileName()));
        // Both configuration addresses lead to the scripted server, so a fallback to the second
        // one is numbered and held like other requests.
        qputenv("KELVORA_REMOTE_CONFIG_URL", server.url("/config.json").toString().toUtf8());
        qputenv("KELVORA_REMOTE_CONFIG_URL2", server.url("/config2.json").toString().toUtf8());
        window.resize(1000, 760);
        navigator = new Navigator(&window);
        (new QVBoxLayout(&window))->addWidget(navigator);
        // Under the shell, so that the end of a session takes everything back to sign-in as
        // it does in the program; its sections are left empty so they send nothing.
        navigator->push(underTheShell ? new HomeScreen : new Page);
        window.show();
        // Messages are collected from the host of this window as they appear, so one that has
        // faded again by the time of the check is still found.
        QObject::connect(ToastHost::of(&window), &ToastHost::toastShown, &window,
                         [this](const QString &message) { toasts.append(message); });
    }
    ~Harness() {
        // The flows awaiting the pages resume now and end, rather than never (the leak
        // check would see their frames).
        delete navigator;
        // The first call lets the flows that were resumed by the deletion run on; the second names
        // DeferredDelete because objects under deleteLater() may be left waiting by the plain
        // call.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // From here on the process-wide state is put back, after the last flow has ended: done
        // earlier, a resumed flow could have met the real opener or picker.
        FileOpener::setInstance(nullptr);
        FilePicker::setInstance(nullptr);
        useProgramSections(false);
        RemoteAppConfig::setFetchTimeout(fetchTimeout);
        qunsetenv("KELVORA_REMOTE_CONFIG_URL");
        qunsetenv("KELVORA_REMOTE_CONFIG_URL2");
        ApiServiceBase::setDeadlineOverrideForTesting(std::nullopt);
        FileStorageService::setDownloadStallTimeoutForTesting(std::nullopt);
        qunsetenv("KELVORA_DATA_DIR");
    }

    // Declared first and so destroyed last, after the window and the server. A holding store in
    // run() refers to the store in here.
    TempStores stores;
    QTemporaryDir data;
    ScriptableServer server;
    QWidget window;
    // A child of the window, but deleted by hand in the destructor so that the pages go while the
    // fakes and the server are still in place.
    Navigator *navigator = nullptr;
    QStringList toasts;
    std::shared_ptr<FakeFileOpener> opener;
    std::shared_ptr<FakeFilePicker> picker;
    // Read as the object is built, before run() may shorten the time-out, so the destructor can
    // put the usual value back.
    const std::chrono::milliseconds fetchTimeout = RemoteAppConfig::fetchTimeout();
};

// Spins the event loop for `ms`, deleting what was closed meanwhile.
void settle(int ms) {
    // The wait itself handles events; the explicit call after it deletes what was marked with
    // deleteLater() during its last moments, so that QPointer checks straight afterwards are
    // reliable.
    QTest::qWait(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestCloseAtEveryWait : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyScreenAtEveryWait_data();
    void everyScreenAtEveryWait();

private:
    // One run: false when the screen has no wait number `index` of that kind (all done).
    bool run(const ScreenCase &screenCase, Wait wait, int index, Way way, Outcome outcome);
};

void TestCloseAtEveryWait::initTestCase() {
    // The program's texts run from right to left, so the screens are laid out the way a user sees
    // them.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // Takes out the pause before dialogs close, which would otherwise be added to a great number
    // of runs.
    CaseFilesScreen::setDialogCloseDelayForTesting(0);
    // From the start the shell has empty sections; the shell case switches the real ones on for
    // itself.
    useProgramSections(false);
    // The pages the program opens for a case and for a new case.
    ProjectPages::setProjectDetailFactory(
        [](const ProjectModel &project) { return new ProjectDetailTimelineScreen(project); });
    ProjectPages::setCreateCaseFactory([] { return new CreateCaseScreen; });
}

void TestCloseAtEveryWait::cleanupTestCase() {
    // Empty functions take the test's factories out again, section by section.
    for (int index = 0; index < HomeScreen::sectionCount; ++index)
        HomeScreen::setSectionFactory(index, {});
    ProjectPages::setProjectDetailFactory({});
    ProjectPages::setCreateCaseFactory({});
}

void TestCloseAtEveryWait::everyScreenAtEveryWait_data() {
    // The row holds the index alone; the case itself, with its functions, is built again by the
    // test.
    QTest::addColumn<int>("screen");
    const QList<ScreenCase> cases = screenCases();
    // KELVORA_WAITS_PART=i/n runs every n-th screen from the i-th, so that n runs of the test
    // share the screens between them and run side by side.
    int part = 1;
    int parts = 1;
    // Unset or empty leaves part 1 of 1, which is every screen.
    if (const QString chosen = qEnvironmentVariable("KELVORA_WAITS_PART"); !chosen.isEmpty()) {
        const QStringList numbers = chosen.split(u'/');
        bool partRead = false;
        bool partsRead = false;
        // Text that does not split in two leaves both flags false, so "3" or "1/2/3" fails the
        // check below just as a word would.
        if (numbers.size() == 2) {
            part = numbers[0].toInt(&partRead);
            parts = numbers[1].toInt(&partsRead);
        }
        QVERIFY2(partRead && partsRead && parts >= 1 && part >= 1 && part <= parts,
                 "KELVORA_WAITS_PART is i/n with 1 <= i <= n");
    }
    // Every n-th index, starting at i - 1: "2/3" gives 1, 4, 7 and so on. The parts do not overlap
    // and together cover the list.
    for (int i = part - 1; i < cases.size(); i += parts)
        QTest::newRow(cases[i].name.toUtf8().constData()) << i;
}

void TestCloseAtEveryWait::everyScreenAtEveryWait() {
    QFETCH(int, screen);
    // Built anew; the index still fits because the list comes out the same in each call.
    const ScreenCase screenCase = screenCases().at(screen);
    // More than any screen here sends (the home tab opening a case and creating one sends
    // 18, its bell asking for the count again as pages come and go).
    constexpr int mostWaits = 24;
    QStringList counted;
    int total = 0;
    // Credential and page waits are counted only for the cases that declare them, since finding
    // out that there is none costs a full wait in run().
    for (Wait wait : {Wait::request, Wait::overlay, Wait::secret, Wait::page}) {
        if ((wait == Wait::secret && !screenCase.readsSecrets) ||
            (wait == Wait::page && !screenCase.opensPages))
            continue;
        // A dialog, menu or page left open has no answer to wait for: it must go with the
        // screen.
        const QList<Outcome> outcomes =
            wait == Wait::overlay || wait == Wait::page
                ? QList<Outcome>{Outcome::success}
                : QList<Outcome>{Outcome::success, Outcome::error, Outcome::timeout};
        int waits = 0;
        // Counts upwards until run() finds no such wait. A screen with two requests has 3 ways x 3
        // outcomes = 9 runs for index 0 and 9 for index 1, and the first run for index 2 returns
        // false, which leaves `waits` at 2.
        for (int index = 0; index < mostWaits; ++index) {
            bool held = true;
            for (Way way : {Way::close, Way::destroy, Way::signOut}) {
                for (Outcome outcome : outcomes) {
                    held = run(screenCase, wait, index, way, outcome);
                    if (QTest::currentTestFailed() || !held)
                        break;
                }
                if (QTest::currentTestFailed() || !held)
                    break;
            }
            // Checked before `held`, because run() also returns false after a failure, and that
            // must not be taken for the end of the waits.
            if (QTest::currentTestFailed())
                return;
            if (!held)
                break;
            ++waits;
        }
        // Reaching the limit would mean that the count was cut off and later waits were not tried.
        QVERIFY2(waits < mostWaits, "the screen waits more often than the test counts");
        total += waits;
        counted.append(QString::number(waits) + (wait == Wait::request   ? " requests"
                                                 : wait == Wait::overlay ? " dialogs and menus"
                                                 : wait == Wait::secret  ? " credential reads"
                                                                         : " pages"));
    }
    qInfo().noquote() << screenCase.name << "closed at each of its waits:" << counted.join(", ");
    // Every screen here waits at least once: no wait was skipped by mistake.
    QVERIFY(total > 0);
}

// Brings the screen to wait number `index`, removes it, and answers the wait afterwards. True
// means that the wait existed and the checks passed; false means no such wait or a failed check,
// which the caller tells apart with currentTestFailed().
bool TestCloseAtEveryWait::run(const ScreenCase &screenCase, Wait wait, int index, Way way,
                               Outcome outcome) {
    Harness harness(screenCase.signedIn, way == Way::signOut);
    // After the Harness has registered the common answers, so that a case's own handlers take
    // their place.
    if (screenCase.serve)
        screenCase.serve(harness.server);
    if (outcome == Outcome::timeout) {
        // Shortened for the time-out runs alone; in the others a slow machine could otherwise run
        // into the deadline before the held request is answered. The Harness's destructor puts the
        // usual values back.
        ApiServiceBase::setDeadlineOverrideForTesting(deadline);
        FileStorageService::setDownloadStallTimeoutForTesting(deadline);
        RemoteAppConfig::setFetchTimeout(deadline);
    }
    settle(50); // the shell, when there is one, settles first
    // What the shell sent is dropped before the hold is set, so request 0 is the screen's first.
    harness.server.clearRequests();
    if (wait == Wait::request)
        harness.server.holdRequest(index);
    std::optional<HoldingSecretStore> secrets;
    // Put in after the Harness, whose own reads are thereby not numbered, and destroyed before it,
    // so the usual store is back while the Harness cleans up.
    if (wait == Wait::secret)
        secrets.emplace(harness.stores.secrets(), index);
    // Created before the screen, so overlay 0 is the first one it shows.
    const OverlayWatch overlays;
    // The pages pushed over the screen while it is shown, in the order they appeared.
    QList<QPointer<Page>> pushed;
    // Null until the screen is created, which keeps pushes made before that out of `pushed`.
    QPointer<Page> shown;
    const QMetaObject::Connection pushes =
        QObject::connect(harness.navigator, &Navigator::pagePushed, harness.navigator,
                         [&pushed, &shown](Page *page) {
                             if (shown && page != shown)
                                 pushed.append(page);
                         });
    // The connected lambda refers to `pushed` and `shown`, which go before the Harness does. Flows
    // resumed by the Harness's destructor might still push a page, so the connection is cut first;
    // being declared last of the three, the guard runs first.
    const auto unwatchPushes = qScopeGuard([&pushes] { QObject::disconnect(pushes); });
    const auto waiting = [&] {
        switch (wait) {
        case Wait::request:
            return harness.server.isHolding();
        case Wait::overlay:
            // True from the moment overlay number `index` has appeared. The loop below asks this
            // before each drive call, so the overlay is found before a later call answers it.
            return overlays.seen().size() > index;
        case Wait::secret:
            return secrets->isHolding();
        case Wait::page:
            // Still on the stack above the screen.
            return pushed.size() > index && pushed.at(index) &&
                   harness.navigator->indexOf(pushed.at(index)) > harness.navigator->indexOf(shown);
        }
        return false;
    };

    QWidget *widget = screenCase.create();
    // Screens that are pages are pushed as they are; sections and other plain widgets get a page
    // around them, so both can be closed in the same way.
    Page *page = qobject_cast<Page *>(widget);
    if (!page)
        page = new Page(widget);
    QPointer<QWidget> screen = widget;
    // Set before the push, so that the screen's own push is recognised and not listed among the
    // pages it opened.
    shown = page;
    harness.navigator->push(page);

    // How long a wait may take to appear. Each count of waits ends with one run that uses up these
    // 1.5 seconds in vain, and a screen slower than this would be counted short.
    QDeadlineTimer patience(1500);
    while (!waiting() && !patience.hasExpired()) {
        // A screen may go by itself while it is being driven, and then there is nothing left to
        // hand to the drive.
        if (screenCase.drive && screen)
            screenCase.drive(screen);
        QTest::qWait(10);
    }
    const char *wayName = way == Way::close     ? "closed"
                          : way == Way::destroy ? "deleted"
                                                : "signed out";
    const char *outcomeName = wait == Wait::overlay || wait == Wait::page ? "left open"
                              : outcome == Outcome::success               ? "success"
                              : outcome == Outcome::error                 ? "error"
                                                                          : "time-out";
    // Put into words now, because the overlay's name, the page's name and the path of the held
    // request are needed in messages written after those objects are gone.
    QString what;
    if (wait == Wait::request)
        what = QStringLiteral("request %1 (%2)").arg(index).arg(harness.server.heldRequest().path);
    else if (wait == Wait::overlay)
        what = QStringLiteral("dialog or menu %1 (%2)")
                   .arg(index)
                   .arg(overlays.seen().size() > index && overlays.seen().at(index)
                            ? overlays.seen().at(index)->objectName()
                            : QString());
    else if (wait == Wait::page)
        what = QStringLiteral("page %1 (%2)")
                   .arg(index)
                   .arg(pushed.size() > index && pushed.at(index) ? pushed.at(index)->objectName()
                                                                  : QString());
    else
        what = QStringLiteral("credential read %1").arg(index);
    // The four texts are filled in together, so a percent sign in one is not taken for a place
    // marker. The result reads like "notifications, request 0 (/Notification/list), closed,
    // success".
    const QString at =
        QStringLiteral("%1, %2, %3, %4")
            .arg(screenCase.name, what, QLatin1String(wayName), QLatin1String(outcomeName));
    // The screen has no wait of this number. It is closed in the ordinary way, and nothing is
    // checked here.
    if (!waiting()) {
        if (shown)
            shown->close();
        settle(20);
        // Completes the hold, so a read that is only now on its way does not stay suspended for
        // good.
        if (secrets)
            secrets->release(true);
        settle(20);
        return false;
    }

    // The screen goes with the pages it opened on top of itself, the newest first.
    QList<QPointer<Page>> own;
    // The stack runs from the bottom up, so the loop goes from the top down to the screen. With
    // shell, screen, A and B on it, `own` becomes B, A, screen; the shell below is left alone.
    const QList<Page *> stack = harness.navigator->pages();
    for (qsizetype i = stack.size() - 1; i >= 0 && stack[i] != shown; --i)
        own.append(stack[i]);
    own.append(shown);
    switch (way) {
    case Way::close:
        // The pointer is looked at before each close, because closing one page may already have
        // taken another with it.
        for (const QPointer<Page> &ownPage : own)
            if (ownPage)
                ownPage->close();
        break;
    case Way::destroy:
        // Deleting without close() leaves the page no chance to finish in order. Deleting a null
        // pointer does nothing, so a page that went with an earlier one needs no check.
        for (const QPointer<Page> &ownPage : own)
            delete ownPage.data();
        break;
    case Way::signOut:
        // Another request of the session is refused: the shell goes back to sign-in. That
        // request has the usual deadline: on a loaded machine (the sanitizer build) the
        // refusal may take longer than the short one of a time-out run.
        ApiServiceBase::setDeadlineOverrideForTesting(std::nullopt);
        // Waits until the refusal has been handled. The probe itself gets through while the
        // screen's request is held, since the server holds just the one number it was told.
        awaitTask(ApiServiceBase().getResponse(QStringLiteral("/session-probe")));
        // The short deadline comes back for whatever is sent after this, as in the other time-out
        // runs.
        if (outcome == Outcome::timeout)
            ApiServiceBase::setDeadlineOverrideForTesting(deadline);
        break;
    }
    // Requests sent before the screen went may reach the server a little later (more so
    // under the sanitizers): they are counted once the server has been quiet for a moment.
    settle(20);
    // Quiet means that no request came in during 30 ms. If the count goes from 5 to 6 the loop
    // looks again, and at 6 and 6 it stops, after one second at the latest.
    for (QDeadlineTimer quiet(1000); !quiet.hasExpired();) {
        const int before = harness.server.requestCount();
        settle(30);
        if (harness.server.requestCount() == before)
            break;
    }
    // The dialogs, sheets and menus it opened go with it, once they have slid away: a late
    // answer comes after that, when touching one of them would touch freed memory.
    const auto anyOverlayLeft = [&overlays] {
        // A deleted overlay is a null entry in the list, so one entry that is not null means that
        // something is still there.
        return std::any_of(overlays.seen().cbegin(), overlays.seen().cend(),
                           [](const QPointer<QWidget> &overlay) { return !overlay.isNull(); });
    };
    // Gives closing animations up to a second. What is left after that is reported by the check
    // below and not here.
    for (QDeadlineTimer gone(1000); anyOverlayLeft() && !gone.hasExpired();)
        settle(20);
    // Whatever a late answer would do happens once the held read is answered.
    const auto answerRead = [&] {
        // The error outcome fails the read; success and time-out both answer with the stored
        // value, the latter just later. Without a holding store this does nothing.
        if (secrets)
            secrets->release(outcome != Outcome::error);
    };
    // The checks sit in a lambda of their own because QVERIFY2 and QFAIL leave with a plain
    // `return;`, which does not compile in a function that returns bool. The result is read from
    // currentTestFailed() afterwards.
    [&] {
        QVERIFY2(!screen, qPrintable(at + ": the screen is still there"));
        for (const QPointer<Page> &ownPage : own)
            QVERIFY2(!ownPage, qPrintable(at + ": a page it opened is still there"));
        for (const QPointer<QWidget> &overlay : overlays.seen())
            if (overlay)
                QFAIL(qPrintable(at + ": what it opened is still there: " + overlay->objectName() +
                                 (OverlayWatch::isOpen(overlay) ? " (open)" : " (closed)")));
    }();
    if (QTest::currentTestFailed()) {
        // The held read is let go even after a failure, so its coroutine ends and adds no second
        // report of a leak.
        answerRead();
        settle(20);
        return false;
    }

    // What the screen left in flight before it went is settled now; from here on nothing
    // more may happen for it.
    const int requests = harness.server.requestCount();
    // These copies are taken after the screen's own closing effects and before the answer, so a
    // message shown while it was closing does not count against it.
    const QStringList toasts = harness.toasts;
    const QList<Page *> pages = harness.navigator->pages();
    const qsizetype shares = harness.opener->shares.size();
    // Opening a file and showing it in its folder are added up, as either would be visible to the
    // user.
    const qsizetype opened = harness.opener->opened.size() + harness.opener->shownInFolder.size();
    switch (wait) {
    case Wait::request:
        switch (outcome) {
        case Outcome::success:
            // The request was held before it was answered, so what the handler would have returned
            // is sent now, with the screen already gone.
            harness.server.release(harness.server.heldAnswer()); // what it would have answered
            break;
        case Outcome::error:
            harness.server.release({500, R"({"isSuccess":false,"message":"خطای سرور"})"});
            break;
        case Outcome::timeout:
            // 200 + 150 = 350 ms: the client has given up by the time the answer leaves, so the
            // answer arrives for a request that no longer has a taker.
            settle(int(deadline.count()) + 150);
            harness.server.release({200, R"({"isSuccess":true,"data":null})"}); // too late
            break;
        }
        break;
    case Wait::overlay:
    case Wait::page:
        break; // it is gone with the screen
    case Wait::secret:
        // The deadlines set above are for requests; a credential read is simply answered later
        // than in the success run.
        if (outcome == Outcome::timeout)
            settle(int(deadline.count()) + 150);
        answerRead();
        break;
    }
    // Time for the answer to reach the client and for whatever it sets off to show up in the
    // counts below.
    settle(150);

    // A second lambda for the same reason as the first. Counts and lists are compared with the
    // copies, so it does not matter what had happened before they were taken.
    [&] {
        QVERIFY2(harness.server.requestCount() == requests,
                 qPrintable(at + ": a request was sent after the screen was gone: " +
                            harness.server.lastRequest().path));
        QVERIFY2(harness.toasts == toasts,
                 qPrintable(at + ": a message was shown: " + harness.toasts.join(" | ")));
        QVERIFY2(harness.opener->shares.size() == shares,
                 qPrintable(at + ": files were shared after the screen was gone"));
        QVERIFY2(harness.opener->opened.size() + harness.opener->shownInFolder.size() == opened,
                 qPrintable(at + ": a file was opened after the screen was gone"));
        // Compares the pages themselves in their order, so a page pushed and a page taken away
        // both show up, even when the number is the same.
        QVERIFY2(harness.navigator->pages() == pages,
                 qPrintable(at + ": the pages changed after the screen was gone"));
    }();
    return !QTest::currentTestFailed();
}

KELVORA_WIDGET_TEST_MAIN(TestCloseAtEveryWait)
#include "tst_close_at_every_wait.moc"
