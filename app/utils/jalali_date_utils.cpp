#include "utils/jalali_date_utils.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kelvora {

namespace {

constexpr std::array<qint64, 12> kGregorianMonthDays{31, 28, 31, 30, 31, 30,
                                                     31, 31, 30, 31, 30, 31};
// Month 12 with its common length: a count adds it only for a month number past 12.
constexpr std::array<qint64, 12> kJalaliMonthDays{31, 31, 31, 31, 31, 31, 30, 30, 30, 30, 30, 29};

// Remainder that is never negative (the divisor is added to a negative truncated remainder).
// Division itself is C++'s, which truncates toward zero, as the day count expects.
constexpr qint64 mod(qint64 value, qint64 divisor) {
    const qint64 rest = value % divisor;
    return rest < 0 ? rest + divisor : rest;
}

constexpr bool isGregorianLeap(qint64 year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Number of leading months whose lengths a count for `month` adds: months 1 to month - 1,
// bounded by the twelve months there are.
constexpr qint64 monthsBefore(qint64 month) {
    return std::clamp<qint64>(month - 1, 0, 12);
}

int saturatedInt(qint64 value) {
    return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

// Qt has no year 0: its year -1 is the astronomical year 0.
qint64 astronomicalYear(const QDate &date) {
    return date.year() < 0 ? qint64(date.year()) + 1 : date.year();
}

QString twoDigits(int value) {
    return QString::number(value).rightJustified(2, u'0');
}

} // namespace

JalaliDate JalaliDateUtils::gregorianToJalali(const QDateTime &date) {
    return date.isValid() ? gregorianToJalali(date.date()) : JalaliDate(0, 0, 0);
}

JalaliDate JalaliDateUtils::gregorianToJalali(const QDate &date) {
    if (!date.isValid())
        return JalaliDate(0, 0, 0);
    // astronomicalYear only moves negative years up by one, so it stays within int.
    return gregorianToJalali(static_cast<int>(astronomicalYear(date)), date.month(), date.day());
}

JalaliDate JalaliDateUtils::gregorianToJalali(int year, int month, int day) {
    const qint64 gy = qint64(year) - 1600;
    const qint64 gm = qint64(month) - 1;
    const qint64 gd = qint64(day) - 1;

    qint64 days = 365 * gy + (gy + 3) / 4 - (gy + 99) / 100 + (gy + 399) / 400;
    days += gd;
    const qint64 months = monthsBefore(gm + 1);
    for (qint64 i = 0; i < months; ++i)
        days += kGregorianMonthDays[i] + (i == 1 && isGregorianLeap(year) ? 1 : 0);

    qint64 j = days - 79;
    const qint64 cycles = j / 12053;
    j = mod(j, 12053);
    qint64 jy = 979 + 33 * cycles + 4 * (j / 1461);
    j = mod(j, 1461);
    if (j >= 366) {
        jy += (j - 1) / 365;
        j = mod(j - 1, 365);
    }

    // j is now a day of the year, 0 to 365; months 1 to 11 are walked, month 12 takes the rest.
    int jm = 12;
    for (int i = 0; i < 11; ++i) {
        if (j < kJalaliMonthDays[i]) {
            jm = i + 1;
            break;
        }
        j -= kJalaliMonthDays[i];
    }
    return JalaliDate(saturatedInt(jy), jm, static_cast<int>(j + 1));
}

QDateTime JalaliDateUtils::jalaliToGregorian(int year, int month, int day) {
    const QDate date = jalaliToGregorianDate(year, month, day);
    return date.isValid() ? date.startOfDay() : QDateTime();
}

QDate JalaliDateUtils::jalaliToGregorianDate(int year, int month, int day) {
    const qint64 jy = qint64(year) - 979;
    const qint64 jm = qint64(month) - 1;
    const qint64 jd = qint64(day) - 1;

    qint64 days = 365 * jy + (jy / 33) * 8 + (mod(jy, 33) + 3) / 4;
    const qint64 months = monthsBefore(jm + 1);
    for (qint64 i = 0; i < months; ++i)
        days += kJalaliMonthDays[i];
    days += jd;

    qint64 g = days + 79;
    qint64 gy = 1600 + 400 * (g / 146097);
    g = mod(g, 146097);
    bool leap = true;
    if (g >= 36525) {
        --g;
        gy += 100 * (g / 36524);
        g = mod(g, 36524);
        if (g >= 365)
            ++g;
        else
            leap = false;
    }
    gy += 4 * (g / 1461);
    g = mod(g, 1461);
    if (g >= 366) {
        leap = false;
        --g;
        gy += g / 365;
        g = mod(g, 365);
    }

    // g is now a day of a year of 365 or, when leap, 366 days, so some month holds it.
    int gm = 12;
    for (int i = 0; i < 12; ++i) {
        const qint64 length = kGregorianMonthDays[i] + (i == 1 && leap ? 1 : 0);
        if (g < length) {
            gm = i + 1;
            break;
        }
        g -= length;
    }

    const qint64 qtYear = gy <= 0 ? gy - 1 : gy;
    if (qtYear < std::numeric_limits<int>::min() || qtYear > std::numeric_limits<int>::max())
        return QDate();
    return QDate(static_cast<int>(qtYear), gm, static_cast<int>(g + 1));
}

QDateTime JalaliDateUtils::jalaliToGregorian(const JalaliDate &date) {
    return jalaliToGregorian(date.year(), date.month(), date.day());
}

QString JalaliDateUtils::formatDate(const std::optional<QDateTime> &date) {
    if (!date || !date->isValid())
        return QString();
    const JalaliDate j = gregorianToJalali(*date);
    return toPersianDigits(QString::number(j.year()) + u'/' + twoDigits(j.month()) + u'/' +
                           twoDigits(j.day()));
}

QString JalaliDateUtils::formatDateTime(const QDateTime &date) {
    if (!date.isValid())
        return QString();
    const QTime time = date.time();
    return formatDate(date) + u' ' +
           toPersianDigits(twoDigits(time.hour()) + u':' + twoDigits(time.minute()));
}

QString JalaliDateUtils::toPersianDigits(const QString &text) {
    QString result = text;
    for (QChar &c : result) {
        if (c >= u'0' && c <= u'9')
            c = QChar(char16_t(0x06F0 + (c.unicode() - u'0')));
    }
    return result;
}

int JalaliDateUtils::daysInJalaliMonth(int year, int month) {
    if (month <= 6)
        return 31;
    if (month <= 11)
        return 30;
    return isJalaliLeap(year) ? 30 : 29;
}

bool JalaliDateUtils::isJalaliLeap(int year) {
    switch (mod(year, 33)) {
    case 1:
    case 5:
    case 9:
    case 13:
    case 17:
    case 22:
    case 26:
    case 30:
        return true;
    default:
        return false;
    }
}

const QStringList &JalaliDateUtils::monthNames() {
    static const QStringList names{
        QStringLiteral("فروردین"), QStringLiteral("اردیبهشت"), QStringLiteral("خرداد"),
        QStringLiteral("تیر"),     QStringLiteral("مرداد"),    QStringLiteral("شهریور"),
        QStringLiteral("مهر"),     QStringLiteral("آبان"),     QStringLiteral("آذر"),
        QStringLiteral("دی"),      QStringLiteral("بهمن"),     QStringLiteral("اسفند")};
    return names;
}

QString JalaliDateUtils::monthName(int month) {
    return month >= 1 && month <= 12 ? monthNames().at(month - 1) : QString();
}

} // namespace kelvora
