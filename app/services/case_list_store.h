#pragma once

#include "kelvora_export.h"

#include "models/project_model.h"
#include "services/api/case_api_service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <exception>
#include <memory>

namespace kelvora {

// The case list the program loaded last, for every part that shows cases of the signed-in
// user: the case list, the dashboard and the agenda read it (or feed it) instead of loading
// the list each for itself. One store per signed-in session, owned by the shell; screens built
// outside a shell (in tests, say) hold a store of their own.
//
// It follows ProjectRefreshNotifier: every "cases changed" signal loads the list again. A
// refresh asked for while one is on its way waits for that one when no change was signalled
// since it was sent (so the parts that all reload on one signal share one request); after a
// change a new request goes out, and only the newest answer is kept.
class KELVORA_CORE_EXPORT CaseListStore : public QObject {
    Q_OBJECT
public:
    explicit CaseListStore(QObject *parent = nullptr);
    ~CaseListStore() override;

    // The store of the signed-in session, or null while none is current.
    static CaseListStore *current();
    // The session's store, or (outside a session) a new one owned by `owner`.
    static CaseListStore *currentOr(QObject *owner);
    // Makes this the session's store until it is destroyed or another one is made current.
    void makeCurrent();

    const QList<ProjectModel> &projects() const { return _projects; }
    // True once a list has arrived (or been given), even an empty one.
    bool isLoaded() const { return _loaded; }
    bool isRefreshing() const { return bool(_pending); }
    // The case with `id`, or null.
    const ProjectModel *find(qint64 id) const;

    // Loads the list (CaseApiService::getProjects), keeps it and tells changed(). Throws what
    // the request throws; the previous list stays then. Yields the answer of the request it
    // waited for, also when a newer one has replaced it in the store meanwhile.
    QCoro::Task<QList<ProjectModel>> refresh();
    // The kept list when there is one, otherwise refresh().
    QCoro::Task<QList<ProjectModel>> ensureLoaded();
    // Sends the request ensureLoaded() would wait for, without waiting: a screen asks for its
    // list before it builds itself, so the answer travels meanwhile. Nothing when a list is
    // kept or a request (sent since the last change) is on its way.
    void startLoading();
    // Keeps a list loaded elsewhere.
    void setProjects(QList<ProjectModel> projects);
    // How many requests for the list this store has sent (for the tests and the figures).
    int requestCount() const { return _requestCount; }

Q_SIGNALS:
    void changed();
    // A refresh started (listeners may show that a new list is on its way).
    void refreshStarted();

private:
    struct Pending;
    // The request on its way, or a new one when none is or a change came after it was sent.
    std::shared_ptr<Pending> _currentRequest();
    QCoro::Task<> _load(std::shared_ptr<Pending> pending);

    CaseApiService _caseService;
    QList<ProjectModel> _projects;
    bool _loaded = false;
    int _requestCount = 0;
    std::shared_ptr<Pending> _pending;
    QMetaObject::Connection _refreshListener;
};

} // namespace kelvora
