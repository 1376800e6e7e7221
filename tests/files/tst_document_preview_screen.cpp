/*
 * Drives the preview screen through its own widgets: a test writes a document into a temporary
 * directory, pushes the screen onto a navigator in an active window, clicks buttons or sends keys,
 * and reads back the screen's state, labels and toasts. Fakes stand in for the file picker and the
 * default application: answers are queued in them beforehand and requests are read out afterwards.
 * Saving ends asynchronously, so those tests count operationFinished signals before they look at
 * the disk. init and cleanup build and tear down the whole setting around each test and each data
 * row, so nothing carries over.
 */
#include "platform/pdf_module.h"
#include "screens/projects/document_preview_screen.h"
#include "support/fake_file_opener.h"
#include "support/fake_file_picker.h"
#include "support/program_look.h"
#include "support/sample_documents.h"
#include "support/temp_stores.h"
#include "utils/persian_digits.h"
#include "widgets/general/navigator.h"
#include "widgets/general/state_view.h"
#include "widgets/general/toast_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace kelvora;

namespace {

// How many pixels of `image` are clearly darker than paper: text was drawn.
int inkPixels(const QImage &image) {
    // Only every second row and column is read, so the result counts samples, not pixels: a 100 x
    // 100 image gives at most 2500. A sample is ink when its grey value, 0 to 255, is under 100.
    int ink = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            ink += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    return ink;
}

} // namespace

class TestDocumentPreviewScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void pdfPagesAndZoom();
    void pictureFitsTheView();
    void unreadableFilesSayWhy_data();
    void unreadableFilesSayWhy();
    void saveCopiesTheWholeFile();
    void saveFailureLeavesNothing();
    void defaultApplication();
    void closingWhileTheSaveDialogIsOpen();

private:
    // The pointer is good only while the screen lives; a closed screen is deleted later from the
    // event loop, so hold it in a QPointer when it may close.
    DocumentPreviewScreen *open(const QString &path);
    void click(QWidget *screen, const QString &name);
    QString toast() const { return ToastHost::of(_window.get())->currentMessage(); }

    // Members are destroyed in reverse order, so the window would go before the fakes, the
    // directory and the stores. cleanup keeps the same order explicitly.
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<QTemporaryDir> _dir;
    std::shared_ptr<FakeFilePicker> _picker;
    std::shared_ptr<FakeFileOpener> _opener;
    std::unique_ptr<QWidget> _window;
    // A child of _window and deleted with it, so it dangles between cleanup and the next init.
    Navigator *_navigator = nullptr;
};

void TestDocumentPreviewScreen::init() {
    _stores = std::make_unique<TempStores>();
    _dir = std::make_unique<QTemporaryDir>();
    // The shared pointers are kept so that tests can queue answers and read requests on the same
    // objects the screen reaches through the installed instance.
    _picker = FakeFilePicker::install();
    _opener = FakeFileOpener::install();
    _window = std::make_unique<QWidget>();
    _window->resize(1000, 760);
    _navigator = new Navigator(_window.get());
    (new QVBoxLayout(_window.get()))->addWidget(_navigator);
    // An empty page at the bottom of the stack: the preview is pushed over something, and closing
    // it uncovers a page.
    _navigator->push(new Page);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    // Keyboard focus and window shortcuts need an active window, so the key tests depend on this
    // wait. If it fails in init, Qt Test does not run the test function.
    _window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(_window.get()));
    // Far longer than a test takes: a toast cannot expire before its text is read, and a check
    // that no toast shows cannot pass because one has already gone.
    ToastHost::of(_window.get())->setDuration(60000);
}

void TestDocumentPreviewScreen::cleanup() {
    // The window goes first, while the fakes, the files and the stores that its screens may use
    // still exist.
    _window.reset();
    // Objects handed to deleteLater are destroyed here and not in the middle of the next test,
    // when the fakes would be different ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FilePicker::setInstance(nullptr);
    FileOpener::setInstance(nullptr);
    _dir.reset();
    _stores.reset();
}

DocumentPreviewScreen *TestDocumentPreviewScreen::open(const QString &path) {
    // The title differs from the file names, so a save dialog that suggests "brief.pdf" must have
    // taken it from the path.
    auto *screen = new DocumentPreviewScreen(path, QStringLiteral("قرارداد اجاره"));
    _navigator->push(screen);
    // One turn of the event loop lets posted show and layout events through. It does not promise a
    // drawn page, so sizes are still awaited with QTRY_VERIFY.
    QTest::qWait(1);
    return screen;
}

void TestDocumentPreviewScreen::click(QWidget *screen, const QString &name) {
    auto *button = screen->findChild<QAbstractButton *>(name);
    // A failed check returns from this helper only; the calling test records the failure and runs
    // on. Visibility and enabled state are checked because a click on a disabled button would
    // silently do nothing.
    QVERIFY2(button && button->isVisible() && button->isEnabled(), qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

void TestDocumentPreviewScreen::pdfPagesAndZoom() {
    // Checked first, so that an absent PDF module is reported as such and not as a wrong page
    // count further down.
    QVERIFY(PdfModule::isLoaded());
    const QString path = _dir->filePath(QStringLiteral("brief.pdf"));
    QVERIFY(SampleDocuments::writePdf(path, 4));
    DocumentPreviewScreen *screen = open(path);
    // The spy starts after the screen is open, so the first page's signal may or may not be in it.
    // Later checks therefore look at the last entry, not at an exact count.
    QSignalSpy pages(screen, &DocumentPreviewScreen::pageShown);
    QCOMPARE(screen->kind(), DocumentKind::pdf);
    QCOMPARE(screen->failure(), PreviewDocument::Failure::none);
    QCOMPARE(screen->pageCount(), 4);
    auto *label = requireChild<QLabel>(screen, QStringLiteral("preview-page-label"));
    // The label counts from one in Persian digits, while currentPage counts from zero: index 0
    // reads as page 1 of 4.
    QCOMPARE(label->text(), QStringLiteral("صفحه ۱ از ۴"));
    QVERIFY(!requireChild<QAbstractButton>(screen, "preview-previous-page")->isEnabled());
    QVERIFY(!requireChild<QWidget>(screen, "preview-error")->isVisible());

    // Fitted to the width of the view, and the page carries the document's text.
    auto *scroll = requireChild<QScrollArea>(screen, QStringLiteral("preview-scroll"));
    QTRY_VERIFY(!screen->shownPageSize().isEmpty());
    QVERIFY(screen->isFitted());
    // The margin is taken off on both sides. The width may differ by one pixel because a fitted
    // size is rounded to whole pixels.
    const int across = scroll->viewport()->width() - 2 * DocumentPreviewScreen::pageMargin;
    QVERIFY2(
        qAbs(screen->shownPageSize().width() - across) <= 1,
        qPrintable(QStringLiteral("%1 vs %2").arg(screen->shownPageSize().width()).arg(across)));
    // The page is A4, 297 by 210 mm, about 1.414. At a width of 900 the height rounds to 1273,
    // which stays well inside the tolerance.
    QVERIFY(qAbs(screen->shownPageSize().height() / double(screen->shownPageSize().width()) -
                 297.0 / 210.0) < 0.01);
    auto *canvas = requireChild<QWidget>(screen, QStringLiteral("preview-canvas"));
    QVERIFY(inkPixels(canvas->grab().toImage()) > 50);

    // Next and previous with the buttons and the keys; the ends stop.
    scroll->setFocus();
    click(screen, QStringLiteral("preview-next-page"));
    QCOMPARE(screen->currentPage(), 1);
    QCOMPARE(label->text(), QStringLiteral("صفحه ۲ از ۴"));
    // From index 1 two presses lead to 2 and then 3, the last of four pages; one more press must
    // leave it there instead of wrapping or running past the end.
    QTest::keyClick(scroll, Qt::Key_PageDown);
    QTest::keyClick(scroll, Qt::Key_PageDown);
    QCOMPARE(screen->currentPage(), 3);
    QVERIFY(!requireChild<QAbstractButton>(screen, "preview-next-page")->isEnabled());
    QTest::keyClick(scroll, Qt::Key_PageDown);
    QCOMPARE(screen->currentPage(), 3);
    QTest::keyClick(scroll, Qt::Key_PageUp);
    QCOMPARE(label->text(), QStringLiteral("صفحه ۳ از ۴"));
    click(screen, QStringLiteral("preview-previous-page"));
    QCOMPARE(screen->currentPage(), 1);
    // The signal may arrive after currentPage has already changed, so it is awaited. It carries
    // the zero-based index.
    QTRY_VERIFY(pages.count() >= 1);
    QTRY_COMPARE(pages.last().first().toInt(), 1);

    // Zoom: Ctrl+= and the button enlarge by a step, Ctrl+- shrinks, Ctrl+0 fits again.
    const qreal fitted = screen->scale();
    const QSize fittedSize = screen->shownPageSize();
    // Fitting is offered only when it would change something, so the button is off while the page
    // is fitted.
    QVERIFY(!requireChild<QAbstractButton>(screen, "preview-fit")->isEnabled());
    QTest::keyClick(scroll, Qt::Key_Equal, Qt::ControlModifier);
    QVERIFY(!screen->isFitted());
    QCOMPARE(screen->scale(), fitted * DocumentPreviewScreen::zoomStep);
    QVERIFY(screen->shownPageSize().width() > fittedSize.width());
    QVERIFY(scroll->horizontalScrollBar()->maximum() > 0); // wider than the view now
    click(screen, QStringLiteral("preview-zoom-in"));
    // Two steps of 1.25 multiply to 1.5625; the steps compound on the current scale and are not
    // added to the fitted one.
    QVERIFY(qAbs(screen->scale() - fitted * 1.5625) < 1e-9);
    // Two steps in and three out leave 1.5625 / 1.25³ = 0.8 of the fitted scale, so zooming out
    // can pass below the fit.
    QTest::keyClick(scroll, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(scroll, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(scroll, Qt::Key_Minus, Qt::ControlModifier);
    // The percentage checked next is scale × 100 × 72 / 96: a PDF scale of 4/3 reads 100, and a
    // scale of 1 reads 75.
    QVERIFY(screen->scale() < fitted);
    // 100 % is the page at its printed size.
    QCOMPARE(requireChild<QLabel>(screen, "preview-zoom-label")->text(),
             PersianDigits::number(qRound(screen->scale() * 100 * 72 / 96.0)) +
                 QStringLiteral("٪"));
    // The fit is worked out from the view again, so the size must come back exactly, without
    // rounding left over from the steps.
    QTest::keyClick(scroll, Qt::Key_0, Qt::ControlModifier);
    QVERIFY(screen->isFitted());
    QCOMPARE(screen->shownPageSize(), fittedSize);
    // The page is still the one that was shown; zoom does not move it.
    QCOMPARE(screen->currentPage(), 1);

    // Zooming in stops where the drawn page would grow past its bound.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(scroll, Qt::Key_Equal, Qt::ControlModifier);
    // Twenty steps would enlarge about 86 times, so a bound has to stop them. Two apply: the scale
    // itself and the longest side of the drawn page, whichever is met first.
    QVERIFY(screen->scale() <= DocumentPreviewScreen::maxScale);
    QVERIFY(!requireChild<QAbstractButton>(screen, "preview-zoom-in")->isEnabled());
    // The side is bounded in device pixels: at a ratio of 2, a page 2000 wide on screen is drawn
    // 4000 wide.
    const QSize largest = screen->shownPageSize() * screen->devicePixelRatioF();
    QVERIFY(std::max(largest.width(), largest.height()) <= DocumentPreviewScreen::maxRenderSide);
    QTest::keyClick(scroll, Qt::Key_0, Qt::ControlModifier);

    // A fitted page follows the window's width; a zoomed one keeps its size.
    _window->resize(700, 760);
    QTRY_VERIFY(screen->shownPageSize().width() < fittedSize.width());
    QTest::keyClick(scroll, Qt::Key_Equal, Qt::ControlModifier);
    const QSize zoomed = screen->shownPageSize();
    _window->resize(900, 760);
    // No change is expected, so there is no condition to wait for; the pause gives a mistaken
    // refit time to happen before the sizes are compared.
    QTest::qWait(20);
    QCOMPARE(screen->shownPageSize(), zoomed);
}

void TestDocumentPreviewScreen::pictureFitsTheView() {
    // A PNG saved under a ".jpg" name: the bytes decide how it is read.
    const QString large = _dir->filePath(QStringLiteral("scan.jpg"));
    QVERIFY(SampleDocuments::write(large, SampleDocuments::image(QSize(2400, 1800), Qt::darkRed)));
    DocumentPreviewScreen *screen = open(large);
    QCOMPARE(screen->kind(), DocumentKind::image);
    QCOMPARE(screen->failure(), PreviewDocument::Failure::none);
    // A picture has no pages, so the page controls are hidden while zooming stays available.
    QVERIFY(!requireChild<QWidget>(screen, "preview-previous-page")->isVisible());
    QVERIFY(!requireChild<QWidget>(screen, "preview-page-label")->isVisible());
    QVERIFY(requireChild<QWidget>(screen, "preview-zoom-in")->isVisible());
    auto *scroll = requireChild<QScrollArea>(screen, QStringLiteral("preview-scroll"));
    QTRY_VERIFY(!screen->shownPageSize().isEmpty());
    const QSize shown = screen->shownPageSize();
    // Unlike a PDF page, which is fitted to the width alone, a picture is fitted in both
    // directions. In a room of 900 x 600 this 4:3 picture would become 800 x 600, touching top and
    // bottom.
    const QSize room = scroll->viewport()->size() - QSize(2, 2) * DocumentPreviewScreen::pageMargin;
    // Inside the view, touching it on one side, in its own proportions.
    QVERIFY2(shown.width() <= room.width() && shown.height() <= room.height(),
             qPrintable(QStringLiteral("%1x%2 in %3x%4")
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(room.width())
                            .arg(room.height())));
    QVERIFY(shown.width() >= room.width() - 1 || shown.height() >= room.height() - 1);
    QVERIFY(qAbs(shown.width() / double(shown.height()) - 4.0 / 3.0) < 0.01);
    const QImage painted = requireChild<QWidget>(screen, "preview-canvas")->grab().toImage();
    // With one flat colour the middle pixel is the same at whatever scale the picture is drawn, so
    // it can be compared exactly.
    QCOMPARE(painted.pixelColor(painted.width() / 2, painted.height() / 2), QColor(Qt::darkRed));
    click(screen, QStringLiteral("preview-zoom-in"));
    QVERIFY(screen->shownPageSize().width() > shown.width());
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    screen->close();

    // A small picture is shown at its own size, not blown up.
    const QString small = _dir->filePath(QStringLiteral("receipt.png"));
    QVERIFY(SampleDocuments::write(small, SampleDocuments::image(QSize(40, 30), Qt::darkCyan)));
    screen = open(small);
    QTRY_COMPARE(screen->shownPageSize(), QSize(40, 30));
    // For a picture 100 % means its own pixel size, where for a PDF page it means the printed
    // size.
    QCOMPARE(requireChild<QLabel>(screen, "preview-zoom-label")->text(), QStringLiteral("۱۰۰٪"));
}

void TestDocumentPreviewScreen::unreadableFilesSayWhy_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PreviewDocument::Failure>("failure");
    using Failure = PreviewDocument::Failure;
    // The header carries a version, so the bytes alone make it a PDF; the body breaks off before
    // any page exists, and loading fails.
    QTest::newRow("damaged PDF") << QStringLiteral("s.pdf")
                                 << QByteArray("%PDF-1.7\n1 0 obj <</Type/Catalog/Pages 9 0 R")
                                 << Failure::damagedPdf;
    // These bytes match no known format, so the name decides that it is a PDF, and reading it as
    // one then fails. The empty file below takes the same path.
    QTest::newRow("named PDF, holds text")
        << QStringLiteral("s.pdf") << QByteArray("bytes of 2") << Failure::damagedPdf;
    QTest::newRow("empty PDF") << QStringLiteral("s.pdf") << QByteArray() << Failure::damagedPdf;
    QTest::newRow("locked PDF") << QStringLiteral("s.pdf") << SampleDocuments::lockedPdf()
                                << Failure::lockedPdf;
    const QByteArray png = SampleDocuments::image(QSize(300, 200), Qt::blue);
    // The first 60 bytes cover the 8-byte PNG signature and the 25-byte header chunk but not the
    // pixel data: the file is recognised as a picture and fails in decoding.
    QTest::newRow("cut-off picture")
        << QStringLiteral("p.png") << png.left(60) << Failure::unreadableImage;
    // A PNG header announcing 100000 x 100000 pixels is refused before anything is decoded.
    QTest::newRow("picture bomb") << QStringLiteral("p.png")
                                  << SampleDocuments::pngClaiming(QSize(100000, 100000))
                                  << Failure::unreadableImage;
    QTest::newRow("named picture, holds text")
        << QStringLiteral("p.jpg") << QByteArray("not a picture") << Failure::unreadableImage;
}

void TestDocumentPreviewScreen::unreadableFilesSayWhy() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(PreviewDocument::Failure, failure);
    const QString path = _dir->filePath(name);
    QVERIFY(SampleDocuments::write(path, bytes));
    DocumentPreviewScreen *screen = open(path);
    QCOMPARE(screen->failure(), failure);
    QCOMPARE(screen->pageCount(), 0);
    auto *message = requireChild<QWidget>(screen, QStringLiteral("preview-error"));
    QVERIFY(message->isVisible());
    // Compared with failureMessage and not with a literal, so rewording a message needs no change
    // here.
    QCOMPARE(requireChild<QLabel>(message, "preview-error-text")->text(),
             PreviewDocument::failureMessage(failure));
    QVERIFY(!requireChild<QWidget>(screen, "preview-zoom-in")->isVisible());
    QVERIFY(!requireChild<QWidget>(screen, "preview-next-page")->isVisible());
    // Both ways out are still there; the keys do nothing.
    QVERIFY(requireChild<QAbstractButton>(screen, "preview-open-external")->isEnabled());
    QVERIFY(requireChild<QAbstractButton>(screen, "preview-save")->isEnabled());
    QTest::keyClick(screen, Qt::Key_PageDown);
    QTest::keyClick(screen, Qt::Key_Equal, Qt::ControlModifier);
    // Index 0 is also the resting value when there are no pages, so it must not be read as proof
    // that a page exists.
    QCOMPARE(screen->currentPage(), 0);
    click(screen, QStringLiteral("preview-open-external"));
    // The opener gets the original path unchanged, even though the preview could not read the
    // file.
    QCOMPARE(_opener->opened, QStringList{path});
}

void TestDocumentPreviewScreen::saveCopiesTheWholeFile() {
    const QString path = _dir->filePath(QStringLiteral("brief.pdf"));
    QVERIFY(SampleDocuments::writePdf(path, 2));
    QFile source(path);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    DocumentPreviewScreen *screen = open(path);
    QSignalSpy finished(screen, &DocumentPreviewScreen::operationFinished);

    // Cancelled: nothing written, nothing said.
    click(screen, QStringLiteral("preview-save"));
    // No answer is queued, which the fake treats as a cancelled dialog. operationFinished comes in
    // that case too, so waiting on its count works for every outcome.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(_picker->saveRequests.size(), 1);
    QCOMPARE(_picker->saveRequests[0].suggestedName, QStringLiteral("brief.pdf"));
    QCOMPARE(_picker->saveRequests[0].extensions, QStringList{"pdf"});
    QVERIFY(!ToastHost::of(_window.get())->isShowing());

    // Over an older file in the chosen folder: the copy replaces it whole, and no temporary
    // file is left beside it.
    QTemporaryDir target;
    // A name outside ASCII and unlike the suggested one shows that the chosen path is used as
    // given.
    const QString chosen = target.filePath(QStringLiteral("لایحه.pdf"));
    QVERIFY(SampleDocuments::write(chosen, "older"));
    _picker->saveAnswers.append(chosen);
    click(screen, QStringLiteral("preview-save"));
    // The spy is never cleared, so the expected count grows by one with each save.
    QTRY_COMPARE(finished.count(), 2);
    QFile copy(chosen);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), bytes);
    // Hidden entries are listed as well, because a leftover temporary file could be one.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("لایحه.pdf")});
    QCOMPARE(toast(), QStringLiteral("فایل ذخیره شد"));
}

void TestDocumentPreviewScreen::saveFailureLeavesNothing() {
    const QString path = _dir->filePath(QStringLiteral("brief.pdf"));
    QVERIFY(SampleDocuments::writePdf(path, 20));
    // At least twice the 4096-byte limit set below, so the copy is certain to be cut off partway
    // and cannot fit by chance.
    QVERIFY(QFileInfo(path).size() > 8192);
    DocumentPreviewScreen *screen = open(path);
    QSignalSpy finished(screen, &DocumentPreviewScreen::operationFinished);
    const QString failure = QStringLiteral(
        "ذخیرهٔ فایل انجام نشد. جای دیگری را انتخاب کنید یا دسترسی پوشه را بررسی کنید.");
    QTemporaryDir target;
    const QString chosen = target.filePath(QStringLiteral("brief.pdf"));
    QVERIFY(SampleDocuments::write(chosen, "the older copy"));

    // The disk fills up halfway through the copy (the process may write no more than 4 KB
    // into any file): the older file stays as it was and no part of the new one is left.
    {
        struct rlimit before {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Once it is
        // ignored, the write fails with an error the program can handle.
        const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = before;
        // Only the soft limit is lowered. An unprivileged process could not raise the hard limit
        // again afterwards.
        limited.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        _picker->saveAnswers.append(chosen);
        click(screen, QStringLiteral("preview-save"));
        // The result is kept instead of using QTRY_COMPARE, which would return on failure before
        // the limit and the signal handler are restored. Both apply to the whole process and would
        // disturb the tests that follow.
        const bool ended = QTest::qWaitFor([&] { return finished.count() == 1; });
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousSignal);
        QVERIFY(ended);
    }
    QCOMPARE(toast(), failure);
    QCOMPARE(ToastHost::of(_window.get())->currentKind(), ToastKind::error);
    QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("brief.pdf")});
    QFile older(chosen);
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), QByteArray("the older copy"));

    // A folder that is a file, then no picker at all: the same message.
    ToastHost::of(_window.get())->hideCurrent();
    // The chosen path is an existing regular file, so nothing can be created beneath it and the
    // save fails before any data is copied.
    _picker->saveAnswers.append(chosen + QStringLiteral("/brief.pdf"));
    click(screen, QStringLiteral("preview-save"));
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(toast(), failure);
    // The next failure has the same text; hiding this toast makes sure the check below sees a new
    // one.
    ToastHost::of(_window.get())->hideCurrent();
    // _picker still holds the fake, but the screen no longer finds an instance. The save must
    // still end with its signal and message.
    FilePicker::setInstance(nullptr);
    click(screen, QStringLiteral("preview-save"));
    QTRY_COMPARE(finished.count(), 3);
    QCOMPARE(toast(), failure);
}

void TestDocumentPreviewScreen::defaultApplication() {
    const QString path = _dir->filePath(QStringLiteral("receipt.png"));
    QVERIFY(SampleDocuments::write(path, SampleDocuments::image(QSize(40, 30), Qt::darkCyan)));
    DocumentPreviewScreen *screen = open(path);
    auto *button = requireChild<QAbstractButton>(screen, QStringLiteral("preview-open-external"));
    QCOMPARE(button->text(), QStringLiteral("باز کردن با برنامهٔ پیش‌فرض"));
    click(screen, QStringLiteral("preview-open-external"));
    QCOMPARE(_opener->opened, QStringList{path});
    QVERIFY(!ToastHost::of(_window.get())->isShowing());
    // Nothing else changes between the two clicks, so the toast can only come from the opener's
    // refusal.
    _opener->fails = true;
    click(screen, QStringLiteral("preview-open-external"));
    QCOMPARE(toast(),
             QStringLiteral(
                 "برنامه‌ای برای باز کردن این فایل پیدا نشد."));
    // The preview stays where it was.
    QCOMPARE(_navigator->currentPage(), screen);
}

// The preview goes while the save dialog is open: the path chosen afterwards is never written
// and nothing is said.
void TestDocumentPreviewScreen::closingWhileTheSaveDialogIsOpen() {
    const QString path = _dir->filePath(QStringLiteral("receipt.png"));
    QVERIFY(SampleDocuments::write(path, SampleDocuments::image(QSize(40, 30), Qt::darkCyan)));
    QTemporaryDir target;
    const QString chosen = target.filePath(QStringLiteral("receipt.png"));
    // Two ways to go: close() leaves the deletion to the event loop, while delete destroys the
    // screen at once with the request still pending.
    for (const bool destroy : {false, true}) {
        QPointer<DocumentPreviewScreen> screen = open(path);
        // The fake keeps the request open until this is cleared, which stands for a dialog the
        // user has not answered yet.
        _picker->holdSaves = true;
        _picker->saveAnswers = {chosen};
        click(screen, QStringLiteral("preview-save"));
        // The request must have reached the picker before the screen goes; otherwise the round
        // would test a save that never began.
        QTRY_VERIFY(!_picker->saveRequests.isEmpty());
        if (destroy)
            delete screen.data();
        else
            screen->close();
        QTRY_VERIFY(!screen);
        _picker->holdSaves = false;
        // An emptied list shows that the picker has given its answer after the screen was gone.
        // The short wait that follows leaves time for a wrong write or toast to appear.
        QTRY_VERIFY(_picker->saveAnswers.isEmpty());
        QTest::qWait(20);
        QVERIFY(!QFile::exists(chosen));
        QVERIFY(!ToastHost::of(_window.get())->isShowing());
        // Without this the second round would find the first round's request and go on before its
        // own had arrived.
        _picker->saveRequests.clear();
    }
}

KELVORA_WIDGET_TEST_MAIN(TestDocumentPreviewScreen)
#include "tst_document_preview_screen.moc"
