#include "configs/theme_configs.h"

#include <QtMath>

namespace kelvora {

// The colour-scheme generator. The key colours of each theme are kept exactly; every other role
// is a "tone" of one of their hues: the colour of that hue and an HSL saturation whose CIE
// lightness L* (0 black .. 100 white) is the wanted value, found by bisection on HSL lightness.
// Neutral roles (surfaces, outlines) use the primary hue at low saturation; surfaces are then
// tinted towards the primary colour, strongly for surfaces and faintly for the scaffold. Each
// on-colour is a tinted tone of its role's hue (L* 10 or 95) on the side of black or white that
// contrasts more, falling back to pure black or white when the tint would drop below 4.5:1.
// Primary and error are also drawn as text and icons straight on the surfaces (titles, text
// buttons, counts, warnings). The dark keys are too close to the dark surfaces for that (the
// primary key gives 2.6-3.9:1), so in the dark scheme these two roles are the darkest lighter
// tone of the key's hue and saturation that reaches 4.5:1 on every surface role, and their
// on-colours follow them. Surface tints keep using the key colours themselves.

namespace {

struct KeyColors {
    QColor primary, primaryContainer, secondary, secondaryContainer;
    QColor tertiary, tertiaryContainer, error, errorContainer;
    std::optional<QColor> surface;
};

qreal channelLinear(qreal c) {
    return c <= 0.04045 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4);
}

qreal lstar(const QColor &color) {
    const qreal y = ThemeConfigs::relativeLuminance(color);
    return y <= 216.0 / 24389.0 ? y * 24389.0 / 27.0 : 116.0 * std::cbrt(y) - 16.0;
}

qreal hueOf(const QColor &color) {
    const qreal hue = color.hslHueF();
    return hue < 0 ? 0 : hue;
}

// The colour of the given hue and saturation whose L* is `tone`.
QColor tone(qreal hue, qreal saturation, qreal tone) {
    if (tone <= 0)
        return QColor(0, 0, 0);
    if (tone >= 100)
        return QColor(255, 255, 255);
    auto colorAt = [&](qreal lightness) {
        return QColor::fromHslF(hue, saturation, lightness).toRgb();
    };
    // Each 8-bit channel grows with HSL lightness, so once both ends of the interval give the
    // same 8-bit colour, every lightness between them does too: that colour is the answer, and
    // further halving (up to the 30 steps that bound the search) could not change it.
    qreal low = 0, high = 1;
    QRgb lowRgb = colorAt(low).rgb(), highRgb = colorAt(high).rgb();
    for (int i = 0; i < 30 && lowRgb != highRgb; ++i) {
        const qreal mid = (low + high) / 2;
        const QColor color = colorAt(mid);
        if (lstar(color) < tone) {
            low = mid;
            lowRgb = color.rgb();
        } else {
            high = mid;
            highRgb = color.rgb();
        }
    }
    return QColor::fromRgb(colorAt((low + high) / 2).rgb());
}

QColor toneOf(const QColor &color, qreal saturation, qreal t) {
    return tone(hueOf(color), saturation, t);
}

QColor blend(const QColor &base, const QColor &over, qreal alpha) {
    return QColor::fromRgbF(base.redF() + (over.redF() - base.redF()) * alpha,
                            base.greenF() + (over.greenF() - base.greenF()) * alpha,
                            base.blueF() + (over.blueF() - base.blueF()) * alpha)
        .rgb(); // whole 8-bit channels: the colours go into style sheets and are compared
}

QColor onColor(const QColor &background) {
    const qreal onWhite = ThemeConfigs::contrastRatio(background, Qt::white);
    const qreal onBlack = ThemeConfigs::contrastRatio(background, Qt::black);
    const bool light = onWhite >= onBlack;
    const QColor tinted =
        toneOf(background, qMin(background.hslSaturationF(), 0.5), light ? 95 : 10);
    if (ThemeConfigs::contrastRatio(background, tinted) >= 4.5)
        return tinted;
    return light ? QColor(Qt::white) : QColor(Qt::black);
}

// The surfaces a colour may be drawn on as text or as an icon.
QList<QColor> textSurfaces(const ColorScheme &s) {
    return {s.surface,
            s.scaffoldBackground,
            s.surfaceContainerLowest,
            s.surfaceContainerLow,
            s.surfaceContainer,
            s.surfaceContainerHigh,
            s.surfaceContainerHighest,
            s.surfaceVariant};
}

qreal lowestContrast(const QColor &color, const QList<QColor> &surfaces) {
    qreal lowest = 21;
    for (const QColor &surface : surfaces)
        lowest = qMin(lowest, ThemeConfigs::contrastRatio(color, surface));
    return lowest;
}

// `key` when it reaches 4.5:1 on every one of the (dark) `surfaces`; otherwise the darkest
// lighter tone of its hue and saturation that does.
QColor readableOn(const QList<QColor> &surfaces, const QColor &key) {
    constexpr qreal minimum = 4.5;
    if (lowestContrast(key, surfaces) >= minimum)
        return key;
    const qreal hue = hueOf(key), saturation = key.hslSaturationF();
    // Contrast grows steadily with the distance from the surfaces' lightness: bisect on L*.
    qreal near = lstar(key), far = 100; // white reads on every dark surface
    for (int i = 0; i < 20; ++i) {
        const qreal mid = (near + far) / 2;
        if (lowestContrast(tone(hue, saturation, mid), surfaces) >= minimum)
            far = mid;
        else
            near = mid;
    }
    return tone(hue, saturation, far);
}

ColorScheme generate(const KeyColors &keys, bool dark) {
    ColorScheme s;
    s.dark = dark;
    s.primaryContainer = keys.primaryContainer;
    s.secondary = keys.secondary;
    s.secondaryContainer = keys.secondaryContainer;
    s.tertiary = keys.tertiary;
    s.tertiaryContainer = keys.tertiaryContainer;
    s.errorContainer = keys.errorContainer;
    s.onPrimaryContainer = onColor(s.primaryContainer);
    s.onSecondary = onColor(s.secondary);
    s.onSecondaryContainer = onColor(s.secondaryContainer);
    s.onTertiary = onColor(s.tertiary);
    s.onTertiaryContainer = onColor(s.tertiaryContainer);
    s.onErrorContainer = onColor(s.errorContainer);

    const qreal hue = hueOf(keys.primary);
    const qreal neutral = 0.08, neutralVariant = 0.16;
    // Surfaces: tones of the neutral, tinted towards primary ("high" blend); the scaffold
    // behind pages gets the faint ("low") blend.
    const qreal surfaceBlend = dark ? 0.08 : 0.05, scaffoldBlend = dark ? 0.02 : 0.015;
    auto surfaceTone = [&](qreal t) {
        return blend(tone(hue, neutral, t), keys.primary, surfaceBlend);
    };
    if (dark) {
        s.surface = keys.surface.value_or(surfaceTone(12));
        const qreal base = lstar(s.surface);
        const qreal sat = s.surface.hslSaturationF();
        const qreal shue = hueOf(s.surface);
        s.surfaceContainerLowest = tone(shue, sat, base - 8);
        s.surfaceContainerLow = tone(shue, sat, base - 3);
        s.surfaceContainer = tone(shue, sat, base + 2);
        s.surfaceContainerHigh = tone(shue, sat, base + 6);
        s.surfaceContainerHighest = tone(shue, sat, base + 10);
        s.surfaceVariant = tone(shue, sat, base + 12);
        s.scaffoldBackground = blend(tone(shue, sat, base - 5), keys.primary, scaffoldBlend);
        s.outline = tone(hue, neutralVariant, 60);
        s.outlineVariant = tone(hue, neutralVariant, 30);
        s.inverseSurface = tone(hue, neutral, 90);
        s.inversePrimary = tone(hue, keys.primary.hslSaturationF(), 40);
    } else {
        s.surface = keys.surface.value_or(surfaceTone(98));
        s.surfaceContainerLowest = QColor(Qt::white);
        s.surfaceContainerLow = surfaceTone(96);
        s.surfaceContainer = surfaceTone(94);
        s.surfaceContainerHigh = surfaceTone(92);
        s.surfaceContainerHighest = surfaceTone(90);
        s.surfaceVariant = tone(hue, neutralVariant, 90);
        s.scaffoldBackground = blend(tone(hue, neutral, 97), keys.primary, scaffoldBlend);
        s.outline = tone(hue, neutralVariant, 50);
        s.outlineVariant = tone(hue, neutralVariant, 80);
        s.inverseSurface = tone(hue, neutral, 20);
        s.inversePrimary = tone(hue, keys.primary.hslSaturationF(), 80);
    }
    s.onSurface = onColor(s.surface);
    s.onSurfaceVariant = onColor(s.surfaceVariant);
    s.background = s.surface;
    s.onBackground = s.onSurface;
    s.onInverseSurface = onColor(s.inverseSurface);
    // The light keys are dark enough for the light surfaces; the dark ones are lifted.
    s.primary = dark ? readableOn(textSurfaces(s), keys.primary) : keys.primary;
    s.onPrimary = onColor(s.primary);
    s.error = dark ? readableOn(textSurfaces(s), keys.error) : keys.error;
    s.onError = onColor(s.error);
    s.surfaceTint = s.primary;
    s.shadow = QColor(Qt::black);
    s.scrim = QColor(Qt::black);
    return s;
}

TextStyle style(int size, int weight, int lineHeight) {
    TextStyle t;
    t.font = QFont(ThemeConfigs::textFamily());
    t.font.setPixelSize(size);
    t.font.setWeight(static_cast<QFont::Weight>(weight));
    t.height = qreal(lineHeight) / size;
    return t;
}

// The generator's type scale (sizes in pixels, line heights as multiples of the size).
TextTheme textTheme() {
    TextTheme t;
    t.displayLarge = style(57, 400, 64);
    t.displayMedium = style(45, 400, 52);
    t.displaySmall = style(36, 400, 44);
    t.headlineLarge = style(32, 400, 40);
    t.headlineMedium = style(28, 400, 36);
    t.headlineSmall = style(24, 400, 32);
    t.titleLarge = style(22, 400, 28);
    t.titleMedium = style(16, 500, 24);
    t.titleSmall = style(14, 500, 20);
    t.bodyLarge = style(16, 400, 24);
    t.bodyMedium = style(14, 400, 20);
    t.bodySmall = style(12, 400, 16);
    t.labelLarge = style(14, 500, 20);
    t.labelMedium = style(12, 500, 16);
    t.labelSmall = style(11, 500, 16);
    return t;
}

TextStyle withSizeAndWeight(TextStyle base, int size, int weight) {
    base.font.setPixelSize(size);
    base.font.setWeight(static_cast<QFont::Weight>(weight));
    return base;
}

// The recipe applied on top of the generated scheme, the same for both themes.
Theme build(const KeyColors &keys, bool dark) {
    Theme theme;
    theme.colors = generate(keys, dark);
    theme.text = textTheme();
    theme.fieldRadius = 12;
    theme.focusedBorderWidth = 2;
    theme.navSelectedLabel = withSizeAndWeight(theme.text.labelMedium, 12, 600);
    theme.navUnselectedLabel = withSizeAndWeight(theme.text.labelSmall, 12, 400);
    TextStyle hint = theme.text.bodyLarge;
    hint.color = theme.colors.onSurfaceVariant;
    theme.hintStyle = ThemeConfigs::hideHintOnFocus(hint);
    return theme;
}

} // namespace

QString ThemeConfigs::textFamily() {
    return QStringLiteral("Vazir");
}

Theme ThemeConfigs::getLightThemeData() {
    KeyColors keys{QColor(0x1E3A5F), QColor(0xEAF0F8), QColor(0xD89B00),
                   QColor(0xF9F2DD), QColor(0x2E7D32), QColor(0xE8F5E9),
                   QColor(0xD32F2F), QColor(0xFFEBEE), std::nullopt};
    // Built once: the scheme generator is not cheap and both themes are fixed. Never freed, so
    // its fonts outlive the application object.
    static const Theme *light = new Theme(build(keys, false));
    return *light;
}

Theme ThemeConfigs::getDarkThemeData() {
    KeyColors keys{QColor(0x4F7CAC), QColor(0x14253D), QColor(0xFFC928),
                   QColor(0x3A3115), QColor(0x4CAF50), QColor(0x102814),
                   QColor(0xEF5350), QColor(0x3A1212), QColor(0x242E3F)};
    static const Theme *dark = new Theme(build(keys, true));
    return *dark;
}

QColor ThemeConfigs::titleBannerBackground(const ColorScheme &scheme) {
    if (!scheme.dark)
        return scheme.primary;
    const QColor under =
        scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
    return blend(under, scheme.primary, 0.35);
}

QColor ThemeConfigs::onTitleBanner(const ColorScheme &scheme) {
    return scheme.dark ? onColor(titleBannerBackground(scheme)) : scheme.onPrimary;
}

QColor ThemeConfigs::readableAccent(const QColor &accent, const ColorScheme &scheme,
                                    qreal tintOpacity) {
    if (!scheme.dark)
        return accent;
    QList<QColor> surfaces = textSurfaces(scheme);
    if (tintOpacity > 0) {
        for (QColor &surface : surfaces)
            surface = blend(surface, accent, tintOpacity);
    }
    return readableOn(surfaces, QColor::fromRgb(accent.rgb()));
}

FocusTextStyle ThemeConfigs::hideHintOnFocus(const std::optional<TextStyle> &hintStyle) {
    FocusTextStyle result;
    result.normal = hintStyle.value_or(TextStyle{});
    result.focused = result.normal;
    QColor hidden = result.normal.color.isValid() ? result.normal.color : QColor(Qt::black);
    hidden.setAlpha(0);
    result.focused.color = hidden;
    return result;
}

qreal ThemeConfigs::relativeLuminance(const QColor &color) {
    const QColor c = color.toRgb();
    return 0.2126 * channelLinear(c.redF()) + 0.7152 * channelLinear(c.greenF()) +
           0.0722 * channelLinear(c.blueF());
}

qreal ThemeConfigs::contrastRatio(const QColor &a, const QColor &b) {
    const qreal la = relativeLuminance(a), lb = relativeLuminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

} // namespace kelvora
