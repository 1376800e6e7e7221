#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QString>
#include <optional>

namespace kelvora {

// One stored file of a case, as the file store lists it.
struct KELVORA_CORE_EXPORT FileRecordModel {
    QString id = QStringLiteral("null"); // text form of the server's id; the selection key
    QString title;
    QString originalName;
    QString mimeType = defaultMimeType();
    std::optional<qint64> sizeInKb;
    QString storageProvider = defaultStorageProvider();
    qint64 caseId = 0;

    // Raises FormatError when `json` is not an object or a present value has the wrong kind.
    static FileRecordModel fromJson(const Json &json);

    static QString defaultMimeType() { return QStringLiteral("application/octet-stream"); }
    static QString defaultStorageProvider() { return QStringLiteral("ArvanStorage"); }
};

} // namespace kelvora
