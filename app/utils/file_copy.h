#pragma once

#include "kelvora_export.h"

#include <QString>

namespace kelvora {

// Copies a file to a place the user chose without ever leaving half a file there: the bytes
// go to a temporary file beside the target, which replaces the target only once it is whole.
class KELVORA_CORE_EXPORT FileCopy {
public:
    // False (and the target as it was) when the source cannot be read or the target's folder
    // not written; `error` then holds the system's reason, for the log.
    static bool copyWhole(const QString &source, const QString &target, QString *error = nullptr);
};

} // namespace kelvora
