#pragma once

#include "kelvora_export.h"

#include <QString>

class QLibrary;

namespace kelvora {

// The program's own modules, loaded at run time from beside the application library (build
// trees and installs keep them together), else from the program's folder or its sibling "lib".
namespace ModuleLibrary {

// The loaded module `baseName` ("kelvora-camera"), kept loaded for the rest of the run, or
// nullptr when no candidate folder holds a loadable one.
KELVORA_CORE_EXPORT QLibrary *load(const QString &baseName);

} // namespace ModuleLibrary

} // namespace kelvora
