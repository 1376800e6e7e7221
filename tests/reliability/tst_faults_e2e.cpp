// The main flows against the reference server in fault mode, one fresh server per seed: a share
// of the API requests is delayed, refused with 500 or 401, answered with HTML or cut off half
// way. Whatever the faults, nothing crashes, no step waits beyond its deadline, every failure
// the user meets is shown with a message, what the user typed stays in the form, a 401 leads
// back to sign-in exactly once, and retrying a failed save never creates a second record.
//
// KELVORA_FAULT_SEEDS=N runs N seeds (default 50), KELVORA_FAULT_RATE the share of faulted
// requests (default 0.25). KELVORA_FAULT_SHARD=K/M runs the K-th of M equal runs of those seeds,
// so that M processes share them side by side (the test command registers one entry each).
#include "app_entry.h"
#include "configs/theme_configs.h"
#include "features/remote/remote_app_config.h"
#include "models/picked_file.h"
#include "models/project_model.h"
#include "models/question_model.h"
#include "screens/auth/complete_profile_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/home/home_screen.h"
#include "screens/notifications/notifications_screen.h"
#include "screens/projects/case_files_screen.h"
#include "screens/projects/create_case_screen.h"
#include "screens/projects/create_question_screen.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/projects_screen.h"
#include "screens/projects/question_detail_screen.h"
#include "screens/projects/widgets/add_note_section.h"
#include "screens/projects/widgets/add_note_sheet.h"
#include "services/StorageServices/file_storage_service.h"
#include "services/api/case_api_service.h"
#include "services/api/law_library_api_service.h"
#include "services/api/legal_search_api_service.h"
#include "services/api/network_access.h"
#include "services/api/notification_api_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/case_actions.h"
#include "support/devserver_process.h"
#include "support/program_look.h"
#include "support/temp_stores.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/toast_host.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using namespace kelvora;

namespace {

constexpr int defaultDeadlineMs = 20000;
constexpr int aiDeadlineMs = 120000;
// How often the test itself retries a failed save, as a person would.
constexpr int saveAttempts = 3;
// The server's delay fault, short so that delays stay well inside every deadline.
constexpr int faultDelayMs = 150;

QtMessageHandler testLog = nullptr;

// The offscreen platform warns on every shown pop-up; past Qt Test's warning limit it would
// hide the figures this test prints.
void withoutPlatformNoise(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (!text.contains(QLatin1String("propagateSizeHints")))
        testLog(type, context, text);
}

// Some visible label of `root` has text (an error view that says what went wrong).
bool showsSomeText(QWidget *root) {
    if (!root)
        return false;
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisible() && !label->text().trimmed().isEmpty())
            return true;
    return false;
}

// The seeds 1..`seeds` a run takes: all of them without `shard`, else the K-th of M runs of
// nearly equal length ("K/M"); none when `shard` is not of that form.
std::optional<std::pair<int, int>> shardRange(int seeds, const QString &shard) {
    if (shard.isEmpty())
        return std::pair{1, seeds};
    const QStringList parts = shard.split(QLatin1Char('/'));
    bool indexOk = false;
    bool countOk = false;
    const int index = parts.value(0).toInt(&indexOk);
    const int count = parts.size() == 2 ? parts.value(1).toInt(&countOk) : 0;
    if (!indexOk || !countOk || count < 1 || index < 1 || index > count)
        return std::nullopt;
    return std::pair{(index - 1) * seeds / count + 1, index * seeds / count};
}

} // namespace

class TestFaultsEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void mainFlowsSurviveFaults();

private:
    struct SeedReport {
        int steps = 0;
        int failuresShown = 0;
        int expiries = 0;
        int signInAttempts = 0;
    };

    void _runSeed(int seed);
    // From the start-up gate through the sign-in screens to the shell, retrying each failed
    // stage as a person would.
    void _signInThroughScreens();
    template <typename Widget> Widget *_visible() const;
    void _openShell();
    // Runs one step, measures its wall time against `deadlineMs` and, when a 401 ended the
    // session during it, checks the single return to sign-in and signs in again.
    void _step(const QString &name, int deadlineMs, const std::function<void()> &drive);
    void _afterExpiry();
    // A service call: its result, or none after a failure that carries a text to show.
    template <typename T> std::optional<T> _call(const QString &name, QCoro::Task<T> task);
    bool _callVoid(const QString &name, QCoro::Task<> task);
    void _checkError(const QString &name, std::exception_ptr error);
    // A read repeated until it gets through (for checks after the run, not part of it).
    template <typename T> std::optional<T> _readUntilAnswered(std::function<QCoro::Task<T>()> read);
    Navigator *_pages() const;
    bool _sessionLive() const { return !AuthSessionService::instance().sessionExpired(); }
    void _restoreSession();
    void _expectFailureShown(const QString &name, const QStringList &toastsSince);

    void _caseListAndSearch();
    void _createCase();
    void _openCaseAndAddNote();
    void _ask(bool brief);
    void _answerView();
    void _files();
    void _libraryAndTopicSearch();
    void _notifications();
    void _countRecords();

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<DevServerProcess> _server;
    std::unique_ptr<QWidget> _window;
    Navigator *_root = nullptr;
    QPointer<HomeScreen> _home;
    QStringList _toasts;
    int _expiryEvents = 0;
    qint64 _worstWaitMs = 0;
    QString _worstStep;
    QHash<QString, qint64> _timeByStep;
    int _totalShown = 0;
    int _totalExpiries = 0;
    int _totalFaults = 0;
    SeedReport _report;
    int _seed = 0;
    int _phoneSerial = 0;
    double _rate = 0.25;
    // Downloads of this process: side-by-side runs reuse the same case ids on their servers.
    QTemporaryDir _dataDir;
    // The signed-in user with its token: a deliberate 401 leaves the token valid on the server,
    // so signing in again is putting it back (one number gets one code a minute).
    std::optional<UserInfoModel> _session;

    // What this seed's run created (or tried to), for the duplicate count afterwards.
    qint64 _caseId = 0;
    QString _caseTitle;
    bool _caseSaved = false;
    QString _noteText;
    bool _noteSaved = false;
    QString _questionText;
    bool _questionSaved = false;
    QString _briefText;
    bool _briefSaved = false;
    QString _fileTitle;
    bool _fileSaved = false;
    QTemporaryDir _scratch;
};

void TestFaultsEndToEnd::initTestCase() {
    if (DevServerProcess::binaryPath().isEmpty())
        QSKIP("The reference server was not built (KELVORA_DEVSERVER is not set)");
    testLog = qInstallMessageHandler(withoutPlatformNoise);
    // Thousands of diagnostic lines would bury the per-seed outcomes.
    qputenv("KELVORA_DIAGNOSTICS", "0");
    QApplication::setLayoutDirection(Qt::RightToLeft);
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
    _stores = std::make_unique<TempStores>();
    QVERIFY(_dataDir.isValid());
    qputenv("KELVORA_DATA_DIR", _dataDir.path().toUtf8());
    connect(&AuthSessionService::instance(), &AuthSessionService::sessionExpiredChanged, this,
            [this](bool expired) {
                if (expired)
                    ++_expiryEvents;
            });
    bool ok = false;
    const double rate = qEnvironmentVariable("KELVORA_FAULT_RATE").toDouble(&ok);
    if (ok && rate >= 0 && rate <= 1)
        _rate = rate;
}

void TestFaultsEndToEnd::cleanupTestCase() {
    _window.reset();
    // Flows awaiting the closed pages resume now; left in the queue they would never end.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _server.reset();
    _stores.reset();
    qunsetenv("KELVORA_DATA_DIR");
    if (testLog)
        qInstallMessageHandler(testLog);
}

Navigator *TestFaultsEndToEnd::_pages() const {
    if (_home && _home->nestedNavigator())
        return _home->nestedNavigator();
    return _root;
}

void TestFaultsEndToEnd::_checkError(const QString &name, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const StateError &failure) {
        QVERIFY2(!failure.message().trimmed().isEmpty(),
                 qPrintable(name + ": a refusal without a message"));
    } catch (const TransportError &failure) {
        QVERIFY2(*failure.what(), qPrintable(name + ": a transport failure without a text"));
    } catch (const FormatError &failure) {
        QVERIFY2(*failure.what(), qPrintable(name + ": a format failure without a text"));
    } catch (const std::exception &failure) {
        QFAIL(qPrintable(name + ": an unexpected failure: " + QString::fromUtf8(failure.what())));
    }
}

template <typename T>
std::optional<T> TestFaultsEndToEnd::_call(const QString &name, QCoro::Task<T> task) {
    try {
        return awaitTask(std::move(task));
    } catch (...) {
        _checkError(name, std::current_exception());
    }
    return std::nullopt;
}

bool TestFaultsEndToEnd::_callVoid(const QString &name, QCoro::Task<> task) {
    try {
        awaitTask(std::move(task));
        return true;
    } catch (...) {
        _checkError(name, std::current_exception());
    }
    return false;
}

template <typename T>
std::optional<T> TestFaultsEndToEnd::_readUntilAnswered(std::function<QCoro::Task<T>()> read) {
    for (int attempt = 0; attempt < 30; ++attempt) {
        try {
            return awaitTask(read());
        } catch (const std::exception &) {
            // A fault; after a 401 the shell went back to sign-in like after any other.
            if (!_sessionLive())
                _afterExpiry();
            if (QTest::currentTestFailed())
                return std::nullopt;
        }
    }
    return std::nullopt;
}

template <typename Widget> Widget *TestFaultsEndToEnd::_visible() const {
    for (Widget *widget : _window->findChildren<Widget *>())
        if (widget->isVisible() && !widget->isFinished())
            return widget;
    return nullptr;
}

void TestFaultsEndToEnd::_signInThroughScreens() {
    constexpr int attempts = 8;
    QElapsedTimer timer;
    timer.start();
    auto measure = [&](const QString &stage) {
        const qint64 elapsed = timer.restart();
        _timeByStep[stage] += elapsed;
        if (elapsed > _worstWaitMs) {
            _worstWaitMs = elapsed;
            _worstStep = stage;
        }
        QVERIFY2(
            elapsed <= defaultDeadlineMs * attempts,
            qPrintable(QStringLiteral("seed %1, %2: %3 ms").arg(_seed).arg(stage).arg(elapsed)));
    };
    // The configuration document is never faulted, so the gate always reaches sign-in.
    QTRY_VERIFY_WITH_TIMEOUT(_visible<LoginScreen>(), defaultDeadlineMs);
    measure(QStringLiteral("start"));

    // A 401 on the way in (the profile fetch, the name form) starts sign-in over on a new
    // sign-in screen; the same number may not ask again within a minute, so the next round
    // uses a new one. At a quarter of all requests faulted a few rounds in a row can end
    // that way (the shell's first request too), so there are rounds enough for every seed.
    for (int round = 0; round < 12; ++round) {
        QPointer<LoginScreen> login = _visible<LoginScreen>();
        QVERIFY(login);
        _root = Navigator::root(login);
        QVERIFY(_root);
        auto restarted = [&] {
            if (LoginScreen *shown = _visible<LoginScreen>())
                return shown != login.data();
            return false;
        };
        const QString phone = QStringLiteral("0935%1").arg(++_phoneSerial, 7, 10, QLatin1Char('0'));
        auto *phoneField = login->findChild<QLineEdit *>(QStringLiteral("login-phone-field"));
        auto *send = login->findChild<QAbstractButton *>(QStringLiteral("login-send-button"));
        QVERIFY(phoneField && send);
        phoneField->setText(phone);
        for (int attempt = 0; attempt < attempts && !login->otpSent(); ++attempt) {
            ++_report.signInAttempts;
            _toasts.clear();
            QTest::mouseClick(send, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(login->otpSent() || !_toasts.isEmpty(), defaultDeadlineMs);
            if (login->otpSent())
                break;
            _expectFailureShown(QStringLiteral("send code"), _toasts);
            QCOMPARE(phoneField->text(), phone);
            // A refused request never reached the server, so the same number may ask again.
            QTRY_VERIFY(!login->isLoading());
        }
        QVERIFY2(login->otpSent(), qPrintable(QStringLiteral("seed %1: no code sent").arg(_seed)));
        const QString code = _server->waitForOtp(phone, 5000);
        QVERIFY(!code.isEmpty());
        measure(QStringLiteral("send code"));

        auto *codeField = login->findChild<QLineEdit *>(QStringLiteral("login-otp-field"));
        QVERIFY(codeField);
        auto signedIn = [this] {
            return _visible<HomeScreen>() || _visible<CompleteProfileScreen>();
        };
        // Signed in but its session ended at once: the screen goes back to the number.
        auto reset = [&] {
            return login && !login->otpSent();
        };
        for (int attempt = 0; attempt < attempts && login && !signedIn(); ++attempt) {
            _toasts.clear();
            codeField->clear();
            // The fifth digit starts the check.
            QTest::keyClicks(codeField, code);
            QTRY_VERIFY_WITH_TIMEOUT(signedIn() || !_toasts.isEmpty() || !login, defaultDeadlineMs);
            QTRY_VERIFY(!login || !login->isLoading() || signedIn());
            if (signedIn() || !login || reset())
                break;
            _expectFailureShown(QStringLiteral("check code"), _toasts);
        }
        QTRY_VERIFY2(signedIn() || restarted() || reset(),
                     qPrintable(QStringLiteral("seed %1: the code never got through").arg(_seed)));
        if (reset()) {
            _expectFailureShown(QStringLiteral("sign-in session"), _toasts);
            QCOMPARE(_root->depth(), 1);
            ++_report.expiries;
            measure(QStringLiteral("check code"));
            continue;
        }
        measure(QStringLiteral("check code"));

        if (QPointer<CompleteProfileScreen> completion = _visible<CompleteProfileScreen>()) {
            QTRY_VERIFY_WITH_TIMEOUT(!completion || !completion->isLoadingProfile(),
                                     defaultDeadlineMs);
            for (int attempt = 0; attempt < attempts && completion && !restarted(); ++attempt) {
                auto *first = completion->findChild<QLineEdit *>(
                    QStringLiteral("complete-profile-first-name"));
                auto *last = completion->findChild<QLineEdit *>(
                    QStringLiteral("complete-profile-last-name"));
                auto *save = completion->findChild<QAbstractButton *>(
                    QStringLiteral("complete-profile-save"));
                QVERIFY(first && last && save);
                first->setText(QStringLiteral("مریم"));
                last->setText(QStringLiteral("احمدی"));
                _toasts.clear();
                QTest::mouseClick(save, Qt::LeftButton);
                QTRY_VERIFY_WITH_TIMEOUT(
                    _visible<HomeScreen>() || !_toasts.isEmpty() || restarted(), defaultDeadlineMs);
                if (_visible<HomeScreen>() || restarted())
                    break;
                _expectFailureShown(QStringLiteral("save names"), _toasts);
                QVERIFY(completion);
                QCOMPARE(first->text(), QStringLiteral("مریم"));
                QCOMPARE(last->text(), QStringLiteral("احمدی"));
                QTRY_VERIFY(!completion || !completion->isSaving());
            }
            measure(QStringLiteral("save names"));
        }
        if (restarted()) {
            // Back at sign-in once: that screen is the only page.
            ++_report.expiries;
            QTRY_COMPARE(_root->depth(), 1);
            AuthSessionService::instance().reset();
            continue;
        }
        break;
    }
    _home = _visible<HomeScreen>();
    QVERIFY2(_home, qPrintable(QStringLiteral("seed %1: the shell did not open").arg(_seed)));
    // Whoever reached the shell is signed in: a session ended on the way would have led back
    // to sign-in instead.
    _session = awaitTask(UserStorageService().getUser());
    QVERIFY2(_session && !_session->token.isEmpty(),
             qPrintable(
                 QStringLiteral("seed %1: the shell opened without a stored session").arg(_seed)));
    QVERIFY2(
        _sessionLive(),
        qPrintable(QStringLiteral("seed %1: the shell opened on an ended session").arg(_seed)));
    // Requests refused before the shell (no token yet) sent nobody anywhere.
    _expiryEvents = 0;
    _report.expiries = 0;
}

void TestFaultsEndToEnd::_restoreSession() {
    QVERIFY(_session);
    awaitTask(UserStorageService().saveUser(*_session));
    AuthSessionService::instance().reset();
}

void TestFaultsEndToEnd::_openShell() {
    _home = new HomeScreen;
    _root->pushAndRemoveAll(_home);
    QTRY_VERIFY(_home && _home->isVisible());
}

void TestFaultsEndToEnd::_afterExpiry() {
    ++_report.expiries;
    // The shell went back to sign-in once: one page, the sign-in screen, and it stays one
    // even when more requests of the ended session come back with 401.
    QTRY_VERIFY2(
        _root->depth() == 1 && qobject_cast<LoginScreen *>(_root->currentPage()),
        qPrintable(QStringLiteral("%1 pages, on top %2")
                       .arg(_root->depth())
                       .arg(_root->currentPage() ? _root->currentPage()->metaObject()->className()
                                                 : "nothing")));
    QTest::qWait(50);
    QCOMPARE(_root->depth(), 1);
    int shown = 0;
    for (LoginScreen *login : _window->findChildren<LoginScreen *>())
        shown += login->isVisible() ? 1 : 0;
    QCOMPARE(shown, 1);
    QVERIFY2(_expiryEvents == _report.expiries,
             qPrintable(QStringLiteral("%1 session ends for %2 returns to sign-in")
                            .arg(_expiryEvents)
                            .arg(_report.expiries)));
    _restoreSession();
    _openShell();
}

void TestFaultsEndToEnd::_step(const QString &name, int deadlineMs,
                               const std::function<void()> &drive) {
    ++_report.steps;
    // A request in the background (the bell's count) may have ended the session in between.
    if (!_sessionLive() || _expiryEvents > _report.expiries)
        _afterExpiry();
    if (QTest::currentTestFailed())
        return;
    // Each flow starts from the shell, as after coming back to it.
    if (_home && _home->nestedNavigator())
        _home->nestedNavigator()->popToFirst();
    QElapsedTimer timer;
    timer.start();
    drive();
    const qint64 elapsed = timer.elapsed();
    _timeByStep[name] += elapsed;
    if (elapsed > _worstWaitMs) {
        _worstWaitMs = elapsed;
        _worstStep = name;
    }
    QVERIFY2(elapsed <= deadlineMs,
             qPrintable(QStringLiteral("seed %1, %2: %3 ms").arg(_seed).arg(name).arg(elapsed)));
    if (QTest::currentTestFailed())
        return;
    if (!_sessionLive() || _expiryEvents > _report.expiries)
        _afterExpiry();
}

void TestFaultsEndToEnd::_expectFailureShown(const QString &name, const QStringList &toasts) {
    bool shown = false;
    for (const QString &toast : toasts)
        shown = shown || !toast.trimmed().isEmpty();
    // After a 401 the sign-in screen is what the user sees.
    QVERIFY2(
        shown || !_sessionLive(),
        qPrintable(QStringLiteral("seed %1, %2 failed without a message").arg(_seed).arg(name)));
    ++_report.failuresShown;
}

void TestFaultsEndToEnd::_caseListAndSearch() {
    _step(QStringLiteral("case list"), defaultDeadlineMs, [this] {
        _home->showTab(HomeScreen::cases);
        auto *list = qobject_cast<ProjectsScreen *>(_home->section(HomeScreen::cases));
        QVERIFY(list);
        QPointer<ProjectsScreen> guard(list);
        QTRY_VERIFY_WITH_TIMEOUT(!guard || !guard->isLoading(), defaultDeadlineMs);
        if (!guard || !_sessionLive())
            return;
        if (guard->hasError()) {
            QTRY_VERIFY2(showsSomeText(guard), "the case list failed without a message");
            ++_report.failuresShown;
            return;
        }
        // The sample case is always listed; typing filters the loaded list.
        QVERIFY(!guard->projects().isEmpty());
        const QString wanted = guard->projects().first().title;
        QLineEdit *field = guard->searchField();
        field->setFocus();
        for (const QChar letter : wanted.left(6))
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(letter),
                                Qt::NoModifier);
        QTRY_VERIFY(guard->countLabel()->text().contains(QStringLiteral("نتیجه")));
        field->clear();
    });
}

void TestFaultsEndToEnd::_createCase() {
    _caseTitle = QStringLiteral("پرونده آزمون خطا %1").arg(_seed);
    _step(QStringLiteral("create case"), defaultDeadlineMs * saveAttempts, [this] {
        auto *form = new CreateCaseScreen;
        QPointer<CreateCaseScreen> guard(form);
        _pages()->push(form);
        form->titleField()->setText(_caseTitle);
        // Saved, the form opens the new case's page over itself.
        auto opened = [this] {
            for (auto *page : _window->findChildren<ProjectDetailTimelineScreen *>())
                if (page->isVisible())
                    return true;
            return false;
        };
        for (int attempt = 0; attempt < saveAttempts && guard && !opened(); ++attempt) {
            _toasts.clear();
            guard->createButton()->click();
            QTRY_VERIFY_WITH_TIMEOUT(!guard || !guard->isSubmitting() || opened(),
                                     defaultDeadlineMs);
            if (!guard || opened() || !_sessionLive())
                break;
            QTRY_VERIFY(!_toasts.isEmpty() || !_sessionLive());
            _expectFailureShown(QStringLiteral("create case"), _toasts);
            // The form keeps what was typed.
            QCOMPARE(guard->titleField()->text(), _caseTitle);
        }
        _caseSaved = opened();
        if (guard && !_caseSaved && _sessionLive())
            guard->close();
    });
    if (QTest::currentTestFailed())
        return;
    // A 401 elsewhere may have closed the form while its request was still on the way (a
    // delayed answer); that request still lands, so let it before looking.
    if (!_caseSaved)
        QTest::qWait(faultDelayMs * 3);
    // The case the next steps use: this one when it was saved, else one made for them.
    const std::optional<QList<ProjectModel>> listed =
        _readUntilAnswered<QList<ProjectModel>>([] { return CaseApiService().getProjects(); });
    QVERIFY(listed);
    for (const ProjectModel &project : *listed)
        if (project.title == _caseTitle)
            _caseId = project.id;
    if (_caseId == 0) {
        QVERIFY(!_caseSaved || !_sessionLive());
        const QString title = _caseTitle;
        // Refused requests never reach the handler, so repeating until one answers makes one.
        const auto created = _readUntilAnswered<CreateCaseResult>(
            [title] { return CaseApiService().createProjectV2(title, QString()); });
        QVERIFY(created);
        _caseId = created->id;
        // Made here, not by the form: the form's count below is against this one.
        _caseSaved = true;
    }
}

void TestFaultsEndToEnd::_openCaseAndAddNote() {
    _noteText = QStringLiteral("یادداشت آزمون خطا %1").arg(_seed);
    _step(QStringLiteral("open case and add note"), defaultDeadlineMs * (saveAttempts + 2), [this] {
        ProjectModel project;
        project.id = _caseId;
        project.title = _caseTitle;
        QPointer<ProjectDetailTimelineScreen> detail = new ProjectDetailTimelineScreen(project);
        _pages()->push(detail);
        QTRY_VERIFY_WITH_TIMEOUT(!detail || !detail->isLoading(), defaultDeadlineMs);
        if (!detail || !_sessionLive())
            return;
        if (detail->loadError()) {
            QVERIFY(!detail->loadError()->trimmed().isEmpty());
            // The page's error view carries the message (whether the page is on top right now
            // depends on what else the faults opened).
            QTRY_VERIFY2(
                detail && detail->findChild<QLabel *>(QStringLiteral("case-detail-error-text")) &&
                    detail->findChild<QLabel *>(QStringLiteral("case-detail-error-text"))->text() ==
                        *detail->loadError(),
                "the case page failed without a message");
            ++_report.failuresShown;
            detail->close();
            return;
        }
        chooseCaseAction(detail, QStringLiteral("note"));
        QPointer<AddNoteSheet> sheet;
        QTRY_VERIFY((sheet = _window->findChild<AddNoteSheet *>()) && sheet->typeSelection());
        sheet->chooseType(3);
        QTRY_VERIFY(sheet && sheet->editor());
        sheet->editor()->field()->setText(_noteText);
        for (int attempt = 0; attempt < saveAttempts && sheet; ++attempt) {
            _toasts.clear();
            sheet->editor()->saveButton()->click();
            // Saved: the sheet closes; failed: an error toast, the sheet and its text stay.
            QTRY_VERIFY_WITH_TIMEOUT(!sheet || !_toasts.isEmpty() || !_sessionLive(),
                                     defaultDeadlineMs * 2);
            if (!sheet || !_sessionLive() || !detail)
                break;
            if (detail->pendingNoteText().isEmpty())
                break; // saved; the case is reloading before the sheet closes
            _expectFailureShown(QStringLiteral("add note"), _toasts);
            QCOMPARE(detail->pendingNoteText(), _noteText);
            QCOMPARE(sheet->editor()->field()->text(), _noteText);
        }
        _noteSaved = detail && detail->pendingNoteText().isEmpty();
        QTRY_VERIFY_WITH_TIMEOUT(!detail || !detail->isLoading(), defaultDeadlineMs);
        if (sheet && _sessionLive())
            sheet->close();
        QTRY_VERIFY(!sheet);
        if (detail && _sessionLive())
            detail->close();
    });
}

void TestFaultsEndToEnd::_ask(bool brief) {
    QString &typed = brief ? _briefText : _questionText;
    bool &saved = brief ? _briefSaved : _questionSaved;
    typed =
        brief
            ? QStringLiteral(
                  "لطفاً لایحه‌ای درباره فسخ قرارداد اجاره به "
                  "سبب "
                  "عیب "
                  "ملک "
                  "و "
                  "مطالبه خسارت از موجر در پرونده %1 بنویسید")
                  .arg(_seed)
            : QStringLiteral(
                  "آیا مستأجر در پرونده %1 می‌تواند قرارداد را "
                  "فسخ "
                  "کند؟")
                  .arg(_seed);
    const QString name = brief ? QStringLiteral("request brief") : QStringLiteral("ask question");
    _step(name, aiDeadlineMs * saveAttempts, [&, this] {
        CreateQuestionScreen::Inputs inputs{QString::number(_caseId), _caseTitle, brief, typed};
        QPointer<CreateQuestionScreen> form = new CreateQuestionScreen(inputs);
        // Only a saved request closes the form with its record (a 401 closes it with nothing).
        bool returnedRecord = false;
        connect(form, &Page::closed, this,
                [&returnedRecord](const QVariant &result) { returnedRecord = result.isValid(); });
        _pages()->push(form);
        QCOMPARE(form->text(), typed);
        auto *send = form->findChild<QWidget *>(QStringLiteral("create-question-send"));
        QVERIFY(send);
        for (int attempt = 0; attempt < saveAttempts && form && !form->isFinished(); ++attempt) {
            _toasts.clear();
            QTest::mouseClick(send, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!form || form->isFinished() || !form->isSubmitting(),
                                     aiDeadlineMs);
            if (!form || form->isFinished() || !_sessionLive())
                break;
            QTRY_VERIFY(!_toasts.isEmpty() || !_sessionLive());
            _expectFailureShown(name, _toasts);
            QCOMPARE(form->text(), typed);
        }
        saved = returnedRecord;
        if (form && !form->isFinished() && _sessionLive())
            form->close();
    });
}

void TestFaultsEndToEnd::_answerView() {
    const qint64 caseId = _caseId;
    const auto detail = _readUntilAnswered<std::optional<CaseDetailModel>>(
        [caseId] { return CaseApiService().getCaseDetail(caseId); });
    QVERIFY(detail && *detail);
    std::optional<CaseEntryModel> asked;
    for (const CaseEntryModel &entry : (*detail)->entries)
        if (entry.entryTypeId == 1 && entry.aiAnswerId)
            asked = entry;
    if (!asked)
        return; // no question got through for this seed
    _step(QStringLiteral("answer view"), defaultDeadlineMs, [&, this] {
        QuestionModel question;
        question.id = asked->id;
        question.caseId = _caseId;
        question.entryTypeId = 1;
        question.aiAnswerId = asked->aiAnswerId;
        question.question = asked->content;
        QPointer<QuestionDetailScreen> view = new QuestionDetailScreen(question);
        _pages()->push(view);
        QTRY_VERIFY_WITH_TIMEOUT(!view || !view->isLoading(), defaultDeadlineMs);
        if (!view || !_sessionLive())
            return;
        if (!view->answer()) {
            QVERIFY(view->error() && !view->error()->trimmed().isEmpty());
            QTRY_VERIFY2(showsSomeText(view), "the answer failed without a message");
            ++_report.failuresShown;
        }
        view->close();
    });
}

void TestFaultsEndToEnd::_files() {
    _fileTitle = QStringLiteral("سند %1").arg(_seed);
    _step(QStringLiteral("files"), defaultDeadlineMs * (saveAttempts + 2), [this] {
        QPointer<CaseFilesScreen> screen = new CaseFilesScreen(_caseId, _caseTitle);
        _pages()->push(screen);
        QTRY_VERIFY_WITH_TIMEOUT(!screen || screen->state() != CaseFilesScreen::State::loading,
                                 defaultDeadlineMs);
        if (!screen || !_sessionLive())
            return;
        if (screen->state() == CaseFilesScreen::State::failed) {
            QTRY_VERIFY2(showsSomeText(screen), "the file list failed without a message");
            ++_report.failuresShown;
        }
        screen->close();

        // Upload and download through the file store, retried like a person would.
        const QString source = _scratch.filePath(QStringLiteral("doc-%1.pdf").arg(_seed));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray bytes = "%PDF-1.4 fault test " + QByteArray::number(_seed);
        file.write(bytes);
        file.close();
        FileStorageService files;
        std::optional<FileRecordModel> record;
        for (int attempt = 0; attempt < saveAttempts && !record && _sessionLive(); ++attempt)
            record = _call(QStringLiteral("upload"),
                           files._uploadCloud(_caseId, _fileTitle, PickedFile::fromPath(source)));
        _fileSaved = record.has_value();
        if (!record || !_sessionLive())
            return;
        std::optional<QString> path;
        for (int attempt = 0; attempt < saveAttempts && !path && _sessionLive(); ++attempt)
            path = _call(QStringLiteral("download"), files.downloadCloud(*record));
        if (path) {
            QFile downloaded(*path);
            QVERIFY(downloaded.open(QIODevice::ReadOnly));
            QCOMPARE(downloaded.readAll(), bytes);
        }
    });
}

void TestFaultsEndToEnd::_libraryAndTopicSearch() {
    _step(QStringLiteral("library"), defaultDeadlineMs * 3, [this] {
        LawLibraryApiService library;
        const auto laws = _call(QStringLiteral("laws"), library.laws());
        if (laws && !laws->isEmpty() && _sessionLive())
            _call(QStringLiteral("articles"), library.articles(laws->first().id));
        if (_sessionLive())
            _call(QStringLiteral("text search"), library.textSearch(QStringLiteral("اجاره")));
    });
    if (QTest::currentTestFailed())
        return;
    _step(QStringLiteral("topic search"), aiDeadlineMs, [this] {
        _call(QStringLiteral("topic search"),
              LegalSearchApiService().search(
                  QStringLiteral("فسخ قرارداد اجاره به علت عیب در ملک مورد اجاره")));
    });
}

void TestFaultsEndToEnd::_notifications() {
    _step(QStringLiteral("notifications"), defaultDeadlineMs * 3, [this] {
        QPointer<NotificationsScreen> screen = new NotificationsScreen;
        _pages()->push(screen);
        QTRY_VERIFY_WITH_TIMEOUT(!screen || screen->state() != NotificationsScreen::State::loading,
                                 defaultDeadlineMs * 2);
        if (!screen || !_sessionLive())
            return;
        if (screen->state() == NotificationsScreen::State::failed) {
            QTRY_VERIFY2(showsSomeText(screen), "the notifications failed without a message");
            ++_report.failuresShown;
        }
        screen->close();
    });
}

void TestFaultsEndToEnd::_countRecords() {
    // Through the server's API, read until it answers: each thing saved once, whatever the
    // retries.
    const auto projects =
        _readUntilAnswered<QList<ProjectModel>>([] { return CaseApiService().getProjects(); });
    QVERIFY(projects);
    int cases = 0;
    for (const ProjectModel &project : *projects)
        cases += project.title == _caseTitle ? 1 : 0;
    // Whether the form or the fallback above made it, the case exists exactly once.
    QVERIFY2(cases == 1, qPrintable(QStringLiteral("seed %1: %2 cases").arg(_seed).arg(cases)));

    const qint64 caseId = _caseId;
    const auto detail = _readUntilAnswered<std::optional<CaseDetailModel>>(
        [caseId] { return CaseApiService().getCaseDetail(caseId); });
    QVERIFY(detail && *detail);
    int notes = 0, questions = 0, briefs = 0;
    for (const CaseEntryModel &entry : (*detail)->entries) {
        notes += entry.content == _noteText ? 1 : 0;
        questions += entry.entryTypeId == 1 && entry.content == _questionText ? 1 : 0;
        // The run asks for one brief per case; each stored brief carries its answer.
        briefs += entry.entryTypeId == 8 && entry.aiAnswerId ? 1 : 0;
    }
    // A save the client gave up on may still have been stored when only its answer was lost
    // (a delayed answer); it is never stored twice.
    QVERIFY2(notes <= 1, qPrintable(QStringLiteral("seed %1: %2 notes").arg(_seed).arg(notes)));
    QVERIFY2(!_noteSaved || notes == 1, qPrintable(QString::number(_seed)));
    QVERIFY2(questions <= 1,
             qPrintable(QStringLiteral("seed %1: %2 questions").arg(_seed).arg(questions)));
    QVERIFY2(!_questionSaved || questions == 1, qPrintable(QString::number(_seed)));
    QVERIFY2(briefs <= 1, qPrintable(QStringLiteral("seed %1: %2 briefs").arg(_seed).arg(briefs)));
    QVERIFY2(!_briefSaved || briefs == 1, qPrintable(QString::number(_seed)));

    const auto files = _readUntilAnswered<QList<FileRecordModel>>(
        [caseId] { return FileStorageService().getCaseFiles(caseId); });
    QVERIFY(files);
    int stored = 0;
    for (const FileRecordModel &file : *files)
        stored += file.title == _fileTitle ? 1 : 0;
    QVERIFY2(stored <= 1, qPrintable(QStringLiteral("seed %1: %2 files").arg(_seed).arg(stored)));
    QVERIFY2(!_fileSaved || stored == 1, qPrintable(QString::number(_seed)));
}

void TestFaultsEndToEnd::_runSeed(int seed) {
    _seed = seed;
    _report = {};
    _expiryEvents = 0;
    _caseId = 0;
    _caseSaved = _noteSaved = _questionSaved = _briefSaved = _fileSaved = false;
    _window.reset();
    // Flows awaiting the closed pages resume now; left in the queue they would never end.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    awaitTask(UserStorageService().clearUser());
    _session.reset();
    _server = std::make_unique<DevServerProcess>();
    QVERIFY2(
        _server->start({QStringLiteral("--faults"), QStringLiteral("%1,%2").arg(_rate).arg(seed),
                        QStringLiteral("--fault-delay-ms"), QString::number(faultDelayMs)}),
        qPrintable(_server->error()));
    RemoteAppConfig::instance().baseUrl = _server->origin().toString() + QStringLiteral("/api");
    AuthSessionService::instance().reset();
    _expiryEvents = 0;

    const QByteArray config = _server->configUrl().toString().toUtf8();
    qputenv("KELVORA_REMOTE_CONFIG_URL", config);
    qputenv("KELVORA_REMOTE_CONFIG_URL2", config);
    RemoteAppConfig::instance().resetForTesting();
    AuthSessionService::instance().reset();
    _expiryEvents = 0;

    _window = std::make_unique<QWidget>();
    _window->resize(1100, 760);
    AppEntry::main(_window.get(), {});
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    ToastHost *toasts = ToastHost::of(_window.get());
    toasts->setDuration(20);
    connect(toasts, &ToastHost::toastShown, this,
            [this](const QString &message) { _toasts.append(message); });

    _signInThroughScreens();
    if (QTest::currentTestFailed())
        return;
    const std::vector<std::function<void()>> flows{
        [this] { _caseListAndSearch(); },
        [this] { _createCase(); },
        [this] { _openCaseAndAddNote(); },
        [this] { _ask(false); },
        [this] { _ask(true); },
        [this] { _answerView(); },
        [this] { _files(); },
        [this] { _libraryAndTopicSearch(); },
        [this] { _notifications(); },
        [this] { _countRecords(); },
    };
    for (const auto &flow : flows) {
        flow();
        if (QTest::currentTestFailed())
            return;
    }
    _window.reset();
    // Flows awaiting the closed pages resume now; left in the queue they would never end.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QStringList faults = _server->output()
                                   .split(QLatin1Char('\n'))
                                   .filter(QRegularExpression(QStringLiteral("^fault \\d+ ")));
    // Kept-alive connections would hold the stopping server until they time out.
    NetworkAccess::clearConnectionCache();
    _server.reset();
    _totalShown += _report.failuresShown;
    _totalExpiries += _report.expiries;
    _totalFaults += int(faults.size());
    qInfo().noquote() << QStringLiteral("seed %1: %2 steps, %3 faults, %4 failures shown, %5 "
                                        "returns to sign-in, %6 sign-in attempts; saved: case %7, "
                                        "note %8, question %9, brief %10, file %11")
                             .arg(seed)
                             .arg(_report.steps)
                             .arg(faults.size())
                             .arg(_report.failuresShown)
                             .arg(_report.expiries)
                             .arg(_report.signInAttempts)
                             .arg(_caseSaved)
                             .arg(_noteSaved)
                             .arg(_questionSaved)
                             .arg(_briefSaved)
                             .arg(_fileSaved);
}

void TestFaultsEndToEnd::mainFlowsSurviveFaults() {
    bool ok = false;
    int seeds = qEnvironmentVariableIntValue("KELVORA_FAULT_SEEDS", &ok);
    if (!ok || seeds <= 0)
        seeds = 50;
    const std::optional<std::pair<int, int>> range =
        shardRange(seeds, qEnvironmentVariable("KELVORA_FAULT_SHARD"));
    QVERIFY2(range, "KELVORA_FAULT_SHARD is not K/M with 1 <= K <= M");
    const auto [first, last] = *range;
    QElapsedTimer timer;
    timer.start();
    for (int seed = first; seed <= last; ++seed) {
        _runSeed(seed);
        if (QTest::currentTestFailed()) {
            qWarning().noquote() << "failed at seed" << seed << "\n"
                                 << (_server ? _server->output().right(3000) : QString());
            return;
        }
    }
    qInfo().noquote() << QStringLiteral("seeds %1 to %2 at fault rate %3 in %4 s: %5 faults, %6 "
                                        "failures shown to the user, %7 returns to sign-in; worst "
                                        "wait %8 ms (%9)")
                             .arg(first)
                             .arg(last)
                             .arg(_rate)
                             .arg(timer.elapsed() / 1000)
                             .arg(_totalFaults)
                             .arg(_totalShown)
                             .arg(_totalExpiries)
                             .arg(_worstWaitMs)
                             .arg(_worstStep);
    QStringList spent;
    for (auto it = _timeByStep.cbegin(); it != _timeByStep.cend(); ++it)
        spent.append(QStringLiteral("%1 %2 ms").arg(it.key()).arg(it.value()));
    qInfo().noquote() << "time by step:" << spent.join(QStringLiteral(", "));
}

KELVORA_WIDGET_TEST_MAIN(TestFaultsEndToEnd)
#include "tst_faults_e2e.moc"
