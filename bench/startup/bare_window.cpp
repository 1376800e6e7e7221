// The yardstick for start-up: an empty Qt Widgets window of the same size, reporting its first
// frame exactly as the kelvora host does.
#include "first_frame_report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

int main(int argc, char **argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setGeometry(10, 10, 1280, 720);
    FirstFrameReport report(&window, sinceStart);
    report.markApplicationCreated();
    report.markEntryDone();
    window.show();
    return application.exec();
}
