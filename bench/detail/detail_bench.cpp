// Prints median times for a case with 1000 entries: from the server's answer (bytes) to the
// painted screen, narrow on the timeline tab and extra wide with both panels, and the time
// to paint one frame while scrolling the timeline. Run with QT_QPA_PLATFORM=offscreen on a
// release build.
#include "../common/alternate.h"
#include "../common/bare_text.h"
#include "../common/figure_line.h"
#include "../common/sample_answers.h"
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "models/case_detail_model.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/widgets/timeline_list_view.h"
#include "screens/register_screens.h"
#include "utils/json_read.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/app_style.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kelvora;

namespace {

// Budgets as multiples of their references, translated from the absolute budgets with the
// reference's time on a quiet machine. Opening a 1000-entry case, to the painted screen: 25 ms
// against about 8.7 ms for parsing the same bytes alone and laying the first screen's entries
// out bare (estimated: 41 ms measured on a quiet machine before the references existed, over
// the ratio of 4.7 measured since).
constexpr double openRatioBudget = 2.9;
// A frame of the scrolled timeline: 8 ms against about 4.7 ms for as many entries' texts laid
// out bare. The worst frame of a series is printed beside it but not judged (one preemption of
// the process decides it).
constexpr double frameRatioBudget = 1.7;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Parses the answer, applies it to `screen` and paints the whole window once.
double openOnce(ProjectDetailTimelineScreen *screen, QWidget *window, const QByteArray &answer,
                QImage &target) {
    QElapsedTimer timer;
    timer.start();
    const CaseDetailModel detail = CaseDetailModel::fromJson(JsonRead::parse(answer));
    screen->_applyDetail(detail);
    QApplication::sendPostedEvents();
    target.fill(Qt::white);
    QPainter painter(&target);
    window->render(&painter);
    painter.end();
    return timer.nsecsElapsed() / 1e6;
}

// The texts of `count` entries from `first` on, as the reference lays them out.
std::vector<BenchBareText::Row> entryRows(const CaseDetailModel &detail, int first, int count) {
    std::vector<BenchBareText::Row> rows;
    for (int i = first; i < first + count && i < int(detail.entries.size()); ++i)
        rows.push_back({{detail.entries[i].content}});
    return rows;
}

// How many entries' texts laid out bare fill `height` at `width`.
int entriesFilling(const CaseDetailModel &detail, qreal width, qreal height) {
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    int count = 1;
    while (count < int(detail.entries.size()) &&
           BenchBareText::draw(painter, entryRows(detail, 0, count), AppFonts::vazir(14), width) <
               height)
        ++count;
    return count;
}

// The reference of an opening: the same bytes parsed by nlohmann alone, and the first screen's
// entries laid out with bare QTextLayout.
double referenceOpenMs(const QByteArray &answer, const CaseDetailModel &detail, int shown,
                       const QSize &size, QImage &target) {
    return BenchAlternate::timeMs([&] {
        const Json parsed = Json::parse(answer.constBegin(), answer.constEnd());
        target.fill(Qt::white);
        QPainter painter(&target);
        BenchBareText::draw(painter, entryRows(detail, 0, shown), AppFonts::vazir(14),
                            size.width());
        if (parsed.is_discarded())
            std::abort();
    });
}

// A shown screen whose own load (no server here) has already failed, so no late answer can
// change what is measured.
ProjectDetailTimelineScreen *openedScreen(const QSize &size) {
    ProjectModel project;
    project.id = 7;
    project.title = QStringLiteral("اجاره");
    auto *screen = new ProjectDetailTimelineScreen(project);
    screen->resize(size);
    screen->show();
    QElapsedTimer wait;
    wait.start();
    while (screen->isLoading() && wait.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return screen;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // The screen's header gets its account chip and bell, as in the program.
    registerScreens();
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
    // The program's own style (thin style-sheet scroll bars, not the default style's), as the
    // program starts with it; KELVORA_BENCH_DEFAULT_STYLE=1 keeps the default style.
    if (!qEnvironmentVariableIsSet("KELVORA_BENCH_DEFAULT_STYLE"))
        AppStyle::apply(CurrentTheme::get());
    const QByteArray answer = BenchSamples::detailAnswer(1000);
    std::printf("answer: %lld bytes, 1000 entries\n", qint64(answer.size()));
    {
        std::vector<double> parses;
        for (int run = 0; run < 7; ++run) {
            QElapsedTimer timer;
            timer.start();
            const CaseDetailModel detail = CaseDetailModel::fromJson(JsonRead::parse(answer));
            parses.push_back(timer.nsecsElapsed() / 1e6);
            if (detail.entries.size() != 1000)
                return 1;
        }
        std::printf("reading the answer alone: median %.2f ms\n", median(parses));
    }

    struct Shape {
        const char *name;
        QSize size;
        bool timelineTab;
    };
    const CaseDetailModel parsedDetail = CaseDetailModel::fromJson(JsonRead::parse(answer));
    for (const Shape &shape : {Shape{"detail_open_1000_narrow_timeline_ms", {700, 900}, true},
                               Shape{"detail_open_1000_wide_ms", {1400, 900}, false}}) {
        const int shown = entriesFilling(parsedDetail, shape.size.width(), shape.size.height());
        QImage target(shape.size, QImage::Format_ARGB32_Premultiplied);
        std::vector<double> times, references;
        for (int run = 0; run < 15; ++run) {
            auto *screen = openedScreen(shape.size);
            if (shape.timelineTab)
                screen->setShowingTimeline(true);
            // Turn by turn, in either order, the opening and its reference.
            if (run % 2)
                references.push_back(
                    referenceOpenMs(answer, parsedDetail, shown, shape.size, target));
            times.push_back(openOnce(screen, screen, answer, target));
            if (!(run % 2))
                references.push_back(
                    referenceOpenMs(answer, parsedDetail, shown, shape.size, target));
            delete screen;
        }
        const BenchAlternate::Result open = BenchAlternate::fromPairs(times, references);
        std::printf("%s: median %.2f ms over %zu runs, %.2f x the reference's %.2f ms (parsing "
                    "alone and %d entries laid out bare)\n",
                    shape.name, open.valueMs, times.size(), open.ratio, open.referenceMs, shown);
        BenchAlternate::print(shape.name, open,
                              "the same bytes parsed by nlohmann alone and the first screen's "
                              "entries laid out with bare QTextLayout",
                              openRatioBudget);
    }

    // Scrolling: one frame per 60-pixel step through the whole timeline.
    {
        CaseDetailModel detail = CaseDetailModel::fromJson(JsonRead::parse(answer));
        auto *screen = openedScreen(QSize(700, 900));
        screen->_applyDetail(detail);
        screen->setShowingTimeline(true);
        QApplication::sendPostedEvents();
        auto *list = screen->findChild<TimelineListView *>(QStringLiteral("case-full-timeline"));
        if (!list) {
            std::printf("no timeline list\n");
            return 1;
        }
        QImage frame(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QImage bare(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        // The reference of a frame: as many entries' texts as fill the viewport, from the
        // entry at the same share of the list, laid out bare.
        const int perFrame =
            entriesFilling(detail, list->viewport()->width(), list->viewport()->height());
        const auto referenceFrame = [&](int value) {
            const int first = int(qint64(value) * int(detail.entries.size()) /
                                  qMax(1, list->verticalScrollBar()->maximum() + 1));
            const std::vector<BenchBareText::Row> rows = entryRows(detail, first, perFrame);
            return BenchAlternate::timeMs([&] {
                bare.fill(Qt::white);
                QPainter painter(&bare);
                BenchBareText::draw(painter, rows, AppFonts::vazir(14), bare.width());
            });
        };
        std::vector<double> frames, frameReferences;
        QScrollBar *bar = list->verticalScrollBar();
        for (int value = 0; value < bar->maximum() && frames.size() < 2000; value += 60) {
            QElapsedTimer timer;
            timer.start();
            bar->setValue(value);
            frame.fill(Qt::white);
            QPainter painter(&frame);
            list->viewport()->render(&painter);
            painter.end();
            frames.push_back(timer.nsecsElapsed() / 1e6);
            frameReferences.push_back(referenceFrame(value));
        }
        const BenchAlternate::Result repaint = BenchAlternate::fromPairs(frames, frameReferences);
        const double worst = *std::max_element(frames.begin(), frames.end());
        std::printf("timeline, whole viewport repainted per step: %zu frames, median %.3f ms "
                    "(%.2f x %d entries laid out bare, %.3f ms), worst %.3f ms\n",
                    frames.size(), repaint.valueMs, repaint.ratio, perFrame, repaint.referenceMs,
                    worst);
        BenchAlternate::print("detail_timeline_full_repaint_frame_ms", repaint,
                              "as many entries laid out with bare QTextLayout", frameRatioBudget);
        BenchFigure::print("detail_timeline_full_repaint_worst_ms", worst, "ms");

        // As the window does it: each step is painted through the window's own update.
        std::vector<double> scrolled, scrolledReferences;
        bar->setValue(0);
        QApplication::processEvents();
        for (int value = 0; value < bar->maximum() && scrolled.size() < 2000; value += 60) {
            QElapsedTimer timer;
            timer.start();
            bar->setValue(value);
            QApplication::processEvents();
            scrolled.push_back(timer.nsecsElapsed() / 1e6);
            scrolledReferences.push_back(referenceFrame(value));
        }
        const BenchAlternate::Result scroll =
            BenchAlternate::fromPairs(scrolled, scrolledReferences);
        const size_t worstAt =
            size_t(std::max_element(scrolled.begin(), scrolled.end()) - scrolled.begin());
        const double scrolledWorst = scrolled[worstAt];
        const double worstReference =
            *std::max_element(scrolledReferences.begin(), scrolledReferences.end());
        std::printf("timeline scrolled: %zu frames, median %.3f ms (%.2f x bare), worst %.3f ms "
                    "(bare frames' worst %.3f ms)\n",
                    scrolled.size(), scroll.valueMs, scroll.ratio, scrolledWorst, worstReference);
        BenchAlternate::print("detail_timeline_scroll_frame_ms", scroll,
                              "as many entries laid out with bare QTextLayout", frameRatioBudget);
        BenchFigure::printWithReference(
            "detail_timeline_scroll_worst_frame_ms", scrolledWorst, "ms",
            "the worst frame of as many entries laid out with bare QTextLayout", worstReference,
            scrolledWorst / worstReference);
        delete screen;
    }
    return 0;
}
