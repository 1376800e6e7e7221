/*
 * Checks that court sessions are saved as an .ics file, first by clicking the button on the case
 * overview and then by calling the save routine directly. A fake file picker stands in for the
 * dialog: a test queues a path as the user's answer, triggers the save, then reads back what the
 * picker was asked, which toast appeared and which bytes reached a temporary folder. The button's
 * save finishes after the click returns, so those tests wait for a toast or a request before they
 * look at the folder. Fixtures are rebuilt around each test.
 */
#include "screens/projects/calendar_export.h"
#include "screens/projects/widgets/case_overview_header.h"
#include "services/reminder_setting_service.h"
#include "support/fake_file_picker.h"
#include "support/program_look.h"
#include "support/temp_stores.h"
#include "utils/icalendar_writer.h"
#include "utils/json_read.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"
#include "widgets/general/toast_host.h"

#include <QAbstractButton>
#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

// The slash in the title must come out as an underscore in the suggested file name. An empty
// session leaves nextSessionDate unset, which is how a case with nothing to export looks.
ProjectModel caseWith(qint64 id, const QString &session) {
    ProjectModel project;
    project.id = id;
    project.title = QStringLiteral("فسخ قرارداد/اجاره %1").arg(id);
    project.clientName = QStringLiteral("موکل");
    project.courtName = QStringLiteral("دادگاه عمومی حقوقی");
    if (!session.isEmpty())
        project.nextSessionDate = JsonRead::parseDateTime(session);
    return project;
}

// A file that cannot be opened reads as empty, so a save that never happened fails a count or a
// search in the calling test.
QByteArray fileText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// "افزودن به تقویم" on the case overview, and the save of many cases the agenda uses.
class TestCalendarExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void buttonOnlyWithASession();
    void overviewButtonSavesTheCase();
    void cancelledSaveWritesNothing();
    void unwritablePlaceSaysSo();
    void manyCasesInOneFile();

private:
    CaseOverviewHeader *showHeader(const ProjectModel &project);
    // An empty string means that this window has announced nothing.
    QString toastText() const { return ToastHost::of(_window.get())->currentMessage(); }

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<QWidget> _window;
    // Queue paths in saveAnswers before triggering a save; saveRequests then records what the
    // dialog was asked for.
    std::shared_ptr<FakeFilePicker> _picker;
    std::unique_ptr<QTemporaryDir> _folder;
};

void TestCalendarExport::init() {
    _stores = std::make_unique<TempStores>();
    _folder = std::make_unique<QTemporaryDir>();
    _picker = FakeFilePicker::install();
    _window = std::make_unique<QWidget>();
    _window->resize(900, 700);
    auto *navigator = new Navigator(_window.get());
    (new QVBoxLayout(_window.get()))->addWidget(navigator);
    // This empty page gives the navigator a current page, which manyCasesInOneFile passes to the
    // save as its context.
    navigator->push(new Page(new QWidget));
    _window->show();
    // One minute keeps a toast on screen far longer than the polling checks need to read it.
    ToastHost::of(_window.get())->setDuration(60000);
}

// The window goes first, while the picker and stores its widgets may use still exist. The
// temporary folder goes last and deletes its files with it.
void TestCalendarExport::cleanup() {
    _window.reset();
    FilePicker::setInstance(nullptr);
    _picker.reset();
    _stores.reset();
    _folder.reset();
}

// The header is shown on a page of its own above the one from init. Use the returned pointer
// within the test only, since cleanup destroys the window.
CaseOverviewHeader *TestCalendarExport::showHeader(const ProjectModel &project) {
    auto *navigator = _window->findChild<Navigator *>();
    auto *header = new CaseOverviewHeader(project, {});
    navigator->push(new Page(header));
    return header;
}

void TestCalendarExport::buttonOnlyWithASession() {
    CaseOverviewHeader *without = showHeader(caseWith(1, QString()));
    QVERIFY(
        !without->findChild<QAbstractButton *>(QStringLiteral("case-overview-add-to-calendar")));
    CaseOverviewHeader *with = showHeader(caseWith(2, QStringLiteral("2026-12-23T09:30:00")));
    auto *button =
        requireChild<QAbstractButton>(with, QStringLiteral("case-overview-add-to-calendar"));
    QCOMPARE(button->accessibleName(), QStringLiteral("افزودن به تقویم"));
    // Visibility is polled because the pushed page may need some turns of the event loop before it
    // shows.
    QTRY_VERIFY(button->isVisible());
}

// Follows one click from end to end: the setting and the picker's answer are put in place first,
// because the click uses both.
void TestCalendarExport::overviewButtonSavesTheCase() {
    ReminderSettingService::instance().setSetting(ReminderSetting::dayBefore);
    const ProjectModel project = caseWith(2, QStringLiteral("2026-12-23T09:30:00"));
    CaseOverviewHeader *header = showHeader(project);
    const QString path = _folder->filePath(QStringLiteral("جلسه.ics"));
    QFile old(path);
    // The chosen path already holds three bytes, so the save has to replace a file and not just
    // create one.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    _picker->saveAnswers << path;
    auto *button =
        requireChild<QAbstractButton>(header, QStringLiteral("case-overview-add-to-calendar"));
    QTRY_VERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    // The success toast marks the end of the save; the request and the file are read only after
    // it.
    QTRY_COMPARE(toastText(), CalendarExport::savedMessage());
    // The suggested name is a safe file name (the "/" of the title is not a folder).
    QCOMPARE(_picker->saveRequests.size(), 1);
    QCOMPARE(_picker->saveRequests[0].suggestedName,
             QStringLiteral("جلسه - فسخ قرارداد_اجاره 2.ics"));
    QCOMPARE(_picker->saveRequests[0].extensions, QStringList{QStringLiteral("ics")});
    const QByteArray text = fileText(path);
    QCOMPARE(text.count("BEGIN:VEVENT"), 1);
    // Searching the raw bytes works only while the UID line is short enough not to be folded.
    QVERIFY(text.contains(
        "UID:" +
        ICalendarWriter::uid(2, QDateTime(QDate(2026, 12, 23), QTime(6, 0), Qt::UTC)).toUtf8()));
    // 09:30 in Tehran is 06:00 UTC at an offset of +03:30.
    QVERIFY(text.contains("DTSTART:20261223T060000Z\r\n"));
    // The alarms follow the reminder setting.
    QCOMPARE(text.count("BEGIN:VALARM"), 1);
    QVERIFY(text.contains("TRIGGER:-P1D\r\n"));
    // One file means that the old one was replaced in place and no temporary file stayed beside
    // it.
    QCOMPARE(QDir(_folder->path()).entryList(QDir::Files).size(), 1);
}

// No answer is queued here, and the picker then acts as if the user had closed the dialog.
void TestCalendarExport::cancelledSaveWritesNothing() {
    CaseOverviewHeader *header = showHeader(caseWith(2, QStringLiteral("2026-12-23T09:30:00")));
    auto *button =
        requireChild<QAbstractButton>(header, QStringLiteral("case-overview-add-to-calendar"));
    QTRY_VERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(_picker->saveRequests.size(), 1);
    // A short run of the event loop gives a wrong write or toast the chance to happen before both
    // are ruled out.
    QTest::qWait(20);
    QCOMPARE(toastText(), QString());
    QVERIFY(QDir(_folder->path()).entryList(QDir::Files).isEmpty());
}

void TestCalendarExport::unwritablePlaceSaysSo() {
    CaseOverviewHeader *header = showHeader(caseWith(2, QStringLiteral("2026-12-23T09:30:00")));
    // A folder that is not there.
    _picker->saveAnswers << _folder->filePath(QStringLiteral("gone/جلسه.ics"));
    auto *button =
        requireChild<QAbstractButton>(header, QStringLiteral("case-overview-add-to-calendar"));
    QTRY_VERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(toastText(), CalendarExport::failedMessage());
    QVERIFY(!QFile::exists(_folder->filePath(QStringLiteral("gone/جلسه.ics"))));
}

// Calls the save without a button; waitFor runs the event loop until the coroutine returns whether
// a file was written.
void TestCalendarExport::manyCasesInOneFile() {
    QWidget *page = _window->findChild<Navigator *>()->currentPage();
    // None of these has a session: the dialog is not even opened.
    QVERIFY(!QCoro::waitFor(CalendarExport::saveSessions(page, {caseWith(1, QString())},
                                                         CalendarExport::agendaSuggestedName())));
    QVERIFY(_picker->saveRequests.isEmpty());
    QCOMPARE(toastText(), CalendarExport::noSessionMessage());

    const QString path = _folder->filePath(QStringLiteral("agenda.ics"));
    _picker->saveAnswers << path;
    const QList<ProjectModel> cases = {caseWith(1, QStringLiteral("2026-12-23T09:30:00")),
                                       caseWith(2, QString()),
                                       caseWith(3, QStringLiteral("2026-12-24T10:00:00"))};
    QVERIFY(QCoro::waitFor(
        CalendarExport::saveSessions(page, cases, CalendarExport::agendaSuggestedName())));
    QCOMPARE(_picker->saveRequests.last().suggestedName, CalendarExport::agendaSuggestedName());
    const QByteArray text = fileText(path);
    // Cases 1 and 3 have sessions and case 2 is left out, so two events with two alarms each make
    // four alarms.
    QCOMPARE(text.count("BEGIN:VEVENT"), 2);
    // No stored choice: both lead times.
    QCOMPARE(text.count("BEGIN:VALARM"), 4);
}

KELVORA_WIDGET_TEST_MAIN(TestCalendarExport)
#include "tst_calendar_export.moc"
