#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace kelvora {

// A note-like timeline entry as the case detail screen shows it; built by the client from a
// case entry, never read from the server.
struct KELVORA_CORE_EXPORT NoteModel {
    qint64 id = 0;
    qint64 caseId = 0;
    int entryTypeId = 0;
    QString entryTypeName; // the catalogue label of the type
    std::optional<QString> title;
    QString content;
    QDateTime createdAt;
    bool isPinned = false;
    std::optional<QString> sourceFileName;

    // "sourceFileName" is written only when present.
    Json toJson() const;
};

} // namespace kelvora
