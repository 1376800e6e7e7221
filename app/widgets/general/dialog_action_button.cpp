/*
 * Paints a round-ended button by hand and sizes it from its label. The size hints and the painting
 * take padding from one helper, so the room asked for matches the room the text is drawn in. Hover
 * is kept in a flag by the enter and leave events, while pressed, focused and enabled are read at
 * paint time. Colours are looked up on each paint, so a theme change needs only a repaint.
 */
#include "widgets/general/dialog_action_button.h"

#include "configs/theme.h"
#include "widgets/general/adaptive_button_label.h"
#include "widgets/general/app_fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace kelvora {

DialogActionButton::DialogActionButton(const QString &label, Kind kind, QWidget *parent)
    : QAbstractButton(parent), _kind(kind) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

int DialogActionButton::_padding() const {
    return _kind == Kind::filled ? horizontalPadding : horizontalPadding / 2;
}

QFont DialogActionButton::_labelFont() const {
    return AppFonts::vazir(fontPixelSize, QFont::Medium);
}

QSize DialogActionButton::sizeHint() const {
    const qreal textWidth = QFontMetricsF(_labelFont()).horizontalAdvance(text());
    // Rounded up so a fractional advance never leaves the text short: a 50.3 px label gives 51 +
    // 48 = 99 px when filled and 51 + 24 = 75 px as text.
    return QSize(qCeil(textWidth) + 2 * _padding(), buttonHeight);
}

QSize DialogActionButton::minimumSizeHint() const {
    // The label's width is left out, so a layout may narrow the button below its text, which is
    // then fitted while painting.
    return QSize(2 * _padding(), buttonHeight);
}

void DialogActionButton::paintEvent(QPaintEvent *) {
    const auto &colors = CurrentTheme::get().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the smoothed edge inside the widget; at 40 px high the box is 39
    // and the radius 19.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    QColor foreground = _kind == Kind::filled ? colors.onPrimary : colors.primary;
    if (_kind == Kind::filled) {
        QColor fill = colors.primary;
        if (!isEnabled()) {
            fill = colors.onSurface;
            fill.setAlphaF(0.12f);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, radius, radius);
    }
    if (!isEnabled()) {
        foreground = colors.onSurface;
        foreground.setAlphaF(0.38f);
    }
    if ((_hovered || isDown() || hasFocus()) && isEnabled()) {
        QColor overlay = _kind == Kind::filled ? colors.onPrimary : colors.primary;
        // Pressed wins over hover and focus, which share the lighter tint and do not add up.
        overlay.setAlphaF(isDown() ? 0.12f : 0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(overlay);
        painter.drawRoundedRect(box, radius, radius);
    }
    AdaptiveButtonLabel::paintFitted(painter,
                                     QRectF(rect()).adjusted(_padding(), 0, -_padding(), 0), text(),
                                     _labelFont(), foreground, Qt::AlignCenter, layoutDirection());
}

void DialogActionButton::enterEvent(QEnterEvent *event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DialogActionButton::leaveEvent(QEvent *event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace kelvora
