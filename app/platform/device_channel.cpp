/*
 * Hands out one shared channel whose base implementation answers each method with none;
 * setInstance() overrides it through a plain pointer, so the owner must keep that channel alive
 * while it is installed.
 */
#include "platform/device_channel.h"

namespace kelvora {

namespace {
DeviceChannel *installed = nullptr;
} // namespace

QCoro::Task<std::optional<QVariant>> DeviceChannel::invoke(QString method) {
    Q_UNUSED(method);
    co_return std::nullopt;
}

DeviceChannel &DeviceChannel::instance() {
    if (installed)
        return *installed;
    static DeviceChannel desktop;
    return desktop;
}

DeviceChannel *DeviceChannel::setInstance(DeviceChannel *channel) {
    // Handing back the previous pointer lets a caller restore it afterwards.
    DeviceChannel *previous = installed;
    installed = channel;
    return previous;
}

} // namespace kelvora
