#pragma once

#include "kelvora_export.h"

#include <QColor>
#include <QFont>
#include <QObject>

namespace kelvora {

// The colour roles of a scheme, derived from the key colours by ThemeConfigs.
struct KELVORA_CORE_EXPORT ColorScheme {
    bool dark = false;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer;
    QColor surfaceContainerHigh, surfaceContainerHighest, surfaceTint;
    QColor background, onBackground, scaffoldBackground;
    QColor outline, outlineVariant, shadow, scrim;
    QColor inverseSurface, onInverseSurface, inversePrimary;
};

// A text style: the font (Vazir, pixel size, weight), its colour when it has one of its own,
// and the line height as a multiple of the size.
struct KELVORA_CORE_EXPORT TextStyle {
    QFont font;
    QColor color;     // invalid: the colour of the place it is used in
    qreal height = 0; // 0: the font's natural line height
};

// A text style that depends on whether its field has the keyboard focus (the hint of a text
// field: shown while the field is not focused, transparent while it is).
struct KELVORA_CORE_EXPORT FocusTextStyle {
    TextStyle normal;
    TextStyle focused;
    const TextStyle &resolve(bool hasFocus) const { return hasFocus ? focused : normal; }
};

// The generator's text styles, all in Vazir.
struct KELVORA_CORE_EXPORT TextTheme {
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;
};

// One complete theme: the scheme, the text styles and the component settings of the recipe.
struct KELVORA_CORE_EXPORT Theme {
    ColorScheme colors;
    TextTheme text;
    qreal fieldRadius = 12;       // text-field outlines
    qreal focusedBorderWidth = 2; // focused and focused-error outlines
    TextStyle navSelectedLabel;   // bottom bar, selected
    TextStyle navUnselectedLabel; // bottom bar, not selected
    FocusTextStyle hintStyle;     // text-field hints, hidden while the field has focus
    bool isDark() const { return colors.dark; }
};

// The theme in force for the whole program; widgets paint from it and repaint on changed().
class KELVORA_CORE_EXPORT CurrentTheme : public QObject {
    Q_OBJECT
public:
    static CurrentTheme &instance();
    static const Theme &get() { return instance()._theme; }
    void set(const Theme &theme);

Q_SIGNALS:
    void changed();

private:
    CurrentTheme();
    Theme _theme;
};

} // namespace kelvora
