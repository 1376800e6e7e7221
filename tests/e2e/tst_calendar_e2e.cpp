// Session reminders and the calendar file against the reference server: a case's session set
// through the service, the case list read back feeding the reminders, and the case's overview
// saving the calendar file of the real case.
#include "configs/theme_configs.h"
#include "screens/projects/calendar_export.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/project_pages.h"
#include "services/api/case_api_service.h"
#include "services/session_reminders.h"
#include "support/await_task.h"
#include "support/devserver_process.h"
#include "support/fake_file_picker.h"
#include "support/program_look.h"
#include "support/temp_stores.h"
#include "widgets/general/navigator.h"
#include "widgets/general/toast_host.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

const QString phone = QStringLiteral("09121113333");
// 09:30 on the court's clock, as the case form sends it (no zone); 06:00 UTC.
const QDateTime chosenSession(QDate(2026, 12, 23), QTime(9, 30));
// The same moment as chosenSession at an offset of +03:30. The reminder's session and the file's
// start time are both checked against it.
const QDateTime sessionUtc(QDate(2026, 12, 23), QTime(6, 0), Qt::UTC);

} // namespace

class TestCalendarE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void sessionOfARealCaseIsRemindedAndSaved();

private:
    // Members are destroyed in reverse order, window first, which is the order cleanupTestCase
    // also follows.
    std::unique_ptr<DevServerProcess> _server;
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<Navigator> _window;
};

// A skip here leaves the three pointers null, which the resets in cleanupTestCase accept.
void TestCalendarE2E::initTestCase() {
    if (DevServerProcess::binaryPath().isEmpty())
        QSKIP("the reference server was not built");
    QApplication::setLayoutDirection(Qt::RightToLeft);
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<DevServerProcess>();
    QVERIFY2(_server->start(), qPrintable(_server->error()));
    const QString signInError = _server->signIn(phone);
    QVERIFY2(signInError.isEmpty(), qPrintable(signInError));

    _window = std::make_unique<Navigator>();
    _window->resize(900, 800);
    _window->push(new Page);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    // A minute is far longer than the test waits for the message, so the toast cannot vanish
    // before it is read.
    ToastHost::of(_window.get())->setDuration(60000);
}

// The window goes first and its pending events are delivered while the server and stores still
// exist. Deferred deletions are asked for by type, because a plain sendPostedEvents() can leave
// objects released with deleteLater() waiting for an event loop.
void TestCalendarE2E::cleanupTestCase() {
    _window.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FilePicker::setInstance(nullptr);
    _server.reset();
    _stores.reset();
}

// Follows one session through the whole chain: sent without a zone, read back in the case list,
// announced by the reminders, then written to a calendar file. The clock is simulated, so the
// result does not depend on today's date.
void TestCalendarE2E::sessionOfARealCaseIsRemindedAndSaved() {
    CaseApiService cases;
    const CreateCaseResult created =
        awaitTask(cases.createProjectV2(QStringLiteral("مطالبه وجه، چک برگشتی"), QString()));
    QVERIFY(created.id > 0);
    QVERIFY(awaitTask(cases.updateProject(created.id, QStringLiteral("مطالبه وجه، چک برگشتی"),
                                          std::nullopt, QStringLiteral("InProgress"),
                                          QStringLiteral("حسین رضایی"),
                                          QStringLiteral("دادگاه عمومی حقوقی تهران"),
                                          QStringLiteral("شعبه ۱۲"), std::nullopt, chosenSession)));

    // The case list read back from the server feeds the reminders.
    const QList<ProjectModel> list = awaitTask(cases.getProjects());
    // Looked up by id, since the user's list may hold other cases. The iterator is used again
    // below to open the page, so the list must stay alive and unchanged.
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const ProjectModel &p) { return p.id == created.id; });
    QVERIFY(found != list.end());
    SessionReminders reminders;
    // The clock captures this variable by reference, so assigning to it moves the time. It starts
    // on 21 December 2026 at 06:00 UTC, two days before the session.
    QDateTime now = sessionUtc.addDays(-2);
    reminders.setClock([&now] { return now; });
    // Connected before the cases are handed over, so a reminder sent during setProjects would be
    // recorded too.
    QSignalSpy due(&reminders, &SessionReminders::reminderDue);
    reminders.setProjects(list);
    QCOMPARE(reminders.nextDue().isValid(), true);
    // An upper bound rather than an exact time, as another case in the list may be due earlier.
    // For this session it is 22 December at 06:00 UTC.
    QVERIFY(reminders.nextDue() <= sessionUtc.addDays(-1));
    now = sessionUtc.addDays(-1);
    // Run by hand, because moving the simulated clock does not make any real timer fire.
    reminders.check();
    QList<qint64> remindedCases;
    for (const QList<QVariant> &arguments : due)
        remindedCases << arguments.at(0).value<SessionReminder>().project.id;
    QVERIFY(remindedCases.contains(created.id));
    // Reminders for other cases may be in the spy as well. The contains() check above ensures this
    // search finds one.
    const auto ours = std::find_if(due.begin(), due.end(), [&](const QList<QVariant> &arguments) {
        return arguments.at(0).value<SessionReminder>().project.id == created.id;
    });
    // Shows that the 09:30 sent without a zone was taken as the court's time and not as UTC.
    QCOMPARE(ours->at(0).value<SessionReminder>().session, sessionUtc);

    // The case's overview saves its calendar file.
    auto picker = FakeFilePicker::install();
    // Removes the folder and the saved file when the test ends.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("جلسه.ics"));
    // Queued before the click, so the save request gets this path instead of opening a dialog.
    picker->saveAnswers << path;
    Page *page = ProjectPages::projectDetailPage(*found);
    QVERIFY(qobject_cast<ProjectDetailTimelineScreen *>(page));
    _window->push(page);
    auto *screen = qobject_cast<ProjectDetailTimelineScreen *>(page);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
    QAbstractButton *button = nullptr;
    QTRY_VERIFY((button = screen->findChild<QAbstractButton *>(
                     QStringLiteral("case-overview-add-to-calendar"))) &&
                button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    // The file is opened only after the saved message appears, so it is not read before the export
    // has finished.
    QTRY_COMPARE(ToastHost::of(_window.get())->currentMessage(), CalendarExport::savedMessage());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Unfolded: a long line goes on over continuation lines.
    const QString text =
        QString::fromUtf8(file.readAll()).replace(QStringLiteral("\r\n "), QString());
    QCOMPARE(text.count(QStringLiteral("BEGIN:VEVENT")), 1);
    // The identifier joins the case id and the start in UTC: case 57 would give
    // case-57-20261223T060000Z@kelvora.
    QVERIFY(
        text.contains(QStringLiteral("UID:case-%1-20261223T060000Z@kelvora\r\n").arg(created.id)));
    QVERIFY(text.contains(QStringLiteral("DTSTART:20261223T060000Z\r\n")));
    // The Persian comma is an ordinary character in iCalendar text, so it appears without the
    // backslash an ASCII comma needs.
    QVERIFY(text.contains(QStringLiteral("SUMMARY:مطالبه وجه، چک برگشتی\r\n")));
    QVERIFY(text.contains(QStringLiteral("LOCATION:دادگاه عمومی حقوقی تهران، شعبه ۱۲\r\n")));
}

KELVORA_WIDGET_TEST_MAIN(TestCalendarE2E)
#include "tst_calendar_e2e.moc"
