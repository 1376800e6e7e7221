/*
 * Animates an arc by advancing an angle on a timer and repainting. The timer runs only between the
 * show and hide events, so a hidden spinner costs no ticks, and the angle is kept for the next
 * showing.
 */
#include "widgets/general/progress_spinner.h"

#include "configs/theme.h"

#include <QPainter>
#include <QTimer>

namespace kelvora {

namespace {
constexpr int frameIntervalMs = 16;
// A full turn takes 360 / 6 = 60 ticks, about 960 ms at 16 ms each.
constexpr int degreesPerFrame = 6;
constexpr int arcSpanDegrees = 270;
} // namespace

ProgressSpinner::ProgressSpinner(QWidget *parent) : QWidget(parent), _timer(new QTimer(this)) {
    setObjectName(QStringLiteral("progress-spinner"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _timer->setInterval(frameIntervalMs);
    connect(_timer, &QTimer::timeout, this, [this] {
        _angle = (_angle + degreesPerFrame) % 360;
        update();
    });
}

void ProgressSpinner::setColor(const QColor &color) {
    _color = color;
    update();
}

void ProgressSpinner::setDiameter(int diameter) {
    _diameter = diameter;
    updateGeometry();
    update();
}

void ProgressSpinner::setStrokeWidth(qreal width) {
    _strokeWidth = width;
    update();
}

bool ProgressSpinner::isSpinning() const {
    return _timer->isActive();
}

void ProgressSpinner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = _color.isValid() ? _color : CurrentTheme::get().colors.primary;
    painter.setPen(QPen(color, _strokeWidth, Qt::SolidLine, Qt::RoundCap));
    // The pen is centred on the arc, so half its width falls outside the box: 24 with a stroke of
    // 3 gives a side of 21, inset by 1.5.
    const qreal side = std::min(width(), height()) - _strokeWidth;
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise; the minus sign makes the arc
    // turn clockwise.
    painter.drawArc(box, -_angle * 16, arcSpanDegrees * 16);
}

void ProgressSpinner::showEvent(QShowEvent *) {
    _timer->start();
}

void ProgressSpinner::hideEvent(QHideEvent *) {
    _timer->stop();
}

} // namespace kelvora
