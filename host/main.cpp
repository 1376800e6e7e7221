#include "app_entry.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv) {
    AppEntry::prepareProcess();
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kelvora"));
    window.setGeometry(10, 10, 1280, 720);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    AppEntry::main(&window, arguments);
    window.show();
    return application.exec() == 0 ? 0 : 1;
}
