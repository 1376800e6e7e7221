// Prints the longest turn of the interface thread's event loop, as the stall watchdog of the
// tests sees it, from the moment a screen asks the server until what it asked for is shown and
// the screen has been left alone for a moment:
// - the case list of 2000 and of 10,000 cases (pages of 2000), until every card is measured;
// - a case of 1000 entries, narrow on the timeline tab and wide with both panels;
// - an AI answer of 200 KB in the answer view.
// The server is the tests' loopback server on a thread of its own, so only the client's work
// is on the measured thread. Each figure is the median over several openings, after one that
// warms fonts and caches. Run with QT_QPA_PLATFORM=offscreen on a release build.
#include "common/figure_line.h"
#include "common/sample_answers.h"
#include "common/server_thread.h"
#include "features/remote/remote_app_config.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/projects_screen.h"
#include "screens/projects/question_detail_screen.h"
#include "screens/projects/widgets/project_card_grid.h"
#include "screens/register_screens.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/api/case_api_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/program_look.h"
#include "support/stall_watchdog.h"
#include "support/temp_stores.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"
#include "widgets/html_viewer.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace kelvora;

namespace {

constexpr int runs = 5;
constexpr int timeoutMs = 60000;
// Watched for this long after the screen shows what it asked for: late layout and painting.
constexpr int settleMs = 200;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Turns the event loop for `ms`. QTest::qWait sleeps between its passes, which the watchdog
// would count as stalls of the program: a plain event loop does not.
void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Turns the event loop until `done` (checked every millisecond) or the time-out.
bool waitFor(const std::function<bool()> &done) {
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QElapsedTimer wait;
    wait.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || wait.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(1);
    if (!done())
        loop.exec();
    return done();
}

// A window with an empty page under the one measured, shown and settled before the watch
// begins.
struct Window {
    Navigator navigator;
    explicit Window(QSize size) {
        navigator.resize(size);
        navigator.push(new Page);
        navigator.show();
        (void)QTest::qWaitForWindowExposed(&navigator);
        spin(50);
    }
};

// The longest turn from just after `open` (which builds the screen and pushes it: the same
// work for any number of records) until `shown`, and `settleMs` after; negative when it never
// showed.
double watch(const char *step, const std::function<void()> &open,
             const std::function<bool()> &shown) {
    StallWatchdog watchdog(std::chrono::milliseconds(2));
    open();
    watchdog.beginStep(QString::fromLatin1(step));
    if (!waitFor(shown))
        return -1;
    spin(settleMs);
    watchdog.stop();
    return watchdog.worst().longestMs;
}

double caseListOnce(int count) {
    Window window(QSize(1280, 720));
    ProjectsScreen *screen = nullptr;
    return watch(
        "case list",
        [&] {
            screen = new ProjectsScreen;
            window.navigator.push(new Page(screen));
        },
        [&] {
            return !screen->isLoading() && screen->projects().size() == count &&
                   screen->cardGrid()->isFullyMeasured();
        });
}

double detailOnce(QSize size, bool timelineTab) {
    Window window(size);
    ProjectDetailTimelineScreen *screen = nullptr;
    return watch(
        "case detail",
        [&] {
            ProjectModel project;
            project.id = 7;
            project.title = QStringLiteral("اجاره");
            screen = new ProjectDetailTimelineScreen(project);
            if (timelineTab)
                screen->setShowingTimeline(true);
            window.navigator.push(screen);
        },
        [&] { return !screen->isLoading(); });
}

bool answerShown(QuestionDetailScreen *screen) {
    if (screen->isLoading())
        return false;
    const QList<HtmlViewer *> viewers = screen->findChildren<HtmlViewer *>();
    if (viewers.isEmpty())
        return false;
    for (HtmlViewer *viewer : viewers)
        if (viewer->loadCount() == 0 || viewer->loadedPieceCount() != viewer->shownPieceCount())
            return false;
    return true;
}

double answerOnce() {
    Window window(QSize(800, 800));
    QuestionDetailScreen *screen = nullptr;
    return watch(
        "answer",
        [&] {
            QuestionModel question;
            question.id = 5;
            question.caseId = 9;
            question.entryTypeId = 1;
            question.question = QStringLiteral("سؤال");
            question.aiAnswerId = 31;
            screen = new QuestionDetailScreen(question);
            window.navigator.push(screen);
        },
        [&] { return answerShown(screen); });
}

struct Figure {
    const char *name;
    double budgetMs;
    std::function<double()> once;
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    ProgramLook::apply();
    registerScreens();
    TempStores stores;
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));

    // Every answer the screens ask for; the list in pages of the case service's page size.
    const int pageSize = CaseApiService::projectsPageSize;
    std::atomic<int> listCount = 0; // the list size the next opening asks for
    std::vector<QByteArray> pages;
    for (int first = 0; first < 10000; first += pageSize)
        pages.push_back(BenchSamples::listAnswer(pageSize, first));
    const QByteArray shortPage = BenchSamples::listAnswer(0, 10000);
    const QByteArray detail = BenchSamples::detailEnvelope(1000);
    const QString answerHtml = BenchSamples::answerHtml(200 * 1024, 10);
    const QJsonObject answerData{
        {"id", 31}, {"question", QStringLiteral("سؤال")}, {"answer", answerHtml}};
    const QByteArray answer = R"({"isSuccess":true,"data":)" +
                              QJsonDocument(answerData).toJson(QJsonDocument::Compact) + "}";
    BenchServerThread server([&](ScriptableServer &s) {
        s.on(QStringLiteral("/api/case/list"),
             [&pages, &shortPage, &listCount, pageSize](const RecordedRequest &request) {
                 const int page = request.queryValue(QStringLiteral("page")).toInt();
                 const bool inList = page >= 1 && (page - 1) * pageSize < listCount;
                 return ScriptedResponse{200, inList ? pages[size_t(page - 1)] : shortPage};
             });
        s.on(QStringLiteral("/api/case/7/detail"), [detail](const RecordedRequest &) {
            return ScriptedResponse{200, detail};
        });
        s.on(QStringLiteral("/api/AiAnswer/31"), [answer](const RecordedRequest &) {
            return ScriptedResponse{200, answer};
        });
        s.setDefaultResponse(ScriptedResponse{200, R"({"isSuccess":true,"data":null})"});
    });
    if (!server.started()) {
        std::printf("the loopback server did not start\n");
        return 1;
    }
    RemoteAppConfig::instance().baseUrl = server.baseUrl() + "/api";

    const std::vector<Figure> figures = {
        {"longest interface turn: loading and showing 2000 cases", 8,
         [&] {
             listCount = 2000;
             return caseListOnce(2000);
         }},
        {"longest interface turn: loading and showing 10000 cases", 16,
         [&] {
             listCount = 10000;
             return caseListOnce(10000);
         }},
        {"longest interface turn: opening a 1000-entry case, narrow", 16,
         [] {
             return detailOnce(QSize(700, 900), true);
         }},
        {"longest interface turn: opening a 1000-entry case, wide", 16,
         [] {
             return detailOnce(QSize(1400, 900), false);
         }},
        {"longest interface turn: opening a 200 KB answer", 16,
         [] {
             return answerOnce();
         }},
    };
    // An argument keeps only the figures whose name contains it (for profiling one of them).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    int failures = 0;
    for (const Figure &figure : figures) {
        if (!only.isEmpty() && !QString::fromLatin1(figure.name).contains(only))
            continue;
        figure.once(); // fonts and caches warm
        std::vector<double> turns;
        for (int run = 0; run < runs; ++run) {
            const double turn = figure.once();
            if (turn < 0) {
                std::printf("%s: not shown within %d s\n", figure.name, timeoutMs / 1000);
                ++failures;
                break;
            }
            turns.push_back(turn);
        }
        if (turns.empty())
            continue;
        const double value = median(turns);
        std::printf("%s: median %.1f ms, worst %.1f ms over %zu openings (budget %.0f)\n",
                    figure.name, value, *std::max_element(turns.begin(), turns.end()), turns.size(),
                    figure.budgetMs);
        BenchFigure::print(figure.name, value, "ms", figure.budgetMs);
    }
    return failures ? 1 : 0;
}
