#pragma once

// The scriptable loopback server of the tests (tests/support), living on a thread of its own so
// that the interface thread measured does only the client's work. The handlers run on that
// thread: they read only what they captured by value.
#include "support/scriptable_server.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <utility>

class BenchServerThread {
public:
    // `setUp` installs the handlers, on the server's thread.
    explicit BenchServerThread(std::function<void(ScriptableServer &)> setUp) {
        _thread.start();
        _anchor.moveToThread(&_thread);
        QMetaObject::invokeMethod(
            &_anchor,
            [this, setUp = std::move(setUp)] {
                _server = new ScriptableServer;
                _started = _server->start();
                if (_started)
                    setUp(*_server);
            },
            Qt::BlockingQueuedConnection);
    }
    ~BenchServerThread() {
        QThread *here = QThread::currentThread();
        QMetaObject::invokeMethod(
            &_anchor,
            [this, here] {
                delete _server;
                _anchor.moveToThread(here); // back home, to be destroyed there
            },
            Qt::BlockingQueuedConnection);
        _thread.quit();
        _thread.wait();
    }
    BenchServerThread(const BenchServerThread &) = delete;
    BenchServerThread &operator=(const BenchServerThread &) = delete;

    bool started() const { return _started; }
    QString baseUrl() const { return _server->baseUrl(); }

private:
    QThread _thread;
    QObject _anchor;
    ScriptableServer *_server = nullptr;
    bool _started = false;
};
