#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

// Starts `task` and keeps what it yields, so a test can drive the window while it runs and
// wait for the outcome with QTRY_VERIFY.
template <typename T> std::shared_ptr<std::optional<T>> track(QCoro::Task<T> task) {
    auto outcome = std::make_shared<std::optional<T>>();
    QCoro::connect(std::move(task), qApp, [outcome](const T &value) { *outcome = value; });
    return outcome;
}

// The same for a task that yields nothing: the flag turns true when it has finished.
inline std::shared_ptr<bool> trackDone(QCoro::Task<> task) {
    auto done = std::make_shared<bool>(false);
    QCoro::connect(std::move(task), qApp, [done] { *done = true; });
    return done;
}

// One case entry as the server sends it.
inline QString entryJson(qint64 id, int type, const QString &createdAt, const QString &content,
                         const QString &extra = {}) {
    return QStringLiteral(R"({"id":%1,"caseId":7,"entryTypeId":%2,"content":"%3",)"
                          R"("createdAt":"%4","isDeleted":false%5})")
        .arg(id)
        .arg(type)
        .arg(content, createdAt, extra.isEmpty() ? QString() : QStringLiteral(",") + extra);
}

// The case detail answer of case 7 with `entries` (JSON objects joined by commas).
inline QByteArray detailJson(const QString &entries, const QString &title = QStringLiteral("اجاره"),
                             qint64 id = 7) {
    return QStringLiteral(R"({"isSuccess":true,"data":{"id":%1,"title":"%2","status":"New",)"
                          R"("priority":"Normal","createdAt":"2024-05-01T08:00:00",)"
                          R"("entries":[%3]}})")
        .arg(id)
        .arg(title, entries)
        .toUtf8();
}
