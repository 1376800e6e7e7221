/*
 * Reads notifications by page, reads the unread count and reports notifications as seen. Each
 * request's answer goes to a reader with its own fallback error text. The list and count readers
 * check the JSON's shape before using it and raise FormatError when it does not fit, while marking
 * needs no data back.
 */
#include "services/api/notification_api_service.h"

namespace kelvora {

namespace {

const QString listError = QStringLiteral("خطا در دریافت اعلان‌ها");
const QString countError = QStringLiteral("خطا در دریافت تعداد اعلان‌ها");
const QString markError = QStringLiteral("خطا در ثبت مشاهده اعلان‌ها");

// Names the JSON kind for error texts: a string in place of the list gives "expected a JSON list
// of notifications, got string".
QString kindOf(const Json &value) {
    return QString::fromUtf8(value.type_name());
}

} // namespace

QCoro::Task<QList<NotificationModel>> NotificationApiService::getNotifications(int page) {
    GetOptions options;
    options.queryParameters = {{QStringLiteral("page"), QString::number(page)},
                               {QStringLiteral("pageSize"), QString::number(pageSize)},
                               {QStringLiteral("unreadOnly"), QStringLiteral("false")}};
    const RawResponse response =
        co_await getResponse(QStringLiteral("/Notification/list"), options);
    co_return co_await readApiDataAsync(
        response,
        [](const Json &data) {
            QList<NotificationModel> notifications;
            // Null data counts as an empty page, not as a format error.
            if (data.is_null())
                return notifications;
            if (!data.is_array())
                throw FormatError(QStringLiteral("expected a JSON list of notifications, got %1")
                                      .arg(kindOf(data)));
            notifications.reserve(qsizetype(data.size()));
            // One item that fails to parse fails the whole page; no partial list is returned.
            for (const Json &item : data)
                notifications.append(NotificationModel::fromJson(item));
            return notifications;
        },
        listError);
}

QCoro::Task<qint64> NotificationApiService::getUnreadCount() {
    const RawResponse response = co_await getResponse(QStringLiteral("/Notification/unread-count"));
    co_return readApiData(
        response,
        [](const Json &data) {
            // Null is refused here, unlike in the list; only an object may go on to the lenient
            // reading of "count".
            if (!data.is_object())
                throw FormatError(
                    QStringLiteral("expected a JSON object as data, got %1").arg(kindOf(data)));
            return JsonRead::lenientInteger(JsonRead::member(data, "count"), 0);
        },
        countError);
}

QCoro::Task<> NotificationApiService::markAsSeen(QList<qint64> ids) {
    if (ids.isEmpty())
        co_return;
    // The body is a bare array: ids 7 and 9 go out as [7,9], in the given order and with
    // duplicates kept.
    Json body = Json::array();
    for (qint64 id : ids)
        body.push_back(id);
    PostOptions options;
    options.body = JsonRead::dump(body);
    const RawResponse response =
        co_await postResponse(QStringLiteral("/Notification/mark-seen"), options);
    // The data is ignored, but the answer must still be read: this is where a refusal becomes an
    // error.
    readApiData(
        response, [](const Json &) {}, markError);
}

} // namespace kelvora
