#pragma once

#include "kelvora_export.h"

#include <QObject>

namespace kelvora {

// The process-wide "stored user changed" signal: raised after the stored user is saved or
// removed (sign-in, profile completion, a profile edit, sign-out). Whatever shows the user's
// name (the header's account chip, the side bar's account tile) reads the stored user again
// on it, so a new name shows at once wherever it is visible.
//
// Listeners connect to `changed` with their widget as the context object.
class KELVORA_CORE_EXPORT StoredUserNotifier : public QObject {
    Q_OBJECT
public:
    static StoredUserNotifier &instance();

    void notifyChanged() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    StoredUserNotifier() = default;
};

} // namespace kelvora
