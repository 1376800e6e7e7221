#pragma once

#include <QString>

class QLibrary;

// The program's own modules, loaded at run time from beside the application library (build
// trees and installs keep them together), else from the program's folder or its sibling "lib".
namespace ModuleLibrary {

// The loaded module `baseName` ("kelvora-camera"), kept loaded for the rest of the run, or
// nullptr when no candidate folder holds a loadable one.
QLibrary *load(const QString &baseName);

} // namespace ModuleLibrary
