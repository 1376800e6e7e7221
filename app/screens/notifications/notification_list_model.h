#pragma once

#include "kelvora_export.h"

#include "models/notification_model.h"

#include <QAbstractListModel>
#include <QList>

namespace kelvora {

// The loaded notifications, in the order they were loaded, for the painted list.
class KELVORA_APP_EXPORT NotificationListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, MessageRole, DateRole, SeenRole, IdRole };

    using QAbstractListModel::QAbstractListModel;

    void reset(QList<NotificationModel> notifications);
    const QList<NotificationModel> &notifications() const { return _notifications; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<NotificationModel> _notifications;
};

} // namespace kelvora
