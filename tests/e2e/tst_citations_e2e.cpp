// Cited articles checked against the reference server's law library: a question asked from a
// case, whose composed answer cites only articles of the library, and the sample case's stored
// answer that cites one article the library has and one it has not.
#include "configs/theme_configs.h"
#include "features/remote/remote_app_config.h"
#include "screens/projects/citation_article_panel.h"
#include "screens/projects/create_question_screen.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/question_detail_screen.h"
#include "screens/projects/widgets/timeline_item_card.h"
#include "services/api/case_api_service.h"
#include "services/api/law_library_api_service.h"
#include "services/law_catalog.h"
#include "support/await_task.h"
#include "support/devserver_process.h"
#include "support/find_child.h"
#include "support/program_look.h"
#include "support/temp_stores.h"
#include "utils/citation_resolver.h"
#include "widgets/citation_chips_row.h"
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

const QString phone = QStringLiteral("09121110007");
// Asks about a hidden defect and rescinding the contract; the composed answer has to cite at least
// two articles for the first test to pass.
const QString question = QStringLiteral(
    "خودرویی که خریده‌ام عیب پنهان شاسی دارد؛ آیا می‌توانم قرارداد را فسخ کنم؟");

} // namespace

// The tests share one server, one sign-in and one navigator. The two that open pages pop back to
// the base page when they finish, so each starts at depth 1; the notes test uses no page and talks
// to the resolver directly.
class TestCitationsE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void composedAnswerIsVerifiedAndOpensBeside();
    void sampleAnswerShowsBothMarks();
    void notesCheckedAgainstTheLibrary();

private:
    void shot(const QString &name);
    QuestionDetailScreen *waitForAnswer();
    HtmlViewer *markedViewer(QuestionDetailScreen *screen) const;

    std::unique_ptr<DevServerProcess> _server;
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<Navigator> _window;
    CaseApiService _cases;
};

void TestCitationsE2E::initTestCase() {
    if (DevServerProcess::binaryPath().isEmpty())
        QSKIP("the reference server was not built");
    // Direction and theme are application-wide and are set before the first widget is built, so
    // every page is laid out right to left from the start.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
    // The stores are in place before the server starts and signs in, and cleanupTestCase removes
    // them last, so they outlast everything that runs between.
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<DevServerProcess>();
    QVERIFY2(_server->start(), qPrintable(_server->error()));
    const QString signInError = _server->signIn(phone);
    QVERIFY2(signInError.isEmpty(), qPrintable(signInError));
    // The catalog is one instance for the whole process; it is emptied before any page opens so
    // the tests begin from the same state.
    LawCatalog::instance().clear();
    _window = std::make_unique<Navigator>();
    _window->resize(1300, 800);
    // An empty page forms the bottom of the stack; the tests push onto it and pop down to depth 1.
    _window->push(new Page);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

// The window goes first, while the server and the stores still exist for anything its pages do on
// the way out. Swapping the order would leave those pages without them.
void TestCitationsE2E::cleanupTestCase() {
    _window.reset();
    QCoreApplication::sendPostedEvents();
    // A plain sendPostedEvents can leave objects waiting in deleteLater, so deferred deletions are
    // asked for by type and are done before the server stops.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _server.reset();
    _stores.reset();
}

void TestCitationsE2E::shot(const QString &name) {
    const QString dir = qEnvironmentVariable("KELVORA_SCREENSHOTS");
    if (!dir.isEmpty())
        _window->grab().save(QStringLiteral("%1/citations-%2.png").arg(dir, name));
}

// Waits up to 30 seconds for the current page to be an answer that has finished loading, then up
// to 10 more for its citation check. Returns null if no answer came. A check that runs out of time
// still returns the screen, so callers test citationsChecked() themselves.
QuestionDetailScreen *TestCitationsE2E::waitForAnswer() {
    QuestionDetailScreen *answer = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                // Assigned anew on every poll, because the page on top changes while the question
                // form gives way to the answer.
                answer = qobject_cast<QuestionDetailScreen *>(_window->currentPage());
                return answer && !answer->isLoading();
            },
            30000))
        return nullptr;
    if (!answer->citationsChecked())
        (void)QTest::qWaitFor([&] { return answer->citationsChecked(); }, 10000);
    return answer;
}

// An answer can hold several viewers; this picks the first one with citation marks. Null means no
// marks yet, which is why callers poll it.
HtmlViewer *TestCitationsE2E::markedViewer(QuestionDetailScreen *screen) const {
    for (HtmlViewer *viewer : screen->findChildren<HtmlViewer *>()) {
        if (!viewer->citationMarks().isEmpty())
            return viewer;
    }
    return nullptr;
}

void TestCitationsE2E::composedAnswerIsVerifiedAndOpensBeside() {
    const CreateCaseResult created =
        awaitTask(_cases.createProjectV2(QStringLiteral("فسخ خرید خودروی معیوب"), QString()));
    QVERIFY(created.id > 0);
    // Only the id and the title are filled in; the screen loads the rest from the server.
    ProjectModel project;
    project.id = created.id;
    project.title = QStringLiteral("فسخ خرید خودروی معیوب");
    auto *detail = new ProjectDetailTimelineScreen(project);
    _window->push(detail);
    QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading(), 10000);
    auto *suggested = detail->findChild<QAbstractButton *>(QStringLiteral("case-suggested-button"));
    QVERIFY(suggested);
    suggested->click();
    QTRY_VERIFY(qobject_cast<CreateQuestionScreen *>(_window->currentPage()));
    auto *form = qobject_cast<CreateQuestionScreen *>(_window->currentPage());
    requireChild<QPlainTextEdit>(form, QStringLiteral("create-question-input"))
        ->setPlainText(question);
    requireChild<PrimaryButton>(form, QStringLiteral("create-question-send"))->click();

    QuestionDetailScreen *answer = waitForAnswer();
    QVERIFY(answer);
    QVERIFY(answer->citationsChecked());
    // The composer cites the library's own articles: every one is verified.
    int articles = 0;
    for (const ResolvedCitation &citation : answer->citations()) {
        for (const ResolvedArticle &article : citation.articles) {
            ++articles;
            QVERIFY2(article.status == CitationStatus::verified,
                     qPrintable(citation.citation.lawTitle + u' ' + article.number));
        }
    }
    // The loop above would also pass with no citations at all, so a minimum number of articles is
    // required.
    QVERIFY2(articles >= 2, qPrintable(QString::number(articles)));
    auto *chips = requireChild<CitationChipsRow>(answer, QStringLiteral("citation-chips"));
    // The summary adds the "not found" wording when an article is missing, as the sample test
    // shows; here it must be absent.
    QVERIFY2(!chips->summary().contains(QStringLiteral("یافت نشد")), qPrintable(chips->summary()));

    HtmlViewer *body = nullptr;
    // The macro evaluates its expression repeatedly, so the assignment inside it searches again on
    // each poll until the marks have been set.
    QTRY_VERIFY((body = markedViewer(answer)) != nullptr);
    // Tab reaches the first citation, Enter opens its article beside the answer.
    body->setFocus();
    QTest::keyClick(body, Qt::Key_Tab);
    // The citation reached by Tab is shown as a text selection, so an empty selection means the
    // key found nothing.
    QVERIFY(body->textCursor().hasSelection());
    // The mark is copied before Return is pressed; its articleId later tells which article the
    // panel should show.
    const CitationMark first = body->citationMarks().front();
    QTest::keyClick(body, Qt::Key_Return);
    CitationArticlePanel *panel = answer->sidePanel();
    QVERIFY(panel);
    QTRY_VERIFY_WITH_TIMEOUT(panel->findChild<QLabel *>(QStringLiteral("law-detail-content")),
                             10000);
    LawLibraryApiService library;
    // The expected text is fetched separately from the library, so the panel is compared with the
    // server's article and not with its own data.
    const LibraryArticleDetail expected = awaitTask(library.article(first.articleId));
    QCOMPARE(requireChild<QLabel>(panel, QStringLiteral("law-detail-content"))->text(),
             expected.article.content);
    // The answer is still the top page, which proves the article opened in the side panel and not
    // as a page of its own.
    QCOMPARE(_window->currentPage(), answer);
    shot(QStringLiteral("composed-beside"));
    QTest::keyClick(body, Qt::Key_Escape);
    QVERIFY(!panel->isVisible());
    while (_window->depth() > 1)
        _window->pop();
}

void TestCitationsE2E::sampleAnswerShowsBothMarks() {
    ProjectModel sample;
    // No call here creates this case: the server must already hold it under id 48 for the
    // signed-in account.
    sample.id = 48;
    sample.title = QStringLiteral("پرونده نمونه: فسخ خرید خودروی معیوب");
    auto *detail = new ProjectDetailTimelineScreen(sample);
    _window->push(detail);
    QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading(), 10000);
    std::optional<QuestionModel> row;
    // Finds the stored question by a phrase in its text; if several rows matched, the last would
    // be used.
    for (const TimelineItem &item : detail->timeline()) {
        if (item.question && item.question->question.contains(QStringLiteral("اعلام کند")))
            row = item.question;
    }
    QVERIFY(row);
    TimelineItemCard::openAnswer(detail, *row);
    QuestionDetailScreen *answer = waitForAnswer();
    QVERIFY(answer);
    QVERIFY(answer->citationsChecked());
    QStringList statuses;
    for (const ResolvedCitation &citation : answer->citations()) {
        for (const ResolvedArticle &article : citation.articles)
            statuses.append(article.number + u':' +
                            (article.status == CitationStatus::verified ? QStringLiteral("ok")
                                                                        : QStringLiteral("no")));
    }
    // Article 5 is found and article 480 is not, in the order the answer cites them. "no" stands
    // for every status other than verified, so the exact one is checked on the mark below.
    QCOMPARE(statuses, (QStringList{QStringLiteral("5:ok"), QStringLiteral("480:no")}));
    // The summary counts the two apart: one article cited, one not found.
    QCOMPARE(requireChild<CitationChipsRow>(answer, QStringLiteral("citation-chips"))->summary(),
             QStringLiteral("۱ ماده مستند، ۱ مورد یافت نشد"));
    HtmlViewer *body = nullptr;
    QTRY_VERIFY((body = markedViewer(answer)) != nullptr);
    // The missing article gets a mark too, so two citations give two marks.
    QTRY_COMPARE(body->citationMarks().size(), 2);
    QCOMPARE(body->citationMarks()[1].status, CitationStatus::noSuchArticle);
    shot(QStringLiteral("sample-both-marks"));
    while (_window->depth() > 1)
        _window->pop();
}

void TestCitationsE2E::notesCheckedAgainstTheLibrary() {
    // Article ۵ of the sample contracts law has one note, read from the article's own page.
    const QList<Citation> citations = recognizeCitations(
        QStringLiteral("تبصره ۱ ماده ۵ قانون نمونه قراردادها و تعهدات (متن آزمایشی) و تبصره ۲ "
                       "ماده ۵ همان قانون؛ تبصره ۱ ماده ۴ همان قانون"));
    // load() is awaited and brings what these citations need; resolve() then answers at once
    // without waiting.
    std::shared_ptr<CitationResolver> resolver = awaitTask(CitationResolver::load(citations, {}));
    QStringList statuses;
    for (const ResolvedCitation &citation : resolver->resolve(citations)) {
        // Each entry reads note/article:status. The Persian digits of the text come out as Latin
        // ones, so note ۱ of article ۵ gives "1/5:" and the status number.
        for (const ResolvedArticle &article : citation.articles)
            statuses.append(article.note.value_or(QString()) + u'/' + article.number + u':' +
                            QString::number(int(article.status)));
    }
    // The expected numbers are taken from the enum, so reordering its values does not break the
    // comparison.
    const QString verified = QString::number(int(CitationStatus::verified));
    const QString noNote = QString::number(int(CitationStatus::noSuchNote));
    // Article 5 has a single note, so note 1 is verified and note 2 is not; article 4 exists but
    // has no note 1.
    QCOMPARE(statuses,
             (QStringList{QStringLiteral("1/5:") + verified, QStringLiteral("2/5:") + noNote,
                          QStringLiteral("1/4:") + noNote}));
}

KELVORA_WIDGET_TEST_MAIN(TestCitationsE2E)
#include "tst_citations_e2e.moc"
