/*
 * Drives the case files screen in a shown window against a scripted HTTP server, then checks what
 * the user sees and which requests went out. Before a test, init() builds the server, the fakes
 * for picking, opening and launching, and a window holding a navigator; cleanup() takes them down
 * again. A test first scripts its routes and the `_files` list, then calls open(), which pushes
 * the screen and waits for its first load. From there it acts through real mouse events on named
 * widgets. The list route reads `_files` at the moment of the request, so a change made during a
 * test shows up at the next reload.
 */
#include "features/remote/remote_app_config.h"
#include "screens/projects/case_files_screen.h"
#include "screens/projects/document_preview_screen.h"
#include "screens/projects/widgets/case_file_dialogs.h"
#include "screens/projects/widgets/case_file_grid.h"
#include "services/StorageServices/file_storage_service.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/fake_file_opener.h"
#include "support/fake_file_picker.h"
#include "support/fake_url_launcher.h"
#include "support/program_look.h"
#include "support/sample_documents.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/dialog.h"
#include "widgets/general/navigator.h"
#include "widgets/general/popup_menu.h"
#include "widgets/general/toast_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

// Routes and bodies below spell this number out ("/file/case/5", "caseId":5, the upload's first
// part), so a change here has to be made there too.
constexpr qint64 caseId = 5;
const QString caseTitle = QStringLiteral("مطالبه وجه چک");

// The id goes in first; title and name then go in together in a single pass, so a "%3" inside a
// title is not taken for a placeholder. Nothing is escaped for JSON: a quote or backslash in
// either text would break the list answer.
QByteArray fileJson(int id, const QString &title, const QString &name) {
    return QStringLiteral(R"({"id":%1,"title":"%2","originalName":"%3","caseId":5})")
        .arg(id)
        .arg(title, name)
        .toUtf8();
}

} // namespace

// QtTest runs init() and cleanup() around each test function, and around each row where a `_data`
// function of the same name fills a table. Nothing kept in the members therefore carries over from
// one test, or one row, to the next.
class TestCaseFilesScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void loadStates();
    void emptyCaseOffersTheMenuAtItsButton();
    void longPressSelectsAndTapsToggle();
    void tapOpensTheFileMenuAtThePoint();
    void openAndShareOne();
    void openPreviewsPdfsAndPictures_data();
    void openPreviewsPdfsAndPictures();
    void programNamedAsADocumentOpensAsTheDocument();
    void programWarningOffersTheFolder();
    void groupDelete_data();
    void groupDelete();
    void groupShare();
    void groupShareGivesEachFileItsOwnName();
    void closingStopsAGroupOperation_data();
    void closingStopsAGroupOperation();
    void permissionRefusalIsAToastWithNoPicker();
    void blankTitleEndsSilently();
    void uploadSucceeds();
    void storageFullOpensTheDialog();
    void closingDuringAnUploadShowsNothing();

private:
    // The helpers below report failures with QtTest's macros, which return from the helper and not
    // from the test that called it. A test goes on to its next step after a failed helper, so the
    // first failure printed is the one to read.
    void serveFiles(int count);
    CaseFilesScreen *open();
    PopupMenu *waitForMenu(const QString &name);
    void choose(const QString &menu, const QString &key);
    Dialog *waitForDialog(const QString &name);
    void click(QWidget *root, const QString &name);
    void longPress(CaseFileGrid *grid, int row);
    void tap(CaseFileGrid *grid, int row, Qt::KeyboardModifiers modifiers = {});
    QString currentToast() const;
    int requestsTo(const QString &path, const QByteArray &method = "GET") const;
    void answerTitle(const QString &title);

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<QTemporaryDir> _data;
    std::unique_ptr<ScriptableServer> _server;
    // The tests keep these handles to set a fake's answers beforehand and to read afterwards what
    // the screen asked of it; cleanup() separately clears the instance the program reaches.
    std::shared_ptr<FakeFilePicker> _picker;
    std::shared_ptr<FakeFileOpener> _opener;
    std::shared_ptr<FakeUrlLauncher> _launcher;
    std::unique_ptr<QWidget> _window;
    // Belongs to `_window` as its child, so it dangles once cleanup() has reset the window and
    // until the next init() makes a new one.
    Navigator *_navigator = nullptr;
    QList<QByteArray> _files; // what the list answers
    // Holds request paths such as "/file/2", not bare ids; the routes made by serveFiles() look
    // themselves up here when they answer, so it can be filled after they are registered.
    QSet<QString> _failingDeletes;
};

// The order matters: the server is started before its base URL is read, and the user with the
// token is saved, and waited for, before a screen can ask for anything. The routes registered here
// are defaults that a test replaces by calling on() again with the same path.
void TestCaseFilesScreen::init() {
    // The tile positions checked in loadStates() depend on this: with right to left, row 0 stands
    // to the right of row 1.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    _stores = std::make_unique<TempStores>();
    _data = std::make_unique<QTemporaryDir>();
    qputenv("KELVORA_DATA_DIR", _data->path().toUtf8());
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    // The blanks around the number are deliberate: storageFullOpensTheDialog() expects the
    // launched address to be "tel:02112345678", without them.
    RemoteAppConfig::instance().supportMobileNumber = QStringLiteral(" 02112345678 ");
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
    _picker = FakeFilePicker::install();
    _opener = FakeFileOpener::install();
    _launcher = FakeUrlLauncher::install();
    // With no delay after a dialog closes, the tests need not wait for it before they look for
    // what follows.
    CaseFilesScreen::setDialogCloseDelayForTesting(0);
    _files.clear();
    _failingDeletes.clear();
    // Joins the entries by hand: no files give "[]", two give "[a,b]". Being built at each
    // request, it answers with whatever `_files` holds by then.
    _server->on(QStringLiteral("/file/case/5"), [this](const RecordedRequest &) {
        QByteArray list = "[";
        for (int i = 0; i < _files.size(); ++i)
            list += (i ? "," : "") + _files.at(i);
        return ScriptedResponse{200, R"({"isSuccess":true,"data":)" + list + "]}"};
    });
    _server->on(QStringLiteral("/file/case/5/upload-permission"), [](const RecordedRequest &) {
        return ScriptedResponse{200, R"({"isSuccess":true,"data":{"canUpload":true}})"};
    });

    _window = std::make_unique<QWidget>();
    _window->resize(1000, 760);
    _navigator = new Navigator(_window.get());
    (new QVBoxLayout(_window.get()))->addWidget(_navigator);
    // A plain page lies at the bottom of the stack, so that the screen under test can be closed or
    // popped and the navigator still has a page to show.
    _navigator->push(new Page);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    _window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(_window.get()));
    // A minute outlasts the waits in these tests, so a toast cannot come and go between two looks.
    // It also gives weight to the checks that no toast is showing: one that had appeared would
    // still be there.
    ToastHost::of(_window.get())->setDuration(60000);
}

// Menus are top-level widgets of their own, so one left open by a test that failed halfway is
// closed by hand first. The window goes next, while the server and the stores its screens may
// still use exist, and the data directory goes last.
void TestCaseFilesScreen::cleanup() {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu *>(widget))
            widget->close();
    _window.reset();
    // Objects handed to deleteLater() would otherwise wait for an event loop to come round.
    // Flushing them here makes them go before the server and the stores are reset below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FilePicker::setInstance(nullptr);
    FileOpener::setInstance(nullptr);
    UrlLauncher::setInstance(nullptr);
    _server.reset();
    _stores.reset();
    qunsetenv("KELVORA_DATA_DIR");
    _data.reset();
}

// Files 1..count; each downloads as its own bytes and deletes unless marked failing.
void TestCaseFilesScreen::serveFiles(int count) {
    // Entries are appended and ids start at 1 each time, so a second call in one test would list
    // the same ids twice. Routes can be set up before or after open(), but the list shows the
    // files only if it is read after this call.
    for (int id = 1; id <= count; ++id) {
        _files.append(
            fileJson(id, QStringLiteral("سند %1").arg(id), QStringLiteral("s%1.pdf").arg(id)));
        // The id is captured by value because the handler runs long after this turn of the loop
        // has ended. The differing bytes let a test tell which file ended up under which name.
        _server->on(QStringLiteral("/file/%1/download").arg(id), [id](const RecordedRequest &) {
            return ScriptedResponse{200, "bytes of " + QByteArray::number(id)};
        });
        const QString path = QStringLiteral("/file/%1").arg(id);
        // The route does not look at the method; a test that cares whether a DELETE was sent reads
        // it from the recorded requests.
        _server->on(path, [this, path](const RecordedRequest &) {
            if (_failingDeletes.contains(path))
                return ScriptedResponse{500, R"({"isSuccess":false,"message":"خطا"})"};
            return ScriptedResponse{200, R"({"isSuccess":true,"data":true})"};
        });
    }
}

// Returns once the first load has ended, well or badly. After five seconds it returns the screen
// still loading, without failing the test, so a test that depends on the outcome checks state() or
// what the list holds.
CaseFilesScreen *TestCaseFilesScreen::open() {
    auto *screen = new CaseFilesScreen(caseId, caseTitle);
    _navigator->push(screen);
    QDeadlineTimer deadline(5000);
    while (screen->state() == CaseFilesScreen::State::loading && !deadline.hasExpired())
        QTest::qWait(10);
    return screen;
}

// Searches the application's top-level widgets, since an open menu is a window of its own and not
// found below `_window`. It gives null only after the full three seconds, so a test that expects
// no menu pays that time, and gains from it that a late menu would be seen too.
PopupMenu *TestCaseFilesScreen::waitForMenu(const QString &name) {
    QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *menu = qobject_cast<PopupMenu *>(widget);
                menu && menu->isVisible() && menu->objectName() == name)
                return menu;
        QTest::qWait(10);
    }
    return nullptr;
}

// An entry's widget is named after its action's key: "file-open" is clicked through
// "file-open-entry". Waiting for the menu is part of the step, so it can follow directly on the
// tap or click that opens it.
void TestCaseFilesScreen::choose(const QString &menuName, const QString &key) {
    PopupMenu *menu = waitForMenu(menuName);
    QVERIFY2(menu, qPrintable(menuName));
    QWidget *entry = menu->findChild<QWidget *>(key + QStringLiteral("-entry"));
    QVERIFY2(entry, qPrintable(key));
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
}

// Dialogs live inside the window, unlike menus, so they are looked for among its children. One
// that has been answered but not yet deleted counts as gone, which keeps a second dialog of the
// same name from being confused with the first.
Dialog *TestCaseFilesScreen::waitForDialog(const QString &name) {
    QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        for (Dialog *dialog : _window->findChildren<Dialog *>(name))
            if (dialog->isVisible() && !dialog->isFinished())
                return dialog;
        QTest::qWait(10);
    }
    return nullptr;
}

// Checks that the button can be used before pressing it. A click sent to a hidden or disabled
// button would do nothing, and the test would then fail later at some unrelated wait.
void TestCaseFilesScreen::click(QWidget *root, const QString &name) {
    auto *button = root->findChild<QAbstractButton *>(name);
    QVERIFY2(button && button->isVisible() && button->isEnabled(), qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// qWait() keeps the event loop running between press and release, which the grid needs to notice
// that the press has lasted; the extra 100 ms are slack for a late timer. Press and release share
// one point, so the gesture is no drag.
void TestCaseFilesScreen::longPress(CaseFileGrid *grid, int row) {
    const QPoint point = grid->tileRect(row).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, point);
    QTest::qWait(CaseFileGrid::longPressMs + 100);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, point);
}

void TestCaseFilesScreen::tap(CaseFileGrid *grid, int row, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->tileRect(row).center());
}

QString TestCaseFilesScreen::currentToast() const {
    return ToastHost::of(_window.get())->currentMessage();
}

// The path must match exactly and the method too, so the list's "/file/case/5" does not count the
// requests to "/file/case/5/upload-permission".
int TestCaseFilesScreen::requestsTo(const QString &path, const QByteArray &method) const {
    int count = 0;
    for (const RecordedRequest &request : _server->requests())
        count += request.path == path && request.method == method ? 1 : 0;
    return count;
}

// Waits until the field's editor has the focus before typing, which also proves that the dialog
// puts the cursor there by itself. The window's own focus widget is asked rather than the
// application's, so the check does not hang on which window is active.
void TestCaseFilesScreen::answerTitle(const QString &title) {
    Dialog *dialog = waitForDialog(QStringLiteral("file-title-dialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("عنوان فایل"));
    auto *field = requireChild<CustomTextField>(dialog, QStringLiteral("file-title-field"));
    QTRY_COMPARE(_window->focusWidget(), field->editor());
    field->setText(title);
    click(dialog, QStringLiteral("file-title-continue"));
}

// The failing route is in place before open(), so the first load ends in the error state. The
// route is then replaced and the retry button pressed, which must bring the same screen to its
// loaded state.
void TestCaseFilesScreen::loadStates() {
    _server->on(QStringLiteral("/file/case/5"), [](const RecordedRequest &) {
        return ScriptedResponse{500, R"({"isSuccess":false})"};
    });
    CaseFilesScreen *screen = open();
    QCOMPARE(screen->state(), CaseFilesScreen::State::failed);
    QVERIFY(requireChild<QWidget>(screen, "case-files-error")->isVisible());

    serveFiles(3);
    _server->on(QStringLiteral("/file/case/5"), [this](const RecordedRequest &) {
        return ScriptedResponse{200, R"({"isSuccess":true,"data":[)" + _files.join(',') + "]}"};
    });
    click(screen, QStringLiteral("case-files-retry"));
    QTRY_COMPARE(screen->state(), CaseFilesScreen::State::loaded);
    QCOMPARE(screen->files().size(), 3);
    // The count is written in Persian digits, so three files show as "۳" and a comparison with an
    // ASCII 3 would fail.
    QCOMPARE(requireChild<QLabel>(screen, "case-files-count")->text(),
             QStringLiteral("اسناد و مدارک پرونده ( ۳ فایل )"));
    QCOMPARE(requireChild<CustomAppBar>(screen)->title(),
             QStringLiteral("فایل‌های پرونده"));
    QVERIFY(!requireChild<QWidget>(screen, "case-files-empty")->isVisible());
    // Two columns at 1.08 width to height, 12 apart, in the server's order from the start side.
    CaseFileGrid *grid = screen->grid();
    const QRect first = grid->tileRect(0);
    const QRect second = grid->tileRect(1);
    QCOMPARE(first.top(), second.top());
    QVERIFY(first.left() > second.left()); // right to left
    // QRect::right() is the last pixel inside, one less than left plus width, hence the extra 1.
    // With the second tile at 0 and 100 wide, right() is 99; the first tile starting at 112 then
    // gives 112 - 99 - 1 = 12.
    QCOMPARE(first.left() - second.right() - 1, CaseFileGrid::spacing);
    QCOMPARE(grid->tileRect(2).top() - first.bottom() - 1, CaseFileGrid::spacing);
    // Tiles have whole-pixel sizes, so the ratio can be met only nearly: 400 wide by 370 high
    // gives 1.081. The tolerance covers that rounding.
    QVERIFY(qAbs(first.width() / double(first.height()) - 1.08) < 0.02);
    // Three files fill one row and start a second, and the grid ends exactly where the third tile
    // does: it takes its full height and leaves no empty strip below.
    QCOMPARE(grid->height(), grid->tileRect(2).bottom() + 1);
    QVERIFY(!requireChild<QWidget>(screen, "case-files-share-selected")->isVisible());
}

// init() has cleared `_files`, so the default route answers an empty list. That counts as loaded,
// not failed, and shows the empty view in place of the grid.
void TestCaseFilesScreen::emptyCaseOffersTheMenuAtItsButton() {
    CaseFilesScreen *screen = open();
    QCOMPARE(screen->state(), CaseFilesScreen::State::loaded);
    QVERIFY(requireChild<QWidget>(screen, "case-files-empty")->isVisible());
    QVERIFY(!screen->grid()->isVisible());
    auto *add = requireChild<QAbstractButton>(screen, "case-files-add-first");
    click(screen, QStringLiteral("case-files-add-first"));
    PopupMenu *menu = waitForMenu(QStringLiteral("case-files-upload-menu"));
    QVERIFY(menu);
    // The menu stands on the button's top edge, over its span.
    const QRect button(add->mapToGlobal(QPoint(0, 0)), add->size());
    // bottom() is the menu's last pixel row, so a menu standing right on a button whose top is 500
    // ends at 499, and 499 + 1 - 500 is 0. Two pixels of difference are allowed.
    QVERIFY2(
        qAbs(menu->geometry().bottom() + 1 - button.top()) <= 2,
        qPrintable(QStringLiteral("%1 vs %2").arg(menu->geometry().bottom()).arg(button.top())));
    QVERIFY2(menu->geometry().left() < button.right() && menu->geometry().right() > button.left(),
             qPrintable(QStringLiteral("%1..%2 vs %3..%4")
                            .arg(menu->geometry().left())
                            .arg(menu->geometry().right())
                            .arg(button.left())
                            .arg(button.right())));
    // The upper limit leaves room for the menu's margins on both sides, as they are part of its
    // width but not of its content.
    QVERIFY(menu->width() >= 245 && menu->width() <= 300 + 2 * menu->contentsMargins().left());
    QCOMPARE(menu->actions().size(), 3);
    menu->close();
}

void TestCaseFilesScreen::longPressSelectsAndTapsToggle() {
    serveFiles(3);
    CaseFilesScreen *screen = open();
    CaseFileGrid *grid = screen->grid();
    longPress(grid, 0);
    longPress(grid, 2);
    // Rows count from 0 and ids from 1, so rows 0 and 2 are files "1" and "3". The list keeps the
    // order of selection: after file 1 is dropped and file 2 added below, it reads 3, 2.
    QCOMPARE(screen->selectedIds(), (QStringList{"1", "3"}));
    QCOMPARE(requireChild<CustomAppBar>(screen)->title(), QStringLiteral("۲ فایل انتخاب شد"));
    QVERIFY(requireChild<QWidget>(screen, "case-files-share-selected")->isVisible());
    QVERIFY(requireChild<QWidget>(screen, "case-files-delete-selected")->isVisible());

    // In selection mode a tap toggles instead of opening the menu; Ctrl+click toggles too.
    tap(grid, 0);
    QCOMPARE(screen->selectedIds(), QStringList{"3"});
    QVERIFY(!waitForMenu(QStringLiteral("case-files-file-menu")));
    tap(grid, 1, Qt::ControlModifier);
    QCOMPARE(screen->selectedIds(), (QStringList{"3", "2"}));
    // Rows 2 and 1 are the two still selected. Dropping the last one ends selection mode, which
    // brings back the plain title and hides the group buttons.
    tap(grid, 2);
    tap(grid, 1);
    QVERIFY(screen->selectedIds().isEmpty());
    QCOMPARE(requireChild<CustomAppBar>(screen)->title(),
             QStringLiteral("فایل‌های پرونده"));
    QVERIFY(!requireChild<QWidget>(screen, "case-files-delete-selected")->isVisible());
}

void TestCaseFilesScreen::tapOpensTheFileMenuAtThePoint() {
    serveFiles(2);
    CaseFilesScreen *screen = open();
    CaseFileGrid *grid = screen->grid();
    // A point off the tile's centre, so that a menu placed by the tile instead of by the click
    // would be caught.
    const QPoint point = grid->tileRect(1).center() + QPoint(5, 7);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, point);
    PopupMenu *menu = waitForMenu(QStringLiteral("case-files-file-menu"));
    QVERIFY(menu);
    const QPoint global = grid->viewport()->mapToGlobal(point);
    // The menu hangs from the point (the system may open it to either side of it).
    QCOMPARE(menu->geometry().top(), global.y());
    QVERIFY2(menu->geometry().left() == global.x() || menu->geometry().right() + 1 == global.x(),
             qPrintable(QStringLiteral("%1..%2 vs %3")
                            .arg(menu->geometry().left())
                            .arg(menu->geometry().right())
                            .arg(global.x())));
    QStringList keys;
    for (QAction *action : menu->actions())
        keys << action->objectName();
    // The order counts as well as the set: the keys are compared as they stand in the menu.
    QCOMPARE(keys, (QStringList{"file-open", "file-share", "file-delete"}));
    menu->close();
    QVERIFY(screen->selectedIds().isEmpty());
}

// File 2 is opened and file 1 shared, so a mix-up of rows would show in the path, the bytes or the
// shared text.
void TestCaseFilesScreen::openAndShareOne() {
    serveFiles(2);
    CaseFilesScreen *screen = open();
    tap(screen->grid(), 1);
    choose(QStringLiteral("case-files-file-menu"), QStringLiteral("file-open"));
    // A ".pdf" is shown in the preview first (these bytes are no PDF: it says so there).
    QTRY_VERIFY(qobject_cast<DocumentPreviewScreen *>(_navigator->currentPage()));
    auto *preview = static_cast<DocumentPreviewScreen *>(_navigator->currentPage());
    const QString folder = FileStorageService::downloadFolder(caseId);
    QCOMPARE(preview->path(), folder + QStringLiteral("/s2.pdf"));
    QCOMPARE(preview->failure(), PreviewDocument::Failure::damagedPdf);
    QVERIFY(_opener->opened.isEmpty());
    QFile copy(preview->path());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("bytes of 2"));
    preview->close();
    QTRY_COMPARE(_navigator->currentPage(), screen);

    tap(screen->grid(), 0);
    choose(QStringLiteral("case-files-file-menu"), QStringLiteral("file-share"));
    QTRY_COMPARE(_opener->shares.size(), 1);
    QCOMPARE(_opener->shares[0].paths, QStringList{folder + QStringLiteral("/s1.pdf")});
    // The title is passed on as the server gave it, with its ASCII digit; Persian digits belong to
    // the program's own messages.
    QCOMPARE(_opener->shares[0].text, QStringLiteral("سند 1"));
    QTRY_COMPARE(currentToast(), CaseFilesScreen::sharedMessage(1));
}

void TestCaseFilesScreen::openPreviewsPdfsAndPictures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("previewed");
    QTest::addColumn<int>("pages");
    QTemporaryDir dir;
    // The sample is read into memory here because the directory is deleted when this function
    // returns, before the rows are run.
    QVERIFY(SampleDocuments::writePdf(dir.filePath("b.pdf"), 3));
    QFile pdfFile(dir.filePath("b.pdf"));
    QVERIFY(pdfFile.open(QIODevice::ReadOnly));
    const QByteArray pdf = pdfFile.readAll();
    QTest::newRow("pdf") << "brief.pdf" << pdf << true << 3;
    QTest::newRow("picture") << "receipt.png" << SampleDocuments::image(QSize(40, 30), Qt::darkCyan)
                             << true << 1;
    // The server's name says nothing the preview knows; the bytes are a PDF.
    QTest::newRow("pdf with no extension") << "scan" << pdf << true << 3;
    // From here on the rows are not previewed. Their page count of 0 is a filler: the test returns
    // before it would compare it.
    QTest::newRow("word document")
        << "brief.docx" << QByteArray("PK\x03\x04 a document", 16) << false << 0;
    QTest::newRow("text") << "notes.txt" << QByteArray("plain words") << false << 0;
}

// PDFs and pictures open in the preview; every other kind goes to the default application
// as it always did.
void TestCaseFilesScreen::openPreviewsPdfsAndPictures() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, previewed);
    QFETCH(int, pages);
    _files.append(fileJson(1, QStringLiteral("سند"), name));
    _server->on(QStringLiteral("/file/1/download"), [bytes](const RecordedRequest &) {
        return ScriptedResponse{200, bytes};
    });
    CaseFilesScreen *screen = open();
    // The spy is set up before the tap, so the signal cannot slip by unseen. It marks the end of
    // the operation for both outcomes, and the test can then look once at the current page instead
    // of guessing how long to wait.
    QSignalSpy finished(screen, &CaseFilesScreen::operationFinished);
    tap(screen->grid(), 0);
    choose(QStringLiteral("case-files-file-menu"), QStringLiteral("file-open"));
    QTRY_COMPARE(finished.count(), 1);
    const QString folder = FileStorageService::downloadFolder(caseId);
    if (!previewed) {
        QCOMPARE(_navigator->currentPage(), screen);
        QCOMPARE(_opener->opened, QStringList{folder + u'/' + name});
        // The desktop refusing to open it ends in the fixed message.
        _opener->fails = true;
        // The same file is opened again, now with the opener refusing, to reach the error message
        // from the otherwise unchanged path.
        tap(screen->grid(), 0);
        choose(QStringLiteral("case-files-file-menu"), QStringLiteral("file-open"));
        QTRY_COMPARE(currentToast(), QStringLiteral("باز کردن فایل انجام نشد."));
        QCOMPARE(ToastHost::of(_window.get())->currentKind(), ToastKind::error);
        return;
    }
    auto *preview = qobject_cast<DocumentPreviewScreen *>(_navigator->currentPage());
    QVERIFY(preview);
    QVERIFY(_opener->opened.isEmpty());
    QCOMPARE(preview->failure(), PreviewDocument::Failure::none);
    QCOMPARE(preview->pageCount(), pages);
    QCOMPARE(requireChild<CustomAppBar>(preview)->title(), QStringLiteral("سند"));
    QVERIFY(preview->path().startsWith(folder + u'/'));
    // Its back arrow returns to the files.
    QTest::mouseClick(requireChild<CustomAppBar>(preview)->titleArea(), Qt::LeftButton);
    QTRY_COMPARE(_navigator->currentPage(), screen);
}

// The failing paths go into `_failingDeletes`. The toast counts what was really deleted: with one
// of three failing it says "۲", and a partial success is still shown as an error.
void TestCaseFilesScreen::groupDelete_data() {
    QTest::addColumn<QStringList>("failing");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("error");
    QTest::newRow("all deleted") << QStringList() << QStringLiteral("۳ فایل حذف شد") << false;
    QTest::newRow("one fails")
        << QStringList{"/file/2"}
        << QStringLiteral(
               "۲ فایل حذف شد؛ حذف بعضی فایل‌ها انجام نشد.")
        << true;
    QTest::newRow("all fail")
        << QStringList{"/file/1", "/file/2", "/file/3"}
        << QStringLiteral(
               "حذف فایل‌ها انجام نشد. لطفاً دوباره تلاش "
               "کنید.")
        << true;
}

void TestCaseFilesScreen::groupDelete() {
    QFETCH(QStringList, failing);
    QFETCH(QString, toast);
    QFETCH(bool, error);
    serveFiles(3);
    // Set before the deletion starts; the routes consult it at each request, so files not named in
    // it still answer with success.
    _failingDeletes = QSet<QString>(failing.begin(), failing.end());
    CaseFilesScreen *screen = open();
    // Selected out of list order on purpose. Rows 2, 0, 1 are files 3, 1, 2, so the DELETE
    // requests checked at the end can only match if they follow the selection.
    for (int row : {2, 0, 1})
        longPress(screen->grid(), row);
    click(screen, QStringLiteral("case-files-delete-selected"));
    Dialog *dialog = waitForDialog(QStringLiteral("files-delete-dialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("حذف گروهی فایل‌ها"));
    QVERIFY(dialog->findChild<QLabel *>(QString(), Qt::FindChildrenRecursively));
    bool contentShown = false;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        contentShown |=
            label->text() ==
            QStringLiteral(
                "آیا از حذف ۳ فایل انتخاب‌شده مطمئن هستید؟");
    QVERIFY(contentShown);
    click(dialog, QStringLiteral("files-delete-dialog-confirm"));

    QTRY_COMPARE(currentToast(), toast);
    QCOMPARE(ToastHost::of(_window.get())->currentKind(),
             error ? ToastKind::error : ToastKind::success);
    // The selection is dropped in all three rows of the table, even where no file could be
    // deleted.
    QVERIFY(screen->selectedIds().isEmpty());
    QVERIFY(!screen->isDeleting());
    // One after the other, in selection order; every one tried; the list read again.
    QStringList deleted;
    for (const RecordedRequest &request : _server->requests())
        if (request.method == "DELETE")
            deleted << request.path;
    QCOMPARE(deleted, (QStringList{"/file/3", "/file/1", "/file/2"}));
    // One read is from open(), the second follows the deletion, and it is made even when all of it
    // failed.
    QTRY_COMPARE(requestsTo(QStringLiteral("/file/case/5")), 2);
}

void TestCaseFilesScreen::groupShare() {
    serveFiles(3);
    CaseFilesScreen *screen = open();
    longPress(screen->grid(), 2);
    longPress(screen->grid(), 0);
    click(screen, QStringLiteral("case-files-share-selected"));
    QTRY_COMPARE(_opener->shares.size(), 1);
    const QString folder = FileStorageService::downloadFolder(caseId);
    QCOMPARE(_opener->shares[0].paths, (QStringList{folder + "/s3.pdf", folder + "/s1.pdf"}));
    QCOMPARE(_opener->shares[0].text,
             QStringLiteral("فایل‌های پرونده ") + caseTitle);
    QTRY_VERIFY(!screen->isSharing());
    // Sharing keeps the selection, unlike deleting, so the button can be pressed again straight
    // away, as is done below.
    QCOMPARE(screen->selectedIds(), (QStringList{"3", "1"}));

    // A download that fails ends the whole share.
    ToastHost::of(_window.get())->hideCurrent();
    // File 1 comes second in the selection, after file 3, whose download still succeeds. The count
    // of shares staying at 1 thus shows that the files fetched before the failure are not shared
    // on their own.
    _server->on(QStringLiteral("/file/1/download"), [](const RecordedRequest &) {
        return ScriptedResponse{404, R"({"message":"پیدا نشد"})"};
    });
    click(screen, QStringLiteral("case-files-share-selected"));
    QTRY_COMPARE(currentToast(),
                 QStringLiteral("اشتراک‌گذاری فایل‌ها انجام نشد."));
    QTRY_VERIFY(!screen->isSharing());
    QCOMPARE(_opener->shares.size(), 1);
    QCOMPARE(screen->selectedIds().size(), 2);
}

void TestCaseFilesScreen::groupShareGivesEachFileItsOwnName() {
    // Two files uploaded under one original name, and a third whose name differs in case only.
    _files = {fileJson(1, QStringLiteral("قرارداد"), QStringLiteral("scan.pdf")),
              fileJson(2, QStringLiteral("رسید"), QStringLiteral("scan.pdf")),
              fileJson(3, QStringLiteral("پیوست"), QStringLiteral("SCAN.pdf"))};
    // The routes are made by hand as serveFiles() would add entries with names of its own, and
    // here the clashing names are the point.
    for (int id = 1; id <= 3; ++id)
        _server->on(QStringLiteral("/file/%1/download").arg(id), [id](const RecordedRequest &) {
            return ScriptedResponse{200, "bytes of " + QByteArray::number(id)};
        });
    CaseFilesScreen *screen = open();
    for (int row : {0, 1, 2})
        longPress(screen->grid(), row);
    click(screen, QStringLiteral("case-files-share-selected"));
    QTRY_COMPARE(_opener->shares.size(), 1);
    const QString folder = FileStorageService::downloadFolder(caseId);
    const QStringList paths = _opener->shares[0].paths;
    // The first file keeps its name and later ones get a number before the extension. "SCAN.pdf"
    // is numbered as well, though it differs in case, because some file systems would take it for
    // the same file; its own capitals are kept.
    QCOMPARE(paths, (QStringList{folder + "/scan.pdf", folder + "/scan (2).pdf",
                                 folder + "/SCAN (3).pdf"}));
    // Distinct names alone would not prove enough: each copy must also hold its own file's bytes,
    // in the order of the paths.
    for (int i = 0; i < paths.size(); ++i) {
        QFile file(paths[i]);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), "bytes of " + QByteArray::number(i + 1));
    }
}

void TestCaseFilesScreen::closingStopsAGroupOperation_data() {
    QTest::addColumn<bool>("share");   // else delete
    QTest::addColumn<bool>("destroy"); // deleted at once rather than closed
    QTest::newRow("share, closed") << true << false;
    QTest::newRow("share, destroyed") << true << true;
    QTest::newRow("delete, closed") << false << false;
    QTest::newRow("delete, destroyed") << false << true;
}

void TestCaseFilesScreen::closingStopsAGroupOperation() {
    QFETCH(bool, share);
    QFETCH(bool, destroy);
    serveFiles(3);
    // Clears itself when the screen is destroyed, which lets the test confirm below that the
    // screen is really gone in both the closed and the destroyed case.
    QPointer<CaseFilesScreen> screen = open();
    for (int row : {2, 0, 1})
        longPress(screen->grid(), row);
    // Counted after the list has loaded, so that what is added afterwards belongs to the group
    // operation alone.
    const int before = _server->requestCount();
    // The first file's request waits until the screen is gone.
    _server->holdRequest(0);
    if (share) {
        click(screen, QStringLiteral("case-files-share-selected"));
    } else {
        click(screen, QStringLiteral("case-files-delete-selected"));
        Dialog *dialog = waitForDialog(QStringLiteral("files-delete-dialog"));
        QVERIFY(dialog);
        click(dialog, QStringLiteral("files-delete-dialog-confirm"));
    }
    QVERIFY(_server->waitForHeld());
    QCOMPARE(_server->heldRequest().path, share ? "/file/3/download" : "/file/3");
    if (destroy)
        delete screen.data();
    else
        screen->close();
    // A closed screen is deleted by a deferred delete, which is carried out here at once; where
    // the screen was deleted directly, it is already gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!screen);
    // The late answer is a success. A refusal could end the operation by itself, while after a
    // success an operation that was still alive would go on to the next file.
    _server->release(share ? ScriptedResponse{200, "bytes of 3"}
                           : ScriptedResponse{200, R"({"isSuccess":true,"data":true})"});
    QTest::qWait(300);
    // The rest of the group is left alone and nothing is shown or shared.
    QCOMPARE(_server->requestCount(), before + 1);
    QVERIFY(_opener->shares.isEmpty());
    QCOMPARE(currentToast(), QString());
}

void TestCaseFilesScreen::permissionRefusalIsAToastWithNoPicker() {
    // Replaces the default permission from init(). The toast must carry the server's own message
    // from this answer.
    _server->on(QStringLiteral("/file/case/5/upload-permission"), [](const RecordedRequest &) {
        return ScriptedResponse{403, R"({"isSuccess":false,"message":"پرونده بسته شده است"})"};
    });
    CaseFilesScreen *screen = open();
    click(screen, QStringLiteral("upload-file"));
    choose(QStringLiteral("case-files-upload-menu"), QStringLiteral("upload-gallery"));
    QTRY_COMPARE(currentToast(), QStringLiteral("پرونده بسته شده است"));
    QCOMPARE(ToastHost::of(_window.get())->currentKind(), ToastKind::error);
    // Leaves time for a picker that might be opened after the toast, so that the zero below means
    // more than "not yet".
    QTest::qWait(50);
    QCOMPARE(_picker->calls(), 0);
}

void TestCaseFilesScreen::blankTitleEndsSilently() {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.png");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();
    _picker->answer(PickedFile::fromPath(path));
    CaseFilesScreen *screen = open();
    click(screen, QStringLiteral("upload-file"));
    choose(QStringLiteral("case-files-upload-menu"), QStringLiteral("upload-camera"));
    // Blanks alone count as no title. The picker has been used by then, but the upload is given up
    // with neither a request nor a toast.
    answerTitle(QStringLiteral("   "));
    QTest::qWait(100);
    QCOMPARE(_picker->imageSources, QList<FileSource>{FileSource::camera});
    QCOMPARE(requestsTo(QStringLiteral("/file/upload-with-text"), "POST"), 0);
    QVERIFY(!ToastHost::of(_window.get())->isShowing());
    QVERIFY(!screen->isUploading());
}

void TestCaseFilesScreen::uploadSucceeds() {
    QTemporaryDir dir;
    const QString path = dir.filePath("contract.pdf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 body");
    file.close();
    _picker->answer(PickedFile::fromPath(path));
    _server->on(QStringLiteral("/appconfig/file"), [](const RecordedRequest &) {
        return ScriptedResponse{200, R"({"isSuccess":true,"data":{"allowedExtensions":["pdf"]}})"};
    });
    // The upload is held back a little so the uploading state can be seen.
    _server->on(QStringLiteral("/file/upload-with-text"), [this](const RecordedRequest &) {
        // Adding the file to the list on arrival makes the reload after the upload find it, which
        // the last lines of this test rely on.
        _files.append(fileJson(9, QStringLiteral("قرارداد"), QStringLiteral("contract.pdf")));
        ScriptedResponse answer{200, R"({"isSuccess":true,"data":)" + _files.last() + "}"};
        answer.delayMs = 300;
        return answer;
    });
    CaseFilesScreen *screen = open();
    click(screen, QStringLiteral("upload-file"));
    choose(QStringLiteral("case-files-upload-menu"), QStringLiteral("upload-device-files"));
    answerTitle(QStringLiteral("  قرارداد "));
    QTRY_VERIFY(screen->isUploading());
    QVERIFY(requireChild<QWidget>(screen, "case-files-upload-banner")->isVisible());
    auto *upload = requireChild<QAbstractButton>(screen, "upload-file");
    QCOMPARE(upload->text(), QStringLiteral("در حال آپلود..."));
    QVERIFY(!upload->isEnabled());
    // The list is still empty during the upload, so the empty view's button is on screen too and
    // has to be blocked along with the main one.
    QVERIFY(!requireChild<QAbstractButton>(screen, "case-files-add-first")->isEnabled());

    QTRY_COMPARE(currentToast(), QStringLiteral("فایل ذخیره شد"));
    QVERIFY(!screen->isUploading());
    // The picker is asked for exactly the extensions that the "/appconfig/file" route above
    // allows.
    QCOMPARE(_picker->extensionRequests, QList<QStringList>{QStringList{"pdf"}});
    QList<MultipartPart> parts;
    for (const RecordedRequest &request : _server->requests())
        if (request.path == QLatin1String("/file/upload-with-text"))
            parts = request.multipartParts();
    // The parts come in a fixed order: case id, title, file. The title typed with blanks around it
    // arrives trimmed.
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts[0].body, QByteArray("5"));
    QCOMPARE(QString::fromUtf8(parts[1].body), QStringLiteral("قرارداد"));
    QCOMPARE(parts[2].fileName(), QStringLiteral("contract.pdf"));
    QTRY_COMPARE(screen->files().size(), 1);
    QCOMPARE(screen->files().first().title, QStringLiteral("قرارداد"));
}

// The server calls the file a PDF; the name it gives ends in a program's extension.
void TestCaseFilesScreen::programNamedAsADocumentOpensAsTheDocument() {
    // Written out because fileJson() has no type field. The JSON escape puts a null character into
    // the name; the file is expected on disk as "report.pdf", with that character and the ".exe"
    // both gone.
    _files.append(
        R"({"id":1,"title":"گزارش","originalName":"report\u0000.pdf.exe","mimeType":"application/pdf","caseId":5})");
    _server->on(QStringLiteral("/file/1/download"), [](const RecordedRequest &) {
        return ScriptedResponse{200, "%PDF-1.4"};
    });
    CaseFilesScreen *screen = open();
    tap(screen->grid(), 0);
    choose(QStringLiteral("case-files-file-menu"), QStringLiteral("file-open"));
    // As a PDF it is shown in the preview; its default application is the PDF reader's.
    QTRY_VERIFY(qobject_cast<DocumentPreviewScreen *>(_navigator->currentPage()));
    auto *preview = static_cast<DocumentPreviewScreen *>(_navigator->currentPage());
    QCOMPARE(preview->path(),
             FileStorageService::downloadFolder(caseId) + QStringLiteral("/report.pdf"));
    QTest::mouseClick(requireChild<QAbstractButton>(preview, "preview-open-external"),
                      Qt::LeftButton);
    QCOMPARE(_opener->opened, QStringList{preview->path()});
    QVERIFY(QDir(FileStorageService::downloadFolder(caseId))
                .entryList({QStringLiteral("*.exe")}, QDir::Files)
                .isEmpty());
}

// The warning a program gets instead of being opened: what it says, and which choice shows it.
void TestCaseFilesScreen::programWarningOffersTheFolder() {
    CaseFilesScreen *screen = open();
    for (const bool show : {true, false}) {
        // Empty until the dialog is answered, which keeps "not answered yet" apart from an answer
        // of false. The callback writes to it by reference, so each turn of the loop waits for the
        // answer before the variable goes out of scope.
        std::optional<bool> answer;
        QCoro::connect(
            CaseFileDialogs::warnExecutable(screen, QStringLiteral("نصب‌کننده")), screen,
            [&answer](bool result) { answer = result; });
        Dialog *dialog = waitForDialog(QStringLiteral("file-executable-dialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("این فایل باز نمی‌شود"));
        auto *body = qobject_cast<QLabel *>(dialog->body());
        QVERIFY(body);
        QVERIFY2(body->text().startsWith(QStringLiteral(
                     "«نصب‌کننده» یک برنامهٔ اجرایی است")),
                 qPrintable(body->text()));
        QCOMPARE(body->textFormat(), Qt::PlainText); // the title is the server's
        auto *confirm =
            dialog->findChild<QAbstractButton *>(QStringLiteral("file-executable-dialog-confirm"));
        QVERIFY(confirm);
        QCOMPARE(confirm->text(), QStringLiteral("نمایش در پوشه"));
        click(dialog, show ? QStringLiteral("file-executable-dialog-confirm")
                           : QStringLiteral("file-executable-dialog-cancel"));
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, show);
    }
}

void TestCaseFilesScreen::storageFullOpensTheDialog() {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.png");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();
    _picker->answer(PickedFile::fromPath(path));
    // The refusal comes from the upload itself, after permission was granted and a title given.
    // With this message it ends in a dialog and not in a toast.
    _server->on(QStringLiteral("/file/upload-with-text"), [](const RecordedRequest &) {
        return ScriptedResponse{
            403,
            R"({"isSuccess":false,"message":"فضای اختصاصی این حساب تکمیل شده است؛ حجم زیاد"})"};
    });
    CaseFilesScreen *screen = open();
    click(screen, QStringLiteral("upload-file"));
    choose(QStringLiteral("case-files-upload-menu"), QStringLiteral("upload-gallery"));
    answerTitle(QStringLiteral("تصویر"));
    Dialog *dialog = waitForDialog(QStringLiteral("storage-full-dialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("فضای اختصاصی تکمیل شده"));
    QVERIFY(!ToastHost::of(_window.get())->isShowing());
    QVERIFY(!screen->isUploading());

    click(dialog, QStringLiteral("storage-full-support"));
    QCOMPARE(_launcher->launched, QList<QUrl>{QUrl(QStringLiteral("tel:02112345678"))});
    // Calling support must leave the dialog open; the short wait gives a mistaken closing time to
    // show.
    QTest::qWait(50);
    QVERIFY(!dialog->isFinished());
    click(dialog, QStringLiteral("storage-full-close"));
    QTRY_VERIFY(!waitForDialog(QStringLiteral("storage-full-dialog")));
}

void TestCaseFilesScreen::closingDuringAnUploadShowsNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.png");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();
    _picker->answer(PickedFile::fromPath(path));
    _server->on(QStringLiteral("/file/upload-with-text"), [](const RecordedRequest &) {
        ScriptedResponse answer{500, R"({"isSuccess":false,"message":"خطای سرور"})"};
        answer.delayMs = 400;
        return answer;
    });
    // Guarded, since the screen is destroyed in the middle of the test and is asked about
    // afterwards.
    QPointer<CaseFilesScreen> screen = open();
    click(screen, QStringLiteral("upload-file"));
    choose(QStringLiteral("case-files-upload-menu"), QStringLiteral("upload-gallery"));
    answerTitle(QStringLiteral("تصویر"));
    QTRY_VERIFY(screen->isUploading());
    // The server holds its refusal for 400 ms: the screen closes once the upload has reached it.
    QTRY_COMPARE(requestsTo(QStringLiteral("/file/upload-with-text"), "POST"), 1);
    // Confirms that the answer is still outstanding, so that the pop below really happens during
    // the upload and not after it.
    QVERIFY(screen->isUploading());
    QVERIFY(_navigator->pop());
    QTRY_VERIFY(screen.isNull());
    QTest::qWait(600); // the refusal arrives after the screen has gone
    QVERIFY(!ToastHost::of(_window.get())->isShowing());
}

KELVORA_WIDGET_TEST_MAIN(TestCaseFilesScreen)
#include "tst_case_files_screen.moc"
