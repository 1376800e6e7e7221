// Asking the AI about a case and requesting briefs against the reference server, from the case
// detail screen as a signed-in user would.
#include "screens/projects/create_question_screen.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/question_detail_screen.h"
#include "screens/projects/widgets/timeline_item_card.h"
#include "services/api/case_api_service.h"
#include "services/project_refresh_notifier.h"
#include "support/await_task.h"
#include "support/e2e_session.h"
#include "support/program_look.h"
#include "widgets/collapsible_answer_view.h"
#include "widgets/general/dialog.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"
#include "widgets/general/primary_button.h"
#include "widgets/html_viewer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

using namespace kelvora;

namespace {

const QString phone = QStringLiteral("09121110001");
// Persian literals confuse the formatter's column count, so these lines keep their own layout.
// clang-format off
const QString question = QStringLiteral(
    "آیا مستأجر می‌تواند پیش از پایان مدت اجاره قرارداد را فسخ کند؟");
// Names no party, fact or claim, and the server is expected to answer it with a list of missing
// details instead of a brief.
const QString thinBrief = QStringLiteral("یک لایحه برای این پرونده بنویسید لطفا");
// States who the client is, what the landlord did and what is in dispute, enough for a brief to
// come back. Later checks look for this exact text on the timeline and inside the prefilled
// review.
const QString fullBrief = QStringLiteral(
    "لایحه‌ای در دفاع از موکل بنویسید که مستأجر آپارتمان است و موجر بدون اخطار "
    "قبلی و پیش از پایان مدت قرارداد اجاره، تخلیه ملک را خواسته و ودیعه را پس "
    "نمی‌دهد.");
// clang-format on

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one case and one window,
// so the order matters: the review test needs the brief that fullBriefOpens leaves on the case.
// The window's stack holds a blank page at depth 1, the case at depth 2, and forms and answers
// above it.
class TestAiE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void askQuestionFromCase();
    void thinBriefAsksForMore();
    void fullBriefOpens();
    void reviewPrefillsTheLastBrief();

private:
    void shot(const QString &name);
    ProjectDetailTimelineScreen *openCase();
    CreateQuestionScreen *openRequest(ProjectDetailTimelineScreen *detail, const QString &action);
    void closeToCase();

    // Declared before the window, so it is destroyed after it.
    E2ESession _session;
    std::unique_ptr<Navigator> _window;
    // Calls the server directly for setup the screens are not being tested on: creating the case
    // and recording the notice.
    CaseApiService _cases;
    // Holds just the id and title set in initTestCase; each openCase builds a new screen from it.
    ProjectModel _project;
};

// Signing in comes before the case is created, since the case has to belong to the signed-in user.
// A skip here skips the tests as well.
void TestAiE2E::initTestCase() {
    if (DevServerProcess::binaryPath().isEmpty())
        QSKIP("the reference server was not built");
    const QString error = _session.start(phone);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const CreateCaseResult created =
        awaitTask(_cases.createProjectV2(QStringLiteral("دعوای تخلیه ملک استیجاری"), QString()));
    QVERIFY(created.id > 0);
    _project.id = created.id;
    _project.title = QStringLiteral("دعوای تخلیه ملک استیجاری");

    _window = std::make_unique<Navigator>();
    _window->resize(1100, 800);
    // The blank page stays at the bottom, so a test can pop its case screen and leave the stack
    // ready for the next one.
    _window->push(new Page);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

// The window is still null here when initTestCase skipped before creating it.
void TestAiE2E::cleanupTestCase() {
    _session.finish(_window);
}

void TestAiE2E::shot(const QString &name) {
    const QString dir = qEnvironmentVariable("KELVORA_SCREENSHOTS");
    if (!dir.isEmpty())
        _window->grab().save(QStringLiteral("%1/ai-%2.png").arg(dir, name));
}

// Pushes a new screen on each call, so its load count and timeline start afresh. Callers wait for
// isLoading() to turn false before they use the actions or the timeline.
ProjectDetailTimelineScreen *TestAiE2E::openCase() {
    auto *detail = new ProjectDetailTimelineScreen(_project);
    _window->push(detail);
    return detail;
}

// Finds the action by object name, so "brief" clicks the button case-action-brief. Null means
// either that the case does not offer the action or that no form came to the top within five
// seconds; callers verify the result before using it.
CreateQuestionScreen *TestAiE2E::openRequest(ProjectDetailTimelineScreen *detail,
                                             const QString &action) {
    auto *button = detail->findChild<QAbstractButton *>(QStringLiteral("case-action-") + action);
    if (!button)
        return nullptr;
    button->click();
    // The review first fetches the previous brief, so the form may open a little later.
    const auto current = [this] {
        // The cast gives null while the case or another page is on top, which is what the wait
        // below polls for.
        return qobject_cast<CreateQuestionScreen *>(_window->currentPage());
    };
    return QTest::qWaitFor([&] { return current() != nullptr; }, 5000) ? current() : nullptr;
}

// Pops whatever lies above the case, so an answer at depth 3 takes one pop. The case must already
// be open: at depth 1 the loop does nothing and the check fails.
void TestAiE2E::closeToCase() {
    while (_window->depth() > 2)
        _window->pop();
    QTRY_COMPARE(_window->depth(), 2);
}

void TestAiE2E::askQuestionFromCase() {
    ProjectDetailTimelineScreen *detail = openCase();
    QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading(), 10000);
    // Both counts are taken after the first load has ended, so a later rise comes from sending the
    // question.
    const int loads = detail->loadCount();
    const int refreshes = ProjectRefreshNotifier::instance().value();
    // A new case suggests asking first; its button opens the question form.
    auto *suggested = detail->findChild<QAbstractButton *>(QStringLiteral("case-suggested-button"));
    QVERIFY(suggested);
    suggested->click();
    QTRY_VERIFY(qobject_cast<CreateQuestionScreen *>(_window->currentPage()));
    auto *form = qobject_cast<CreateQuestionScreen *>(_window->currentPage());
    QVERIFY(!form->isBriefMode());
    requireChild<QPlainTextEdit>(form, QStringLiteral("create-question-input"))
        ->setPlainText(question);
    requireChild<PrimaryButton>(form, QStringLiteral("create-question-send"))->click();
    // Checked straight after the click, with no waiting in between, so the form must enter its
    // submitting state within the click itself.
    QVERIFY(form->isSubmitting());
    shot(QStringLiteral("question-waiting"));

    // The case reloads, then the answer view opens on the returned record.
    QuestionDetailScreen *answer = nullptr;
    // The macro evaluates the condition repeatedly, so the assignment inside it leaves the pointer
    // on the answer page once that is on top.
    QTRY_VERIFY_WITH_TIMEOUT(
        (answer = qobject_cast<QuestionDetailScreen *>(_window->currentPage())) != nullptr, 30000);
    // Exactly one refresh is announced per question, while the case may load more than once in
    // response.
    QCOMPARE(ProjectRefreshNotifier::instance().value(), refreshes + 1);
    QVERIFY(detail->loadCount() > loads);
    QVERIFY(!answer->isBrief());
    QCOMPARE(answer->questionText(), question);
    auto *sections =
        answer->findChild<CollapsibleAnswerView *>(QStringLiteral("question-detail-answer"));
    QVERIFY(sections);
    QVERIFY2(sections->panelCount() >= 3, qPrintable(QString::number(sections->panelCount())));
    // Also guards the at() below, which must not be given a negative index.
    QVERIFY(sections->initialSectionIndex() >= 0);
    QCOMPARE(sections->sections().at(sections->initialSectionIndex()).title,
             QStringLiteral("تحلیل و استدلال"));
    QVERIFY(sections->isExpanded(sections->initialSectionIndex()));
    shot(QStringLiteral("question-answer"));

    // Back on the case, the question stands on the timeline, answered; its card's answer
    // button opens the stored answer.
    closeToCase();
    // Keeps a copy, so the row does not depend on the timeline list after the loop. The question
    // is expected under entry type 1; fullBriefOpens expects its brief under type 8.
    std::optional<QuestionModel> row;
    for (const TimelineItem &item : detail->timeline())
        if (item.question && item.question->entryTypeId == 1)
            row = item.question;
    QVERIFY(row);
    QCOMPARE(row->question, question);
    QCOMPARE(row->status, QuestionModel::answered);
    QVERIFY(row->aiAnswerId);
    // Calls the card's function directly instead of clicking the button on the card.
    TimelineItemCard::openAnswer(detail, *row);
    QTRY_VERIFY(qobject_cast<QuestionDetailScreen *>(_window->currentPage()));
    auto *stored = qobject_cast<QuestionDetailScreen *>(_window->currentPage());
    QTRY_VERIFY_WITH_TIMEOUT(!stored->isLoading(), 10000);
    QVERIFY(!stored->error());
    QVERIFY(stored->findChild<CollapsibleAnswerView *>(QStringLiteral("question-detail-answer")));
    closeToCase();
    // Takes the case away too, so the next test's openCase puts its own screen at depth 2, where
    // closeToCase expects it.
    _window->pop();
}

void TestAiE2E::thinBriefAsksForMore() {
    ProjectDetailTimelineScreen *detail = openCase();
    QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading(), 10000);
    CreateQuestionScreen *form = openRequest(detail, QStringLiteral("brief"));
    QVERIFY(form);
    QVERIFY(form->isBriefMode());
    requireChild<QPlainTextEdit>(form, QStringLiteral("create-question-input"))
        ->setPlainText(thinBrief);
    requireChild<PrimaryButton>(form, QStringLiteral("create-question-send"))->click();

    Dialog *dialog = nullptr;
    // Searched from the window, because the dialog need not be a child of the form.
    QTRY_VERIFY_WITH_TIMEOUT((dialog = _window->findChild<Dialog *>(
                                  QStringLiteral("create-question-missing-info"))) != nullptr,
                             30000);
    QCOMPARE(dialog->title(), CreateQuestionScreen::missingInfoTitle);
    QVERIFY(!dialog->findChildren<QLabel *>(QStringLiteral("create-question-missing-info-item"))
                 .isEmpty());
    shot(QStringLiteral("brief-missing"));
    requireChild<QAbstractButton>(dialog, QStringLiteral("create-question-missing-info-ok"))
        ->click();
    // Once the dialog is dismissed, the same form must be on top with its text untouched, so the
    // user can add the missing details.
    QTRY_VERIFY(!form->isSubmitting());
    QCOMPARE(_window->currentPage(), form);
    QCOMPARE(form->text(), thinBrief);
    closeToCase();
    _window->pop();
}

// Leaves the case screen open at the end; reviewPrefillsTheLastBrief pops it.
void TestAiE2E::fullBriefOpens() {
    ProjectDetailTimelineScreen *detail = openCase();
    QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading(), 10000);
    CreateQuestionScreen *form = openRequest(detail, QStringLiteral("brief"));
    QVERIFY(form);
    requireChild<QPlainTextEdit>(form, QStringLiteral("create-question-input"))
        ->setPlainText(fullBrief);
    requireChild<PrimaryButton>(form, QStringLiteral("create-question-send"))->click();

    QuestionDetailScreen *brief = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (brief = qobject_cast<QuestionDetailScreen *>(_window->currentPage())) != nullptr, 30000);
    QVERIFY(brief->isBrief());
    // Question and brief screens use the same object name for the answer, so the widget's type
    // tells them apart: collapsible sections for a question, one HTML view for a brief.
    QVERIFY(!brief->findChild<CollapsibleAnswerView *>());
    auto *viewer = brief->findChild<HtmlViewer *>(QStringLiteral("question-detail-answer"));
    QVERIFY(viewer);
    QVERIFY(viewer->htmlFragment().contains(QStringLiteral("<h3>")));
    shot(QStringLiteral("brief"));

    closeToCase();
    // Both type and full text must match, so an entry from the thin request could not satisfy
    // this.
    bool onTimeline = false;
    for (const TimelineItem &item : detail->timeline())
        onTimeline = onTimeline || (item.question && item.question->entryTypeId == 8 &&
                                    item.question->question == fullBrief);
    QVERIFY(onTimeline);
}

void TestAiE2E::reviewPrefillsTheLastBrief() {
    // A notice recorded after the brief offers its review (the server's times are in seconds).
    closeToCase();
    _window->pop();
    // Waiting more than a second puts the notice in a later second than the brief. Without it, a
    // brief at 5.2 s and a notice at 5.9 s would both be stored as 5, and neither would count as
    // newer.
    QTest::qWait(1100);
    awaitTask(_cases.createNote(_project.id, QStringLiteral("ابلاغیه جلسه رسیدگی"), 6));
    // Opened after the notice is recorded, so the first load already includes it and can offer the
    // review.
    ProjectDetailTimelineScreen *detail = openCase();
    QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading(), 10000);
    CreateQuestionScreen *form = openRequest(detail, QStringLiteral("review-brief"));
    QVERIFY(form);
    QVERIFY(form->isBriefMode());
    // Must match the form's text to the character, line breaks included, because its length also
    // marks where the previous brief starts.
    const QString prefix =
        QStringLiteral("لایحهٔ زیر را با توجه به آخرین ابلاغیهٔ پرونده بازبینی کن:\n\n");
    QVERIFY(form->text().startsWith(prefix));
    // The previous brief as plain text: its words without its tags.
    const QString previous = form->text().mid(prefix.size());
    // The brief is expected to repeat the request it was written from, which ties the prefilled
    // text to the one made in fullBriefOpens.
    QVERIFY(previous.contains(fullBrief));
    QVERIFY(!previous.contains(QLatin1Char('<')));
    shot(QStringLiteral("brief-review"));
    requireChild<QAbstractButton>(form, QStringLiteral("create-question-cancel"))->click();
    QTRY_COMPARE(_window->currentPage(), detail);
}

KELVORA_WIDGET_TEST_MAIN(TestAiE2E)
#include "tst_ai_e2e.moc"
