// Prints median times for the citation check of an answer of about 200 KB that cites articles
// all through it: recognising and resolving its citations with the laws and articles already
// cached (as on every answer after the first of a session), and the answer view's first screen
// with the citations of its open section marked. Run with QT_QPA_PLATFORM=offscreen on a
// release build.
#include "../common/figure_line.h"
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "services/law_catalog.h"
#include "utils/citation_resolver.h"
#include "utils/html_text_utils.h"
#include "widgets/collapsible_answer_view.h"
#include "widgets/html_viewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace kelvora;

namespace {

constexpr int lawCount = 60;
constexpr int articlesPerLaw = 1200;

QList<LibraryLaw> sampleLaws() {
    QList<LibraryLaw> laws;
    laws.append({1, QStringLiteral("قانون مدنی"), {}, {}});
    laws.append(
        {2,
         QStringLiteral(
             "قانون آیین دادرسی دادگاه‌های عمومی و انقلاب در امور مدنی"),
         {},
         {}});
    laws.append({3, QStringLiteral("قانون نمونه قراردادها و تعهدات (متن آزمایشی)"), {}, {}});
    for (int i = 4; i <= lawCount; ++i)
        laws.append(
            {i, QStringLiteral("قانون نمونه شماره %1 درباره موضوع %2").arg(i).arg(i * 7), {}, {}});
    return laws;
}

QList<LibraryArticle> sampleArticles(qint64 lawId) {
    QList<LibraryArticle> list;
    list.reserve(articlesPerLaw);
    for (int n = 1; n <= articlesPerLaw; ++n)
        list.append({lawId * 100000 + n, lawId, QString(), QString::number(n)});
    return list;
}

// Headed sections of paragraphs citing articles the way answers do: by full title, cut title,
// "همان قانون", a range, a note, a law left out, and articles and laws the library lacks.
QString sampleAnswer(int bytes, int sections) {
    const QStringList paragraphs = {
        QStringLiteral(
            "<p>طبق <strong>ماده ۱۹۰ قانون مدنی</strong> برای صحت هر معامله شرایط "
            "اساسی لازم است؛ قصد طرفین و رضای آن‌ها و اهلیت طرفین. همچنین ماده ۱۹۱ "
            "همان قانون عقد را محقق به قصد انشا می‌داند.</p>\n"),
        QStringLiteral(
            "<p>به موجب مواد ۵۱ تا ۵۳ قانون آیین دادرسی دادگاه‌های عمومی و انقلاب در "
            "امور مدنی دادخواست باید به زبان فارسی باشد. ماده ۵۴ نیز همین را "
            "می‌گوید.</p>\n"),
        QStringLiteral("<ul><li>تبصره ۲ ماده 12 قانون نمونه قراردادها و تعهدات (متن آزمایشی)"
                       "</li><li>ماده ۹۸۷۶ قانون مدنی که در کتابخانه نیست</li><li>ماده ۴ قانون "
                       "ساختگی ثبت اسناد</li></ul>\n"),
        QStringLiteral(
            "<p>تاریخ ۱۴۰۲/۰۱/۱۵ و شماره ۰۹۱۲۱۲۳۴۵۶۷ ماده اولیه پرونده‌اند، نه "
            "استناد.</p>\n"),
    };
    const QStringList titles = {QStringLiteral("خلاصهٔ موضوع"), QStringLiteral("تحلیل و استدلال"),
                                QStringLiteral("مواد قانونی مرتبط"),
                                QStringLiteral("نتیجه‌گیری")};
    const int perSection = bytes / sections;
    QString answer;
    for (int s = 0; s < sections; ++s) {
        answer += QStringLiteral("<h3>") + titles[s % titles.size()] + QStringLiteral("</h3>\n");
        const qsizetype start = answer.toUtf8().size();
        int i = 0;
        while (answer.toUtf8().size() - start < perSection)
            answer += paragraphs[i++ % paragraphs.size()];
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

// The laws and article lists the session holds, as the check reads them.
std::shared_ptr<CitationResolver> cachedResolver(const QList<Citation> &citations) {
    const LawCatalog &catalog = LawCatalog::instance();
    QList<LibraryLaw> laws = *catalog.cachedLaws();
    QHash<qint64, QList<LibraryArticle>> articles;
    for (qint64 id : CitationResolver(laws, {}).lawsNamed(citations))
        articles.insert(id, *catalog.cachedArticles(id));
    return std::make_shared<CitationResolver>(std::move(laws), std::move(articles));
}

// The answer screen's view, with its open section's citations marked, laid out at the
// window's width, its first screen painted.
int firstScreen(const QString &answer, const std::shared_ptr<const CitationResolver> &resolver) {
    const QColor background = CurrentTheme::get().colors.surface;
    CollapsibleAnswerView view(answer, background);
    view.resize(800, 720);
    view.setCitationResolver(resolver);
    QApplication::sendPostedEvents(); // the section body loads its page
    QApplication::processEvents();    // and marks it in the next turn
    view.resize(800, view.sizeHint().height());
    QImage canvas(800, 720, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    view.render(&painter, QPoint(), QRegion(0, 0, 800, 720));
    const HtmlViewer *body = view.sectionBody(view.initialSectionIndex());
    return body ? int(body->citationMarks().size()) : 0;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
    const QList<LibraryLaw> laws = sampleLaws();
    QHash<qint64, QList<LibraryArticle>> articles;
    for (const LibraryLaw &law : laws)
        articles.insert(law.id, sampleArticles(law.id));
    LawCatalog::instance().seedForTesting(laws, articles);

    const QString answer = sampleAnswer(200 * 1024, 10);
    const double kb = answer.toUtf8().size() / 1024.0;
    const QString text = HtmlTextUtils::plainTextFromHtml(answer);
    qsizetype found = 0;
    qsizetype verified = 0;
    const double check = medianMs(51, [&] {
        const QList<Citation> citations = recognizeCitations(text);
        const std::shared_ptr<CitationResolver> resolver = cachedResolver(citations);
        const QList<ResolvedCitation> resolved = resolver->resolve(citations);
        found = 0;
        verified = 0;
        for (const ResolvedCitation &c : resolved) {
            for (const ResolvedArticle &a : c.articles) {
                ++found;
                verified += a.status == CitationStatus::verified ? 1 : 0;
            }
        }
    });
    const double recognise = medianMs(51, [&] { found += recognizeCitations(text).size() * 0; });
    const double withText = medianMs(51, [&] {
        found += recognizeCitations(HtmlTextUtils::plainTextFromHtml(answer)).size() * 0;
    });

    const std::shared_ptr<CitationResolver> resolver = cachedResolver(recognizeCitations(text));
    int marks = firstScreen(answer, resolver); // fonts and caches warm
    const double screen = medianMs(15, [&] { marks = firstScreen(answer, resolver); });
    const double plainScreen = medianMs(15, [&] { firstScreen(answer, nullptr); });

    std::printf("answer %.0f KB, %lld cited articles (%lld verified), %d laws x %d articles\n", kb,
                (long long)found, (long long)verified, lawCount, articlesPerLaw);
    std::printf("  recognise + resolve (cached)     median %7.2f ms  (target <= 5)\n", check);
    std::printf("  recognise alone                  median %7.2f ms\n", recognise);
    std::printf("  plain text + recognise           median %7.2f ms\n", withText);
    std::printf("  first screen, %3d marks          median %7.2f ms  (target <= 50)\n", marks,
                screen);
    std::printf("  first screen, no citation check  median %7.2f ms\n", plainScreen);
    BenchFigure::print("citations recognise and resolve, 200 KB answer, cached library", check,
                       "ms", 5);
    BenchFigure::print("citations recognise alone, 200 KB answer", recognise, "ms");
    BenchFigure::print("answer view first screen with citations marked, 200 KB answer", screen,
                       "ms", 50);
    return marks > 0 ? 0 : 1;
}
