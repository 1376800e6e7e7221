#pragma once

#include "kelvora_export.h"

#include <QColor>
#include <QWidget>

class QTimer;

namespace kelvora {

// An indeterminate circular progress indicator: a turning arc, painted while visible.
class KELVORA_APP_EXPORT ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSpinner(QWidget *parent = nullptr);

    // An invalid colour paints in the theme's primary colour.
    void setColor(const QColor &color);
    void setDiameter(int diameter);
    void setStrokeWidth(qreal width);
    bool isSpinning() const;

    QSize sizeHint() const override { return QSize(_diameter, _diameter); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *_timer;
    QColor _color;
    int _diameter = 24;
    qreal _strokeWidth = 3;
    int _angle = 0;
};

} // namespace kelvora
