/*
 * Holds the theme in force and signals each replacement after storing it, so listeners read the
 * new one.
 */
#include "configs/theme.h"

namespace kelvora {

CurrentTheme &CurrentTheme::instance() {
    static CurrentTheme theme;
    return theme;
}

CurrentTheme::CurrentTheme() = default;

void CurrentTheme::set(const Theme &theme) {
    _theme = theme;
    Q_EMIT changed();
}

} // namespace kelvora
