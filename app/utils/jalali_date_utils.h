#pragma once

#include "kelvora_export.h"

#include "utils/jalali_date.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelvora {

// The Persian calendar of the client: conversion to and from the Gregorian calendar, the two
// display formats with Persian digits, month names and lengths. Every date the user sees goes
// through here.
//
// The conversion is a plain day count (from Gregorian 1600 and Jalali 979, with 33-year and
// 4-year cycles). Its integer division truncates toward zero while its remainder is never
// negative; for every date from Gregorian 1600 on both are ordinary floor division. Any integer
// input is accepted without overflow: the arithmetic runs in 64 bits.
class KELVORA_CORE_EXPORT JalaliDateUtils {
public:
    JalaliDateUtils() = delete;

    // By the value's own year, month and day: a UTC value by its UTC fields, a local value by
    // its local fields, no time-zone conversion. An invalid value gives JalaliDate(0, 0, 0).
    static JalaliDate gregorianToJalali(const QDateTime &date);
    static JalaliDate gregorianToJalali(const QDate &date);
    // Raw calendar numbers; `year` counts astronomically (0 is the year before 1). A month past
    // 12 counts all twelve months, one below 1 none; the day is added as it is. A resulting year
    // beyond the range of int saturates.
    static JalaliDate gregorianToJalali(int year, int month, int day);

    // Local midnight of the Gregorian day (the first moment of that day where midnight does not
    // exist). The same counting rules as above; a result outside the range of QDate is invalid.
    static QDateTime jalaliToGregorian(int year, int month, int day);
    static QDateTime jalaliToGregorian(const JalaliDate &date);
    // The Gregorian day alone, by the same rules; invalid outside the range of QDate. Finding
    // local midnight costs far more than the calendar arithmetic (a time-zone lookup), so
    // callers that need only the day ask for this.
    static QDate jalaliToGregorianDate(int year, int month, int day);

    // "۱۴۰۳/۰۱/۰۱": year unpadded, month and day two digits. Empty for no date or an invalid one.
    static QString formatDate(const std::optional<QDateTime> &date);
    // "۱۴۰۳/۰۱/۰۱ ۰۹:۰۵": the date text, a blank and the value's own hour and minute. Empty for
    // an invalid value.
    static QString formatDateTime(const QDateTime &date);

    // Every ASCII digit replaced by its Persian form (U+06F0 to U+06F9), all else unchanged.
    static QString toPersianDigits(const QString &text);

    // 31 for months up to 6, 30 up to 11, else 30 in a leap year and 29 otherwise.
    static int daysInJalaliMonth(int year, int month);
    // The 33-year rule: (year mod 33) is one of 1, 5, 9, 13, 17, 22, 26, 30.
    static bool isJalaliLeap(int year);

    // Names of the months 1 to 12 ("فروردین" to "اسفند").
    static const QStringList &monthNames();
    // Name of one month, empty outside 1 to 12.
    static QString monthName(int month);
};

} // namespace kelvora
