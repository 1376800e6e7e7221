#pragma once

#include "kelvora_export.h"

#include <QStringList>

namespace kelvora {

// The program's one composition root. A part that must open a screen it cannot name itself
// (the start-up gate, the shell's sections, the case list, the case workspace, the page
// header) leaves a slot; this fills every slot, so reading register_screens.cpp tells which
// screen opens which. The entry calls it before the first screen is built, and so does every
// test that builds screens. Calling it again puts the program's screens back.
KELVORA_APP_EXPORT void registerScreens();

// The slots still without a screen, by name (empty once registerScreens() has run). The entry
// refuses to start while one is missing, and the tests fail at start.
KELVORA_APP_EXPORT QStringList unregisteredScreens();

} // namespace kelvora
