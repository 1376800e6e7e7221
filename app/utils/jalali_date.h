#pragma once

#include "kelvora_export.h"

#include <QString>

namespace kelvora {

// A day of the Persian (Solar Hijri) calendar: year, month 1 to 12 and day 1 to 31. A value
// record, never changed once built.
class KELVORA_CORE_EXPORT JalaliDate {
public:
    constexpr JalaliDate(int year, int month, int day) : _year(year), _month(month), _day(day) {}

    constexpr int year() const { return _year; }
    constexpr int month() const { return _month; }
    constexpr int day() const { return _day; }

    constexpr bool operator==(const JalaliDate &) const = default;
    constexpr auto operator<=>(const JalaliDate &) const = default;

    // "year/month/day" with ASCII digits and no padding, for logs and test output.
    QString toString() const;

private:
    int _year;
    int _month;
    int _day;
};

} // namespace kelvora
