/*
 * Checks the conversion between Gregorian and Jalali dates, the text made from such dates, and the
 * state behind the date picker. Fixed pairs of days pin the conversion at chosen points, and a
 * walk over two centuries ties it to the leap rule and the month lengths. The formatting and
 * picker tests then build on those results, with dates made by localMidnight(). All of it relies
 * on initTestCase() having set the process to Tehran time first, since local midnights depend on
 * the zone.
 */
#include "utils/jalali_date_picker_state.h"
#include "utils/jalali_date_utils.h"

#include <QtTest>
#include <climits>
#include <ctime>

using namespace kelvora;

// Lets a JalaliDate travel through a QTest data column and QFETCH; it has to stand before the
// first use of the type there.
Q_DECLARE_METATYPE(JalaliDate)

namespace {

// startOfDay() gives the first moment that exists on that day, which is later than 00:00 where the
// clocks skipped midnight.
QDateTime localMidnight(int year, int month, int day) {
    return QDate(year, month, day).startOfDay();
}

// The day after `date` in the Jalali calendar, by the month lengths alone.
JalaliDate nextDay(const JalaliDate &date) {
    // The length depends on the year as well: 1403/12/29 goes on to day 30, while 1404/12/29 has
    // no next day in its month.
    if (date.day() < JalaliDateUtils::daysInJalaliMonth(date.year(), date.month()))
        return JalaliDate(date.year(), date.month(), date.day() + 1);
    if (date.month() < 12)
        return JalaliDate(date.year(), date.month() + 1, 1);
    // Reached from the last day of month 12, so 1404/12/29 gives 1405/1/1.
    return JalaliDate(date.year() + 1, 1, 1);
}

} // namespace

// Found by QCOMPARE through argument-dependent lookup (in the date's namespace), for readable
// failures.
namespace kelvora {
// QTest frees the returned text with delete[], which matches the new[] inside qstrdup(); returning
// a pointer into the temporary QByteArray would leave it dangling.
char *toString(const JalaliDate &date) {
    return qstrdup(date.toString().toUtf8().constData());
}
} // namespace kelvora

// Qt Test runs the private slots in the order they are declared, initTestCase() before the others.
// A slot ending in _data fills the rows for the slot of the same name.
class TestJalali : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void knownDays_data();
    void knownDays();
    void everyDayRoundTripsAndFollowsTheMonthLengths();
    void leapYears();
    void daysInJalaliMonth_data();
    void daysInJalaliMonth();
    void countingRulesBeforeTheEpoch();
    void extremeInputsStayInRange_data();
    void extremeInputsStayInRange();
    void formatDate_data();
    void formatDate();
    void formatDateTime_data();
    void formatDateTime();
    void persianDigits();
    void monthNames();
    void pickerBounds();
    void pickerCorrections();
    void pickerConfirmation();
};

void TestJalali::initTestCase() {
    // A zone off UTC (and with midnight gaps in its past), so that any conversion to local
    // time, or a missing midnight, shows up in the results.
    qputenv("TZ", "Asia/Tehran");
    // Makes the C library read TZ again. Without it, a zone cached before the change could stay in
    // use.
    tzset();
    const QDateTime utc(QDate(2025, 3, 20), QTime(22, 0), Qt::UTC);
    // 22:00 UTC plus 3:30 is 01:30 on the next day. This confirms that the zone took effect;
    // otherwise the later tests could pass without trying what they are meant to try.
    QCOMPARE(utc.toLocalTime().time(), QTime(1, 30));
}

void TestJalali::knownDays_data() {
    QTest::addColumn<QDate>("gregorian");
    QTest::addColumn<JalaliDate>("jalali");
    const auto row = [](const char *name, QDate g, JalaliDate j) {
        QTest::newRow(name) << g << j;
    };
    row("nowruz 1403", QDate(2024, 3, 20), JalaliDate(1403, 1, 1));
    // 1402 has 29 days in its last month, so this day and the row above it are neighbours.
    row("last day of 1402", QDate(2024, 3, 19), JalaliDate(1402, 12, 29));
    row("leap day of 1403", QDate(2025, 3, 20), JalaliDate(1403, 12, 30));
    row("nowruz 1404", QDate(2025, 3, 21), JalaliDate(1404, 1, 1));
    row("last day of 1404", QDate(2026, 3, 20), JalaliDate(1404, 12, 29));
    row("leap day of 1399", QDate(2021, 3, 20), JalaliDate(1399, 12, 30));
    row("nowruz 1400", QDate(2021, 3, 21), JalaliDate(1400, 1, 1));
    row("nowruz 1401", QDate(2022, 3, 21), JalaliDate(1401, 1, 1));
    row("nowruz 1402", QDate(2023, 3, 21), JalaliDate(1402, 1, 1));
    row("nowruz 1395", QDate(2016, 3, 20), JalaliDate(1395, 1, 1));
    row("nowruz 1379", QDate(2000, 3, 20), JalaliDate(1379, 1, 1));
    row("gregorian year end", QDate(2023, 12, 31), JalaliDate(1402, 10, 10));
    row("gregorian new year", QDate(2024, 1, 1), JalaliDate(1402, 10, 11));
    row("end of a 31-day month", QDate(2024, 9, 21), JalaliDate(1403, 6, 31));
    row("first 30-day month", QDate(2024, 9, 22), JalaliDate(1403, 7, 1));
    row("end of month 11", QDate(2025, 2, 18), JalaliDate(1403, 11, 30));
    // The year 2000 has a 29 February and 1900 does not. Both rows land on day 10 of month 12, one
    // from 29 February and the other from 1 March.
    row("29 february 2000", QDate(2000, 2, 29), JalaliDate(1378, 12, 10));
    row("1900 has no 29 february", QDate(1900, 3, 1), JalaliDate(1278, 12, 10));
    // These two days are the bounds the picker tests use; their Jalali forms, 1278/10/11 and
    // 1479/10/10, return there as the limits for days.
    row("first pickable day", QDate(1900, 1, 1), JalaliDate(1278, 10, 11));
    row("last pickable day", QDate(2100, 12, 31), JalaliDate(1479, 10, 10));
    row("22 bahman 1357", QDate(1979, 2, 11), JalaliDate(1357, 11, 22));
    row("day zero of the count", QDate(1600, 3, 20), JalaliDate(979, 1, 1));
}

void TestJalali::knownDays() {
    QFETCH(QDate, gregorian);
    QFETCH(JalaliDate, jalali);
    QCOMPARE(JalaliDateUtils::gregorianToJalali(gregorian), jalali);
    // A time one minute before midnight must not move the day: the QDateTime overload has to agree
    // with the QDate one.
    QCOMPARE(JalaliDateUtils::gregorianToJalali(QDateTime(gregorian, QTime(23, 59))), jalali);

    const QDateTime back = JalaliDateUtils::jalaliToGregorian(jalali);
    QCOMPARE(back.date(), gregorian);
    // Holds for days that have a local midnight in Tehran. A new row on a day whose midnight was
    // skipped would fail here, although the conversion gives that day's first moment.
    QCOMPARE(back.time(), QTime(0, 0));
    QCOMPARE(back.timeSpec(), Qt::LocalTime);
}

void TestJalali::everyDayRoundTripsAndFollowsTheMonthLengths() {
    const QDate last(2100, 12, 31);
    // The day before the walk begins, so that the first step already has a predecessor to be
    // compared with.
    JalaliDate previous = JalaliDateUtils::gregorianToJalali(QDate(1899, 12, 31));
    int days = 0;
    for (QDate day(1900, 1, 1); day <= last; day = day.addDays(1), ++days) {
        const JalaliDate jalali = JalaliDateUtils::gregorianToJalali(day);
        const QDateTime back = JalaliDateUtils::jalaliToGregorian(jalali);
        // Midnight itself on ordinary days; the first moment of the day where the clocks
        // skipped midnight (Tehran in 1935 and on many of its summer-time starts).
        if (back.date() != day || back != day.startOfDay())
            QFAIL(qPrintable(day.toString(Qt::ISODate) + " -> " + jalali.toString() + " -> " +
                             back.toString(Qt::ISODate)));
        // Consecutive days must be consecutive Jalali days, which also ties the leap rule of
        // the month lengths to the conversion for every year 1278 to 1479.
        if (jalali != nextDay(previous))
            QFAIL(qPrintable(day.toString(Qt::ISODate) + " gave " + jalali.toString() + " after " +
                             previous.toString()));
        previous = jalali;
    }
    // 201 years of 365 days are 73365, plus 49 leap days, as 1900 and 2100 have none. The count
    // shows that the loop went through the whole span.
    QCOMPARE(days, 73414);
}

void TestJalali::leapYears() {
    QList<int> leap;
    // Thirty years in a row, chosen so that the list below shows both gaps between leap years:
    // four years, and the five from 1403 to 1408.
    for (int year = 1390; year <= 1419; ++year) {
        if (JalaliDateUtils::isJalaliLeap(year))
            leap.append(year);
        // Day 30 of month 12 exists exactly in the leap years; otherwise it is Nowruz.
        const JalaliDate dayThirty =
            JalaliDateUtils::gregorianToJalali(JalaliDateUtils::jalaliToGregorian(year, 12, 30));
        // In 1404 month 12 has 29 days, so its day 30 rolls over to 1405/1/1; in 1403 it is a real
        // day and comes back unchanged.
        const JalaliDate expected = JalaliDateUtils::isJalaliLeap(year)
                                        ? JalaliDate(year, 12, 30)
                                        : JalaliDate(year + 1, 1, 1);
        QCOMPARE(dayThirty, expected);
    }
    // The loop takes its expectation from isJalaliLeap() itself, so this fixed list is what pins
    // the rule. Modulo 33 these years leave 5, 9, 13, 17, 22, 26 and 30.
    QCOMPARE(leap, (QList<int>{1391, 1395, 1399, 1403, 1408, 1412, 1416}));
    // The remainder is taken as never negative for years before the cycle's start.
    QVERIFY(JalaliDateUtils::isJalaliLeap(-32)); // -32 mod 33 = 1
    // The remainder here is 32, which is not a leap position. The % operator of C++ would give -1,
    // and -32 for the year above, so the sign has to be corrected before the lookup.
    QVERIFY(!JalaliDateUtils::isJalaliLeap(-1));
}

void TestJalali::daysInJalaliMonth_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("days");
    // The rows sit on both sides of each change of length: 31 days up to month 6, 30 from month 7
    // to 11, then 30 or 29 by the leap rule.
    QTest::newRow("month 1") << 1403 << 1 << 31;
    QTest::newRow("month 6") << 1403 << 6 << 31;
    QTest::newRow("month 7") << 1403 << 7 << 30;
    QTest::newRow("month 11") << 1404 << 11 << 30;
    QTest::newRow("month 12 of leap 1403") << 1403 << 12 << 30;
    QTest::newRow("month 12 of 1404") << 1404 << 12 << 29;
}

void TestJalali::daysInJalaliMonth() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, days);
    QCOMPARE(JalaliDateUtils::daysInJalaliMonth(year, month), days);
}

void TestJalali::countingRulesBeforeTheEpoch() {
    // Before the count's start the division truncates toward zero while the remainder stays
    // non-negative; these results differ from those of floor division (978/10/10 and
    // 1600-03-19), which is what shows the rules are kept.
    QCOMPARE(JalaliDateUtils::gregorianToJalali(1599, 12, 31), JalaliDate(1011, 10, 10));
    // Eight days after 19 March, which is the number of leap days in one 33-year cycle. In the
    // check above the same truncation shows as 33 years, 1011 instead of 978.
    QCOMPARE(JalaliDateUtils::jalaliToGregorian(978, 12, 29).date(), QDate(1600, 3, 27));
    // Qt's year -1 is the count's year 0.
    QCOMPARE(JalaliDateUtils::gregorianToJalali(QDate(-1, 3, 1)),
             JalaliDateUtils::gregorianToJalali(0, 3, 1));
}

void TestJalali::extremeInputsStayInRange_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    // Five values in three places give 125 rows. The two ends of int would overflow in plain int
    // arithmetic, and 0, -1 and 13 lie just outside the usual months.
    const int values[] = {INT_MIN, -1, 0, 13, INT_MAX};
    for (int y : values) {
        for (int m : values) {
            for (int d : values) {
                QTest::addRow("%d-%d-%d", y, m, d) << y << m << d;
            }
        }
    }
}

void TestJalali::extremeInputsStayInRange() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    const JalaliDate jalali = JalaliDateUtils::gregorianToJalali(year, month, day);
    QVERIFY(jalali.month() >= 1 && jalali.month() <= 12);
    QVERIFY(jalali.day() >= 1 && jalali.day() <= 31);
    // Day 31 exists in months 1 to 6, so a day above 30 is accepted there and nowhere else.
    QVERIFY(jalali.day() <= 30 || jalali.month() <= 6);

    // The same three numbers are now read as a Jalali date. The result may be invalid, since the
    // day can lie outside what QDate holds, but a valid one must be a midnight.
    const QDateTime gregorian = JalaliDateUtils::jalaliToGregorian(year, month, day);
    if (gregorian.isValid()) {
        QVERIFY(gregorian.date().isValid());
        QCOMPARE(gregorian.time(), QTime(0, 0));
    }
    // Formatting anything the conversion returns must not fail either.
    (void)JalaliDateUtils::formatDateTime(gregorian);
}

void TestJalali::formatDate_data() {
    QTest::addColumn<std::optional<QDateTime>>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("no date") << std::optional<QDateTime>() << QString();
    // An optional that holds an invalid QDateTime must give the same empty text as an empty
    // optional.
    QTest::newRow("invalid date") << std::optional<QDateTime>(QDateTime()) << QString();
    QTest::newRow("nowruz") << std::optional(localMidnight(2024, 3, 20))
                            << QStringLiteral("۱۴۰۳/۰۱/۰۱");
    QTest::newRow("day before") << std::optional(localMidnight(2024, 3, 19))
                                << QStringLiteral("۱۴۰۲/۱۲/۲۹");
    QTest::newRow("leap day") << std::optional(localMidnight(2025, 3, 20))
                              << QStringLiteral("۱۴۰۳/۱۲/۳۰");
    QTest::newRow("nowruz 1404") << std::optional(localMidnight(2025, 3, 21))
                                 << QStringLiteral("۱۴۰۴/۰۱/۰۱");
    QTest::newRow("year end") << std::optional(localMidnight(2023, 12, 31))
                              << QStringLiteral("۱۴۰۲/۱۰/۱۰");
    QTest::newRow("29 february") << std::optional(localMidnight(2000, 2, 29))
                                 << QStringLiteral("۱۳۷۸/۱۲/۱۰");
    // In Tehran this instant is already 01:30 on 21 March, which would be 1404/01/01. The expected
    // text comes from the date stored in the value, without conversion.
    QTest::newRow("utc by its own fields")
        << std::optional(QDateTime(QDate(2025, 3, 20), QTime(22, 0), Qt::UTC))
        << QStringLiteral("۱۴۰۳/۱۲/۳۰");
}

void TestJalali::formatDate() {
    QFETCH(std::optional<QDateTime>, date);
    QFETCH(QString, text);
    QCOMPARE(JalaliDateUtils::formatDate(date), text);
}

void TestJalali::formatDateTime_data() {
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("morning") << QDateTime(QDate(2024, 3, 20), QTime(9, 5))
                             << QStringLiteral("۱۴۰۳/۰۱/۰۱ ۰۹:۰۵");
    QTest::newRow("midnight") << localMidnight(2024, 3, 20) << QStringLiteral("۱۴۰۳/۰۱/۰۱ ۰۰:۰۰");
    // Seconds are cut off, not rounded: rounding 23:59:59 up would move the text to 1403/01/01.
    QTest::newRow("last minute") << QDateTime(QDate(2024, 3, 19), QTime(23, 59, 59))
                                 << QStringLiteral("۱۴۰۲/۱۲/۲۹ ۲۳:۵۹");
    // Local time would be 01:30 on Nowruz 1404.
    QTest::newRow("utc by its own fields") << QDateTime(QDate(2025, 3, 20), QTime(22, 0), Qt::UTC)
                                           << QStringLiteral("۱۴۰۳/۱۲/۳۰ ۲۲:۰۰");
    // This is 04:45 UTC on 21 March and 08:15 in Tehran, so converting to either zone would show
    // the first day of 1404.
    QTest::newRow("offset by its own fields")
        << QDateTime(QDate(2025, 3, 20), QTime(23, 45), Qt::OffsetFromUTC, -5 * 3600)
        << QStringLiteral("۱۴۰۳/۱۲/۳۰ ۲۳:۴۵");
    QTest::newRow("invalid") << QDateTime() << QString();
}

void TestJalali::formatDateTime() {
    QFETCH(QDateTime, date);
    QFETCH(QString, text);
    QCOMPARE(JalaliDateUtils::formatDateTime(date), text);
}

void TestJalali::persianDigits() {
    QCOMPARE(JalaliDateUtils::toPersianDigits(QStringLiteral("0123456789")),
             QStringLiteral("۰۱۲۳۴۵۶۷۸۹"));
    // Only ASCII digits change: letters, signs and Arabic-Indic digits stay as they are.
    QCOMPARE(JalaliDateUtils::toPersianDigits(QStringLiteral("پرونده -12/a٣")),
             QStringLiteral("پرونده -۱۲/a٣"));
    // A null and an empty QString compare equal, so this accepts either.
    QCOMPARE(JalaliDateUtils::toPersianDigits(QString()), QString());
}

void TestJalali::monthNames() {
    QCOMPARE(JalaliDateUtils::monthNames().size(), 12);
    QCOMPARE(JalaliDateUtils::monthName(1), QStringLiteral("فروردین"));
    QCOMPARE(JalaliDateUtils::monthName(7), QStringLiteral("مهر"));
    QCOMPARE(JalaliDateUtils::monthName(12), QStringLiteral("اسفند"));
    // Months count from 1. Numbers on either side of 1 to 12 give an empty name, so a caller need
    // not check the range before asking.
    QCOMPARE(JalaliDateUtils::monthName(0), QString());
    QCOMPARE(JalaliDateUtils::monthName(13), QString());
}

void TestJalali::pickerBounds() {
    const QDateTime first = localMidnight(1900, 1, 1);
    const QDateTime last = localMidnight(2100, 12, 31);

    JalaliDatePickerState state(first, localMidnight(2024, 3, 20), last);
    QCOMPARE(state.selection(), JalaliDate(1403, 1, 1));
    const QList<int> years = state.yearChoices();
    // Both end years are offered: 1479 - 1278 + 1 is 202.
    QCOMPARE(years.size(), 1479 - 1278 + 1);
    QCOMPARE(years.first(), 1278);
    QCOMPARE(years.last(), 1479);
    QCOMPARE(state.dayChoices().size(), 31);

    // In the first bound's month the days start at its day, in the last bound's they end there.
    state.chooseYear(1278);
    // The first bound is 1278/10/11. Month 10 has 30 days, so the choices run from 11 to 30.
    state.chooseMonth(10);
    QCOMPARE(state.lowestDay(), 11);
    QCOMPARE(state.dayChoices().first(), 11);
    QCOMPARE(state.dayChoices().last(), 30);
    // Changing the year leaves month 10 selected, which is also the month of the last bound,
    // 1479/10/10.
    state.chooseYear(1479);
    QCOMPARE(state.lowestDay(), 1);
    QCOMPARE(state.highestDay(), 10);

    // An initial date outside the bounds starts at the nearest bound.
    JalaliDatePickerState late(first, localMidnight(2150, 6, 1), last);
    QCOMPARE(late.selection(), JalaliDate(1479, 10, 10));
}

void TestJalali::pickerCorrections() {
    const QDateTime first = localMidnight(1900, 1, 1);
    const QDateTime last = localMidnight(2100, 12, 31);

    JalaliDatePickerState state(first, localMidnight(2025, 3, 20), last);
    QCOMPARE(state.selection(), JalaliDate(1403, 12, 30));
    // The selected day 30 does not exist in month 12 of 1404, so changing the year must shorten it
    // to 29 and keep the month.
    state.chooseYear(1404);
    QCOMPARE(state.selection(), JalaliDate(1404, 12, 29));
    QCOMPARE(state.dayChoices().last(), 29);

    state.chooseMonth(6);
    state.chooseDay(31);
    // Month 6 has 31 days and month 7 has 30, so the chosen 31 becomes 30 and does not roll over
    // into month 8.
    state.chooseMonth(7);
    QCOMPARE(state.selection(), JalaliDate(1404, 7, 30));

    // Days beyond the bounds are pulled back to them.
    state.chooseYear(1278);
    state.chooseMonth(10);
    state.chooseDay(3);
    QCOMPARE(state.selection(), JalaliDate(1278, 10, 11));
    // The day was 11 from the step before; month 10 of 1479 ends at 10 for the picker, so a change
    // of year alone pulls it back by one.
    state.chooseYear(1479);
    QCOMPARE(state.selection(), JalaliDate(1479, 10, 10));
    state.chooseDay(25);
    QCOMPARE(state.selection(), JalaliDate(1479, 10, 10));
}

void TestJalali::pickerConfirmation() {
    const QDateTime first = localMidnight(1900, 1, 1);
    const QDateTime last = localMidnight(2100, 12, 31);

    JalaliDatePickerState state(first, QDateTime(QDate(2024, 5, 2), QTime(15, 20)), last);
    // The start is 1403/2/13 at 15:20. Choosing day 1 keeps the month, and the confirmed value
    // drops the time of day.
    state.chooseDay(1);
    QCOMPARE(state.confirmedDate(), JalaliDateUtils::jalaliToGregorian(1403, 2, 1));
    QCOMPARE(state.confirmedDate(), localMidnight(2024, 4, 20));

    // Months after the last bound in its year, or before the first in its year, are offered
    // but confirm as the bound itself.
    state.chooseYear(1479);
    state.chooseMonth(11);
    // The selection itself may lie past the bound; the limit is applied when confirmedDate() is
    // read.
    QCOMPARE(state.selection(), JalaliDate(1479, 11, 1));
    QCOMPARE(state.confirmedDate(), last);
    state.chooseYear(1278);
    // The selection is now 1278/2/1, eight months before the first bound in month 10.
    state.chooseMonth(2);
    QCOMPARE(state.confirmedDate(), first);
}

QTEST_GUILESS_MAIN(TestJalali)
#include "tst_jalali.moc"
