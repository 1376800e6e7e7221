#include "widgets/general/bottom_sheet.h"

#include "configs/theme.h"
#include "widgets/general/overlay_layer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kelvora {

namespace {
// A move shorter than this tells nothing about speed (events delivered in a burst).
constexpr qint64 minimumVelocitySampleMs = 8;
constexpr int dragBackDurationMs = 150;
} // namespace

BottomSheet::BottomSheet(QWidget *parent)
    : OverlayPanel(parent), _layout(new QVBoxLayout(this)),
      _animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("bottom-sheet"));
    _layout->setContentsMargins(0, handleAreaHeight, 0, 0);
    _layout->setSpacing(0);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

QCoro::Task<QVariant> BottomSheet::show(QWidget *context, BottomSheet *sheet) {
    return OverlayPanel::present(context, sheet);
}

void BottomSheet::setContent(QWidget *content) {
    if (_content == content)
        return;
    if (_content)
        _content->deleteLater();
    _content = content;
    if (content)
        _layout->addWidget(content);
    relayout();
}

void BottomSheet::setMaxHeightFraction(qreal fraction) {
    _maxHeightFraction = std::clamp(fraction, 0.0, 1.0);
    relayout();
}

void BottomSheet::setShowDragHandle(bool show) {
    _showDragHandle = show;
    _layout->setContentsMargins(0, show ? handleAreaHeight : 0, 0, 0);
    relayout();
}

QRect BottomSheet::restingGeometry(const QSize &area) const {
    const int width = std::min(area.width(), maximumWidth);
    const int natural = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
    const int height = std::min(natural, int(area.height() * _maxHeightFraction));
    return QRect((area.width() - width) / 2, area.height() - height, width, height);
}

QRect BottomSheet::currentGeometry(const QSize &area) const {
    QRect resting = restingGeometry(area);
    const qreal hidden = (1.0 - _progress) * resting.height() + _dragOffset;
    resting.translate(0, qRound(hidden));
    return resting;
}

qreal BottomSheet::presence() const {
    const int h = height() > 0 ? height() : 1;
    return std::clamp(_progress - _dragOffset / h, 0.0, 1.0);
}

void BottomSheet::animateIn() {
    _progress = 0;
    relayout();
    _animateProgress(1.0, enterDurationMs, {});
}

void BottomSheet::animateOut(std::function<void()> done) {
    // A sheet let go after a drag leaves from where it was dropped.
    if (height() > 0 && _dragOffset > 0) {
        _progress = std::clamp(_progress - _dragOffset / height(), 0.0, 1.0);
        _dragOffset = 0;
    }
    _dragging = false;
    _animateProgress(0.0, exitDurationMs, std::move(done));
}

void BottomSheet::_animateProgress(qreal to, int durationMs, std::function<void()> done) {
    _animation->stop();
    _animation->disconnect(this);
    _animation->setStartValue(_progress);
    _animation->setEndValue(to);
    _animation->setDuration(durationMs);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _progress = value.toReal();
        relayout();
    });
    connect(_animation, &QVariantAnimation::finished, this, [this, to, done] {
        _progress = to;
        relayout();
        if (done)
            done();
    });
    _animation->start();
}

void BottomSheet::_animateDragBack() {
    auto *back = new QVariantAnimation(this);
    back->setStartValue(_dragOffset);
    back->setEndValue(0.0);
    back->setDuration(dragBackDurationMs);
    back->setEasingCurve(QEasingCurve::OutCubic);
    connect(back, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (_dragging || isFinished())
            return;
        _dragOffset = value.toReal();
        relayout();
    });
    back->start(QAbstractAnimation::DeleteWhenStopped);
}

void BottomSheet::paintEvent(QPaintEvent *) {
    const auto &colors = CurrentTheme::get().colors;
    const QColor fill =
        colors.surfaceContainerLow.isValid() ? colors.surfaceContainerLow : colors.surface;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rounded at the top only: the bottom edge sits on the window's edge.
    QPainterPath path;
    const QRectF box(rect());
    path.addRoundedRect(box.adjusted(0, 0, 0, topRadius), topRadius, topRadius);
    painter.setClipRect(box);
    painter.fillPath(path, fill);
    if (_showDragHandle) {
        QColor handle = colors.onSurfaceVariant;
        handle.setAlphaF(0.4f);
        const QRectF bar((width() - handleSize.width()) / 2.0,
                         (handleAreaHeight - handleSize.height()) / 2.0, handleSize.width(),
                         handleSize.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(handle);
        painter.drawRoundedRect(bar, 2, 2);
    }
}

void BottomSheet::mousePressEvent(QMouseEvent *event) {
    event->accept();
    if (event->button() != Qt::LeftButton || isFinished())
        return;
    _dragging = true;
    _pressY = event->globalPosition().y() - _dragOffset;
    _lastY = event->globalPosition().y();
    _velocity = 0;
    _lastMoveTime = event->timestamp();
}

void BottomSheet::mouseMoveEvent(QMouseEvent *event) {
    event->accept();
    if (!_dragging)
        return;
    const qreal y = event->globalPosition().y();
    // Speed from the events' own times, so a busy event loop does not fake a fling.
    const qint64 elapsed = qint64(event->timestamp()) - qint64(_lastMoveTime);
    _lastMoveTime = event->timestamp();
    _velocity = elapsed >= minimumVelocitySampleMs ? (y - _lastY) * 1000.0 / elapsed : 0.0;
    _lastY = y;
    _dragOffset = std::max<qreal>(0, y - _pressY);
    relayout();
}

void BottomSheet::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    if (!_dragging)
        return;
    _dragging = false;
    const bool farEnough = height() > 0 && _dragOffset > height() * dismissFraction;
    const bool flung = _velocity > flingVelocity && _dragOffset > 0;
    if (farEnough || flung)
        close();
    else if (_dragOffset > 0)
        _animateDragBack();
}

} // namespace kelvora
