#pragma once

#include "kelvora_export.h"

#include <QDate>
#include <QSet>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace kelvora {

// One month of the Persian calendar as a grid: Saturday first, Persian digits, today ringed,
// days with sessions dotted, buttons for the previous and the next month. Clicking a day emits
// dayClicked with its Gregorian date.
class KELVORA_APP_EXPORT AgendaMonthView : public QWidget {
    Q_OBJECT
public:
    explicit AgendaMonthView(QWidget *parent = nullptr);

    // Today's day. The grid moves to its month at first, and later when it showed the month of
    // the day before (a new day at the turn of a month); a month the user went to stays.
    void setToday(const QDate &today);
    void setSessionDays(QSet<QDate> days);
    // Jalali year and month.
    void showMonth(int year, int month);
    void showNextMonth();
    void showPreviousMonth();

    int year() const { return _year; }
    int month() const { return _month; }
    QDate today() const { return _today; }
    bool hasSession(const QDate &day) const { return _sessionDays.contains(day); }
    // The month's title, "آذر ۱۴۰۵".
    QString title() const;
    // Where a day of the shown month is painted; empty for other days.
    QRect dayRect(const QDate &day) const;
    // The day painted at a point, or an invalid date.
    QDate dayAt(const QPoint &point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int headerHeight = 44;
    static constexpr int weekdayHeight = 28;
    static constexpr int rows = 6;
    static constexpr int minimumCell = 36;
    static constexpr int preferredCell = 44;

Q_SIGNALS:
    void dayClicked(const QDate &day);
    void monthChanged(int year, int month);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF _cellRect(int index) const; // 0..41, left to right as read (Saturday first)
    QRectF _gridRect() const;
    QDate _firstDay() const;
    void _placeButtons();

    int _year = 1400;
    int _month = 1;
    QDate _today;
    QSet<QDate> _sessionDays;
    QLabel *_title;
    QAbstractButton *_previous;
    QAbstractButton *_next;
};

} // namespace kelvora
