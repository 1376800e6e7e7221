/*
 * The asynchronous methods await nothing: each calls its synchronous counterpart on the same hash,
 * so a secret written one way is read back the other.
 */
#include "platform/memory_secret_store.h"

namespace kelvora {

QCoro::Task<std::optional<QString>> MemorySecretStore::readSecret(QString key) {
    co_return value(key);
}

QCoro::Task<> MemorySecretStore::writeSecret(QString key, QString value) {
    setValue(key, value);
    co_return;
}

QCoro::Task<> MemorySecretStore::removeSecret(QString key) {
    removeValue(key);
    co_return;
}

std::optional<QString> MemorySecretStore::value(const QString &key) const {
    auto found = _secrets.constFind(key);
    if (found == _secrets.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace kelvora
