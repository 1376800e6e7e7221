#include "utils/jalali_date_picker_state.h"

#include "utils/jalali_date_utils.h"

#include <algorithm>

namespace kelvora {

namespace {

QDateTime bounded(const QDateTime &value, const QDateTime &low, const QDateTime &high) {
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

} // namespace

JalaliDatePickerState::JalaliDatePickerState(const QDateTime &firstDate,
                                             const QDateTime &initialDate,
                                             const QDateTime &lastDate)
    : _firstDate(firstDate), _lastDate(lastDate),
      _first(JalaliDateUtils::gregorianToJalali(firstDate)),
      _last(JalaliDateUtils::gregorianToJalali(lastDate)), _year(0), _month(0), _day(0) {
    const JalaliDate initial =
        JalaliDateUtils::gregorianToJalali(bounded(initialDate, firstDate, lastDate));
    _year = initial.year();
    _month = initial.month();
    _day = initial.day();
    _correctDay();
}

void JalaliDatePickerState::chooseYear(int year) {
    _year = year;
    _correctDay();
}

void JalaliDatePickerState::chooseMonth(int month) {
    _month = month;
    _day = std::min(_day, JalaliDateUtils::daysInJalaliMonth(_year, _month));
    _correctDay();
}

void JalaliDatePickerState::chooseDay(int day) {
    _day = day;
    _correctDay();
}

QList<int> JalaliDatePickerState::yearChoices() const {
    QList<int> years;
    for (int year = _first.year(); year <= _last.year(); ++year)
        years.append(year);
    return years;
}

QList<int> JalaliDatePickerState::dayChoices() const {
    QList<int> days;
    for (int day = lowestDay(), highest = highestDay(); day <= highest; ++day)
        days.append(day);
    return days;
}

int JalaliDatePickerState::lowestDay() const {
    return _inFirstMonth() ? _first.day() : 1;
}

int JalaliDatePickerState::highestDay() const {
    return _inLastMonth() ? _last.day() : JalaliDateUtils::daysInJalaliMonth(_year, _month);
}

QDateTime JalaliDatePickerState::confirmedDate() const {
    return bounded(JalaliDateUtils::jalaliToGregorian(_year, _month, _day), _firstDate, _lastDate);
}

void JalaliDatePickerState::_correctDay() {
    if (_inFirstMonth() && _day < _first.day())
        _day = _first.day();
    if (_inLastMonth() && _day > _last.day())
        _day = _last.day();
    _day = std::min(_day, JalaliDateUtils::daysInJalaliMonth(_year, _month));
}

bool JalaliDatePickerState::_inFirstMonth() const {
    return _year == _first.year() && _month == _first.month();
}

bool JalaliDatePickerState::_inLastMonth() const {
    return _year == _last.year() && _month == _last.month();
}

} // namespace kelvora
