#include "services/stored_user_notifier.h"

StoredUserNotifier &StoredUserNotifier::instance() {
    static StoredUserNotifier notifier;
    return notifier;
}
