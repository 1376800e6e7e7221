/*
 * Paints a fixed column of rounded blocks in a theme colour, stretched to the widget's width, and
 * repaints when the theme changes.
 */
#include "screens/projects/widgets/project_loading_placeholder.h"

#include "configs/theme.h"

#include <QPainter>

namespace kelvora {

ProjectLoadingPlaceholder::ProjectLoadingPlaceholder(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("case-list-loading"));
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize ProjectLoadingPlaceholder::sizeHint() const {
    // There is one gap fewer than there are blocks: 8 + 6 * 84 + 5 * 12 = 572.
    return QSize(320, topMargin + blockCount * blockHeight + (blockCount - 1) * blockGap);
}

void ProjectLoadingPlaceholder::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CurrentTheme::get().colors.surfaceContainerHighest);
    for (int i = 0; i < blockCount; ++i) {
        // Only the width follows the widget; a widget lower than the size hint cuts off the last
        // blocks.
        const QRectF block(sideMargin, topMargin + i * (blockHeight + blockGap),
                           width() - 2 * sideMargin, blockHeight);
        painter.drawRoundedRect(block, 16, 16);
    }
}

} // namespace kelvora
