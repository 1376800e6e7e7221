#pragma once

#include "support/find_child.h"

#include <QApplication>
#include <QtTest>

// The look the program gives itself at start, for tests that build screens and widgets: the
// application font (Vazir), the Persian locale, right-to-left layout, Qt's Persian texts, the
// application style with its palette and style sheet, and the theme in force. A widget test
// that ran without it would see a bare style and miss every fault of the real look.
namespace ProgramLook {

// Applies all of it at once (the program spreads it around its first frame), in the light
// theme.
void apply();

// Puts the light or dark theme in force at once, as the program does when it starts in that
// theme (a change while the program runs goes through the root component and its fade).
void setTheme(bool dark);

// registerScreens(), then false (with the missing names on the error output) when a screen is
// still unregistered.
bool registerProgramScreens();

} // namespace ProgramLook

// QTEST_MAIN for every test that builds widgets: the same application object, under the
// program's own look, with the program's screens registered as its entry registers them. A
// screen nobody registered fails the test before its first case, and a control a test required
// and did not find ends the run as a failure (Qt Test has reported it and closed its log).
#define KELVORA_WIDGET_TEST_MAIN(TestObject)                                                       \
    int main(int argc, char *argv[]) {                                                             \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        ProgramLook::apply();                                                                      \
        if (!ProgramLook::registerProgramScreens())                                                \
            return 1;                                                                              \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        try {                                                                                      \
            return QTest::qExec(&tc, argc, argv);                                                  \
        } catch (const TestChild::Missing &) {                                                     \
            return 1;                                                                              \
        }                                                                                          \
    }
