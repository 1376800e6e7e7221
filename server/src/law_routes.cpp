#include "api_context.h"
#include "law_index.h"
#include "persian_text.h"

namespace kelvora::server {

namespace {

constexpr int kTopicResultCount = 10;
constexpr int64_t kHistoryPageSize = 10;

Json nullable(const std::optional<std::string> &value) {
    return value ? Json(*value) : Json(nullptr);
}

Json lawJson(const Statement &row, int first) {
    Json law;
    law["id"] = row.getInt(first);
    law["title"] = row.getText(first + 1);
    law["approvalDate"] = nullable(row.getOptText(first + 2));
    law["lastAmendment"] = nullable(row.getOptText(first + 3));
    return law;
}

Json listLaws(RequestContext &ctx) {
    auto conn = ctx.api.db->acquire();
    auto rows = conn->prepare(
        "SELECT l.id, l.title, l.approval_date, l.last_amendment, "
        "(SELECT COUNT(*) FROM articles a WHERE a.law_id = l.id) FROM laws l ORDER BY l.position");
    Json laws = Json::array();
    while (rows.step()) {
        Json law = lawJson(rows, 0);
        law["articleCount"] = rows.getInt(4);
        laws.push_back(std::move(law));
    }
    return laws;
}

const char *kArticleSummary = "SELECT a.id, a.law_id, l.title, a.number, a.title, a.source_type ";

Json articleSummaryJson(const Statement &row) {
    Json article;
    article["id"] = row.getInt(0);
    article["lawId"] = row.getInt(1);
    article["lawTitle"] = row.getText(2);
    article["number"] = row.getText(3);
    article["title"] = nullable(row.getOptText(4));
    article["sourceType"] = nullable(row.getOptText(5));
    return article;
}

Json listArticles(RequestContext &ctx) {
    const int64_t lawId = pathId(ctx.req);
    auto conn = ctx.api.db->acquire();
    Transaction tx(*conn, false);
    auto law = conn->prepare("SELECT 1 FROM laws WHERE id = ?");
    law.bind(1, lawId);
    if (!law.step())
        throw notFound("قانون پیدا نشد");
    auto rows = conn->prepare(std::string(kArticleSummary) +
                              "FROM articles a JOIN laws l ON l.id = a.law_id "
                              "WHERE a.law_id = ? ORDER BY a.position");
    rows.bind(1, lawId);
    Json articles = Json::array();
    while (rows.step()) {
        articles.push_back(articleSummaryJson(rows));
    }
    return articles;
}

Json articleTextJson(const Statement &row) {
    Json text;
    text["id"] = row.getInt(0);
    text["number"] = row.getText(1);
    text["title"] = nullable(row.getOptText(2));
    text["content"] = row.getText(3);
    text["sourceType"] = nullable(row.getOptText(4));
    text["sourceReference"] = nullable(row.getOptText(5));
    return text;
}

Json articleDetail(RequestContext &ctx) {
    const int64_t articleId = pathId(ctx.req);
    auto conn = ctx.api.db->acquire();
    Transaction tx(*conn, false);
    auto row = conn->prepare(
        "SELECT a.id, a.number, a.title, a.content, a.source_type, a.source_reference, "
        "a.law_id, a.position, l.id, l.title, l.approval_date, l.last_amendment "
        "FROM articles a JOIN laws l ON l.id = a.law_id WHERE a.id = ?");
    row.bind(1, articleId);
    if (!row.step())
        throw notFound("ماده پیدا نشد");
    Json data;
    data["law"] = lawJson(row, 8);
    data["article"] = articleTextJson(row);
    const int64_t lawId = row.getInt(6);
    const int64_t position = row.getInt(7);
    Json notes = Json::array();
    auto noteRows = conn->prepare("SELECT id, number, title, content, source_type, "
                                  "source_reference FROM article_notes WHERE article_id = ? "
                                  "ORDER BY position");
    noteRows.bind(1, articleId);
    while (noteRows.step()) {
        notes.push_back(articleTextJson(noteRows));
    }
    data["notes"] = std::move(notes);
    auto neighbour = [&](const char *sql) -> Json {
        auto stmt = conn->prepare(sql);
        stmt.bind(1, lawId).bind(2, position);
        return stmt.step() ? Json(stmt.getInt(0)) : Json(nullptr);
    };
    data["previousId"] = neighbour("SELECT id FROM articles WHERE law_id = ? AND position < ? "
                                   "ORDER BY position DESC LIMIT 1");
    data["nextId"] = neighbour("SELECT id FROM articles WHERE law_id = ? AND position > ? "
                               "ORDER BY position LIMIT 1");
    return data;
}

Json textSearch(RequestContext &ctx) {
    const std::string query = ctx.req.has_param("query") ? ctx.req.get_param_value("query") : "";
    if (!isValidUtf8(query))
        throw badRequest("عبارت جست‌وجو معتبر نیست");
    const int64_t page = queryInt(ctx.req, "page", 1, 1, 100000);
    const int64_t pageSize = queryInt(ctx.req, "pageSize", 5, 1, 50);
    if (codePointCount(query) > 200)
        throw badRequest("عبارت جست‌وجو بیش از حد طولانی است");
    const std::string expression = law_index::allWordsQuery(query);
    if (expression.empty())
        throw badRequest("عبارت جست‌وجو را وارد کنید");

    auto conn = ctx.api.db->acquire();
    Transaction tx(*conn, false);
    auto count = conn->prepare("SELECT COUNT(*) FROM article_index WHERE article_index MATCH ?");
    count.bind(1, expression);
    count.step();
    const int64_t total = count.getInt(0);

    Json items = Json::array();
    auto rows = conn->prepare(
        std::string(kArticleSummary) +
        ", a.content, bm25(article_index, 1.0, 0.4) AS r FROM article_index "
        "JOIN articles a ON a.id = article_index.rowid JOIN laws l ON l.id = a.law_id "
        "WHERE article_index MATCH ? ORDER BY r, a.id LIMIT ? OFFSET ?");
    rows.bind(1, expression).bind(2, pageSize).bind(3, (page - 1) * pageSize);
    auto inBody =
        conn->prepare("SELECT 1 FROM article_index WHERE article_index MATCH ? AND rowid = ?");
    auto firstNote =
        conn->prepare("SELECT content FROM article_notes WHERE article_id = ? ORDER BY position");
    const std::string bodyExpression = law_index::bodyOnly(expression);
    const std::string normalizedQuery = normalizeText(query);
    while (rows.step()) {
        Json item;
        item["article"] = articleSummaryJson(rows);
        const int64_t id = rows.getInt(0);
        inBody.bind(1, bodyExpression).bind(2, id);
        const bool matchedInBody = inBody.step();
        inBody.reset();
        std::string excerptText;
        if (matchedInBody) {
            excerptText = law_index::excerpt(rows.getText(6), normalizedQuery);
        } else {
            // The words are in the notes: show the note where the first of them occurs.
            firstNote.bind(1, id);
            const auto words = searchWords(normalizedQuery);
            while (firstNote.step()) {
                const std::string note = firstNote.getText(0);
                const std::string folded = normalizeText(note);
                bool found = false;
                for (const auto &word : words) {
                    found = found || folded.find(word) != std::string::npos;
                }
                if (found || excerptText.empty()) {
                    excerptText = law_index::excerpt(note, normalizedQuery);
                }
                if (found)
                    break;
            }
            firstNote.reset();
        }
        item["excerpt"] = excerptText;
        item["matchedInNote"] = !matchedInBody;
        items.push_back(std::move(item));
    }
    Json data;
    data["page"] = page;
    data["pageSize"] = pageSize;
    data["totalCount"] = total;
    data["items"] = std::move(items);
    return data;
}

Json searchArticleJson(int64_t id, const std::string &lawTitle, const std::string &number,
                       const std::optional<std::string> &title, const std::string &content,
                       double score) {
    Json article;
    article["article_id"] = id;
    article["law_title"] = lawTitle;
    article["article_number"] = number;
    article["title"] = title.value_or("");
    article["content"] = content;
    article["score"] = score;
    return article;
}

Json topicSearch(RequestContext &ctx) {
    Json body = parseJsonObject(ctx.req);
    auto query = optionalText(body, "query");
    const std::string text = query ? trim(*query) : "";
    if (text.empty())
        throw badRequest("موضوع جست‌وجو را وارد کنید");
    if (codePointCount(text) > 2000)
        throw badRequest("متن جست‌وجو بیش از حد طولانی است");

    auto conn = ctx.api.db->acquire();
    Transaction tx(*conn);
    const auto ranked = law_index::rank(*conn, text, kTopicResultCount);
    conn->prepare("INSERT INTO legal_searches(user_id, query_text, created_at) VALUES(?, ?, ?)")
        .bind(1, ctx.userId)
        .bind(2, text)
        .bind(3, ctx.api.nowIso())
        .run();
    const int64_t searchId = conn->lastInsertId();
    auto insert = conn->prepare("INSERT INTO legal_search_results(search_id, rank, article_id, "
                                "score) VALUES(?, ?, ?, ?)");
    Json articles = Json::array();
    for (size_t i = 0; i < ranked.size(); ++i) {
        const auto &a = ranked[i];
        insert.bind(1, searchId)
            .bind(2, static_cast<int64_t>(i + 1))
            .bind(3, a.id)
            .bind(4, a.score);
        insert.run();
        articles.push_back(
            searchArticleJson(a.id, a.lawTitle, a.number, a.title, a.content, a.score));
    }
    tx.commit();
    Json data;
    data["historyId"] = searchId;
    data["articles"] = std::move(articles);
    data["missingCount"] = 0;
    data["scoresAvailable"] = true;
    return data;
}

Json searchHistory(RequestContext &ctx) {
    const int64_t page = queryInt(ctx.req, "page", 1, 1, 1000000);
    const int64_t pageSize = queryInt(ctx.req, "pageSize", kHistoryPageSize, 1, 100);
    auto conn = ctx.api.db->acquire();
    Transaction tx(*conn, false);
    auto count = conn->prepare("SELECT COUNT(*) FROM legal_searches WHERE user_id = ?");
    count.bind(1, ctx.userId);
    count.step();
    auto rows = conn->prepare(
        "SELECT s.id, s.query_text, s.created_at, "
        "(SELECT COUNT(*) FROM legal_search_results r WHERE r.search_id = s.id) "
        "FROM legal_searches s WHERE s.user_id = ? ORDER BY s.id DESC LIMIT ? OFFSET ?");
    rows.bind(1, ctx.userId).bind(2, pageSize).bind(3, (page - 1) * pageSize);
    Json items = Json::array();
    while (rows.step()) {
        Json item;
        item["id"] = rows.getInt(0);
        item["queryText"] = rows.getText(1);
        item["createdAt"] = rows.getText(2);
        item["resultCount"] = rows.getInt(3);
        items.push_back(std::move(item));
    }
    Json data;
    data["count"] = count.getInt(0);
    data["page"] = page;
    data["pageSize"] = pageSize;
    data["items"] = std::move(items);
    return data;
}

Json searchHistoryResult(RequestContext &ctx) {
    const int64_t searchId = pathId(ctx.req);
    auto conn = ctx.api.db->acquire();
    Transaction tx(*conn, false);
    auto search =
        conn->prepare("SELECT query_text FROM legal_searches WHERE id = ? AND user_id = ?");
    search.bind(1, searchId).bind(2, ctx.userId);
    if (!search.step())
        throw notFound("جست‌وجوی قبلی پیدا نشد");
    Json data;
    data["historyId"] = searchId;
    data["queryText"] = search.getText(0);
    auto rows =
        conn->prepare("SELECT r.article_id, r.score, a.id, l.title, a.number, a.title, a.content "
                      "FROM legal_search_results r LEFT JOIN articles a ON a.id = r.article_id "
                      "LEFT JOIN laws l ON l.id = a.law_id WHERE r.search_id = ? ORDER BY r.rank");
    rows.bind(1, searchId);
    Json articles = Json::array();
    int64_t missing = 0;
    while (rows.step()) {
        if (rows.isNull(2)) {
            ++missing; // removed from the library since the search was made
            continue;
        }
        articles.push_back(searchArticleJson(rows.getInt(0), rows.getText(3), rows.getText(4),
                                             rows.getOptText(5), rows.getText(6),
                                             rows.getDouble(1)));
    }
    data["articles"] = std::move(articles);
    data["missingCount"] = missing;
    data["scoresAvailable"] = true;
    return data;
}

} // namespace

void registerLawRoutes(ApiRouter &router) {
    router.get("/LawLibrary/laws", listLaws);
    router.get(R"(/LawLibrary/laws/(\d+)/articles)", listArticles);
    router.get(R"(/LawLibrary/articles/(\d+))", articleDetail);
    router.get("/LawLibrary/text-search", textSearch);
    router.post("/LegalSearch", topicSearch);
    router.get("/LegalSearch/history", searchHistory);
    router.get(R"(/LegalSearch/history/(\d+))", searchHistoryResult);
}

} // namespace kelvora::server
