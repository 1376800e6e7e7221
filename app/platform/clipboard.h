#pragma once

#include "kelvora_export.h"

#include <QString>
#include <memory>

namespace kelvora {

// The system clipboard, behind an interface so tests can see what was copied and make a
// copy fail.
class KELVORA_CORE_EXPORT Clipboard {
public:
    virtual ~Clipboard() = default;

    // False when the text could not be placed on the clipboard.
    virtual bool setText(const QString &text) = 0;

    // The process-wide clipboard; the desktop one unless a test installed its own.
    static Clipboard &instance();
    // Installs `clipboard` (nullptr restores the desktop one).
    static void setInstance(std::shared_ptr<Clipboard> clipboard);
};

// The desktop clipboard of the running application.
class KELVORA_CORE_EXPORT DesktopClipboard : public Clipboard {
public:
    bool setText(const QString &text) override;
};

} // namespace kelvora
