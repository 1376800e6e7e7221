#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QDateTime>
#include <QString>

namespace kelvora {

// One notification of the signed-in user.
struct KELVORA_CORE_EXPORT NotificationModel {
    qint64 id = 0;
    QString title;
    QString message;
    QDateTime createdAt;
    bool isSeen = false;

    // "id" an integer or a decimal text (else 0); "title" and "message" in their text form;
    // "createdAt" parsed from its text form (the current local time when missing or
    // unparsable); "isSeen" true only for the JSON value true. Throws FormatError when `json`
    // is not an object.
    static NotificationModel fromJson(const Json &json);
    // The creation time as the user reads it (Persian calendar and digits).
    QString formattedDate() const;
    // The same notification, seen.
    NotificationModel copyWith() const;
    bool operator==(const NotificationModel &) const = default;
};

} // namespace kelvora
