#pragma once

#include "kelvora_export.h"

#include "configs/app_distribution.h"
#include "configs/release_mode_enum.h"

#include <QString>
#include <QtGlobal>

namespace kelvora {

// Build-time choices. The two configuration sources and the support number are settings:
// the compiled-in value unless the environment variable named beside it is set (set to
// the empty text, a source is skipped).
class KELVORA_CORE_EXPORT AppConfigs {
public:
    // Primary source of the remote configuration document (KELVORA_REMOTE_CONFIG_URL).
    static QString remoteConfigUrl();
    // Fallback source, tried only when the primary fails (KELVORA_REMOTE_CONFIG_URL2).
    static QString remoteConfigUrl2();
    // Support number used until a configuration document names one (KELVORA_SUPPORT_NUMBER).
    static QString defaultSupportMobileNumber();
    // The largest configuration document taken, in bytes (KELVORA_CONFIG_MAX_BYTES; 1 MB).
    static qint64 remoteConfigMaxBytes();
    // The largest answer body of any other request, in bytes (KELVORA_ANSWER_MAX_BYTES; 64 MB).
    static qint64 answerMaxBytes();

    static constexpr AppDistribution distribution = AppDistribution::bazaar;
    static constexpr ReleaseModeEnum releaseMode = ReleaseModeEnum::production;
};

} // namespace kelvora
