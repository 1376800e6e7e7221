// Prints the longest turn of the interface thread's event loop from the moment the question
// screen asks for an AI answer until the answer is shown, laid out again at a narrower width
// and left alone for a moment (or, with a number of paragraphs shown, the longest turn of a
// width change once "نمایش ادامه" has shown that many): for a 5 MB answer (100,000 paragraphs, an 8
// MB envelope) and for 10,000 nested divs, in the answer view (sections) and the brief view
// (whole). The answer comes from a loopback server on a thread of its own, so only the client's
// work is measured. Run with QT_QPA_PLATFORM=offscreen on a release build.
#include "common/figure_line.h"
#include "common/server_thread.h"
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "features/remote/remote_app_config.h"
#include "screens/projects/question_detail_screen.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/program_look.h"
#include "support/stall_watchdog.h"
#include "support/temp_stores.h"
#include "widgets/general/navigator.h"
#include "widgets/html_viewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace kelvora;

namespace {

constexpr int runs = 5;
constexpr double turnBudgetMs = 50;

QString repeated(const QString &piece, int times) {
    QString out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

QByteArray envelope(const QString &answer) {
    const QJsonObject data{{"id", 31}, {"question", QStringLiteral("سؤال")}, {"answer", answer}};
    return R"({"isSuccess":true,"data":)" + QJsonDocument(data).toJson(QJsonDocument::Compact) +
           "}";
}

bool shown(QuestionDetailScreen *screen) {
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

// One opening of the screen: the longest turn, in ms, or a negative value when the answer
// never came.
double openOnce(const QString &baseUrl, bool brief, int paragraphsShown) {
    RemoteAppConfig::instance().baseUrl = baseUrl + "/api";
    Navigator window;
    window.resize(700, 800);
    window.push(new Page);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return -1;
    QTest::qWait(50);

    QuestionModel question;
    question.id = 5;
    question.caseId = 9;
    question.entryTypeId = brief ? QuestionDetailScreen::briefEntryTypeId : 1;
    question.question = QStringLiteral("سؤال");
    question.aiAnswerId = 31;

    StallWatchdog watchdog(std::chrono::milliseconds(2));
    watchdog.beginStep(QStringLiteral("answer"));
    auto *screen = new QuestionDetailScreen(question);
    window.push(screen);
    QElapsedTimer wait;
    wait.start();
    while (!shown(screen) && wait.elapsed() < 60000)
        QTest::qWait(2);
    if (!shown(screen))
        return -1;
    if (paragraphsShown > 0) {
        // "نمایش ادامه" until that many paragraphs are in; only the width change is measured.
        watchdog.stop();
        HtmlViewer *viewer = screen->findChild<HtmlViewer *>();
        while (viewer->document()->blockCount() < paragraphsShown) {
            const int before = viewer->loadedPieceCount();
            viewer->showMore();
            if (viewer->shownPieceCount() == before)
                return -1;
            while (!shown(screen) && wait.elapsed() < 60000)
                QTest::qWait(2);
            if (!shown(screen))
                return -1;
        }
        QTest::qWait(100);
        StallWatchdog change(std::chrono::milliseconds(2));
        change.beginStep(QStringLiteral("width"));
        window.resize(520, 800);
        QTest::qWait(50);
        while (viewer->isLayingOut() && wait.elapsed() < 60000)
            QTest::qWait(2);
        QTest::qWait(200);
        change.stop();
        return change.worst().longestMs;
    }
    window.resize(520, 800); // a narrower window lays the shown part out again
    QTest::qWait(200);
    watchdog.stop();
    return watchdog.worst().longestMs;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    ProgramLook::apply();
    TempStores stores;
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));

    const QString paragraphs =
        repeated(QStringLiteral("<p>پاراگرافی از پاسخ با چند واژه، تا پایان خط</p>"), 100000) +
        QStringLiteral("<p>ته</p>");
    const QString divs = repeated(QStringLiteral("<div>لایه "), 10000) + QStringLiteral("ته") +
                         repeated(QStringLiteral("</div>"), 10000);
    const QString heading = QStringLiteral("<h3>تحلیل و استدلال</h3>");
    struct Case {
        const char *name;
        QString answer;
        bool brief;
        int paragraphsShown;
    };
    const std::vector<Case> cases = {
        {"answer_turn_5mb_answer_view_ms", paragraphs, false, 0},
        {"answer_turn_5mb_brief_view_ms", paragraphs, true, 0},
        {"answer_turn_10000_divs_answer_view_ms", heading + divs, false, 0},
        {"answer_turn_10000_divs_brief_view_ms", divs, true, 0},
        {"answer_turn_width_change_3000_paragraphs_ms", paragraphs, false, 3000},
    };
    // An argument keeps only the cases whose name contains it (for profiling one of them).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    int failures = 0;
    for (const Case &shape : cases) {
        if (!only.isEmpty() && !QString::fromLatin1(shape.name).contains(only))
            continue;
        const QByteArray body = envelope(shape.answer);
        BenchServerThread server([body](ScriptableServer &s) {
            s.on(QStringLiteral("/api/AiAnswer/31"), [body](const RecordedRequest &) {
                return ScriptedResponse{200, body};
            });
        });
        if (!server.started()) {
            std::printf("%s: the loopback server did not start\n", shape.name);
            return 1;
        }
        openOnce(server.baseUrl(), shape.brief, shape.paragraphsShown); // fonts and caches warm
        std::vector<double> turns;
        for (int run = 0; run < runs; ++run) {
            const double turn = openOnce(server.baseUrl(), shape.brief, shape.paragraphsShown);
            if (turn < 0) {
                std::printf("%s: the answer was not shown within 60 s\n", shape.name);
                ++failures;
                break;
            }
            turns.push_back(turn);
        }
        if (turns.empty())
            continue;
        const double value = median(turns);
        std::printf("%s: envelope %.1f MB, longest turn median %.1f ms, worst %.1f ms over %zu "
                    "runs (budget %.0f)\n",
                    shape.name, body.size() / 1048576.0, value,
                    *std::max_element(turns.begin(), turns.end()), turns.size(), turnBudgetMs);
        BenchFigure::print(shape.name, value, "ms", turnBudgetMs);
    }
    return failures ? 1 : 0;
}
