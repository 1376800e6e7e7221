#pragma once

#include "kelvora_export.h"

#include "platform/memory_secret_store.h"
#include "platform/secret_store.h"

#include <chrono>

namespace kelvora {

// The operating system's credential store. When it cannot be reached (no secret service,
// no session bus, no answer in time) the store switches to memory for the rest of the run,
// so a secret is never written in clear and the user simply signs in again next time.
class KELVORA_CORE_EXPORT KeychainSecretStore : public SecretStore {
public:
    // `answerWait` bounds each request: a credential store that never answers must not hang
    // sign-in. It is generous because the system may ask the user to unlock the store.
    explicit KeychainSecretStore(QString service,
                                 std::chrono::milliseconds answerWait = std::chrono::seconds(30));

    QCoro::Task<std::optional<QString>> readSecret(QString key) override;
    QCoro::Task<> writeSecret(QString key, QString value) override;
    QCoro::Task<> removeSecret(QString key) override;

    // True once the credential store failed and secrets live in memory.
    bool usesMemory() const { return _usesMemory; }

private:
    void _switchToMemory(const QString &reason);

    QString _service;
    std::chrono::milliseconds _answerWait;
    bool _usesMemory = false;
    MemorySecretStore _memory;
};

} // namespace kelvora
