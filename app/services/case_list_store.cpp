#include "services/case_list_store.h"

#include "services/project_refresh_notifier.h"
#include "utils/diagnostics.h"

#include <QCoreApplication>

#include <coroutine>
#include <stdexcept>
#include <vector>

namespace kelvora {

namespace {

QPointer<CaseListStore> &currentStore() {
    static QPointer<CaseListStore> store;
    return store;
}

} // namespace

// One request for the list and everyone waiting for it. The waiters keep this state alive, so
// they resume with the outcome even when the store is gone by then.
struct CaseListStore::Pending {
    int changeValue = 0; // ProjectRefreshNotifier's value when it was sent
    bool done = false;
    QList<ProjectModel> result;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;

    void finish() {
        done = true;
        // From the event loop: the store finishes its own bookkeeping before anyone goes on.
        // Posted events rather than timers, so that a program (or a test) that delivers its
        // posted events on the way out still lets every waiter finish.
        for (std::coroutine_handle<> waiter : std::exchange(waiters, {}))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }

    struct Awaiter {
        std::shared_ptr<Pending> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) const {
            state->waiters.push_back(handle);
        }
        QList<ProjectModel> await_resume() const {
            if (state->error)
                std::rethrow_exception(state->error);
            return state->result;
        }
    };
};

CaseListStore::CaseListStore(QObject *parent) : QObject(parent) {
    _refreshListener = connect(
        &ProjectRefreshNotifier::instance(), &ProjectRefreshNotifier::changed, this, [this] {
            // Started here; nobody awaits it, failures are logged.
            [](CaseListStore *store) -> QCoro::Task<> {
                try {
                    co_await store->refresh();
                } catch (const std::exception &error) {
                    qCDebug(lcApp) << "Case list refresh failed: " << error.what();
                }
            }(this);
        });
}

CaseListStore::~CaseListStore() {
    disconnect(_refreshListener);
    // Whoever still waits for a list hears that none will come from this store, rather than
    // waiting on a request that goes with it.
    if (_pending && !_pending->done) {
        _pending->error =
            std::make_exception_ptr(std::runtime_error("the case list store was closed"));
        _pending->finish();
    }
}

CaseListStore *CaseListStore::current() {
    return currentStore().data();
}

CaseListStore *CaseListStore::currentOr(QObject *owner) {
    if (CaseListStore *store = current())
        return store;
    return new CaseListStore(owner);
}

void CaseListStore::makeCurrent() {
    currentStore() = this;
}

const ProjectModel *CaseListStore::find(qint64 id) const {
    for (const ProjectModel &project : _projects)
        if (project.id == id)
            return &project;
    return nullptr;
}

std::shared_ptr<CaseListStore::Pending> CaseListStore::_currentRequest() {
    const int changeValue = ProjectRefreshNotifier::instance().value();
    std::shared_ptr<Pending> pending = _pending;
    if (!pending || pending->changeValue != changeValue) {
        // A request sent before the last change may answer with the list before it.
        pending = std::make_shared<Pending>();
        pending->changeValue = changeValue;
        _pending = pending;
        ++_requestCount;
        Q_EMIT refreshStarted();
        _load(pending);
    }
    return pending;
}

void CaseListStore::startLoading() {
    if (_loaded && !_pending)
        return;
    _currentRequest();
}

QCoro::Task<QList<ProjectModel>> CaseListStore::refresh() {
    std::shared_ptr<Pending> pending = _currentRequest();
    // Awaited and returned in two statements: GCC 12 mishandles an exception thrown out of
    // the awaiter of a "co_return co_await".
    const Pending::Awaiter awaiter{pending};
    QList<ProjectModel> result = co_await awaiter;
    co_return result;
}

QCoro::Task<QList<ProjectModel>> CaseListStore::ensureLoaded() {
    if (_loaded && !_pending) {
        // A copy said out loud: QCoro's co_return moves from what it is given.
        QList<ProjectModel> kept = _projects;
        co_return kept;
    }
    QList<ProjectModel> fresh = co_await refresh();
    co_return fresh;
}

QCoro::Task<> CaseListStore::_load(std::shared_ptr<Pending> pending) {
    const QPointer<CaseListStore> self(this);
    try {
        QList<ProjectModel> loaded = co_await _caseService.getProjects();
        if (self && _pending == pending) {
            _pending.reset();
            setProjects(loaded);
        }
        pending->result = std::move(loaded);
    } catch (...) {
        if (self && _pending == pending)
            _pending.reset();
        pending->error = std::current_exception();
    }
    if (!pending->done) // finished already when the store closed
        pending->finish();
}

void CaseListStore::setProjects(QList<ProjectModel> projects) {
    _projects = std::move(projects);
    _loaded = true;
    Q_EMIT changed();
}

} // namespace kelvora
