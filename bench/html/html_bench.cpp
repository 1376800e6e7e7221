// Prints median times for the AI answer path on an answer of about 200 KB: turning it into
// plain text (for copying), splitting it into sections, and laying out and painting the first
// screen of the answer view. Run with QT_QPA_PLATFORM=offscreen on a release build.
#include "../common/figure_line.h"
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
#include <string>
#include <vector>

using namespace kelvora;

namespace {

// An answer in the shape the assistant writes: headed sections of paragraphs and lists with
// bold citations and entities, `sections` of them, grown until it reaches `bytes` of UTF-8.
QString sampleAnswer(int bytes, int sections) {
    const QString paragraph = QStringLiteral(
        "<p>طبق <strong>ماده ۱۹۰ قانون مدنی</strong> برای صحت هر معامله شرایط اساسی لازم است؛ "
        "قصد طرفین و رضای آن‌ها، اهلیت طرفین، موضوع معین که مورد معامله باشد و "
        "مشروعیت "
        "جهت "
        "معامله. در این پرونده &laquo;خواهان&raquo; باید ثابت کند که قرارداد &amp; الحاقیه "
        "آن با رعایت این شرایط تنظیم شده است.</p>\n");
    const QString list = QStringLiteral(
        "<ul><li>ارائهٔ اصل قرارداد و رسید پرداخت&nbsp;ها</li><li>استعلام از دفتر اسناد رسمی"
        "</li><li>شهادت شهود حاضر در جلسه</li></ul>\n");
    const QStringList titles = {QStringLiteral("خلاصهٔ موضوع"), QStringLiteral("تحلیل و استدلال"),
                                QStringLiteral("مواد قانونی مرتبط"),
                                QStringLiteral("نتیجه‌گیری")};
    const int perSection = bytes / sections;
    QString answer;
    for (int s = 0; s < sections; ++s) {
        answer += QStringLiteral("<h3>") + titles[s % titles.size()] + QStringLiteral("</h3>\n");
        const qsizetype start = answer.toUtf8().size();
        while (answer.toUtf8().size() - start < perSection)
            answer += paragraph + list;
    }
    return answer;
}

double medianMs(int runs, const std::function<void()> &work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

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
        file.write(sampleAnswer(200 * 1024, 10).toUtf8());
        return 0;
    }
    QApplication app(argc, argv);
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());

    struct Case {
        const char *name;
        int sections;
    };
    for (const Case &shape : {Case{"10 sections", 10}, Case{"4 sections", 4}}) {
        const QString answer = sampleAnswer(200 * 1024, shape.sections);
        const double kb = answer.toUtf8().size() / 1024.0;
        qsizetype sink = 0;
        const double plain =
            medianMs(51, [&] { sink += HtmlTextUtils::plainTextFromHtml(answer).size(); });
        const double split =
            medianMs(51, [&] { sink += AnswerSectionParser::parseSections(answer).size(); });
        firstScreen(answer); // fonts and caches warm
        const double screen = medianMs(15, [&] { firstScreen(answer); });
        std::printf("answer %.0f KB, %s (checksum %lld)\n", kb, shape.name, (long long)sink);
        std::printf("  plainTextFromHtml           median %7.2f ms  (target <= 5)\n", plain);
        std::printf("  split into sections         median %7.2f ms  (target <= 10)\n", split);
        std::printf("  answer view first screen    median %7.2f ms  (target <= 50)\n", screen);
        const std::string suffix = std::string(", 200 KB answer, ") + shape.name;
        BenchFigure::print(("plainTextFromHtml" + suffix).c_str(), plain, "ms", 5);
        BenchFigure::print(("split into sections" + suffix).c_str(), split, "ms", 10);
        BenchFigure::print(("answer view first screen" + suffix).c_str(), screen, "ms", 50);
    }
    return 0;
}
