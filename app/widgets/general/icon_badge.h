#pragma once

#include "kelvora_export.h"

#include "widgets/general/material_icons.h"
#include "widgets/general/themed.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace kelvora {

// A Material glyph on a round or rounded-square background of its own, `size` pixels square,
// repainted when the theme changes. Screens give it the look; the painting is the same everywhere.
class KELVORA_APP_EXPORT IconBadge : public QWidget {
public:
    struct Look {
        SchemeColor fill;
        SchemeColor glyph;
        IconVariant variant = IconVariant::round;
        // Below zero: a circle.
        qreal cornerRadius = -1;
        // Space between the badge's edge and the glyph, on every side.
        qreal glyphInset = 0;
        // A hairline inside the edge, where the badge sits on a picture.
        std::optional<SchemeColor> outline;
    };

    IconBadge(QString icon, int size, Look look, QWidget *parent = nullptr);

    // `color` at `alpha`, the usual fill behind a glyph drawn in `color` itself.
    static SchemeColor tint(SchemeColor color, qreal alpha);
    // The glyph in `color` on a circle of `color` at `alpha`, a quarter of the size inset.
    static Look tintedCircle(SchemeColor color, qreal alpha, int size,
                             IconVariant variant = IconVariant::round);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _icon;
    Look _look;
};

} // namespace kelvora
