/*
 * Drives the case files screen with mouse events in a real window, while the file picker and the
 * file opener are replaced by fakes that hold prepared answers and record requests. initTestCase
 * sets the temporary data folder before it starts the session, then installs the fakes and builds
 * the window. The single test method is a chain: later steps open, share and delete the two files
 * uploaded earlier, so its blocks can't be reordered. The helpers poll for menus and dialogs,
 * which may appear after the click has returned, and results are read back from the screen, the
 * toast and the file count.
 */
#include "configs/theme.h"
#include "models/user/verify_otp_request.h"
#include "screens/projects/case_files_screen.h"
#include "screens/projects/document_preview_screen.h"
#include "screens/projects/widgets/case_file_grid.h"
#include "services/StorageServices/file_storage_service.h"
#include "services/api/case_api_service.h"
#include "support/await_task.h"
#include "support/e2e_session.h"
#include "support/fake_file_opener.h"
#include "support/fake_file_picker.h"
#include "support/program_look.h"
#include "support/sample_documents.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/dialog.h"
#include "widgets/general/navigator.h"
#include "widgets/general/popup_menu.h"
#include "widgets/general/toast_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace kelvora;

// A person managing a case's documents against the reference server: two uploads with titles
// (a PDF from the file system, an image from the pictures), both in the grid and in the
// case's count, one opened and one shared, then both deleted together.
class TestFilesEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void manageTheDocumentsOfACase();

private:
    void upload(const QString &menuKey, const QString &title);
    PopupMenu *waitForMenu(const QString &name);
    Dialog *waitForDialog(const QString &name);
    void click(QWidget *root, const QString &name);
    void longPress(int row);
    QString toast() const { return ToastHost::of(_window.get())->currentMessage(); }
    void screenshot(const QString &step);

    E2ESession _session;
    // _data becomes KELVORA_DATA_DIR, while _local holds the files to be picked, so the originals
    // stay apart from the program's own data.
    QTemporaryDir _data;
    QTemporaryDir _local;
    std::shared_ptr<FakeFilePicker> _picker;
    std::shared_ptr<FakeFileOpener> _opener;
    std::unique_ptr<QWidget> _window;
    // Plain pointers into the widget tree: the layout makes _navigator a child of _window, so it
    // must not be used once _window is gone.
    Navigator *_navigator = nullptr;
    CaseFilesScreen *_screen = nullptr;
};

void TestFilesEndToEnd::initTestCase() {
    // A skip here skips the test method too, but Qt Test still calls cleanupTestCase, which then
    // meets a _window that was never created.
    if (DevServerProcess::binaryPath().isEmpty())
        QSKIP("the reference server was not built");
    qputenv("KELVORA_DATA_DIR", _data.path().toUtf8());
    FileStorageService::clearExtensionCacheForTesting();
    const QString error = _session.start(QStringLiteral("09127778899"));
    QVERIFY2(error.isEmpty(), qPrintable(error));

    _picker = FakeFilePicker::install();
    _opener = FakeFileOpener::install();
    CaseFilesScreen::setDialogCloseDelayForTesting(0);
    _window = std::make_unique<QWidget>();
    _window->resize(1000, 760);
    _navigator = new Navigator(_window.get());
    (new QVBoxLayout(_window.get()))->addWidget(_navigator);
    // A plain page lies at the bottom of the stack, so the files screen is pushed on top of
    // something, as it is later in the test.
    _navigator->push(new Page);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    // The toast's text is read by polling for up to 10 seconds; a life of 60 seconds keeps a
    // message from vanishing before it is compared.
    ToastHost::of(_window.get())->setDuration(60000);
}

void TestFilesEndToEnd::cleanupTestCase() {
    _session.finish(_window);
    // The fakes were installed as process-wide instances, so they are taken out again along with
    // the environment variable set in initTestCase.
    FilePicker::setInstance(nullptr);
    FileOpener::setInstance(nullptr);
    qunsetenv("KELVORA_DATA_DIR");
}

// Looks among the application's top-level widgets, because a popup menu is a window of its own.
// Polls every 10 ms for 5 seconds and returns null on time-out, which callers must check.
PopupMenu *TestFilesEndToEnd::waitForMenu(const QString &name) {
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *menu = qobject_cast<PopupMenu *>(widget);
                menu && menu->isVisible() && menu->objectName() == name)
                return menu;
        QTest::qWait(10);
    }
    return nullptr;
}

Dialog *TestFilesEndToEnd::waitForDialog(const QString &name) {
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        // Dialogs are searched for inside the window instead. A finished one may still be on
        // screen, and two uploads use the same dialog name, so isFinished keeps the old dialog
        // from being taken for the new one.
        for (Dialog *dialog : _window->findChildren<Dialog *>(name))
            if (dialog->isVisible() && !dialog->isFinished())
                return dialog;
        QTest::qWait(10);
    }
    return nullptr;
}

// Checks the button before clicking, so a missing, hidden or disabled one fails at once under its
// object name instead of showing up later as a menu or toast that never came.
void TestFilesEndToEnd::click(QWidget *root, const QString &name) {
    auto *button = root->findChild<QAbstractButton *>(name);
    QVERIFY2(button && button->isVisible() && button->isEnabled(), qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

void TestFilesEndToEnd::longPress(int row) {
    CaseFileGrid *grid = _screen->grid();
    const QPoint point = grid->tileRect(row).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, point);
    // Holds the button 100 ms beyond the grid's own threshold with the event loop running, so the
    // long press is recognised before the release. Without the margin, the release could turn the
    // gesture into a plain click.
    QTest::qWait(CaseFileGrid::longPressMs + 100);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, point);
}

// With KELVORA_SCREENSHOTS set, saves the window as "files-<step>.png" in that folder.
void TestFilesEndToEnd::screenshot(const QString &step) {
    const QString folder = qEnvironmentVariable("KELVORA_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QTest::qWait(50);
    QVERIFY(_window->grab().save(QDir(folder).filePath(QStringLiteral("files-%1.png").arg(step))));
}

// Runs one whole upload: menu, title dialog, success toast. `menuKey` is the entry's object name
// without its ending, so "upload-gallery" clicks "upload-gallery-entry". The picker's answer must
// have been prepared beforehand.
void TestFilesEndToEnd::upload(const QString &menuKey, const QString &title) {
    // Both uploads end with the same message. Hiding the previous toast makes the wait at the end
    // respond to this upload and not to the one before.
    ToastHost::of(_window.get())->hideCurrent();
    click(_screen, QStringLiteral("upload-file"));
    PopupMenu *menu = waitForMenu(QStringLiteral("case-files-upload-menu"));
    QVERIFY(menu);
    QWidget *entry = menu->findChild<QWidget *>(menuKey + QStringLiteral("-entry"));
    QVERIFY(entry);
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    Dialog *dialog = waitForDialog(QStringLiteral("file-title-dialog"));
    QVERIFY(dialog);
    requireChild<CustomTextField>(dialog, QStringLiteral("file-title-field"))->setText(title);
    click(dialog, QStringLiteral("file-title-continue"));
    QTRY_COMPARE_WITH_TIMEOUT(toast(), QStringLiteral("فایل ذخیره شد"), 10000);
}

void TestFilesEndToEnd::manageTheDocumentsOfACase() {
    CaseApiService cases;
    const CreateCaseResult created = awaitTask(
        cases.createProjectV2(QStringLiteral("اجاره‌نامه"), QStringLiteral("شرح")));
    QVERIFY(created.id > 0);

    const QString pdf = _local.filePath(QStringLiteral("قرارداد.pdf"));
    QVERIFY(SampleDocuments::writePdf(pdf, 6));
    QByteArray pdfBytes;
    {
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        pdfBytes = file.readAll();
    }
    const QString png = _local.filePath(QStringLiteral("receipt.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(png));
    // Answers are prepared in the order of the uploads below: the PDF for the device files, then
    // the image for the gallery.
    _picker->answer(PickedFile::fromPath(pdf));
    _picker->answer(PickedFile::fromPath(png));

    _screen = new CaseFilesScreen(created.id, QStringLiteral("اجاره‌نامه"));
    _navigator->push(_screen);
    QTRY_COMPARE_WITH_TIMEOUT(_screen->state(), CaseFilesScreen::State::loaded, 10000);
    QVERIFY(_screen->files().isEmpty());
    // The count is asked for by case id, apart from the list the screen holds, so the two can be
    // checked against each other here, after the uploads and after the deletion.
    QCOMPARE(awaitTask(CaseFilesScreen::fileCount(created.id)), 0);
    screenshot(QStringLiteral("01-empty"));

    upload(QStringLiteral("upload-device-files"), QStringLiteral(" متن قرارداد "));
    QTRY_COMPARE(_screen->files().size(), 1);
    upload(QStringLiteral("upload-gallery"), QStringLiteral("رسید پرداخت"));
    QTRY_COMPARE(_screen->files().size(), 2);
    // One extension request for two uploads shows that the gallery entry took the image route,
    // which the next comparison confirms.
    QCOMPARE(_picker->extensionRequests.size(), 1);
    QVERIFY(_picker->extensionRequests.first().contains(QStringLiteral("pdf")));
    QCOMPARE(_picker->imageSources, QList<FileSource>{FileSource::gallery});

    QStringList titles;
    for (const FileRecordModel &file : _screen->files())
        titles << file.title;
    // Sorting makes the check independent of the grid's order: "رسید" comes before "متن" because
    // U+0631 is less than U+0645. The PDF's title was entered with a space at either end and is
    // expected without them.
    titles.sort();
    QCOMPARE(titles, (QStringList{"رسید پرداخت", "متن قرارداد"}));
    QCOMPARE(awaitTask(CaseFilesScreen::fileCount(created.id)), 2);
    ToastHost::of(_window.get())->hideCurrent();
    screenshot(QStringLiteral("02-two-files"));

    // Open the PDF: the same bytes arrive in the case's own folder.
    ToastHost::of(_window.get())->hideCurrent();
    // The order of the rows isn't assumed. If the first file isn't the PDF, pdfRow is 1 and the
    // image is found further down at 1 - pdfRow = 0.
    int pdfRow = _screen->files().at(0).originalName.endsWith(".pdf") ? 0 : 1;
    QTest::mouseClick(_screen->grid()->viewport(), Qt::LeftButton, {},
                      _screen->grid()->tileRect(pdfRow).center());
    PopupMenu *menu = waitForMenu(QStringLiteral("case-files-file-menu"));
    QVERIFY(menu);
    QWidget *open = requireChild<QWidget>(menu, QStringLiteral("file-open-entry"));
    QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
    // It is shown in the preview, page by page, before anything else opens it.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<DocumentPreviewScreen *>(_navigator->currentPage()),
                             10000);
    auto *preview = static_cast<DocumentPreviewScreen *>(_navigator->currentPage());
    QCOMPARE(preview->failure(), PreviewDocument::Failure::none);
    QCOMPARE(preview->pageCount(), 6);
    // The page count is known before a page has been drawn, so the drawn size is waited for
    // separately, ahead of the screenshot.
    QTRY_VERIFY(!preview->shownPageSize().isEmpty());
    QCOMPARE(requireChild<QLabel>(preview, "preview-page-label")->text(),
             QStringLiteral("صفحه ۱ از ۶"));
    screenshot(QStringLiteral("02b-preview-first-page"));
    QTest::mouseClick(requireChild<QAbstractButton>(preview, "preview-next-page"), Qt::LeftButton);
    QCOMPARE(requireChild<QLabel>(preview, "preview-page-label")->text(),
             QStringLiteral("صفحه ۲ از ۶"));
    QTest::mouseClick(requireChild<QAbstractButton>(preview, "preview-open-external"),
                      Qt::LeftButton);
    // Compared without waiting: the request to the opener must have been made by the time the
    // click returns.
    QCOMPARE(_opener->opened.size(), 1);
    const QString folder = FileStorageService::downloadFolder(created.id);
    // The file on disk keeps its original name, not the title given in the dialog.
    QCOMPARE(_opener->opened.first(), folder + QStringLiteral("/قرارداد.pdf"));
    QFile opened(_opener->opened.first());
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QCOMPARE(opened.readAll(), pdfBytes);
    preview->close();
    // The grid is clicked next, so the files screen has to be the current page again first.
    QTRY_COMPARE(_navigator->currentPage(), _screen);

    // Share the image.
    QTest::mouseClick(_screen->grid()->viewport(), Qt::LeftButton, {},
                      _screen->grid()->tileRect(1 - pdfRow).center());
    menu = waitForMenu(QStringLiteral("case-files-file-menu"));
    QVERIFY(menu);
    QWidget *share = requireChild<QWidget>(menu, QStringLiteral("file-share-entry"));
    QTest::mouseClick(share, Qt::LeftButton, {}, share->rect().center());
    QTRY_COMPARE_WITH_TIMEOUT(_opener->shares.size(), 1, 10000);
    QCOMPARE(_opener->shares[0].paths, QStringList{folder + QStringLiteral("/receipt.png")});
    // The title goes along as the text, while the path above carries the original name. Decoding
    // the file and finding 40 x 30 shows that a readable image was shared.
    QCOMPARE(_opener->shares[0].text, QStringLiteral("رسید پرداخت"));
    QCOMPARE(QImage(_opener->shares[0].paths.first()).size(), QSize(40, 30));

    QTRY_COMPARE(toast(), CaseFilesScreen::sharedMessage(1));

    // Delete both at once.
    ToastHost::of(_window.get())->hideCurrent();
    longPress(0);
    longPress(1);
    // The second long press must add to the selection, not replace it.
    QCOMPARE(_screen->selectedIds().size(), 2);
    screenshot(QStringLiteral("03-selected"));
    click(_screen, QStringLiteral("case-files-delete-selected"));
    Dialog *confirm = waitForDialog(QStringLiteral("files-delete-dialog"));
    QVERIFY(confirm);
    click(confirm, QStringLiteral("files-delete-dialog-confirm"));
    QTRY_COMPARE_WITH_TIMEOUT(toast(), QStringLiteral("۲ فایل حذف شد"), 10000);
    QTRY_COMPARE(_screen->state(), CaseFilesScreen::State::loaded);
    QTRY_VERIFY(_screen->files().isEmpty());
    QVERIFY(requireChild<QWidget>(_screen, QStringLiteral("case-files-empty"))->isVisible());
    QCOMPARE(awaitTask(CaseFilesScreen::fileCount(created.id)), 0);
}

KELVORA_WIDGET_TEST_MAIN(TestFilesEndToEnd)
#include "tst_files_e2e.moc"
