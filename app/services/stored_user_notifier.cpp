/*
 * Holds the one notifier instance, created on first use.
 */
#include "services/stored_user_notifier.h"

namespace kelvora {

StoredUserNotifier &StoredUserNotifier::instance() {
    static StoredUserNotifier notifier;
    return notifier;
}

} // namespace kelvora
