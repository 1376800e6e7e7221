// Exporting a brief the reference server wrote: from the brief's own page right after it was
// requested, and from its row on the case timeline, which fetches the stored brief first.
#include "screens/projects/create_question_screen.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/question_detail_screen.h"
#include "screens/projects/widgets/timeline_item_card.h"
#include "services/api/case_api_service.h"
#include "support/await_task.h"
#include "support/e2e_session.h"
#include "support/fake_file_picker.h"
#include "support/program_look.h"
#include "support/zip_entry.h"
#include "utils/html_text_utils.h"
#include "widgets/document_export_bar.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"
#include "widgets/general/primary_button.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace kelvora;

namespace {

const QString phone = QStringLiteral("09121110007");
// The slash is deliberate test data: it cannot stand in a file name, and the first test checks
// that the suggested name drops it.
const QString caseTitle = QStringLiteral("دعوای تخلیهٔ ملک / استیجاری");
// clang-format off
const QString request = QStringLiteral(
    "لایحه‌ای در دفاع از موکل بنویسید که مستأجر آپارتمان است و موجر بدون اخطار "
    "قبلی و پیش از پایان مدت قرارداد اجاره، تخلیه ملک را خواسته و ودیعه را پس "
    "نمی‌دهد.");
// clang-format on

} // namespace

// The second test depends on the first, which has the brief written and leaves the case's page on
// top of the stack. Run alone, timelineRowExportsTheStoredBrief finds no case page to work with.
class TestExportE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void briefExportsFromItsPage();
    void timelineRowExportsTheStoredBrief();

private:
    E2ESession _session;
    std::unique_ptr<Navigator> _window;
    std::shared_ptr<FakeFilePicker> _picker;
    // Receives the exported files and deletes them when the test object is destroyed.
    QTemporaryDir _folder;
    CaseApiService _cases;
    ProjectModel _project;
    QString _briefText; // the brief as the server wrote it, as plain text
};

void TestExportE2E::initTestCase() {
    if (DevServerProcess::binaryPath().isEmpty())
        QSKIP("the reference server was not built");
    const QString error = _session.start(phone);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const CreateCaseResult created = awaitTask(_cases.createProjectV2(caseTitle, QString()));
    QVERIFY(created.id > 0);
    _project.id = created.id;
    _project.title = caseTitle;
    // Takes the place of the real file dialog before any page opens, so that an export gets its
    // path from the test and does not wait for a person.
    _picker = FakeFilePicker::install();
    _window = std::make_unique<Navigator>();
    _window->resize(1100, 800);
    _window->push(new Page);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestExportE2E::cleanupTestCase() {
    _session.finish(_window);
    // The picker instance is global, so the fake is taken out again once the window is finished
    // with.
    FilePicker::setInstance(nullptr);
}

void TestExportE2E::briefExportsFromItsPage() {
    auto *detail = new ProjectDetailTimelineScreen(_project);
    _window->push(detail);
    QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading(), 10000);
    requireChild<QAbstractButton>(detail, QStringLiteral("case-action-brief"))->click();
    CreateQuestionScreen *form = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (form = qobject_cast<CreateQuestionScreen *>(_window->currentPage())) != nullptr, 5000);
    requireChild<QPlainTextEdit>(form, QStringLiteral("create-question-input"))
        ->setPlainText(request);
    requireChild<PrimaryButton>(form, QStringLiteral("create-question-send"))->click();
    QuestionDetailScreen *brief = nullptr;
    // The long limit covers the server writing the brief; its page appears only after the request
    // is sent.
    QTRY_VERIFY_WITH_TIMEOUT(
        (brief = qobject_cast<QuestionDetailScreen *>(_window->currentPage())) != nullptr, 30000);
    QVERIFY(brief->isBrief());
    QCOMPARE(brief->caseTitle(), caseTitle);
    // Kept as plain text, because the document's text is compared with it line by line further
    // down.
    _briefText = HtmlTextUtils::plainTextFromHtml(brief->answer().value_or(QString()));
    QVERIFY(!_briefText.isEmpty());

    const QString path = _folder.filePath(QStringLiteral("brief.docx"));
    // The path is queued before the click: the fake answers the save request from this list.
    _picker->saveAnswers.append(path);
    requireChild<QToolButton>(brief, QStringLiteral("export-word"))->click();
    auto *bar = requireChild<DocumentExportBar>(brief, QStringLiteral("document-export-bar"));
    // The export runs on after the click, and the file is read only when the bar is no longer
    // busy.
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isBusy(), 20000);
    // The case title's separator does not reach the suggested name.
    QVERIFY(_picker->saveRequests.last().suggestedName.startsWith(
        QStringLiteral("دعوای تخلیهٔ ملک استیجاری - لایحه - ")));
    // A docx file is a zip archive whose main text sits in word/document.xml.
    const QString xml =
        QString::fromUtf8(ZipEntry::fromFile(path, QStringLiteral("word/document.xml")));
    // The bidi element in the section properties makes the section run from right to left.
    QVERIFY(xml.contains(QStringLiteral("<w:bidi/></w:sectPr>")));
    // Every line of the server's brief is in the file's text.
    QString text = xml;
    // Paragraph ends become line breaks before the tags are removed; otherwise the last word of
    // one paragraph would join the first of the next.
    text.replace(QStringLiteral("</w:p>"), QStringLiteral("\n"));
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    text.remove(tags);
    // The ampersand is decoded last. Done first, "&amp;lt;" would become "&lt;" and then "<",
    // although the text it stands for is "&lt;".
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // Runs of white space shrink to one space here and in each line below, so differences in
    // spacing or line breaks do not count.
    text = text.simplified();
    for (const QString &line : _briefText.split(u'\n', Qt::SkipEmptyParts))
        QVERIFY2(text.contains(line.simplified()), qPrintable(line));
    // Pops down to the base page and the case's page, the state the next test starts from.
    while (_window->depth() > 2)
        _window->pop();
    QTRY_COMPARE(_window->depth(), 2);
}

void TestExportE2E::timelineRowExportsTheStoredBrief() {
    auto *detail = qobject_cast<ProjectDetailTimelineScreen *>(_window->currentPage());
    QVERIFY(detail);
    QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading(), 10000);
    // A copy of the last brief on the timeline, so changing it leaves the screen's own rows as
    // they are.
    std::optional<TimelineItem> row;
    for (const TimelineItem &item : detail->timeline())
        if (item.question && item.question->entryTypeId == QuestionDetailScreen::briefEntryTypeId)
            row = item;
    QVERIFY(row);
    // With the text removed below, this id is what is left to find the stored answer by.
    QVERIFY(row->question->aiAnswerId);
    // The row as the timeline keeps it may carry the text; without it the stored one is read.
    row->question->answer.reset();

    const QString path = _folder.filePath(QStringLiteral("from-timeline.pdf"));
    _picker->saveAnswers.append(path);
    // Set up before the menu opens, because the awaited call below does not finish until an entry
    // is chosen. While it waits the timer fires, finds the open popup and triggers the PDF entry
    // by its object name.
    QTimer::singleShot(100, this, [] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            for (QAction *action : menu->actions())
                if (action->objectName() == QStringLiteral("timeline-entry-export-pdf"))
                    action->trigger();
    });
    awaitTask(TimelineItemCard::showEntryMenu(detail, *row, _window->mapToGlobal(QPoint(80, 80))));
    // Opened without polling: the awaited task is expected to end only after the file is written.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A PDF file begins with these characters, so an empty file or one in another format fails
    // here.
    QVERIFY(file.readAll().startsWith("%PDF"));
    QVERIFY(_picker->saveRequests.last().suggestedName.endsWith(QStringLiteral(".pdf")));
    QVERIFY(_picker->saveRequests.last().suggestedName.startsWith(QStringLiteral("دعوای تخلیهٔ")));
}

KELVORA_WIDGET_TEST_MAIN(TestExportE2E)
#include "tst_export_e2e.moc"
