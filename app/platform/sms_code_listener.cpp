/*
 * Hands out the installed listener or one static desktop listener. The slot shares ownership, so
 * replacing a listener may destroy it while a caller still holds the reference from instance().
 */
#include "platform/sms_code_listener.h"

namespace kelvora {

namespace {

std::shared_ptr<SmsCodeListener> &installed() {
    static std::shared_ptr<SmsCodeListener> listener;
    return listener;
}

} // namespace

SmsCodeListener &SmsCodeListener::instance() {
    static DesktopSmsCodeListener desktop;
    if (auto &listener = installed())
        return *listener;
    return desktop;
}

void SmsCodeListener::setInstance(std::shared_ptr<SmsCodeListener> listener) {
    installed() = std::move(listener);
}

} // namespace kelvora
