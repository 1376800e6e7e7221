#pragma once

#include "kelvora_export.h"

#include <QString>

namespace kelvora {

// A file chosen on this computer: where it is and the name shown for it.
struct KELVORA_CORE_EXPORT PickedFile {
    QString path;
    QString name;

    // The file at `path`, named after its last path segment.
    static PickedFile fromPath(const QString &path);
};

} // namespace kelvora
