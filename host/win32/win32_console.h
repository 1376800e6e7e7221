#pragma once

// Where the program's standard output goes on Windows: a GUI program has no console of its own.
struct Win32Console {
    // Attaches to the console of the parent process (started from a terminal). Failing that,
    // and only under a debugger, opens a new console and points stdout and stderr at it.
    // Started from the desktop without a debugger, no console appears. Returns whether the
    // standard streams now reach a console.
    static bool attach();
};
