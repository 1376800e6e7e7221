#pragma once

#include "support/scriptable_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// A notification server on the scriptable loopback server: `total` notifications (ids from
// 1, the first `unseen` of them unseen), paged like the real server, a count of the unseen
// ones, and mark-seen that marks them. Each answer can be made to fail or wait.
class NotificationFixture {
public:
    struct Item {
        qint64 id;
        bool seen;
    };

    explicit NotificationFixture(ScriptableServer &server) : _server(server) {
        server.on(QStringLiteral("/Notification/list"),
                  [this](const RecordedRequest &request) { return _list(request); });
        server.on(QStringLiteral("/Notification/unread-count"),
                  [this](const RecordedRequest &) { return _count(); });
        server.on(QStringLiteral("/Notification/mark-seen"),
                  [this](const RecordedRequest &request) { return _mark(request); });
    }

    void fill(int total, int unseen) {
        items.clear();
        for (int i = 1; i <= total; ++i)
            items.append({i, i > unseen});
    }
    int unseenCount() const {
        int count = 0;
        for (const Item &item : items)
            count += item.seen ? 0 : 1;
        return count;
    }

    // Requests of one path, in order.
    QList<RecordedRequest> requestsTo(const QString &path) const {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : _server.requests())
            if (request.path == path)
                found.append(request);
        return found;
    }
    QList<int> listedPages() const {
        QList<int> pages;
        for (const RecordedRequest &request : requestsTo(QStringLiteral("/Notification/list")))
            pages.append(request.queryValue(QStringLiteral("page")).toInt());
        return pages;
    }

    QList<Item> items;
    std::optional<int> failingPage;      // answered 500
    bool failMarkSeen = false;           // mark-seen answered 500
    bool failCount = false;              // unread-count answered 500
    std::optional<qint64> countOverride; // else the number of unseen items
    int countDelayMs = 0;
    int listDelayMs = 0;
    bool ignorePage = false; // every list request is answered with the first page

private:
    ScriptedResponse _list(const RecordedRequest &request) {
        const int page = ignorePage ? 1 : request.queryValue(QStringLiteral("page")).toInt();
        const int size = request.queryValue(QStringLiteral("pageSize")).toInt();
        if (failingPage && *failingPage == page)
            return {500, R"({"isSuccess":false,"message":"خطای سرور"})"};
        QJsonArray data;
        for (qsizetype i = qsizetype(page - 1) * size;
             i < items.size() && i < qsizetype(page) * size; ++i) {
            data.append(QJsonObject{{"id", items[i].id},
                                    {"title", QStringLiteral("اعلان %1").arg(items[i].id)},
                                    {"message", QStringLiteral("متن")},
                                    {"createdAt", "2024-03-20T09:05:00"},
                                    {"isSeen", items[i].seen}});
        }
        ScriptedResponse response = envelope(data);
        response.delayMs = listDelayMs;
        return response;
    }
    ScriptedResponse _count() {
        if (failCount)
            return {500, R"({"isSuccess":false})"};
        ScriptedResponse response =
            envelope(QJsonObject{{"count", countOverride.value_or(unseenCount())}});
        response.delayMs = countDelayMs;
        return response;
    }
    ScriptedResponse _mark(const RecordedRequest &request) {
        if (failMarkSeen)
            return {500, R"({"isSuccess":false})"};
        const QJsonArray ids = QJsonDocument::fromJson(request.body).array();
        for (Item &item : items)
            if (ids.contains(QJsonValue(item.id)))
                item.seen = true;
        return envelope(QJsonObject{{"updated", ids.size()}});
    }
    static ScriptedResponse envelope(const QJsonValue &data) {
        QJsonObject body{{"isSuccess", true}, {"data", data}};
        return {200, QJsonDocument(body).toJson(QJsonDocument::Compact)};
    }

    ScriptableServer &_server;
};
