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
#include "utils/json_read.h"
#include "utils/session_schedule.h"
#include "utils/session_time_text.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/jalali_date_picker.h"
#include "widgets/general/navigator.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/secondary_button.h"
#include "widgets/general/toast_host.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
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
    void editKeepsStoredSessionTime_data();
    void editKeepsStoredSessionTime();
    void editSessionTimeDefaultsStepsAndClears();
    void editTimeThisClockSkipsIsTheCourtsHour();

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

void TestCaseForms::editKeepsStoredSessionTime_data() {
    QTest::addColumn<QString>("stored"); // as the server sent it
    QTest::addColumn<QDate>("courtDay");
    QTest::addColumn<QString>("shownTime");
    QTest::addColumn<QString>("sentBack"); // after changing another field

    // Without a zone the value is the court's wall clock; with one, that moment in Tehran.
    QTest::newRow("no zone") << QStringLiteral("2026-12-22T10:15:00") << QDate(2026, 12, 22)
                             << QStringLiteral("۱۰:۱۵")
                             << QStringLiteral("2026-12-22T10:15:00.000");
    QTest::newRow("utc") << QStringLiteral("2026-12-22T06:00:00Z") << QDate(2026, 12, 22)
                         << QStringLiteral("۰۹:۳۰")
                         << QStringLiteral("2026-12-22T09:30:00.000+03:30");
    // Still the 21st in UTC, already the 22nd on the court's clock.
    QTest::newRow("utc, the day before")
        << QStringLiteral("2026-12-21T21:00:00Z") << QDate(2026, 12, 22) << QStringLiteral("۰۰:۳۰")
        << QStringLiteral("2026-12-22T00:30:00.000+03:30");
    QTest::newRow("seconds kept") << QStringLiteral("2026-12-22T10:15:42") << QDate(2026, 12, 22)
                                  << QStringLiteral("۱۰:۱۵")
                                  << QStringLiteral("2026-12-22T10:15:42.000");
}

void TestCaseForms::editKeepsStoredSessionTime() {
    QFETCH(QString, stored);
    QFETCH(QDate, courtDay);
    QFETCH(QString, shownTime);
    QFETCH(QString, sentBack);
    _server->on("/api/case/7", [](const RecordedRequest &) {
        return ScriptedResponse{200, R"({"isSuccess":true,"data":true})"};
    });
    ProjectModel project = existingCase();
    project.nextSessionDate = JsonRead::parseDateTime(stored);
    QVERIFY(project.nextSessionDate);
    auto *screen = new EditProjectScreen(project, {});
    auto result = track(_window->push(screen));
    QCOMPARE(screen->field("next-session")->text(),
             JalaliDateUtils::formatDate(QDateTime(courtDay, QTime(12, 0))));
    CustomTextField *time = screen->field("session-time");
    QCOMPARE(time->text(), shownTime);
    QVERIFY(time->isEnabled());

    // Only another field changes: the session goes back as it was stored.
    screen->field("judge")->setText(QStringLiteral("احمدی"));
    requireChild<PrimaryButton>(screen, "edit-project-save")->click();
    QTRY_VERIFY(result->has_value());
    QCOMPARE(bodyOf(requestsOf("/api/case/7").first()).value("nextSessionDate").toString(),
             sentBack);

    // A new time on the same day goes out without a zone: the court's wall-clock time.
    auto *again = new EditProjectScreen(project, {});
    result = track(_window->push(again));
    again->field("session-time")->setText(QStringLiteral("14:30"));
    requireChild<PrimaryButton>(again, "edit-project-save")->click();
    QTRY_VERIFY(result->has_value());
    QCOMPARE(requestsOf("/api/case/7").size(), 2);
    QCOMPARE(bodyOf(requestsOf("/api/case/7").last()).value("nextSessionDate").toString(),
             courtDay.toString(Qt::ISODate) + QStringLiteral("T14:30:00.000"));
}

void TestCaseForms::editSessionTimeDefaultsStepsAndClears() {
    _server->on("/api/case/7", [](const RecordedRequest &) {
        return ScriptedResponse{200, R"({"isSuccess":true,"data":true})"};
    });
    auto *screen = new EditProjectScreen(existingCase(), {});
    auto result = track(_window->push(screen));
    _window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(_window.get()));
    CustomTextField *date = screen->field("next-session");
    CustomTextField *time = screen->field("session-time");
    auto *clear = requireChild<QAbstractButton>(screen, "edit-project-session-clear");
    // No session yet: no time either, and nothing to clear.
    QCOMPARE(time->text(), QString());
    QVERIFY(!time->isEnabled());
    QVERIFY(!clear->isVisible());

    // The keyboard opens the picker; its day comes with nine o'clock.
    date->editor()->setFocus();
    QTest::keyClick(date->editor(), Qt::Key_Space);
    JalaliDatePickerDialog *picker = nullptr;
    QTRY_VERIFY((picker = _window->findChild<JalaliDatePickerDialog *>()) && picker->isVisible());
    const QDate today = QDate::currentDate();
    requireChild<QAbstractButton>(picker, "jalali-date-confirm")->click();
    QTRY_COMPARE(date->text(), JalaliDateUtils::formatDate(QDateTime(today, QTime(12, 0))));
    QCOMPARE(time->text(), QStringLiteral("۰۹:۰۰"));
    QVERIFY(time->isEnabled());
    QVERIFY(clear->isVisible());
    QCOMPARE(screen->chosenDate(), std::optional<QDateTime>(QDateTime(today, QTime(9, 0))));

    // Tab goes from the date to its time; typed digits show in Persian, the arrows step the
    // part the cursor stands in.
    date->editor()->setFocus();
    QTest::keyClick(date->editor(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), time->editor());
    auto *line = qobject_cast<QLineEdit *>(time->editor());
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("14:25"));
    QCOMPARE(time->text(), QStringLiteral("۱۴:۲۵"));
    QTest::keyClick(line, Qt::Key_End);
    QTest::keyClick(line, Qt::Key_Up);
    QCOMPARE(time->text(), QStringLiteral("۱۴:۳۰"));
    QTest::keyClick(line, Qt::Key_Home);
    QTest::keyClick(line, Qt::Key_Down);
    QCOMPARE(time->text(), QStringLiteral("۱۳:۳۰"));
    QCOMPARE(screen->chosenDate(), std::optional<QDateTime>(QDateTime(today, QTime(13, 30))));

    // A time that does not read keeps the form, with its message, and sends nothing.
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("25:00"));
    QCOMPARE(screen->chosenDate(), std::nullopt);
    requireChild<PrimaryButton>(screen, "edit-project-save")->click();
    QCOMPARE(time->errorText(), QStringLiteral("ساعت را به شکل ۰۹:۳۰ بنویسید"));
    QTest::qWait(50);
    QVERIFY(requestsOf("/api/case/7").isEmpty());
    QVERIFY(!result->has_value());

    // Leaving a readable time writes it in its one form.
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("805"));
    QTest::keyClick(line, Qt::Key_Tab);
    QTRY_COMPARE(time->text(), QStringLiteral("۰۸:۰۵"));

    // Delete on the date clears the day and its time, message and all.
    time->setText(QStringLiteral("ab"));
    QVERIFY(!time->validate());
    date->editor()->setFocus();
    QTest::keyClick(date->editor(), Qt::Key_Delete);
    QCOMPARE(date->text(), QString());
    QCOMPARE(time->text(), QString());
    QCOMPARE(time->errorText(), QString());
    QVERIFY(!time->isEnabled());
    QVERIFY(!clear->isVisible());
    QCOMPARE(screen->chosenDate(), std::nullopt);

    // A day picked again starts at nine once more; the clear button empties both.
    QTest::keyClick(date->editor(), Qt::Key_Return);
    QTRY_VERIFY((picker = _window->findChild<JalaliDatePickerDialog *>()) && picker->isVisible());
    requireChild<QAbstractButton>(picker, "jalali-date-confirm")->click();
    QTRY_COMPARE(time->text(), QStringLiteral("۰۹:۰۰"));
    clear->click();
    QCOMPARE(date->text(), QString());
    QCOMPARE(time->text(), QString());

    requireChild<PrimaryButton>(screen, "edit-project-save")->click();
    QTRY_VERIFY(result->has_value());
    QVERIFY(bodyOf(requestsOf("/api/case/7").first()).value("nextSessionDate").isNull());
}

void TestCaseForms::editTimeThisClockSkipsIsTheCourtsHour() {
    // On a computer in Berlin, 02:30 on 28 March 2027 does not exist (the clocks go from two
    // to three); the court's 02:30 that day does, and is what goes out.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    const auto restore = qScopeGuard([&zone] {
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
    });
    if (QDateTime(QDate(2027, 3, 28), QTime(2, 30)).isValid())
        QSKIP("this system's local time has no gap there");
    _server->on("/api/case/7", [](const RecordedRequest &) {
        return ScriptedResponse{200, R"({"isSuccess":true,"data":true})"};
    });
    ProjectModel project = existingCase();
    project.nextSessionDate = JsonRead::parseDateTime(QStringLiteral("2027-03-28T10:00:00"));
    auto *screen = new EditProjectScreen(project, {});
    auto result = track(_window->push(screen));
    screen->field("session-time")->setText(QStringLiteral("۰۲:۳۰"));
    requireChild<PrimaryButton>(screen, "edit-project-save")->click();
    QTRY_VERIFY(result->has_value());
    const std::optional<QDateTime> sent = JsonRead::parseDateTime(
        bodyOf(requestsOf("/api/case/7").first()).value("nextSessionDate").toString());
    const std::optional<QDateTime> instant = SessionSchedule::sessionInstant(sent);
    QVERIFY(instant);
    QCOMPARE(SessionSchedule::onCourtClock(*instant).date(), QDate(2027, 3, 28));
    QCOMPARE(SessionSchedule::courtTimeText(*instant), QStringLiteral("۰۲:۳۰"));
}

KELVORA_WIDGET_TEST_MAIN(TestCaseForms)
#include "tst_case_forms.moc"
