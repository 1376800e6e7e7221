// The agenda over a large case list: building it (grouping by Persian day in the Tehran zone)
// and opening the section, measured as the longest turn of the interface thread.
#include "../common/figure_line.h"

#include "app_entry.h"
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "screens/agenda/agenda_screen.h"
#include "screens/register_screens.h"
#include "services/case_list_store.h"
#include "utils/court_sessions.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/app_style.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kelvora;

namespace {

constexpr int caseCount = 10000;
constexpr int withSessions = 2000;
const QDateTime now = QDateTime(QDate(2026, 12, 21), QTime(6, 0), Qt::UTC);

// Every fifth case has a session, spread from ten days back to eighty ahead; a third of them
// stored in UTC, the rest as the session picker writes them (wall clock, no offset).
QList<ProjectModel> cases() {
    QList<ProjectModel> list;
    list.reserve(caseCount);
    for (int i = 0; i < caseCount; ++i) {
        ProjectModel project;
        project.id = i + 1;
        project.title = QStringLiteral("پرونده شماره %1 دعوای حقوقی").arg(i + 1);
        project.status = QStringLiteral("InProgress");
        project.clientName = QStringLiteral("موکل %1").arg(i % 97);
        project.courtName = QStringLiteral("دادگاه عمومی حقوقی تهران");
        project.branch = QStringLiteral("شعبه %1").arg(i % 40 + 1);
        if (i % (caseCount / withSessions) == 0) {
            const int k = i / (caseCount / withSessions);
            const QDate day = now.date().addDays(k % 90 - 10);
            const QTime time(8 + k % 6, (k % 4) * 15);
            project.nextSessionDate =
                k % 3 == 0 ? QDateTime(day, time, Qt::UTC) : QDateTime(day, time, Qt::LocalTime);
        }
        list.append(std::move(project));
    }
    return list;
}

template <typename F> std::vector<double> timesMs(int runs, F &&body) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        body();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times;
}

// Runs the event loop for `ms` and gives the longest single turn.
double longestTurnMs(int ms) {
    QElapsedTimer total;
    total.start();
    double longest = 0;
    while (total.elapsed() < ms) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longest = std::max(longest, double(turn.nsecsElapsed()) / 1e6);
    }
    return longest;
}

void benchBuild(const QList<ProjectModel> &list) {
    const QTimeZone zone = CourtSessions::defaultZone();
    int listed = 0;
    const std::vector<double> times = timesMs(21, [&] {
        const CourtAgenda agenda = CourtSessions::build(list, now, zone);
        listed = agenda.upcomingCount() + agenda.pastCount();
    });
    std::printf("agenda built          %d cases, %d with sessions, %d listed: median %.2f ms, "
                "worst %.2f ms (budget 5 ms)\n",
                caseCount, withSessions, listed, times[times.size() / 2], times.back());
    BenchFigure::print("agenda built, 10000 cases (2000 with sessions)", times[times.size() / 2],
                       "ms", 5);
}

// Builds an agenda section in `layout` and paints it: the turn in which the shell builds the
// section and shows it. Gives the time and the screen.
std::pair<double, AgendaScreen *> buildAndPaint(QWidget &window, QVBoxLayout *layout) {
    QElapsedTimer timer;
    timer.start();
    auto *screen = new AgendaScreen;
    const double builtMs = double(timer.nsecsElapsed()) / 1e6;
    layout->addWidget(screen);
    screen->show();
    window.repaint();
    const double totalMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("  section built in %.1f ms, shown and painted in %.1f ms more\n", builtMs,
                totalMs - builtMs);
    return {totalMs, screen};
}

void benchOpen(const QList<ProjectModel> &list) {
    CaseListStore store;
    store.makeCurrent();
    CourtSessions::setClock([] { return now; });

    QWidget window;
    window.resize(1280, 720);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.show();
    longestTurnMs(200);

    // In the program the shell and its first section have painted before the agenda is built:
    // fonts, glyphs and the style are in use already. A first agenda over an empty list stands
    // for that; its own time is the cold figure.
    store.setProjects({});
    const auto [coldMs, cold] = buildAndPaint(window, layout);
    delete cold;
    longestTurnMs(100);

    store.setProjects(list);
    const auto [firstMs, screen] = buildAndPaint(window, layout);
    const double laterMs = longestTurnMs(500);

    // Back to the section later: hidden, shown again and painted.
    screen->hide();
    longestTurnMs(100);
    QElapsedTimer timer;
    timer.start();
    screen->show();
    window.repaint();
    const double againMs = double(timer.nsecsElapsed()) / 1e6;
    // An edited session: the store's new list rebuilds the agenda.
    timer.restart();
    store.setProjects(list);
    window.repaint();
    const double changedMs = double(timer.nsecsElapsed()) / 1e6;

    std::printf("agenda section opened: first turn %.1f ms, longest later turn %.1f ms, "
                "shown again %.1f ms, list changed %.1f ms (budget 50 ms each)\n",
                firstMs, laterMs, againMs, changedMs);
    std::printf("  cold (first screen of the process, empty list): %.1f ms\n", coldMs);
    BenchFigure::print("agenda section first turn (built and painted)", firstMs, "ms", 50);
    BenchFigure::print("agenda section first turn, cold process and empty list", coldMs, "ms");
    BenchFigure::print("agenda section longest later turn", laterMs, "ms", 50);
    BenchFigure::print("agenda section shown again", againMs, "ms", 50);
    BenchFigure::print("agenda rebuilt after a list change", changedMs, "ms", 50);
    delete screen;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    AppEntry::configureApplication();
    AppFonts::registerStartupFonts();
    QApplication::setFont(AppFonts::vazir(AppEntry::applicationFontPixelSize));
    const Theme theme = ThemeConfigs::getLightThemeData();
    CurrentTheme::instance().set(theme);
    AppStyle::apply(theme);

    registerScreens(); // the header's account chip and bell

    const QList<ProjectModel> list = cases();
    benchBuild(list);
    benchOpen(list);
    return 0;
}
