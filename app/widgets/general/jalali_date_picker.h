#pragma once

#include "kelvora_export.h"

#include "utils/jalali_date_picker_state.h"
#include "widgets/general/dialog.h"

#include <QCoroTask>
#include <QDateTime>
#include <optional>

class QComboBox;
class QGridLayout;

namespace kelvora {

// The modal Jalali date picker "انتخاب تاریخ": three drop-downs (year, month, day) between two
// bounds, "انصراف" and "تأیید". The one widget file of the calendar, kept apart from
// JalaliDateUtils so the calendar itself stays free of widgets.
class KELVORA_APP_EXPORT JalaliDatePickerDialog : public Dialog {
    Q_OBJECT
public:
    JalaliDatePickerDialog(const QDateTime &firstDate, const QDateTime &initialDate,
                           const QDateTime &lastDate, QWidget *parent = nullptr);

    const JalaliDatePickerState &state() const { return _state; }
    QComboBox *yearField() const { return _year; }
    QComboBox *monthField() const { return _month; }
    QComboBox *dayField() const { return _day; }
    // Whether the three fields stand in one row (content at least 300 wide).
    bool fieldsInOneRow() const { return _oneRow; }

    static constexpr int oneRowFrom = 300;
    static constexpr int fieldGap = 8;
    static constexpr int rowGap = 12;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Fills the three fields from the state; runs after every choice.
    void _rebuild();
    void _arrange(int contentWidth);

    JalaliDatePickerState _state;
    QWidget *_fields;
    QGridLayout *_grid;
    QComboBox *_year;
    QComboBox *_month;
    QComboBox *_day;
    QList<QWidget *> _cells; // caption over field, one per drop-down
    bool _oneRow = true;
    bool _rebuilding = false;
};

// Opens the picker over the window of `context`; gives the chosen date (local midnight, held
// within [firstDate, lastDate]) or none when cancelled or dismissed.
KELVORA_APP_EXPORT QCoro::Task<std::optional<QDateTime>> showJalaliDatePicker(QWidget *context,
                                                                              QDateTime firstDate,
                                                                              QDateTime initialDate,
                                                                              QDateTime lastDate);

} // namespace kelvora
