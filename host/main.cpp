#include "app_entry.h"
#include "first_frame_report.h"
#include "shell_paint_report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#ifdef Q_OS_WIN
#include "title_bar_event_filter.h"
#include "win32/com_apartment.h"
#include "win32/title_bar_theme.h"
#include "win32/win32_console.h"
#endif

using namespace kelvora;

namespace {

QtMessageHandler previousHandler = nullptr;

// Qt ends the process with abort() when no platform (display) can be opened; the host turns
// that into the exit code 1 of a window that could not be created.
void exitOnFatalStartupMessage(QtMsgType type, const QMessageLogContext &context,
                               const QString &message) {
    if (type != QtFatalMsg) {
        if (previousHandler)
            previousHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    std::fflush(stderr);
    std::_Exit(1);
}

bool hasPlatformWindow(QWidget &window) {
    window.winId(); // creates the native window without showing it
    const QWindow *handle = window.windowHandle();
    return handle && handle->handle();
}

} // namespace

int main(int argc, char **argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
#ifdef Q_OS_WIN
    Win32Console::attach();
    const ComApartment com;
#endif
    AppEntry::prepareProcess();

    previousHandler = qInstallMessageHandler(exitOnFatalStartupMessage);
    QApplication application(argc, argv);
    // Lets docks and task bars match the window with its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.tarnesk.kelvora"));
    qInstallMessageHandler(previousHandler);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Kelvora"));
    // The client area is 1280 x 720 and the outer frame's corner sits at (10, 10): moving a
    // top-level widget places its frame, so the title bar is never above the screen's edge.
    window.resize(1280, 720);
    window.move(10, 10);
    std::unique_ptr<FirstFrameReport> report;
    if (FirstFrameReport::requested()) {
        report = std::make_unique<FirstFrameReport>(&window, sinceStart);
        report->markApplicationCreated();
    }
    std::unique_ptr<ShellPaintReport> shellReport;
    if (ShellPaintReport::requested())
        shellReport = std::make_unique<ShellPaintReport>(&window, sinceStart);

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    // The content goes in before the window is shown, so its first frame is already the
    // application's and never an empty window.
    AppEntry::main(&window, arguments);
    if (report)
        report->markEntryDone();
    if (!hasPlatformWindow(window))
        return 1;

#ifdef Q_OS_WIN
    TitleBarTheme::apply(reinterpret_cast<void *>(window.winId()));
    TitleBarEventFilter titleBarFilter(&window);
    application.installNativeEventFilter(&titleBarFilter);
#endif

    window.show();
    return application.exec() == 0 ? 0 : 1;
}
