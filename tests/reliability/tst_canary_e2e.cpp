// A whole signed-in run with diagnostics on, using a bearer token that carries a unique marker:
// afterwards neither the marker nor any part of the token is in the log, the preference file,
// the data folder or the downloads, and logging out empties the credential store.
#include "app_entry.h"
#include "features/remote/remote_app_config.h"
#include "models/picked_file.h"
#include "models/project_model.h"
#include "models/question_model.h"
#include "platform/memory_secret_store.h"
#include "screens/auth/complete_profile_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/home/home_screen.h"
#include "screens/profile/profile_tab.h"
#include "screens/projects/case_files_screen.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/question_detail_screen.h"
#include "services/StorageServices/file_storage_service.h"
#include "services/StorageServices/preference_store.h"
#include "services/api/case_api_service.h"
#include "services/api/law_library_api_service.h"
#include "services/api/legal_api_service.h"
#include "services/api/legal_search_api_service.h"
#include "services/api/notification_api_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/devserver_process.h"
#include "support/log_capture.h"
#include "support/program_look.h"
#include "widgets/general/navigator.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <memory>

using namespace kelvora;

namespace {

// The number must be new to the reference server, since the run expects to be sent on to profile
// completion.
const QString phone = QStringLiteral("09354440011");
// The entry of the credential store from which the run reads the token after signing in.
const QString tokenKey = QStringLiteral("user_data.token");

// Base64url of the JSON payload, as a JWT carries it.
QByteArray payloadOf(const QString &token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    // Header, claims and signature are joined by dots. Anything else gives an empty result, in
    // which the marker is then not found.
    if (parts.size() != 3)
        return {};
    return QByteArray::fromBase64(parts[1].toLatin1(),
                                  QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

// One slot carries the whole run because each stage needs what the one before left behind: signing
// in sets _token, the main flows set _downloadedPath, and the final search uses both. Around it,
// initTestCase() moves preferences, data folder and secrets to places owned by the test, and
// cleanupTestCase() puts the earlier preference file and secret store back.
class TestCanaryEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void wholeRunLeavesNoCopyOfTheToken();

private:
    // Polls until a visible widget of this type is in the window and returns it, or nullptr when
    // the time is up, so callers have to check the result.
    template <typename Widget> Widget *_waitFor(int timeoutMs = 15000);
    void _signInThroughTheScreens();
    void _useTheMainFlows();
    // Returns the names of the token's pieces found in the bytes; an empty list means none was
    // found.
    QStringList _copiesIn(const QByteArray &haystack) const;

    QString _marker;
    // Empty until _signInThroughTheScreens() has read it from the credential store.
    QString _token;
    QTemporaryDir _dataDir;
    // Holds the file to upload, apart from _dataDir, so that the original is not among the files
    // searched at the end.
    QTemporaryDir _scratch;
    QString _previousPreferences;
    // SecretStore is given a pointer to this member, so the previous store has to be back in place
    // before this object goes away.
    MemorySecretStore _secrets;
    SecretStore *_previousSecrets = nullptr;
    std::unique_ptr<LogCapture> _log;
    DevServerProcess _server;
    std::unique_ptr<QWidget> _window;
    QString _downloadedPath;
};

void TestCanaryEndToEnd::initTestCase() {
    if (DevServerProcess::binaryPath().isEmpty())
        QSKIP("The reference server was not built (KELVORA_DEVSERVER is not set)");
    // Id128 writes the UUID as 32 hex digits without braces or dashes, so the marker passes
    // through JSON and log text unchanged. Being new for each run, it cannot match something an
    // earlier run left.
    _marker = QStringLiteral("kvcanary") + QUuid::createUuid().toString(QUuid::Id128);
    // The server reads the claim when it starts; the client never sees this variable.
    qputenv("KELVORA_TOKEN_EXTRA_CLAIM", ("canary=" + _marker).toUtf8());
    // The result is kept and checked after the variable is unset, because a failing QVERIFY2
    // returns at once and would leave it set.
    const bool started = _server.start();
    qunsetenv("KELVORA_TOKEN_EXTRA_CLAIM");
    QVERIFY2(started, qPrintable(_server.error()));

    qputenv("KELVORA_DIAGNOSTICS", "1");
    qputenv("KELVORA_DATA_DIR", _dataDir.path().toUtf8());
    // Noted before the switch, so that cleanupTestCase() can go back to it.
    _previousPreferences = PreferenceStore::instance().filePath();
    PreferenceStore::instance().useFile(_dataDir.filePath(QStringLiteral("preferences.ini")));
    _previousSecrets = SecretStore::setInstance(&_secrets);
    // Both variables get the same address, so whichever of them is read leads to the reference
    // server.
    const QByteArray config = _server.configUrl().toString().toUtf8();
    qputenv("KELVORA_REMOTE_CONFIG_URL", config);
    qputenv("KELVORA_REMOTE_CONFIG_URL2", config);
    // Comes after the stores have been exchanged, so that the run does not begin with a session
    // from before.
    AuthSessionService::instance().reset();
    // Capturing starts before the first screen is built, so that the start-up and the sign-in are
    // covered as well.
    _log = std::make_unique<LogCapture>();
}

void TestCanaryEndToEnd::cleanupTestCase() {
    _window.reset();
    // Flows awaiting the closed pages resume now; left in the queue they would never end.
    QCoreApplication::sendPostedEvents();
    // Objects given to deleteLater() are not reliably deleted by the plain call above when no
    // event loop is running; asking for this event type deletes them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _log.reset();
    // initTestCase() may have stopped before it exchanged the stores; in that case there is
    // nothing to put back.
    if (_previousSecrets)
        SecretStore::setInstance(_previousSecrets);
    if (!_previousPreferences.isEmpty())
        PreferenceStore::instance().useFile(_previousPreferences);
    qunsetenv("KELVORA_DATA_DIR");
    _server.stop();
}

template <typename Widget> Widget *TestCanaryEndToEnd::_waitFor(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // A page can be in the tree while another one covers it, so finding the widget is not
        // enough and it must be visible too.
        for (Widget *widget : _window->findChildren<Widget *>())
            if (widget->isVisible())
                return widget;
        // qWait() runs the event loop, which network answers and page changes need; a plain sleep
        // would hold up the very thing awaited.
        QTest::qWait(20);
    }
    return nullptr;
}

void TestCanaryEndToEnd::_signInThroughTheScreens() {
    RemoteAppConfig::instance().resetForTesting();
    _window = std::make_unique<QWidget>();
    _window->resize(1000, 720);
    // Starts from the program's own entry point, so the sign-in screen comes up as it does for a
    // user.
    AppEntry::main(_window.get(), {});
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    LoginScreen *login = _waitFor<LoginScreen>();
    QVERIFY2(login, "the start-up gate did not show the sign-in screen");
    requireChild<QLineEdit>(login, QStringLiteral("login-phone-field"))->setText(phone);
    QTest::mouseClick(requireChild<QAbstractButton>(login, QStringLiteral("login-send-button")),
                      Qt::LeftButton);
    const QString code = _server.waitForOtp(phone, 10000);
    QVERIFY2(!code.isEmpty(), qPrintable(_server.output()));
    // The server can have issued the code before the login screen has handled the answer, so the
    // code is not typed until the screen itself says it was sent.
    QTRY_VERIFY_WITH_TIMEOUT(login->otpSent(), 10000);
    // No button is pressed after this: entering the last digit has to sign the user in.
    QTest::keyClicks(requireChild<QLineEdit>(login, QStringLiteral("login-otp-field")), code);
    CompleteProfileScreen *completion = _waitFor<CompleteProfileScreen>();
    QVERIFY2(completion, "a new user was not sent to profile completion");
    // Waits for the profile's answer first, so that it cannot arrive on top of the names entered
    // below.
    QTRY_VERIFY_WITH_TIMEOUT(!completion->isLoadingProfile(), 10000);
    requireChild<QLineEdit>(completion, QStringLiteral("complete-profile-first-name"))
        ->setText(QStringLiteral("سارا"));
    requireChild<QLineEdit>(completion, QStringLiteral("complete-profile-last-name"))
        ->setText(QStringLiteral("کریمی"));
    QTest::mouseClick(
        requireChild<QAbstractButton>(completion, QStringLiteral("complete-profile-save")),
        Qt::LeftButton);
    QVERIFY2(_waitFor<HomeScreen>(), "saving the names did not open the shell");

    const std::optional<QString> token = _secrets.value(tokenKey);
    QVERIFY2(token && !token->isEmpty(), "the token is not in the credential store");
    // Kept in a member because logging out empties the store, and the search for copies comes
    // after that.
    _token = *token;
    // The marker really travels inside the token the client holds.
    QVERIFY(payloadOf(_token).contains(_marker.toUtf8()));
}

// Needs the session made by _signInThroughTheScreens(). It calls the services directly for
// writing, searching and file transfer, then opens the case's screens, so that many kinds of
// signed-in request have run before the log is searched.
void TestCanaryEndToEnd::_useTheMainFlows() {
    CaseApiService cases;
    const QString title = QStringLiteral("پرونده نشانه");
    const CreateCaseResult created = awaitTask(cases.createProjectV2(title, QStringLiteral("شرح")));
    const qint64 caseId = created.id;
    // The note, the question, the brief and the upload below all belong to this case, so without a
    // valid id there is no point in going on.
    QVERIFY(caseId > 0);
    awaitTask(cases.createNote(caseId, QStringLiteral("یادداشت نخست پرونده"), 3));
    LegalApiService legal;
    const LegalQuestionAnswerResult answer = awaitTask(legal.createQuestionAndAnswerForCase(
        caseId, QStringLiteral("آیا مستأجر می‌تواند پیش از "
                               "پایان مدت قرارداد را فسخ "
                               "کند؟")));
    awaitTask(legal.createBriefForCase(
        caseId,
        QStringLiteral(
            "لایحه‌ای درباره فسخ قرارداد اجاره به سبب عیب "
            "ملک "
            "و "
            "مطالبه "
            "خسارت از موجر با ذکر مواد قانونی مرتبط بنویسید")));
    awaitTask(LegalSearchApiService().search(
        QStringLiteral("فسخ قرارداد اجاره به علت عیب در ملک مورد اجاره")));
    awaitTask(LawLibraryApiService().textSearch(QStringLiteral("اجاره")));
    NotificationApiService notifications;
    QList<qint64> ids;
    for (const NotificationModel &item : awaitTask(notifications.getNotifications(1)))
        ids.append(item.id);
    // With an empty list, marking as seen would be called with nothing to mark.
    QVERIFY(!ids.isEmpty());
    awaitTask(notifications.markAsSeen(ids));

    // A file up and down again: the download lands in the program's data folder.
    const QString source = _scratch.filePath(QStringLiteral("قرارداد.pdf"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 canary test document\n");
    // Closed before the upload, so that the content has been written out when the file is read
    // through its path.
    file.close();
    FileStorageService files;
    const FileRecordModel record = awaitTask(
        files._uploadCloud(caseId, QStringLiteral("قرارداد"), PickedFile::fromPath(source)));
    QVERIFY(!awaitTask(files.getCaseFiles(caseId)).isEmpty());
    _downloadedPath = awaitTask(files.downloadCloud(record));
    // The final search walks _dataDir alone, so a download stored elsewhere would not be examined.
    QVERIFY2(_downloadedPath.startsWith(_dataDir.path()), qPrintable(_downloadedPath));
    QVERIFY(QFile::exists(_downloadedPath));

    // The case's screens, which load through the same signed-in services.
    auto *home = _waitFor<HomeScreen>();
    QVERIFY(home);
    Navigator *navigator = Navigator::root(home);
    ProjectModel project;
    project.id = caseId;
    project.title = title;
    auto *detail = new ProjectDetailTimelineScreen(project);
    navigator->push(detail);
    QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading(), 10000);
    QVERIFY(!detail->loadError());
    // Filled from the answer received above, so that the screen shows a question the server knows.
    QuestionModel question;
    question.caseId = caseId;
    question.entryTypeId = 1;
    question.aiAnswerId = answer.answerId;
    question.question = answer.question;
    auto *answerView = new QuestionDetailScreen(question);
    navigator->push(answerView);
    QTRY_VERIFY_WITH_TIMEOUT(!answerView->isLoading(), 10000);
    QVERIFY(answerView->answer());
    auto *filesScreen = new CaseFilesScreen(caseId, title);
    navigator->push(filesScreen);
    QTRY_VERIFY_WITH_TIMEOUT(filesScreen->state() == CaseFilesScreen::State::loaded, 10000);
    // Goes back to the first page, because _waitFor() in the calling test finds the home screen
    // again just when it is visible.
    while (navigator->depth() > 1)
        QVERIFY(navigator->pop());
}

QStringList TestCanaryEndToEnd::_copiesIn(const QByteArray &haystack) const {
    const QStringList parts = _token.split(QLatin1Char('.'));
    QStringList found;
    // The token carries its claims in base64url, so the marker does not stand in it as plain text.
    // Searching for the marker finds decoded copies, the other needles find encoded ones, and the
    // separate parts also find a token that was split up.
    const QList<QPair<QString, QByteArray>> needles{
        {QStringLiteral("marker"), _marker.toUtf8()},
        {QStringLiteral("token"), _token.toUtf8()},
        {QStringLiteral("claims"), parts.value(1).toUtf8()},
        {QStringLiteral("signature"), parts.value(2).toUtf8()},
    };
    // A byte array counts as containing an empty one, so an empty needle would be reported for
    // whatever is searched.
    for (const auto &[name, needle] : needles)
        if (!needle.isEmpty() && haystack.contains(needle))
            found.append(name);
    return found;
}

void TestCanaryEndToEnd::wholeRunLeavesNoCopyOfTheToken() {
    _signInThroughTheScreens();
    // A failed check inside the helper returns from the helper alone, so the failure has to be
    // asked for here. Going on would mean searching with an empty token.
    if (QTest::currentTestFailed())
        return;
    _useTheMainFlows();
    if (QTest::currentTestFailed())
        return;

    auto *home = _waitFor<HomeScreen>();
    QVERIFY(home);
    home->showTab(HomeScreen::profile);
    auto *tab = qobject_cast<ProfileTab *>(home->section(HomeScreen::profile));
    QVERIFY(tab);
    // The tab is built when it is first asked for; its card, with the logout row, follows the
    // profile's answer.
    QTRY_COMPARE_WITH_TIMEOUT(tab->state(), ProfileTab::State::profile, 10000);
    auto *logout = tab->findChild<QAbstractButton *>(QStringLiteral("profile-logout"));
    QVERIFY(logout);
    QTest::mouseClick(logout, Qt::LeftButton);
    QAbstractButton *confirm = nullptr;
    // The macro evaluates the condition again on each try, so the assignment inside it leaves the
    // button in confirm once the dialog is there.
    QTRY_VERIFY_WITH_TIMEOUT(
        (confirm = _window->findChild<QAbstractButton *>(QStringLiteral("confirm-dialog-confirm"))),
        10000);
    QTest::mouseClick(confirm, Qt::LeftButton);
    QVERIFY2(_waitFor<LoginScreen>(), "logging out did not return to sign-in");
    // Retried because the sign-in screen may show before the last secret has been removed.
    QTRY_VERIFY2_WITH_TIMEOUT(_secrets.isEmpty(),
                              "logging out left a secret in the credential store", 10000);

    // The diagnostics really were on, so an empty search proves something.
    const QStringList lines = LogCapture::lines();
    _log.reset();
    QVERIFY2(lines.size() > 20, qPrintable(QString::number(lines.size())));
    QVERIFY(std::any_of(lines.begin(), lines.end(),
                        [](const QString &line) { return line.startsWith("API "); }));
    // Copies are counted and the total compared at the very end, so one run reports all the places
    // found instead of stopping at the first.
    int copies = 0;
    for (const QString &line : lines) {
        const QStringList found = _copiesIn(line.toUtf8());
        if (!found.isEmpty()) {
            ++copies;
            qWarning().noquote() << "copy in the log:" << found.join(',') << line.left(200);
        }
    }
    // Writes out preferences still held in memory; otherwise the file searched below could lack
    // the latest values.
    PreferenceStore::instance().sync();
    QStringList filesSeen;
    // Hidden files are left out unless asked for, and the download may lie in a subfolder, so both
    // flags are needed to reach the whole folder.
    QDirIterator it(_dataDir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be opened fails the test, because passing over it would leave its
        // content unsearched.
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        filesSeen.append(QDir(_dataDir.path()).relativeFilePath(path));
        const QStringList found = _copiesIn(file.readAll());
        if (!found.isEmpty()) {
            ++copies;
            qWarning().noquote() << "copy in" << path << ":" << found.join(',');
        }
    }
    // The preference file and the download were both searched.
    QVERIFY2(filesSeen.contains(QStringLiteral("preferences.ini")),
             qPrintable(filesSeen.join(',')));
    // The stored path is made relative in the same way as the entries of filesSeen, or the two
    // would not compare equal.
    QVERIFY2(filesSeen.contains(QDir(_dataDir.path()).relativeFilePath(_downloadedPath)),
             qPrintable(filesSeen.join(',')));
    qInfo().noquote() << QStringLiteral("canary: %1 log lines and %2 files searched, %3 copies")
                             .arg(lines.size())
                             .arg(filesSeen.size())
                             .arg(copies);
    QCOMPARE(copies, 0);
}

KELVORA_WIDGET_TEST_MAIN(TestCanaryEndToEnd)
#include "tst_canary_e2e.moc"
