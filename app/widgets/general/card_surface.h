#pragma once

#include "kelvora_export.h"

#include "widgets/general/themed.h"

#include <QWidget>

class QPainter;

#include <optional>

namespace kelvora {

// The rounded surface behind a group of controls: a fill from the theme, an optional hairline
// just inside its edge, repainted when the theme changes. Children are laid out on it as usual.
class KELVORA_APP_EXPORT CardSurface : public QWidget {
public:
    struct Look {
        SchemeColor fill = &ColorScheme::surface;
        std::optional<SchemeColor> outline = SchemeColor(&ColorScheme::outlineVariant);
        qreal radius = 16;
    };

    explicit CardSurface(QWidget *parent = nullptr);
    explicit CardSurface(Look look, QWidget *parent = nullptr);

    // The rounded shape (a circle for a radius below zero) filled, with a hairline just inside
    // its edge when `outline` is valid: the card's surface, and the badges' ground.
    static void paintShape(QPainter &painter, const QRectF &rect, const QColor &fill,
                           const QColor &outline, qreal radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look _look;
};

} // namespace kelvora
