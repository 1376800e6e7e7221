#pragma once

#include "kelvora_export.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <optional>

namespace kelvora {

// The native method channel "kelvora/device". The desktop host registers no handler on it,
// so every call answers none and callers take their own fallback; the channel is kept so
// that path runs as it would beside a native handler. Tests install a channel that answers.
class KELVORA_CORE_EXPORT DeviceChannel {
public:
    static constexpr const char *name = "kelvora/device";

    virtual ~DeviceChannel() = default;
    // The answer of `method` (no arguments), or none when no handler answers.
    virtual QCoro::Task<std::optional<QVariant>> invoke(QString method);

    // The channel in use: the one installed with setInstance(), else the desktop's.
    static DeviceChannel &instance();
    // Installs `channel` (not owned; nullptr restores the desktop's); returns the one before.
    static DeviceChannel *setInstance(DeviceChannel *channel);
};

} // namespace kelvora
