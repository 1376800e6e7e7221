/*
 * Paints a soft shadow under a rounded card by blurring the card's silhouette in software.
 * softCardShadow picks the colour and sizes from the theme, and CardShadow::paint hands
 * FramePainter a lambda that draws the shadow for a given rectangle. That lambda takes its pixmap
 * from blurredCard, which rasterises the shape, blurs its alpha, tints it and keeps the result in
 * the application-wide QPixmapCache. The blur margin is worked out from the blur radius alone, and
 * image size, drawing position and reach must agree on it.
 */
#include "widgets/general/soft_card_shadow.h"
#include "widgets/general/frame_painter.h"

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>
#include <vector>

namespace kelvora {

namespace {

// The blur radius of the design maps to a Gaussian of this standard deviation.
qreal sigmaFor(qreal blurRadius) {
    // A blur radius of 8 gives 8 * 0.57735 + 0.5, about 5.12; zero or less gives 0, which ends in
    // a box radius of 0 and an unblurred shape.
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
}

// One horizontal or vertical box-blur pass over the alpha channel.
void boxBlurAlpha(std::vector<float> &alpha, int width, int height, int radius, bool horizontal) {
    if (radius <= 0)
        return;
    // Results go to a second buffer because the running sum still has to subtract original values
    // behind the current pixel. The sum makes the cost independent of the radius. Samples outside
    // the image count as zero: with radius 1, a line of 0, 1, 0 becomes 1/3, 1/3, 1/3.
    std::vector<float> out(alpha.size());
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const float scale = 1.0f / float(2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> float & {
            return horizontal ? alpha[size_t(line) * width + i] : alpha[size_t(i) * width + line];
        };
        float sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? at(i) : 0.0f;
        for (int i = 0; i < length; ++i) {
            const size_t index = horizontal ? size_t(line) * width + i : size_t(i) * width + line;
            out[index] = sum * scale;
            const int leaving = i - radius;
            const int entering = i + radius + 1;
            if (leaving >= 0)
                sum -= at(leaving);
            if (entering < length)
                sum += at(entering);
        }
    }
    alpha.swap(out);
}

QPixmap blurredCard(QSize cardSize, qreal cornerRadius, const QColor &color, qreal blurRadius,
                    int pad) {
    // The margin is missing from the key because paint() derives it from the blur radius, which is
    // in it. A caller passing some other margin for the same radius would get an image of the
    // wrong size.
    const QString key = QStringLiteral("kelvora-shadow-%1x%2-%3-%4-%5")
                            .arg(cardSize.width())
                            .arg(cardSize.height())
                            .arg(cornerRadius)
                            .arg(color.rgba(), 0, 16)
                            .arg(blurRadius);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    const int width = cardSize.width() + 2 * pad;
    const int height = cardSize.height() + 2 * pad;
    QImage shape(width, height, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read. The shape is opaque black
        // since just its alpha is used; the tint comes later.
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRectF(pad, pad, cardSize.width(), cardSize.height()), cornerRadius,
                                cornerRadius);
    }
    std::vector<float> alpha(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(shape.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * width + x] = float(qAlpha(row[x])) / 255.0f;
    }
    // Three box passes each way approximate the Gaussian.
    const qreal sigma = sigmaFor(blurRadius);
    // Three boxes of width sqrt(4 * sigma^2 + 1) have the variance of the Gaussian, and the radius
    // is half of that width less one. For sigma 5.12 the width is about 10.29, so the radius
    // rounds to 5 and each box covers 11 pixels.
    const int box = std::max(0, int(std::round(std::sqrt(4.0 * sigma * sigma + 1.0) / 2.0 - 0.5)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurAlpha(alpha, width, height, box, true);
        boxBlurAlpha(alpha, width, height, box, false);
    }
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The colour's own opacity scales the blurred coverage here, so the cached image is
            // drawn later at full opacity.
            const float a = alpha[size_t(y) * width + x] * float(color.alphaF());
            const int alpha255 = std::clamp(int(std::lround(a * 255.0f)), 0, 255);
            // The image format holds premultiplied colour, so the channels must be scaled by the
            // alpha before they are stored.
            row[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), alpha255));
        }
    }
    cached = QPixmap::fromImage(result);
    QPixmapCache::insert(key, cached);
    return cached;
}

} // namespace

CardShadow softCardShadow(const Theme &theme) {
    QColor color = theme.colors.shadow.isValid() ? theme.colors.shadow : QColor(Qt::black);
    // Replaces whatever alpha the scheme's shadow colour carries.
    color.setAlphaF(float(theme.isDark() ? CardShadow::darkOpacity : CardShadow::lightOpacity));
    return CardShadow{color, QPointF(0, CardShadow::offsetDown), CardShadow::defaultBlurRadius};
}

qreal CardShadow::extent() const {
    return std::ceil(3 * sigmaFor(blurRadius)) +
           std::max(std::abs(offset.x()), std::abs(offset.y()));
}

void CardShadow::paint(QPainter &painter, const QRectF &card, qreal cornerRadius) const {
    if (card.isEmpty() || color.alpha() == 0)
        return;
    // Three sigmas plus a spare pixel: 17 for a blur radius of 8. The three box passes spread the
    // shape by 3 * 5 = 15 pixels, so the fade ends inside the image.
    const int pad = int(std::ceil(3 * sigmaFor(blurRadius))) + 1;
    const auto blurred = [&](QPainter &target, const QRectF &at) {
        const QSize size(qCeil(at.width()), qCeil(at.height()));
        const QPixmap shadow = blurredCard(size, cornerRadius, color, blurRadius, pad);
        target.drawPixmap(at.topLeft() + offset - QPointF(pad, pad), shadow);
    };
    // The blur reaches `pad` past the offset shape; rows and columns further in than the corner,
    // the blur and the offset are the same all along a side.
    const auto past = [](qreal shift) {
        return int(std::ceil(std::max<qreal>(0, shift)));
    };
    // A side grows only when the offset points towards it. With a pad of 17 and an offset of (0,
    // 2) the margins are 17 left, top and right, and 19 at the bottom.
    const QMargins reach(pad + past(-offset.x()), pad + past(-offset.y()), pad + past(offset.x()),
                         pad + past(offset.y()));
    const int corner = int(std::ceil(cornerRadius)) + pad +
                       past(std::max(std::abs(offset.x()), std::abs(offset.y()))) + 1;
    // Holds the values the lambda uses besides the rectangle; a new input to the drawing needs a
    // place here too.
    const QString key = QStringLiteral("shadow|%1|%2|%3|%4,%5")
                            .arg(color.rgba(), 0, 16)
                            .arg(blurRadius)
                            .arg(cornerRadius)
                            .arg(offset.x())
                            .arg(offset.y());
    FramePainter::paint(painter, card, {key, reach, corner}, blurred);
}

QGraphicsDropShadowEffect *CardShadow::createEffect() const {
    // Created without a parent: the caller owns it until QWidget::setGraphicsEffect takes it over.
    auto *effect = new QGraphicsDropShadowEffect;
    effect->setColor(color);
    effect->setOffset(offset);
    effect->setBlurRadius(blurRadius);
    return effect;
}

} // namespace kelvora
