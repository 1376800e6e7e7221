#pragma once

#include "kelvora_export.h"

#include <QUrl>
#include <memory>

namespace kelvora {

// Opens web pages and telephone addresses outside the program. Only "https" and "tel" are
// ever handed to the system; anything else is refused.
class KELVORA_CORE_EXPORT UrlLauncher {
public:
    virtual ~UrlLauncher() = default;

    // False when the address is refused or the system could not open it.
    virtual bool launch(const QUrl &url) = 0;

    static bool isAllowed(const QUrl &url);

    // The process-wide launcher; the desktop one unless a test installed its own.
    static UrlLauncher &instance();
    // Installs `launcher` (nullptr restores the desktop one).
    static void setInstance(std::shared_ptr<UrlLauncher> launcher);
};

// The desktop launcher over the system's default handlers.
class KELVORA_CORE_EXPORT DesktopUrlLauncher : public UrlLauncher {
public:
    bool launch(const QUrl &url) override;
};

} // namespace kelvora
