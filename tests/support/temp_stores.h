#pragma once

#include "platform/memory_secret_store.h"

#include <QString>
#include <QTemporaryDir>

namespace kelvora {
class SecretStore;
} // namespace kelvora

using namespace kelvora;

// Points the preference store at a fresh file in a temporary folder and installs an empty
// in-memory secret store; both are put back as they were when the fixture goes away.
class TempStores {
public:
    TempStores();
    ~TempStores();
    TempStores(const TempStores &) = delete;
    TempStores &operator=(const TempStores &) = delete;

    QString preferencePath() const;
    // Raw text of the preference file as it is on disk now.
    QByteArray preferenceFileText() const;
    MemorySecretStore &secrets() { return _secrets; }

private:
    QTemporaryDir _dir;
    QString _previousPreferencePath;
    MemorySecretStore _secrets;
    SecretStore *_previousSecrets = nullptr;
};
