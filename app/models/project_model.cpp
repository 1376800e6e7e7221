#include "models/project_model.h"

#include "utils/case_status_utils.h"
#include "utils/jalali_date_utils.h"

#include <QStringList>

namespace kelvora {

namespace {

Json optionalText(const std::optional<QString> &value) {
    return value ? Json(value->toStdString()) : Json();
}

Json optionalDate(const std::optional<QDateTime> &value) {
    return value ? Json(JsonRead::formatDateTime(*value).toStdString()) : Json();
}

} // namespace

ProjectModel ProjectModel::_projectFromJson(const Json &json) {
    ProjectModel project;
    project.id = JsonRead::integer(json, "id");
    project.userId = JsonRead::integer(json, "userId");
    project.title = JsonRead::text(json, "title");
    project.caseNumber = JsonRead::textForm(json, "caseNumber");
    project.status = JsonRead::text(json, "status");
    project.priority = JsonRead::textForm(json, "priority");
    project.updatedAt = JsonRead::dateTime(json, "updatedAt");
    project.closedAt = JsonRead::dateTime(json, "closedAt");
    project.clientName = JsonRead::textForm(json, "clientName");
    project.courtName = JsonRead::textForm(json, "courtName");
    project.branch = JsonRead::textForm(json, "branch");
    project.judgeName = JsonRead::textForm(json, "judgeName");
    project.nextSessionDate = JsonRead::dateTime(json, "nextSessionDate");
    project.createdAt = JsonRead::dateTime(json, "createdAt")
                            .value_or(project.updatedAt.value_or(QDateTime::currentDateTime()));
    return project;
}

ProjectModel ProjectModel::_projectFromDashboardJson(const Json &json) {
    ProjectModel project;
    project.id = JsonRead::integer(json, "id");
    project.userId = JsonRead::integer(json, "userId");
    project.title = JsonRead::text(json, "title");
    project.caseNumber = JsonRead::textForm(json, "caseNumber");
    project.status = JsonRead::text(json, "status");
    project.createdAt =
        JsonRead::dateTime(json, "createdAt").value_or(QDateTime::currentDateTime());
    project.updatedAt = JsonRead::dateTime(json, "updatedAt");
    return project;
}

ProjectModel ProjectModel::copyWith(const ProjectChanges &changes) const {
    ProjectModel copy = *this;
    copy.title = changes.title;
    copy.status = changes.status;
    copy.updatedAt = changes.updatedAt;
    if (changes.caseNumber)
        copy.caseNumber = changes.caseNumber;
    if (changes.clientName)
        copy.clientName = changes.clientName;
    if (changes.courtName)
        copy.courtName = changes.courtName;
    if (changes.branch)
        copy.branch = changes.branch;
    if (changes.judgeName)
        copy.judgeName = changes.judgeName;
    if (changes.nextSessionDate)
        copy.nextSessionDate = changes.nextSessionDate;
    return copy;
}

Json ProjectModel::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["userId"] = userId;
    json["title"] = title.toStdString();
    json["caseNumber"] = optionalText(caseNumber);
    json["status"] = status.toStdString();
    json["priority"] = optionalText(priority);
    json["createdAt"] = JsonRead::formatDateTime(createdAt).toStdString();
    json["updatedAt"] = optionalDate(updatedAt);
    json["closedAt"] = optionalDate(closedAt);
    json["clientName"] = optionalText(clientName);
    json["courtName"] = optionalText(courtName);
    json["branch"] = optionalText(branch);
    json["judgeName"] = optionalText(judgeName);
    json["nextSessionDate"] = optionalDate(nextSessionDate);
    return json;
}

QString ProjectModel::displayStatus() const {
    return CaseStatusUtils::displayName(status);
}

QString ProjectModel::lastUpdate() const {
    return JalaliDateUtils::formatDate(updatedAt ? *updatedAt : createdAt);
}

QString ProjectModel::searchableText() const {
    // Absent values still take their place, so the separators stay the same for every case.
    const QStringList parts = {
        QString::number(id),
        title,
        caseNumber.value_or(QString()),
        status,
        displayStatus(),
        priority.value_or(QString()),
        clientName.value_or(QString()),
        courtName.value_or(QString()),
        branch.value_or(QString()),
        judgeName.value_or(QString()),
        JalaliDateUtils::formatDate(nextSessionDate),
        lastUpdate(),
    };
    return parts.join(u' ').toLower();
}

QString ProjectModel::searchSummary() const {
    const std::pair<QString, const std::optional<QString> *> parts[] = {
        {QStringLiteral("موکل: "), &clientName},
        {QStringLiteral("دادگاه: "), &courtName},
        {QStringLiteral("قاضی: "), &judgeName},
        {QStringLiteral("شعبه: "), &branch},
    };
    QStringList present;
    for (const auto &[label, value] : parts) {
        const QString trimmed = value->value_or(QString()).trimmed();
        if (!trimmed.isEmpty())
            present.append(label + trimmed);
    }
    return present.join(QStringLiteral(" • "));
}

} // namespace kelvora
