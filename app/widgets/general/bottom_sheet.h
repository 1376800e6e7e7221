#pragma once

#include "kelvora_export.h"

#include "widgets/general/overlay_panel.h"

#include <QCoroTask>
#include <QPointer>

class QVariantAnimation;
class QVBoxLayout;

namespace kelvora {

// A modal sheet rising from the bottom of the window over the barrier, with a drag handle.
// It slides in and out; dragging it down past half its height (or flinging it down) dismisses
// it with none, as do an outside tap and Escape. Its height follows its content up to a
// fraction of the window's height.
class KELVORA_APP_EXPORT BottomSheet : public OverlayPanel {
    Q_OBJECT
public:
    explicit BottomSheet(QWidget *parent = nullptr);

    static QCoro::Task<QVariant> show(QWidget *context, BottomSheet *sheet);
    using QWidget::show;

    // Takes ownership; the previous content is deleted.
    void setContent(QWidget *content);
    QWidget *content() const { return _content; }

    void setMaxHeightFraction(qreal fraction);
    void setShowDragHandle(bool show);

    // How far the sheet is shown, 0 (below the window) to 1 (resting).
    qreal progress() const { return _progress; }

    static constexpr qreal defaultMaxHeightFraction = 9.0 / 16.0;
    static constexpr int maximumWidth = 640;
    static constexpr qreal topRadius = 28;
    static constexpr int handleAreaHeight = 36;
    static constexpr QSize handleSize{32, 4};
    static constexpr int enterDurationMs = 250;
    static constexpr int exitDurationMs = 200;
    static constexpr qreal dismissFraction = 0.5; // of the sheet's height
    static constexpr qreal flingVelocity = 700;   // logical pixels per second, downwards

    QRect restingGeometry(const QSize &area) const override;
    QRect currentGeometry(const QSize &area) const override;
    qreal presence() const override;

protected:
    void animateIn() override;
    void animateOut(std::function<void()> done) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _animateProgress(qreal to, int durationMs, std::function<void()> done);
    void _animateDragBack();

    QVBoxLayout *_layout;
    QPointer<QWidget> _content;
    QVariantAnimation *_animation;
    qreal _maxHeightFraction = defaultMaxHeightFraction;
    bool _showDragHandle = true;
    qreal _progress = 0;
    qreal _dragOffset = 0;
    bool _dragging = false;
    qreal _pressY = 0;
    qreal _lastY = 0;
    quint64 _lastMoveTime = 0;
    qreal _velocity = 0;
};

} // namespace kelvora
