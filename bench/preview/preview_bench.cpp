// Prints how long the document preview takes from being opened to its first painted page:
// a 200-page A4 PDF with text on every page, the first time in the run (the PDF module is
// loaded then, as for a user's first PDF) and the median of later opens, against the budget
// of 300 ms; and a 12-megapixel photo. Run with QT_QPA_PLATFORM=offscreen; a release build
// gives the figures that count.
#include "../common/figure_line.h"
#include "screens/projects/document_preview_screen.h"
#include "widgets/general/navigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kelvora;

namespace {

constexpr int pageCount = 200;
constexpr double budgetMs = 300;

bool writePdf(const QString &path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    QFont font = painter.font();
    for (int page = 1; page <= pageCount; ++page) {
        if (page > 1)
            writer.newPage();
        font.setPixelSize(24);
        painter.setFont(font);
        painter.drawText(QPointF(60, 80), QStringLiteral("Page %1 of the brief").arg(page));
        font.setPixelSize(11);
        painter.setFont(font);
        for (int line = 0; line < 45; ++line)
            painter.drawText(QPointF(60, 120 + line * 15),
                             QStringLiteral("Line %1: the parties agree that the lease ends on "
                                            "the date written in the contract.")
                                 .arg(line + 1));
    }
    return painter.end();
}

// Milliseconds from opening the preview of `path` to its first painted page; negative when
// no page was shown within ten seconds.
double openToFirstPage(Navigator *navigator, const QString &path) {
    QElapsedTimer clock;
    clock.start();
    auto *screen = new DocumentPreviewScreen(path, QStringLiteral("لایحه"));
    QEventLoop loop;
    double shownAt = -1;
    QObject::connect(screen, &DocumentPreviewScreen::pageShown, &loop, [&] {
        shownAt = double(clock.nsecsElapsed()) / 1e6;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    navigator->push(screen);
    if (shownAt < 0)
        loop.exec();
    if (screen->failure() != PreviewDocument::Failure::none || screen->pageCount() < 1) {
        std::fprintf(stderr, "the preview could not show %s\n", qPrintable(path));
        shownAt = -1;
    } else if (screen->kind() == DocumentKind::pdf && screen->pageCount() != pageCount) {
        std::fprintf(stderr, "the preview counted %d pages, not %d\n", screen->pageCount(),
                     pageCount);
        shownAt = -1;
    }
    screen->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return shownAt;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("brief.pdf"));
    if (!writePdf(pdf)) {
        std::fprintf(stderr, "writing the sample PDF failed\n");
        return 1;
    }
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 4000, 3000);
        gradient.setColorAt(0, Qt::darkBlue);
        gradient.setColorAt(1, Qt::yellow);
        painter.fillRect(image.rect(), gradient);
        painter.end();
        if (!image.save(photo, "jpeg", 90)) {
            std::fprintf(stderr, "writing the sample photo failed\n");
            return 1;
        }
    }

    QWidget window;
    window.resize(1280, 720);
    auto *navigator = new Navigator(&window);
    (new QVBoxLayout(&window))->addWidget(navigator);
    navigator->push(new Page);
    window.show();
    QCoreApplication::processEvents();

    const double first = openToFirstPage(navigator, pdf);
    std::vector<double> again;
    for (int run = 0; run < 7; ++run)
        again.push_back(openToFirstPage(navigator, pdf));
    std::vector<double> photos;
    for (int run = 0; run < 5; ++run)
        photos.push_back(openToFirstPage(navigator, photo));

    std::printf("200-page PDF to its first painted page: %.1f ms the first time (PDF module "
                "loaded), %.1f ms median of %zu later opens\n",
                first, median(again), again.size());
    std::printf("12-megapixel photo to its first painted picture: %.1f ms median of %zu\n",
                median(photos), photos.size());
    BenchFigure::print("preview_pdf_200_pages_first_page_first_open", first, "ms", budgetMs);
    BenchFigure::print("preview_pdf_200_pages_first_page", median(again), "ms", budgetMs);
    BenchFigure::print("preview_photo_12mp_first_paint", median(photos), "ms");
    return first < 0 || median(again) < 0 ? 1 : 0;
}
