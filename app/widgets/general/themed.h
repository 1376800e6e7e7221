#pragma once

#include "kelvora_export.h"

#include "configs/theme.h"
#include "widgets/general/material_icons.h"

#include <QPalette>
#include <QString>

#include <functional>
#include <type_traits>

class QAbstractButton;
class QAction;
class QLabel;
class QObject;
class QWidget;

namespace kelvora {

// A colour taken from the current scheme each time it is needed: one of its roles
// (`&ColorScheme::onSurface`) or a rule over it.
class KELVORA_APP_EXPORT SchemeColor {
public:
    // A role of the scheme (`&ColorScheme::primary`) or any function of it; implicit, as it
    // reads as the colour it names.
    template <typename Rule>
    requires std::is_invocable_r_v<QColor, const Rule &, const ColorScheme &> SchemeColor(Rule rule)
        : _rule([rule = std::move(rule)](const ColorScheme &scheme) {
              return QColor(std::invoke(rule, scheme));
          }) {}

    // The same colour in every theme (text on a picture of its own colours).
    static SchemeColor fixed(QColor color) {
        return SchemeColor([color](const ColorScheme &) { return color; });
    }

    QColor of(const ColorScheme &scheme) const { return _rule(scheme); }
    // The colour in the theme in force now.
    QColor current() const { return _rule(CurrentTheme::get().colors); }

private:
    std::function<QColor(const ColorScheme &)> _rule;
};

// Colours that widgets are given when they are built, kept in step with the theme: each one
// is applied now and again after every theme change, for as long as its widget lives. Screens
// use these instead of setting a colour of the current theme once.
namespace Themed {

// Runs `apply` now and after every theme change while `owner` lives.
KELVORA_APP_EXPORT void follow(QObject *owner, std::function<void()> apply);

// The palette `role` of `widget` (WindowText for a label's text).
KELVORA_APP_EXPORT void setColor(QWidget *widget, QPalette::ColorRole role, SchemeColor color);
inline void setTextColor(QWidget *widget, SchemeColor color) {
    setColor(widget, QPalette::WindowText, std::move(color));
}

// An icon glyph as the label's picture, `size` pixels square.
KELVORA_APP_EXPORT void setIcon(QLabel *label, const QString &name, IconVariant variant,
                                SchemeColor color, int size);
// An icon glyph on a button.
KELVORA_APP_EXPORT void setIcon(QAbstractButton *button, const QString &name, IconVariant variant,
                                SchemeColor color, int size);

// An icon glyph on an action (the leading icon of a text field).
KELVORA_APP_EXPORT void setIcon(QAction *action, const QString &name, IconVariant variant,
                                SchemeColor color, int size);

// A style sheet of the widget's own, built from the theme.
KELVORA_APP_EXPORT void setStyleSheet(QWidget *widget, std::function<QString(const Theme &)> sheet);

} // namespace Themed

} // namespace kelvora
