#include "win32_console.h"

#include <windows.h>

#include <cstdio>
#include <iostream>

namespace {

// AttachConsole fails with ERROR_ACCESS_DENIED when the process already has a console (a
// console build, or a parent that passed its console on): the streams reach it all the same.
bool attachToParentConsole() {
    if (AttachConsole(ATTACH_PARENT_PROCESS))
        return true;
    return GetLastError() == ERROR_ACCESS_DENIED && GetConsoleWindow() != nullptr;
}

} // namespace

bool Win32Console::attach() {
    bool attached = attachToParentConsole();
    if (!attached && IsDebuggerPresent())
        attached = AllocConsole() != 0;
    if (!attached)
        return false;
    FILE *stream = nullptr;
    freopen_s(&stream, "CONOUT$", "w", stdout);
    freopen_s(&stream, "CONOUT$", "w", stderr);
    // The C++ streams buffer separately from stdio; re-synchronise them with the new handles.
    std::ios::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
    return true;
}
