#include "configs/app_configs.h"

#include <QtGlobal>

namespace kelvora {

namespace {

constexpr auto defaultRemoteConfigUrl = "https://config.kelvora.ir/mobile_app_config.json";
constexpr auto defaultRemoteConfigUrl2 =
    "https://files.kelvora.ir/uc?export=download&id=kelvora-mobile-app-config";
constexpr auto defaultSupportNumber = "02191000000";

// The environment variable when it is set (even to the empty text), else the built-in value.
QString setting(const char *variable, const char *builtIn) {
    if (qEnvironmentVariableIsSet(variable))
        return qEnvironmentVariable(variable);
    return QString::fromLatin1(builtIn);
}

// A positive byte count from the environment variable, else the built-in value.
qint64 byteSetting(const char *variable, qint64 builtIn) {
    bool ok = false;
    const qint64 value = qEnvironmentVariable(variable).trimmed().toLongLong(&ok);
    return ok && value > 0 ? value : builtIn;
}

} // namespace

QString AppConfigs::remoteConfigUrl() {
    return setting("KELVORA_REMOTE_CONFIG_URL", defaultRemoteConfigUrl);
}

QString AppConfigs::remoteConfigUrl2() {
    return setting("KELVORA_REMOTE_CONFIG_URL2", defaultRemoteConfigUrl2);
}

QString AppConfigs::defaultSupportMobileNumber() {
    return setting("KELVORA_SUPPORT_NUMBER", defaultSupportNumber);
}

qint64 AppConfigs::remoteConfigMaxBytes() {
    return byteSetting("KELVORA_CONFIG_MAX_BYTES", 1024 * 1024);
}

qint64 AppConfigs::answerMaxBytes() {
    return byteSetting("KELVORA_ANSWER_MAX_BYTES", 64 * 1024 * 1024);
}

} // namespace kelvora
