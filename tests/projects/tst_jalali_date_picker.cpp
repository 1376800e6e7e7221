/*
 * Drives the Jalali date picker through its year, month and day combo boxes and its buttons,
 * checking which dates it offers between two bounds, how the day follows a changed year or month,
 * what confirm and cancel give back, and when the fields share one row. Bounds, initial dates and
 * results are Gregorian local times, while the fields and the selection hold Jalali numbers, so
 * the expected values rest on converting between the two. Most tests build the dialog directly;
 * confirmAndCancel awaits the coroutine that shows it over a window.
 */
#include "support/program_look.h"
#include "utils/jalali_date_utils.h"
#include "widgets/general/jalali_date_picker.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QtTest>

#include <memory>

using namespace kelvora;

namespace {

QDateTime local(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::LocalTime);
}

// Chooses the entry of `field` whose value is `value`, as a user picking it does.
void choose(QComboBox *field, int value) {
    const int index = field->findData(value);
    // A failed QVERIFY2 leaves only this helper, so the calling test goes on with the field
    // unchanged.
    QVERIFY2(index >= 0, qPrintable(QStringLiteral("no entry %1").arg(value)));
    field->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for user choices, so it is sent by
    // hand.
    Q_EMIT field->activated(index);
}

} // namespace

class TestJalaliDatePicker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }
    void choicesSpanTheBounds();
    void choicesCorrectTheDay();
    void confirmAndCancel_data();
    void confirmAndCancel();
    void fieldsWrapOnNarrowDialogs();
};

void TestJalaliDatePicker::choicesSpanTheBounds() {
    // The session-date picker's bounds: 1278/10/11 to 1479/10/10.
    JalaliDatePickerDialog dialog(local(1900, 1, 1), local(2024, 3, 20), local(2100, 12, 31));
    QCOMPARE(dialog.windowTitle().isEmpty() ? dialog.title() : dialog.windowTitle(),
             QStringLiteral("انتخاب تاریخ"));
    QComboBox *year = dialog.yearField();
    // Both bound years are offered: 202 entries.
    QCOMPARE(year->count(), 1479 - 1278 + 1);
    QCOMPARE(year->itemText(0), QStringLiteral("۱۲۷۸"));
    QCOMPARE(year->currentText(), QStringLiteral("۱۴۰۳"));
    QCOMPARE(dialog.monthField()->count(), 12);
    QCOMPARE(dialog.monthField()->currentText(), QStringLiteral("فروردین"));
    QCOMPARE(dialog.dayField()->currentText(), QStringLiteral("۱")); // unpadded

    // In the first bound's month the days start at its day, in the last one's they end there.
    choose(year, 1278);
    choose(dialog.monthField(), 10);
    QCOMPARE(dialog.dayField()->itemData(0).toInt(), 11);
    // The month is still 10 here, so this lands in the last bound's month, 1479/10.
    choose(year, 1479);
    QCOMPARE(dialog.dayField()->itemData(dialog.dayField()->count() - 1).toInt(), 10);
}

void TestJalaliDatePicker::choicesCorrectTheDay() {
    JalaliDatePickerDialog dialog(local(1900, 1, 1), local(2025, 3, 20), local(2100, 12, 31));
    QCOMPARE(dialog.state().selection(), JalaliDate(1403, 12, 30));
    QCOMPARE(dialog.dayField()->count(), 30);
    // 1403 is a leap year and 1404 is not, so day 30 of month 12 must drop to 29.
    choose(dialog.yearField(), 1404);
    QCOMPARE(dialog.state().selection(), JalaliDate(1404, 12, 29));
    QCOMPARE(dialog.dayField()->currentData().toInt(), 29);
    QCOMPARE(dialog.dayField()->count(), 29);

    // Month 1 comes before day 31, because month 12 of 1404 has no such entry to choose.
    choose(dialog.monthField(), 1);
    choose(dialog.dayField(), 31);
    choose(dialog.monthField(), 7);
    QCOMPARE(dialog.state().selection(), JalaliDate(1404, 7, 30));
    QCOMPARE(dialog.dayField()->currentText(), QStringLiteral("۳۰"));
}

void TestJalaliDatePicker::confirmAndCancel_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("month");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("confirm") << "jalali-date-confirm" << 1 << local(2024, 3, 20);
    // 1479/11 lies after the last bound (1479/10/10): the bound itself is given.
    QTest::newRow("after the last date") << "jalali-date-confirm" << 11 << local(2100, 12, 31);
    QTest::newRow("cancel") << "jalali-date-cancel" << 1 << QDateTime();
}

void TestJalaliDatePicker::confirmAndCancel() {
    QFETCH(QString, button);
    QFETCH(int, month);
    QFETCH(QDateTime, expected);
    QWidget window;
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Month 1 also marks the rows that keep their initial date. The other row starts in June 2100,
    // already in 1479, so changing the month alone passes the bound.
    const QDateTime initial = month == 1 ? local(2024, 3, 20) : local(2100, 6, 1);
    // The outer optional tells that the coroutine has finished, the inner one whether a date was
    // picked.
    std::optional<std::optional<QDateTime>> result;
    // The coroutine lambda must outlive its frame: a temporary lambda would leave the frame
    // reading captures of a destroyed object when it resumes.
    auto pick = [&]() -> QCoro::Task<> {
        result =
            co_await showJalaliDatePicker(&window, local(1900, 1, 1), initial, local(2100, 12, 31));
    };
    auto task = pick();
    JalaliDatePickerDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = window.findChild<JalaliDatePickerDialog *>()));
    if (month != 1)
        choose(dialog->monthField(), month);
    auto *action = dialog->findChild<QAbstractButton *>(button);
    QVERIFY(action);
    action->click();
    QTRY_VERIFY(result.has_value());
    // The invalid date of the cancel row stands for an empty inner optional.
    QCOMPARE(result->has_value(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(**result, expected);
}

void TestJalaliDatePicker::fieldsWrapOnNarrowDialogs() {
    JalaliDatePickerDialog dialog(local(1900, 1, 1), local(2024, 3, 20), local(2100, 12, 31));
    dialog.show(); // a hidden widget is told of its size only once shown
    dialog.resize(2 * Dialog::padding + 400, 300);
    QTRY_VERIFY(dialog.fieldsInOneRow());
    QCOMPARE(dialog.yearField()->mapTo(&dialog, QPoint()).y(),
             dialog.dayField()->mapTo(&dialog, QPoint()).y());
    dialog.resize(2 * Dialog::padding + 299, 400);
    QTRY_VERIFY(!dialog.fieldsInOneRow());
    // A content width of 299 wraps the fields and 300 does not, which pins the limit.
    dialog.resize(2 * Dialog::padding + 300, 400);
    QVERIFY(dialog.fieldsInOneRow());
}

KELVORA_WIDGET_TEST_MAIN(TestJalaliDatePicker)
#include "tst_jalali_date_picker.moc"
