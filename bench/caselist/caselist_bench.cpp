// Prints the case list's figures against the frame budget of a 60 Hz display (16.7 ms):
// reading the list answer into records, one keystroke in the search field, painting one
// window-full of cards while scrolling, and the memory the loaded cases add.
// Run with QT_QPA_PLATFORM=offscreen; a release build gives the figures that count.
#include "../common/figure_line.h"
#include "models/project_model.h"
#include "screens/projects/widgets/project_card_grid.h"
#include "screens/projects/widgets/project_list_model.h"
#include "screens/projects/widgets/project_search_popup.h"
#include "utils/json_read.h"
#include "utils/project_search.h"
#include "widgets/general/app_fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>
#include <vector>

using namespace kelvora;

namespace {

const char *const titles[] = {
    "دعوای ملکی خانواده",
    "مطالبه وجه چک",
    "طلاق توافقی",
    "الزام به تنظیم سند رسمی",
    "اعتراض به رأی کمیسیون ماده صد",
    "خلع ید از ملک مشاعی و اجرت‌المثل ایام تصرف"};
const char *const clients[] = {"علی رضایی", "مریم احمدی", "شرکت بازرگانی نوین پارس", "",
                               "حسین کریمی"};
const char *const courts[] = {"دادگاه عمومی حقوقی تهران", "دادگاه خانواده", "", "شورای حل اختلاف"};
const char *const statuses[] = {"New", "InProgress", "Closed", "in-progress"};

// The list answer as the server sends it: about 500 bytes per case.
QByteArray listAnswer(int count) {
    Json items = Json::array();
    for (int i = 0; i < count; ++i) {
        Json item = Json::object();
        item["id"] = 10000 + i;
        item["userId"] = 7;
        item["title"] = std::string(titles[i % 6]) + " " + std::to_string(i);
        item["caseNumber"] = "140" + std::to_string(i % 10) + "-" + std::to_string(100000 + i);
        item["status"] = statuses[i % 4];
        item["priority"] = i % 3 == 0 ? "High" : "Normal";
        item["createdAt"] = "2024-03-20T09:15:00";
        item["updatedAt"] = i % 2 ? Json("2025-01-05T12:00:00Z") : Json();
        item["closedAt"] = nullptr;
        item["clientName"] = clients[i % 5];
        item["courtName"] = courts[i % 4];
        item["branch"] = std::to_string(i % 40 + 1);
        item["judgeName"] = i % 2 ? "قاضی محمدی" : "";
        item["nextSessionDate"] = i % 3 ? Json("2025-06-01T10:30:00") : Json();
        item["description"] = "شرح کوتاهی از پرونده برای نمایش در فهرست و جستجو.";
        items.push_back(std::move(item));
    }
    Json body = Json::object();
    body["isSuccess"] = true;
    body["data"] = Json::object({{"items", items}, {"total", count}});
    return QByteArray::fromStdString(body.dump());
}

// What the case service does with one page of the answer.
QList<ProjectModel> readProjects(const QByteArray &answer) {
    const Json body = JsonRead::parse(answer);
    QList<ProjectModel> projects;
    const Json *items = JsonRead::list(body.at("data"), "items");
    projects.reserve(qsizetype(items->size()));
    for (const Json &item : *items) {
        if (item.is_object())
            projects.append(ProjectModel::_projectFromJson(item));
    }
    return projects;
}

std::string figureName(const char *what, int count) {
    return std::string(what) + ", " + std::to_string(count) + " cases";
}

template <typename F> double medianMs(int runs, F &&body) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        body();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

size_t heapInUse() {
    malloc_trim(0);
    return mallinfo2().uordblks;
}

void benchRead(int count) {
    const QByteArray answer = listAnswer(count);
    const double ms = medianMs(9, [&] { (void)readProjects(answer); });
    std::printf("read list answer   %6d cases  %5.2f MB JSON   %7.2f ms  (budget %s)\n", count,
                answer.size() / 1048576.0, ms, count <= 2000 ? "20 ms" : "-");
    BenchFigure::print(figureName("read list answer", count).c_str(), ms, "ms",
                       count <= 2000 ? 20 : BenchFigure::noBudget);
}

void benchKeystroke(int count) {
    const QList<ProjectModel> projects = readProjects(listAnswer(count));
    ProjectSearch search;
    search.reset(projects);
    QList<int> rows;
    for (int i = 0; i < projects.size(); ++i)
        rows.append(i);
    ProjectSearchPopup popup;
    popup.resize(600, ProjectSearchPopup::maxHeight);
    // Typing "خلع ید" letter by letter, then a number and a name: each step is one keystroke
    // (normalise the field, rank, count line, popup rows).
    const QStringList typed = {"خ", "خل", "خلع", "خلع ", "خلع ی", "خلع ید", "12", "رضایی", "zzz"};
    double worst = 0;
    std::vector<double> all;
    for (const QString &text : typed) {
        const double ms = medianMs(15, [&] {
            const QString query = ProjectSearch::normalizeSearch(text);
            const ProjectSearch::Result result = search.search(rows, query);
            const QString countLine =
                QString::number(result.matchCount) + QStringLiteral(" نتیجه پیدا شد");
            QList<ProjectModel> shown;
            for (const ProjectSearch::Hit &hit : result.suggestions)
                shown.append(projects[hit.row]);
            popup.setSuggestions(shown);
            (void)countLine;
        });
        worst = std::max(worst, ms);
        all.push_back(ms);
    }
    std::sort(all.begin(), all.end());
    std::printf("search keystroke   %6d cases  median %6.3f ms  worst %6.3f ms  (budget %s)\n",
                count, all[all.size() / 2], worst, count <= 2000 ? "1 ms" : "5 ms");
    BenchFigure::print(figureName("search keystroke, median", count).c_str(), all[all.size() / 2],
                       "ms");
    BenchFigure::print(figureName("search keystroke, worst", count).c_str(), worst, "ms",
                       count <= 2000 ? 1 : 5);
}

void benchPaint(int count) {
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    window.resize(1280, 720);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *grid = new ProjectCardGrid;
    ProjectListModel model;
    layout->addWidget(grid);
    grid->setModel(&model);
    window.show();
    QCoreApplication::processEvents();

    QList<ProjectModel> projects = readProjects(listAnswer(count));
    QList<int> rows;
    for (int i = 0; i < projects.size(); ++i)
        rows.append(i);
    QElapsedTimer layoutTimer;
    layoutTimer.start();
    model.reset(std::move(projects), rows);
    const double layoutMs = double(layoutTimer.nsecsElapsed()) / 1e6;
    // The cards away from the view are measured over the following turns of the event loop.
    int turns = 0;
    double longestTurnMs = 0;
    double firstTurnMs = 0;
    while (!grid->isFullyMeasured() && turns < 100000) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        const double turnMs = double(turn.nsecsElapsed()) / 1e6;
        // The first turn also paints the window with the new cards for the first time.
        if (turns == 0)
            firstTurnMs = turnMs;
        else
            longestTurnMs = std::max(longestTurnMs, turnMs);
        ++turns;
    }
    const double measuredMs = double(layoutTimer.nsecsElapsed()) / 1e6;

    QImage frame(grid->viewport()->size() * window.devicePixelRatio(),
                 QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(window.devicePixelRatio());
    QScrollBar *bar = grid->verticalScrollBar();
    // Warm up the glyph and shadow caches as the first frames on screen do.
    grid->viewport()->render(&frame);
    std::vector<double> times;
    for (int step = 0; step < 40; ++step) {
        bar->setValue(bar->maximum() * step / 40);
        frame.fill(Qt::white);
        QElapsedTimer timer;
        timer.start();
        grid->viewport()->render(&frame);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "paint window-full  %6d cases  %d columns  median %6.2f ms  worst %6.2f ms  "
        "(budget 8 ms); layout on load %.1f ms, all cards measured after %.1f ms "
        "(%d more turns: the first, with the first paint, %.1f ms; the longest other %.1f ms)\n",
        count, grid->columns(), times[times.size() / 2], times.back(), layoutMs, measuredMs, turns,
        firstTurnMs, longestTurnMs);
    BenchFigure::print(figureName("case list layout in the load's turn", count).c_str(), layoutMs,
                       "ms");
    BenchFigure::print(figureName("case list longest later layout turn", count).c_str(),
                       longestTurnMs, "ms");
    BenchFigure::print(figureName("paint window-full of cards, median", count).c_str(),
                       times[times.size() / 2], "ms");
    BenchFigure::print(figureName("paint window-full of cards, worst", count).c_str(), times.back(),
                       "ms", 8);
}

void benchMemory(int count) {
    const QByteArray answer = listAnswer(count);
    const size_t before = heapInUse();
    {
        auto *projects = new QList<ProjectModel>(readProjects(answer));
        auto *search = new ProjectSearch;
        search->reset(*projects);
        auto *model = new ProjectListModel;
        QList<int> rows;
        for (int i = 0; i < projects->size(); ++i)
            rows.append(i);
        // The screen keeps the records once, in its model; the index holds their texts.
        model->reset(*projects, rows);
        delete projects;
        const size_t after = heapInUse();
        std::printf("memory added       %6d cases  %6.2f MB  (budget %s)\n", count,
                    double(after - before) / 1048576.0, count <= 2000 ? "15 MB" : "-");
        BenchFigure::print(figureName("memory added by loaded cases", count).c_str(),
                           double(after - before) / 1048576.0, "MB",
                           count <= 2000 ? 15 : BenchFigure::noBudget);
        delete model;
        delete search;
    }
}

} // namespace

int main(int argc, char **argv) {
    // bench/run builds the same list elsewhere: --write-answer FILE COUNT writes the answer.
    if (argc == 4 && std::strcmp(argv[1], "--write-answer") == 0) {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(listAnswer(std::atoi(argv[3])));
        return 0;
    }
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppFonts::registerStartupFonts();
    for (const int count : {2000, 10000}) {
        benchRead(count);
        benchKeystroke(count);
        benchPaint(count);
        benchMemory(count);
    }
    return 0;
}
