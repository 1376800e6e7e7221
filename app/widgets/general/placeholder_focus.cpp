/*
 * Recolours a field's placeholder whenever something that decides the colour changes. An event
 * filter on the field reports focus, palette and style changes, and the theme's signal is followed
 * while no own style is set; both lead to _apply(), which writes the palette only if it differs.
 * The helper is a named child of the field, which is how of() finds it again and why it is deleted
 * with the field.
 */
#include "widgets/general/placeholder_focus.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace kelvora {

namespace {
const char *const helperName = "placeholder-focus";
} // namespace

PlaceholderFocus::PlaceholderFocus(QWidget *field, std::optional<FocusTextStyle> style)
    : QObject(field), _field(field), _style(std::move(style)) {
    setObjectName(QLatin1String(helperName));
    field->installEventFilter(this);
    if (!_style)
        connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, &PlaceholderFocus::_apply);
    _apply();
}

PlaceholderFocus *PlaceholderFocus::of(const QWidget *field) {
    // Direct children only, so the helper of a field nested inside this one is not taken for its
    // own.
    return field->findChild<PlaceholderFocus *>(QLatin1String(helperName),
                                                Qt::FindDirectChildrenOnly);
}

void PlaceholderFocus::attachThemed(QWidget *field) {
    // An existing helper is left alone, so a style set earlier through attach() is not replaced by
    // the theme's.
    if (!of(field))
        new PlaceholderFocus(field, std::nullopt);
}

void PlaceholderFocus::attach(QWidget *field, const FocusTextStyle &style) {
    if (PlaceholderFocus *existing = of(field)) {
        // A screen's own style replaces the theme's one.
        disconnect(&CurrentTheme::instance(), nullptr, existing, nullptr);
        existing->_style = style;
        existing->_apply();
        return;
    }
    new PlaceholderFocus(field, style);
}

QColor PlaceholderFocus::currentColor() const {
    const FocusTextStyle &style = _style ? *_style : CurrentTheme::get().hintStyle;
    QColor color = style.resolve(_field->hasFocus()).color;
    if (!color.isValid()) // an empty style: the palette's own hint colour
        color = QGuiApplication::palette().color(QPalette::PlaceholderText);
    return color;
}

void PlaceholderFocus::_apply() {
    const QColor color = currentColor();
    QPalette palette = _field->palette();
    bool same = true;
    // The brush must be set on the palette itself, as an inherited colour that happens to match
    // would not hold when the inherited palette changes.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        same = same && palette.isBrushSet(group, QPalette::PlaceholderText) &&
               palette.color(group, QPalette::PlaceholderText) == color;
    if (same)
        return; // also ends the PaletteChange this very call causes
    palette.setColor(QPalette::PlaceholderText, color);
    _field->setPalette(palette);
    _field->update();
}

bool PlaceholderFocus::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _field) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        // A restyle or a new application palette may reset the field's palette.
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
            _apply();
            break;
        default:
            break;
        }
    }
    // The base filter returns false, so the field still handles the event itself.
    return QObject::eventFilter(watched, event);
}

} // namespace kelvora
