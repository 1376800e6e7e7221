/*
 * Sends callers to the installed store, or to a credential store built on the first call that
 * finds none installed.
 */
#include "platform/secret_store.h"

#include "platform/keychain_secret_store.h"

namespace kelvora {

namespace {
SecretStore *installed = nullptr;
} // namespace

SecretStore &SecretStore::instance() {
    if (installed)
        return *installed;
    static KeychainSecretStore credentialStore(QStringLiteral("com.tarnesk.kelvora"));
    return credentialStore;
}

SecretStore *SecretStore::setInstance(SecretStore *store) {
    SecretStore *previous = installed;
    // Only the pointer is kept, so the store must outlive its installation.
    installed = store;
    return previous;
}

} // namespace kelvora
