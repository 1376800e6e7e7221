/*
 * Opens the question detail screen in a real navigator window and checks what it shows for a known
 * answer, a brief, an answer fetched from the server, and no answer. A scripted server replies by
 * path, and the tests watch the screen through the object names of its widgets. Loading and toasts
 * finish through the event loop, so these are polled with the QTRY macros, while the state right
 * after opening is checked at once. The window must be destroyed before the server and the stores
 * that its screens use.
 */
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "features/remote/remote_app_config.h"
#include "screens/projects/question_detail_screen.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/fake_clipboard.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/collapsible_answer_view.h"
#include "widgets/general/navigator.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/toast_host.h"
#include "widgets/html_viewer.h"

#include <QLabel>
#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

QByteArray envelope(const QByteArray &data) {
    return R"({"isSuccess":true,"data":)" + data + "}";
}

// Builds a stored record whose answer and AI answer id decide the path the screen takes: a usable
// answer is shown directly, an id without an answer leads to a fetch, and neither leaves the
// no-answer text. The default entry type gives the question layout, not the brief one.
QuestionModel record(std::optional<QString> answer, std::optional<qint64> aiAnswerId,
                     int entryTypeId = 1) {
    QuestionModel question;
    question.id = 5;
    question.caseId = 9;
    question.entryTypeId = entryTypeId;
    question.question = QStringLiteral("سؤال ثبت‌شده");
    question.answer = std::move(answer);
    question.aiAnswerId = aiAnswerId;
    question.createdAt = QDateTime(QDate(2024, 3, 20), QTime(10, 0));
    return question;
}

} // namespace

class TestQuestionDetailScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void knownAnswerNeedsNoRequest();
    void briefShownWhole();
    void noAnswerAtAll();
    void fetchedAnswer();
    void fetchOutcomes_data();
    void fetchOutcomes();
    void closingDuringFetchDropsReply();
    void copy_data();
    void copy();

private:
    QuestionDetailScreen *open(const QuestionModel &question);
    // The header's bell asks the server too, so the answer's requests are counted by path.
    int answerRequests() const;
    void answerWith(const ScriptedResponse &response);
    QString shownBodyText(QuestionDetailScreen *screen) const;

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<Navigator> _window;
    ScriptableServer *_server = nullptr;
};

// Set once for the whole run, so a test that changes the theme has to put it back.
void TestQuestionDetailScreen::initTestCase() {
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

void TestQuestionDetailScreen::init() {
    _stores = std::make_unique<TempStores>();
    _server = new ScriptableServer(this);
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl() + "/api";
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
    _window = std::make_unique<Navigator>();
    _window->resize(700, 800);
    // An empty page lies at the bottom of the stack, so a screen under test can be closed and
    // leave a depth of 1.
    _window->push(new Page);
    _window->show();
    // Later steps click on widgets and check the drawn page, so the test begins only once the
    // window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestQuestionDetailScreen::cleanup() {
    // The window goes first, taking its screens with it, so none of them is still alive when the
    // server and stores are removed.
    _window.reset();
    delete _server;
    _server = nullptr;
    _stores.reset();
    // The clipboard instance is shared by the whole program, so one set by a test must not stay
    // for the next.
    Clipboard::setInstance(nullptr);
}

// The returned pointer is for looking only. The screen is destroyed when it closes or when
// cleanup() drops the window, so callers must not delete it.
QuestionDetailScreen *TestQuestionDetailScreen::open(const QuestionModel &question) {
    auto *screen = new QuestionDetailScreen(question);
    _window->push(screen);
    return screen;
}

int TestQuestionDetailScreen::answerRequests() const {
    int count = 0;
    for (const RecordedRequest &request : _server->requests())
        count += request.path.startsWith(QLatin1String("/api/AiAnswer/")) ? 1 : 0;
    return count;
}

void TestQuestionDetailScreen::answerWith(const ScriptedResponse &response) {
    // The reply is tied to the path instead of queued, because the header sends requests of its
    // own and could take a queued reply. The response is captured by value, as the handler runs
    // after this function has returned.
    _server->on(QStringLiteral("/api/AiAnswer/31"),
                [response](const RecordedRequest &) { return response; });
}

// Reduces the body of the screen to one string. The loading, error and no-answer widgets are tried
// in that order and the first one found gives its label text, or its own name if it has no label.
// Otherwise the result is "answer" when the answer widget exists, and an empty string when nothing
// matches.
QString TestQuestionDetailScreen::shownBodyText(QuestionDetailScreen *screen) const {
    for (const char *name :
         {"question-detail-loading", "question-detail-error", "question-detail-no-answer"}) {
        if (auto *widget = screen->findChild<QWidget *>(QLatin1String(name))) {
            // The named widget may be the label itself or a container around one, and both forms
            // are accepted.
            if (auto *label = qobject_cast<QLabel *>(widget))
                return label->text();
            if (auto *label = widget->findChild<QLabel *>())
                return label->text();
            return QString::fromLatin1(name);
        }
    }
    return screen->findChild<QWidget *>(QStringLiteral("question-detail-answer"))
               ? QStringLiteral("answer")
               : QString();
}

void TestQuestionDetailScreen::knownAnswerNeedsNoRequest() {
    // The record has an AI answer id as well, so only the presence of the answer keeps the screen
    // from asking the server.
    auto *screen = open(record(QStringLiteral("  <h3>خلاصه</h3><p>a</p><h3>تحلیل و استدلال</h3>"
                                              "<p>b</p>  "),
                               31));
    // That no request is sent can only be seen after giving one time to arrive.
    QTest::qWait(100);
    QCOMPARE(answerRequests(), 0);
    QVERIFY(!screen->isLoading());
    auto *view =
        screen->findChild<CollapsibleAnswerView *>(QStringLiteral("question-detail-answer"));
    QVERIFY(view);
    // The answer has two h3 headings, and each becomes a panel.
    QCOMPARE(view->panelCount(), 2);
    QVERIFY(view->isExpanded(1));
    QVERIFY(
        requireChild<PrimaryButton>(screen, QStringLiteral("question-detail-copy"))->isEnabled());
    QCOMPARE(requireChild<QLabel>(screen, QStringLiteral("question-detail-question"))->text(),
             QStringLiteral("سؤال ثبت‌شده"));
    // The record's date of 20 March 2024 is the first day of 1403 in the Persian calendar, written
    // in Persian digits.
    QCOMPARE(requireChild<QLabel>(screen, QStringLiteral("question-detail-date"))->text(),
             QStringLiteral("۱۴۰۳/۰۱/۰۱"));
}

void TestQuestionDetailScreen::briefShownWhole() {
    auto *screen = open(record(QStringLiteral("<h3>تحلیل و استدلال</h3><p>متن لایحه</p>"),
                               std::nullopt, QuestionDetailScreen::briefEntryTypeId));
    QVERIFY(screen->isBrief());
    // The text has a heading like those that make panels in a question's answer, but a brief must
    // stay in one piece.
    QVERIFY(!screen->findChild<CollapsibleAnswerView *>());
    auto *viewer = screen->findChild<HtmlViewer *>(QStringLiteral("question-detail-answer"));
    QVERIFY(viewer);
    QCOMPARE(viewer->htmlFragment(), QStringLiteral("<h3>تحلیل و استدلال</h3><p>متن لایحه</p>"));
    // No colour of its own: the page takes the surface of the theme in force when it renders,
    // so it follows a theme switch.
    QVERIFY(!viewer->backgroundColor().isValid());
    QCOMPARE(requireChild<PrimaryButton>(screen, QStringLiteral("question-detail-copy"))->text(),
             QStringLiteral("کپی لایحه"));

    // A switch of theme while the brief is shown: its page is drawn on the new surface (it
    // kept the light one, and the light text of the dark theme could not be read on it).
    const Theme before = CurrentTheme::get();
    // Takes the opposite of the current theme, so the switch is a real change whichever theme is
    // in force.
    const Theme other =
        before.isDark() ? ThemeConfigs::getLightThemeData() : ThemeConfigs::getDarkThemeData();
    CurrentTheme::instance().set(other);
    // Nothing is awaited here, so the viewer must have loaded its new page by the time set()
    // returns.
    QVERIFY(viewer->lastLoadedPage().contains(HtmlViewer::toCssColor(other.colors.surface)));
    QVERIFY(viewer->lastLoadedPage().contains(HtmlViewer::toCssColor(other.colors.onSurface)));
    // The theme belongs to the whole run, so the former one is restored for the tests that follow.
    CurrentTheme::instance().set(before);
}

void TestQuestionDetailScreen::noAnswerAtAll() {
    // An answer of white space alone counts as none, and without an id there is nothing to ask the
    // server for.
    auto *screen = open(record(QStringLiteral("   "), std::nullopt));
    QTest::qWait(50);
    QCOMPARE(answerRequests(), 0);
    QCOMPARE(shownBodyText(screen), QuestionDetailScreen::noAnswerText);
    QVERIFY(
        !requireChild<PrimaryButton>(screen, QStringLiteral("question-detail-copy"))->isEnabled());
}

void TestQuestionDetailScreen::fetchedAnswer() {
    ScriptedResponse answer{200, envelope(R"({"id":31,"question":"  سؤال از سرور ",
                                              "answer":" <p>پاسخ سرور</p> "})")};
    // The delay keeps the reply away long enough for the loading state to be checked.
    answer.delayMs = 150;
    answerWith(answer);
    auto *screen = open(record(std::nullopt, 31));
    QVERIFY(screen->isLoading());
    QCOMPARE(shownBodyText(screen), QStringLiteral("در حال دریافت پاسخ کلورا..."));
    QVERIFY(
        !requireChild<PrimaryButton>(screen, QStringLiteral("question-detail-copy"))->isEnabled());

    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(answerRequests(), 1);
    // The spaces around the fetched answer are trimmed, as are those around the question checked
    // below, which replaces the text of the record.
    QCOMPARE(screen->answer(), std::optional<QString>(QStringLiteral("<p>پاسخ سرور</p>")));
    // The body is polled as well, since it may be rebuilt slightly after loading ends.
    QTRY_COMPARE(shownBodyText(screen), QStringLiteral("answer"));
    QCOMPARE(requireChild<QLabel>(screen, QStringLiteral("question-detail-question"))->text(),
             QStringLiteral("سؤال از سرور"));
    QVERIFY(
        requireChild<PrimaryButton>(screen, QStringLiteral("question-detail-copy"))->isEnabled());
}

void TestQuestionDetailScreen::fetchOutcomes_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("question");
    QTest::newRow("not written yet") << 404 << QByteArray() << QuestionDetailScreen::noAnswerText
                                     << QStringLiteral("سؤال ثبت‌شده");
    QTest::newRow("blank question keeps the record's")
        << 200 << envelope(R"({"question":"  ","answer":""})") << QuestionDetailScreen::noAnswerText
        << QStringLiteral("سؤال ثبت‌شده");
    // The server's message is not shown to the user; the screen's own failure text takes its
    // place.
    QTest::newRow("refused") << 500 << QByteArray(R"({"message":"خطای سرور"})")
                             << QuestionDetailScreen::loadFailedText
                             << QStringLiteral("سؤال ثبت‌شده");
    // An answer that is a number fails as a format error in the reading, and the screen treats it
    // like a refusal.
    QTest::newRow("malformed") << 200 << envelope(R"({"answer":5})")
                               << QuestionDetailScreen::loadFailedText
                               << QStringLiteral("سؤال ثبت‌شده");
}

void TestQuestionDetailScreen::fetchOutcomes() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    QFETCH(QString, question);
    answerWith({status, body});
    auto *screen = open(record(std::nullopt, 31));
    QTRY_VERIFY(!screen->isLoading());
    QTRY_COMPARE(shownBodyText(screen), shown);
    QCOMPARE(screen->questionText(), question);
    // Whatever became of the fetch, the question card must still be there.
    QVERIFY(screen->findChild<QWidget *>(QStringLiteral("question-detail-question-card")));
    QCOMPARE(answerRequests(), 1); // nothing is retried
}

void TestQuestionDetailScreen::closingDuringFetchDropsReply() {
    ScriptedResponse slow{200, envelope(R"({"answer":"<p>دیر</p>"})")};
    slow.delayMs = 200;
    answerWith(slow);
    // A QPointer becomes null when its object is destroyed, so the test can see the screen go
    // without touching freed memory.
    QPointer<QuestionDetailScreen> screen = open(record(std::nullopt, 31));
    // The screen is closed only after the request has reached the server, so the reply, held back
    // for 200 ms, is still on its way.
    QTRY_COMPARE(answerRequests(), 1);
    screen->close();
    QTRY_VERIFY(!screen);
    QTest::qWait(400); // the reply arrives for a screen that is gone
    // Only the empty page pushed by init() remains.
    QCOMPARE(_window->depth(), 1);
}

void TestQuestionDetailScreen::copy_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QString>("toast");
    // Each block of the answer becomes a line and the entity is decoded, so &amp; is copied as a
    // plain &.
    QTest::newRow("plain text of the answer")
        << QStringLiteral("<h3>خلاصه</h3><p>یک &amp; دو</p><p>سه</p>") << false
        << QStringLiteral("خلاصه\nیک & دو\nسه") << QuestionDetailScreen::copiedText;
    // The markup is not blank, so the button is enabled, but no text is left once the tags are
    // gone. The no-answer text is copied instead, and the toast still reports success.
    QTest::newRow("only tags") << QStringLiteral("<p><br></p><div></div>") << false
                               << QuestionDetailScreen::noAnswerText
                               << QuestionDetailScreen::copiedText;
    QTest::newRow("clipboard fails")
        << QStringLiteral("<p>x</p>") << true << QString() << QuestionDetailScreen::copyFailedText;
}

void TestQuestionDetailScreen::copy() {
    QFETCH(QString, answer);
    QFETCH(bool, fails);
    QFETCH(QString, copied);
    QFETCH(QString, toast);
    auto clipboard = FakeClipboard::install();
    clipboard->fails = fails;
    auto *screen = open(record(answer, std::nullopt));
    ToastHost *toasts = ToastHost::of(screen);
    // The spy is connected before the click, so a toast shown during the click is counted too.
    QSignalSpy shown(toasts, &ToastHost::toastShown);
    auto *button = screen->findChild<PrimaryButton *>(QStringLiteral("question-detail-copy"));
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // A failing clipboard records nothing, so the list must be empty in that case. Copying is
    // checked straight after the click, while the toast is polled.
    QCOMPARE(clipboard->texts, fails ? QStringList() : QStringList{copied});
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(shown.first().first().toString(), toast);
    QCOMPARE(toasts->currentKind(), fails ? ToastKind::error : ToastKind::success);
}

KELVORA_WIDGET_TEST_MAIN(TestQuestionDetailScreen)
#include "tst_question_detail_screen.moc"
