#include "services/search_history_notifier.h"

SearchHistoryNotifier &SearchHistoryNotifier::instance() {
    static SearchHistoryNotifier notifier;
    return notifier;
}
