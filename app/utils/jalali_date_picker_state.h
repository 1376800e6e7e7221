#pragma once

#include "kelvora_export.h"

#include "utils/jalali_date.h"

#include <QDateTime>
#include <QList>

namespace kelvora {

// What the Jalali date-picker dialog shows and returns, without the dialog: the selected year,
// month and day between two bounds, the choices of its three drop-downs and the date it
// confirms. The dialog rebuilds its fields from here after every choice.
class KELVORA_CORE_EXPORT JalaliDatePickerState {
public:
    // The selection starts at `initialDate`, brought within [firstDate, lastDate] first so that
    // its year is always among the year choices.
    JalaliDatePickerState(const QDateTime &firstDate, const QDateTime &initialDate,
                          const QDateTime &lastDate);

    JalaliDate first() const { return _first; }
    JalaliDate last() const { return _last; }
    JalaliDate selection() const { return JalaliDate(_year, _month, _day); }

    void chooseYear(int year);
    // Also lowers the day to the length of the new month when it exceeds it.
    void chooseMonth(int month);
    void chooseDay(int day);

    // Every year from the first bound's to the last bound's.
    QList<int> yearChoices() const;
    // The days offered for the selected month: from the first bound's day when the selection is
    // in that bound's month (else 1) to the last bound's day when it is in that one's (else the
    // month's length).
    QList<int> dayChoices() const;
    int lowestDay() const;
    int highestDay() const;

    // The selection as a local midnight, held within [firstDate, lastDate].
    QDateTime confirmedDate() const;

private:
    // Run after every change, as the dialog's rebuild: keeps the day within the bounds and
    // within the month.
    void _correctDay();
    bool _inFirstMonth() const;
    bool _inLastMonth() const;

    QDateTime _firstDate;
    QDateTime _lastDate;
    JalaliDate _first;
    JalaliDate _last;
    int _year;
    int _month;
    int _day;
};

} // namespace kelvora
