#include "api_context.h"
#include "case_access.h"
#include "persian_text.h"
#include "schema.h"

namespace kelvora::server {

namespace {

const char *kCaseColumns =
    "SELECT id, user_id, title, description, case_number, status, priority, created_at, "
    "updated_at, closed_at, client_name, court_name, branch, judge_name, next_session_date "
    "FROM cases ";

Json nullable(const std::optional<std::string> &value) {
    return value ? Json(*value) : Json(nullptr);
}

Json caseJson(const Statement &row) {
    Json item;
    item["id"] = row.getInt(0);
    item["userId"] = row.getInt(1);
    item["title"] = row.getText(2);
    item["description"] = nullable(row.getOptText(3));
    item["caseNumber"] = nullable(row.getOptText(4));
    item["status"] = row.getText(5);
    item["priority"] = nullable(row.getOptText(6));
    item["createdAt"] = row.getText(7);
    item["updatedAt"] = nullable(row.getOptText(8));
    item["closedAt"] = nullable(row.getOptText(9));
    item["clientName"] = nullable(row.getOptText(10));
    item["courtName"] = nullable(row.getOptText(11));
    item["branch"] = nullable(row.getOptText(12));
    item["judgeName"] = nullable(row.getOptText(13));
    item["nextSessionDate"] = nullable(row.getOptText(14));
    item["isSample"] = row.getInt(0) == kSampleCaseId;
    return item;
}

// The user's own cases and the sample case, most recently changed first.
const char *kListWhere = "WHERE user_id = ?1 OR id = ?2 "
                         "ORDER BY COALESCE(updated_at, created_at) DESC, id DESC ";

// The list can hold thousands of cases and is read often, so its answer is written straight
// from the rows, with the same keys and kinds as caseJson.
void appendCase(std::string &out, const Statement &row) {
    auto key = [&out](const char *name) {
        out += '"';
        out += name;
        out += "\":";
    };
    out += '{';
    key("id");
    out += std::to_string(row.getInt(0));
    out += ',';
    key("userId");
    out += std::to_string(row.getInt(1));
    const char *texts[] = {"title",     "description", "caseNumber",     "status",     "priority",
                           "createdAt", "updatedAt",   "closedAt",       "clientName", "courtName",
                           "branch",    "judgeName",   "nextSessionDate"};
    for (int i = 0; i < 13; ++i) {
        out += ',';
        key(texts[i]);
        appendJsonText(out, row.getOptText(i + 2));
    }
    out += ',';
    key("isSample");
    out += row.getInt(0) == kSampleCaseId ? "true" : "false";
    out += '}';
}

Json listCases(RequestContext &ctx) {
    const int64_t page = queryInt(ctx.req, "page", 1, 1, 1000000);
    const int64_t pageSize = queryInt(ctx.req, "pageSize", 20, 1, 5000);
    auto conn = ctx.api.db->acquire();
    Transaction tx(*conn, false);
    auto count = conn->prepare("SELECT COUNT(*) FROM cases WHERE user_id = ? OR id = ?");
    count.bind(1, ctx.userId).bind(2, kSampleCaseId);
    count.step();
    auto rows = conn->prepare(std::string(kCaseColumns) + kListWhere + "LIMIT ?3 OFFSET ?4");
    rows.bind(1, ctx.userId)
        .bind(2, kSampleCaseId)
        .bind(3, pageSize)
        .bind(4, (page - 1) * pageSize);
    std::string out;
    out.reserve(static_cast<size_t>(std::min<int64_t>(pageSize, count.getInt(0)) + 1) * 512);
    out += "{\"isSuccess\":true,\"data\":{\"items\":[";
    bool first = true;
    while (rows.step()) {
        if (!first)
            out += ',';
        first = false;
        appendCase(out, rows);
    }
    out += "],\"totalCount\":" + std::to_string(count.getInt(0)) +
           ",\"page\":" + std::to_string(page) + ",\"pageSize\":" + std::to_string(pageSize) +
           "},\"message\":null,\"errorCode\":null}";
    ctx.res.status = 200;
    ctx.res.set_content(std::move(out), "application/json; charset=utf-8");
    ctx.rawResponse = true;
    return nullptr;
}

Json entryJson(const Statement &row) {
    Json entry;
    entry["id"] = row.getInt(0);
    entry["caseId"] = row.getInt(1);
    entry["entryTypeId"] = row.getInt(2);
    entry["title"] = nullable(row.getOptText(3));
    entry["content"] = row.getText(4);
    entry["parentEntryId"] = row.isNull(5) ? Json(nullptr) : Json(row.getInt(5));
    entry["aiAnswerId"] = row.isNull(6) ? Json(nullptr) : Json(row.getInt(6));
    entry["aiAnswerQuestion"] = nullable(row.getOptText(7));
    entry["sourceFileId"] = row.isNull(8) ? Json(nullptr) : Json(row.getInt(8));
    entry["sourceFileName"] = nullable(row.getOptText(9));
    entry["isDeleted"] = row.getInt(10) != 0;
    entry["createdAt"] = row.getText(11);
    return entry;
}

Json caseDetail(RequestContext &ctx) {
    const int64_t caseId = pathId(ctx.req);
    auto conn = ctx.api.db->acquire();
    Transaction tx(*conn, false);
    requireReadableCase(*conn, caseId, ctx.userId);
    auto row = conn->prepare(std::string(kCaseColumns) + "WHERE id = ?");
    row.bind(1, caseId);
    row.step();
    Json data = caseJson(row);
    if (data["priority"].is_null())
        data["priority"] = "";
    Json entries = Json::array();
    // On the sample case a user sees its shared entries (owner 0) and only their own additions.
    auto rows = conn->prepare(
        "SELECT id, case_id, entry_type_id, title, content, parent_entry_id, ai_answer_id, "
        "ai_answer_question, source_file_id, source_file_name, is_deleted, created_at "
        "FROM case_entries WHERE case_id = ? AND (user_id = ? OR user_id = 0) "
        "ORDER BY created_at, id");
    rows.bind(1, caseId).bind(2, ctx.userId);
    while (rows.step()) {
        entries.push_back(entryJson(rows));
    }
    data["entries"] = std::move(entries);
    return data;
}

std::optional<std::string> boundedText(const Json &body, const char *key, const char *label,
                                       size_t maxLength) {
    auto value = optionalText(body, key);
    if (!value)
        return std::nullopt;
    std::string text = trim(*value);
    if (codePointCount(text) > maxLength) {
        throw badRequest(std::string(label) + " بیش از حد طولانی است");
    }
    if (text.empty())
        return std::nullopt;
    return text;
}

std::string requireTitle(const Json &body) {
    auto title = boundedText(body, "title", "عنوان پرونده", 200);
    if (!title)
        throw badRequest("عنوان پرونده را وارد کنید");
    return *title;
}

Json createCase(RequestContext &ctx) {
    Json body = parseJsonObject(ctx.req);
    const std::string title = requireTitle(body);
    auto description = boundedText(body, "description", "شرح پرونده", 4000);
    auto conn = ctx.api.db->acquire();
    Transaction tx(*conn);
    const std::string now = ctx.api.nowIso();
    conn->prepare("INSERT INTO cases(user_id, title, description, status, priority, created_at, "
                  "updated_at) VALUES(?, ?, ?, 'New', 'Normal', ?, ?)")
        .bind(1, ctx.userId)
        .bind(2, title)
        .bind(3, description)
        .bind(4, now)
        .bind(5, now)
        .run();
    const int64_t id = conn->lastInsertId();
    char number[32];
    std::snprintf(number, sizeof number, "KV-%06lld", static_cast<long long>(id));
    conn->prepare("UPDATE cases SET case_number = ? WHERE id = ?")
        .bind(1, number)
        .bind(2, id)
        .run();
    tx.commit();
    Json data;
    data["id"] = id;
    data["caseNumber"] = number;
    data["title"] = title;
    data["status"] = "New";
    return data;
}

// Accepts the three statuses in any of the spellings clients use and keeps the canonical one.
std::string canonicalStatus(const std::string &raw) {
    std::string n;
    for (char c : trim(raw)) {
        n.push_back(c == '-' || c == '_' ? ' ' : static_cast<char>(std::tolower(c)));
    }
    if (n == "new")
        return "New";
    if (n == "inprogress" || n == "in progress")
        return "InProgress";
    if (n == "closed")
        return "Closed";
    throw badRequest("وضعیت پرونده معتبر نیست");
}

Json updateCase(RequestContext &ctx) {
    const int64_t caseId = pathId(ctx.req);
    Json body = parseJsonObject(ctx.req);
    auto conn = ctx.api.db->acquire();
    Transaction tx(*conn);
    requireWritableCase(*conn, caseId, ctx.userId);
    const std::string title = requireTitle(body);
    auto caseNumber = boundedText(body, "caseNumber", "شماره پرونده", 100);
    auto statusText = optionalText(body, "status");
    std::optional<std::string> status;
    if (statusText && !trim(*statusText).empty())
        status = canonicalStatus(*statusText);
    auto description = boundedText(body, "description", "شرح پرونده", 4000);
    auto clientName = boundedText(body, "clientName", "نام موکل", 200);
    auto courtName = boundedText(body, "courtName", "نام دادگاه", 200);
    auto branch = boundedText(body, "branch", "شعبه", 200);
    auto judgeName = boundedText(body, "judgeName", "نام قاضی", 200);
    auto nextSession = boundedText(body, "nextSessionDate", "تاریخ جلسه", 40);
    if (nextSession && !looksLikeIsoDate(*nextSession)) {
        throw badRequest("تاریخ جلسه بعدی معتبر نیست");
    }
    const std::string now = ctx.api.nowIso();
    // Absent case number, status and description keep their values; the other fields are sent
    // with every edit and null clears them.
    conn->prepare("UPDATE cases SET title = ?1, case_number = COALESCE(?2, case_number), "
                  "status = COALESCE(?3, status), description = COALESCE(?4, description), "
                  "client_name = ?5, court_name = ?6, branch = ?7, judge_name = ?8, "
                  "next_session_date = ?9, updated_at = ?10, "
                  "closed_at = CASE WHEN COALESCE(?3, status) = 'Closed' "
                  "THEN COALESCE(closed_at, ?10) ELSE NULL END WHERE id = ?11")
        .bind(1, title)
        .bind(2, caseNumber)
        .bind(3, status)
        .bind(4, description)
        .bind(5, clientName)
        .bind(6, courtName)
        .bind(7, branch)
        .bind(8, judgeName)
        .bind(9, nextSession)
        .bind(10, now)
        .bind(11, caseId)
        .run();
    tx.commit();
    return true;
}

int64_t requireInt(const Json &body, const char *key, const char *message) {
    auto it = body.find(key);
    if (it == body.end() || !it->is_number_integer())
        throw badRequest(message);
    return it->get<int64_t>();
}

std::string requireContent(const Json &body) {
    auto content = boundedText(body, "content", "متن یادداشت", 20000);
    if (!content)
        throw badRequest("متن یادداشت را وارد کنید");
    return *content;
}

Json createEntry(RequestContext &ctx) {
    Json body = parseJsonObject(ctx.req);
    const int64_t caseId = requireInt(body, "caseId", "شناسه پرونده معتبر نیست");
    const int64_t type = requireInt(body, "entryTypeId", "نوع یادداشت معتبر نیست");
    // Types a user records by hand; questions, answers and file extracts are made by the server.
    if (type < 3 || type > 11)
        throw badRequest("نوع یادداشت معتبر نیست");
    auto title = boundedText(body, "title", "عنوان یادداشت", 200);
    const std::string content = requireContent(body);
    std::optional<int64_t> parent;
    if (auto it = body.find("parentEntryId"); it != body.end() && !it->is_null()) {
        if (!it->is_number_integer())
            throw badRequest("یادداشت والد معتبر نیست");
        parent = it->get<int64_t>();
    }
    auto conn = ctx.api.db->acquire();
    Transaction tx(*conn);
    requireWritableCase(*conn, caseId, ctx.userId);
    if (parent) {
        auto check = conn->prepare("SELECT 1 FROM case_entries WHERE id = ? AND case_id = ?");
        check.bind(1, *parent).bind(2, caseId);
        if (!check.step())
            throw badRequest("یادداشت والد معتبر نیست");
    }
    const std::string now = ctx.api.nowIso();
    auto insert =
        conn->prepare("INSERT INTO case_entries(case_id, user_id, entry_type_id, title, "
                      "content, parent_entry_id, created_at) VALUES(?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, caseId).bind(2, ctx.userId).bind(3, type).bind(4, title).bind(5, content);
    if (parent) {
        insert.bind(6, *parent);
    } else {
        insert.bind(6, nullptr);
    }
    insert.bind(7, now).run();
    const int64_t id = conn->lastInsertId();
    touchCase(*conn, caseId, now);
    tx.commit();
    Json data;
    data["id"] = id;
    return data;
}

Json updateEntry(RequestContext &ctx) {
    const int64_t entryId = pathId(ctx.req);
    Json body = parseJsonObject(ctx.req);
    auto conn = ctx.api.db->acquire();
    Transaction tx(*conn);
    auto entry =
        conn->prepare("SELECT e.case_id, e.user_id FROM case_entries e "
                      "JOIN cases c ON c.id = e.case_id "
                      "WHERE e.id = ? AND e.is_deleted = 0 AND (c.user_id = ? OR c.id = ?)");
    entry.bind(1, entryId).bind(2, ctx.userId).bind(3, kSampleCaseId);
    if (!entry.step() || (entry.getInt(1) != ctx.userId && entry.getInt(1) != 0)) {
        throw notFound("یادداشت پیدا نشد");
    }
    const int64_t caseId = entry.getInt(0);
    if (caseId == kSampleCaseId) {
        throw ApiError(403, kSampleCaseReadOnlyMessage, "SAMPLE_CASE_READ_ONLY");
    }
    const std::string content = requireContent(body);
    const bool hasTitle = body.contains("title");
    auto title = boundedText(body, "title", "عنوان یادداشت", 200);
    conn->prepare("UPDATE case_entries SET content = ?, "
                  "title = CASE WHEN ? THEN ? ELSE title END WHERE id = ?")
        .bind(1, content)
        .bind(2, hasTitle ? 1 : 0)
        .bind(3, title)
        .bind(4, entryId)
        .run();
    touchCase(*conn, caseId, ctx.api.nowIso());
    tx.commit();
    return true;
}

Json dashboard(RequestContext &ctx) {
    auto conn = ctx.api.db->acquire();
    Transaction tx(*conn, false);
    auto scalar = [&](const char *sql) {
        auto stmt = conn->prepare(sql);
        stmt.bind(1, ctx.userId);
        stmt.step();
        return stmt.getInt(0);
    };
    Json data;
    data["totalCases"] = scalar("SELECT COUNT(*) FROM cases WHERE user_id = ?");
    data["totalAIAnswers"] = scalar("SELECT COUNT(*) FROM ai_answers WHERE user_id = ?");
    data["totalFiles"] = scalar("SELECT COUNT(*) FROM files WHERE user_id = ?");
    Json last = Json::array();
    auto rows = conn->prepare(std::string(kCaseColumns) + kListWhere + "LIMIT 3");
    rows.bind(1, ctx.userId).bind(2, kSampleCaseId);
    while (rows.step()) {
        last.push_back(caseJson(rows));
    }
    data["lastCases"] = std::move(last);
    return data;
}

} // namespace

void registerCaseRoutes(ApiRouter &router) {
    router.get("/case/list", listCases);
    router.get(R"(/case/(\d+)/detail)", caseDetail);
    router.post("/case/create-v2", createCase);
    router.put(R"(/case/(\d+))", updateCase);
    router.post("/caseentry/create", createEntry);
    router.put(R"(/caseentry/(\d+))", updateEntry);
    router.get("/home/dashboard", dashboard);
}

} // namespace kelvora::server
