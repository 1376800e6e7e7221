#pragma once

#include "kelvora_export.h"

#include <QObject>

namespace kelvora {

// The process-wide "a topic search was run" signal: raised after the server answered a topic
// search, which adds to the user's search history. The dashboard's searches figure reads the
// history count again on it.
//
// Listeners connect to `changed` with their widget as the context object.
class KELVORA_CORE_EXPORT SearchHistoryNotifier : public QObject {
    Q_OBJECT
public:
    static SearchHistoryNotifier &instance();

    void notifyChanged() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    SearchHistoryNotifier() = default;
};

} // namespace kelvora
