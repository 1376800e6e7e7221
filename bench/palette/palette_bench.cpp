// Prints the command palette's keystroke figures against a quarter of a 60 Hz frame (4 ms): the
// field's text changes, the list is ranked again (cases, the typed article, actions) and its
// rows rebuilt, and the list is painted. Over 10,000 loaded cases and 2,000 cached articles of 20
// laws. Run with QT_QPA_PLATFORM=offscreen; a release build gives the figures that count.
#include "../common/figure_line.h"
#include "features/palette/palette_view.h"
#include "widgets/general/app_fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace kelvora;

namespace {

constexpr int caseCount = 10000;
constexpr int lawCount = 20;
constexpr int articlesPerLaw = 100;
constexpr double budgetMs = 4;

// The remainders in makeCases and makeLaws (6, 5, 4 and 10) are the lengths of these four tables,
// so a table that loses an entry needs its remainder lowered too, or the index runs past its end.
const char *const titles[] = {
    "دعوای ملکی خانواده",
    "مطالبه وجه چک",
    "طلاق توافقی",
    "الزام به تنظیم سند رسمی",
    "اعتراض به رأی کمیسیون ماده صد",
    "خلع ید از ملک مشاعی و اجرت‌المثل ایام تصرف"};
// The empty entry leaves the cases with i % 5 == 3 without a client, 2,000 of the 10,000, and the
// query "رضایی" occurs in the client name of another 2,000, those with i % 5 == 0.
const char *const clients[] = {"علی رضایی", "مریم احمدی", "شرکت بازرگانی نوین پارس", "",
                               "حسین کریمی"};
const char *const courts[] = {"دادگاه عمومی حقوقی تهران", "دادگاه خانواده", "", "شورای حل اختلاف"};
const char *const lawNames[] = {"مدنی",
                                "آیین دادرسی مدنی",
                                "تجارت",
                                "کار",
                                "مجازات اسلامی",
                                "ثبت اسناد و املاک",
                                "روابط موجر و مستأجر",
                                "حمایت خانواده",
                                "صدور چک",
                                "بیمه"};

// Hands out a list held in memory, so no storage or network time enters the figures; QList shares
// its data, so returning it copies no cases.
class Cases : public PaletteCaseSource {
public:
    QList<ProjectModel> list;
    QList<ProjectModel> cases() const override { return list; }
};

// Answers from memory as well. The two loads that return an empty list and the cached getters
// together mean that articles can come only from what makeLaws put in the cache.
class Laws : public PaletteLawSource {
public:
    QList<LibraryLaw> laws;
    QList<LibraryArticle> articles;
    QList<LibraryLaw> cachedLaws() const override { return laws; }
    QList<LibraryArticle> cachedArticles() const override { return articles; }
    QCoro::Task<QList<LibraryLaw>> loadLaws() override { co_return laws; }
    QCoro::Task<QList<LibraryArticle>> loadArticles(qint64) override { co_return {}; }
    QCoro::Task<QList<LibraryTextMatch>> textSearch(QString) override { co_return {}; }
};

// Builds the same cases on each run, so figures can be compared. Title, client and court repeat
// together every 60 cases (the least common multiple of 6, 5 and 4); the number at the end of the
// title keeps each title distinct.
std::shared_ptr<Cases> makeCases() {
    auto cases = std::make_shared<Cases>();
    for (int i = 0; i < caseCount; ++i) {
        ProjectModel p;
        p.id = 10000 + i;
        p.title = QString::fromUtf8(titles[i % 6]) + u' ' + QString::number(i);
        // For i = 12 this gives "1402-100012". The query "1402-" therefore begins the numbers of
        // the 1,000 cases with i % 10 == 2.
        p.caseNumber = QStringLiteral("140%1-%2").arg(i % 10).arg(100000 + i);
        p.status = QStringLiteral("InProgress");
        p.createdAt = QDateTime(QDate(2024, 3, 20), QTime(9, 15), Qt::LocalTime);
        p.clientName = QString::fromUtf8(clients[i % 5]);
        p.courtName = QString::fromUtf8(courts[i % 4]);
        cases->list.append(p);
    }
    return cases;
}

// The articles of all the laws go into one flat list, tied to their law by lawId and a copy of its
// title.
std::shared_ptr<Laws> makeLaws() {
    auto laws = std::make_shared<Laws>();
    for (int l = 0; l < lawCount; ++l) {
        LibraryLaw law;
        law.id = l + 1;
        // Twenty laws share ten names: l = 0 and l = 10 both take "مدنی", and the suffix on the
        // second keeps the titles distinct.
        law.title = QStringLiteral("قانون ") + QString::fromUtf8(lawNames[l % 10]) +
                    (l >= 10 ? QStringLiteral(" (اصلاحی)") : QString());
        laws->laws.append(law);
        for (int a = 1; a <= articlesPerLaw; ++a) {
            LibraryArticle article;
            // Article 10 of law 3 gets id 3010. The ids stay unique as long as a law has no more
            // than 1000 articles.
            article.id = law.id * 1000 + a;
            article.lawId = law.id;
            article.lawTitle = law.title;
            article.number = QString::number(a);
            laws->articles.append(article);
        }
    }
    return laws;
}

} // namespace

int main(int argc, char **argv) {
    // Has to run before QApplication is constructed, which is when Qt picks its platform plugin. A
    // value set by the caller is kept; unset or empty becomes offscreen.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppFonts::registerStartupFonts();

    const QList<PaletteAction> actions = {
        {QStringLiteral("new-case"), QStringLiteral("ایجاد پرونده جدید"), {}},
        {QStringLiteral("section-0"), QStringLiteral("رفتن به داشبورد"), {}},
        {QStringLiteral("section-1"), QStringLiteral("رفتن به پرونده‌ها"), {}},
        {QStringLiteral("toggle-theme"), QStringLiteral("پوستهٔ تیره"), {}},
        {QStringLiteral("sign-out"), QStringLiteral("خروج از حساب"), {}}};
    QElapsedTimer openTimer;
    openTimer.start();
    const std::shared_ptr<Cases> cases = makeCases();
    const std::shared_ptr<Laws> laws = makeLaws();
    // Held in an optional so that reset() can destroy this view before the second opening is
    // timed, while the sources live on through their shared pointers.
    std::optional<PaletteView> first(std::in_place, cases, laws, actions);
    const double openMs = double(openTimer.nsecsElapsed()) / 1e6;
    first.reset();
    // Opened again over the same loaded list: its index is reused.
    openTimer.restart();
    PaletteView view(cases, laws, actions);
    const double reopenMs = double(openTimer.nsecsElapsed()) / 1e6;
    view.resize(616, 456);
    view.show();
    // Lets the pending show, resize and layout events run first, so that the canvas below takes
    // the viewport's settled size.
    QCoreApplication::processEvents();
    QImage canvas(view.list()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);

    // Typing an article reference letter by letter, then a client's name, a case number and an
    // action; each step is one keystroke: the field's text, the ranking, the rows, one paint.
    const QStringList typed = {"م",
                               "ما",
                               "ماد",
                               "ماده",
                               "ماده ۱",
                               "ماده ۱۰",
                               "ماده ۱۰ ق",
                               "ماده ۱۰ قانون",
                               "ماده ۱۰ قانون م",
                               "ماده ۱۰ قانون مدنی",
                               "۱۰ مدنی",
                               "مدنی ۱۰",
                               "رضایی",
                               "1402-",
                               "خلع ید",
                               "پوسته",
                               "zzz"};
    // Times one change of text and returns milliseconds. The earlier text is put back before the
    // timer starts, because QLineEdit signals no change when given the text it already holds. The
    // list is rendered straight into the image, so the paint falls inside the timing and doesn't
    // wait for the event loop.
    const auto keystroke = [&](const QString &before, const QString &text) {
        view.field()->setText(before);
        QElapsedTimer timer;
        timer.start();
        view.field()->setText(text);
        // The canvas is reused, so the previous paint is cleared first.
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        view.list()->viewport()->render(&painter);
        painter.end();
        return double(timer.nsecsElapsed()) / 1e6;
    };
    constexpr int runs = 9;
    std::vector<double> all;
    double slowest = 0; // the slowest keystroke, each taken as the median of its runs
    QString slowestText;
    for (int i = 0; i < typed.size(); ++i) {
        // The first query starts from an empty field. Later ones start from the entry before,
        // which may replace the whole text, as from "رضایی" to "1402-".
        const QString before = i > 0 ? typed[i - 1] : QString();
        keystroke(before, typed[i]); // warms the caches
        std::vector<double> times;
        for (int run = 0; run < runs; ++run)
            times.push_back(keystroke(before, typed[i]));
        // With nine runs, index 4 is the true middle; an even count would give the upper of the
        // two middle values.
        std::sort(times.begin(), times.end());
        all.insert(all.end(), times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf("  keystroke to %-24s %6.3f ms\n", qPrintable(typed[i]), median);
        // A strict comparison, so on a tie the earlier query is the one reported.
        if (median > slowest) {
            slowest = median;
            slowestText = typed[i];
        }
    }
    // Pools the 17 queries of nine runs each, 153 samples, so the median is index 76 and the last
    // element is the worst single run. One stalled run shows up there but barely moves the slowest
    // keystroke, which is a median of nine.
    std::sort(all.begin(), all.end());
    const double median = all[all.size() / 2];
    std::printf("palette open (index %d cases, %d articles)  %7.2f ms\n", caseCount,
                lawCount * articlesPerLaw, openMs);
    std::printf("palette keystroke  median %6.3f ms  slowest keystroke %6.3f ms (%s)  worst run "
                "%6.3f ms  (budget %g ms)\n",
                median, slowest, qPrintable(slowestText), all.back(), budgetMs);
    std::printf("palette open again over the same cases  %7.2f ms\n", reopenMs);
    BenchFigure::print("palette open, 10000 cases 2000 articles", openMs, "ms");
    BenchFigure::print("palette open again, 10000 cases 2000 articles", reopenMs, "ms");
    BenchFigure::print("palette keystroke median, 10000 cases 2000 articles", median, "ms");
    // The one figure here that is passed a budget; the others are printed without a limit.
    BenchFigure::print("palette slowest keystroke, 10000 cases 2000 articles", slowest, "ms",
                       budgetMs);
    BenchFigure::print("palette worst single run, 10000 cases 2000 articles", all.back(), "ms");
    return 0;
}
