/*
 * Keeps a rule for the colour rather than a colour: each paint asks it again with the scheme in
 * force.
 */
#include "widgets/general/themed_icon.h"

#include "widgets/general/material_icons.h"

#include <QPainter>

namespace kelvora {

ThemedIcon::ThemedIcon(QString name, ColorOf color, int size, QWidget *parent)
    : QWidget(parent), _name(std::move(name)), _color(std::move(color)) {
    setFixedSize(size, size);
    // A repaint is enough on a theme change, as no colour or picture is stored.
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void ThemedIcon::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    MaterialIcons::paint(painter, QRectF(rect()), _name, IconVariant::outlined,
                         _color(CurrentTheme::get().colors));
}

} // namespace kelvora
