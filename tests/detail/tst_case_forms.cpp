#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "detail_fixture.h"
#include "features/remote/remote_app_config.h"
#include "screens/projects/create_case_screen.h"
#include "screens/projects/edit_project_screen.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/api/api_service_base.h"
#include "services/auth_session_service.h"
#include "services/project_refresh_notifier.h"
#include "support/await_task.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "utils/jalali_date_utils.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/navigator.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/secondary_button.h"
#include "widgets/general/toast_host.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QtTest>
#include <chrono>

using namespace kelvora;

namespace {

QJsonObject bodyOf(const RecordedRequest &request) {
    return QJsonDocument::fromJson(request.body).object();
}

ProjectModel existingCase(const QString &status = QStringLiteral("InProgress")) {
    ProjectModel project;
    project.id = 7;
    project.title = QStringLiteral("اجاره");
    project.status = status;
    project.clientName = QStringLiteral("رضایی");
    project.caseNumber = QStringLiteral("۹۹-۱");
    project.createdAt = QDateTime(QDate(2024, 5, 1), QTime(8, 0));
    return project;
}

} // namespace

class TestCaseForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void titleValidation_data();
    void titleValidation();
    void createRefusesShortTitleWithoutRequest();
    void createLengthLimits();
    void createFailures_data();
    void createFailures();
    void createOpensCaseAndClosesWithTrue();
    void statusNormalisation_data();
    void statusNormalisation();
    void editSendsTrimmedValuesAndKeepsOldLocally();
    void editFailureKeepsForm_data();
    void editFailureKeepsForm();
    void editCancelGivesNoValue();

private:
    QList<RecordedRequest> requestsOf(const QString &path) const;
    QString toast() const { return ToastHost::of(_window.get())->currentMessage(); }

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<Navigator> _window;
    ScriptableServer *_server = nullptr;
};

void TestCaseForms::initTestCase() {
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

void TestCaseForms::init() {
    _stores = std::make_unique<TempStores>();
    _server = new ScriptableServer(this);
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl() + "/api";
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
    _server->setDefaultResponse({200, R"({"isSuccess":true,"data":0})"});
    _window = std::make_unique<Navigator>();
    _window->resize(900, 800);
    _window->push(new Page);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestCaseForms::cleanup() {
    ApiServiceBase::setDeadlineOverrideForTesting(std::nullopt);
    _window.reset();
    delete _server;
    _server = nullptr;
    _stores.reset();
}

QList<RecordedRequest> TestCaseForms::requestsOf(const QString &path) const {
    QList<RecordedRequest> list;
    for (const RecordedRequest &request : _server->requests())
        if (request.path == path)
            list << request;
    return list;
}

void TestCaseForms::titleValidation_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("error");
    QTest::newRow("blanks only") << "   "
                                 << "عنوان پرونده الزامی است";
    QTest::newRow("empty") << ""
                           << "عنوان پرونده الزامی است";
    QTest::newRow("two letters in blanks") << "  اب  "
                                           << "عنوان پرونده حداقل ۳ کاراکتر باشد";
    QTest::newRow("three letters") << " ابc "
                                   << "";
}

void TestCaseForms::titleValidation() {
    QFETCH(QString, title);
    QFETCH(QString, error);
    QCOMPARE(CreateCaseScreen::titleError(title), error);
    // The edit form applies the same rule when saving.
    auto *edit = new EditProjectScreen(existingCase(), {});
    _window->push(edit);
    edit->field("title")->setText(title);
    // The rule runs on the press, before any request.
    requireChild<PrimaryButton>(edit, "edit-project-save")->click();
    QCOMPARE(edit->field("title")->errorText(), error);
    if (error.isEmpty())
        QTRY_COMPARE(requestsOf("/api/case/7").size(), 1);
    else
        QVERIFY(requestsOf("/api/case/7").isEmpty());
}

void TestCaseForms::createRefusesShortTitleWithoutRequest() {
    auto *screen = new CreateCaseScreen;
    _window->push(screen);
    screen->titleField()->setText(QStringLiteral(" اب "));
    screen->createButton()->click();
    QCOMPARE(screen->titleField()->errorText(),
             QStringLiteral("عنوان پرونده حداقل ۳ کاراکتر باشد"));
    QTest::qWait(50);
    QVERIFY(requestsOf("/api/case/create-v2").isEmpty());
    QVERIFY(!screen->isSubmitting());
}

void TestCaseForms::createLengthLimits() {
    auto *screen = new CreateCaseScreen;
    _window->push(screen);
    screen->titleField()->setText(QString(201, QLatin1Char('t')));
    QCOMPARE(screen->titleField()->text().size(), CreateCaseScreen::titleMaxLength);
    screen->descriptionField()->setText(QString(1001, QLatin1Char('d')));
    QCOMPARE(screen->descriptionField()->text().size(), CreateCaseScreen::descriptionMaxLength);
    // Typing past the limit is refused too.
    screen->titleField()->editor()->setFocus();
    QTest::keyClick(screen->titleField()->editor(), Qt::Key_End);
    QTest::keyClicks(screen->titleField()->editor(), QStringLiteral("xy"));
    QCOMPARE(screen->titleField()->text(), QString(200, QLatin1Char('t')));
}

void TestCaseForms::createFailures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QString>("shown");
    QTest::newRow("server refusal") << 400 << 0 << "عنوان تکراری است";
    QTest::newRow("time-out") << 200 << 3000 << "ایجاد پرونده انجام نشد. لطفاً دوباره تلاش کنید.";
}

void TestCaseForms::createFailures() {
    QFETCH(int, status);
    QFETCH(int, delayMs);
    QFETCH(QString, shown);
    ApiServiceBase::setDeadlineOverrideForTesting(std::chrono::milliseconds(300));
    _server->on("/api/case/create-v2", [status, delayMs](const RecordedRequest &) {
        return ScriptedResponse{
            status, R"({"isSuccess":false,"message":"عنوان تکراری است"})", {}, delayMs};
    });
    auto *screen = new CreateCaseScreen;
    _window->push(screen);
    screen->titleField()->setText(QStringLiteral("اجاره خانه"));
    screen->descriptionField()->setText(QStringLiteral("شرح"));
    screen->createButton()->click();
    QVERIFY(screen->isSubmitting());
    QVERIFY(screen->overlay()->isVisible());
    QVERIFY(!screen->createButton()->isEnabled());
    QTRY_COMPARE(toast(), shown);
    QVERIFY(!screen->isSubmitting());
    QVERIFY(!screen->overlay()->isVisible());
    QCOMPARE(screen->titleField()->text(), QStringLiteral("اجاره خانه"));
    QCOMPARE(screen->descriptionField()->text(), QStringLiteral("شرح"));
    QCOMPARE(_window->currentPage(), screen);
}

void TestCaseForms::createOpensCaseAndClosesWithTrue() {
    _server->on("/api/case/create-v2", [](const RecordedRequest &) {
        return ScriptedResponse{200, R"({"isSuccess":true,"data":{"id":7,"caseNumber":"C-7"}})"};
    });
    _server->on("/api/case/7/detail", [](const RecordedRequest &) {
        return ScriptedResponse{200, detailJson({})};
    });
    const int signalled = ProjectRefreshNotifier::instance().value();
    auto *screen = new CreateCaseScreen;
    auto result = track(_window->push(screen));
    screen->titleField()->setText(QStringLiteral("  اجاره خانه "));
    screen->descriptionField()->setText(QStringLiteral("   "));
    screen->createButton()->click();
    QTRY_VERIFY(qobject_cast<ProjectDetailTimelineScreen *>(_window->currentPage()));
    const QJsonObject body = bodyOf(requestsOf("/api/case/create-v2").first());
    QCOMPARE(body.value("title").toString(), QStringLiteral("اجاره خانه"));
    QVERIFY(!body.contains("description"));
    QCOMPARE(ProjectRefreshNotifier::instance().value(), signalled + 1);
    auto *detail = qobject_cast<ProjectDetailTimelineScreen *>(_window->currentPage());
    QCOMPARE(detail->project().id, 7);
    QVERIFY(!result->has_value());

    // Leaving the new case lands below the form, which closed with true.
    _window->pop();
    QTRY_VERIFY(result->has_value());
    QCOMPARE(**result, QVariant(true));
    QCOMPARE(_window->depth(), 1);
}

void TestCaseForms::statusNormalisation_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("normalised");
    QTest::newRow("InProgress") << "InProgress"
                                << "InProgress";
    QTest::newRow("inprogress") << " inprogress "
                                << "InProgress";
    QTest::newRow("closed") << "CLOSED"
                            << "Closed";
    QTest::newRow("New") << "New"
                         << "new";
    QTest::newRow("open") << "open"
                          << "new";
    QTest::newRow("OPEN") << "OPEN"
                          << "new";
    QTest::newRow("empty") << ""
                           << "new";
    QTest::newRow("in progress") << "in progress"
                                 << "new";
    QTest::newRow("in_progress") << "in_progress"
                                 << "new";
}

void TestCaseForms::statusNormalisation() {
    QFETCH(QString, stored);
    QFETCH(QString, normalised);
    QCOMPARE(EditProjectScreen::_normalizeStatus(stored), normalised);
    EditProjectScreen screen(existingCase(stored), {});
    QCOMPARE(screen.statusField()->currentData().toString(), normalised);
}

void TestCaseForms::editSendsTrimmedValuesAndKeepsOldLocally() {
    _server->on("/api/case/7", [](const RecordedRequest &) {
        return ScriptedResponse{200, R"({"isSuccess":true,"data":true})"};
    });
    std::optional<ProjectModel> updated;
    const int signalled = ProjectRefreshNotifier::instance().value();
    auto *screen =
        new EditProjectScreen(existingCase(), [&updated](const ProjectModel &p) { updated = p; });
    auto result = track(_window->push(screen));
    QCOMPARE(screen->field("next-session")->text(), QString()); // no date yet
    screen->field("title")->setText(QStringLiteral("  اجاره تازه "));
    screen->field("client")->setText(QString());
    screen->field("case-number")->setText(QStringLiteral("   "));
    screen->field("court")->setText(QStringLiteral(" حقوقی "));
    screen->statusField()->setCurrentIndex(2);
    requireChild<PrimaryButton>(screen, "edit-project-save")->click();
    QTRY_VERIFY(result->has_value());
    QCOMPARE(**result, QVariant(true));

    const QJsonObject body = bodyOf(requestsOf("/api/case/7").first());
    QCOMPARE(body.value("title").toString(), QStringLiteral("اجاره تازه"));
    QVERIFY(body.value("clientName").isNull());
    QVERIFY(!body.contains("caseNumber"));
    QCOMPARE(body.value("courtName").toString(), QStringLiteral("حقوقی"));
    QCOMPARE(body.value("status").toString(), QStringLiteral("Closed"));
    QVERIFY(body.value("nextSessionDate").isNull());

    // The local copy keeps what the user emptied until the case is reloaded.
    QVERIFY(updated);
    QCOMPARE(updated->title, QStringLiteral("اجاره تازه"));
    QCOMPARE(updated->clientName.value_or(QString()), QStringLiteral("رضایی"));
    QCOMPARE(updated->caseNumber.value_or(QString()), QStringLiteral("۹۹-۱"));
    QCOMPARE(updated->courtName.value_or(QString()), QStringLiteral(" حقوقی "));
    QCOMPARE(updated->status, QStringLiteral("Closed"));
    QCOMPARE(ProjectRefreshNotifier::instance().value(), signalled + 1);
    QCOMPARE(toast(), QStringLiteral("تغییرات پرونده ثبت شد"));
}

void TestCaseForms::editFailureKeepsForm_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("shown");
    QTest::newRow("refused") << 400
                             << QStringLiteral("ویرایش پرونده انجام نشد. لطفاً دوباره تلاش کنید.");
    QTest::newRow("forbidden: the server's reason") << 403 << QStringLiteral("پیام سرور");
}

void TestCaseForms::editFailureKeepsForm() {
    QFETCH(int, status);
    QFETCH(QString, shown);
    _server->on("/api/case/7", [status](const RecordedRequest &) {
        return ScriptedResponse{status, R"({"isSuccess":false,"message":"پیام سرور"})"};
    });
    bool called = false;
    auto *screen =
        new EditProjectScreen(existingCase(), [&called](const ProjectModel &) { called = true; });
    _window->push(screen);
    screen->field("judge")->setText(QStringLiteral("احمدی"));
    requireChild<PrimaryButton>(screen, "edit-project-save")->click();
    QTRY_COMPARE(toast(), shown);
    QCOMPARE(requestsOf("/api/case/7").size(), 1);
    QVERIFY(!called);
    QCOMPARE(_window->currentPage(), screen);
    QCOMPARE(screen->field("judge")->text(), QStringLiteral("احمدی"));
}

void TestCaseForms::editCancelGivesNoValue() {
    auto *screen = new EditProjectScreen(existingCase(), {});
    auto result = track(_window->push(screen));
    requireChild<SecondaryButton>(screen, "edit-project-cancel")->click();
    QTRY_VERIFY(result->has_value());
    QVERIFY(!(*result)->isValid());
    QVERIFY(requestsOf("/api/case/7").isEmpty());
}

KELVORA_WIDGET_TEST_MAIN(TestCaseForms)
#include "tst_case_forms.moc"
