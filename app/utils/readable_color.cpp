#include "utils/readable_color.h"

#include "configs/theme_configs.h"

namespace kelvora {

QColor ReadableColor::on(const QColor &color, const QColor &background, qreal ratio) {
    if (ThemeConfigs::contrastRatio(color, background) >= ratio)
        return color;
    const QColor hsl = color.toHsl();
    const qreal hue = qMax<qreal>(0, hsl.hslHueF());
    const qreal saturation = hsl.hslSaturationF();
    // Contrast with a lighter background grows as the lightness falls: the first step down
    // that reaches the ratio keeps as much of the colour as possible.
    for (qreal lightness = hsl.lightnessF(); lightness > 0; lightness -= 0.01) {
        const QColor candidate = QColor::fromHslF(hue, saturation, qMax<qreal>(0, lightness));
        if (ThemeConfigs::contrastRatio(candidate, background) >= ratio)
            return QColor(candidate.toRgb().rgb());
    }
    return QColor(Qt::black);
}

} // namespace kelvora
