/*
 * Runs one data-driven Qt test row per chosen screen, theme mode and window width. A table pairs a
 * screen name with a function that brings that screen up; audit_data() multiplies the table by
 * modes and widths, and audit() builds a fresh window, runs the function, grabs the picture and
 * hands it to LookChecks. init() must have started the local server and stored a user before a
 * window is built, since the screens talk to that server. The helpers share the window, the root
 * navigator and the server through members, and cleanup() drops them after the row. Findings are
 * compared with a list of expected failures, so a known fault does not fail its row.
 */
#include "audit/audit_data.h"
#include "features/remote/remote_app_config.h"
#include "features/remote/startup_gate.h"
#include "features/remote/version_check_service.h"
#include "models/library_article.h"
#include "models/note_model.h"
#include "models/project_model.h"
#include "models/question_model.h"
#include "models/user/user_info_model.h"
#include "my_app.h"
#include "screens/auth/complete_profile_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/faq/faq_screen.h"
#include "screens/home/home_screen.h"
#include "screens/laws/law_library_detail_screen.h"
#include "screens/laws/law_library_picker.h"
#include "screens/notifications/notifications_screen.h"
#include "screens/projects/case_files_screen.h"
#include "screens/projects/create_case_screen.h"
#include "screens/projects/create_question_screen.h"
#include "screens/projects/document_preview_screen.h"
#include "screens/projects/edit_project_screen.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/question_detail_screen.h"
#include "screens/projects/widgets/case_activity_switcher.h"
#include "screens/projects/widgets/case_file_dialogs.h"
#include "screens/projects/widgets/edit_note_sheet.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/api/law_library_api_service.h"
#include "services/app_theme_service.h"
#include "services/auth_session_service.h"
#include "services/notification_state.h"
#include "support/await_task.h"
#include "support/look_checks.h"
#include "support/program_look.h"
#include "support/sample_documents.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "utils/json_read.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/navigator.h"
#include "widgets/general/overlay_layer.h"
#include "widgets/general/overlay_panel.h"
#include "widgets/general/page.h"
#include "widgets/general/progress_spinner.h"
#include "widgets/general/toast_host.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>
#include <memory>

using namespace kelvora;

using namespace LookChecks;

namespace {

// With light and dark the theme is set before the window is built. With switched the window is
// built in light and the theme changes once the screen is open.
enum class Mode { light, dark, switched };

// The returned word goes into row names, screenshot names and log lines, and is compared with
// KELVORA_AUDIT_MODE, so changing one changes what that variable accepts.
const char *modeName(Mode mode) {
    switch (mode) {
    case Mode::light:
        return "light";
    case Mode::dark:
        return "dark";
    case Mode::switched:
        return "switched";
    }
    // Reached only by a value outside the three enumerators.
    return "";
}

// Height in pixels, the same in every row; only the width varies.
constexpr int windowHeight = 900;
const int widths[] = {600, 1000, 1400};

// Checks known to fail while their fault is being fixed. Each entry names the screen
// and the check, and where it fails (theme modes and widths; empty: all). When the fault is
// fixed the check passes, Qt Test reports XPASS, and the entry is to be removed.
struct ExpectedFailure {
    // Must equal a name in screens() exactly; an entry with a misspelt name matches no row and so
    // has no effect.
    const char *screen;
    Check check;
    QList<Mode> modes;
    QList<int> widths;
    // Handed to QEXPECT_FAIL as the explanation logged beside the expected failure.
    const char *fault;
};

// The included text is pasted between the braces of the initialiser, so it may hold only
// comma-separated entries with their values in the field order of ExpectedFailure. The list is
// built on the first call and lives until the program ends, which keeps pointers into it valid.
const QList<ExpectedFailure> &expectedFailures() {
    static const QList<ExpectedFailure> list = {
#include "audit/expected_failures.inc"
    };
    return list;
}

// Gives the first entry that fits the row, or null when the check is expected to pass. An entry
// with modes {dark} and widths {600} fits its screen in dark at 600, but not in dark at 1000 or in
// light at 600.
const ExpectedFailure *expectedFailure(const QString &screen, Check check, Mode mode, int width) {
    for (const ExpectedFailure &entry : expectedFailures()) {
        if (screen != QLatin1String(entry.screen) || entry.check != check)
            continue;
        if (!entry.modes.isEmpty() && !entry.modes.contains(mode))
            continue;
        if (!entry.widths.isEmpty() && !entry.widths.contains(width))
            continue;
        return &entry;
    }
    return nullptr;
}

// A bearer token that stays valid for the run.
QString liveToken() {
    // A token part is base64url without trailing "=" signs, as the JWT format asks; plain base64
    // could bring in "+", "/" or "=".
    const auto part = [](const QByteArray &json) {
        return json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    // Expiry in whole seconds since the epoch, 86400 seconds ahead. It is worked out at run time
    // because a fixed moment would pass one day.
    const qint64 exp = QDateTime::currentSecsSinceEpoch() + 24 * 3600;
    // Header, payload and signature are joined by dots. The last part is a literal word and not a
    // computed signature, so the token suits only code that reads the payload without verifying
    // it.
    return QString::fromLatin1(part(R"({"alg":"HS256"})") + '.' +
                               part(QByteArray(R"({"exp":)") + QByteArray::number(exp) + '}') +
                               ".signature");
}

// The id 7 is repeated in auditQuestion(), in the note of note-editor and in the case-files and
// question openers, so they all speak of one case; change them together. The dates are fixed, so
// they do not move from run to run.
ProjectModel auditCase() {
    ProjectModel project;
    project.id = 7;
    project.userId = 1;
    project.title = AuditData::longCaseTitle;
    project.status = QStringLiteral("InProgress");
    project.caseNumber = QStringLiteral("۹۸۰۱۲۷");
    project.clientName = AuditData::longFirstName + QLatin1Char(' ') + AuditData::longLastName;
    project.courtName = QStringLiteral("دادگاه عمومی حقوقی مجتمع قضایی شهید بهشتی تهران");
    project.branch = QStringLiteral("شعبه ۱۲");
    project.judgeName = QStringLiteral("قاضی علیرضا موسوی");
    project.createdAt = QDateTime(QDate(2026, 11, 2), QTime(9, 30));
    return project;
}

// Makes the two kinds of entry the detail screen is opened with. With brief true the ids are 14
// and answer 4 with the screen's own brief type; with false they are 13 and answer 3 with type 1.
// Both are marked answered.
QuestionModel auditQuestion(bool brief) {
    QuestionModel question;
    question.id = brief ? 14 : 13;
    question.caseId = 7;
    question.entryTypeId = brief ? QuestionDetailScreen::briefEntryTypeId : 1;
    question.aiAnswerId = brief ? 4 : 3;
    question.question =
        brief ? QStringLiteral("لایحه دفاعیه درباره فسخ قرارداد اجاره")
              : QStringLiteral(
                    "آیا مستأجر می‌تواند پیش از پایان مدت فسخ "
                    "کند؟");
    question.status = QuestionModel::answered;
    question.createdAt = QDateTime(QDate(2026, 12, 10), QTime(12, 0));
    return question;
}

// Types `text` into the focused widget, one key event a character, as a keyboard would.
void typeText(const QString &text) {
    // The text travels in the event itself with Key_unknown, because QTest::keyClicks works
    // through Latin-1 characters and Persian letters lie outside them.
    for (QChar c : text) {
        // The focus is looked up again for each character, since handling a key may move it. With
        // nothing focused the rest of the text is dropped without an error, so callers set the
        // focus first.
        QWidget *target = QApplication::focusWidget();
        if (!target)
            return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        // sendEvent delivers before it returns, which is why the event can live on the stack;
        // postEvent would need one from the heap.
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// Starts a task whose result the audit does not need (a dialog it only looks at).
template <typename T> void start(QCoro::Task<T> task) {
    // Waiting for such a task instead would hold up the test until someone answered the dialog.
    // The variadic lambda accepts a task with a value as well as Task<void>, and ignores what it
    // gets.
    QCoro::connect(std::move(task), qApp, [](auto &&...) {});
}

} // namespace

// addColumn<Mode> and QFETCH carry the value through Qt's meta-type system, which has to know the
// type. The macro specialises a template and therefore stands at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Mode)

// Every screen and dialog of the program, under its own look, at three widths, in the light
// theme, in the dark theme and after a change from light to dark while it is open: fields show
// a line of their text, texts have the contrast to be read, nothing reaches out of the window
// or over its neighbours, Persian texts start at the right, numbers are in Persian digits.
class TestScreenAudit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void audit_data();
    void audit();

private:
    using Opener = std::function<bool(TestScreenAudit &)>;
    // One row of the table: the name used for selection, logs and pictures, and the function that
    // brings the screen up. The function returns false when it could not, which fails the row
    // before any look check runs. It gets the test object as an argument because screens() is
    // static.
    struct Screen {
        QString name;
        Opener open;
    };
    static QList<Screen> screens();

    // The window as the program builds it: the root component over a root navigator with an
    // empty first page (so every page pushed has one to go back to).
    void _buildWindow(int width);
    // Needs the navigator made by _buildWindow(), so it cannot be used once _startGate() has
    // cleared _root.
    bool _push(Page *page);
    // Lets requests, animations and layout come to rest.
    void _settle(int maxMs = 4000);
    void _startGate(const QByteArray &config);
    HomeScreen *_openHome(int section);
    // What is shown on top: the panel of the topmost dialog or sheet, else the window.
    QWidget *_topmost() const;

    // Declared in this order so that, should the object be destroyed with them set, the window
    // goes first, then the server, then the stores, the same order as in cleanup().
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<ScriptableServer> _server;
    std::unique_ptr<QWidget> _window;
    // Owned by _window as its child; cleared in cleanup() because it dangles once the window is
    // gone.
    MyApp *_app = nullptr;
    // Null before _buildWindow(), after cleanup(), and once a startup gate has taken its place as
    // the app's home.
    Navigator *_root = nullptr;
    // Directory for the pictures; empty means none are written.
    QString _screenshots;
};

void TestScreenAudit::initTestCase() {
    QApplication::setCursorFlashTime(0); // a steady caret, so grabs are comparable
    // An unset variable reads as empty, so pictures are opt-in. mkpath also succeeds for a
    // directory that already exists; if it fails, Qt Test runs none of the rows.
    _screenshots = qEnvironmentVariable("KELVORA_SCREENSHOTS");
    if (!_screenshots.isEmpty())
        QVERIFY(QDir().mkpath(_screenshots));
}

void TestScreenAudit::cleanupTestCase() {}

// Runs before every row, so no row sees the session, configuration or notifications left by the
// one before. The server has to be started before its base URL is read, and the configuration is
// reset before the values for this row are put in.
void TestScreenAudit::init() {
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    // Requests for a path without a reply of its own get a successful answer with no data, instead
    // of an error that would change what the screen shows.
    _server->setDefaultResponse({200, R"({"isSuccess":true,"data":null})"});
    AuditData::serveAll(*_server);
    RemoteAppConfig::instance().resetForTesting();
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    RemoteAppConfig::instance().supportMobileNumber = QStringLiteral("02112345678");
    AuthSessionService::instance().reset();
    NotificationState::instance().resetForTesting();
    // Stores a signed-in user, so screens open as they would within a session. The sign-in rows
    // clear this record again before they make their screen.
    UserInfoModel user;
    user.token = liveToken();
    user.firstName = AuditData::longFirstName;
    user.lastName = AuditData::longLastName;
    user.phoneNumber = QStringLiteral("09121234567");
    awaitTask(UserStorageService().saveUser(user));
}

// The window goes first, and posted deletions are carried out next, while the server and the
// stores still exist for objects that use them as they are destroyed. sendPostedEvents is told to
// deliver DeferredDelete because deleteLater() objects would otherwise wait for an event loop.
void TestScreenAudit::cleanup() {
    _window.reset();
    _app = nullptr;
    _root = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _server.reset();
    _stores.reset();
}

void TestScreenAudit::_buildWindow(int width) {
    _window = std::make_unique<QWidget>();
    _window->setObjectName(QStringLiteral("audit-window"));
    _window->resize(width, windowHeight);
    auto *layout = new QVBoxLayout(_window.get());
    // Without margins the app gets the full width of the row; default margins would make a 600
    // pixel row narrower than it claims.
    layout->setContentsMargins(0, 0, 0, 0);
    _app = new MyApp(_window.get());
    layout->addWidget(_app);
    _root = new Navigator;
    _app->setHome(_root);
    _root->push(new Page);
    _window->show();
    // Helpers judge by isVisible() and the picture needs a finished layout, so the window has to
    // be on show before a page is pushed.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

bool TestScreenAudit::_push(Page *page) {
    // The page may be deleted while the event loop runs in _settle(). QPointer turns null in that
    // case, so the result is false and not a read of freed memory.
    QPointer<Page> shown(page);
    start(_root->push(page));
    _settle();
    return shown && shown->isVisible();
}

// Polls every 40 ms until spinners have stopped, the theme fade is gone and the request count has
// stood still for seven turns running. Anything that stirs starts the count again. At maxMs it
// returns without reporting a failure, so callers check the outcome themselves. Needs both _window
// and _server.
void TestScreenAudit::_settle(int maxMs) {
    QElapsedTimer timer;
    timer.start();
    // No request count equals -1, so the first turn is never quiet. The shortest stay is therefore
    // eight turns of 40 ms, or 320 ms, which outlasts a 300 ms transition begun just before the
    // call.
    int lastCount = -1;
    int quietTurns = 0;
    while (timer.elapsed() < maxMs) {
        QTest::qWait(40);
        bool spinning = false;
        for (const ProgressSpinner *spinner : _window->findChildren<ProgressSpinner *>())
            spinning = spinning || (spinner->isVisible() && spinner->isSpinning());
        bool fading = false;
        for (const QWidget *fade : _window->findChildren<QWidget *>(QStringLiteral("theme-fade")))
            fading = fading || fade->isVisible();
        const int count = _server->requestCount();
        if (!spinning && !fading && count == lastCount) {
            // Page and overlay transitions take 300 ms at most.
            if (++quietTurns >= 7)
                return;
        } else {
            quietTurns = 0;
        }
        lastCount = count;
    }
}

// Replaces the navigator with a startup gate that reads its configuration from this server, and
// returns once the gate has shown its outcome or the wait has run out. The URLs must be in the
// environment before the gate is made.
void TestScreenAudit::_startGate(const QByteArray &config) {
    // Both configuration sources are this server; "fail" leaves them unanswered (503).
    const QByteArray body = config;
    // The handler runs later, when the gate asks, so it holds its own copy of the body instead of
    // a reference to the argument.
    for (const QString &path : {QStringLiteral("/config.json"), QStringLiteral("/config2.json")})
        _server->on(path, [this, body](const RecordedRequest &) {
            if (body == "fail")
                return ScriptedResponse{503, {}};
            Json document = Json::parse(body.toStdString());
            // Adds the fields that the rows have in common, so an opener passes only what matters
            // to it: {"isUnderConstruction":true} is sent with the server's own address and the
            // support number added.
            document["baseUrlProduction"] = _server->baseUrl().toStdString();
            document["supportMobileNumber"] = "02112345678";
            return ScriptedResponse{200, QByteArray::fromStdString(document.dump())};
        });
    qputenv("KELVORA_REMOTE_CONFIG_URL", _server->url("/config.json").toString().toUtf8());
    qputenv("KELVORA_REMOTE_CONFIG_URL2", _server->url("/config2.json").toString().toUtf8());
    RemoteAppConfig::instance().resetForTesting();
    // The installed version is fixed at 1.4.3, build 24, so the outcome depends only on the
    // configuration and not on the program's real version.
    auto *gate = new StartupGate(VersionCheckService([]() -> QCoro::Task<InstalledPackageInfo> {
        co_return InstalledPackageInfo{QStringLiteral("1.4.3"), QStringLiteral("24")};
    }));
    _app->setHome(gate);
    _root = nullptr;
    QSignalSpy shown(gate, &StartupGate::outcomeShown);
    // The gate may have finished before the spy was attached; waiting then would use up the whole
    // 10 seconds for a signal already sent.
    if (gate->isRunning())
        shown.wait(10000);
    // Overwritten so that later rows do not find the address of a server that cleanup() is about
    // to destroy.
    qputenv("KELVORA_REMOTE_CONFIG_URL", "");
    qputenv("KELVORA_REMOTE_CONFIG_URL2", "");
    _settle();
}

// Settles twice: the shell has to be in place before a section is chosen, and the section then
// loads its own content. The navigator takes the screen; callers use the pointer only to find
// buttons in it.
HomeScreen *TestScreenAudit::_openHome(int section) {
    auto *home = new HomeScreen;
    start(_root->push(home));
    _settle();
    home->showTab(section);
    _settle();
    return home;
}

QWidget *TestScreenAudit::_topmost() const {
    OverlayLayer *top = nullptr;
    // A layer that is closing can still be visible, so it is passed over in favour of what will
    // remain.
    for (OverlayLayer *layer : _window->findChildren<OverlayLayer *>())
        if (layer->isVisible() && !layer->isClosing())
            top = layer; // later layers are stacked above earlier ones
    return top ? static_cast<QWidget *>(top->panel()) : _window.get();
}

// Makes the table anew on each call; audit_data() uses the names and audit() the functions. The
// functions run after this one has returned, so they capture click by value. Names must be unique,
// as rows and screenshots are told apart by them.
QList<TestScreenAudit::Screen> TestScreenAudit::screens() {
    // Presses a button found by object name. A missing or hidden button gives false, so the opener
    // reports that the screen did not open instead of the audit judging the screen before it.
    auto click = [](QWidget *root, const char *name) {
        auto *button = root->findChild<QAbstractButton *>(QLatin1String(name));
        if (!button || !button->isVisible())
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    };
    return {
        {"sign-in-phone",
         [](TestScreenAudit &t) {
             awaitTask(UserStorageService().clearUser()); // a stored session skips sign-in
             return t._push(new LoginScreen);
         }},
        {"sign-in-code",
         [click](TestScreenAudit &t) {
             awaitTask(UserStorageService().clearUser());
             auto *login = new LoginScreen;
             if (!t._push(login))
                 return false;
             auto *phone = login->findChild<QWidget *>(QStringLiteral("login-phone-field"));
             if (!phone)
                 return false;
             phone->setFocus();
             // The keys go to whichever widget holds the focus after setFocus(), as a field may
             // pass it on to an editor inside it. The digits are ASCII, so keyClicks is enough
             // here.
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("09121234567"));
             if (!click(login, "login-send-button"))
                 return false;
             t._settle();
             // The code step belongs to the same screen, so the screen's own state tells whether
             // it was reached, not the page on show.
             return login->otpSent();
         }},
        {"complete-profile",
         [](TestScreenAudit &t) {
             return t._push(new CompleteProfileScreen);
         }},
        {"shell-dashboard",
         [](TestScreenAudit &t) {
             return t._openHome(HomeScreen::dashboard);
         }},
        {"shell-cases",
         [](TestScreenAudit &t) {
             return t._openHome(HomeScreen::cases);
         }},
        {"shell-agenda",
         [](TestScreenAudit &t) {
             return t._openHome(HomeScreen::agenda);
         }},
        {"shell-law-library",
         [](TestScreenAudit &t) {
             return t._openHome(HomeScreen::legalSearch);
         }},
        {"shell-topic-search",
         [click](TestScreenAudit &t) {
             HomeScreen *home = t._openHome(HomeScreen::legalSearch);
             if (!home || !click(home, "legal-search-tab-1"))
                 return false;
             t._settle();
             return true;
         }},
        {"command-palette",
         [](TestScreenAudit &t) {
             // From the header's search icon, with a query that finds a case and an action.
             HomeScreen *home = t._openHome(HomeScreen::cases);
             if (!home)
                 return false;
             // Every section's header has one; the shown section's is the one to press.
             QAbstractButton *icon = nullptr;
             for (auto *button : home->findChildren<QAbstractButton *>("header-search"))
                 if (button->isVisible())
                     icon = button;
             if (!icon)
                 return false;
             QTest::mouseClick(icon, Qt::LeftButton);
             t._settle();
             typeText(QStringLiteral("اجاره"));
             t._settle(1000);
             // With no dialog or sheet open _topmost() gives the window itself, so a different
             // widget means that one is up. The other dialog rows rely on the same comparison.
             return t._topmost() != t._window.get();
         }},
        {"shell-profile",
         [](TestScreenAudit &t) {
             return t._openHome(HomeScreen::profile);
         }},
        {"edit-profile-dialog",
         [click](TestScreenAudit &t) {
             HomeScreen *home = t._openHome(HomeScreen::profile);
             if (!home || !click(home, "profile-edit"))
                 return false;
             t._settle();
             return t._topmost() != t._window.get();
         }},
        {"session-reminders-sheet",
         [click](TestScreenAudit &t) {
             HomeScreen *home = t._openHome(HomeScreen::profile);
             if (!home || !click(home, "profile-session-reminders"))
                 return false;
             t._settle();
             return t._topmost() != t._window.get();
         }},
        {"logout-confirmation",
         [click](TestScreenAudit &t) {
             HomeScreen *home = t._openHome(HomeScreen::profile);
             if (!home || !click(home, "profile-logout"))
                 return false;
             t._settle();
             return t._topmost() != t._window.get();
         }},
        {"case-detail-overview",
         [](TestScreenAudit &t) {
             return t._push(new ProjectDetailTimelineScreen(auditCase()));
         }},
        {"case-detail-timeline",
         [](TestScreenAudit &t) {
             auto *screen = new ProjectDetailTimelineScreen(auditCase());
             if (!t._push(screen))
                 return false;
             // Only a visible switcher is pressed, since a click on a hidden one would not show
             // the timeline.
             for (CaseActivitySwitcher *switcher : screen->findChildren<CaseActivitySwitcher *>())
                 if (switcher->isVisible())
                     QTest::mouseClick(switcher->timelineTab(), Qt::LeftButton);
             t._settle();
             return true;
         }},
        {"create-case",
         [](TestScreenAudit &t) {
             auto *screen = new CreateCaseScreen;
             if (!t._push(screen))
                 return false;
             // A title and a description typed, as the user would.
             QList<QWidget *> fields;
             // Only visible fields are collected, so hidden ones cannot take the first two places,
             // which are filled as title and description.
             for (QWidget *field : screen->findChildren<CustomTextField *>())
                 if (field->isVisible())
                     fields << field;
             if (fields.size() >= 2) {
                 fields[0]->setFocus();
                 typeText(QStringLiteral("مطالبه وجه چک"));
                 fields[1]->setFocus();
                 typeText(QStringLiteral("سه فقره چک برگشتی"));
                 // Takes the focus off the description, so the form is pictured with neither field
                 // being edited.
                 t._window->setFocus();
             }
             t._settle(1500);
             return true;
         }},
        {"edit-case",
         [](TestScreenAudit &t) {
             return t._push(new EditProjectScreen(auditCase(), [](const ProjectModel &) {}));
         }},
        {"note-editor",
         [](TestScreenAudit &t) {
             auto *screen = new ProjectDetailTimelineScreen(auditCase());
             if (!t._push(screen))
                 return false;
             NoteModel note;
             note.id = 11;
             note.caseId = 7;
             note.entryTypeId = 3;
             note.title = QStringLiteral("یادداشت جلسه نخست");
             note.content = QStringLiteral(
                 "موجر از تحویل ملک خودداری می‌کند و مستأجر "
                 "خواستار "
                 "فسخ قرارداد است.");
             note.createdAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
             start(EditNoteSheet::show(screen, note));
             t._settle();
             return t._topmost() != t._window.get();
         }},
        {"ask-question",
         [](TestScreenAudit &t) {
             return t._push(new CreateQuestionScreen(
                 {QStringLiteral("7"), AuditData::longCaseTitle, false, QString()}));
         }},
        {"brief-request",
         [](TestScreenAudit &t) {
             // Opens the same screen as ask-question, but with the third value true and a text in
             // the fourth.
             return t._push(new CreateQuestionScreen(
                 {QStringLiteral("7"), AuditData::longCaseTitle, true,
                  QStringLiteral("لایحه‌ای درباره فسخ قرارداد اجاره "
                                 "بنویسید")}));
         }},
        {"answer-view",
         [](TestScreenAudit &t) {
             return t._push(new QuestionDetailScreen(auditQuestion(false)));
         }},
        {"brief-view",
         [](TestScreenAudit &t) {
             return t._push(new QuestionDetailScreen(auditQuestion(true)));
         }},
        {"case-files",
         [](TestScreenAudit &t) {
             return t._push(new CaseFilesScreen(7, AuditData::longCaseTitle));
         }},
        {"document-preview",
         [](TestScreenAudit &t) {
             // Static, so the directory lasts until the program ends and the twelve-page file is
             // written once and reused by later rows of this screen.
             static QTemporaryDir dir;
             const QString path = dir.filePath(QStringLiteral("brief.pdf"));
             if (!QFile::exists(path) && !SampleDocuments::writePdf(path, 12))
                 return false;
             return t._push(new DocumentPreviewScreen(path, AuditData::longCaseTitle));
         }},
        {"document-preview-picture",
         [](TestScreenAudit &t) {
             static QTemporaryDir dir;
             const QString path = dir.filePath(QStringLiteral("receipt.jpg"));
             if (!QFile::exists(path) &&
                 !SampleDocuments::write(
                     path,
                     SampleDocuments::image(QSize(1200, 1600), QColor(0x8a, 0x6d, 0x3b), "jpeg")))
                 return false;
             return t._push(new DocumentPreviewScreen(path, AuditData::longCaseTitle));
         }},
        {"document-preview-damaged",
         [](TestScreenAudit &t) {
             static QTemporaryDir dir;
             const QString path = dir.filePath(QStringLiteral("scan.pdf"));
             // Begins like a PDF but has no body, so the preview has to show how it deals with a
             // file it cannot read.
             if (!SampleDocuments::write(path, "%PDF-1.4 cut off"))
                 return false;
             return t._push(new DocumentPreviewScreen(path, AuditData::longCaseTitle));
         }},
        {"file-title-dialog",
         [](TestScreenAudit &t) {
             auto *screen = new CaseFilesScreen(7, AuditData::longCaseTitle);
             if (!t._push(screen))
                 return false;
             start(CaseFileDialogs::askFileTitle(screen));
             t._settle();
             return t._topmost() != t._window.get();
         }},
        {"article-detail",
         [](TestScreenAudit &t) {
             return t._push(
                 new LawLibraryDetailScreen(5, std::make_shared<LawLibraryApiService>()));
         }},
        {"article-picker",
         [](TestScreenAudit &t) {
             auto *screen = new LawLibraryDetailScreen(5, std::make_shared<LawLibraryApiService>());
             if (!t._push(screen))
                 return false;
             QList<LibraryArticle> articles;
             // Twelve articles, 488 to 499, each with its number as its id. QString::number writes
             // Latin digits, so the numbers reach the picker unconverted.
             for (int number = 488; number < 500; ++number) {
                 LibraryArticle article;
                 article.id = number;
                 article.lawId = 1;
                 article.lawTitle = QStringLiteral("قانون مدنی");
                 article.number = QString::number(number);
                 article.title = QStringLiteral("تکالیف مستأجر و موجر در اجاره اماکن");
                 articles << article;
             }
             start(pickLibraryArticle(screen, articles));
             t._settle();
             return t._topmost() != t._window.get();
         }},
        {"law-picker",
         [](TestScreenAudit &t) {
             // An empty page is enough, as the picker only needs something to open over.
             auto *page = new Page;
             if (!t._push(page))
                 return false;
             // The rows differ in shape: a short title with a second line, a long title without
             // one, and a long title with one.
             QList<LawLibraryPickerFilter::Row> rows{
                 {QStringLiteral("قانون مدنی"), QStringLiteral("مصوب ۱۳۰۷")},
                 {QStringLiteral("قانون روابط موجر و مستأجر مصوب سال هزار و سیصد و هفتاد و شش"),
                  QString()},
                 {QStringLiteral(
                      "قانون آیین دادرسی دادگاه‌های عمومی و "
                      "انقلاب "
                      "در "
                      "امور "
                      "مدنی"),
                  QStringLiteral("مصوب ۱۳۷۹")}};
             start(showLawLibraryPickerRows(page, QStringLiteral("جستجوی قانون"), rows,
                                            QStringLiteral("انتخاب قانون")));
             t._settle();
             return t._topmost() != t._window.get();
         }},
        {"notifications",
         [](TestScreenAudit &t) {
             return t._push(new NotificationsScreen);
         }},
        {"faq",
         [](TestScreenAudit &t) {
             return t._push(new FaqScreen);
         }},
        {"startup-configuration-error",
         [](TestScreenAudit &t) {
             t._startGate("fail");
             // Looked up from the app's home, because the gate now stands where the navigator was.
             return t._app->home()->findChild<QWidget *>("remote-config-error-screen") != nullptr;
         }},
        {"startup-maintenance",
         [](TestScreenAudit &t) {
             t._startGate(R"({"isUnderConstruction":true})");
             return t._app->home()->findChild<QWidget *>("under-construction-screen") != nullptr;
         }},
        {"startup-update-required",
         [](TestScreenAudit &t) {
             // The installed version given to the gate is 1.4.3, which is below 1.5.0, so the gate
             // has to ask for an update.
             t._startGate(R"({"minVersion":"1.5.0"})");
             return t._app->home()->findChild<QWidget *>("update-required-screen") != nullptr;
         }},
    };
}

void TestScreenAudit::audit_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("width");
    // Subsets for parallel runs and for looking at one screen: KELVORA_AUDIT_SCREENS (names
    // separated by commas) and KELVORA_AUDIT_MODE (light, dark or switched).
    const QString only = qEnvironmentVariable("KELVORA_AUDIT_SCREENS");
    // Splitting an empty string would give a list with one empty name, which would match no
    // screen; an empty list means all. Names are compared whole and untrimmed, so a space after a
    // comma makes a name miss.
    const QStringList selected = only.isEmpty() ? QStringList() : only.split(QLatin1Char(','));
    const QString onlyMode = qEnvironmentVariable("KELVORA_AUDIT_MODE");
    for (const Screen &screen : screens()) {
        if (!selected.isEmpty() && !selected.contains(screen.name))
            continue;
        // Three modes by three widths make nine rows for each selected screen when no mode is
        // asked for.
        for (Mode mode : {Mode::light, Mode::dark, Mode::switched}) {
            if (!onlyMode.isEmpty() && onlyMode != QLatin1String(modeName(mode)))
                continue;
            for (int width : widths)
                QTest::addRow("%s %s %d", qPrintable(screen.name), modeName(mode), width)
                    << screen.name << mode << width;
        }
    }
}

void TestScreenAudit::audit() {
    QFETCH(QString, screen);
    QFETCH(Mode, mode);
    QFETCH(int, width);

    // Set before the window is built, so the app starts in the theme and does not fade into it.
    // Switched counts as light here.
    awaitTask(AppThemeService::instance().setThemeMode(mode == Mode::dark ? ThemeMode::dark
                                                                          : ThemeMode::light));
    _buildWindow(width);
    QVERIFY(_app->isDarkApplied() == (mode == Mode::dark));
    // A toast raised while the screen opens stays for a minute, so it cannot vanish between the
    // picture and the checks.
    ToastHost::of(_window.get())->setDuration(60000);
    Opener open;
    for (const Screen &candidate : screens())
        if (candidate.name == screen)
            open = candidate.open;
    // An std::function that was never assigned is false, so a row whose name is not in the table
    // stops here instead of throwing when called.
    QVERIFY(open);
    QVERIFY2(open(*this), "the screen did not open");
    if (mode == Mode::switched) {
        // The screen is already open, so its widgets have to restyle themselves. _settle() then
        // waits for the fade to end, or the picture would mix both themes.
        awaitTask(AppThemeService::instance().setThemeMode(ThemeMode::dark));
        _settle();
        QVERIFY(_app->isDarkApplied());
    }

    // Taken after the last settling, and used both for the saved file and for the checks, so a
    // saved picture shows what was judged.
    const QImage image = _window->grab().toImage();
    if (!_screenshots.isEmpty())
        image.save(QStringLiteral("%1/%2-%3-%4.png")
                       .arg(_screenshots, screen, QLatin1String(modeName(mode)))
                       .arg(width));

    QWidget *top = _topmost();
    const Findings findings = LookChecks::run(_window.get(), top, image);
    // Everything found goes to the log first: a failed check ends the row.
    for (Check check : allChecks())
        for (const QString &finding : findings.of(check))
            qInfo().noquote() << QStringLiteral("finding: %1 %2 %3 | %4 | %5")
                                     .arg(screen, QLatin1String(modeName(mode)))
                                     .arg(width)
                                     .arg(checkName(check), finding);
    for (Check check : allChecks()) {
        const QStringList &found = findings.of(check);
        if (const ExpectedFailure *expected = expectedFailure(screen, check, mode, width))
            QEXPECT_FAIL("", expected->fault, Continue);
        QVERIFY2(found.isEmpty(),
                 qPrintable(QStringLiteral("%1: %2").arg(checkName(check), found.join("; "))));
    }
}

KELVORA_WIDGET_TEST_MAIN(TestScreenAudit)
#include "tst_screen_audit.moc"
