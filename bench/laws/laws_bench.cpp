// Prints the article picker's figures over a law of 2000 articles: from a keystroke to the
// filtered, ranked list (the filter alone, and through the sheet's field and list model), and
// with the list laid out and its visible rows painted.
// Run with QT_QPA_PLATFORM=offscreen; a release build gives the figures that count.
#include "../common/alternate.h"
#include "../common/figure_line.h"
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "screens/laws/law_library_picker.h"
#include "screens/laws/law_library_picker_filter.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/bottom_sheet.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kelvora;

namespace {

constexpr int articleCount = 2000;
constexpr double keystrokeBudgetMs = 2.0; // as an absolute time, for the printed lines

const char16_t *const titles[] = {
    u"شرایط صحت معامله", u"اهلیت طرفین", u"عیب پنهان مبیع", u"مهلت اعلام عیب ۱۲ روزه",
    u"فسخ قرارداد",      u"ودیعه اجاره", u"تخلیه ملک",      u""};
const char16_t *const sources[] = {u"", u"amended", u"", u"added", u"", u"repealed"};

QList<LibraryArticle> articles() {
    QList<LibraryArticle> list;
    for (int i = 1; i <= articleCount; ++i) {
        LibraryArticle article;
        article.id = i;
        article.lawId = 1;
        article.lawTitle = QStringLiteral("قانون نمونه");
        article.number = i % 97 == 0 ? QStringLiteral("%1 مکرر").arg(i) : QString::number(i);
        const QString title = QString::fromUtf16(titles[i % 8]);
        if (!title.isEmpty())
            article.title = title;
        const QString source = QString::fromUtf16(sources[i % 6]);
        if (!source.isEmpty())
            article.sourceType = source;
        list.append(article);
    }
    return list;
}

// The worst keystroke through the field and the model as a multiple of the worst bare scan of
// the same rows for the same queries, measured turn by turn: 2 ms against 0.14 ms, the bare
// scan's worst in the quietest run measured here.
constexpr double keystrokeWorstRatioBudget = 14;

struct Timing {
    double median = 0;
    double worst = 0;
    double referenceMedian = 0;
    double referenceWorst = 0;
    double ratio = 0; // median of the ratios of each keystroke to its reference
};

// Each keystroke, then the reference for the same query, in turn.
template <typename Step, typename Reference>
Timing measure(const QStringList &queries, int rounds, Step step, Reference reference) {
    std::vector<double> samples, references;
    for (int round = 0; round < rounds; ++round) {
        for (const QString &query : queries) {
            samples.push_back(BenchAlternate::timeMs([&] { step(query); }));
            references.push_back(BenchAlternate::timeMs([&] { reference(query); }));
        }
    }
    const BenchAlternate::Result pairs = BenchAlternate::fromPairs(samples, references);
    return {pairs.valueMs, *std::max_element(samples.begin(), samples.end()), pairs.referenceMs,
            *std::max_element(references.begin(), references.end()), pairs.ratio};
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppFonts::registerStartupFonts();
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());

    const QList<LibraryArticle> list = articles();
    QList<LawLibraryPickerFilter::Row> rows;
    for (const LibraryArticle &article : list)
        rows.append(libraryArticlePickerRow(article));

    // What a person types: a number digit by digit (Persian digits), a word of a title, two
    // words, a query that finds nothing, and erasing back to empty.
    const QStringList queries = {
        QStringLiteral("۱"),
        QStringLiteral("۱۲"),
        QStringLiteral("۱۲۳"),
        QStringLiteral("۱۲"),
        QStringLiteral(""),
        QStringLiteral("ع"),
        QStringLiteral("عیب"),
        QStringLiteral("عیب پنهان"),
        QStringLiteral("مکرر ۹"),
        QStringLiteral("اصلاحی"),
        QStringLiteral("ناموجود متن"),
        QStringLiteral(""),
    };

    QElapsedTimer build;
    build.start();
    const LawLibraryPickerFilter filter(rows);
    const double buildMs = double(build.nsecsElapsed()) / 1e6;

    int kept = 0;
    // The reference: the same rows' texts scanned for the query by a bare substring search.
    const auto bareScan = [&](const QString &query) {
        for (const LawLibraryPickerFilter::Row &row : rows)
            kept += row.label.contains(query) || row.secondLine.contains(query);
    };
    const Timing filterOnly = measure(
        queries, 50, [&](const QString &query) { kept += int(filter.filter(query).size()); },
        bareScan);

    // The real sheet: a keystroke changes the field, which filters and resets the list model.
    QWidget window;
    window.resize(1000, 800);
    window.show();
    auto task = showLawLibraryPickerRows(&window, QStringLiteral("شماره یا عنوان ماده را بنویسید"),
                                         rows, QStringLiteral("انتخاب ماده"));
    auto *sheet = window.findChild<BottomSheet *>(QStringLiteral("law-library-picker-sheet"));
    QElapsedTimer settle;
    settle.start();
    while (sheet->progress() < 1.0 && settle.elapsed() < 2000)
        QCoreApplication::processEvents();
    auto *field = sheet->findChild<QLineEdit *>(QStringLiteral("law-library-picker-search"));
    auto *view = sheet->findChild<QListView *>(QStringLiteral("law-library-picker-list"));

    const Timing keystroke = measure(
        queries, 20, [&](const QString &query) { field->setText(query); }, bareScan);
    const Timing keystrokeFrame = measure(
        queries, 20,
        [&](const QString &query) {
            field->setText(query);
            view->doItemsLayout();
            view->viewport()->grab(); // paints the rows on screen
        },
        bareScan);

    std::printf("Article picker over %d articles (%lld kept in all, to keep the work real)\n",
                articleCount, static_cast<long long>(kept));
    std::printf("  normal forms of the entries, once per picker: %.3f ms\n", buildMs);
    std::printf("  keystroke, filter and rank:          median %.3f ms, worst %.3f ms\n",
                filterOnly.median, filterOnly.worst);
    std::printf("  keystroke through field and model:   median %.3f ms, worst %.3f ms "
                "(budget %.1f ms)\n",
                keystroke.median, keystroke.worst, keystrokeBudgetMs);
    std::printf("  the same with layout and painting:   median %.3f ms, worst %.3f ms\n",
                keystrokeFrame.median, keystrokeFrame.worst);
    std::printf("  a bare substring scan of the rows:   median %.3f ms, worst %.3f ms\n",
                keystroke.referenceMedian, keystroke.referenceWorst);
    const char *bare = "the same rows scanned by a bare substring search";
    BenchFigure::printWithReference("article picker over 2000 articles: keystroke, worst",
                                    keystroke.worst, "ms", bare, keystroke.referenceWorst,
                                    keystroke.worst / keystroke.referenceWorst,
                                    keystrokeWorstRatioBudget);
    BenchFigure::printWithReference("article picker over 2000 articles: keystroke, median",
                                    keystroke.median, "ms", bare, keystroke.referenceMedian,
                                    keystroke.ratio);
    BenchFigure::printWithReference(
        "article picker over 2000 articles: keystroke with painting, worst", keystrokeFrame.worst,
        "ms", bare, keystrokeFrame.referenceWorst,
        keystrokeFrame.worst / keystrokeFrame.referenceWorst);
    sheet->close();
    return 0;
}
