#include "win32_console.h"

#include <windows.h>

#include <cstdio>
#include <iostream>

bool Win32Console::attach() {
    bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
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
