/*
 * Drives the case screen's widgets through Qt Test: each test builds a widget from a small project
 * or option, finds its parts by object name, then checks texts, geometry, colours, rendered pixels
 * or what a click reports. Functions ending in `_data` supply rows to the test of the same base
 * name, which reads them with QFETCH. The light theme set in `initTestCase` is shared by the
 * tests, and the copy tests also swap in a global clipboard and put it back. Layout tests first
 * wait for the window to be exposed, since sizes and wrapped lines mean little before that.
 */
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "detail_fixture.h"
#include "screens/projects/widgets/case_actions_menu.h"
#include "screens/projects/widgets/case_actions_sheet.h"
#include "screens/projects/widgets/case_activity_switcher.h"
#include "screens/projects/widgets/case_overview_header.h"
#include "screens/projects/widgets/case_suggested_action.h"
#include "support/fake_clipboard.h"
#include "support/program_look.h"
#include "utils/case_timeline.h"
#include "utils/jalali_date_utils.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/bottom_sheet.h"
#include "widgets/general/eliding_label.h"
#include "widgets/general/navigator.h"
#include "widgets/general/toast_host.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelvora;

namespace {

// The title carries two spaces on each side on purpose: the copy test expects it without them.
// Nothing else is filled in, so the header counts as having no information until a test adds a
// field.
ProjectModel titledCase() {
    ProjectModel project;
    project.id = 7;
    project.title = QStringLiteral("  اجاره  ");
    return project;
}

// Collects option keys in the order of the object tree, not by position on screen, so comparisons
// with it depend on the order in which the buttons were added. The prefix has 12 characters, so
// `mid(12)` turns "case-action-note" into "note".
QStringList rowKeys(const QWidget *root) {
    QStringList keys;
    for (auto *button : root->findChildren<QAbstractButton *>())
        if (button->objectName().startsWith(QStringLiteral("case-action-")))
            keys << button->objectName().mid(12);
    return keys;
}

// Shows `project`'s header filling a right-to-left window of the given width.
CaseOverviewHeader *showHeader(QWidget &window, const ProjectModel &project, int width) {
    window.setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    // The window owns the header, so the returned pointer is valid only as long as the caller's
    // window lives.
    auto *header = new CaseOverviewHeader(project, {}, &window);
    column->addWidget(header);
    // The stretch takes the spare height, leaving the header near its preferred height instead of
    // growing towards 600.
    column->addStretch(1);
    // This is a request: a layout with a larger minimum width would push the window wider. That is
    // why callers compare the window's width with the one they asked for.
    window.resize(width, 600);
    window.show();
    return header;
}

// One word without a break, `times` as wide as `width` in `font`.
QString unbrokenWord(const QFont &font, int width, qreal times) {
    QString word;
    // The whole string is measured on each round because Arabic letters change shape with their
    // neighbours, so adding up single widths could be off. The result is at least the asked width:
    // 320 at 1.5 times gives 480 or slightly more.
    while (QFontMetricsF(font).horizontalAdvance(word) < width * times)
        word += QStringLiteral("پرونده");
    return word;
}

// The card's inside: within its margin and padding.
QRect cardInside(const CaseOverviewHeader *header) {
    // In the header's own coordinates. A header 320 wide leaves 320 - 32 = 288 for content.
    return header->rect().adjusted(16, 8, -16, -8);
}

// Maps the child into the header's coordinates so it can be compared with `cardInside`, however
// deeply it is nested. `header` must be an ancestor of `child`, as `mapTo` requires.
QRect areaIn(const QWidget *header, const QWidget *child) {
    return {child->mapTo(header, QPoint()), child->size()};
}

} // namespace

// Qt Test finds these slots by name through the meta-object: `initTestCase` runs once before the
// others, and a `_data` slot is called to fill the table for its partner. Renaming one half of
// such a pair leaves the other without its rows.
class TestCasePanels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void headerWithTitleOnly();
    void suggestionShadowFadesInsideItsRoom_data();
    void suggestionShadowFadesInsideItsRoom();
    void headerCourtAndBranch();
    void headerCopy_data();
    void headerCopy();
    void copyFailureShowsError();
    void longFactsWrapAtNarrowWidths_data();
    void longFactsWrapAtNarrowWidths();
    void longNamesAreCutOnOneLine_data();
    void longNamesAreCutOnOneLine();
    void unbrokenWordsWrapInsideTheCard_data();
    void unbrokenWordsWrapInsideTheCard();
    void switcher();
    void menuTwoColumns();
    void accentPairs();
    void sheetOffersThreeActionsAndYieldsKey();
};

void TestCasePanels::initTestCase() {
    // Must happen before any widget is built. Tests that need another theme pass it as an argument
    // and leave the current one alone.
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

void TestCasePanels::headerWithTitleOnly() {
    bool edited = false;
    // `edited` is declared before the header, so the reference held by the callback outlives the
    // widget that may call it.
    CaseOverviewHeader header(titledCase(), [&edited] { edited = true; });
    QVERIFY(!header.hasInformation());
    // With nothing to copy there is no copy button, and a button for registering information is
    // offered instead. `headerCopy` checks the opposite state, where both copy and edit are
    // present.
    QVERIFY(!header.findChild<QAbstractButton *>(QStringLiteral("case-overview-copy")));
    auto *registerButton =
        header.findChild<QAbstractButton *>(QStringLiteral("case-overview-register-info"));
    QVERIFY(registerButton);
    // A missing value is shown as a dash rather than left out, so the court line and the three
    // facts keep their places.
    QCOMPARE(header.courtLine(), QStringLiteral("دادگاه -"));
    QCOMPARE(header.factValues(), (QStringList{"-", "-", "-"}));
    // `click()` works on a widget that was never shown and runs the callback before returning, so
    // the flag can be read at once.
    registerButton->click();
    QVERIFY(edited);
}

void TestCasePanels::headerCourtAndBranch() {
    ProjectModel project = titledCase();
    // This name lacks the word for "court", so the header puts it in front. The second name below
    // already starts with it and must not get it twice.
    project.courtName = QStringLiteral("حقوقی تهران");
    project.branch = QStringLiteral("۱۵");
    CaseOverviewHeader header(project, {});
    QCOMPARE(header.courtLine(), QStringLiteral("دادگاه حقوقی تهران · ۱۵"));
    QVERIFY(header.findChild<QAbstractButton *>(QStringLiteral("case-overview-edit")));
    project.courtName = QStringLiteral("دادگاه خانواده");
    // Without a branch the separator dot has to disappear too, not only the text after it.
    project.branch.reset();
    QCOMPARE(CaseOverviewHeader(project, {}).courtLine(), QStringLiteral("دادگاه خانواده"));
    // The same rule tested directly on the helper: text that already begins with the prefix comes
    // back unchanged.
    QCOMPARE(CaseOverviewHeader::_withPrefix(QStringLiteral("شعبه"), QStringLiteral("شعبه ۲")),
             QStringLiteral("شعبه ۲"));
}

void TestCasePanels::headerCopy_data() {
    QTest::addColumn<ProjectModel>("project");
    QTest::addColumn<QString>("copied");
    const QDateTime session(QDate(2024, 3, 20), QTime(15, 0));

    ProjectModel onlySession = titledCase();
    // The expected text is built with the same date formatter, so this row fixes the label, the
    // line order and the absence of lines for empty fields, not how a date is written.
    onlySession.nextSessionDate = session;
    QTest::newRow("only a session date")
        << onlySession
        << QStringLiteral("اجاره\nتاریخ جلسه بعدی: ") + JalaliDateUtils::formatDate(session);

    ProjectModel full = titledCase();
    // The spaces around the client check that it is trimmed before being joined to the title with
    // a dash.
    full.clientName = QStringLiteral(" رضایی ");
    full.caseNumber = QStringLiteral("۹۹-۱۲");
    full.courtName = QStringLiteral("حقوقی");
    full.branch = QStringLiteral("۱۵");
    full.judgeName = QStringLiteral("احمدی");
    // In copied text the branch gets its own prefix word and a comma before it, unlike the
    // header's court line, which shows the bare branch after a dot. Client and title share the
    // first line.
    QTest::newRow("everything") << full
                                << QStringLiteral("اجاره - رضایی\nشماره پرونده: ۹۹-۱۲\n"
                                                  "دادگاه حقوقی، شعبه ۱۵\nقاضی: احمدی");
}

void TestCasePanels::headerCopy() {
    QFETCH(ProjectModel, project);
    QFETCH(QString, copied);
    // The fake must be in place before the click, because the test reads the copied text from its
    // list.
    auto clipboard = FakeClipboard::install();
    QWidget window;
    // The header needs a window around it here: the message is looked up on that window's toast
    // host.
    auto *header = new CaseOverviewHeader(project, {}, &window);
    window.show();
    QVERIFY(header->hasInformation());
    QVERIFY(header->findChild<QAbstractButton *>(QStringLiteral("case-overview-edit")));
    requireChild<QAbstractButton>(header, QStringLiteral("case-overview-copy"))->click();
    // Comparing with a one-item list also proves that a single click writes to the clipboard once.
    QCOMPARE(clipboard->texts, QStringList{copied});
    QCOMPARE(ToastHost::of(&window)->currentMessage(), QStringLiteral("اطلاعات پرونده کپی شد"));
    // Clears the message while the window still exists; the window goes away at the end of this
    // function.
    ToastHost::of(&window)->hideCurrent();
    // Takes the fake out of global use before the local `clipboard` handle goes out of scope.
    Clipboard::setInstance(nullptr);
}

void TestCasePanels::copyFailureShowsError() {
    auto clipboard = FakeClipboard::install();
    // Set before the click, so the write that the click starts is the one that fails.
    clipboard->fails = true;
    ProjectModel project = titledCase();
    // One filled field is enough to give the header information, and without information there
    // would be no copy button to press.
    project.judgeName = QStringLiteral("احمدی");
    QWidget window;
    auto *header = new CaseOverviewHeader(project, {}, &window);
    window.show();
    requireChild<QAbstractButton>(header, QStringLiteral("case-overview-copy"))->click();
    QCOMPARE(ToastHost::of(&window)->currentMessage(),
             QStringLiteral("کپی اطلاعات پرونده انجام نشد."));
    QCOMPARE(ToastHost::of(&window)->currentKind(), ToastKind::error);
    ToastHost::of(&window)->hideCurrent();
    Clipboard::setInstance(nullptr);
}

void TestCasePanels::longFactsWrapAtNarrowWidths_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("oneRow");
    // The narrow card must stack the facts, the wide one must place them side by side. The same
    // long judge name is used for both.
    QTest::newRow("narrow") << 320 << false;
    QTest::newRow("wide") << 1000 << true;
}

void TestCasePanels::longFactsWrapAtNarrowWidths() {
    QFETCH(int, width);
    QFETCH(bool, oneRow);
    ProjectModel project = titledCase();
    project.caseNumber = QStringLiteral("۹۹۰۹۹۸۲۱۱۰۲۰۰۱۲۳");
    project.judgeName =
        QStringLiteral("سید محمدحسین موسوی‌نژاد اصفهانی، "
                       "رئیس شعبهٔ سوم دادگاه تجدیدنظر استان");
    project.nextSessionDate = QDateTime(QDate(2024, 3, 20), QTime(15, 0));
    QWidget window;
    CaseOverviewHeader *header = showHeader(window, project, width);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.width(), width); // nothing in the header forces the window wider
    QCOMPARE(header->width(), width);

    const QList<QLabel *> values =
        header->findChildren<QLabel *>(QStringLiteral("case-overview-fact"));
    // A fact without a value still has its label, so the count does not depend on the project.
    QCOMPARE(values.size(), 3);
    const QRect card = header->rect().adjusted(16, 8, -16, -8); // inside padding and margin
    for (QLabel *value : values) {
        const QRect area(value->mapTo(header, QPoint()), value->size());
        QVERIFY2(card.contains(area), qPrintable(value->text()));
        // Every line of the text fits the label's height.
        QVERIFY2(value->height() >= value->heightForWidth(value->width()),
                 qPrintable(value->text()));
        // Either the text fits on one line or the label is at least two lines tall. A label that
        // cut its text instead of wrapping it would fail both halves.
        QVERIFY(value->width() >= value->fontMetrics().horizontalAdvance(value->text()) ||
                value->height() >= 2 * value->fontMetrics().lineSpacing());
    }
    // The facts come with the case number first and the judge second, so index 1 is the long name.
    QLabel *judge = values[1];
    // Whole lines, rounded down: a height of 45 with a spacing of 20 counts as 2. The narrow card
    // needs at least 2, the wide one fewer than 2.
    const int lines = judge->height() / judge->fontMetrics().lineSpacing();
    QCOMPARE(lines >= 2, !oneRow);
    // The facts never overlap; on a wide card they stand side by side on one row.
    for (int i = 0; i < values.size(); ++i)
        for (int j = i + 1; j < values.size(); ++j) {
            // The value label's parent is the block of one fact. Its geometry is relative to its
            // own parent, so the comparison relies on the blocks being siblings.
            const QRect a(values[i]->parentWidget()->geometry());
            const QRect b(values[j]->parentWidget()->geometry());
            QVERIFY(!a.intersects(b));
            // Checked for each pair, so on the narrow card no two facts may share a row; two
            // beside each other with the third below would fail.
            QCOMPARE(a.top() == b.top(), oneRow);
        }
}

void TestCasePanels::longNamesAreCutOnOneLine_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("court");
    QTest::addColumn<bool>("cut");
    // The repeated phrase ends in a space, so a last word is added to keep the full text free of a
    // trailing one. Eight repeats are meant to overflow the client's share even at 1000 pixels.
    const QString longClient =
        QStringLiteral("شرکت سهامی خاص بازرگانی و صنعتی ").repeated(8) + QStringLiteral("پایان");
    const QString longCourt =
        QStringLiteral("عمومی حقوقی مجتمع قضایی شهید ").repeated(10) + QStringLiteral("پایان");
    QTest::newRow("narrow, long names") << 320 << longClient << longCourt << true;
    QTest::newRow("wide, long names") << 1000 << longClient << longCourt << true;
    QTest::newRow("wide, short names")
        << 1000 << QStringLiteral("رضایی") << QStringLiteral("خانواده") << false;
}

// Checks both labels alike, then how they share the row. The share test multiplies crosswise:
// widths of 200 and 300 give 600 - 600 = 0, and one pixel of rounding in each gives at most 3 + 2
// = 5, within the 6 allowed.
void TestCasePanels::longNamesAreCutOnOneLine() {
    QFETCH(int, width);
    QFETCH(QString, client);
    QFETCH(QString, court);
    QFETCH(bool, cut);
    ProjectModel project = titledCase();
    project.clientName = client;
    project.courtName = court;
    QWidget window;
    CaseOverviewHeader *header = showHeader(window, project, width);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.width(), width);
    QCOMPARE(header->width(), width);

    auto *clientLabel = header->findChild<ElidingLabel *>(QStringLiteral("case-overview-client"));
    auto *courtLabel = header->findChild<ElidingLabel *>(QStringLiteral("case-overview-court"));
    QVERIFY(clientLabel && courtLabel);
    // The label and `courtLine()` must both hold the complete text with its prefix; cutting
    // affects only what is painted.
    const QString courtText = QStringLiteral("دادگاه ") + court;
    QCOMPARE(courtLabel->text(), courtText);
    QCOMPARE(header->courtLine(), courtText);
    for (const auto &[label, full] :
         {std::pair{clientLabel, client}, std::pair{courtLabel, courtText}}) {
        QVERIFY2(cardInside(header).contains(areaIn(header, label)), qPrintable(full));
        QCOMPARE(label->shownLines().size(), 1);
        // Less than two line heights rather than exactly one, which leaves room for margins around
        // the single line.
        QVERIFY(label->height() < 2 * label->fontMetrics().lineSpacing());
        const QString shown = label->shownLines().constFirst();
        // The flag and the visible ellipsis are checked separately, so the label cannot report one
        // thing and show another.
        QCOMPARE(label->isElided(), cut);
        QCOMPARE(shown.endsWith(QStringLiteral("…")), cut);
        QVERIFY(QFontMetricsF(label->font()).horizontalAdvance(shown) <=
                label->contentsRect().width());
        // The full text stays within reach: tooltip while cut, and always for assistive tools.
        QCOMPARE(label->toolTip(), cut ? full : QString());
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), full);
        // Undoes the cut before comparing: `chopped(1)` drops the ellipsis, then the joiner and
        // any space left before it are removed. A shown "شرکت سهامی …" becomes "شرکت سهامی", which
        // must be how the full text begins.
        if (cut) // the start of the text is kept, the end gives way
            // (a joiner may keep the last letter joined to the ellipsis)
            QVERIFY(full.startsWith(shown.chopped(1).remove(QChar(0x200D)).trimmed()));
        else
            QCOMPARE(shown, full);
    }
    // Long or short, the client takes two shares of the row and the court three.
    QVERIFY(qAbs(clientLabel->width() * 3 - courtLabel->width() * 2) <= 6);
    // In a right-to-left row the client comes first, on the right.
    QVERIFY(areaIn(header, clientLabel).left() > areaIn(header, courtLabel).right());
    // Both stand on one baseline, although their sizes differ.
    const auto baseline = [header](const ElidingLabel *label) {
        // Distance from the header's top to the text's baseline, for a single line starting at the
        // top of the contents: a label at 40 with a 2 pixel margin and an ascent of 15 gives 57.
        // Comparing tops would not do, as the fonts differ.
        return areaIn(header, label).top() + label->contentsRect().top() +
               label->fontMetrics().ascent();
    };
    QCOMPARE(baseline(clientLabel), baseline(courtLabel));
}

void TestCasePanels::unbrokenWordsWrapInsideTheCard_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 320;
    QTest::newRow("wide") << 1000;
}

void TestCasePanels::unbrokenWordsWrapInsideTheCard() {
    QFETCH(int, width);
    ProjectModel project = titledCase();
    // The title's word needs more than its two lines.
    project.title = unbrokenWord(AppFonts::vazir(18, QFont::ExtraBold), width, 3);
    // One and a half card widths cannot fit on one line even if the fact gets the full inside
    // width: 480 against 288, or 1500 against 968.
    project.caseNumber = unbrokenWord(AppFonts::vazir(13, QFont::Bold), width, 1.5);
    project.judgeName = QStringLiteral("احمدی");
    QWidget window;
    CaseOverviewHeader *header = showHeader(window, project, width);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.width(), width);
    QCOMPARE(header->width(), width);

    auto *title = header->findChild<ElidingLabel *>(QStringLiteral("case-overview-title"));
    QVERIFY(title);
    QVERIFY(cardInside(header).contains(areaIn(header, title)));
    QCOMPARE(title->shownLines().size(), 2);
    QVERIFY(title->height() >= 2 * title->fontMetrics().lineSpacing());
    QVERIFY(title->shownLines().constLast().endsWith(QStringLiteral("…")));
    // The first line must be a plain beginning of the word, with no hyphen or other mark added at
    // the break.
    QVERIFY(project.title.startsWith(title->shownLines().constFirst()));
    QCOMPARE(title->toolTip(), project.title);

    // The case number wraps over lines of its own, none of it lost.
    const QList<ElidingLabel *> facts =
        header->findChildren<ElidingLabel *>(QStringLiteral("case-overview-fact"));
    QCOMPARE(facts.size(), 3);
    // The case number is the first fact, the one given the unbroken word.
    ElidingLabel *number = facts.constFirst();
    QVERIFY(cardInside(header).contains(areaIn(header, number)));
    QVERIFY(number->shownLines().size() >= 2);
    // Joined with nothing in between, the lines must give back the exact number, so wrapping
    // neither drops nor inserts a character.
    QCOMPARE(number->shownLines().join(QString()), project.caseNumber);
    QVERIFY(!number->isElided());
    QVERIFY(number->height() >= number->shownLines().size() * number->fontMetrics().lineSpacing());
    for (const QString &line : number->shownLines())
        QVERIFY(QFontMetricsF(number->font()).horizontalAdvance(line) <= number->width());
    // The facts after it still stand inside the card, below it.
    for (ElidingLabel *fact : facts.mid(1)) {
        // This holds at 1000 as well: facts that would otherwise share one row make way when the
        // number needs the width for itself.
        QVERIFY(cardInside(header).contains(areaIn(header, fact)));
        QVERIFY(areaIn(header, fact).top() > areaIn(header, number).bottom());
    }
}

// The switcher only reports the wanted view through its callback, where true means the timeline.
// It does not move its own selection, so whoever uses it has to build it again with the new state.
void TestCasePanels::switcher() {
    QList<bool> changes;
    CaseActivitySwitcher switcher(12, false, [&changes](bool timeline) { changes << timeline; });
    // The count is given as a plain number and shown in Persian digits.
    QCOMPARE(switcher.countText(), QStringLiteral("۱۲"));
    QVERIFY(switcher.overviewTab()->isChecked());
    QVERIFY(!switcher.timelineTab()->isChecked());
    switcher.overviewTab()->click(); // already selected: nothing
    QVERIFY(changes.isEmpty());
    switcher.timelineTab()->click();
    QCOMPARE(changes, QList<bool>{true});
    QVERIFY(!switcher.timelineTab()->isChecked()); // the screen decides, then rebuilds

    // Writes into the same list as the first switcher, so the expected result holds both reports
    // in order.
    CaseActivitySwitcher onTimeline(1, true, [&changes](bool timeline) { changes << timeline; });
    onTimeline.overviewTab()->click();
    QCOMPARE(changes, (QList<bool>{true, false}));
}

void TestCasePanels::menuTwoColumns() {
    QString chosen;
    CaseActionsMenu::Settings settings;
    settings.onSelected = [&chosen](const QString &key) {
        chosen = key;
    };
    settings.twoColumns = true;
    settings.heading = QStringLiteral("یا از اینجا شروع کن");
    CaseActionsMenu menu(settings);
    QCOMPARE(menu.shownOptions().size(), 5);
    // Five options in two columns need three rows, the last one not holding a full pair.
    QCOMPARE(menu.gridRowCount(), 3);
    QCOMPARE(rowKeys(&menu), (QStringList{"question", "brief", "note", "files", "manage"}));
    // The key reported to `onSelected` must be the one in the button's object name.
    requireChild<QAbstractButton>(&menu, QStringLiteral("case-action-files"))->click();
    QCOMPARE(chosen, QStringLiteral("files"));
}

void TestCasePanels::accentPairs() {
    const Theme light = ThemeConfigs::getLightThemeData();
    const Theme dark = ThemeConfigs::getDarkThemeData();
    struct Case {
        QString key;
        QRgb foreground;
        QRgb background;
    };
    // Colours are written as alpha, red, green, blue with full alpha, and are compared through
    // `rgba()`, so a translucent colour would fail here.
    const QList<Case> lightCards{
        {"question", 0xFFB65613, 0xFFFFF2E5},     {"brief", 0xFF883AC4, 0xFFF7EDFF},
        {"review-brief", 0xFF883AC4, 0xFFF7EDFF}, {"files", 0xFF535DC0, 0xFFEEF0FF},
        {"note", 0xFF2366D9, 0xFFEAF3FF},         {"manage", 0xFF536780, 0xFFEDF2F8}};
    for (const Case &c : lightCards) {
        // The "review-brief" row borrows the brief's option and then changes its key, which shows
        // that the new key keeps the brief's colours.
        CaseActionOption option = caseActionOption(c.key == "review-brief" ? "brief" : c.key);
        option.key = c.key;
        const auto accent = CaseActionsMenu::accentFor(option, true, light);
        QCOMPARE(accent.foreground.rgba(), c.foreground);
        QCOMPARE(accent.background.rgba(), c.background);
    }
    // Dark cards: the secondary pair for the assistant's actions, the primary pair otherwise.
    for (const QString &key : {QStringLiteral("question"), QStringLiteral("brief")}) {
        const auto accent = CaseActionsMenu::accentFor(caseActionOption(key), true, dark);
        QCOMPARE(accent.foreground, dark.colors.secondary);
        // Compared without alpha, because the background is the theme colour made translucent; the
        // alpha is checked on its own next.
        QCOMPARE(accent.background.rgb(), dark.colors.secondaryContainer.rgb());
        // QCOMPARE allows floats a small tolerance, which suits a fraction that QColor stores as
        // an integer.
        QCOMPARE(accent.background.alphaF(), 0.8f);
    }
    for (const QString &key : {QStringLiteral("note"), QStringLiteral("files")}) {
        const auto accent = CaseActionsMenu::accentFor(caseActionOption(key), true, dark);
        QCOMPARE(accent.foreground, dark.colors.primary);
        QCOMPARE(accent.background.rgb(), dark.colors.primaryContainer.rgb());
    }
    // Without card style the theme pairs apply in the light theme too.
    QCOMPARE(CaseActionsMenu::accentFor(caseActionOption("note"), false, light).foreground,
             light.colors.primary);
}

// Opens the sheet twice, once to choose an action and once to dismiss it, and checks what the
// caller receives each time.
void TestCasePanels::sheetOffersThreeActionsAndYieldsKey() {
    Navigator window;
    window.resize(700, 700);
    // The sheet is shown from the current page, so the navigator needs one before anything opens.
    window.push(new Page);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Searches afresh on every call, because the sheet comes and goes. It gives null when none
    // exists, which lets the test wait for both opening and closing.
    const auto openSheet = [&window] {
        return window.findChild<BottomSheet *>(QStringLiteral("case-actions-sheet"));
    };

    auto chosen = track(CaseActionsSheet::show(window.currentPage()));
    QTRY_VERIFY(openSheet());
    // Catalogue order, although the allowed set names the note before the brief.
    QCOMPARE(rowKeys(openSheet()), (QStringList{"question", "brief", "note"}));
    QVERIFY(openSheet()->findChild<QWidget *>(QStringLiteral("timeline-actions-card")));
    requireChild<QAbstractButton>(openSheet(), QStringLiteral("case-action-note"))->click();
    // Two layers of optional: the outer one is filled once the sheet has finished, the inner one
    // holds the chosen key. Waiting on the outer layer keeps "not finished yet" apart from
    // "nothing chosen".
    QTRY_VERIFY(chosen->has_value());
    QCOMPARE(**chosen, std::optional<QString>(QStringLiteral("note")));
    // The first sheet must be gone before the second opens, or the next lookup could find the old
    // one.
    QTRY_VERIFY(!openSheet());

    // Dismissed: nothing chosen.
    chosen = track(CaseActionsSheet::show(window.currentPage()));
    QTRY_VERIFY(openSheet());
    QTest::keyClick(openSheet(), Qt::Key_Escape);
    QTRY_VERIFY(chosen->has_value());
    // Finished, but with an empty inner value: this is how a dismissal reaches the caller.
    QVERIFY(!**chosen);
}

void TestCasePanels::suggestionShadowFadesInsideItsRoom_data() {
    QTest::addColumn<QString>("key");
    // The two rows cover the two looks named in their labels, since the shadow has to fade out in
    // both.
    QTest::newRow("hero (question)") << "question";
    QTest::newRow("plain (note)") << "note";
}

void TestCasePanels::suggestionShadowFadesInsideItsRoom() {
    QFETCH(QString, key);
    CaseSuggestedAction card(caseActionOption(key), {});
    // No layout is involved, so the size is set by hand. The height comes from the widget's own
    // hint, which has to include the room for the shadow.
    card.resize(500, card.sizeHint().height());
    QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // `DrawChildren` alone leaves out the widget's window background, so the white fill shows
    // through wherever nothing is painted and any darker pixel comes from the card.
    card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Darkness from 0 for white to 255 for black: a grey of 250 gives 5. Values up to 2 count as
    // no visible shadow below.
    const auto shade = [&](int x, int y) {
        return 255 - qGray(image.pixel(x, y));
    };
    // There is a shadow under the middle of the card...
    int under = 0;
    // Takes the darkest pixel of the middle column in the bottom 20 rows. Without this check a
    // card with no shadow at all would pass the fading checks.
    for (int y = image.height() - 20; y < image.height(); ++y)
        under = std::max(under, shade(image.width() / 2, y));
    QVERIFY(under > 2);
    // ...and it has faded out at the widget's bottom edge and at its sides below the card:
    // nothing of it is cut off square.
    for (int x = 0; x < image.width(); ++x)
        QVERIFY2(shade(x, image.height() - 1) <= 2, qPrintable(QString::number(x)));
    // Both outermost columns, over the same 20 rows.
    for (int y = image.height() - 20; y < image.height(); ++y)
        QVERIFY2(shade(0, y) <= 2 && shade(image.width() - 1, y) <= 2,
                 qPrintable(QString::number(y)));
}

// Supplies the program's entry point for this class. The moc include after it is needed because a
// Q_OBJECT class defined in a source file has its generated code compiled in with that file.
KELVORA_WIDGET_TEST_MAIN(TestCasePanels)
#include "tst_case_panels.moc"
