#include "widgets/general/icon_badge.h"

#include "widgets/general/card_surface.h"

#include <QPainter>

namespace kelvora {

IconBadge::IconBadge(QString icon, int size, Look look, QWidget *parent)
    : QWidget(parent), _icon(std::move(icon)), _look(std::move(look)) {
    setFixedSize(size, size);
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

SchemeColor IconBadge::tint(SchemeColor color, qreal alpha) {
    return SchemeColor([color = std::move(color), alpha](const ColorScheme &scheme) {
        QColor result = color.of(scheme);
        result.setAlphaF(float(alpha));
        return result;
    });
}

IconBadge::Look IconBadge::tintedCircle(SchemeColor color, qreal alpha, int size,
                                        IconVariant variant) {
    return Look{tint(color, alpha), color, variant, -1, size * 0.25, std::nullopt};
}

void IconBadge::paintEvent(QPaintEvent *) {
    const ColorScheme &colors = CurrentTheme::get().colors;
    QPainter painter(this);
    CardSurface::paintShape(painter, QRectF(rect()), _look.fill.of(colors),
                            _look.outline ? _look.outline->of(colors) : QColor(),
                            _look.cornerRadius);
    const qreal inset = _look.glyphInset;
    MaterialIcons::paint(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), _icon,
                         _look.variant, _look.glyph.of(colors), layoutDirection());
}

} // namespace kelvora
