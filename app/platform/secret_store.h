#pragma once

#include "kelvora_export.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <chrono>
#include <optional>

namespace kelvora {

// Secrets (the bearer token) kept apart from the preference file. Every operation is
// asynchronous because the operating system's credential store answers over IPC.
class KELVORA_CORE_EXPORT SecretStore {
public:
    virtual ~SecretStore() = default;

    // The secret stored under `key`, or none when there is none.
    virtual QCoro::Task<std::optional<QString>> readSecret(QString key) = 0;
    virtual QCoro::Task<> writeSecret(QString key, QString value) = 0;
    virtual QCoro::Task<> removeSecret(QString key) = 0;

    // The store in use: the one installed with setInstance(), else the process-wide
    // credential store.
    static SecretStore &instance();
    // Installs `store` (not owned; nullptr restores the credential store) and returns the
    // store installed before, or nullptr when that was the credential store.
    static SecretStore *setInstance(SecretStore *store);
};

} // namespace kelvora
