#pragma once

#include "kelvora_export.h"

#include <QObject>

namespace kelvora {

// The process-wide "cases changed" signal: raised after a case is created or edited and after
// a question or brief is answered; the case list and the dashboard reload on it. The value
// only counts changes and means nothing else.
//
// Listeners connect to `changed` with their screen as the context object, so closing the
// screen unsubscribes it; they run synchronously, in the order they connected.
class KELVORA_CORE_EXPORT ProjectRefreshNotifier : public QObject {
    Q_OBJECT
public:
    static ProjectRefreshNotifier &instance();

    int value() const { return _value; }
    // Adds one to the value and tells every listener.
    void notifyChanged();

Q_SIGNALS:
    void changed(int value);

private:
    ProjectRefreshNotifier() = default;

    int _value = 0;
};

} // namespace kelvora
