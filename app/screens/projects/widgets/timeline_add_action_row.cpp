/*
 * Lays out and paints the row that heads a timeline: a marker column, a button and an optional
 * filter. The row paints the marker column itself, while the button and the filter are child
 * widgets that _place() positions by hand. _place() runs on each resize and whenever the filter is
 * shown or hidden, because the filter's space is taken from the button. A click on the button
 * reaches the callback given to setOnAdd().
 */
#include "screens/projects/widgets/timeline_add_action_row.h"

#include "configs/theme.h"
#include "screens/projects/painters/dashed_line_painter.h"
#include "screens/projects/widgets/timeline_filter_button.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPainter>

namespace kelvora {

namespace {

const QString addLabel = QStringLiteral("ثبت اقدام بعدی");

// A rounded button: a small filled square with a plus, then the label in the primary colour.
class AddButton : public QAbstractButton {
public:
    explicit AddButton(QWidget *parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("timeline-add-action-button"));
        setText(addLabel);
        setAccessibleName(addLabel);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(AppFonts::vazir(13, QFont::Bold));
        // 8 + 24 + 8 is the square with the space on both sides of it, the same 40 that
        // paintEvent() keeps free beside the label; 12 is the space after the text.
        return QSize(int(8 + 24 + 8 + metrics.horizontalAdvance(addLabel) + 12), 40);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const ColorScheme &colors = CurrentTheme::get().colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = colors.primary;
        // Keyboard focus gets the same stronger tint as hover, so the focused button can be told
        // apart without a mouse.
        tint.setAlphaF(underMouse() || hasFocus() ? 0.12f : 0.06f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The square stands 8 from the leading edge: in a button 150 wide its left is 8, or 150 -
        // 8 - 24 = 118 from right to left.
        const QRectF square(rtl ? width() - 8 - 24 : 8, (height() - 24) / 2.0, 24, 24);
        painter.setBrush(colors.primary);
        painter.drawRoundedRect(square, 7, 7);
        MaterialIcons::paint(painter, square.adjusted(4, 4, -4, -4), MaterialIcons::add,
                             IconVariant::filled, colors.onPrimary, layoutDirection());
        painter.setFont(AppFonts::vazir(13, QFont::Bold));
        painter.setPen(colors.primary);
        const QRectF label =
            rtl ? QRectF(0, 0, width() - 40, height()) : QRectF(40, 0, width() - 40, height());
        painter.drawText(label, Qt::AlignCenter, addLabel);
    }
};

} // namespace

TimelineAddActionRow::TimelineAddActionRow(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("timeline-add-action-row"));
    _add = new AddButton(this);
    // The callback is looked up at the click, so it can be set or replaced after construction;
    // without one a click does nothing.
    connect(_add, &QAbstractButton::clicked, this, [this] {
        if (_onAdd)
            _onAdd();
    });
    _filter = new TimelineFilterButton(this);
    // Starts hidden to agree with `_showFilter`, which is false until setShowFilter() changes
    // both.
    _filter->hide();
    setFixedHeight(rowHeight);
}

// The flag has to be set before _place(), which reads it to decide how much width the button may
// take.
void TimelineAddActionRow::setShowFilter(bool show) {
    _showFilter = show;
    _filter->setVisible(show);
    _place();
}

QSize TimelineAddActionRow::sizeHint() const {
    return QSize(400, rowHeight);
}

void TimelineAddActionRow::resizeEvent(QResizeEvent *) {
    _place();
}

void TimelineAddActionRow::_place() {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // A row 400 wide leaves 400 - 40 = 360 for the button, or 230 while the filter is shown.
    const int available = width() - markerColumn - (_showFilter ? filterSpace : 0);
    // The button takes its preferred width as long as that fits. In a narrow row the limit stops
    // shrinking at 80, so the width never turns negative.
    const int addWidth = std::min(_add->sizeHint().width(), std::max(80, available));
    const int addX = rtl ? width() - markerColumn - addWidth : markerColumn;
    _add->setGeometry(addX, 0, addWidth, 40);
    if (_showFilter) {
        const int w = std::min(_filter->sizeHint().width(), TimelineFilterButton::maximumWidth);
        _filter->setGeometry(0, 2, w, _filter->height()); // the left edge, top-aligned
    }
}

void TimelineAddActionRow::paintEvent(QPaintEvent *) {
    const ColorScheme &colors = CurrentTheme::get().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int columnX = rtl ? width() - markerColumn : 0;
    QColor line = colors.primary;
    line.setAlphaF(0.4f);
    painter.save();
    // The line painter is given only a size, so the origin is moved to the column's top at
    // lineTop. The restore below undoes this before the icon is placed in the row's own
    // coordinates.
    painter.translate(columnX, lineTop);
    DashedLinePainter(line).paint(painter, QSizeF(markerColumn, height() - lineTop));
    painter.restore();
    const QRectF icon(columnX + (markerColumn - 24) / 2.0, 8, 24, 24);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.surface);
    // A disc in the surface colour covers the line behind the icon. It spans 10 to 30 in height
    // while the line starts at 21, so the dashes appear only from 30 down; it has to be painted
    // after the line and before the icon.
    painter.drawEllipse(icon.adjusted(2, 2, -2, -2));
    MaterialIcons::paint(painter, icon, QStringLiteral("add_circle_outline"), IconVariant::outlined,
                         colors.primary, layoutDirection());
}

} // namespace kelvora
