#pragma once

#include "configs/theme.h"
#include "widgets/general/material_icons.h"

#include <QPalette>
#include <QString>

#include <functional>

class QAbstractButton;
class QLabel;
class QObject;
class QWidget;

// A colour taken from the current scheme each time it is needed: one of its roles
// (`&ColorScheme::onSurface`) or a rule over it.
class SchemeColor {
public:
    using Rule = std::function<QColor(const ColorScheme &)>;

    SchemeColor(
        QColor ColorScheme::*role) // NOLINT(google-explicit-constructor): a role reads as a colour
        : _rule([role](const ColorScheme &scheme) { return scheme.*role; }) {}
    SchemeColor(Rule rule) : _rule(std::move(rule)) {} // NOLINT(google-explicit-constructor)

    QColor of(const ColorScheme &scheme) const { return _rule(scheme); }
    // The colour in the theme in force now.
    QColor current() const { return _rule(CurrentTheme::get().colors); }

private:
    Rule _rule;
};

// Colours that widgets are given when they are built, kept in step with the theme: each one
// is applied now and again after every theme change, for as long as its widget lives. Screens
// use these instead of setting a colour of the current theme once.
namespace Themed {

// Runs `apply` now and after every theme change while `owner` lives.
void follow(QObject *owner, std::function<void()> apply);

// The palette `role` of `widget` (WindowText for a label's text).
void setColor(QWidget *widget, QPalette::ColorRole role, SchemeColor color);
inline void setTextColor(QWidget *widget, SchemeColor color) {
    setColor(widget, QPalette::WindowText, std::move(color));
}

// An icon glyph as the label's picture, `size` pixels square.
void setIcon(QLabel *label, const QString &name, IconVariant variant, SchemeColor color, int size);
// An icon glyph on a button.
void setIcon(QAbstractButton *button, const QString &name, IconVariant variant, SchemeColor color,
             int size);

// A style sheet of the widget's own, built from the theme.
void setStyleSheet(QWidget *widget, std::function<QString(const Theme &)> sheet);

} // namespace Themed
