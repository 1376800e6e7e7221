#include "utils/jalali_date_utils.h"

#include <QtTest>

#include <limits>

using namespace kelvora;

// The day-only conversion must give exactly the day of the local-midnight conversion, and an
// invalid day where that one gives an invalid value.
class TestJalaliGregorianDate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameDayAsLocalMidnight();
    void invalidOutsideTheRangeOfQDate();
};

void TestJalaliGregorianDate::sameDayAsLocalMidnight() {
    int days = 0;
    for (QDate day(1900, 1, 1); day <= QDate(2100, 12, 31); day = day.addDays(1), ++days) {
        const JalaliDate j = JalaliDateUtils::gregorianToJalali(day);
        const QDate back = JalaliDateUtils::jalaliToGregorianDate(j.year(), j.month(), j.day());
        if (back != day || back != JalaliDateUtils::jalaliToGregorian(j).date())
            QFAIL(qPrintable(day.toString(Qt::ISODate) + " -> " + j.toString() + " -> " +
                             back.toString(Qt::ISODate)));
    }
    QCOMPARE(days, 73414);
    // Counting rules shared with the other form: day 0 and month 13 roll over.
    QCOMPARE(JalaliDateUtils::jalaliToGregorianDate(1403, 1, 0), QDate(2024, 3, 19));
    QCOMPARE(JalaliDateUtils::jalaliToGregorianDate(1402, 13, 1), QDate(2024, 3, 20));
}

void TestJalaliGregorianDate::invalidOutsideTheRangeOfQDate() {
    // Jalali years this late fall past the last Gregorian year an int holds.
    constexpr int huge = std::numeric_limits<int>::max();
    for (const int year : {huge, huge - 50}) {
        QVERIFY(!JalaliDateUtils::jalaliToGregorianDate(year, 1, 1).isValid());
        QVERIFY(!JalaliDateUtils::jalaliToGregorian(year, 1, 1).isValid());
    }
}

QTEST_GUILESS_MAIN(TestJalaliGregorianDate)
#include "tst_jalali_gregorian_date.moc"
