/*
 * Keeps secrets in the system's credential store through asynchronous QtKeychain jobs, each run by
 * runJob() with a time limit. A job that does not answer in time, or a read or write that fails,
 * sets _usesMemory; from then on new operations work on _memory alone, and nothing here switches
 * back. A missing entry counts as a normal answer, not as a failure.
 */
#include "platform/keychain_secret_store.h"

#include "utils/diagnostics.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace kelvora {

namespace {

// After a timeout `error` still holds NoError, so `arrived` has to be checked before it.
struct JobAnswer {
    bool arrived = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
};

// Starts the job and waits at most `wait` for it to finish. The caller deletes the job when
// it answered; a job that did not answer in time deletes itself whenever it finishes.
QCoro::Task<JobAnswer> runJob(QKeychain::Job *job, std::chrono::milliseconds wait) {
    // An auto-deleting job could be gone before the caller has read its error or its text.
    job->setAutoDelete(false);
    job->start();
    auto finished = co_await qCoro(job, &QKeychain::Job::finished, wait);
    if (!finished) {
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        co_return JobAnswer{};
    }
    co_return JobAnswer{true, job->error(), job->errorString()};
}

QString describe(const JobAnswer &answer) {
    if (!answer.arrived)
        return QStringLiteral("no answer in time");
    return QStringLiteral("error %1: %2").arg(int(answer.error)).arg(answer.errorText);
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, std::chrono::milliseconds answerWait)
    : _service(std::move(service)), _answerWait(answerWait) {}

// The key is taken by value because the coroutine outlives the call's arguments; the store itself
// must also outlive the wait, as its members are used afterwards.
QCoro::Task<std::optional<QString>> KeychainSecretStore::readSecret(QString key) {
    if (_usesMemory)
        co_return _memory.value(key);
    auto *job = new QKeychain::ReadPasswordJob(_service);
    job->setKey(key);
    JobAnswer answer = co_await runJob(job, _answerWait);
    if (!answer.arrived ||
        (answer.error != QKeychain::NoError && answer.error != QKeychain::EntryNotFound)) {
        // A job that timed out is still running and already set to delete itself, so only an
        // answered one is deleted here.
        if (answer.arrived)
            job->deleteLater();
        _switchToMemory(describe(answer));
        co_return _memory.value(key);
    }
    // Stays without a value for EntryNotFound, which keeps a missing entry distinct from a stored
    // empty text.
    std::optional<QString> secret;
    if (answer.error == QKeychain::NoError)
        secret = job->textData();
    job->deleteLater();
    co_return secret;
}

QCoro::Task<> KeychainSecretStore::writeSecret(QString key, QString value) {
    if (!_usesMemory) {
        auto *job = new QKeychain::WritePasswordJob(_service);
        job->setKey(key);
        job->setTextData(value);
        JobAnswer answer = co_await runJob(job, _answerWait);
        if (answer.arrived)
            job->deleteLater();
        // Any other outcome falls through to memory, so the value can still be read back after a
        // failed write.
        if (answer.arrived && answer.error == QKeychain::NoError)
            co_return;
        _switchToMemory(describe(answer));
    }
    _memory.setValue(key, value);
}

QCoro::Task<> KeychainSecretStore::removeSecret(QString key) {
    _memory.removeValue(key);
    if (_usesMemory)
        co_return;
    auto *job = new QKeychain::DeletePasswordJob(_service);
    job->setKey(key);
    JobAnswer answer = co_await runJob(job, _answerWait);
    if (answer.arrived)
        job->deleteLater();
    // Only a timeout abandons the store here; an error answer is logged and the store stays in
    // use.
    if (!answer.arrived) {
        _switchToMemory(describe(answer));
    } else if (answer.error != QKeychain::NoError && answer.error != QKeychain::EntryNotFound) {
        // The store answered but kept the entry; nothing more can be done from here.
        qCDebug(lcApp) << "Credential store could not remove a secret:" << describe(answer);
    }
}

void KeychainSecretStore::_switchToMemory(const QString &reason) {
    // Several operations can be waiting at once and fail one after another; only the first
    // switches and logs its reason.
    if (_usesMemory)
        return;
    _usesMemory = true;
    qCDebug(lcApp) << "Credential store unavailable, keeping secrets in memory:" << reason;
}

} // namespace kelvora
