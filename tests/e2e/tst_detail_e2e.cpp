// A case's workspace against the reference server: created from the form, notes of several
// types recorded through the sheet, one edited from its card, the case's details and next
// session date changed in the edit form and its date picker, all of it read back from the
// server into the timeline and the overview.
#include "screens/projects/create_case_screen.h"
#include "screens/projects/edit_project_screen.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/widgets/add_note_section.h"
#include "screens/projects/widgets/add_note_sheet.h"
#include "screens/projects/widgets/case_overview_header.h"
#include "screens/projects/widgets/timeline_list_view.h"
#include "support/case_actions.h"
#include "support/e2e_session.h"
#include "support/program_look.h"
#include "utils/jalali_date_utils.h"
#include "widgets/general/bottom_sheet.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/jalali_date_picker.h"
#include "widgets/general/navigator.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/toast_host.h"

#include <QComboBox>
#include <QLabel>
#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

const QString phone = QStringLiteral("09121112222");

} // namespace

// A single long test whose steps build on each other: the notes recorded first are the rows edited
// and counted later. addNote returns only after the timeline has reloaded, so the next step reads
// fresh rows.
class TestDetailE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void createCaseRecordNotesAndEdit();

private:
    void addNote(ProjectDetailTimelineScreen *screen, int type, const QString &text);

    E2ESession _session;
    std::unique_ptr<Navigator> _window;
};

void TestDetailE2E::initTestCase() {
    if (DevServerProcess::binaryPath().isEmpty())
        QSKIP("the reference server was not built");
    const QString error = _session.start(phone);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    _window = std::make_unique<Navigator>();
    // Starts narrow, so the overview and the timeline are switched by setShowingTimeline; the end
    // of the test widens the window to see both.
    _window->resize(700, 900);
    _window->push(new Page);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestDetailE2E::cleanupTestCase() {
    _session.finish(_window);
}

// Records one note the way a user would: the note action, a type tile, the text, save. The type
// must be one that the sheet has a tile for, named "note-type-" and its number, such as
// note-type-4.
void TestDetailE2E::addNote(ProjectDetailTimelineScreen *screen, int type, const QString &text) {
    // Read before anything is opened, so that the reload caused by saving shows as a higher count.
    const int loads = screen->loadCount();
    chooseCaseAction(screen, QStringLiteral("note"));
    AddNoteSheet *sheet = nullptr;
    // A sheet that is already finishing is passed over, so the tile is never looked up in one that
    // is about to go.
    QTRY_VERIFY((sheet = _window->findChild<AddNoteSheet *>()) && !sheet->isFinished());
    auto *tile = sheet->findChild<QAbstractButton *>(QStringLiteral("note-type-%1").arg(type));
    QVERIFY(tile);
    tile->click();
    // The editor step comes after the tile is chosen; its field is used only once it is there.
    QTRY_VERIFY(sheet->atEditor());
    sheet->editor()->field()->setText(text);
    sheet->editor()->saveButton()->click();
    QTRY_VERIFY(screen->loadCount() > loads);
    // The sheet must be gone before returning, or the next call could find the old one.
    QTRY_VERIFY(!_window->findChild<AddNoteSheet *>());
}

void TestDetailE2E::createCaseRecordNotesAndEdit() {
    // Create the case from the form; it opens the new case's workspace.
    auto *form = new CreateCaseScreen;
    _window->push(form);
    form->titleField()->setText(QStringLiteral("مطالبه اجاره‌بها"));
    form->descriptionField()->setText(QStringLiteral("مستأجر سه ماه اجاره نپرداخته است"));
    form->createButton()->click();
    ProjectDetailTimelineScreen *screen = nullptr;
    // The form does not hand back the new screen, so it is recognised by becoming the current
    // page.
    QTRY_VERIFY_WITH_TIMEOUT(
        (screen = qobject_cast<ProjectDetailTimelineScreen *>(_window->currentPage())), 10000);
    QTRY_VERIFY(!screen->isLoading());
    QVERIFY(!screen->loadError());
    // A new case already has one row, the event that records its creation.
    QCOMPARE(screen->timeline().size(), 1);
    QCOMPARE(*screen->timeline().last().description,
             QStringLiteral("پرونده \"مطالبه اجاره‌بها\" ایجاد شد"));

    // Notes of three types through the sheet.
    addNote(screen, 3, QStringLiteral("موکل قرارداد اجاره را آورد"));
    addNote(screen, 4, QStringLiteral("جلسه اول به تعویق افتاد"));
    addNote(screen, 6, QStringLiteral("ابلاغیه جلسه دوم رسید"));
    // The count covers the three notes and leaves out the creation event, although the timeline
    // now has four rows.
    QCOMPARE(screen->summary().entries, 3);
    QList<int> types;
    // The creation event carries no note and is skipped here.
    for (const TimelineItem &row : screen->timeline())
        if (row.note)
            types << row.note->entryTypeId;
    // The newest note comes first: recorded as 3, 4, 6 and listed as 6, 4, 3.
    QCOMPARE(types, (QList<int>{6, 4, 3}));

    // Edit the court session note from its card on the timeline tab.
    screen->setShowingTimeline(true);
    // Looked up by name, because the wide layout has a timeline list of its own.
    auto *list = screen->findChild<TimelineListView *>(QStringLiteral("case-full-timeline"));
    QVERIFY(list);
    // Index 1 is used for the edit below, so the row there is first confirmed to be the court
    // session note of type 4.
    QCOMPARE(list->rows().at(1).note->entryTypeId, 4);
    list->activate(1, TimelineCardLayout::Target::edit);
    BottomSheet *editSheet = nullptr;
    QTRY_VERIFY((editSheet = _window->findChild<BottomSheet *>(QStringLiteral("edit-note-sheet"))));
    requireChild<CustomTextField>(editSheet, QStringLiteral("edit-note-subject"))
        ->setText(QStringLiteral("جلسه اول"));
    requireChild<CustomTextField>(editSheet, QStringLiteral("edit-note-text"))
        ->setText(QStringLiteral("جلسه اول به ۲۰ خرداد موکول شد"));
    // Taken just before saving, so an earlier reload cannot satisfy the wait.
    const int loads = screen->loadCount();
    requireChild<PrimaryButton>(editSheet, QStringLiteral("edit-note-save"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(screen->loadCount() > loads, 10000);
    // The edited note is expected at the same index: editing does not move it to the top.
    const NoteModel edited = *screen->timeline().at(1).note;
    QCOMPARE(edited.content, QStringLiteral("جلسه اول به ۲۰ خرداد موکول شد"));
    QCOMPARE(edited.title.value_or(QString()), QStringLiteral("جلسه اول"));

    // Edit the case's details and pick a next session date.
    screen->setShowingTimeline(false);
    chooseCaseAction(screen, QStringLiteral("manage"));
    EditProjectScreen *edit = nullptr;
    QTRY_VERIFY((edit = qobject_cast<EditProjectScreen *>(_window->currentPage())));
    edit->field(QStringLiteral("client"))->setText(QStringLiteral("حسین رضایی"));
    edit->field(QStringLiteral("court"))->setText(QStringLiteral("حقوقی تهران"));
    edit->field(QStringLiteral("judge"))->setText(QStringLiteral("احمدی"));
    QWidget *sessionField = edit->field(QStringLiteral("next-session"))->editor();
    // The date is not typed; a click on the field's editor opens the picker.
    QTest::mouseClick(sessionField, Qt::LeftButton, {}, sessionField->rect().center());
    JalaliDatePickerDialog *picker = nullptr;
    QTRY_VERIFY((picker = _window->findChild<JalaliDatePickerDialog *>()));
    // Takes the sixth day when there are more than five, otherwise the first: 30 entries give
    // index 5, 4 entries give index 0. The choice is valid however short the list is.
    picker->dayField()->setCurrentIndex(picker->dayField()->count() > 5 ? 5 : 0);
    // Read before confirming, since the dialog may be gone afterwards.
    const QDateTime chosen = picker->state().confirmedDate();
    requireChild<QAbstractButton>(picker, QStringLiteral("jalali-date-confirm"))->click();
    // A case without a session: the picked day starts at nine.
    QTRY_COMPARE(edit->chosenDate(),
                 std::optional<QDateTime>(QDateTime(chosen.date(), QTime(9, 0))));
    QCOMPARE(edit->field(QStringLiteral("next-session"))->text(),
             JalaliDateUtils::formatDate(chosen));
    const int loadsBeforeSave = screen->loadCount();
    requireChild<PrimaryButton>(edit, QStringLiteral("edit-project-save"))->click();
    // Saving must return to the same workspace object, not to a new one.
    QTRY_VERIFY_WITH_TIMEOUT(_window->currentPage() == screen, 10000);
    // A higher count alone is not enough; the reload must also have ended before the project is
    // read.
    QTRY_VERIFY_WITH_TIMEOUT(screen->loadCount() > loadsBeforeSave && !screen->isLoading(), 10000);

    // What the server now holds shows in the overview.
    QCOMPARE(screen->project().clientName.value_or(QString()), QStringLiteral("حسین رضایی"));
    QVERIFY(screen->project().nextSessionDate);
    // Compared as formatted dates, so only the day has to match and not the time of day.
    QCOMPARE(JalaliDateUtils::formatDate(screen->project().nextSessionDate),
             JalaliDateUtils::formatDate(chosen));
    auto *header = screen->findChild<CaseOverviewHeader *>();
    QVERIFY(header);
    // The header puts the word for court before the name typed in the form.
    QCOMPARE(header->courtLine(), QStringLiteral("دادگاه حقوقی تهران"));
    const QStringList facts = header->factValues();
    // The facts are read by position: 1 is the judge and 2 the next session date.
    QCOMPARE(facts.at(1), QStringLiteral("احمدی"));
    QCOMPARE(facts.at(2), JalaliDateUtils::formatDate(chosen));
    auto *client = header->findChild<QLabel *>(QStringLiteral("case-overview-client"));
    QVERIFY(client);
    QCOMPARE(client->text(), QStringLiteral("حسین رضایی"));
    QVERIFY(screen->findChild<QWidget *>(QStringLiteral("case-latest-event")));

    // The wide window shows the same timeline beside the overview.
    _window->resize(1300, 900);
    // Polled, because the layout changes only once the resize has been handled.
    QTRY_VERIFY(screen->isExtraWide());
    TimelineListView *wide = nullptr;
    QTRY_VERIFY(
        (wide = screen->findChild<TimelineListView *>(QStringLiteral("case-wide-timeline"))));
    // Three notes and the creation event make four; editing changed a row and added none.
    QCOMPARE(wide->rows().size(), 4);
}

KELVORA_WIDGET_TEST_MAIN(TestDetailE2E)
#include "tst_detail_e2e.moc"
