/*
 * Runs widget tests of the question detail screen against a scripted local server that plays the
 * law library. A test scripts its routes, pushes a screen with open(), waits until
 * citationsChecked() is true, and then compares the viewers' marks, the chips, the article panel
 * or sheet, or the clipboard with what those routes should give. The server, the stores and the
 * window are made anew by init and released by cleanup, which also puts back the process-wide
 * state: the law catalogue, the theme, the request deadline and the clipboard. Routes have to be
 * in place before open(), because the screen starts checking by itself, and many results come in
 * later event-loop turns, hence the retrying macros.
 */
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "features/remote/remote_app_config.h"
#include "screens/laws/law_library_detail_screen.h"
#include "screens/projects/citation_article_panel.h"
#include "screens/projects/question_detail_screen.h"
#include "services/auth_session_service.h"
#include "services/law_catalog.h"
#include "support/await_task.h"
#include "support/fake_clipboard.h"
#include "support/find_child.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/citation_chips_row.h"
#include "widgets/collapsible_answer_view.h"
#include "widgets/general/bottom_sheet.h"
#include "widgets/general/navigator.h"
#include "widgets/general/primary_button.h"
#include "widgets/html_viewer.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QtTest>
#include <memory>

using namespace kelvora;

// Citations in the answer and brief views: marked as links in the text after the answer is
// shown, counted in the chips above it, opened beside the answer or in a sheet, copied with
// their articles' text; the library failing leaves them not checked and the answer as it was.
class TestAnswerCitations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test knows initTestCase, init and cleanup by name: the first runs once, the other two
    // around each test function and around each row of a data-driven one. Under another name they
    // would run as ordinary tests.
    void initTestCase();
    void init();
    void cleanup();
    void marksAndChips();
    void tabEnterOpensBesideAndEscapeCloses();
    void narrowWindowOpensASheet();
    void chipScrollsToACitationInAClosedSection();
    void lawNamedInAnEarlierSection();
    void missingNoteIsMarkedNotFound();
    // A slot ending in _data fills the table for the test of the same name without the suffix,
    // which then runs once per row.
    void libraryFailureLeavesAnswerUnblocked_data();
    void libraryFailureLeavesAnswerUnblocked();
    void copyWithSources();
    void copyButtonsLeaveTheLastLineReadable_data();
    void copyButtonsLeaveTheLastLineReadable();
    void briefIsMarkedToo();
    void marksFollowTheTheme();
    void leavingAfterTheCheck();

private:
    // The returned screen belongs to the window's page stack: it stays valid until it is popped or
    // the window is reset, so callers must not delete it.
    QuestionDetailScreen *open(const QString &answer, int entryTypeId = 1,
                               const QString &questionText = QStringLiteral("سؤال"));
    void serveLibrary();
    // Gives null while no viewer has marks, so callers retry it until the marks have been applied.
    HtmlViewer *firstMarkedViewer(QuestionDetailScreen *screen) const;

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<Navigator> _window;
    // Created in init with this object as parent, but deleted and nulled in cleanup so that no
    // server outlives its own test.
    ScriptableServer *_server = nullptr;
};

namespace {

// Puts the data in verbatim, so it must already be valid JSON: "[]" becomes
// {"isSuccess":true,"data":[]}.
QByteArray envelope(const QByteArray &data) {
    return R"({"isSuccess":true,"data":)" + data + "}";
}

// The three outcomes against serveLibrary(), whose law 3 has articles 1 to 20: article ۲ exists,
// ۹۹۰ is past the end of the list, and the third names a law that is not in the library. Tests
// also search the shown text for these exact words, so answers must contain them unchanged.
const QString verifiedText = QStringLiteral("ماده ۲ قانون مدنی");
const QString missingArticle = QStringLiteral("ماده ۹۹۰ قانون مدنی");
const QString missingLaw = QStringLiteral("ماده ۴ قانون ساختگی");

// The sections are split at level-3 headings; the reasoning section opens first. The nesting
// around the first citation is left unclosed on purpose.
QString answerHtml() {
    // Section 0 holds one citation, of article ۷, and section 1 holds three. The tests' numbers
    // follow from that: four chips for the whole answer, three marks in the body of section 1.
    return QStringLiteral("<h3>خلاصه</h3><p>به ماده ۷ قانون مدنی نگاه کنید.</p>"
                          "<h3>تحلیل و استدلال</h3><p>نخست <b><i><span>") +
           verifiedText + QStringLiteral(" است که حکم را می‌گوید. سپس ") +
           missingArticle + QStringLiteral(" و ") + missingLaw + QStringLiteral(".</p>");
}

// The last line of text of `viewer` (its whole box, as wide as the page), in `to`'s coordinates.
QRect lastLineIn(HtmlViewer *viewer, QWidget *to) {
    // Works on the laid-out document, so the viewer must have finished its layout; the result is
    // empty if there is no text or no line yet.
    QTextBlock block = viewer->document()->lastBlock();
    // A document can end in blank blocks, whose line would say nothing about the visible end of
    // the answer. Walking back past the first block gives an invalid one, which ends the loop.
    while (block.isValid() && block.text().trimmed().isEmpty())
        block = block.previous();
    if (!block.isValid() || !block.layout() || block.layout()->lineCount() == 0)
        return {};
    // The line's rectangle is relative to its block, so it takes three steps to reach the target
    // widget: add the block's place in the document, subtract the scroll offsets, then map from
    // the viewport. A line at y 20 in a block at y 500, scrolled by 100, is at 420 in the
    // viewport.
    const QTextLine line = block.layout()->lineAt(block.layout()->lineCount() - 1);
    const QPointF origin =
        viewer->document()->documentLayout()->blockBoundingRect(block).topLeft() -
        QPointF(viewer->horizontalScrollBar()->value(), viewer->verticalScrollBar()->value());
    // Rounds outwards, so a fraction of a pixel at the edge of the line still counts as part of it
    // in the overlap checks.
    const QRect inViewport = line.rect().translated(origin).toAlignedRect();
    return QRect(viewer->viewport()->mapTo(to, inViewport.topLeft()), inViewport.size());
}

// The position must be that of an existing character: for 0 the cursor stands at 1 and reads
// character 0. A failed indexOf (-1) would quietly read the start of the text instead, so check
// the index first.
QTextCharFormat charFormatAt(HtmlViewer *viewer, int position) {
    QTextCursor cursor(viewer->document());
    cursor.setPosition(position + 1); // the format of the character before the cursor
    return cursor.charFormat();
}

} // namespace

// Gives the first test a known theme; later tests get the same one from cleanup.
void TestAnswerCitations::initTestCase() {
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

void TestAnswerCitations::init() {
    // The stores are set up before the user is saved below.
    _stores = std::make_unique<TempStores>();
    _server = new ScriptableServer(this);
    QVERIFY(_server->start());
    // The address is read only after the server has started. The /api added here is why the
    // scripted routes begin with /api as well.
    RemoteAppConfig::instance().baseUrl = _server->baseUrl() + "/api";
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    // Waits for the save to finish, so that a screen opened by the test does not start before the
    // signed-in user is stored.
    awaitTask(UserStorageService().saveUser(user));
    // The catalogue is one instance for the whole process. Laws kept from an earlier test would
    // spoil the count of requests in marksAndChips and hide the failing library in the failure
    // test.
    LawCatalog::instance().clear();
    _window = std::make_unique<Navigator>();
    _window->resize(1300, 800);
    // A plain page at the bottom of the stack, so that a test's screen can be popped with
    // something left beneath it.
    _window->push(new Page);
    _window->show();
    // Visibility, focus and geometry are checked later, and they mean little until the window is
    // really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestAnswerCitations::cleanup() {
    // The window goes first, taking its screens with it, while the server, the catalogue and the
    // stores they may be using still exist.
    _window.reset();
    // Undone here and not at the end of the test that sets it, because a failing QVERIFY returns
    // from the test at once and would leave the short deadline to the tests after it.
    ApiServiceBase::setDeadlineOverrideForTesting(std::nullopt);
    LawCatalog::instance().clear();
    delete _server;
    _server = nullptr;
    _stores.reset();
    // Takes out the fake that copyWithSources installs.
    Clipboard::setInstance(nullptr);
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData()); // a failed row's theme
}

// Scripts a small library: laws 3 and 4, the article list of law 3, and the full text of article
// 3002 alone. Other articles can be verified from the list, but a test that opens or copies one
// needs a route for it.
void TestAnswerCitations::serveLibrary() {
    _server->on(QStringLiteral("/api/LawLibrary/laws"), [](const RecordedRequest &) {
        return ScriptedResponse::json(
            200, envelope(R"([{"id":3,"title":"قانون مدنی"},{"id":4,"title":"قانون کار"}])"));
    });
    _server->on(QStringLiteral("/api/LawLibrary/laws/3/articles"), [](const RecordedRequest &) {
        // Builds articles 1 to 20 with ids 3001 to 3020; n = 2 adds
        // ,{"id":3002,"lawId":3,"number":"2"}. The numbers are in Latin digits while the answers
        // cite in Persian ones, so a verified citation also shows that the two forms are matched.
        QByteArray list = "[";
        for (int n = 1; n <= 20; ++n)
            list += QByteArray(n > 1 ? "," : "") + R"({"id":)" + QByteArray::number(3000 + n) +
                    R"(,"lawId":3,"number":")" + QByteArray::number(n) + R"("})";
        return ScriptedResponse::json(200, envelope(list + "]"));
    });
    // The article has a single note, numbered 1, which missingNoteIsMarkedNotFound relies on, and
    // a nextId, which the panel's next button needs to be enabled.
    _server->on(QStringLiteral("/api/LawLibrary/articles/3002"), [](const RecordedRequest &) {
        return ScriptedResponse::json(200, envelope(R"({"law":{"id":3,"title":"قانون مدنی"},
                "article":{"id":3002,"lawId":3,"number":"2","content":"متن کامل ماده دو"},
                "notes":[{"id":1,"number":"1","content":"تبصره ماده دو"}],
                "previousId":3001,"nextId":3003})"));
    });
}

// Returns as soon as the screen is pushed, with the citation check still to come; callers wait for
// citationsChecked() before they look at chips or marks.
QuestionDetailScreen *TestAnswerCitations::open(const QString &answer, int entryTypeId,
                                                const QString &questionText) {
    QuestionModel question;
    question.id = 5;
    question.caseId = 9;
    question.entryTypeId = entryTypeId;
    question.question = questionText;
    question.answer = answer;
    question.createdAt = QDateTime(QDate(2024, 3, 20), QTime(10, 0));
    auto *screen = new QuestionDetailScreen(question);
    _window->push(screen);
    return screen;
}

// Sees only viewers that have been built. A section that has not been opened has none, so for
// answerHtml() this finds the open reasoning section, whose first mark is article ۲.
HtmlViewer *TestAnswerCitations::firstMarkedViewer(QuestionDetailScreen *screen) const {
    for (HtmlViewer *viewer : screen->findChildren<HtmlViewer *>()) {
        if (!viewer->citationMarks().isEmpty())
            return viewer;
    }
    return nullptr;
}

void TestAnswerCitations::marksAndChips() {
    serveLibrary();
    auto *screen = open(answerHtml());
    // The answer is on screen at once; its marks come in a later turn.
    auto *view =
        screen->findChild<CollapsibleAnswerView *>(QStringLiteral("question-detail-answer"));
    QVERIFY(view);
    // No event loop has run since open(), so this catches the state before any mark: the body is
    // built and its text shown without waiting for the library.
    QVERIFY(view->sectionBody(1) && view->sectionBody(1)->citationMarks().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(screen->citationsChecked(), 5000);
    auto *chips = requireChild<CitationChipsRow>(screen, QStringLiteral("citation-chips"));
    // ۷ and ۲ verified (۷ in the closed summary section), ۹۹۰ and the invented law not.
    QCOMPARE(chips->summary(), QStringLiteral("۲ ماده مستند، ۲ مورد یافت نشد"));
    QCOMPARE(chips->chipCount(), 4);
    // Each chip names the article and the law as the library has it, or as far as an unknown
    // title goes.
    QCOMPARE(requireChild<QAbstractButton>(chips, QStringLiteral("citation-chip-0"))->text(),
             QStringLiteral("ماده ۷ قانون مدنی"));
    QCOMPARE(requireChild<QAbstractButton>(chips, QStringLiteral("citation-chip-3"))->text(),
             QStringLiteral("ماده ۴ قانون ساختگی"));

    HtmlViewer *body = view->sectionBody(1);
    QVERIFY(body);
    // Three and not four, because article ۷ is in the other section. Retried, since the marks may
    // reach the document a little after the check is done.
    QTRY_COMPARE(body->citationMarks().size(), 3);
    // Indexes into the raw text are document positions, so a match can be passed straight to
    // charFormatAt.
    const QString text = body->document()->toRawText();
    const ColorScheme &colors = CurrentTheme::get().colors;
    struct Expect {
        QString words;
        bool verified;
    };
    for (const Expect &expect :
         {Expect{verifiedText, true}, Expect{missingArticle, false}, Expect{missingLaw, false}}) {
        const int at = int(text.indexOf(expect.words));
        QVERIFY2(at >= 0, qPrintable(expect.words));
        // Looking at the first and the last character of the citation catches a link that starts
        // late or stops early.
        const QTextCharFormat first = charFormatAt(body, at);
        const QTextCharFormat last = charFormatAt(body, at + int(expect.words.size()) - 1);
        for (const QTextCharFormat &format : {first, last}) {
            QVERIFY2(format.isAnchor(), qPrintable(expect.words));
            // Verified citations have the primary colour and no underline; the others have the
            // error colour, an underline and a tooltip, so the difference does not rest on colour
            // alone.
            QCOMPARE(format.foreground().color(), expect.verified ? colors.primary : colors.error);
            QCOMPARE(format.fontUnderline(), !expect.verified);
            QCOMPARE(format.toolTip(),
                     expect.verified ? QString()
                                     : QStringLiteral("این ماده در کتابخانه قوانین پیدا نشد"));
        }
        // The words after the citation are not part of the link.
        const int after = at + int(expect.words.size()) + 1;
        // The index skips the character right after the citation, usually a space, and looks at
        // the next one. The invented law is followed only by a full stop, so its index falls past
        // the end and the bound leaves it out.
        if (after < text.size() - 1)
            QVERIFY2(!charFormatAt(body, after).isAnchor(), qPrintable(expect.words));
    }
    // The article lists were read for the one law found, once.
    int articleLists = 0;
    // Two laws are listed but only law 3 is cited, and by several citations, so one list request
    // is expected. The path of a single article ends in its id and is not counted.
    for (const RecordedRequest &request : _server->requests())
        articleLists += request.path.endsWith(QLatin1String("/articles")) ? 1 : 0;
    QCOMPARE(articleLists, 1);
}

void TestAnswerCitations::tabEnterOpensBesideAndEscapeCloses() {
    serveLibrary();
    auto *screen = open(answerHtml());
    QTRY_VERIFY_WITH_TIMEOUT(screen->citationsChecked(), 5000);
    HtmlViewer *body = nullptr;
    // The assignment inside the macro is repeated on each retry, so body holds the viewer from the
    // try that succeeded.
    QTRY_VERIFY((body = firstMarkedViewer(screen)) != nullptr);
    // Tab from the viewer reaches its first citation; Enter opens it beside the answer.
    body->setFocus();
    QTest::keyClick(body, Qt::Key_Tab);
    QVERIFY(body->textCursor().hasSelection());
    QCOMPARE(body->textCursor().selectedText(), verifiedText);
    QTest::keyClick(body, Qt::Key_Return);
    // Read without a retry: the panel has to exist as soon as Enter is handled, while its article
    // arrives later and is waited for below.
    CitationArticlePanel *panel = screen->sidePanel();
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    // The panel must end at or before the answer's left edge, so it takes room beside the text and
    // does not cover it. The viewer is nested deeper, hence the mapping to the screen.
    QVERIFY(panel->x() + panel->width() <= body->mapTo(screen, QPoint(0, 0)).x());
    QTRY_VERIFY(panel->findChild<QLabel *>(QStringLiteral("law-detail-content")));
    QCOMPARE(requireChild<QLabel>(panel, QStringLiteral("law-detail-content"))->text(),
             QStringLiteral("متن کامل ماده دو"));
    requireChild<QWidget>(panel, QStringLiteral("law-detail-note-0"));
    QVERIFY(requireChild<QAbstractButton>(panel, QStringLiteral("law-detail-next"))->isEnabled());
    // The answer stayed where it was: not reloaded, not left.
    QCOMPARE(_window->currentPage(), screen);
    // One load in total means that the marks were applied to the document already shown, which
    // keeps the reader's scroll position and selection.
    QCOMPARE(body->loadCount(), 1);
    // The next Tab goes on to the next citation; Escape closes the panel.
    QTest::keyClick(body, Qt::Key_Tab);
    QCOMPARE(body->textCursor().selectedText(), missingArticle);
    // Sent to the viewer and not to the panel: closing has to work while the keyboard is still in
    // the answer.
    QTest::keyClick(body, Qt::Key_Escape);
    QVERIFY(!panel->isVisible());
}

void TestAnswerCitations::narrowWindowOpensASheet() {
    serveLibrary();
    // Too narrow for an article beside the answer; set before the screen opens, so that it is laid
    // out at this width from the start.
    _window->resize(800, 800);
    auto *screen = open(answerHtml());
    QTRY_VERIFY_WITH_TIMEOUT(screen->citationsChecked(), 5000);
    HtmlViewer *body = nullptr;
    QTRY_VERIFY((body = firstMarkedViewer(screen)) != nullptr);
    const CitationMark mark = body->citationMarks().front();
    QCOMPARE(mark.status, CitationStatus::verified);
    // Emits the signal a click on the link would cause, which spares the test from finding the
    // link's pixels. The address is built from the mark's key by the same helper class.
    Q_EMIT body->anchorClicked(CitationMarks::linkOf(mark.key));
    QVERIFY(!screen->sidePanel());
    BottomSheet *sheet = nullptr;
    // Searched from the top-level window, because the sheet lies over the page and need not be a
    // child of the screen.
    QTRY_VERIFY((sheet = _window->window()->findChild<BottomSheet *>(
                     QStringLiteral("citation-sheet"))) != nullptr);
    QTRY_VERIFY(sheet->findChild<QLabel *>(QStringLiteral("law-detail-content")));
    QCOMPARE(requireChild<QLabel>(sheet, QStringLiteral("law-detail-content"))->text(),
             QStringLiteral("متن کامل ماده دو"));
    QTest::mouseClick(requireChild<QAbstractButton>(sheet, QStringLiteral("citation-panel-close")),
                      Qt::LeftButton);
    // Retried, since the sheet is not expected to be gone at the very moment of the click.
    QTRY_VERIFY(!_window->window()->findChild<BottomSheet *>(QStringLiteral("citation-sheet")));
}

void TestAnswerCitations::chipScrollsToACitationInAClosedSection() {
    serveLibrary();
    // A low window, so that the citation is unlikely to be in view already when its chip is
    // clicked.
    _window->resize(1300, 400);
    QString answer = answerHtml();
    // A long closing section pushes the summary's citation far from the last one.
    answer.replace(QStringLiteral("<h3>خلاصه</h3>"), QStringLiteral("<h3>جمع‌بندی</h3>"));
    auto *screen = open(answer);
    QTRY_VERIFY_WITH_TIMEOUT(screen->citationsChecked(), 5000);
    auto *view =
        screen->findChild<CollapsibleAnswerView *>(QStringLiteral("question-detail-answer"));
    QVERIFY(!view->isExpanded(0));
    auto *chips = requireChild<CitationChipsRow>(screen, QStringLiteral("citation-chips"));
    // The key of a verified article is built on its library id: article 7 has id 3007, hence
    // a3007.
    QCOMPARE(chips->keys().front(), QStringLiteral("a3007")); // in the answer's order
    QTest::mouseClick(requireChild<QAbstractButton>(chips, QStringLiteral("citation-chip-0")),
                      Qt::LeftButton);
    // The section must be open right after the click; focus and selection in its body may follow a
    // little later, so focus is waited for.
    QVERIFY(view->isExpanded(0));
    HtmlViewer *body = view->sectionBody(0);
    QTRY_VERIFY(body->hasFocus());
    QCOMPARE(body->textCursor().selectedText(), QStringLiteral("ماده ۷ قانون مدنی"));
}

void TestAnswerCitations::lawNamedInAnEarlierSection() {
    // The law is named in the closed summary only; the open reasoning section and the closed
    // last one cite "همان قانون". Each is counted and marked in its own section, the last one
    // too when it opens after the check (from its chip).
    serveLibrary();
    // The words mean "the same law", so these citations can be resolved only by carrying the law
    // over from the summary, across the section border.
    const QString same = QStringLiteral("ماده ۲ همان قانون");
    const QString sameMissing = QStringLiteral("ماده ۹۹۰ همان قانون");
    auto *screen =
        open(QStringLiteral("<h3>خلاصه</h3><p>پایه، ماده ۷ قانون مدنی است.</p>"
                            "<h3>تحلیل و استدلال</h3><p>نیز ") +
             same +
             QStringLiteral(" حکم را می‌گوید.</p><h3>نتیجه</h3><ul><li>اما ") +
             sameMissing + QStringLiteral(" در کتابخانه نیست.</li></ul>"));
    auto *view =
        screen->findChild<CollapsibleAnswerView *>(QStringLiteral("question-detail-answer"));
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(screen->citationsChecked(), 5000);
    auto *chips = requireChild<CitationChipsRow>(screen, QStringLiteral("citation-chips"));
    // Articles ۷ and ۲ are found and ۹۹۰ is not, which gives two and one, though two of the three
    // sections are closed.
    QCOMPARE(chips->summary(), QStringLiteral("۲ ماده مستند، ۱ مورد یافت نشد"));
    QCOMPARE(chips->chipCount(), 3);
    // A closed section has no body at all until it is opened, so its citation was counted from the
    // answer's text and not from a viewer.
    QVERIFY(!view->isExpanded(2) && !view->sectionBody(2));
    const ColorScheme &colors = CurrentTheme::get().colors;
    // The check macros return only from this lambda when they fail, not from the test. Callers
    // therefore ask currentTestFailed() before going on, or they would read front() of a list that
    // may be empty.
    auto expectMark = [&](HtmlViewer *body, const QString &words, bool verified) {
        QTRY_COMPARE(body->citationMarks().size(), 1);
        const CitationMark mark = body->citationMarks().front();
        QCOMPARE(mark.status, verified ? CitationStatus::verified : CitationStatus::noSuchArticle);
        const QString text = body->document()->toRawText();
        // The mark's start and length must cut exactly the cited words out of the document, "same
        // law" included.
        QCOMPARE(text.mid(mark.start, mark.length), words);
        const QTextCharFormat format = charFormatAt(body, mark.start);
        QVERIFY(format.isAnchor());
        QCOMPARE(format.foreground().color(), verified ? colors.primary : colors.error);
        QCOMPARE(format.fontUnderline(), !verified);
    };
    expectMark(view->sectionBody(1), same, true);
    if (QTest::currentTestFailed())
        return;
    // Article 2 of law 3, which shows that "the same law" led to the civil code named in the
    // summary.
    QCOMPARE(view->sectionBody(1)->citationMarks().front().articleId, 3002);
    // The last section opens from its chip, after the check: marked as it is built.
    QCOMPARE(chips->keys().at(2), QStringLiteral("n3#990"));
    // An article the library lacks has no id, so its key is made of the law's id and the number:
    // n3#990. The click both opens the section and leads to the citation.
    QTest::mouseClick(requireChild<QAbstractButton>(chips, QStringLiteral("citation-chip-2")),
                      Qt::LeftButton);
    QVERIFY(view->isExpanded(2));
    expectMark(view->sectionBody(2), sameMissing, false);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(view->sectionBody(2)->hasFocus());
    QCOMPARE(view->sectionBody(2)->textCursor().selectedText(), sameMissing);
    // The summary, opened by hand, keeps its own.
    view->setExpanded(0, true);
    expectMark(view->sectionBody(0), QStringLiteral("ماده ۷ قانون مدنی"), true);
}

void TestAnswerCitations::missingNoteIsMarkedNotFound() {
    // Article ۲ has one note: its note ۱ is verified, its note ۳ is marked as not found, with
    // a tooltip that names it, and counted so in the chips.
    serveLibrary();
    const QString missingNote = QStringLiteral("تبصره ۳ ماده ۲ قانون مدنی");
    auto *screen = open(QStringLiteral("<p>بنا بر تبصره ۱ ماده ۲ قانون مدنی و ") + missingNote +
                        QStringLiteral(".</p>"));
    QTRY_VERIFY_WITH_TIMEOUT(screen->citationsChecked(), 5000);
    auto *chips = requireChild<CitationChipsRow>(screen, QStringLiteral("citation-chips"));
    // Both citations are of article ۲, yet they count separately, one found and one not, because
    // the note is part of what is cited.
    QCOMPARE(chips->summary(), QStringLiteral("۱ ماده مستند، ۱ مورد یافت نشد"));
    auto *chip = requireChild<QAbstractButton>(chips, QStringLiteral("citation-chip-1"));
    QCOMPARE(chip->text(), missingNote);
    const QString tip = QStringLiteral("این تبصره (تبصره ۳ ماده ۲) در کتابخانه قوانین پیدا نشد");
    QCOMPARE(chip->toolTip(), tip);
    HtmlViewer *body = nullptr;
    QTRY_VERIFY((body = firstMarkedViewer(screen)) != nullptr);
    QCOMPARE(body->citationMarks().size(), 2);
    const CitationMark mark = body->citationMarks().at(1);
    // The article list knows nothing of notes, so this status needs the article itself: 3002
    // exists, but its only note is number 1. A missing article would give noSuchArticle instead.
    QCOMPARE(mark.status, CitationStatus::noSuchNote);
    // The mark covers the whole phrase from the note's number to the law's name, not just the
    // article.
    QCOMPARE(body->document()->toRawText().mid(mark.start, mark.length), missingNote);
    const QTextCharFormat format = charFormatAt(body, mark.start);
    QCOMPARE(format.foreground().color(), CurrentTheme::get().colors.error);
    QVERIFY(format.fontUnderline());
    QCOMPARE(format.toolTip(), tip);
    QCOMPARE(body->citationMarks().at(0).status, CitationStatus::verified);
}

void TestAnswerCitations::libraryFailureLeavesAnswerUnblocked_data() {
    // The library can fail in two ways, by answering with an error or by not answering in time,
    // and the screen must end up the same after both.
    QTest::addColumn<bool>("timeOut");
    QTest::newRow("error") << false;
    QTest::newRow("time-out") << true;
}

void TestAnswerCitations::libraryFailureLeavesAnswerUnblocked() {
    QFETCH(bool, timeOut);
    // Far shorter than the 3000 ms delay below, so the time-out row gives up on the client's side,
    // and well inside the 5000 ms the test waits for the check to end.
    ApiServiceBase::setDeadlineOverrideForTesting(std::chrono::milliseconds(300));
    _server->on(QStringLiteral("/api/LawLibrary/laws"), [timeOut](const RecordedRequest &) {
        ScriptedResponse r = ScriptedResponse::json(500, R"({"isSuccess":false})");
        if (timeOut)
            r.delayMs = 3000;
        return r;
    });
    auto *screen = open(answerHtml());
    auto *view =
        screen->findChild<CollapsibleAnswerView *>(QStringLiteral("question-detail-answer"));
    QVERIFY(view); // shown before the library answers
    QTRY_VERIFY_WITH_TIMEOUT(screen->citationsChecked(), 5000);
    // All four citations are counted as not checked, the one in the closed section too, and none
    // as missing: a failing library proves nothing about an article.
    QCOMPARE(requireChild<CitationChipsRow>(screen, QStringLiteral("citation-chips"))->summary(),
             QStringLiteral("۴ مورد بررسی نشد"));
    HtmlViewer *body = view->sectionBody(1);
    // The marks are still placed, with a status of their own, so the citations are recognised in
    // the text even without the library.
    QTRY_COMPARE(body->citationMarks().size(), 3);
    QCOMPARE(body->citationMarks().front().status, CitationStatus::notChecked);
    // With no verified article there is no text to add, so the second copy button stays hidden
    // while the plain one keeps working.
    QVERIFY(!requireChild<PrimaryButton>(screen, QStringLiteral("question-detail-copy-sources"))
                 ->isVisible());
    QVERIFY(
        requireChild<PrimaryButton>(screen, QStringLiteral("question-detail-copy"))->isEnabled());
}

void TestAnswerCitations::copyWithSources() {
    serveLibrary();
    // Installed before the screen opens, so that both copies are recorded here and the system
    // clipboard is left alone.
    auto clipboard = FakeClipboard::install();
    auto *screen = open(QStringLiteral("<p>بنا بر ") + verifiedText +
                        QStringLiteral(" و ماده ۹۰۰ قانون مدنی.</p>"));
    QTRY_VERIFY_WITH_TIMEOUT(screen->citationsChecked(), 5000);
    auto *copySources =
        requireChild<PrimaryButton>(screen, QStringLiteral("question-detail-copy-sources"));
    // One verified article is enough for the button to show, though article ۹۰۰ is not in the
    // library.
    QVERIFY(copySources->isVisible());
    // The plain copy is as before: the answer alone.
    QTest::mouseClick(requireChild<PrimaryButton>(screen, QStringLiteral("question-detail-copy")),
                      Qt::LeftButton);
    QCOMPARE(clipboard->texts.size(), 1);
    QCOMPARE(clipboard->texts.back(),
             QStringLiteral("بنا بر ماده ۲ قانون مدنی و ماده ۹۰۰ قانون مدنی."));
    QTest::mouseClick(copySources, Qt::LeftButton);
    // The plain copy is checked at once, but this one is waited for, because the article's text
    // has to be fetched first.
    QTRY_COMPARE(clipboard->texts.size(), 2);
    // After the answer come a heading, the law's title, the article's number and text, then its
    // note's number and text, with the digits as the library sends them. Article ۹۰۰ adds nothing,
    // as it has no text.
    QCOMPARE(clipboard->texts.back(),
             QStringLiteral("بنا بر ماده ۲ قانون مدنی و ماده ۹۰۰ قانون مدنی.\n\n"
                            "متن مواد مستند:\n\n"
                            "قانون مدنی\n\nماده 2\n\nمتن کامل ماده دو\n\n1\nتبصره ماده دو"));
}

void TestAnswerCitations::copyButtonsLeaveTheLastLineReadable_data() {
    // Rows with the article open start at a width of 1200. At 800 the article opens in a sheet, as
    // narrowWindowOpensASheet shows, so there would be no side panel to measure in the narrow
    // rows.
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("brief");
    QTest::newRow("1280, article beside") << 1280 << true << false << false;
    QTest::newRow("1280, article beside, dark") << 1280 << true << true << false;
    QTest::newRow("1280, brief, article beside") << 1280 << true << false << true;
    QTest::newRow("1280, no article") << 1280 << false << false << false;
    QTest::newRow("1200, article beside") << 1200 << true << false << false;
    QTest::newRow("1600, article beside, dark") << 1600 << true << true << false;
    QTest::newRow("1920, no article, dark") << 1920 << false << true << true;
    QTest::newRow("800") << 800 << false << false << false;
    QTest::newRow("480, dark") << 480 << false << true << false;
}

void TestAnswerCitations::copyButtonsLeaveTheLastLineReadable() {
    // Scrolled to the end, the answer's last line is above the floating copy buttons, whatever
    // the width and with the cited article open beside it or not.
    QFETCH(int, width);
    QFETCH(bool, panel);
    QFETCH(bool, dark);
    QFETCH(bool, brief);
    serveLibrary();
    // A long article with notes: its page in the panel is taller than the panel.
    _server->on(QStringLiteral("/api/LawLibrary/articles/3002"), [](const RecordedRequest &) {
        const QByteArray text =
            QStringLiteral(
                "خریدار باید پس از آگاهی از عیب، بی‌درنگ فسخ یا "
                "مطالبه ارش را به فروشنده اعلام کند. ")
                .repeated(6)
                .toUtf8();
        // Four notes, each as long as the article itself, make five long texts in a panel that is
        // under 700 pixels high.
        QByteArray notes;
        for (int n = 1; n <= 4; ++n)
            notes += QByteArray(n > 1 ? "," : "") + R"({"id":)" + QByteArray::number(n) +
                     R"(,"number":")" + QByteArray::number(n) + R"(","content":")" + text + "\"}";
        const QByteArray data = R"({"law":{"id":3,"title":"قانون مدنی"},"article":{"id":3002,)"
                                R"("lawId":3,"number":"2","content":")" +
                                text + R"("},"notes":[)" + notes +
                                R"(],"previousId":3001,"nextId":3003})";
        return ScriptedResponse::json(200, envelope(data));
    });
    const Theme before = CurrentTheme::get();
    CurrentTheme::instance().set(dark ? ThemeConfigs::getDarkThemeData()
                                      : ThemeConfigs::getLightThemeData());
    // Theme and width are set before the screen is opened, so it is built under the conditions of
    // the row.
    _window->resize(width, 700);
    QString answer = QStringLiteral("<p>بنا بر ") + verifiedText + QStringLiteral(".</p>");
    // With the first and the last paragraph this makes sixteen. The only citation is in the first,
    // so opening it and scrolling to the end are independent of each other.
    for (int i = 0; i < 14; ++i)
        answer +=
            QStringLiteral(
                "<p>بند %1: خواهان می‌تواند با ارائه مدارک، دعوای خود را در "
                "دادگاه صالح طرح کند و دادگاه پس از رسیدگی رأی می‌دهد.</p>")
                .arg(i + 1);
    answer += QStringLiteral("<p>این سطر آخر پاسخ است و باید خوانا بماند تا پایان سطر</p>");
    // A question of several lines: the page is taller than its parts are at any one width.
    const QString asked =
        QStringLiteral(
            "خودرویی که خریده‌ام عیب پنهان شاسی دارد و فروشنده "
            "می‌گوید از آن خبر نداشته است؛ ")
            .repeated(10);
    auto *screen = open(answer, brief ? QuestionDetailScreen::briefEntryTypeId : 1, asked);
    QTRY_VERIFY_WITH_TIMEOUT(screen->citationsChecked(), 5000);
    // Works for both kinds of screen, since a brief shows its text in one viewer and an answer in
    // one per section.
    HtmlViewer *viewer = nullptr;
    QTRY_VERIFY((viewer = firstMarkedViewer(screen)) != nullptr);
    if (panel) {
        Q_EMIT viewer->anchorClicked(CitationMarks::linkOf(viewer->citationMarks().front().key));
        QVERIFY(screen->sidePanel() && screen->sidePanel()->isVisible());
        QLabel *content = nullptr;
        QTRY_VERIFY((content = screen->sidePanel()->findChild<QLabel *>(
                         QStringLiteral("law-detail-content"))) != nullptr);
        // The article's text, wrapped in the narrow panel, is shown whole, not squeezed.
        QTRY_VERIFY(content->width() > 0 &&
                    content->height() >= content->heightForWidth(content->width()));
    }
    auto *copy = requireChild<PrimaryButton>(screen, QStringLiteral("question-detail-copy"));
    auto *copySources =
        requireChild<PrimaryButton>(screen, QStringLiteral("question-detail-copy-sources"));
    QVERIFY(copy->isVisible() && copySources->isVisible());
    auto *scroll = requireChild<QScrollArea>(screen, QStringLiteral("question-detail-scroll"));
    // The scroll range follows the height of the text, so scrolling before the layout is done
    // would stop at an outdated maximum.
    QTRY_VERIFY(!viewer->isLayingOut());
    QTest::qWait(50); // layouts settle at the new width
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0); // the answer is longer than the window
    // Lets the scroll and any layout it causes take effect before positions are measured.
    QCoreApplication::processEvents();
    const QRect line = lastLineIn(viewer, screen);
    // An empty rectangle intersects nothing, so without this guard the check against the buttons
    // would mean nothing.
    QVERIFY(!line.isEmpty());
    // Inside its viewer, which is as tall as its text.
    QVERIFY(QRect(viewer->viewport()->mapTo(screen, QPoint(0, 0)), viewer->viewport()->size())
                .contains(line));
    const QRect shown(scroll->viewport()->mapTo(screen, QPoint(0, 0)), scroll->viewport()->size());
    QVERIFY2(shown.contains(line), qPrintable(QStringLiteral("line %1,%2 %3x%4 outside the view")
                                                  .arg(line.x())
                                                  .arg(line.y())
                                                  .arg(line.width())
                                                  .arg(line.height())));
    // geometry() is relative to a widget's parent, while the line is in the screen's coordinates.
    // The comparison holds as long as the buttons are direct children of the screen.
    for (QWidget *button : {static_cast<QWidget *>(copy), static_cast<QWidget *>(copySources)})
        QVERIFY2(!button->geometry().intersects(line),
                 qPrintable(button->objectName() + QStringLiteral(" covers the last line")));
    // Nor over the article beside the answer.
    if (panel) {
        const QRect side = screen->sidePanel()->geometry();
        QVERIFY(!side.intersects(copy->geometry()) && !side.intersects(copySources->geometry()));
    }
    CurrentTheme::instance().set(before);
}

void TestAnswerCitations::briefIsMarkedToo() {
    serveLibrary();
    auto *screen =
        open(QStringLiteral("<h3>خواسته</h3><p>به استناد ") + verifiedText + QStringLiteral("</p>"),
             QuestionDetailScreen::briefEntryTypeId);
    // The same object name as in the other tests but another type: a brief is shown in one
    // HtmlViewer, not in collapsible sections, even with a heading in it.
    auto *viewer = screen->findChild<HtmlViewer *>(QStringLiteral("question-detail-answer"));
    QVERIFY(viewer);
    QTRY_VERIFY_WITH_TIMEOUT(screen->citationsChecked(), 5000);
    // The citation is the last text of the paragraph with nothing after it, so this also covers a
    // mark that ends where the document does.
    QTRY_COMPARE(viewer->citationMarks().size(), 1);
    QCOMPARE(viewer->citationMarks().front().articleId, 3002);
    // With nothing missing, the summary has only its first part and no mention of a count of zero.
    QCOMPARE(requireChild<CitationChipsRow>(screen, QStringLiteral("citation-chips"))->summary(),
             QStringLiteral("۱ ماده مستند"));
}

void TestAnswerCitations::marksFollowTheTheme() {
    // A switch of theme reloads the page: the marks come back in the new theme's colours.
    // With KELVORA_SCREENSHOTS set, both themes are saved wide (article beside) and narrow
    // (article in a sheet) for a person to look at.
    serveLibrary();
    // Empty when the variable is not set: no picture is saved then, but the checks below still
    // run.
    const QString dir = qEnvironmentVariable("KELVORA_SCREENSHOTS");
    const Theme before = CurrentTheme::get();
    for (const bool dark : {false, true}) {
        CurrentTheme::instance().set(dark ? ThemeConfigs::getDarkThemeData()
                                          : ThemeConfigs::getLightThemeData());
        // Two themes at two widths make four passes; 1300 puts the article beside the answer and
        // 700 puts it in a sheet.
        for (const int width : {1300, 700}) {
            _window->resize(width, 800);
            auto *screen = open(answerHtml());
            QTRY_VERIFY_WITH_TIMEOUT(screen->citationsChecked(), 5000);
            HtmlViewer *body = nullptr;
            QTRY_VERIFY((body = firstMarkedViewer(screen)) != nullptr);
            Q_EMIT body->anchorClicked(CitationMarks::linkOf(body->citationMarks().front().key));
            QTest::qWait(400); // the article loads, the sheet slides in
            if (!dir.isEmpty())
                _window->window()->grab().save(
                    QStringLiteral("%1/citations-%2-%3.png")
                        .arg(dir, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                        .arg(width));
            if (width >= CitationArticlePanel::sideBySideWidth) {
                // The other theme, while shown: the page reloads and is marked again.
                const Theme other =
                    dark ? ThemeConfigs::getLightThemeData() : ThemeConfigs::getDarkThemeData();
                CurrentTheme::instance().set(other);
                // The reload keeps the text, so the position found here stays right while the
                // marks are still on their way.
                const int at = int(body->document()->toRawText().indexOf(verifiedText));
                QVERIFY(
                    body->lastLoadedPage().contains(HtmlViewer::toCssColor(other.colors.surface)) ||
                    body->lastLoadedPage().contains(
                        HtmlViewer::toCssColor(other.colors.onSurface)));
                // The page is reloaded during the switch and checked above without waiting, but
                // the new document starts without links; the marks are put on again in a later
                // turn.
                QTRY_VERIFY(charFormatAt(body, at).isAnchor());
                QCOMPARE(charFormatAt(body, at).foreground().color(), other.colors.primary);
                // Back to the theme of this pass, since the narrow width that follows runs under
                // it too.
                CurrentTheme::instance().set(dark ? ThemeConfigs::getDarkThemeData()
                                                  : ThemeConfigs::getLightThemeData());
            }
            while (_window->depth() > 1)
                _window->pop();
            // A sheet still closing would lie over the next pass and could be in its picture, so
            // the pass ends only when it is gone.
            QTRY_VERIFY(!_window->window()->findChild<BottomSheet *>());
        }
    }
    CurrentTheme::instance().set(before);
}

void TestAnswerCitations::leavingAfterTheCheck() {
    // Leaving the answer once its citations were checked (the page deleted later, from the
    // event loop): the screen goes cleanly. The check's guard was once released twice here
    // (a temporary of the awaiting expression), which corrupted the heap.
    serveLibrary();
    // A QPointer turns null when the object is destroyed, which lets the test see the deletion
    // without touching a dead screen.
    QPointer<QuestionDetailScreen> screen = open(answerHtml());
    QTRY_VERIFY_WITH_TIMEOUT(screen->citationsChecked(), 5000);
    QVERIFY(screen->citationsChecked());
    // Popping does not delete the page at once, so the next line keeps the event loop running
    // until it is gone.
    _window->pop();
    QTRY_VERIFY(screen.isNull());
    // A second screen goes through the same allocations and the same check, so damage left behind
    // by the first has a chance to show.
    auto *next = open(answerHtml());
    QTRY_VERIFY_WITH_TIMEOUT(next->citationsChecked(), 5000);
    _window->pop();
    // Gives the second screen time to be deleted inside this test, so that a crash there is
    // reported here and not in cleanup.
    QTest::qWait(100);
}

// Stands for the test program's entry point. The .moc file included after it is needed because a
// class with Q_OBJECT is defined in this .cpp: its generated code must be compiled together with
// the definition.
KELVORA_WIDGET_TEST_MAIN(TestAnswerCitations)
#include "tst_answer_citations.moc"
