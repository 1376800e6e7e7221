// Opening and closing a case's screens (its timeline, an answer, its files and a document's
// preview) many times against the reference server must not make the process grow: every page,
// its requests, its painted lists and its icons' images go away when it closes.
#include "configs/theme_configs.h"
#include "features/remote/remote_app_config.h"
#include "models/project_model.h"
#include "models/question_model.h"
#include "screens/projects/case_files_screen.h"
#include "screens/projects/document_preview_screen.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/question_detail_screen.h"
#include "services/api/auth_api.h"
#include "services/api/case_api_service.h"
#include "services/api/legal_api_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/devserver_process.h"
#include "support/program_look.h"
#include "support/sample_documents.h"
#include "support/temp_stores.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtTest>

#include <malloc.h>
#include <memory>
#include <unistd.h>

using namespace kelvora;

namespace {

const QString phone = QStringLiteral("09127776655");

// Resident memory of this process in bytes, with freed heap pages handed back first so that
// only what is still held counts.
qint64 residentBytes() {
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields[1].toLongLong() * sysconf(_SC_PAGESIZE);
}

// Bytes of heap in use: what the program still holds, whatever the allocator keeps of what was
// freed. Work still running on the pool or waiting in the event queue is let finish first.
qint64 heapInUse() {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return qint64(mallinfo2().uordblks);
}

QtMessageHandler testLog = nullptr;

// The offscreen platform warns on every shown pop-up; past Qt Test's warning limit it would
// hide the figures this test prints.
void withoutPlatformNoise(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (!text.contains(QLatin1String("propagateSizeHints")))
        testLog(type, context, text);
}

} // namespace

class TestEndurance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void openingAndClosingCaseScreensKeepsMemoryFlat();

private:
    void _cycle();

    std::unique_ptr<DevServerProcess> _server;
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
    QTemporaryDir _documents;
    QString _pdfPath;
    ProjectModel _project;
    QuestionModel _question;
};

void TestEndurance::initTestCase() {
    if (DevServerProcess::binaryPath().isEmpty())
        QSKIP("The reference server was not built (KELVORA_DEVSERVER is not set)");
    testLog = qInstallMessageHandler(withoutPlatformNoise);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
    _stores = std::make_unique<TempStores>();
    QVERIFY(_documents.isValid());
    _pdfPath = _documents.filePath(QStringLiteral("brief.pdf"));
    QVERIFY(SampleDocuments::writePdf(_pdfPath, 3));
    _server = std::make_unique<DevServerProcess>();
    QVERIFY2(_server->start(), qPrintable(_server->error()));
    RemoteAppConfig::instance().baseUrl = _server->origin().toString() + QStringLiteral("/api");
    AuthSessionService::instance().reset();

    AuthApi auth;
    QVERIFY(awaitTask(auth.sendOtp(phone, QStringLiteral("endurance"))).isSuccess);
    const QString code = _server->waitForOtp(phone);
    QVERIFY(!code.isEmpty());
    VerifyOtpRequest request{phone, code, QStringLiteral("endurance"), std::nullopt};
    QVERIFY(awaitTask(auth.verifyOtp(request)).isSuccess);

    // A case with a few entries of different kinds and an answered question.
    CaseApiService cases;
    _project.title = QStringLiteral("پرونده آزمون دوام");
    _project.id = awaitTask(cases.createProjectV2(_project.title, QStringLiteral("شرح"))).id;
    for (int i = 0; i < 5; ++i)
        awaitTask(cases.createNote(_project.id, QStringLiteral("یادداشت شماره %1").arg(i), 3));
    const LegalQuestionAnswerResult answer =
        awaitTask(LegalApiService().createQuestionAndAnswerForCase(
            _project.id, QStringLiteral("شرایط فسخ قرارداد اجاره چیست؟")));
    _question.caseId = _project.id;
    _question.entryTypeId = 1;
    _question.aiAnswerId = answer.answerId;
    _question.question = answer.question;

    _window = std::make_unique<QWidget>();
    _window->resize(1000, 720);
    _navigator = new Navigator(_window.get());
    auto *layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_navigator);
    _navigator->push(new Page);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestEndurance::cleanupTestCase() {
    _window.reset();
    // Flows awaiting the closed pages resume now; left in the queue they would never end.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _server.reset();
    _stores.reset();
    if (testLog)
        qInstallMessageHandler(testLog);
}

void TestEndurance::_cycle() {
    auto *detail = new ProjectDetailTimelineScreen(_project);
    _navigator->push(detail);
    QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading(), 10000);
    QVERIFY(!detail->loadError());
    // The wide layout shows the timeline next to the overview.
    QVERIFY(detail->isWideLayout());
    QVERIFY(detail->timeline().size() >= 6);
    auto *answer = new QuestionDetailScreen(_question);
    _navigator->push(answer);
    QTRY_VERIFY_WITH_TIMEOUT(!answer->isLoading(), 10000);
    QVERIFY(answer->answer());
    auto *files = new CaseFilesScreen(_project.id, _project.title);
    _navigator->push(files);
    QTRY_VERIFY_WITH_TIMEOUT(files->state() == CaseFilesScreen::State::loaded, 10000);
    // A document of the case shown inside the program, and its next page.
    auto *preview = new DocumentPreviewScreen(_pdfPath, QStringLiteral("لایحه"));
    _navigator->push(preview);
    QCOMPARE(preview->pageCount(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(!preview->shownPageSize().isEmpty(), 10000);
    preview->nextPage();
    QTRY_COMPARE_WITH_TIMEOUT(preview->currentPage(), 1, 10000);
    QPointer<QWidget> gone(detail);
    while (_navigator->depth() > 1)
        QVERIFY(_navigator->pop());
    QTRY_VERIFY(gone.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestEndurance::openingAndClosingCaseScreensKeepsMemoryFlat() {
    constexpr int warmUp = 20;
    constexpr int cycles = 500;
    // Measured over 250, 500 and 1,000 cycles on a loaded machine: the resident size moves by
    // less than 1.2 MiB either way and the heap in use by about 100 KiB (once 1 MiB), whatever
    // the count (caches fill in the warm-up). A screen kept per cycle, or a glyph image per
    // button as before they were shared (6 MiB over 500 cycles), exceeds both.
    constexpr qint64 allowedGrowth = 3 * 1024 * 1024;
    constexpr qint64 allowedHeapGrowth = 2 * 1024 * 1024;
    for (int i = 0; i < warmUp; ++i) {
        _cycle();
        if (QTest::currentTestFailed())
            return;
    }
    const qint64 before = residentBytes();
    QVERIFY(before > 0);
    const qint64 heapBefore = heapInUse();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < cycles; ++i) {
        _cycle();
        if (QTest::currentTestFailed()) {
            qWarning() << "cycle" << i << "failed";
            return;
        }
    }
    const qint64 growth = residentBytes() - before;
    const qint64 heapGrowth = heapInUse() - heapBefore;
    qInfo().noquote() << QStringLiteral("endurance: %1 cycles in %2 ms, resident memory grew by "
                                        "%3 KiB (from %4 KiB), heap in use by %5 KiB")
                             .arg(cycles)
                             .arg(timer.elapsed())
                             .arg(growth / 1024)
                             .arg(before / 1024)
                             .arg(heapGrowth / 1024);
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer holds freed blocks in quarantine, so the resident size grows with
    // every cycle whatever the program does; there its leak checker watches this run instead.
    qInfo("endurance: the memory bound is not applied under the address sanitizer");
#else
    QVERIFY2(growth <= allowedGrowth, qPrintable(QString::number(growth)));
    QVERIFY2(heapGrowth <= allowedHeapGrowth, qPrintable(QString::number(heapGrowth)));
#endif
}

KELVORA_WIDGET_TEST_MAIN(TestEndurance)
#include "tst_endurance.moc"
