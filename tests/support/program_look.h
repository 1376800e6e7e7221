#pragma once

#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/app_style.h"

#include <QApplication>
#include <QLocale>

// What the program applies at its start (its style sheet and palette, Vazir as the application
// font, right to left, the Persian locale, the theme), so that a screen under test looks as it
// does to a user: some faults show only under the application style sheet.
inline void applyProgramLook(bool dark = false) {
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppFonts::registerStartupFonts();
    QApplication::setFont(AppFonts::vazir(14));
    const Theme theme = dark ? ThemeConfigs::getDarkThemeData() : ThemeConfigs::getLightThemeData();
    CurrentTheme::instance().set(theme);
    AppStyle::apply(theme);
}
