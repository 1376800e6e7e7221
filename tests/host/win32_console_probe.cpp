// A windowed (GUI subsystem) program like kelvora.exe that applies the host's console rule and
// reports the outcome in its exit code: 1 attached (and wrote the three marker lines), 0 not
// attached with no console created, 2 not attached although a console exists.
#include "win32/win32_console.h"

#include <windows.h>

#include <cstdio>
#include <iostream>

int main() {
    if (Win32Console::attach()) {
        std::printf("probe-stdout\n");
        std::fflush(stdout);
        std::fprintf(stderr, "probe-stderr\n");
        std::cout << "probe-cout" << std::endl;
        return 1;
    }
    const bool console = GetConsoleWindow() != nullptr || GetConsoleCP() != 0;
    return console ? 2 : 0;
}
