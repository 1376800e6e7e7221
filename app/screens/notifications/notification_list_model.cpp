/*
 * Keeps the notifications as a flat list, replaced as a whole through `reset`, and answers views
 * and the card delegate by role.
 */
#include "screens/notifications/notification_list_model.h"

namespace kelvora {

void NotificationListModel::reset(QList<NotificationModel> notifications) {
    beginResetModel();
    // The swap must stay between the begin and end calls, so that views drop their old indexes and
    // sizes.
    _notifications = std::move(notifications);
    endResetModel();
}

int NotificationListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(_notifications.size());
}

QVariant NotificationListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= _notifications.size())
        return {};
    const NotificationModel &notification = _notifications.at(index.row());
    switch (role) {
    case TitleRole:
        return notification.title;
    case MessageRole:
        return notification.message;
    case DateRole:
        return notification.formattedDate();
    case SeenRole:
        return notification.isSeen;
    case IdRole:
        return notification.id;
    case Qt::AccessibleTextRole:
    case Qt::DisplayRole:
        // Title, message and date on separate lines, as one text for accessibility and plain
        // display.
        return QStringList{notification.title, notification.message, notification.formattedDate()}
            .join(u'\n');
    default:
        return {};
    }
}

} // namespace kelvora
