#include "screens/agenda/agenda_month_view.h"

#include "configs/theme.h"
#include "utils/court_sessions.h"
#include "utils/jalali_date_utils.h"
#include "utils/persian_digits.h"
#include "utils/readable_color.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/rtl_mirror.h"
#include "widgets/general/themed.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace kelvora {

namespace {

// Saturday to Friday, one letter each, as Persian calendars head their columns.
const QString weekdayLetters[7] = {
    QStringLiteral("ش"), QStringLiteral("ی"), QStringLiteral("د"), QStringLiteral("س"),
    QStringLiteral("چ"), QStringLiteral("پ"), QStringLiteral("ج"),
};

QToolButton *monthButton(const QString &key, const QString &name, const QString &icon,
                         QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(key);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(36, 36);
    Themed::setIcon(button, icon, IconVariant::filled, &ColorScheme::onSurfaceVariant, 22);
    return button;
}

} // namespace

AgendaMonthView::AgendaMonthView(QWidget *parent)
    : QWidget(parent), _title(new QLabel(this)),
      // In a right-to-left layout the previous month lies to the right (the start side).
      _previous(monthButton(QStringLiteral("agenda-month-previous"), QStringLiteral("ماه قبل"),
                            MaterialIcons::chevronRight, this)),
      _next(monthButton(QStringLiteral("agenda-month-next"), QStringLiteral("ماه بعد"),
                        MaterialIcons::chevronLeft, this)) {
    setObjectName(QStringLiteral("agenda-month"));
    setAccessibleName(QStringLiteral("تقویم ماه"));
    _title->setObjectName(QStringLiteral("agenda-month-title"));
    _title->setTextFormat(Qt::PlainText);
    _title->setAlignment(Qt::AlignCenter);
    _title->setFont(AppFonts::vazir(16, 800));
    Themed::setTextColor(_title, &ColorScheme::onSurface);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(_previous, &QAbstractButton::clicked, this, &AgendaMonthView::showPreviousMonth);
    connect(_next, &QAbstractButton::clicked, this, &AgendaMonthView::showNextMonth);
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    setToday(QDate::currentDate());
}

void AgendaMonthView::setToday(const QDate &today) {
    bool follow = !_today.isValid();
    if (!follow) {
        const JalaliDate before = JalaliDateUtils::gregorianToJalali(_today);
        follow = before.year() == _year && before.month() == _month;
    }
    _today = today;
    if (follow) {
        const JalaliDate jalali = JalaliDateUtils::gregorianToJalali(today);
        showMonth(jalali.year(), jalali.month());
    } else {
        update();
    }
}

void AgendaMonthView::setSessionDays(QSet<QDate> days) {
    _sessionDays = std::move(days);
    update();
}

void AgendaMonthView::showMonth(int year, int month) {
    _year = year;
    _month = std::clamp(month, 1, 12);
    _title->setText(title());
    update();
    Q_EMIT monthChanged(_year, _month);
}

void AgendaMonthView::showNextMonth() {
    if (_month == 12)
        showMonth(_year + 1, 1);
    else
        showMonth(_year, _month + 1);
}

void AgendaMonthView::showPreviousMonth() {
    if (_month == 1)
        showMonth(_year - 1, 12);
    else
        showMonth(_year, _month - 1);
}

QString AgendaMonthView::title() const {
    return JalaliDateUtils::monthName(_month) + u' ' + PersianDigits::number(_year);
}

QSize AgendaMonthView::sizeHint() const {
    return QSize(7 * preferredCell + 16, headerHeight + weekdayHeight + rows * preferredCell + 8);
}

QSize AgendaMonthView::minimumSizeHint() const {
    return QSize(7 * minimumCell + 16, headerHeight + weekdayHeight + rows * minimumCell + 8);
}

QDate AgendaMonthView::_firstDay() const {
    return JalaliDateUtils::jalaliToGregorianDate(_year, _month, 1);
}

QRectF AgendaMonthView::_gridRect() const {
    const qreal cell =
        std::clamp<qreal>((width() - 16) / 7.0, minimumCell, qreal(preferredCell) + 12);
    const qreal gridWidth = cell * 7;
    const qreal left = (width() - gridWidth) / 2;
    // Rows share the height the widget has; a wide cell never pushes the last row out of it.
    const qreal rowHeight =
        std::max<qreal>(minimumCell, (height() - headerHeight - weekdayHeight - 8) / rows);
    return QRectF(left, headerHeight + weekdayHeight, gridWidth, rowHeight * rows);
}

QRectF AgendaMonthView::_cellRect(int index) const {
    const QRectF grid = _gridRect();
    const qreal cellWidth = grid.width() / 7;
    const qreal cellHeight = grid.height() / rows;
    const QRectF logical(grid.left() + (index % 7) * cellWidth,
                         grid.top() + (index / 7) * cellHeight, cellWidth, cellHeight);
    return RtlMirror(QRectF(rect()), layoutDirection())(logical);
}

QRect AgendaMonthView::dayRect(const QDate &day) const {
    const QDate first = _firstDay();
    const qint64 offset = first.daysTo(day);
    if (!first.isValid() || offset < 0 ||
        offset >= JalaliDateUtils::daysInJalaliMonth(_year, _month))
        return {};
    const int lead = (first.dayOfWeek() + 1) % 7; // Saturday is column 0
    return _cellRect(lead + int(offset)).toAlignedRect();
}

QDate AgendaMonthView::dayAt(const QPoint &point) const {
    const QDate first = _firstDay();
    const int length = JalaliDateUtils::daysInJalaliMonth(_year, _month);
    for (int offset = 0; offset < length; ++offset) {
        const QDate day = first.addDays(offset);
        if (dayRect(day).contains(point))
            return day;
    }
    return {};
}

void AgendaMonthView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _placeButtons();
}

void AgendaMonthView::_placeButtons() {
    const QRectF grid = _gridRect();
    const RtlMirror mirror(QRectF(rect()), layoutDirection());
    // Previous at the start of the title row, next at its end.
    _previous->setGeometry(mirror(QRectF(grid.left(), 4, 36, 36)).toAlignedRect());
    _next->setGeometry(mirror(QRectF(grid.right() - 36, 4, 36, 36)).toAlignedRect());
    _title->setGeometry(QRect(int(grid.left()) + 40, 4, int(grid.width()) - 80, 36));
}

void AgendaMonthView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &colors = CurrentTheme::get().colors;
    const QRectF grid = _gridRect();
    const qreal cellWidth = grid.width() / 7;
    const RtlMirror mirror(QRectF(rect()), layoutDirection());
    // Fridays, the weekly holiday, in the error colour made readable on the page.
    const QColor holiday = ReadableColor::on(colors.error, colors.scaffoldBackground);

    painter.setFont(AppFonts::vazir(12, QFont::Bold));
    painter.setPen(colors.onSurfaceVariant);
    for (int column = 0; column < 7; ++column) {
        const QRectF cell(grid.left() + column * cellWidth, headerHeight, cellWidth, weekdayHeight);
        painter.setPen(column == 6 ? holiday : colors.onSurfaceVariant);
        painter.drawText(mirror(cell), Qt::AlignCenter, weekdayLetters[column]);
    }

    const QDate first = _firstDay();
    if (!first.isValid())
        return;
    const int length = JalaliDateUtils::daysInJalaliMonth(_year, _month);
    for (int offset = 0; offset < length; ++offset) {
        const QDate day = first.addDays(offset);
        const QRectF cell = QRectF(dayRect(day));
        const qreal side = std::min(cell.width(), cell.height()) - 6;
        const QRectF disc(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
        const bool isToday = day == _today;
        const bool friday = day.dayOfWeek() == 5;
        QColor text = friday ? holiday : colors.onSurface;
        if (isToday) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.primary);
            painter.drawEllipse(disc);
            text = colors.onPrimary;
        }
        painter.setFont(AppFonts::vazir(14, isToday ? 800 : 500));
        painter.setPen(text);
        painter.drawText(disc.adjusted(0, -4, 0, -4), Qt::AlignCenter,
                         PersianDigits::number(offset + 1));
        if (_sessionDays.contains(day)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(isToday ? colors.onPrimary : colors.primary);
            painter.drawEllipse(QPointF(disc.center().x(), disc.bottom() - 6), 2.5, 2.5);
        }
    }
}

void AgendaMonthView::mouseReleaseEvent(QMouseEvent *event) {
    const QDate day = dayAt(event->position().toPoint());
    if (day.isValid() && event->button() == Qt::LeftButton)
        Q_EMIT dayClicked(day);
    QWidget::mouseReleaseEvent(event);
}

} // namespace kelvora
