/*
 * Drives CreateQuestionScreen through its own widgets against a local scripted server, in both of
 * its modes: a legal question and a request for a brief. A typical test scripts a reply, opens the
 * screen on the navigator, keeps its PendingResult, enters text and clicks send, then checks the
 * request, the waiting overlay and the outcome. A delivered answer closes the screen with a record
 * and raises ProjectRefreshNotifier by one; failures and requests for more information leave the
 * screen open with its text. Base address, session and notifier are process-wide, so init and
 * cleanup set up and take down the surroundings for every test and row.
 */
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "features/remote/remote_app_config.h"
#include "screens/projects/create_question_screen.h"
#include "services/api/api_service_base.h"
#include "services/auth_session_service.h"
#include "services/project_refresh_notifier.h"
#include "support/await_task.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/dialog.h"
#include "widgets/general/navigator.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/secondary_button.h"
#include "widgets/general/toast_host.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>
#include <chrono>
#include <memory>

using namespace kelvora;

namespace {

// The server records paths with the "/api" that init adds to the base address, so both constants
// include it.
const QString questionPath = QStringLiteral("/api/Legal/CreateQuestionAndAnswerForCase");
const QString briefPath = QStringLiteral("/api/Legal/CreateBriefForCase");
// Exactly 20 UTF-16 code units.
const QString twentyChars = QStringLiteral("وضعیت پرونده من چیست");

// `data` is spliced in unquoted and must itself be valid JSON: {"answerId":1} becomes
// {"isSuccess":true,"data":{"answerId":1}}.
QByteArray envelope(const QByteArray &data) {
    return R"({"isSuccess":true,"data":)" + data + "}";
}

// The case id is a string, which lets failures pass one that is not a number.
CreateQuestionScreen::Inputs inputs(bool brief, QString initialText = {},
                                    QString caseId = QStringLiteral("42")) {
    return {std::move(caseId), QStringLiteral("پرونده آزمایشی"), brief, std::move(initialText)};
}

} // namespace

// The fields live for one test function or data row: init creates them and cleanup destroys them,
// so recorded requests and open pages never carry over.
class TestCreateQuestionScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void modeTexts();
    void validation_data();
    void validation();
    void questionAnswered_data();
    void questionAnswered();
    void briefDelivered_data();
    void briefDelivered();
    void needsMoreInformation_data();
    void needsMoreInformation();
    void failures_data();
    void failures();
    void overlayLeavesOnlyBack();
    void newInputsResetTheForm();

private:
    CreateQuestionScreen *open(const CreateQuestionScreen::Inputs &given);
    // Replaces the whole text of the input, including any pre-filled text.
    void type(CreateQuestionScreen *screen, const QString &text);
    // Clicks the send button and returns without waiting for a reply; callers poll for the
    // outcome.
    void send(CreateQuestionScreen *screen);
    int requestsTo(const QString &path) const;
    QWidget *find(CreateQuestionScreen *screen, const char *name) const;
    QString toast() const;

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<Navigator> _window;
    // Has this object as parent, but cleanup deletes it after each run; it is null in between.
    ScriptableServer *_server = nullptr;
};

// Once is enough here, since no test in this class changes the theme.
void TestCreateQuestionScreen::initTestCase() {
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

// The order matters: the server has to be started before its address is used, and the session is
// reset and the user with its token stored before any screen is opened.
void TestCreateQuestionScreen::init() {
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
    // A bottom page, so that a closed screen leaves the navigator at depth 1 instead of empty.
    _window->push(new Page);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestCreateQuestionScreen::cleanup() {
    // The override is static and would otherwise keep the short deadline of failures in force for
    // later tests.
    ApiServiceBase::setDeadlineOverrideForTesting(std::nullopt);
    // The window goes first, so its screens are gone before the server and the stores they work
    // with.
    _window.reset();
    delete _server;
    _server = nullptr;
    _stores.reset();
}

// Pushes the screen on top of whatever is open, so a test can open several in a row.
CreateQuestionScreen *TestCreateQuestionScreen::open(const CreateQuestionScreen::Inputs &given) {
    auto *screen = new CreateQuestionScreen(given);
    _window->push(screen);
    // A minute is longer than any wait in these tests, so a message can still be read after
    // polling.
    ToastHost::of(_window.get())->setDuration(60000);
    return screen;
}

void TestCreateQuestionScreen::type(CreateQuestionScreen *screen, const QString &text) {
    auto *editor = requireChild<QPlainTextEdit>(screen, QStringLiteral("create-question-input"));
    // Persian text cannot go through key clicks, so it is entered the way an input method does.
    editor->setFocus();
    // With everything selected, the insertion replaces the old text instead of adding to it.
    editor->selectAll();
    editor->insertPlainText(text);
    // A failure here returns from this helper only; the calling test runs on, already marked as
    // failed.
    QCOMPARE(screen->text(), text);
}

void TestCreateQuestionScreen::send(CreateQuestionScreen *screen) {
    auto *button = screen->findChild<PrimaryButton *>(QStringLiteral("create-question-send"));
    // A click on a disabled button does nothing, and the test would then fail later for a less
    // obvious reason.
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Counts since init, as each run has a new server.
int TestCreateQuestionScreen::requestsTo(const QString &path) const {
    int count = 0;
    for (const RecordedRequest &request : _server->requests())
        count += request.path == path ? 1 : 0;
    return count;
}

QWidget *TestCreateQuestionScreen::find(CreateQuestionScreen *screen, const char *name) const {
    return requireChild<QWidget>(screen, QLatin1String(name));
}

QString TestCreateQuestionScreen::toast() const {
    // The tests expect an empty string here when no message was shown.
    return ToastHost::of(_window.get())->currentMessage();
}

void TestCreateQuestionScreen::modeTexts() {
    // This screen stays below the one for the brief, so each lookup starts from its own screen and
    // not from the window.
    auto *question = open(inputs(false));
    QVERIFY(!question->isBriefMode());
    QCOMPARE(requireChild<CustomAppBar>(question)->title(),
             QStringLiteral("پرسش از هوش مصنوعی کلورا"));
    QCOMPARE(requireChild<PrimaryButton>(question)->text(), QStringLiteral("دریافت مشاوره"));
    QCOMPARE(qobject_cast<QLabel *>(find(question, "create-question-input-label"))->text(),
             QStringLiteral("سؤال حقوقی"));
    QVERIFY(requireChild<CustomAppBar>(question)->isBackShown());
    // The text before anything is sent; sending replaces it with the one for the chosen mode.
    QCOMPARE(question->loadingMessage(), CreateQuestionScreen::preparingMessage);

    auto *brief = open(inputs(true));
    QVERIFY(brief->isBriefMode());
    QCOMPARE(requireChild<CustomAppBar>(brief)->title(),
             QStringLiteral("درخواست لایحه از هوش مصنوعی کلورا"));
    QCOMPARE(requireChild<PrimaryButton>(brief)->text(), QStringLiteral("تنظیم لایحه"));
    QCOMPARE(qobject_cast<QLabel *>(find(brief, "create-question-info-title"))->text(),
             QStringLiteral("لایحه بر اساس اطلاعات پرونده"));

    // Cancel closes without a result.
    PendingResult result = brief->result();
    QTest::mouseClick(requireChild<SecondaryButton>(brief), Qt::LeftButton);
    QTRY_VERIFY(result.isComplete());
    // An invalid value means that the screen closed without a record.
    QVERIFY(!result.value().isValid());
}

void TestCreateQuestionScreen::validation_data() {
    QTest::addColumn<bool>("brief");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // One unit below the minimum, cut from the text that just meets it.
    const QString nineteen = twentyChars.left(19);
    const QString shortQuestion = QStringLiteral("سؤال باید حداقل ۲۰ کاراکتر باشد");
    QTest::newRow("19 characters") << false << nineteen << shortQuestion;
    // 25 units as typed, but 19 once the three blanks on either side are trimmed, so the length is
    // measured after trimming.
    QTest::newRow("19 between blanks") << false << "   " + nineteen + "\n\t " << shortQuestion;
    // Blank text has its own message and is not reported as too short.
    QTest::newRow("blank question")
        << false << QStringLiteral("  \n ") << QStringLiteral("لطفاً سؤال خود را وارد کنید");
    QTest::newRow("blank brief") << true << QStringLiteral("   ")
                                 << QStringLiteral("لطفاً درخواست لایحه را وارد کنید");
    QTest::newRow("short brief") << true << nineteen
                                 << QStringLiteral("درخواست لایحه باید حداقل ۲۰ کاراکتر باشد");
    // An emoji is two UTF-16 code units: 17 letters and one emoji are 19 units, not 18.
    QTest::newRow("19 UTF-16 units")
        << false << twentyChars.left(17) + QStringLiteral("😀") << shortQuestion;
    // 18 + 2 = 20 units, so the text passes although a reader counts 19 characters. An empty error
    // means valid.
    QTest::newRow("18 letters, 20 units")
        << false << twentyChars.left(18) + QStringLiteral("😀") << QString();
    QTest::newRow("20 characters") << false << twentyChars << QString();
}

void TestCreateQuestionScreen::validation() {
    QFETCH(bool, brief);
    QFETCH(QString, text);
    QFETCH(QString, error);
    // The static check is tested first without a form; the same row then goes through the screen,
    // which must agree with it.
    QCOMPARE(CreateQuestionScreen::validationError(text, brief), error);

    // Through the form: the message stands under the input and nothing is sent when it fails.
    _server->on(questionPath, [](const RecordedRequest &) {
        // The five seconds keep the request pending, so the submitting state can be checked before
        // a reply ends it.
        return ScriptedResponse{200, envelope(R"({"answerId":1})"), {}, 5000};
    });
    auto *screen = open(inputs(brief, text));
    QCOMPARE(screen->text(), text);
    auto *message = qobject_cast<QLabel *>(find(screen, "create-question-error"));
    QVERIFY(message->isHidden());
    send(screen);
    if (error.isEmpty()) {
        QVERIFY(message->isHidden());
        QVERIFY(screen->isSubmitting());
        // The question path is enough here, because the rows without an error are all questions.
        QTRY_COMPARE(requestsTo(questionPath), 1);
        QCOMPARE(_server->requests().constLast().queryValue(QStringLiteral("question")),
                 text.trimmed());
    } else {
        QVERIFY(!message->isHidden());
        QCOMPARE(message->text(), error);
        QVERIFY(!screen->isSubmitting());
        // Lets the event loop run, so that a request sent by mistake would have time to reach the
        // server before the count.
        QTest::qWait(50);
        QCOMPARE(requestsTo(questionPath) + requestsTo(briefPath), 0);
    }
}

// The two rows differ in what the reply contains, and so in where the fields of the record come
// from.
void TestCreateQuestionScreen::questionAnswered_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<std::optional<qint64>>("aiAnswerId");
    QTest::addColumn<QString>("question");
    // The reply's own wording of the question wins over the typed one.
    QTest::newRow("stored answer")
        << QByteArray(R"({"answerId":77,"caseId":42,"question":"سؤال ذخیره‌شده",)"
                      R"("answer":"<h3>پاسخ</h3>","citations":[]})")
        << qint64(77) << std::optional<qint64>(77)
        << QStringLiteral("سؤال ذخیره‌شده");
    // Without an answer id the record gets id 0 and no aiAnswerId, and its question is the typed
    // text after trimming.
    QTest::newRow("no answer id") << QByteArray(R"({"answer":"<h3>پاسخ</h3>"})") << qint64(0)
                                  << std::optional<qint64>() << twentyChars;
}

void TestCreateQuestionScreen::questionAnswered() {
    QFETCH(QByteArray, data);
    QFETCH(qint64, id);
    QFETCH(std::optional<qint64>, aiAnswerId);
    QFETCH(QString, question);
    _server->on(questionPath, [data](const RecordedRequest &) {
        // The delay leaves time to look at the overlay while the reply is outstanding.
        return ScriptedResponse{200, envelope(data), {}, 300};
    });
    // The notifier counts for the whole process, so tests compare with the value at their start
    // and not with a fixed number.
    const int refreshes = ProjectRefreshNotifier::instance().value();
    auto *screen = open(inputs(false));
    PendingResult result = screen->result();
    // Padded on purpose: the request below must carry the text without these blanks.
    type(screen, "  " + twentyChars + "  ");
    send(screen);

    // Waiting: the overlay with the second message, both actions disabled.
    QVERIFY(screen->isSubmitting());
    QVERIFY(find(screen, "create-question-overlay")->isVisible());
    QCOMPARE(qobject_cast<QLabel *>(find(screen, "create-question-loading-message"))->text(),
             QStringLiteral(
                 "در حال جست‌وجوی قوانین مرتبط و دریافت پاسخ "
                 "کلورا..."));
    QVERIFY(!find(screen, "create-question-send")->isEnabled());
    QVERIFY(!find(screen, "create-question-cancel")->isEnabled());
    // Sending alone refreshes nothing; the count goes up once the answer has arrived.
    QCOMPARE(ProjectRefreshNotifier::instance().value(), refreshes);

    QTRY_VERIFY(result.isComplete());
    const RecordedRequest request = _server->lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.queryValue(QStringLiteral("caseId")), QStringLiteral("42"));
    QCOMPARE(request.queryValue(QStringLiteral("question")), twentyChars);
    // A question travels in the query string alone, while a brief is sent as a JSON body.
    QVERIFY(request.body.isEmpty());

    const std::optional<QuestionModel> record =
        CreateQuestionScreen::questionFromResult(result.value());
    QVERIFY(record);
    QCOMPARE(record->id, id);
    // Holds for the second row too, whose reply has no case id: the value then comes from the
    // screen's inputs.
    QCOMPARE(record->caseId, qint64(42));
    // Questions give entry type 1, briefs type 8.
    QCOMPARE(record->entryTypeId, 1);
    QCOMPARE(record->aiAnswerId, aiAnswerId);
    QCOMPARE(record->question, question);
    QCOMPARE(record->answer, std::optional<QString>(QStringLiteral("<h3>پاسخ</h3>")));
    QCOMPARE(record->answerSource, std::optional<QString>(QStringLiteral("کلورا")));
    QCOMPARE(record->status, QStringLiteral("Answered"));
    // The replies contain no date, so the record is stamped with the local time; five seconds
    // allow for a slow run.
    QVERIFY(qAbs(record->createdAt.secsTo(QDateTime::currentDateTime())) < 5);
    // Both times must be the same instant, not two separate readings of the clock.
    QCOMPARE(record->answeredAt, std::optional<QDateTime>(record->createdAt));
    // Exactly one refresh per answer.
    QCOMPARE(ProjectRefreshNotifier::instance().value(), refreshes + 1);
}

void TestCreateQuestionScreen::briefDelivered_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<std::optional<qint64>>("aiAnswerId");
    // A brief that came with the reply is delivered whatever this status says, and the record is
    // marked as answered.
    QTest::newRow("error status counts as delivered")
        << QByteArray(R"({"status":"error","entryId":15,"answerId":9,"request":"درخواست",)"
                      R"("brief":"<p>لایحه</p>"})")
        << std::optional<qint64>(9);
    // The entry id is a string here and must still be read as the number 15.
    QTest::newRow("no status, no answer id")
        << QByteArray(R"({"entryId":"15","request":"درخواست","brief":"<p>لایحه</p>"})")
        << std::optional<qint64>();
    // The status is compared with its case: "needsMoreInformation" opens the dialog, this spelling
    // does not. The answer id is a numeric string as well.
    QTest::newRow("other casing of the status")
        << QByteArray(R"({"status":"NeedsMoreInformation","entryId":15,"answerId":"9",)"
                      R"("request":"درخواست","brief":"<p>لایحه</p>"})")
        << std::optional<qint64>(9);
}

void TestCreateQuestionScreen::briefDelivered() {
    QFETCH(QByteArray, data);
    QFETCH(std::optional<qint64>, aiAnswerId);
    _server->on(briefPath, [data](const RecordedRequest &) {
        return ScriptedResponse{200, envelope(data), {}, 200};
    });
    const int refreshes = ProjectRefreshNotifier::instance().value();
    // Opened with a pre-filled request, which goes as it is.
    const QString initial = QStringLiteral("لایحهٔ زیر را بازبینی کن:\n\nمتن لایحهٔ قبلی");
    auto *screen = open(inputs(true, initial));
    PendingResult result = screen->result();
    // Nothing is typed before sending, so the pre-filled text alone has to pass the validation.
    send(screen);
    QCOMPARE(
        qobject_cast<QLabel *>(find(screen, "create-question-loading-message"))->text(),
        QStringLiteral("در حال جست‌وجوی قوانین و تنظیم لایحه..."));
    QTRY_VERIFY(result.isComplete());

    const QJsonObject body = QJsonDocument::fromJson(_server->lastRequest().body).object();
    // QJsonObject returns its keys sorted, so this checks which keys are there, not the order they
    // were written in.
    QCOMPARE(body.keys(), QStringList({"caseId", "request"}));
    // toInteger() gives 0 for a JSON string, so this also proves that the id "42" was sent as a
    // number.
    QCOMPARE(body.value("caseId").toInteger(), 42);
    // The line breaks inside the request survive; trimming affects the ends only.
    QCOMPARE(body.value("request").toString(), initial);
    const std::optional<QuestionModel> record =
        CreateQuestionScreen::questionFromResult(result.value());
    QVERIFY(record);
    QCOMPARE(record->entryTypeId, 8);
    // The id of a brief's record is the entry id; the answer id goes to aiAnswerId.
    QCOMPARE(record->id, qint64(15));
    QCOMPARE(record->caseId, qint64(42));
    QCOMPARE(record->aiAnswerId, aiAnswerId);
    QCOMPARE(record->question, QStringLiteral("درخواست"));
    QCOMPARE(record->answer, std::optional<QString>(QStringLiteral("<p>لایحه</p>")));
    QCOMPARE(record->status, QStringLiteral("Answered"));
    QCOMPARE(ProjectRefreshNotifier::instance().value(), refreshes + 1);
}

void TestCreateQuestionScreen::needsMoreInformation_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("items");
    // With no message in the reply the dialog shows the fallback text and no items.
    QTest::newRow("nothing said") << QByteArray(R"({"status":"needsMoreInformation"})")
                                  << CreateQuestionScreen::missingInfoFallback << QStringList();
    // The blank item is dropped and the others get a bullet, so three entries become two lines.
    QTest::newRow("message and items")
        << QByteArray(R"({"status":"needsMoreInformation","message":"جزئیات کافی نیست",)"
                      R"("missingInformation":["تاریخ ابلاغ", "  ", "نام دادگاه"]})")
        << QStringLiteral("جزئیات کافی نیست")
        << QStringList({QStringLiteral("• تاریخ ابلاغ"), QStringLiteral("• نام دادگاه")});
}

void TestCreateQuestionScreen::needsMoreInformation() {
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    QFETCH(QStringList, items);
    _server->on(briefPath, [data](const RecordedRequest &) {
        return ScriptedResponse{200, envelope(data)};
    });
    const int refreshes = ProjectRefreshNotifier::instance().value();
    auto *screen = open(inputs(true));
    PendingResult result = screen->result();
    const QString request = QStringLiteral("لطفاً برای اعتراض به رأی لایحه بنویسید");
    type(screen, request);
    send(screen);

    Dialog *dialog = nullptr;
    // The assignment inside the condition repeats the search on each poll and leaves the found
    // dialog in `dialog`.
    QTRY_VERIFY((dialog = _window->findChild<Dialog *>(
                     QStringLiteral("create-question-missing-info"))) != nullptr);
    QCOMPARE(dialog->title(), CreateQuestionScreen::missingInfoTitle);
    QCOMPARE(requireChild<QLabel>(dialog, QStringLiteral("create-question-missing-info-message"))
                 ->text(),
             message);
    QStringList shown;
    for (QLabel *line :
         dialog->findChildren<QLabel *>(QStringLiteral("create-question-missing-info-item")))
        shown << line->text();
    // Compares the number and the order of the lines along with their texts.
    QCOMPARE(shown, items);
    // Still submitting while the dialog is open, but the dialog is shown alone: the waiting
    // card is gone from under it.
    QVERIFY(screen->isSubmitting());
    QVERIFY(dialog->isVisible());
    QVERIFY(!find(screen, "create-question-overlay")->isVisible());

    QTest::mouseClick(
        requireChild<QAbstractButton>(dialog, QStringLiteral("create-question-missing-info-ok")),
        Qt::LeftButton);
    // The submission ends when the dialog is closed, not when the reply arrives.
    QTRY_VERIFY(!screen->isSubmitting());
    // The screen stays open with its text, so the user can add what was missing and send again.
    QVERIFY(!result.isComplete());
    QVERIFY(!find(screen, "create-question-overlay")->isVisible());
    QCOMPARE(screen->text(), request);
    QVERIFY(find(screen, "create-question-send")->isEnabled());
    QVERIFY(find(screen, "create-question-cancel")->isEnabled());
    QCOMPARE(ProjectRefreshNotifier::instance().value(), refreshes);

    // The same text can go again at once.
    send(screen);
    // Two in all: the first request and this repeat.
    QTRY_COMPARE(requestsTo(briefPath), 2);
}

void TestCreateQuestionScreen::failures_data() {
    QTest::addColumn<QString>("caseId");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<int>("requests");
    // The id is checked before anything is sent, hence a message but no request.
    QTest::newRow("case id not a number") << QStringLiteral("12a") << 200 << QByteArray() << 0
                                          << CreateQuestionScreen::invalidCaseIdMessage << 0;
    // The server's message is shown with the blanks around it removed.
    QTest::newRow("refused with a message")
        << QStringLiteral("42") << 400
        << QByteArray(R"({"isSuccess":false,"message":" سهمیه پرسش تمام شده است "})") << 0
        << QStringLiteral("سهمیه پرسش تمام شده است") << 1;
    // An empty body offers no message, so the general one for a failed question appears.
    QTest::newRow("refused without a message") << QStringLiteral("42") << 500 << QByteArray() << 0
                                               << QStringLiteral("خطا در ثبت سؤال") << 1;
    // The envelope reports success, but an id that is not a number and citations that are not a
    // list make the data unreadable. Numeric strings, by contrast, are accepted in the replies to
    // a brief.
    QTest::newRow("malformed data")
        << QStringLiteral("42") << 200 << envelope(R"({"answerId":"x","citations":{}})") << 0
        << CreateQuestionScreen::failedMessage << 1;
    // The deadline is shortened for the test; the screen's path is the real one.
    QTest::newRow("time-out") << QStringLiteral("42") << 200 << envelope(R"({"answerId":1})")
                              << 3000 << CreateQuestionScreen::failedMessage << 1;
}

void TestCreateQuestionScreen::failures() {
    QFETCH(QString, caseId);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, delayMs);
    QFETCH(QString, toast);
    QFETCH(int, requests);
    // Applies to all rows, but only the time-out row, with its 3000 ms delay, exceeds it.
    ApiServiceBase::setDeadlineOverrideForTesting(std::chrono::milliseconds(400));
    // Captured by copy, so the handler keeps the values of its row.
    _server->on(questionPath, [=](const RecordedRequest &) {
        return ScriptedResponse{status, body, {}, delayMs};
    });
    const int refreshes = ProjectRefreshNotifier::instance().value();
    auto *screen = open(inputs(false, {}, caseId));
    PendingResult result = screen->result();
    type(screen, twentyChars);
    send(screen);
    // Shorter than the 3000 ms delay of the time-out row, so there the deadline has to end the
    // submission and not the late reply.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isSubmitting(), 2500);
    // `this->` is needed because the fetched column of the same name hides the method.
    QCOMPARE(this->toast(), toast);
    QCOMPARE(requestsTo(questionPath), requests);
    // A failure does not close the screen, and the typed text remains for another try.
    QVERIFY(!result.isComplete());
    QCOMPARE(screen->text(), twentyChars);
    QVERIFY(!find(screen, "create-question-overlay")->isVisible());
    QVERIFY(find(screen, "create-question-send")->isEnabled());
    QCOMPARE(ProjectRefreshNotifier::instance().value(), refreshes);
}

void TestCreateQuestionScreen::overlayLeavesOnlyBack() {
    _server->on(questionPath, [](const RecordedRequest &) {
        // Late enough for the user to go back first, and shorter than the 900 ms wait at the end.
        return ScriptedResponse{200, envelope(R"({"answerId":3,"answer":"<p>دیر</p>"})"), {}, 600};
    });
    const int refreshes = ProjectRefreshNotifier::instance().value();
    auto *screen = open(inputs(false));
    PendingResult result = screen->result();
    type(screen, twentyChars);
    send(screen);
    QVERIFY(screen->isSubmitting());

    // Everything under the barrier is out of reach, except the header's back control.
    QWidget *overlay = find(screen, "create-question-overlay");
    // Finds the widget that a click at the centre of `widget` would reach. The position is
    // converted to window coordinates because childAt works in those.
    const auto topAt = [&](QWidget *widget) {
        return _window->childAt(widget->mapTo(_window.get(), widget->rect().center()));
    };
    QWidget *editor = find(screen, "create-question-input");
    QWidget *topOverEditor = topAt(editor);
    // The centre may be covered by the overlay itself or by something inside it; both block the
    // input.
    QVERIFY(topOverEditor == overlay || overlay->isAncestorOf(topOverEditor));
    QAbstractButton *back = requireChild<CustomAppBar>(screen)->titleArea();
    QWidget *topOverBack = topAt(back);
    QVERIFY(topOverBack == back || back->isAncestorOf(topOverBack));
    QTest::keyClick(overlay, Qt::Key_Tab);
    // Tab must not move the focus to a control under the overlay, from where the keyboard could
    // still reach the form.
    QCOMPARE(QApplication::focusWidget(), overlay);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    QCOMPARE(screen->text(), twentyChars);

    QTest::mouseClick(back, Qt::LeftButton);
    QTRY_VERIFY(result.isComplete());
    QVERIFY(!result.value().isValid());
    // The reply that arrives afterwards is dropped.
    QTRY_COMPARE(requestsTo(questionPath), 1);
    // Going on at once would prove nothing: after 900 ms the reply scripted for 600 ms has had
    // time to arrive and to be ignored.
    QTest::qWait(900);
    QCOMPARE(ProjectRefreshNotifier::instance().value(), refreshes);
    // Just the bottom page from init is left, so the late reply closed no second page.
    QCOMPARE(_window->depth(), 1);
    QCOMPARE(toast(), QString());
}

void TestCreateQuestionScreen::newInputsResetTheForm() {
    _server->on(questionPath, [](const RecordedRequest &) {
        // Keeps the request open while the inputs change below, so the reset has a submission to
        // abandon.
        return ScriptedResponse{200, envelope(R"({"answerId":3})"), {}, 5000};
    });
    auto *screen = open(inputs(false, QStringLiteral("متن اول")));
    type(screen, twentyChars);
    // The same inputs again change nothing: the typed text stays.
    screen->setInputs(inputs(false, QStringLiteral("متن اول")));
    QCOMPARE(screen->text(), twentyChars);
    send(screen);
    QVERIFY(screen->isSubmitting());

    // New inputs during a submission end the waiting state at once and load the new mode and text.
    screen->setInputs(inputs(true, QStringLiteral("متن دوم")));
    QVERIFY(!screen->isSubmitting());
    QVERIFY(screen->isBriefMode());
    QCOMPARE(screen->text(), QStringLiteral("متن دوم"));
    QCOMPARE(requireChild<CustomAppBar>(screen)->title(),
             QStringLiteral("درخواست لایحه از هوش مصنوعی کلورا"));
    QVERIFY(!find(screen, "create-question-overlay")->isVisible());
    QVERIFY(find(screen, "create-question-send")->isEnabled());

    // A different title alone also starts over.
    type(screen, twentyChars);
    // Equal to the current inputs in mode, text and case id, so the title set next is the only
    // difference.
    CreateQuestionScreen::Inputs renamed = inputs(true, QStringLiteral("متن دوم"));
    renamed.caseTitle = QStringLiteral("عنوان تازه");
    screen->setInputs(renamed);
    // The typed text is gone and the initial text is back, which shows that the form was reset.
    QCOMPARE(screen->text(), QStringLiteral("متن دوم"));
}

KELVORA_WIDGET_TEST_MAIN(TestCreateQuestionScreen)
#include "tst_create_question_screen.moc"
