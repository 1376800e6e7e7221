#include "api_context.h"

namespace kelvora::server {

namespace {

Json listFaqs(RequestContext &ctx) {
    auto conn = ctx.api.db->acquire();
    auto rows = conn->prepare(
        "SELECT id, question, answer, display_order FROM faqs ORDER BY display_order, id");
    Json list = Json::array();
    while (rows.step()) {
        Json faq;
        faq["id"] = rows.getInt(0);
        faq["question"] = rows.getText(1);
        faq["answer"] = rows.getText(2);
        faq["displayOrder"] = rows.getInt(3);
        list.push_back(std::move(faq));
    }
    return list;
}

bool queryFlag(const httplib::Request &req, const std::string &name) {
    if (!req.has_param(name))
        return false;
    const std::string value = req.get_param_value(name);
    if (value == "true" || value == "1")
        return true;
    if (value == "false" || value == "0" || value.empty())
        return false;
    throw badRequest("مقدار «" + name + "» معتبر نیست");
}

Json listNotifications(RequestContext &ctx) {
    const int64_t page = queryInt(ctx.req, "page", 1, 1, 1000000);
    const int64_t pageSize = queryInt(ctx.req, "pageSize", 20, 1, 100);
    const bool unreadOnly = queryFlag(ctx.req, "unreadOnly");
    auto conn = ctx.api.db->acquire();
    auto rows = conn->prepare("SELECT id, title, message, created_at, is_seen FROM notifications "
                              "WHERE user_id = ? AND (? = 0 OR is_seen = 0) "
                              "ORDER BY id DESC LIMIT ? OFFSET ?");
    rows.bind(1, ctx.userId)
        .bind(2, unreadOnly ? 1 : 0)
        .bind(3, pageSize)
        .bind(4, (page - 1) * pageSize);
    Json list = Json::array();
    while (rows.step()) {
        Json n;
        n["id"] = rows.getInt(0);
        n["title"] = rows.getText(1);
        n["message"] = rows.getText(2);
        n["createdAt"] = rows.getText(3);
        n["isSeen"] = rows.getInt(4) != 0;
        list.push_back(std::move(n));
    }
    return list;
}

Json unreadCount(RequestContext &ctx) {
    auto conn = ctx.api.db->acquire();
    auto row =
        conn->prepare("SELECT COUNT(*) FROM notifications WHERE user_id = ? AND is_seen = 0");
    row.bind(1, ctx.userId);
    row.step();
    Json data;
    data["count"] = row.getInt(0);
    return data;
}

Json markSeen(RequestContext &ctx) {
    Json body = parseJsonBody(ctx.req);
    // The client sends a bare array of ids; {"ids": [...]} is accepted as well.
    if (body.is_object() && body.contains("ids"))
        body = body["ids"];
    if (!body.is_array())
        throw badRequest("فهرست شناسه اعلان‌ها معتبر نیست");
    // The client marks every notification it has loaded in one request, so the bound is
    // well above what one account holds.
    if (body.size() > 100000)
        throw badRequest("تعداد شناسه‌ها بیش از حد مجاز است");
    for (const auto &id : body) {
        if (!id.is_number_integer())
            throw badRequest("فهرست شناسه اعلان‌ها معتبر نیست");
    }
    auto conn = ctx.api.db->acquire();
    Transaction tx(*conn);
    int64_t updated = 0;
    auto update = conn->prepare(
        "UPDATE notifications SET is_seen = 1 WHERE id = ? AND user_id = ? AND is_seen = 0");
    for (const auto &id : body) {
        update.bind(1, id.get<int64_t>()).bind(2, ctx.userId).run();
        updated += conn->changes();
    }
    tx.commit();
    Json data;
    data["updated"] = updated;
    return data;
}

} // namespace

void registerMiscRoutes(ApiRouter &router) {
    router.get("/Faq/list", listFaqs);
    router.get("/Notification/list", listNotifications);
    router.get("/Notification/unread-count", unreadCount);
    router.post("/Notification/mark-seen", markSeen);
}

} // namespace kelvora::server
