#pragma once

#include "kelvora_export.h"

#include <QString>
#include <QStringList>

namespace kelvora {

// Local names for files whose names come from the server. A name is reduced to one base name
// that every desktop file system accepts as an ordinary file, so a download can only ever
// land inside the folder it is meant for.
class KELVORA_CORE_EXPORT SafeFileName {
public:
    // The base name to store `name` under: the last segment after any "/" or "\"; control,
    // invisible-formatting and bidirectional-override characters and unpaired surrogates
    // removed; characters Windows forbids replaced by "_"; blanks trimmed and leading and
    // trailing dots dropped (so "." and ".." vanish); a reserved device name ("CON", "nul.txt",
    // "COM1") prefixed with "_"; at most `maxUtf8Bytes` bytes of UTF-8, keeping a short
    // extension. fallbackName() when nothing remains.
    static QString sanitize(const QString &name);

    // The local name of a file record: sanitize(name), with its final extension kept only when
    // it is one of `allowedExtensions`, agrees with `mimeType` (any allowed one does when the
    // type says nothing, "application/octet-stream") and is not executable. Otherwise that
    // extension goes; the one before it stays if it qualifies ("report.pdf.exe" as a PDF is
    // "report.pdf"), else the type's own extension is added when allowed, else none.
    static QString localName(const QString &name, const QString &mimeType,
                             const QStringList &allowedExtensions);

    // True when the final extension of `fileName` (trailing dots and blanks ignored, as Windows
    // does) makes a desktop run the file, or install or mount something, rather than show it.
    static bool isExecutable(const QString &fileName);

    // True when `path`, made absolute and cleaned, names an entry directly inside `folder`
    // (not the folder itself, not deeper, not outside). Purely textual: nothing is read.
    static bool isInside(const QString &folder, const QString &path);

    static QString fallbackName() { return QStringLiteral("file"); }
    static constexpr int maxUtf8Bytes = 150;
    static constexpr int maxExtensionLength = 16;
};

} // namespace kelvora
