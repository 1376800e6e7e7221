#pragma once

#include "kelvora_export.h"

class QWidget;

namespace kelvora {

// The focus ring of ordinary controls (buttons, tiles, chips, tabs), drawn by one transparent
// layer per window above everything around the control that holds the keyboard focus, when it
// got it from the keyboard (Tab, Shift+Tab, a shortcut), not from a click. Text fields, combo
// boxes and painted lists mark their focus themselves and get no second ring; a widget can say
// so with setOwnRing.
class KELVORA_APP_EXPORT FocusRingOverlay {
public:
    FocusRingOverlay() = delete;

    // Starts following the focus in every window; the application style does it once.
    static void install();
    // `widget` marks its own focus (no ring from the layer).
    static void setOwnRing(QWidget *widget);
    static bool hasOwnRing(const QWidget *widget);
    // Where the ring of `window` stands now (window coordinates); empty when none is shown.
    static QWidget *ringOf(const QWidget *window);

    static constexpr int outset = 3;
    static constexpr qreal radius = 10;
};

} // namespace kelvora
