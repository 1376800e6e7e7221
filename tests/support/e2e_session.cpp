#include "support/e2e_session.h"

#include "configs/theme_configs.h"
#include "screens/home/home_screen.h"
#include "widgets/general/navigator.h"

#include <QApplication>
#include <QVBoxLayout>

QString E2ESession::start(const QString &phone, const QStringList &serverArguments) {
    QApplication::setLayoutDirection(Qt::RightToLeft);
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<DevServerProcess>();
    if (!_server->start(serverArguments))
        return _server->error();
    return _server->signIn(phone);
}

void E2ESession::finish() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _server.reset();
    _stores.reset();
}

ShellWindow openShellWindow(QSize size) {
    ShellWindow shell;
    shell.window = std::make_unique<QWidget>();
    shell.window->resize(size);
    shell.root = new Navigator(shell.window.get());
    auto *layout = new QVBoxLayout(shell.window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell.root);
    shell.home = new HomeScreen;
    shell.root->push(shell.home);
    shell.window->show();
    return shell;
}
