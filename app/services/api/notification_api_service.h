#pragma once

#include "kelvora_export.h"

#include "models/notification_model.h"
#include "services/api/api_service_base.h"

#include <QCoroTask>
#include <QList>

namespace kelvora {

// The notification endpoints ("/Notification/..."). Stateless; failures are raised as errors.
class KELVORA_CORE_EXPORT NotificationApiService : public ApiServiceBase {
public:
    // Size of one page of the list; a shorter page is the last one.
    static constexpr int pageSize = 100;

    // One page (counting from 1) of all notifications, seen or not, in the server's order.
    QCoro::Task<QList<NotificationModel>> getNotifications(int page);
    // The number of unseen notifications; a "count" that is not a decimal integer counts 0.
    QCoro::Task<qint64> getUnreadCount();
    // Marks the given notifications seen in one request; sends nothing for an empty list.
    QCoro::Task<> markAsSeen(QList<qint64> ids);
};

} // namespace kelvora
