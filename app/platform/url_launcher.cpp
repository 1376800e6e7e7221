/*
 * Checks addresses and passes the allowed ones to the system's handlers. The launcher in use comes
 * from a shared slot, with a static desktop launcher when the slot is empty.
 */
#include "platform/url_launcher.h"

#include "utils/diagnostics.h"

#include <QDesktopServices>

namespace kelvora {

namespace {

std::shared_ptr<UrlLauncher> &installed() {
    static std::shared_ptr<UrlLauncher> launcher;
    return launcher;
}

} // namespace

// An allowed scheme is not enough: https also needs a host, and tel a path that is more than
// blanks.
bool UrlLauncher::isAllowed(const QUrl &url) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("tel"))
        return !url.path().trimmed().isEmpty();
    return false;
}

UrlLauncher &UrlLauncher::instance() {
    static DesktopUrlLauncher desktop;
    if (auto &launcher = installed())
        return *launcher;
    return desktop;
}

void UrlLauncher::setInstance(std::shared_ptr<UrlLauncher> launcher) {
    installed() = std::move(launcher);
}

bool DesktopUrlLauncher::launch(const QUrl &url) {
    if (!isAllowed(url)) {
        // Logs the scheme alone, which keeps telephone numbers and page addresses out of the log.
        qCDebug(lcApp) << "URL launch refused for scheme" << url.scheme();
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace kelvora
