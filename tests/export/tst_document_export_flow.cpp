/*
 * Drives document export the way a user does: clicks, shortcuts and context menus go to real
 * screens in a shown window, and results are read from a temporary folder, the save requests a
 * fake picker records, and the toasts. init() builds that environment afresh for every test and
 * cleanup() takes it down, including the picker instance and the file device factory, which are
 * shared beyond the test object. Exports finish asynchronously, so a test queues the picker's
 * reply first, triggers the export, then polls until the bar is idle or the toast appears. The
 * desktop dialog test bypasses the fake and operates a real file dialog.
 */
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "features/remote/remote_app_config.h"
#include "platform/desktop_file_picker.h"
#include "screens/projects/question_detail_screen.h"
#include "screens/projects/widgets/timeline_item_card.h"
#include "screens/projects/widgets/timeline_list_view.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/fake_file_picker.h"
#include "support/full_disk_file.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "utils/export_document.h"
#include "utils/export_file_name.h"
#include "utils/export_file_writer.h"
#include "widgets/document_export_bar.h"
#include "widgets/general/navigator.h"
#include "widgets/general/toast_host.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

const QString caseTitle = QStringLiteral("مطالبهٔ وجه چک");

// With no answer the export buttons stay disabled; with an aiAnswerId as well, the timeline menu
// can still fetch the text from the server. The brief entry type matters: the suggested file names
// checked below contain the word for a brief.
QuestionModel brief(std::optional<QString> answer, std::optional<qint64> aiAnswerId = {}) {
    QuestionModel question;
    question.id = 7;
    question.caseId = 9;
    question.entryTypeId = QuestionDetailScreen::briefEntryTypeId;
    question.question = QStringLiteral("درخواست لایحهٔ مطالبه");
    question.answer = std::move(answer);
    question.aiAnswerId = aiAnswerId;
    question.createdAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
    return question;
}

// Hidden files are listed too, so a temporary file left behind under a dot name would also fail
// the comparisons.
QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class TestDocumentExportFlow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void buttonsFollowTheAnswer();
    void buttonsFitNarrowAndWide_data();
    void buttonsFitNarrowAndWide();
    void exportsBothFormats_data();
    void exportsBothFormats();
    void cancelledDialogWritesNothing();
    void emptyAnswerRefused();
    void failuresLeaveNothing_data();
    void failuresLeaveNothing();
    void printOpensTheDialog();
    void timelineMenuExportsFetchedAnswer();
    void rightClickOnARowOpensItsMenu();
    void desktopSaveDialog_data();
    void desktopSaveDialog();

private:
    QuestionDetailScreen *open(const QuestionModel &question);
    QString lastToast() const;

    // Built in init() and dropped in cleanup(), so no test sees another's stores, window, folder
    // or picker.
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<Navigator> _window;
    std::unique_ptr<QTemporaryDir> _folder;
    std::shared_ptr<FakeFilePicker> _picker;
    // Has the test object as parent, which lives through all tests, so cleanup() deletes it by
    // hand to end it with its own test.
    ScriptableServer *_server = nullptr;
    // Messages in the order shown, filled by the connection made in init(). A test that expects
    // the same text twice must clear the list in between.
    QStringList _toasts;
};

// The light theme is the baseline for the whole run; a test that switches to dark has to switch
// back.
void TestDocumentExportFlow::initTestCase() {
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

// The order matters: the stores come before the user is saved, and the server is running before
// its address goes into the configuration.
void TestDocumentExportFlow::init() {
    _stores = std::make_unique<TempStores>();
    _folder = std::make_unique<QTemporaryDir>();
    _server = new ScriptableServer(this);
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl() + "/api";
    // Session state is reset before the new user is stored, so a session from the test before does
    // not carry over.
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
    _picker = FakeFilePicker::install();
    _window = std::make_unique<Navigator>();
    _window->resize(700, 800);
    _window->push(new Page);
    _window->show();
    // The tests check visibility and send mouse and key events, which need a window that is really
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    _toasts.clear();
    // The connection belongs to this window's toast host and ends with it in cleanup(), so
    // messages are not recorded twice in later tests.
    connect(ToastHost::of(_window.get()), &ToastHost::toastShown, this,
            [this](const QString &message) { _toasts.append(message); });
}

// The window goes first, while the server, picker, folder and stores that its screens may use
// still exist. The shared picker instance is cleared before the test drops its own pointer, and an
// empty factory ends any simulated full disk.
void TestDocumentExportFlow::cleanup() {
    _window.reset();
    delete _server;
    _server = nullptr;
    FilePicker::setInstance(nullptr);
    DocumentExportBar::setFileDeviceFactory({});
    _picker.reset();
    _folder.reset();
    _stores.reset();
}

// Each call pushes one more screen onto the same window, so a test may have several at once.
// Callers look widgets up through the returned screen, since object names such as "export-word"
// repeat on every one.
QuestionDetailScreen *TestDocumentExportFlow::open(const QuestionModel &question) {
    auto *screen = new QuestionDetailScreen(question, caseTitle);
    _window->push(screen);
    return screen;
}

// Gives a null string when nothing has been shown, so a comparison with an expected text simply
// fails, or keeps polling inside a QTRY macro, instead of reading from an empty list.
QString TestDocumentExportFlow::lastToast() const {
    return _toasts.isEmpty() ? QString() : _toasts.last();
}

// A missing answer disables the three buttons but does not remove them: requireChild still has to
// find each one on the first screen.
void TestDocumentExportFlow::buttonsFollowTheAnswer() {
    auto *without = open(brief(std::nullopt));
    for (const char *name : {"export-word", "export-pdf", "export-print"})
        QVERIFY(!requireChild<QToolButton>(without, QLatin1String(name))->isEnabled());
    auto *with = open(brief(QStringLiteral("<p>متن</p>")));
    for (const char *name : {"export-word", "export-pdf", "export-print"}) {
        auto *button = requireChild<QToolButton>(with, QLatin1String(name));
        QVERIFY(button->isEnabled());
        QVERIFY(button->isVisible());
    }
    QCOMPARE(requireChild<QToolButton>(with, QStringLiteral("export-word"))->text(),
             DocumentExportBar::wordLabel);
}

void TestDocumentExportFlow::buttonsFitNarrowAndWide_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("dark");
    // Four rows: both widths in both themes. 360 and 1100 lie on either side of the 400 pixels
    // below which the test expects the compact bar.
    for (const bool dark : {false, true}) {
        QTest::addRow("narrow %s", dark ? "dark" : "light") << 360 << dark;
        QTest::addRow("wide %s", dark ? "dark" : "light") << 1100 << dark;
    }
}

void TestDocumentExportFlow::buttonsFitNarrowAndWide() {
    QFETCH(int, width);
    QFETCH(bool, dark);
    // The theme and window size are set before the screen is built, so its first layout already
    // uses them.
    ProgramLook::setTheme(dark);
    _window->resize(width, 800);
    auto *screen = open(brief(QStringLiteral("<h2>ریاست دادگاه</h2><p>متن لایحه</p>")));
    QTest::qWait(50);
    auto *bar = requireChild<DocumentExportBar>(screen, QStringLiteral("document-export-bar"));
    // The bar never widens the page: the answer card stays inside the window.
    auto *card = requireChild<QWidget>(screen, QStringLiteral("question-detail-answer-card"));
    QVERIFY(card->mapTo(_window.get(), card->rect().bottomLeft()).x() >= 0);
    // A rectangle's right edge is its last pixel, so in a 360 pixel window the card may reach x =
    // 359 and no further.
    QVERIFY(card->mapTo(_window.get(), card->rect().topRight()).x() < width);
    QCOMPARE(bar->isCompact(), width < 400);
    // Starts as a null rectangle, which intersects nothing, so the first button passes the overlap
    // check and skips the order check.
    QRect previous;
    for (const char *name : {"export-word", "export-pdf", "export-print"}) {
        auto *button = requireChild<QToolButton>(screen, QLatin1String(name));
        QVERIFY(button->isVisible());
        // Whole labels (or icons): never squeezed below what they need, never past the bar.
        QVERIFY2(button->width() >= button->sizeHint().width(), name);
        QVERIFY(!button->toolTip().isEmpty());
        QVERIFY2(bar->rect().contains(button->geometry()), name);
        QVERIFY(!previous.intersects(button->geometry()));
        // Right to left: each next button to the left of the one before.
        if (!previous.isNull())
            QVERIFY(button->geometry().right() < previous.left());
        previous = button->geometry();
    }
    // Pictures are saved only when the variable names a folder, for example
    // export-bar-360-dark.png; an ordinary run writes none.
    const QString dir = qEnvironmentVariable("KELVORA_SCREENSHOTS");
    if (!dir.isEmpty())
        _window->grab().save(QStringLiteral("%1/export-bar-%2-%3.png")
                                 .arg(dir, QString::number(width),
                                      dark ? QStringLiteral("dark") : QStringLiteral("light")));
    // Back to the light theme that initTestCase() set for the other tests.
    ProgramLook::setTheme(false);
}

void TestDocumentExportFlow::exportsBothFormats_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("extension");
    // The first bytes identify the real format: a docx is a zip archive and begins with PK, a PDF
    // begins with %PDF. The file's name alone would prove nothing.
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("word") << QStringLiteral("export-word") << QStringLiteral("docx")
                          << QByteArray("PK");
    QTest::newRow("pdf") << QStringLiteral("export-pdf") << QStringLiteral("pdf")
                         << QByteArray("%PDF");
}

// Follows one export from click to file, for each format: the bar turns busy, the picker gets one
// request, and after its reply the bytes land at the chosen path.
void TestDocumentExportFlow::exportsBothFormats() {
    QFETCH(QString, button);
    QFETCH(QString, extension);
    QFETCH(QByteArray, magic);
    const QString path = _folder->filePath(QStringLiteral("لایحه.") + extension);
    _picker->saveAnswers.append(path);
    auto *screen = open(brief(QStringLiteral("<h2>ریاست دادگاه</h2><p><b>خواهان</b> ...</p>")));
    auto *bar = requireChild<DocumentExportBar>(screen, QStringLiteral("document-export-bar"));
    // The dialog is held open while the busy state is checked: a small document may be
    // written on the pool before the click has even returned.
    _picker->holdSaves = true;
    QTest::mouseClick(requireChild<QToolButton>(screen, button), Qt::LeftButton);
    QTRY_COMPARE(_picker->saveRequests.size(), 1);
    QVERIFY(bar->isBusy());
    QVERIFY(!requireChild<QToolButton>(screen, button)->isEnabled());
    // Letting go of the held dialog delivers the path queued above; only then can the export
    // finish and the bar become idle.
    _picker->holdSaves = false;
    QTRY_VERIFY(!bar->isBusy());

    QCOMPARE(_picker->saveRequests.size(), 1);
    const FakeFilePicker::SaveRequest request = _picker->saveRequests.first();
    // value(0) yields an empty string if no extension was passed, so the comparison fails cleanly
    // instead of asserting.
    QCOMPARE(request.extensions.value(0), extension);
    // The case title and today's Jalali date, in Persian digits.
    const QString today = ExportFileName::dateText(QDate::currentDate());
    QCOMPARE(request.suggestedName,
             caseTitle + QStringLiteral(" - لایحه - ") + today + u'.' + extension);
    QCOMPARE(lastToast(), DocumentExportBar::savedText);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith(magic));
    // The chosen file must be the only one in the folder, which shows that no temporary file
    // outlives a successful export.
    QCOMPARE(filesIn(_folder->path()), QStringList{QFileInfo(path).fileName()});
}

// A queued nullopt stands for the user closing the dialog. The request is still counted, but
// cancelling is no error: there is no file and no toast.
void TestDocumentExportFlow::cancelledDialogWritesNothing() {
    _picker->saveAnswers.append(std::nullopt);
    auto *screen = open(brief(QStringLiteral("<p>متن</p>")));
    auto *bar = requireChild<DocumentExportBar>(screen, QStringLiteral("document-export-bar"));
    QTest::mouseClick(requireChild<QToolButton>(screen, QStringLiteral("export-pdf")),
                      Qt::LeftButton);
    QTRY_VERIFY(!bar->isBusy());
    QCOMPARE(_picker->saveRequests.size(), 1);
    QCOMPARE(filesIn(_folder->path()), QStringList());
    QVERIFY(_toasts.isEmpty());
}

void TestDocumentExportFlow::emptyAnswerRefused() {
    // Markup without text: shown as an (empty) answer, refused by the export and by Ctrl+P.
    _picker->saveAnswers.append(_folder->filePath(QStringLiteral("x.docx")));
    auto *screen = open(brief(QStringLiteral("<p> </p><div><br></div>")));
    auto *bar = requireChild<DocumentExportBar>(screen, QStringLiteral("document-export-bar"));
    QTest::mouseClick(requireChild<QToolButton>(screen, QStringLiteral("export-word")),
                      Qt::LeftButton);
    QTRY_VERIFY(!bar->isBusy());
    QCOMPARE(lastToast(), ExportDocumentParser::emptyText);
    // The text is checked before the picker is asked, so the path queued above stays unused and
    // the user is not sent through a dialog in vain.
    QVERIFY(_picker->saveRequests.isEmpty());

    // Without this, the message from the button would satisfy the check on the shortcut at once.
    _toasts.clear();
    screen->setFocus();
    QTest::keyClick(screen, Qt::Key_P, Qt::ControlModifier);
    QTRY_COMPARE(lastToast(), ExportDocumentParser::emptyText);
    // The refusal comes before the print dialog as well, so nothing modal is open.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(filesIn(_folder->path()), QStringList());
}

void TestDocumentExportFlow::failuresLeaveNothing_data() {
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QString>("message");
    QTest::newRow("folder that cannot hold files") << false << ExportFileWriter::cannotCreateText;
    QTest::newRow("disk full while writing") << true << ExportFileWriter::writeFailedText;
}

void TestDocumentExportFlow::failuresLeaveNothing() {
    QFETCH(bool, fullDisk);
    QFETCH(QString, message);
    QString path = _folder->filePath(QStringLiteral("لایحه.pdf"));
    if (fullDisk) {
        // The factory supplies the device for the temporary file. This one accepts 4096 bytes, so
        // the failure comes during writing, not on creation. It stays installed until cleanup().
        DocumentExportBar::setFileDeviceFactory([](const QString &temporary) {
            return std::make_unique<FullDiskFile>(temporary, 4096);
        });
    } else {
        // A "folder" that is a plain file refuses new entries whatever the user's rights.
        QFile blocker(_folder->filePath(QStringLiteral("پوشه")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // The blocker is closed at the end of this scope but stays on disk, which is why the last
        // check expects its name in the folder.
        path = blocker.fileName() + QStringLiteral("/لایحه.pdf");
    }
    _picker->saveAnswers.append(path);
    // 200 paragraphs make the PDF larger than the 4096 bytes the fake disk takes; a small document
    // might fit and not fail.
    QString body;
    for (int i = 0; i < 200; ++i)
        body += QStringLiteral("<p>بند %1 از متن بلند لایحه</p>").arg(i);
    auto *screen = open(brief(body));
    auto *bar = requireChild<DocumentExportBar>(screen, QStringLiteral("document-export-bar"));
    QTest::mouseClick(requireChild<QToolButton>(screen, QStringLiteral("export-pdf")),
                      Qt::LeftButton);
    QTRY_VERIFY(!bar->isBusy());
    QCOMPARE(lastToast(), message);
    QCOMPARE(ToastHost::of(screen)->currentKind(), ToastKind::error);
    QCOMPARE(filesIn(_folder->path()),
             fullDisk ? QStringList() : QStringList{QStringLiteral("پوشه")});
}

// The shortcut is sent to the focused screen, not to a button. The bar counts as busy for as long
// as the print dialog is open, and rejecting it ends quietly, like a cancelled save.
void TestDocumentExportFlow::printOpensTheDialog() {
    auto *screen = open(brief(QStringLiteral("<p>متن</p>")));
    auto *bar = requireChild<DocumentExportBar>(screen, QStringLiteral("document-export-bar"));
    screen->setFocus();
    QTest::keyClick(screen, Qt::Key_P, Qt::ControlModifier);
    QDialog *dialog = nullptr;
    // The assignment is evaluated again on each poll, so the pointer is set as soon as the dialog
    // exists.
    QTRY_VERIFY((dialog = _window->findChild<QDialog *>(QStringLiteral("print-dialog"))));
    QVERIFY(bar->isBusy());
    QVERIFY(dialog->isVisible());
    dialog->reject();
    QTRY_VERIFY(!bar->isBusy());
    QVERIFY(_toasts.isEmpty());
}

void TestDocumentExportFlow::timelineMenuExportsFetchedAnswer() {
    // The row carries no text: the menu fetches the stored brief, then exports it.
    _server->on(QStringLiteral("/api/AiAnswer/31"), [](const RecordedRequest &) {
        return ScriptedResponse{
            200,
            R"({"isSuccess":true,"data":{"id":31,"question":"q","answer":"<p>متن سرور</p>"}})"};
    });
    const QString path = _folder->filePath(QStringLiteral("از-روند.docx"));
    _picker->saveAnswers.append(path);
    TimelineItem item;
    item.id = 7;
    item.type = TimelineItemType::question;
    item.question = brief(std::nullopt, 31);
    auto *page = new Page;
    _window->push(page);
    // The timer must be set before the menu is shown, since awaitTask below returns only once the
    // menu's work is done. It fires while the menu is open and triggers the Word entry by its
    // object name.
    QTimer::singleShot(100, this, [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction *action : menu->actions())
            if (action->objectName() == QStringLiteral("timeline-entry-export-word"))
                action->trigger();
    });
    awaitTask(TimelineItemCard::showEntryMenu(page, item, _window->mapToGlobal(QPoint(50, 50))));
    QVERIFY(QFile::exists(path));
    // After the busy message of the fetch.
    QTRY_COMPARE_WITH_TIMEOUT(lastToast(), DocumentExportBar::savedText, 10000);
    QCOMPARE(_picker->saveRequests.size(), 1);
    // No case title is passed on this route, so the name starts with the document kind instead of
    // "title - kind".
    QVERIFY(_picker->saveRequests.first().suggestedName.startsWith(QStringLiteral("لایحه - ")));
}

void TestDocumentExportFlow::rightClickOnARowOpensItsMenu() {
    auto *page = new Page;
    auto *list = new TimelineListView(page);
    TimelineItem row;
    row.id = 7;
    row.type = TimelineItemType::question;
    row.date = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
    row.question = brief(QStringLiteral("<p>متن</p>"));
    list->setRows({row});
    page->setContent(list);
    _window->push(page);
    QTRY_VERIFY(list->isVisible());
    // The row's rectangle is empty until the list has laid itself out, and its centre would be no
    // place to click before that.
    QTRY_VERIFY(!list->rowRect(0).isEmpty());
    // Row rectangles are in content coordinates; subtracting the scroll position gives the point
    // in the viewport that the event needs.
    const QPoint at = list->rowRect(0).center() - QPoint(0, list->verticalScrollBar()->value());
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list->viewport(), &event);
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr);
    QCOMPARE(menu->objectName(), QStringLiteral("timeline-entry-menu"));
    QStringList keys;
    for (QAction *action : menu->actions())
        keys.append(action->objectName());
    // The comparison covers order as well as content, so adding or moving a menu entry has to be
    // reflected here.
    QCOMPARE(keys, (QStringList{QStringLiteral("timeline-entry-open"),
                                QStringLiteral("timeline-entry-export-word"),
                                QStringLiteral("timeline-entry-export-pdf")}));
    // An open popup would be picked up by activePopupWidget() in whatever runs next.
    menu->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

void TestDocumentExportFlow::desktopSaveDialog_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("expected");
    QTest::newRow("extension added")
        << QStringLiteral("لایحه") << true << QStringLiteral("لایحه.docx");
    // An extension typed in another letter case counts as present: x.DOCX must not become
    // x.DOCX.docx.
    QTest::newRow("extension kept") << QStringLiteral("x.DOCX") << true << QStringLiteral("x.DOCX");
    QTest::newRow("cancelled") << QStringLiteral("x") << false << QString();
}

void TestDocumentExportFlow::desktopSaveDialog() {
    QFETCH(QString, typed);
    QFETCH(bool, accept);
    QFETCH(QString, expected);
    _window->activateWindow();
    // Runs while awaitTask below waits for the dialog. Capturing by reference works because this
    // function's variables stay alive during that wait.
    QTimer::singleShot(100, this, [&] {
        auto *dialog = _window->findChild<QFileDialog *>();
        // The dialog may be a child of the window or a top-level widget of its own, so both places
        // are searched.
        if (!dialog) {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if ((dialog = qobject_cast<QFileDialog *>(widget)))
                    break;
        }
        QVERIFY(dialog);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        if (!accept) {
            dialog->reject();
            return;
        }
        // A question about overwriting would open a second dialog that nobody answers.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        // What a user types into the name field.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        // A full path puts the choice in the temporary folder, whatever folder the dialog opened
        // in.
        name->setText(_folder->filePath(typed));
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own handling still runs.
        static_cast<QDialog *>(dialog)->accept(); // as the dialog's own button does
    });
    DesktopFilePicker picker;
    const std::optional<QString> chosen = awaitTask(picker.pickSaveFile(
        QStringLiteral("پیشنهاد.docx"), {QStringLiteral("docx")}, QStringLiteral("سند Word")));
    QCOMPARE(chosen.has_value(), accept);
    if (accept)
        QCOMPARE(QFileInfo(*chosen).fileName(), expected);
}

KELVORA_WIDGET_TEST_MAIN(TestDocumentExportFlow)
#include "tst_document_export_flow.moc"
