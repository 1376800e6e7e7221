#pragma once

#include "kelvora_export.h"

#include <QFont>
#include <QString>

namespace kelvora {

enum class IconVariant;

// The typefaces embedded in the library. Vazir Regular, Medium and Bold are registered at
// start (every text style uses them); Vazir Light, Vazirmatn and the icon fonts are registered
// the first time they are asked for, so start-up reads only what the first frame needs.
class KELVORA_APP_EXPORT AppFonts {
public:
    // Registers the start-up faces once; later calls do nothing.
    static void registerStartupFonts();
    // At the program's start: fonts are named but not registered until the first frame has
    // been painted (the start-up spinner draws no text, and the first registration loads the
    // system's font configuration); then the faces are registered and the application font
    // becomes Vazir at the given size. The icon fonts follow in the next turns, one step a
    // turn, so the first screen after the spinner finds them ready.
    static void deferRegistrationUntilFirstFrame(int applicationPixelSize);

    static QString vazirFamily();
    // Vazir at a pixel size and a weight on the 100-900 scale (400 regular, 700 bold).
    static QFont vazir(int pixelSize, int weight = QFont::Normal);

    // The family of the HTML viewer's typeface (registered on first call).
    static QString vazirmatnFamily();

    // The family and a font of one Material Icons variant (registered on first call). The
    // fonts draw a glyph for its ligature name: the text "folder" gives the folder icon.
    static QString iconFamily(IconVariant variant);
    static QFont iconFont(IconVariant variant, int pixelSize);
};

} // namespace kelvora
