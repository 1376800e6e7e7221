#pragma once

#include "kelvora_export.h"

#include <QStringList>

class QWidget;

namespace kelvora {

// The library's entry, called by the desktop host.
namespace AppEntry {

// Process-wide settings that must precede the application object (high-DPI rounding, the
// local time zone read once).
KELVORA_APP_EXPORT void prepareProcess();

// The pixel size of the application font (Vazir).
inline constexpr int applicationFontPixelSize = 14;

// The process-wide settings of the program's look and language: the application name, the
// Persian locale, right-to-left layout and Qt's Persian translations. main() calls it; so does
// anything else that must show the program's screens as the program shows them.
KELVORA_APP_EXPORT void configureApplication();

// Sets up the application (diagnostics, fonts, locale, right-to-left, translations), registers
// the screens (and refuses to go on while one is missing), restores the stored theme and
// installs the root component into `window`. The arguments are the
// command line without the program path; the application ignores them.
KELVORA_APP_EXPORT void main(QWidget *window, const QStringList &arguments);

} // namespace AppEntry

} // namespace kelvora
