#pragma once

#include "kelvora_export.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace kelvora {

// Hands local files to the rest of the desktop: opening one with its default application, and
// sharing some (the desktop's counterpart of a share sheet: the files are shown in the file
// manager and put on the clipboard, ready to paste into a mail or a chat).
class KELVORA_CORE_EXPORT FileOpener {
public:
    virtual ~FileOpener() = default;

    // False when the system could not open the file. A file whose name makes the system run
    // it (SafeFileName::isExecutable) is never opened.
    virtual bool open(const QString &path) = 0;
    // Shows the file selected in the file manager, where the user decides what to do with it.
    virtual bool showInFolder(const QString &path) = 0;
    // `text` goes on the clipboard with the files. False when nothing could be shared.
    virtual bool share(const QStringList &paths, const QString &text) = 0;

    // The process-wide opener; the desktop one unless a test installed its own.
    static FileOpener &instance();
    // Installs `opener` (nullptr restores the desktop one).
    static void setInstance(std::shared_ptr<FileOpener> opener);
};

class KELVORA_CORE_EXPORT DesktopFileOpener : public FileOpener {
public:
    bool open(const QString &path) override;
    bool showInFolder(const QString &path) override;
    bool share(const QStringList &paths, const QString &text) override;
};

} // namespace kelvora
