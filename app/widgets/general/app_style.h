#pragma once

#include "kelvora_export.h"

#include "configs/theme.h"

#include <QPalette>
#include <QProxyStyle>

namespace kelvora {

// The one application style: Fusion under a palette and a small style sheet built from the
// theme (rounded outlined text fields, filled and flat push buttons, thin scroll bars, menus,
// combo boxes, tool tips). Every text field it polishes hides its hint while focused; every
// button it polishes (check boxes and radio buttons aside) is pressed by Return as by Space.
class KELVORA_APP_EXPORT AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    AppStyle();

    // Installs the style (once) and the theme's palette and style sheet for the whole program.
    static void apply(const Theme &theme);
    // apply() in three steps, for a caller that spreads them over event-loop turns: the style
    // (once) and the palette; taking away a style sheet of another theme; the theme's sheet.
    // The last two restyle every widget once each; widgets under the application's sheet take
    // the new palette with the removal.
    static void applyPalette(const Theme &theme);
    static void removeOtherStyleSheet(const Theme &theme);
    static void applyStyleSheet(const Theme &theme);

    static QPalette palette(const Theme &theme);
    static QString styleSheet(const Theme &theme);

    // Shows a text field or combo box in the error colours (outline in the error colour, 2 wide
    // while focused), or back in the normal ones.
    static void setFieldError(QWidget *field, bool error);

    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
};

} // namespace kelvora
