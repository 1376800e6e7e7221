#pragma once

// Both client libraries are built with hidden symbols: what the program, the tests, the
// benchmarks and the run-time modules reach is marked with the macro of its library.
// KELVORA_CORE_LIBRARY and KELVORA_APP_LIBRARY are defined while building each library (and
// by builds that compile the core's sources into themselves, such as the fuzz targets and the
// Win32 check). No Qt header here: the Win32 files are compiled without Qt.
#if defined(_WIN32)
#define KELVORA_DECL_EXPORT __declspec(dllexport)
#define KELVORA_DECL_IMPORT __declspec(dllimport)
#else
#define KELVORA_DECL_EXPORT __attribute__((visibility("default")))
#define KELVORA_DECL_IMPORT __attribute__((visibility("default")))
#endif

#if defined(KELVORA_CORE_LIBRARY)
#define KELVORA_CORE_EXPORT KELVORA_DECL_EXPORT
#else
#define KELVORA_CORE_EXPORT KELVORA_DECL_IMPORT
#endif

#if defined(KELVORA_APP_LIBRARY)
#define KELVORA_APP_EXPORT KELVORA_DECL_EXPORT
#else
#define KELVORA_APP_EXPORT KELVORA_DECL_IMPORT
#endif
