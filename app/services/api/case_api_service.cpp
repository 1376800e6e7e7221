#include "services/api/case_api_service.h"

#include "utils/parallel_parts.h"

#include <QSet>

#include <vector>

namespace kelvora {

namespace {

const QString projectsError = QStringLiteral("خطا در دریافت پرونده‌ها");
const QString detailError = QStringLiteral("خطا در دریافت جزئیات پرونده");
const QString createError = QStringLiteral("خطا در ایجاد پرونده");
const QString updateError = QStringLiteral("خطا در ویرایش پرونده");
const QString createNoteError = QStringLiteral("خطا در ثبت یادداشت");
const QString updateNoteError = QStringLiteral("خطا در ویرایش یادداشت");
const QString listPath = QStringLiteral("/case/list");
const QString createPath = QStringLiteral("/case/create-v2");
const QString createNotePath = QStringLiteral("/caseentry/create");

constexpr int tehranOffsetSeconds = 12600; // 3 h 30 min

// Records of a page read by one thread at least: fewer are not worth the hand-over.
constexpr qsizetype projectsReadPerPart = 250;

std::string utf8(const QString &text) {
    return text.toStdString();
}

Json textOrNull(const std::optional<QString> &text) {
    return text ? Json(utf8(*text)) : Json();
}

const Json &requireObject(const Json &data) {
    if (!data.is_object())
        throw FormatError(QStringLiteral("expected a JSON object as data, got %1")
                              .arg(QString::fromUtf8(data.type_name())));
    return data;
}

} // namespace

// Arguments of a co_await are built as named locals first: g++ 12 mishandles temporaries
// (and aggregate initializers) inside a co_await expression.

QCoro::Task<QList<ProjectModel>> CaseApiService::getProjects() {
    QList<ProjectModel> projects;
    QSet<qint64> earlierPages; // ids of the pages already read
    for (int page = 1;; ++page) {
        GetOptions options;
        options.queryParameters = {{QStringLiteral("page"), QString::number(page)},
                                   {QStringLiteral("pageSize"), QString::number(projectsPageSize)}};
        const RawResponse response = co_await getResponse(listPath, options);
        qsizetype pageItems = 0; // set by the reader (perhaps on a pool thread) before it returns
        QList<ProjectModel> pageProjects = co_await readApiDataAsync(
            response,
            [&](const Json &data) {
                QList<ProjectModel> read;
                const Json *items = JsonRead::list(requireObject(data), "items");
                if (!items)
                    return read;
                pageItems = qsizetype(items->size());
                // A long page is read in parts on several threads, in order; a record that
                // cannot be read raises the same error as when read one after the other.
                const Json::array_t &all = items->get_ref<const Json::array_t &>();
                const int parts = ParallelParts::partsFor(pageItems, projectsReadPerPart);
                std::vector<QList<ProjectModel>> pieces(static_cast<size_t>(parts));
                ParallelParts::run(parts, [&](int part) {
                    const size_t from = all.size() * size_t(part) / size_t(parts);
                    const size_t to = all.size() * size_t(part + 1) / size_t(parts);
                    QList<ProjectModel> &piece = pieces[size_t(part)];
                    piece.reserve(qsizetype(to - from));
                    for (size_t i = from; i < to; ++i) {
                        if (all[i].is_object())
                            piece.append(ProjectModel::_projectFromJson(all[i]));
                    }
                });
                read.reserve(pageItems);
                for (QList<ProjectModel> &piece : pieces)
                    read.append(std::move(piece));
                return read;
            },
            projectsError);
        // A case created while the pages are read shifts the later pages by one: a case seen on
        // an earlier page is not listed twice.
        const qsizetype before = projects.size();
        for (ProjectModel &project : pageProjects) {
            if (page == 1 || !earlierPages.contains(project.id))
                projects.append(std::move(project));
        }
        for (qsizetype i = before; i < projects.size(); ++i)
            earlierPages.insert(projects[i].id);
        // A full page may have a successor. A server that ignored the page number would send
        // the same page again, bringing nothing new: stop then rather than ask forever.
        if (pageItems < projectsPageSize || (page > 1 && projects.size() == before))
            break;
    }
    co_return projects;
}

QCoro::Task<std::optional<CaseDetailModel>> CaseApiService::getCaseDetail(qint64 caseId) {
    const QString path = QStringLiteral("/case/%1/detail").arg(caseId);
    const RawResponse response = co_await getResponse(path);
    if (response.status == 404)
        co_return std::nullopt;
    co_return co_await readApiDataAsync(
        response, [](const Json &data) { return CaseDetailModel::fromJson(requireObject(data)); },
        detailError);
}

QCoro::Task<CreateCaseResult> CaseApiService::createProjectV2(QString title, QString description) {
    Json body = Json::object();
    body["title"] = utf8(title);
    const QString trimmed = description.trimmed();
    if (!trimmed.isEmpty())
        body["description"] = utf8(trimmed);
    PostOptions options;
    options.body = JsonRead::dump(body);
    const RawResponse response = co_await postResponse(createPath, options);
    co_return readApiData(
        response, [](const Json &data) { return CreateCaseResult::fromJson(requireObject(data)); },
        createError);
}

QCoro::Task<bool> CaseApiService::updateProject(qint64 caseId, QString title,
                                                std::optional<QString> caseNumber, QString status,
                                                std::optional<QString> clientName,
                                                std::optional<QString> courtName,
                                                std::optional<QString> branch,
                                                std::optional<QString> judgeName,
                                                std::optional<QDateTime> nextSessionDate) {
    Json body = Json::object();
    body["title"] = utf8(title);
    if (caseNumber && !caseNumber->trimmed().isEmpty())
        body["caseNumber"] = utf8(caseNumber->trimmed());
    const QString wireStatus = _wireStatus(status);
    if (!wireStatus.isEmpty())
        body["status"] = utf8(wireStatus);
    body["description"] = nullptr; // the edit form has no description; the server expects the key
    body["clientName"] = textOrNull(clientName);
    body["courtName"] = textOrNull(courtName);
    body["branch"] = textOrNull(branch);
    body["judgeName"] = textOrNull(judgeName);
    body["nextSessionDate"] = textOrNull(_sessionDateForApi(nextSessionDate));
    const QString path = QStringLiteral("/case/%1").arg(caseId);
    const QString text = JsonRead::dump(body);
    const RawResponse response = co_await putResponse(path, text);
    co_return readApiData(
        response, [](const Json &data) { return data.is_boolean() && data.get<bool>(); },
        updateError);
}

QCoro::Task<qint64> CaseApiService::createNote(qint64 caseId, QString content, int entryTypeId) {
    Json body = Json::object();
    body["caseId"] = caseId;
    body["entryTypeId"] = entryTypeId;
    body["title"] = nullptr;
    body["content"] = utf8(content);
    body["parentEntryId"] = nullptr;
    PostOptions options;
    options.body = JsonRead::dump(body);
    const RawResponse response = co_await postResponse(createNotePath, options);
    co_return readApiData(
        response, [](const Json &data) { return JsonRead::integer(requireObject(data), "id"); },
        createNoteError);
}

QCoro::Task<bool> CaseApiService::updateNote(qint64 entryId, QString content,
                                             std::optional<QString> title) {
    Json body = Json::object();
    if (title)
        body["title"] = utf8(*title);
    body["content"] = utf8(content);
    const QString path = QStringLiteral("/caseentry/%1").arg(entryId);
    const QString text = JsonRead::dump(body);
    const RawResponse response = co_await putResponse(path, text);
    co_return readApiData(
        response,
        [](const Json &data) {
            if (data.is_boolean())
                return data.get<bool>();
            return data.is_object() && !JsonRead::isMissing(data, "id");
        },
        updateNoteError);
}

QString CaseApiService::_wireStatus(const QString &status) {
    const QString trimmed = status.trimmed();
    const QString lower = trimmed.toLower();
    if (lower == QLatin1String("new"))
        return QStringLiteral("New");
    if (lower == QLatin1String("inprogress"))
        return QStringLiteral("InProgress");
    if (lower == QLatin1String("closed"))
        return QStringLiteral("Closed");
    return trimmed;
}

std::optional<QString> CaseApiService::_sessionDateForApi(const std::optional<QDateTime> &date) {
    if (!date)
        return std::nullopt;
    if (date->timeSpec() == Qt::LocalTime)
        return JsonRead::formatDateTime(*date);
    QString text = JsonRead::formatDateTime(date->toUTC().addSecs(tehranOffsetSeconds));
    if (text.endsWith(u'Z'))
        text.chop(1);
    return text + QStringLiteral("+03:30");
}

} // namespace kelvora
