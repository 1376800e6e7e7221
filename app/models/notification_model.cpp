#include "models/notification_model.h"

#include "utils/api_errors.h"
#include "utils/jalali_date_utils.h"

namespace kelvora {

NotificationModel NotificationModel::fromJson(const Json &json) {
    if (!json.is_object())
        throw FormatError(QStringLiteral("expected a JSON object for a notification, got %1")
                              .arg(QString::fromUtf8(json.type_name())));
    NotificationModel notification;
    notification.id = JsonRead::lenientInteger(JsonRead::member(json, "id"), 0);
    notification.title = JsonRead::textFormOrEmpty(json, "title");
    notification.message = JsonRead::textFormOrEmpty(json, "message");
    notification.createdAt =
        JsonRead::dateTime(json, "createdAt").value_or(QDateTime::currentDateTime());
    const Json *seen = JsonRead::member(json, "isSeen");
    notification.isSeen = seen && seen->is_boolean() && seen->get<bool>();
    return notification;
}

QString NotificationModel::formattedDate() const {
    return JalaliDateUtils::formatDateTime(createdAt);
}

NotificationModel NotificationModel::copyWith() const {
    NotificationModel copy = *this;
    copy.isSeen = true;
    return copy;
}

} // namespace kelvora
