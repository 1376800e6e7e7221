#include "widgets/general/frame_painter.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>

namespace kelvora {

namespace FramePainter {

bool usesSlices(const QPainter &painter, const QRectF &card, const Frame &frame) {
    const QTransform transform = painter.deviceTransform();
    const qreal ratio = transform.m11();
    const int side = 2 * frame.corner + 1;
    const QRect whole = card.toRect();
    return frame.corner > 0 && (frame.snapToPixels || QRectF(whole) == card) &&
           whole.width() >= side && whole.height() >= side &&
           transform.type() <= QTransform::TxScale && ratio > 0 && transform.m22() == ratio;
}

void paint(QPainter &painter, const QRectF &card, const Frame &frame, const Draw &draw) {
    if (!usesSlices(painter, card, frame)) {
        draw(painter, card);
        return;
    }
    const qreal ratio = painter.deviceTransform().m11();
    const int corner = frame.corner;
    const int side = 2 * corner + 1;
    const QMargins &reach = frame.reach;
    const QString key = QStringLiteral("kelvora-frame|%1|%2|%3,%4,%5,%6|%7")
                            .arg(frame.key)
                            .arg(corner)
                            .arg(reach.left())
                            .arg(reach.top())
                            .arg(reach.right())
                            .arg(reach.bottom())
                            .arg(ratio);
    QPixmap sample;
    if (!QPixmapCache::find(key, &sample)) {
        const QSize logical(reach.left() + side + reach.right(),
                            reach.top() + side + reach.bottom());
        QImage image(QSize(int(std::ceil(logical.width() * ratio)),
                           int(std::ceil(logical.height() * ratio))),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter samplePainter(&image);
        samplePainter.setRenderHints(painter.renderHints() | QPainter::Antialiasing);
        samplePainter.setLayoutDirection(painter.layoutDirection());
        draw(samplePainter, QRectF(reach.left(), reach.top(), side, side));
        samplePainter.end();
        sample = QPixmap::fromImage(image);
        QPixmapCache::insert(key, sample);
    }

    // Three columns and three rows: the ends as drawn, the one middle row and column stretched.
    const QRect whole = card.toRect();
    const qreal targetX[] = {qreal(whole.left() - reach.left()), qreal(whole.left() + corner),
                             qreal(whole.left() + whole.width() - corner),
                             qreal(whole.left() + whole.width() + reach.right())};
    const qreal targetY[] = {qreal(whole.top() - reach.top()), qreal(whole.top() + corner),
                             qreal(whole.top() + whole.height() - corner),
                             qreal(whole.top() + whole.height() + reach.bottom())};
    const qreal sourceX[] = {0, qreal(reach.left() + corner), qreal(reach.left() + corner + 1),
                             qreal(reach.left() + side + reach.right())};
    const qreal sourceY[] = {0, qreal(reach.top() + corner), qreal(reach.top() + corner + 1),
                             qreal(reach.top() + side + reach.bottom())};
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF target(targetX[column], targetY[row],
                                targetX[column + 1] - targetX[column],
                                targetY[row + 1] - targetY[row]);
            if (target.isEmpty())
                continue;
            const QRectF source(sourceX[column] * ratio, sourceY[row] * ratio,
                                (sourceX[column + 1] - sourceX[column]) * ratio,
                                (sourceY[row + 1] - sourceY[row]) * ratio);
            painter.drawPixmap(target, sample, source);
        }
    }
    painter.restore();
}

} // namespace FramePainter

} // namespace kelvora
