#pragma once

#include "support/devserver_process.h"
#include "support/temp_stores.h"

#include <QCoreApplication>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace kelvora {
class HomeScreen;
class Navigator;
} // namespace kelvora

// What an end-to-end test against the reference server begins and ends with: the light theme
// in force, the stores in a temporary folder, the server started with its sample data, and a
// person signed in with the code the server printed, as they would sign in.
class E2ESession {
public:
    E2ESession() = default;
    E2ESession(const E2ESession &) = delete;
    E2ESession &operator=(const E2ESession &) = delete;

    // Empty on success, else what went wrong.
    QString start(const QString &phone, const QStringList &serverArguments = {});
    DevServerProcess &server() { return *_server; }

    // Closes the test's window first and lets the flows that awaited its pages resume (left in
    // the queue they would never end), then stops the server and drops the stores.
    template <class Window> void finish(std::unique_ptr<Window> &window) {
        window.reset();
        finish();
    }
    void finish();

private:
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<DevServerProcess> _server;
};

// A window holding a navigator with the shell on it, as the program shows it after sign-in;
// shown, not yet waited for.
struct ShellWindow {
    std::unique_ptr<QWidget> window;
    Navigator *root = nullptr;
    HomeScreen *home = nullptr;
};
ShellWindow openShellWindow(QSize size);
