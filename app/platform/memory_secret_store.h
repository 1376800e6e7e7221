#pragma once

#include "kelvora_export.h"

#include "platform/secret_store.h"

#include <QHash>

namespace kelvora {

// Secrets in this process's memory only, gone when it ends.
class KELVORA_CORE_EXPORT MemorySecretStore : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> readSecret(QString key) override;
    QCoro::Task<> writeSecret(QString key, QString value) override;
    QCoro::Task<> removeSecret(QString key) override;

    // Synchronous access, for the credential store's fallback and for tests.
    std::optional<QString> value(const QString &key) const;
    void setValue(const QString &key, const QString &value) { _secrets.insert(key, value); }
    void removeValue(const QString &key) { _secrets.remove(key); }
    bool isEmpty() const { return _secrets.isEmpty(); }

private:
    QHash<QString, QString> _secrets;
};

} // namespace kelvora
