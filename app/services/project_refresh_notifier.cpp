/*
 * Raises the count before emitting, so listeners find value() already updated.
 */
#include "services/project_refresh_notifier.h"

namespace kelvora {

ProjectRefreshNotifier &ProjectRefreshNotifier::instance() {
    static ProjectRefreshNotifier notifier;
    return notifier;
}

void ProjectRefreshNotifier::notifyChanged() {
    ++_value;
    Q_EMIT changed(_value);
}

} // namespace kelvora
