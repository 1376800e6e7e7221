#pragma once

#include "configs/theme.h"

#include <optional>

// The light and dark themes of the client and the theme helpers screens share.
class ThemeConfigs {
public:
    static Theme getLightThemeData();
    static Theme getDarkThemeData();

    // Background of the title banners: the primary colour in the light theme; in the dark
    // theme the primary colour at 35 % opacity laid over the primary container (over the
    // primary colour itself when the scheme has no container colour).
    static QColor titleBannerBackground(const ColorScheme &scheme);

    // The given hint style (an empty style when none) while the field is not focused, and the
    // same style with a fully transparent colour while it is.
    static FocusTextStyle hideHintOnFocus(const std::optional<TextStyle> &hintStyle = {});

    // WCAG relative luminance and contrast ratio (1 to 21) of two opaque colours.
    static qreal relativeLuminance(const QColor &color);
    static qreal contrastRatio(const QColor &a, const QColor &b);
};
