// Prints median times for the AI answer path on an answer of about 200 KB: turning it into
// plain text (for copying), splitting it into sections, and laying out and painting the first
// screen of the answer view. Run with QT_QPA_PLATFORM=offscreen on a release build.
#include "../common/alternate.h"
#include "../common/figure_line.h"
#include "../common/sample_answers.h"
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "utils/answer_section_parser.h"
#include "utils/html_text_utils.h"
#include "widgets/collapsible_answer_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gumbo.h>
#include <string>
#include <vector>

using namespace kelvora;

namespace {

// The reference of every figure here: the same HTML parsed by gumbo alone.
size_t gumboAlone(const QByteArray &html) {
    GumboOutput *output =
        gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(), size_t(html.size()));
    const size_t children = output->root->v.element.children.length;
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return children;
}

// Budgets as multiples of gumbo's parse of the same answer, translated from the absolute budgets
// (5, 10 and 50 ms) with gumbo's time on a quiet machine, about 8.2 ms (estimated: splitting
// took 9.2 ms on a quiet machine before the references existed, 1.12 times gumbo since).
constexpr double plainTextRatioBudget = 0.6;
constexpr double splitRatioBudget = 1.2;
constexpr double firstScreenRatioBudget = 6.1;

// Builds the view as the answer screen does, lays it out at the window's width and paints
// the first screen of it.
void firstScreen(const QString &answer) {
    const QColor background = CurrentTheme::get().colors.surface;
    CollapsibleAnswerView view(answer, background);
    view.resize(800, 720);
    QApplication::sendPostedEvents(); // the section body loads its page
    view.resize(800, view.sizeHint().height());
    QImage canvas(800, 720, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    view.render(&painter, QPoint(), QRegion(0, 0, 800, 720));
}

} // namespace

int main(int argc, char **argv) {
    // bench/run hands this very answer to other converters: --write-answer FILE writes it.
    if (argc == 3 && std::strcmp(argv[1], "--write-answer") == 0) {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(BenchSamples::answerHtml(200 * 1024, 10).toUtf8());
        return 0;
    }
    QApplication app(argc, argv);
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());

    struct Case {
        const char *name;
        int sections;
    };
    for (const Case &shape : {Case{"10 sections", 10}, Case{"4 sections", 4}}) {
        const QString answer = BenchSamples::answerHtml(200 * 1024, shape.sections);
        const double kb = answer.toUtf8().size() / 1024.0;
        const QByteArray bytes = answer.toUtf8();
        qsizetype sink = 0;
        const auto reference = [&] {
            sink += qsizetype(gumboAlone(bytes));
        };
        const BenchAlternate::Result plain = BenchAlternate::measure(
            51, [&] { sink += HtmlTextUtils::plainTextFromHtml(answer).size(); }, reference);
        const BenchAlternate::Result split = BenchAlternate::measure(
            51, [&] { sink += AnswerSectionParser::parseSections(answer).size(); }, reference);
        firstScreen(answer); // fonts and caches warm
        const BenchAlternate::Result screen = BenchAlternate::measure(
            15, [&] { firstScreen(answer); }, reference);
        std::printf("answer %.0f KB, %s (checksum %lld); gumbo alone median %.2f ms\n", kb,
                    shape.name, (long long)sink, plain.referenceMs);
        std::printf("  plainTextFromHtml           median %7.2f ms  %5.2f x gumbo\n", plain.valueMs,
                    plain.ratio);
        std::printf("  split into sections         median %7.2f ms  %5.2f x gumbo\n", split.valueMs,
                    split.ratio);
        std::printf("  answer view first screen    median %7.2f ms  %5.2f x gumbo\n",
                    screen.valueMs, screen.ratio);
        const std::string suffix = std::string(", 200 KB answer, ") + shape.name;
        const char *gumbo = "the same HTML parsed by gumbo alone";
        BenchAlternate::print(("plainTextFromHtml" + suffix).c_str(), plain, gumbo,
                              plainTextRatioBudget);
        BenchAlternate::print(("split into sections" + suffix).c_str(), split, gumbo,
                              splitRatioBudget);
        BenchAlternate::print(("answer view first screen" + suffix).c_str(), screen, gumbo,
                              firstScreenRatioBudget);
    }
    return 0;
}
