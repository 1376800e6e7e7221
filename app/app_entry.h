#pragma once

#include <QStringList>

class QWidget;

// The library's entry, called by the desktop host.
namespace AppEntry {

// Process-wide settings that must precede the application object (high-DPI rounding).
void prepareProcess();

// Sets up the application (diagnostics, fonts, locale, right-to-left, translations), restores
// the stored theme and installs the root component into `window`. The arguments are the
// command line without the program path; the application ignores them.
void main(QWidget *window, const QStringList &arguments);

} // namespace AppEntry
