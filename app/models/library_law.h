#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QString>
#include <optional>

namespace kelvora {

// One law of the library. Its dates are shown as the server writes them, never parsed.
struct KELVORA_CORE_EXPORT LibraryLaw {
    qint64 id = 0;
    QString title;
    std::optional<QString> approvalDate;
    std::optional<QString> lastAmendment;

    // "id" (any number) is required; throws FormatError otherwise or on a wrong kind.
    static LibraryLaw fromJson(const Json &json);
};

} // namespace kelvora
