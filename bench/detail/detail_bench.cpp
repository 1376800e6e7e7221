// Prints median times for a case with 1000 entries: from the server's answer (bytes) to the
// painted screen, narrow on the timeline tab and extra wide with both panels, and the time
// to paint one frame while scrolling the timeline. Run with QT_QPA_PLATFORM=offscreen on a
// release build.
#include "../common/figure_line.h"
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "models/case_detail_model.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/widgets/timeline_list_view.h"
#include "screens/register_screens.h"
#include "utils/json_read.h"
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

// The detail answer of a case with `count` entries of every kind, texts of varied length.
QByteArray sampleAnswer(int count) {
    QByteArray entries;
    const QString base =
        QStringLiteral("موکل اعلام کرد که مستأجر از پرداخت اجاره خودداری کرده و قرارداد را فسخ شده "
                       "می‌داند؛ "
                       "باید اظهارنامه ارسال و در جلسه بعد مدارک پرداخت ارائه شود. ");
    for (int i = 0; i < count; ++i) {
        const int type = 1 + i % 11;
        const QString content = base.repeated(1 + i % 4).left(60 + (i * 37) % 400);
        const QString extra = type == 1   ? QStringLiteral(",\"aiAnswerId\":%1").arg(i)
                              : type == 5 ? QStringLiteral(",\"title\":\"عنوان %1\"").arg(i)
                                          : QString();
        entries += QStringLiteral("%1{\"id\":%2,\"caseId\":7,\"entryTypeId\":%3,\"content\":\"%4\","
                                  "\"createdAt\":\"2024-%5-%6T%7:00:00\",\"isDeleted\":false%8}")
                       .arg(i ? QStringLiteral(",") : QString())
                       .arg(i + 1)
                       .arg(type)
                       .arg(content)
                       .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                       .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                       .arg(i % 24, 2, 10, QLatin1Char('0'))
                       .arg(extra)
                       .toUtf8();
    }
    return "{\"id\":7,\"title\":\"اجاره\",\"status\":\"InProgress\",\"priority\":\"Normal\","
           "\"createdAt\":\"2023-01-01T08:00:00\",\"clientName\":\"رضایی\",\"entries\":[" +
           entries + "]}";
}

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
    const QByteArray answer = sampleAnswer(1000);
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
    for (const Shape &shape : {Shape{"detail_open_1000_narrow_timeline_ms", {700, 900}, true},
                               Shape{"detail_open_1000_wide_ms", {1400, 900}, false}}) {
        std::vector<double> times;
        for (int run = 0; run < 7; ++run) {
            auto *screen = openedScreen(shape.size);
            if (shape.timelineTab)
                screen->setShowingTimeline(true);
            QImage target(shape.size, QImage::Format_ARGB32_Premultiplied);
            times.push_back(openOnce(screen, screen, answer, target));
            delete screen;
        }
        const double value = median(times);
        std::printf("%s: median %.2f ms over %zu runs\n", shape.name, value, times.size());
        BenchFigure::print(shape.name, value, "ms", 50);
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
        std::vector<double> frames;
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
        }
        const double worst = *std::max_element(frames.begin(), frames.end());
        const double value = median(frames);
        std::printf("timeline, whole viewport repainted per step: %zu frames, median %.3f ms, "
                    "worst %.3f ms\n",
                    frames.size(), value, worst);
        BenchFigure::print("detail_timeline_full_repaint_frame_ms", value, "ms", 8);
        BenchFigure::print("detail_timeline_full_repaint_worst_ms", worst, "ms");

        // As the window does it: each step is painted through the window's own update.
        std::vector<double> scrolled;
        bar->setValue(0);
        QApplication::processEvents();
        for (int value = 0; value < bar->maximum() && scrolled.size() < 2000; value += 60) {
            QElapsedTimer timer;
            timer.start();
            bar->setValue(value);
            QApplication::processEvents();
            scrolled.push_back(timer.nsecsElapsed() / 1e6);
        }
        const double scrolledWorst = *std::max_element(scrolled.begin(), scrolled.end());
        std::printf("timeline scrolled: %zu frames, median %.3f ms, worst %.3f ms\n",
                    scrolled.size(), median(scrolled), scrolledWorst);
        BenchFigure::print("detail_timeline_scroll_frame_ms", median(scrolled), "ms", 8);
        BenchFigure::print("detail_timeline_scroll_worst_frame_ms", scrolledWorst, "ms", 8);
        delete screen;
    }
    return 0;
}
