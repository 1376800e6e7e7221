// Answers from a hostile server, shown in the question detail screen: names of local files,
// devices and pipes are never read, and HTML built to take minutes to lay out is shown without
// the window freezing.

#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "features/remote/remote_app_config.h"
#include "screens/projects/question_detail_screen.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/stall_watchdog.h"
#include "support/temp_stores.h"
#include "utils/document_resources.h"
#include "widgets/collapsible_answer_view.h"
#include "widgets/general/navigator.h"
#include "widgets/html_viewer.h"

#include <QAbstractButton>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kelvora;

namespace {

// Longest stretch the event loop may stand still while an answer is shown: long enough to be
// a hang and not a busy machine, as in the other journeys. Before pieces and caps one such
// answer held the loop for 20 s to over a minute.
constexpr double stallBoundMs = 500;
// The same for the answers built to be costly, from the request to the answer laid out again
// at another width: the 50 ms goal (measured by bench/html) with room for a loaded machine and
// the sanitizers. Before the answer was decoded and its pieces converted on pool threads, a
// 5 MB answer held the loop for 170 to 200 ms and 10,000 nested divs for 55 to 90 ms.
constexpr double costlyTurnBoundMs = 150;

QString repeated(const QString &piece, int times) {
    QString out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Notices any reader opening the pipe, and lets such a reader go at once (it would otherwise
// wait for a writer for ever, and the test with it).
class PipeWatch {
public:
    explicit PipeWatch(QString path) : _path(std::move(path)) {
        _thread = std::thread([this] {
            const QByteArray native = QFile::encodeName(_path);
            while (!_stop) {
                const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) { // only succeeds while someone has it open for reading
                    _opened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~PipeWatch() {
        _stop = true;
        _thread.join();
    }
    bool opened() const { return _opened; }

private:
    QString _path;
    std::atomic<bool> _stop{false};
    std::atomic<bool> _opened{false};
    std::thread _thread;
};

bool hasReddishPixel(const QImage &image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                return true;
        }
    return false;
}

} // namespace

class TestHostileAnswers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void localNamesAreNeverRead_data();
    void localNamesAreNeverRead();
    void costlyLayoutsKeepTheWindowTurning_data();
    void costlyLayoutsKeepTheWindowTurning();
    void restComesBehindTheButton();
    void convertingDocumentReadsNothing();

private:
    QuestionDetailScreen *openServed(const QString &answer, bool brief);
    void serve(const QString &answer);
    QuestionDetailScreen *open(bool brief);
    QList<HtmlViewer *> viewers(QuestionDetailScreen *screen) const;

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<Navigator> _window;
    std::unique_ptr<ScriptableServer> _server;
    QTemporaryDir _files;
    QString _fifo;
    QString _png;
};

void TestHostileAnswers::initTestCase() {
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
    QVERIFY(_files.isValid());
    _fifo = _files.filePath(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(_fifo).constData(), 0600), 0);
    _png = _files.filePath(QStringLiteral("red.png"));
    QImage red(120, 120, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(_png));
}

void TestHostileAnswers::init() {
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl() + "/api";
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
    _window = std::make_unique<Navigator>();
    _window->resize(700, 800);
    _window->push(new Page);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestHostileAnswers::cleanup() {
    _window.reset();
    _server.reset();
    _stores.reset();
}

QuestionDetailScreen *TestHostileAnswers::openServed(const QString &answer, bool brief) {
    serve(answer);
    return open(brief);
}

void TestHostileAnswers::serve(const QString &answer) {
    const QJsonObject data{{"id", 31}, {"question", QStringLiteral("سؤال")}, {"answer", answer}};
    const QByteArray body =
        R"({"isSuccess":true,"data":)" + QJsonDocument(data).toJson(QJsonDocument::Compact) + "}";
    _server->on(QStringLiteral("/api/AiAnswer/31"), [body](const RecordedRequest &) {
        return ScriptedResponse{200, body};
    });
}

QuestionDetailScreen *TestHostileAnswers::open(bool brief) {
    QuestionModel question;
    question.id = 5;
    question.caseId = 9;
    question.entryTypeId = brief ? QuestionDetailScreen::briefEntryTypeId : 1;
    question.question = QStringLiteral("سؤال");
    question.aiAnswerId = 31;
    auto *screen = new QuestionDetailScreen(question);
    _window->push(screen);
    return screen;
}

QList<HtmlViewer *> TestHostileAnswers::viewers(QuestionDetailScreen *screen) const {
    QList<HtmlViewer *> found = screen->findChildren<HtmlViewer *>();
    if (auto *view = screen->findChild<CollapsibleAnswerView *>()) {
        for (int i = 0; i < view->panelCount(); ++i)
            view->setExpanded(i, true);
        found = screen->findChildren<HtmlViewer *>();
    }
    return found;
}

void TestHostileAnswers::localNamesAreNeverRead_data() {
    QTest::addColumn<bool>("brief");
    QTest::newRow("brief view") << true;
    QTest::newRow("answer view") << false;
}

void TestHostileAnswers::localNamesAreNeverRead() {
    QFETCH(bool, brief);
    const QString fifoUrl = QUrl::fromLocalFile(_fifo).toString();
    const QString pngUrl = QUrl::fromLocalFile(_png).toString();
    // Each section names the pipe and the picture every way a document could follow.
    const QString names =
        QStringLiteral("<img src=\"%1\"><img src=\"%2\"><img src=\"%3\" width=120 "
                       "height=120><img src=\"%4\"><img src=\"/dev/stdin\">"
                       "<style>@import \"%1\"; @import url(%2);</style>"
                       "<link rel=\"stylesheet\" href=\"%1\">"
                       "<table background=\"%3\"><tr><td>خانه</td></tr></table>")
            .arg(_fifo, fifoUrl, _png, pngUrl);
    const QString answer = QStringLiteral("<h3>خلاصه</h3><p>آغاز</p>") + names +
                           QStringLiteral("<h3>تحلیل و استدلال</h3>") + names +
                           QStringLiteral("<p>پایان پاسخ</p>");
    PipeWatch pipe(_fifo);
    StallWatchdog watchdog;
    watchdog.beginStep(QStringLiteral("answer"));
    auto *screen = openServed(answer, brief);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
    const QList<HtmlViewer *> shown = viewers(screen);
    QVERIFY(!shown.isEmpty());
    for (HtmlViewer *viewer : shown)
        QTRY_VERIFY(viewer->loadCount() > 0 &&
                    viewer->loadedPieceCount() == viewer->shownPieceCount());
    QTest::qWait(200);
    watchdog.stop();

    QString text;
    for (HtmlViewer *viewer : shown) {
        text += viewer->toPlainText();
        QVERIFY(DocumentResources::isBlank(
            viewer->document()->resource(QTextDocument::ImageResource, QUrl(_png))));
        QVERIFY(!hasReddishPixel(viewer->grab().toImage()));
    }
    QVERIFY2(text.contains(QStringLiteral("پایان پاسخ")), qPrintable(text));
    QVERIFY(!pipe.opened());
    QVERIFY2(watchdog.worst().longestMs < stallBoundMs,
             qPrintable(QString::number(watchdog.worst().longestMs)));
}

void TestHostileAnswers::costlyLayoutsKeepTheWindowTurning_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("brief");
    QTest::addColumn<double>("boundMs");
    const QString tables = repeated(QStringLiteral("<table border=1><tr><td>خانه</td><td>"), 25) +
                           QStringLiteral("ته") +
                           repeated(QStringLiteral("</td></tr></table>"), 25);
    const QString divs = repeated(QStringLiteral("<div>لایه "), 10000) + QStringLiteral("ته") +
                         repeated(QStringLiteral("</div>"), 10000);
    const QString paragraphs =
        repeated(QStringLiteral("<p>پاراگرافی از پاسخ با چند واژه، تا پایان خط</p>"), 100000) +
        QStringLiteral("<p>ته</p>");
    const QString heading = QStringLiteral("<h3>تحلیل و استدلال</h3>");
    QTest::newRow("tables 25 deep, brief") << tables << true << stallBoundMs;
    QTest::newRow("tables 25 deep, sections") << heading + tables << false << stallBoundMs;
    QTest::newRow("10000 divs, brief") << divs << true << costlyTurnBoundMs;
    QTest::newRow("10000 divs, sections") << heading + divs << false << costlyTurnBoundMs;
    // 5 MB of answer in an 8 MB envelope.
    QTest::newRow("100000 paragraphs, brief") << paragraphs << true << costlyTurnBoundMs;
    QTest::newRow("100000 paragraphs, sections")
        << heading + paragraphs << false << costlyTurnBoundMs;
}

void TestHostileAnswers::costlyLayoutsKeepTheWindowTurning() {
    QFETCH(QString, answer);
    QFETCH(bool, brief);
    QFETCH(double, boundMs);
    serve(answer); // the test's own encoding of the envelope is not the client's work
    StallWatchdog watchdog;
    watchdog.beginStep(QStringLiteral("answer"));
    auto *screen = open(brief);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 20000);
    const QList<HtmlViewer *> shown = viewers(screen);
    QVERIFY(!shown.isEmpty());
    for (HtmlViewer *viewer : shown)
        QTRY_VERIFY_WITH_TIMEOUT(viewer->loadCount() > 0 &&
                                     viewer->loadedPieceCount() == viewer->shownPieceCount(),
                                 20000);
    // A narrower window lays the shown part out again.
    _window->resize(520, 800);
    QTest::qWait(200);
    watchdog.stop();
    QString text;
    for (HtmlViewer *viewer : shown)
        text += viewer->toPlainText();
    QVERIFY(text.contains(QStringLiteral("خانه")) || text.contains(QStringLiteral("لایه")) ||
            text.contains(QStringLiteral("پاراگراف")));
    qInfo("longest stall %.1f ms", watchdog.worst().longestMs);
    QVERIFY2(watchdog.worst().longestMs < boundMs,
             qPrintable(QString::number(watchdog.worst().longestMs)));
}

// A long answer shows its first stretch; each press of the button adds the next one, a piece
// per turn, until the end of the answer is there and the button goes.
void TestHostileAnswers::restComesBehindTheButton() {
    QString answer;
    for (int i = 1; i <= 3000; ++i) {
        if (i % 40 == 1) // headings fall at the start of pieces too
            answer += QStringLiteral("<h3>بخش %1</h3>").arg(i);
        answer += QStringLiteral("<p>بند %1 از پاسخ، با چند واژهٔ دیگر</p>").arg(i);
    }
    auto *screen = openServed(answer, true);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
    auto *viewer = screen->findChild<HtmlViewer *>();
    QVERIFY(viewer);
    QTRY_COMPARE(viewer->loadedPieceCount(), viewer->shownPieceCount());
    auto *more = viewer->findChild<QAbstractButton *>(QStringLiteral("html-viewer-more"));
    QVERIFY(more);
    QTRY_VERIFY(more->isVisible());
    QVERIFY(viewer->shownPieceCount() < viewer->pieceCount());
    QVERIFY(!viewer->toPlainText().contains(QStringLiteral("بند 3000 ")));
    const int firstHeight = viewer->height();

    StallWatchdog watchdog;
    watchdog.beginStep(QStringLiteral("more"));
    int presses = 0;
    while (more->isVisible() && presses < 100) {
        const int before = viewer->shownPieceCount();
        QTest::mouseClick(more, Qt::LeftButton);
        QVERIFY(viewer->shownPieceCount() > before);
        QTRY_COMPARE(viewer->loadedPieceCount(), viewer->shownPieceCount());
        ++presses;
    }
    // All of it laid out again at another width.
    _window->resize(520, 800);
    QTest::qWait(300);
    watchdog.stop();
    qInfo("longest stall %.1f ms", watchdog.worst().longestMs);
    QVERIFY(presses > 1);
    QVERIFY(!more->isVisible());
    QCOMPARE(viewer->loadedPieceCount(), viewer->pieceCount());
    QVERIFY(viewer->height() > firstHeight);
    // Block for block what the whole answer gives in one document: every paragraph once, in
    // order, none run into its neighbour, each heading still a heading with its spacing.
    const ColorScheme &colors = CurrentTheme::get().colors;
    ProgramResourceDocument whole;
    whole.setHtml(HtmlViewer::buildPage(answer, colors.surface, colors.onSurface, colors.primary));
    QCOMPARE(viewer->document()->blockCount(), whole.blockCount());
    int headings = 0;
    for (QTextBlock shown = viewer->document()->begin(), expected = whole.begin();
         expected.isValid(); shown = shown.next(), expected = expected.next()) {
        QCOMPARE(shown.text(), expected.text());
        QCOMPARE(shown.blockFormat().headingLevel(), expected.blockFormat().headingLevel());
        QCOMPARE(shown.blockFormat().topMargin(), expected.blockFormat().topMargin());
        QCOMPARE(shown.blockFormat().bottomMargin(), expected.blockFormat().bottomMargin());
        headings += shown.blockFormat().headingLevel() == 3 ? 1 : 0;
    }
    QCOMPARE(headings, 75);
    QVERIFY2(watchdog.worst().longestMs < stallBoundMs,
             qPrintable(QString::number(watchdog.worst().longestMs)));
}

// HTML converted outside a view (the brief review) goes through a document the program
// answers: a style import or a picture naming the pipe or a local file reads neither.
void TestHostileAnswers::convertingDocumentReadsNothing() {
    PipeWatch pipe(_fifo);
    ProgramResourceDocument resources;
    // The text first: the document keeps a <link> open, hiding what follows it.
    const QString html = QStringLiteral("<p>متن</p><style>@import \"%1\"; @import url(%2);</style>"
                                        "<link rel=\"stylesheet\" href=\"%1\">")
                             .arg(_fifo, QUrl::fromLocalFile(_fifo).toString());
    QCOMPARE(QTextDocumentFragment::fromHtml(html, &resources).toPlainText().trimmed(),
             QStringLiteral("متن"));
    ProgramResourceDocument document;
    document.setHtml(QStringLiteral("<img src=\"%1\"><img src=\"%2\">").arg(_png, _fifo));
    document.setTextWidth(300);
    QVERIFY(document.size().width() > 0);
    for (const QString &name : {_png, _fifo})
        QVERIFY(DocumentResources::isBlank(
            document.resource(QTextDocument::ImageResource, QUrl(name))));
    QTest::qWait(100);
    QVERIFY(!pipe.opened());
}

KELVORA_WIDGET_TEST_MAIN(TestHostileAnswers)
#include "tst_hostile_answers.moc"
