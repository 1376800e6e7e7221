/*
 * Tests the picker in two layers: first the filter and the row texts as plain functions, then the
 * sheet in a shown window. The sheet tests start the picker without awaiting it, because typing,
 * clicking and key presses must happen while its task is still pending. A shared outcome records
 * when the task ends and with what, so that a test can tell a pending picker, a dismissed one and
 * a picked item apart. No server is needed, as the entries are passed in directly.
 */
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "models/library_law.h"
#include "screens/laws/law_library_picker.h"
#include "support/program_look.h"
#include "widgets/general/bottom_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

LibraryArticle article(qint64 id, const QString &number, const QString &title = {},
                       const QString &source = {}) {
    // Title and source are assigned only when they are not null, so an omitted argument leaves the
    // field as a new record has it, while an empty but non-null text would be set.
    LibraryArticle a;
    a.id = id;
    a.lawId = 1;
    a.number = number;
    if (!title.isNull())
        a.title = title;
    if (!source.isNull())
        a.sourceType = source;
    return a;
}

// The outer optional says whether the task has ended, the inner one whether something was picked.
// An empty outer value means still open; a filled outer with an empty inner means dismissed.
template <typename T> using Outcome = std::shared_ptr<std::optional<std::optional<T>>>;

template <typename T> Outcome<T> track(QCoro::Task<std::optional<T>> task) {
    auto outcome = std::make_shared<std::optional<std::optional<T>>>();
    // The callback holds its own reference to the outcome, so the value has a place to go even if
    // the test has already returned. qApp serves as a context object that outlives the test.
    QCoro::connect(std::move(task), qApp,
                   [outcome](const std::optional<T> &value) { *outcome = value; });
    return outcome;
}

// Types `text` key by key (QTest::keyClicks takes only Latin-1 keys).
void typeText(QWidget *widget, const QString &text) {
    // Qt::Key_unknown will do, because a line edit inserts the text of the event and does not look
    // up the key code for it.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// The list picker: which entries a query keeps, their order, and the sheet around them.
class TestLawLibraryPicker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void rankOrder_data();
    void rankOrder();
    void articleRows();
    void sheetFiltersAndYieldsTheTappedItem();
    void sheetDismissedYieldsNone();
    void keysPickAnItem_data();
    void keysPickAnItem();
};

void TestLawLibraryPicker::initTestCase() {
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

void TestLawLibraryPicker::rankOrder_data() {
    QTest::addColumn<QString>("query");
    // The numbers are positions in the list that rankOrder() builds. For "12", row 1 matches
    // exactly; 0, 3 and 5 start with it (125, 120, 12 مکرر); 2 has it only in the second line and
    // 4 inside 212. Within a rank the list order stays, which gives 1, 0, 3, 5, 2, 4.
    QTest::addColumn<QList<int>>("expected");
    // 0 "ماده 125", 1 "ماده 12", 2 "ماده 3" titled with 12, 3 "ماده 120", 4 "ماده 212",
    // 5 "ماده 12 مکرر", 6 "ماده 7" of a law with Persian yeh.
    QTest::newRow("Persian digits: exact, then prefix, then contained")
        << QStringLiteral("۱۲") << QList<int>{1, 0, 3, 5, 2, 4};
    // A query of blanks counts as no query.
    QTest::newRow("no query: everything in list order")
        << QStringLiteral("  ") << QList<int>{0, 1, 2, 3, 4, 5, 6};
    // Row 1 has the 12 but not the second word, so it drops out.
    QTest::newRow("two words must both occur") << QStringLiteral("12 مکرر") << QList<int>{5};
    // The words may be spread over both lines: here one is in the label of row 6, the other in its
    // second line.
    QTest::newRow("word of the label and word of the second line")
        << QStringLiteral("ماده داوری") << QList<int>{6};
    QTest::newRow("Arabic yeh finds the Persian spelling")
        << QStringLiteral("داوري") << QList<int>{6};
    QTest::newRow("nothing matches") << QStringLiteral("999") << QList<int>{};
}

void TestLawLibraryPicker::rankOrder() {
    QFETCH(QString, query);
    QFETCH(QList<int>, expected);
    // Changing the order here changes the meaning of the expected positions above.
    const LawLibraryPickerFilter filter({
        {QStringLiteral("ماده 125"), {}},
        {QStringLiteral("ماده 12"), {}},
        {QStringLiteral("ماده 3"), QStringLiteral("بند 12 قرارداد")},
        {QStringLiteral("ماده 120"), QStringLiteral("اصلاحی")},
        {QStringLiteral("ماده 212"), {}},
        {QStringLiteral("ماده 12 مکرر"), {}},
        {QStringLiteral("ماده 7"), QStringLiteral("قانون داوری")},
    });
    QCOMPARE(filter.filter(query), expected);
}

void TestLawLibraryPicker::articleRows() {
    // A title that only repeats the label is left out; the source label follows the title.
    QCOMPARE(libraryArticlePickerRow(article(1, "12", "ماده 12", "added")).secondLine,
             QStringLiteral("الحاقی"));
    // The capital letter is deliberate: the source type is recognised regardless of case.
    QCOMPARE(libraryArticlePickerRow(article(1, "12", "شرایط", "Amended")).secondLine,
             QStringLiteral("شرایط · اصلاحی"));
    // The number already contains the word, so the label does not repeat it. With neither title
    // nor source the second line is empty.
    const LawLibraryPickerFilter::Row bare = libraryArticlePickerRow(article(1, "ماده ۵"));
    QCOMPARE(bare.label, QStringLiteral("ماده ۵"));
    QCOMPARE(bare.secondLine, QString());
}

void TestLawLibraryPicker::sheetFiltersAndYieldsTheTappedItem() {
    QWidget window;
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QList<LibraryLaw> laws;
    for (const auto &[id, title] :
         {std::pair{1, "قانون مدنی"}, std::pair{2, "قانون کار"}, std::pair{3, "قانون تجارت"}}) {
        LibraryLaw law;
        law.id = id;
        law.title = QString::fromUtf8(title);
        // Gives each law its own second line: 131, 132 and 133.
        law.approvalDate = QStringLiteral("13%1").arg(id);
        laws.append(law);
    }
    auto outcome = track(showLawLibraryPicker<LibraryLaw>(
        &window, QStringLiteral("نام قانون را بنویسید"), laws,
        [](const LibraryLaw &law) { return law.title; },
        [](const LibraryLaw &law) { return law.approvalDate; }, QStringLiteral("انتخاب قانون")));

    // Looked up without polling, so the sheet must already exist when the picker call first
    // suspends.
    auto *sheet = window.findChild<BottomSheet *>(QStringLiteral("law-library-picker-sheet"));
    QVERIFY(sheet);
    QTRY_COMPARE(sheet->progress(), 1.0);
    QCOMPARE(sheet->height(), 560); // 80 % of the window, whatever the number of entries
    QCOMPARE(requireChild<QLabel>(sheet, "law-library-picker-title")->text(),
             QStringLiteral("انتخاب قانون"));
    auto *field = requireChild<QLineEdit>(sheet, "law-library-picker-search");
    auto *list = requireChild<QListView>(sheet, "law-library-picker-list");
    auto *empty = sheet->findChild<QLabel *>("law-library-picker-empty");
    QCOMPARE(field->placeholderText(), QStringLiteral("نام قانون را بنویسید"));
    QCOMPARE(list->model()->rowCount(), 3);

    typeText(field, QStringLiteral("ناموجود"));
    // With no match the notice takes the place of the list.
    QVERIFY(empty->isVisible());
    QVERIFY(!list->isVisible());
    // Without clearing, the next word would be appended to the first and still match nothing.
    field->clear();
    typeText(field, QStringLiteral("تجارت"));
    QVERIFY(list->isVisible());
    QCOMPARE(list->model()->rowCount(), 1);
    // Measured after filtering. The only row left is law 3, first in the view but third in the
    // original list, so the id check below proves that the tapped row is mapped back to the right
    // item.
    const QRect first = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    // First the task must end, then the inner optional must hold an item.
    QTRY_VERIFY(outcome->has_value());
    QVERIFY(outcome->value());
    QCOMPARE(outcome->value()->id, 3);
}

void TestLawLibraryPicker::sheetDismissedYieldsNone() {
    QWidget window;
    window.resize(500, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto outcome = track(pickLibraryArticle(&window, {article(1, "1"), article(2, "2")}));
    auto *sheet = window.findChild<BottomSheet *>(QStringLiteral("law-library-picker-sheet"));
    QVERIFY(sheet);
    QTRY_COMPARE(sheet->progress(), 1.0);
    QCOMPARE(requireChild<QLabel>(sheet, "law-library-picker-title")->text(),
             QStringLiteral("انتخاب ماده"));
    // Sent to whatever has the focus, as a real key press would be, so the sheet must have taken
    // the focus itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Dismissing must complete the task with an empty value; a task left pending would time out
    // here.
    QTRY_VERIFY(outcome->has_value());
    QVERIFY(!outcome->value());
}

void TestLawLibraryPicker::keysPickAnItem_data() {
    QTest::addColumn<QList<int>>("keys");
    // The articles have the ids 1 to 3 in list order, so an id is also the row counted from one.
    QTest::addColumn<int>("picked"); // -1: none yet
    QTest::newRow("Down marks the first") << QList<int>{Qt::Key_Down, Qt::Key_Return} << 1;
    QTest::newRow("Down, Down") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << 2;
    // Four Downs on three rows: the mark neither wraps to the first row nor gets lost.
    QTest::newRow("past the end stays on the last")
        << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << 3;
    QTest::newRow("back up") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}
                             << 1;
    QTest::newRow("Return with nothing marked") << QList<int>{Qt::Key_Return} << -1;
}

void TestLawLibraryPicker::keysPickAnItem() {
    QFETCH(QList<int>, keys);
    QFETCH(int, picked);
    QWidget window;
    window.resize(600, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto outcome =
        track(pickLibraryArticle(&window, {article(1, "1"), article(2, "2"), article(3, "3")}));
    auto *sheet = window.findChild<BottomSheet *>(QStringLiteral("law-library-picker-sheet"));
    QVERIFY(sheet);
    QTRY_COMPARE(sheet->progress(), 1.0);
    auto *field = requireChild<QLineEdit>(sheet, "law-library-picker-search");
    // The sheet has to give the focus to the search field on its own before keys are sent.
    QTRY_COMPARE(QApplication::focusWidget(), field);
    // The keys go to the search field, where the typing is.
    for (int key : keys)
        QTest::keyClick(field, Qt::Key(key));
    if (picked < 0) {
        // Gives a wrongly triggered pick time to arrive before the outcome is checked.
        QTest::qWait(50);
        QVERIFY(!outcome->has_value());
        // The sheet is still open at this point and is destroyed together with the local window it
        // belongs to.
        return;
    }
    QTRY_VERIFY(outcome->has_value());
    QVERIFY(outcome->value());
    QCOMPARE(outcome->value()->id, picked);
}

KELVORA_WIDGET_TEST_MAIN(TestLawLibraryPicker)
#include "tst_law_library_picker.moc"
