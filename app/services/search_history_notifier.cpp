/*
 * Holds the one notifier instance, created on first use.
 */
#include "services/search_history_notifier.h"

namespace kelvora {

SearchHistoryNotifier &SearchHistoryNotifier::instance() {
    static SearchHistoryNotifier notifier;
    return notifier;
}

} // namespace kelvora
