#pragma once

#include "kelvora_export.h"

#include "configs/theme.h"

#include <optional>

namespace kelvora {

// The light and dark themes of the client and the theme helpers screens share.
class KELVORA_CORE_EXPORT ThemeConfigs {
public:
    static Theme getLightThemeData();
    static Theme getDarkThemeData();

    // The family every text style names. The themes only name it: the interface registers
    // the faces from the program's resources, and a font looks its family up when it is first
    // laid out, so styles made before that registration still draw in Vazir.
    static QString textFamily();

    // Background of the title banners: the primary colour in the light theme; in the dark
    // theme the primary colour at 35 % opacity laid over the primary container (over the
    // primary colour itself when the scheme has no container colour).
    static QColor titleBannerBackground(const ColorScheme &scheme);
    // Text and icons on a title banner: the on-primary colour in the light theme; in the dark
    // theme, where the banner is a blend the on-primary colour was not made for, the tinted
    // light or dark tone that reads on the blend.
    static QColor onTitleBanner(const ColorScheme &scheme);

    // An accent colour of its own (a status or entry-type colour) for text on the scheme's
    // surfaces, or on a tint of the accent at `tintOpacity` over them: in the dark theme the
    // darkest lighter tone of its hue that reads there at 4.5:1 (the accent itself when it
    // does); in the light theme the accent unchanged.
    static QColor readableAccent(const QColor &accent, const ColorScheme &scheme,
                                 qreal tintOpacity = 0);

    // The given hint style (an empty style when none) while the field is not focused, and the
    // same style with a fully transparent colour while it is.
    static FocusTextStyle hideHintOnFocus(const std::optional<TextStyle> &hintStyle = {});

    // WCAG relative luminance and contrast ratio (1 to 21) of two opaque colours.
    static qreal relativeLuminance(const QColor &color);
    static qreal contrastRatio(const QColor &a, const QColor &b);
};

} // namespace kelvora
