// Prints the case list's figures against the frame budget of a 60 Hz display (16.7 ms):
// reading the list answer into records, one keystroke in the search field, painting one
// window-full of cards while scrolling, and the memory the loaded cases add.
// Run with QT_QPA_PLATFORM=offscreen; a release build gives the figures that count.
#include "../common/alternate.h"
#include "../common/bare_text.h"
#include "../common/figure_line.h"
#include "../common/sample_answers.h"
#include "models/project_model.h"
#include "screens/projects/widgets/project_card_delegate.h"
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

#ifdef KELVORA_BENCH_SIMDJSON
#include <simdjson.h>
#endif

using namespace kelvora;

namespace {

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

// Budgets as multiples of their references, translated from the absolute budgets they replace
// with the reference's time in the quietest run measured here. A window-full of cards: a 60 Hz
// frame, 8 ms, against the same rows laid out bare (1.07 ms for 2000 cases, 1.35 ms for 10,000).
// The worst frame of a series is printed beside it but not judged: one preemption of the process on
// a shared machine decides it, for the cards as for their reference.
double paintRatioBudget(int count) {
    return count <= 2000 ? 7.5 : 5.9;
}

// The slowest keystroke (normalise, rank, count line, popup rows) against the same texts scanned
// for the typed letters by a bare substring search: 1 ms against 0.16 ms for 2000 cases, 5 ms
// against 1.27 ms for 10,000.
double keystrokeRatioBudget(int count) {
    return count <= 2000 ? 6 : 4;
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

#ifdef KELVORA_BENCH_SIMDJSON
// The same bytes, read by simdjson and turned into the program's JSON values: what the reading
// rules (which read nlohmann values) would cost on top of simdjson if it did the parsing.
Json fromSimdjson(simdjson::dom::element element) {
    switch (element.type()) {
    case simdjson::dom::element_type::ARRAY: {
        Json list = Json::array();
        for (simdjson::dom::element item : simdjson::dom::array(element))
            list.push_back(fromSimdjson(item));
        return list;
    }
    case simdjson::dom::element_type::OBJECT: {
        Json object = Json::object();
        for (simdjson::dom::key_value_pair field : simdjson::dom::object(element))
            object.emplace(std::string(field.key), fromSimdjson(field.value));
        return object;
    }
    case simdjson::dom::element_type::INT64:
        return Json(int64_t(element));
    case simdjson::dom::element_type::UINT64:
        return Json(uint64_t(element));
    case simdjson::dom::element_type::DOUBLE:
        return Json(double(element));
    case simdjson::dom::element_type::STRING:
        return Json(std::string(std::string_view(element)));
    case simdjson::dom::element_type::BOOL:
        return Json(bool(element));
    case simdjson::dom::element_type::NULL_VALUE:
        return Json();
    }
    return Json();
}
#endif

void benchRead(int count) {
    const QByteArray answer = BenchSamples::listAnswer(count);
    qsizetype sink = 0;
    // The reading as the case service does it, against nlohmann parsing the same bytes alone.
    const BenchAlternate::Result read = BenchAlternate::measure(
        15, [&] { sink += readProjects(answer).size(); },
        [&] { sink += qsizetype(Json::parse(answer.constBegin(), answer.constEnd()).size()); });
    std::printf("read list answer   %6d cases  %5.2f MB JSON   %7.2f ms, parsing alone %7.2f ms, "
                "ratio %.2f  (budget %s)\n",
                count, answer.size() / 1048576.0, read.valueMs, read.referenceMs, read.ratio,
                count <= 2000 ? "3 x parsing" : "-");
    BenchAlternate::print(figureName("read list answer", count).c_str(), read,
                          "the same bytes parsed by nlohmann alone",
                          count <= 2000 ? 3 : BenchFigure::noBudget);

#ifdef KELVORA_BENCH_SIMDJSON
    // Would simdjson pay? Its parse alone, and its parse turned into the values the readers take.
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(answer.constData(), size_t(answer.size()));
    const BenchAlternate::Result simd = BenchAlternate::measure(
        15, [&] { sink += qsizetype(parser.parse(padded).get_object().size()); },
        [&] { sink += qsizetype(Json::parse(answer.constBegin(), answer.constEnd()).size()); });
    const BenchAlternate::Result simdValues = BenchAlternate::measure(
        15, [&] { sink += qsizetype(fromSimdjson(parser.parse(padded).value()).size()); },
        [&] { sink += qsizetype(Json::parse(answer.constBegin(), answer.constEnd()).size()); });
    std::printf("simdjson           %6d cases  parse alone %7.2f ms (%.2f x nlohmann's %.2f ms); "
                "parse into the readers' values %7.2f ms (%.2f x nlohmann's)  [%lld]\n",
                count, simd.valueMs, simd.ratio, simd.referenceMs, simdValues.valueMs,
                simdValues.ratio, (long long)sink);
    BenchAlternate::print(figureName("simdjson parse alone", count).c_str(), simd,
                          "the same bytes parsed by nlohmann alone");
    BenchAlternate::print(figureName("simdjson parse into the readers values", count).c_str(),
                          simdValues, "the same bytes parsed by nlohmann alone");
#else
    std::printf("(simdjson not found at configuration: no comparison)  [%lld]\n", (long long)sink);
#endif
}

void benchKeystroke(int count) {
    const QList<ProjectModel> projects = readProjects(BenchSamples::listAnswer(count));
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
    // The reference: the same texts scanned for the typed letters by a bare substring search.
    qsizetype sink = 0;
    const auto bareScan = [&](const QString &text) {
        for (const ProjectModel &p : projects)
            sink += p.title.contains(text) || p.clientName.value_or(QString()).contains(text) ||
                    p.caseNumber.value_or(QString()).contains(text);
    };
    BenchAlternate::Result worst;
    std::vector<double> all, allReferences;
    for (const QString &text : typed) {
        const BenchAlternate::Result step = BenchAlternate::measure(
            15,
            [&] {
                const QString query = ProjectSearch::normalizeSearch(text);
                const ProjectSearch::Result result = search.search(rows, query);
                const QString countLine =
                    QString::number(result.matchCount) + QStringLiteral(" نتیجه پیدا شد");
                QList<ProjectModel> shown;
                for (const ProjectSearch::Hit &hit : result.suggestions)
                    shown.append(projects[hit.row]);
                popup.setSuggestions(shown);
                (void)countLine;
            },
            [&] { bareScan(text); });
        if (step.ratio > worst.ratio)
            worst = step;
        all.push_back(step.valueMs);
        allReferences.push_back(step.referenceMs);
    }
    const BenchAlternate::Result median = BenchAlternate::fromPairs(all, allReferences);
    std::printf("search keystroke   %6d cases  median %6.3f ms (%.2f x a bare scan)  worst %6.3f "
                "ms (%.2f x a bare scan of %.3f ms) [%lld]\n",
                count, median.valueMs, median.ratio, worst.valueMs, worst.ratio, worst.referenceMs,
                (long long)sink);
    BenchAlternate::print(figureName("search keystroke, median", count).c_str(), median,
                          "the same texts scanned by a bare substring search");
    BenchAlternate::print(figureName("search keystroke, worst", count).c_str(), worst,
                          "the same texts scanned by a bare substring search",
                          keystrokeRatioBudget(count));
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

    QList<ProjectModel> projects = readProjects(BenchSamples::listAnswer(count));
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
    // The texts of the cards a frame shows, for the reference: the same rows laid out bare.
    const auto shownRows = [&] {
        std::vector<BenchBareText::Row> shown;
        const QRect viewport = grid->viewport()->rect();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (!grid->visualRect(model.index(row, 0)).intersects(viewport))
                continue;
            const ProjectModel &p = model.projects()[model.sourceRow(row)];
            shown.push_back({{p.title, p.clientName.value_or(QString()),
                              p.courtName.value_or(QString()) + u' ' + p.branch.value_or(QString()),
                              p.caseNumber.value_or(QString())}});
        }
        return shown;
    };
    // Warm up the glyph and shadow caches as the first frames on screen do.
    grid->viewport()->render(&frame);
    std::vector<double> times, references;
    qreal sink = 0;
    for (int step = 0; step < 40; ++step) {
        bar->setValue(bar->maximum() * step / 40);
        const std::vector<BenchBareText::Row> shown = shownRows();
        frame.fill(Qt::white);
        times.push_back(BenchAlternate::timeMs([&] { grid->viewport()->render(&frame); }));
        frame.fill(Qt::white);
        references.push_back(BenchAlternate::timeMs([&] {
            QPainter painter(&frame);
            sink += BenchBareText::draw(painter, shown, ProjectCardDelegate::detailFont(),
                                        grid->viewport()->width(), grid->columns());
        }));
    }
    const BenchAlternate::Result paint = BenchAlternate::fromPairs(times, references);
    // The worst frame against the worst reference frame.
    const double worst = *std::max_element(times.begin(), times.end());
    const double worstReference = *std::max_element(references.begin(), references.end());
    std::printf(
        "paint window-full  %6d cases  %d columns  median %6.2f ms (%.2f x the bare texts' %.2f "
        "ms)  worst %6.2f ms (bare %.2f); layout on load %.1f ms, all cards measured after %.1f "
        "ms (%d more turns: the first, with the first paint, %.1f ms; the longest other %.1f "
        "ms) [%d]\n",
        count, grid->columns(), paint.valueMs, paint.ratio, paint.referenceMs, worst,
        worstReference, layoutMs, measuredMs, turns, firstTurnMs, longestTurnMs, int(sink) % 10);
    BenchFigure::print(figureName("case list layout in the load's turn", count).c_str(), layoutMs,
                       "ms");
    BenchFigure::print(figureName("case list longest later layout turn", count).c_str(),
                       longestTurnMs, "ms");
    BenchAlternate::print(figureName("paint window-full of cards, median", count).c_str(), paint,
                          "the same rows laid out with bare QTextLayout", paintRatioBudget(count));
    BenchFigure::printWithReference(
        figureName("paint window-full of cards, worst", count).c_str(), worst, "ms",
        "the worst frame of the same rows laid out with bare QTextLayout", worstReference,
        worst / worstReference);
}

void benchMemory(int count) {
    const QByteArray answer = BenchSamples::listAnswer(count);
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
        file.write(BenchSamples::listAnswer(std::atoi(argv[3])));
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
