#include "answer_composer.h"
#include "api_context.h"
#include "case_access.h"
#include "law_index.h"
#include "llm_client.h"
#include "persian_text.h"
#include "schema.h"

#include <chrono>

namespace kelvora::server {

namespace {

constexpr int kCitedArticles = 4;
constexpr size_t kMinBriefWords = 12;
const char *kComposerVersion = "kelvora-composer-1";

const char *entryLabel(int64_t type) {
    switch (type) {
    case 3:
        return "یادداشت";
    case 4:
        return "شرح جلسه دادگاه";
    case 5:
        return "صحبت موکل";
    case 6:
        return "ابلاغیه";
    case 7:
        return "رأی یا قرار";
    case 8:
        return "لایحه";
    case 9:
        return "اقدام انجام‌شده";
    case 10:
        return "اظهارات شاهد";
    case 11:
        return "مکاتبه با طرف مقابل";
    case 12:
        return "محتویات فایل";
    default:
        return "یادداشت";
    }
}

CaseFacts loadFacts(Connection &conn, int64_t caseId, int64_t userId) {
    CaseFacts facts;
    auto row = conn.prepare("SELECT title, COALESCE(client_name, ''), COALESCE(court_name, '') "
                            "FROM cases WHERE id = ?");
    row.bind(1, caseId);
    if (row.step()) {
        facts.title = row.getText(0);
        facts.clientName = row.getText(1);
        facts.courtName = row.getText(2);
    }
    // The case's own notes (every hand-recorded type and file extracts), newest first; briefs
    // written earlier by the server are left out.
    auto notes = conn.prepare(
        "SELECT entry_type_id, content FROM case_entries WHERE case_id = ? AND is_deleted = 0 "
        "AND (user_id = ? OR user_id = 0) AND entry_type_id BETWEEN 3 AND 12 "
        "AND NOT (entry_type_id = 8 AND ai_answer_id IS NOT NULL) ORDER BY created_at DESC, id "
        "DESC");
    notes.bind(1, caseId).bind(2, userId);
    while (notes.step()) {
        facts.notes.push_back(CaseNote{entryLabel(notes.getInt(0)), notes.getText(1)});
    }
    return facts;
}

std::vector<RankedArticle> retrieve(Connection &conn, const std::string &text,
                                    const CaseFacts &facts) {
    auto articles = law_index::rank(conn, text, kCitedArticles);
    if (articles.size() < 2 && !facts.notes.empty()) {
        std::string wider = text;
        for (const auto &note : facts.notes)
            wider += " " + note.content;
        articles = law_index::rank(conn, wider, kCitedArticles);
    }
    return articles;
}

Json citationsJson(const std::vector<RankedArticle> &articles) {
    Json list = Json::array();
    for (const auto &a : articles) {
        Json item;
        item["articleId"] = a.id;
        item["lawId"] = a.lawId;
        item["lawTitle"] = a.lawTitle;
        item["articleNumber"] = a.number;
        item["citation"] = AnswerComposer::citation(a);
        list.push_back(std::move(item));
    }
    return list;
}

struct Written {
    std::string html;
    std::string modelVersion;
};

// The language model when one is configured and answers; the composer otherwise.
Written write(const ApiContext &api, const std::string &kind, const std::string &text,
              const CaseFacts &facts, const std::vector<RankedArticle> &articles,
              const std::function<std::string()> &compose) {
    if (api.llm) {
        std::string prompt = kind + ":\n" + text + "\n\nپرونده: " + facts.title + "\n";
        if (!facts.notes.empty()) {
            prompt += "\nیادداشت‌های پرونده:\n";
            for (const auto &note : facts.notes)
                prompt += "- " + note.label + ": " + note.content + "\n";
        }
        prompt += "\nمواد قانونی یافته‌شده:\n";
        for (const auto &a : articles) {
            prompt += "- " + AnswerComposer::citation(a) + ": " + a.content + "\n";
        }
        const std::string system =
            "شما دستیار حقوقی کلورا هستید. به فارسی پاسخ دهید، فقط به مواد داده‌شده با ذکر "
            "عنوان "
            "قانون و شماره ماده استناد کنید و بخش‌ها را با عنوان‌هایی که با ## شروع می‌شوند "
            "جدا "
            "کنید؛ یکی از عنوان‌ها «تحلیل و استدلال» باشد.";
        if (auto reply = api.llm->complete(system, prompt)) {
            return {AnswerComposer::fromModelReply(*reply, articles), api.llm->model()};
        }
    }
    return {compose(), kComposerVersion};
}

int64_t storeAnswer(Connection &conn, const ApiContext &api, int64_t userId, int64_t caseId,
                    const std::string &question, const Written &written,
                    const std::vector<RankedArticle> &articles, int64_t elapsedMs) {
    conn.prepare("INSERT INTO ai_answers(user_id, case_id, question, answer, citations, "
                 "confidence_score, model_version, processing_time_ms, created_at) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(1, userId)
        .bind(2, caseId)
        .bind(3, question)
        .bind(4, written.html)
        .bind(5, citationsJson(articles).dump())
        .bind(6, articles.empty() ? 0.3 : 0.7)
        .bind(7, written.modelVersion)
        .bind(8, elapsedMs)
        .bind(9, api.nowIso())
        .run();
    return conn.lastInsertId();
}

int64_t elapsedSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

int64_t parseCaseId(const std::string &text) {
    try {
        size_t used = 0;
        int64_t id = std::stoll(text, &used);
        if (used == text.size() && id > 0)
            return id;
    } catch (const std::exception &) {
    }
    throw badRequest("شناسه پرونده معتبر نیست");
}

Json askQuestion(RequestContext &ctx) {
    const auto start = std::chrono::steady_clock::now();
    if (!ctx.req.has_param("caseId"))
        throw badRequest("شناسه پرونده معتبر نیست");
    const int64_t caseId = parseCaseId(ctx.req.get_param_value("caseId"));
    const std::string raw =
        ctx.req.has_param("question") ? ctx.req.get_param_value("question") : "";
    if (!isValidUtf8(raw))
        throw badRequest("متن پرسش معتبر نیست");
    const std::string question = trim(raw);
    if (question.empty())
        throw badRequest("متن پرسش را وارد کنید");
    if (codePointCount(question) > 4000)
        throw badRequest("متن پرسش بیش از حد طولانی است");

    auto conn = ctx.api.db->acquire();
    CaseAccess access;
    CaseFacts facts;
    std::vector<RankedArticle> articles;
    {
        Transaction read(*conn, false);
        access = requireReadableCase(*conn, caseId, ctx.userId);
        facts = loadFacts(*conn, caseId, ctx.userId);
        articles = retrieve(*conn, question, facts);
    }
    // Writing may wait on the language model; no transaction is held meanwhile.
    const Written written = write(ctx.api, "پرسش", question, facts, articles, [&] {
        return AnswerComposer::answer(question, facts, articles);
    });

    Transaction tx(*conn);
    const int64_t answerId = storeAnswer(*conn, ctx.api, ctx.userId, caseId, question, written,
                                         articles, elapsedSince(start));
    const std::string now = ctx.api.nowIso();
    conn->prepare("INSERT INTO case_entries(case_id, user_id, entry_type_id, content, "
                  "ai_answer_id, ai_answer_question, created_at) VALUES(?, ?, 1, ?, ?, ?, ?)")
        .bind(1, caseId)
        .bind(2, ctx.userId)
        .bind(3, question)
        .bind(4, answerId)
        .bind(5, question)
        .bind(6, now)
        .run();
    const int64_t entryId = conn->lastInsertId();
    conn->prepare("UPDATE ai_answers SET question_entry_id = ? WHERE id = ?")
        .bind(1, entryId)
        .bind(2, answerId)
        .run();
    if (!access.isSample)
        touchCase(*conn, caseId, now);
    ctx.api.notify(*conn, ctx.userId, "پاسخ پرسش شما آماده است",
                   "پاسخ پرسش شما در پرونده «" + access.title + "» آماده شد.");
    tx.commit();

    Json data;
    data["answerId"] = answerId;
    data["entryId"] = entryId;
    data["caseId"] = caseId;
    data["question"] = question;
    data["answer"] = written.html;
    data["citations"] = citationsJson(articles);
    return data;
}

Json requestBrief(RequestContext &ctx) {
    const auto start = std::chrono::steady_clock::now();
    Json body = parseJsonObject(ctx.req);
    auto caseIt = body.find("caseId");
    if (caseIt == body.end() || !caseIt->is_number_integer()) {
        throw badRequest("شناسه پرونده معتبر نیست");
    }
    const int64_t caseId = caseIt->get<int64_t>();
    auto rawRequest = optionalText(body, "request");
    const std::string request = rawRequest ? trim(*rawRequest) : "";
    if (request.empty())
        throw badRequest("شرح درخواست لایحه را وارد کنید");
    if (codePointCount(request) > 4000)
        throw badRequest("شرح درخواست بیش از حد طولانی است");

    auto conn = ctx.api.db->acquire();
    CaseAccess access;
    CaseFacts facts;
    std::vector<RankedArticle> articles;
    {
        Transaction read(*conn, false);
        access = requireReadableCase(*conn, caseId, ctx.userId);
        facts = loadFacts(*conn, caseId, ctx.userId);
        articles = retrieve(*conn, request, facts);
    }

    // Too little to write from: a short request on a case without any notes.
    if (searchWords(normalizeText(request)).size() < kMinBriefWords && facts.notes.empty()) {
        Json missing = Json::array();
        missing.push_back("شرح کامل ماجرا و تاریخ رویدادها");
        missing.push_back("خواسته دقیق موکل (مثلاً فسخ قرارداد یا مطالبه خسارت)");
        missing.push_back("مشخصات و نقش طرفین دعوا");
        missing.push_back("مدارک و مستندات موجود (قرارداد، رسید، نظر کارشناس)");
        if (facts.courtName.empty())
            missing.push_back("دادگاه یا مرجع رسیدگی");
        Json data;
        data["status"] = "needsMoreInformation";
        data["caseId"] = caseId;
        data["entryId"] = nullptr;
        data["answerId"] = nullptr;
        data["request"] = request;
        data["brief"] = nullptr;
        data["message"] =
            "برای تنظیم لایحه اطلاعات بیشتری لازم است؛ لطفاً موارد زیر را در "
            "درخواست یا یادداشت‌های پرونده بنویسید.";
        data["missingInformation"] = std::move(missing);
        data["citations"] = Json::array();
        return data;
    }

    const Written written = write(ctx.api, "درخواست لایحه", request, facts, articles,
                                  [&] { return AnswerComposer::brief(request, facts, articles); });
    Transaction tx(*conn);
    const int64_t answerId = storeAnswer(*conn, ctx.api, ctx.userId, caseId, request, written,
                                         articles, elapsedSince(start));
    const std::string now = ctx.api.nowIso();
    conn->prepare("INSERT INTO case_entries(case_id, user_id, entry_type_id, title, content, "
                  "ai_answer_id, ai_answer_question, created_at) VALUES(?, ?, 8, ?, ?, ?, ?, ?)")
        .bind(1, caseId)
        .bind(2, ctx.userId)
        .bind(3, "لایحه")
        .bind(4, written.html)
        .bind(5, answerId)
        .bind(6, request)
        .bind(7, now)
        .run();
    const int64_t entryId = conn->lastInsertId();
    conn->prepare("UPDATE ai_answers SET question_entry_id = ? WHERE id = ?")
        .bind(1, entryId)
        .bind(2, answerId)
        .run();
    if (!access.isSample)
        touchCase(*conn, caseId, now);
    ctx.api.notify(*conn, ctx.userId, "لایحه آماده است",
                   "لایحه درخواستی شما برای پرونده «" + access.title + "» آماده شد.");
    tx.commit();

    Json data;
    data["status"] = "completed";
    data["caseId"] = caseId;
    data["entryId"] = entryId;
    data["answerId"] = answerId;
    data["request"] = request;
    data["brief"] = written.html;
    data["message"] = nullptr;
    data["missingInformation"] = Json::array();
    data["citations"] = citationsJson(articles);
    return data;
}

Json getAnswer(RequestContext &ctx) {
    const int64_t id = pathId(ctx.req);
    auto conn = ctx.api.db->acquire();
    // The user's own answers, and the shared answers of the sample case.
    auto row = conn->prepare(
        "SELECT id, case_id, question_entry_id, question, answer, citations, confidence_score, "
        "model_version, processing_time_ms, created_at FROM ai_answers "
        "WHERE id = ? AND (user_id = ? OR (user_id = 0 AND case_id = ?))");
    row.bind(1, id).bind(2, ctx.userId).bind(3, kSampleCaseId);
    if (!row.step())
        throw notFound("پاسخ پیدا نشد");
    Json data;
    data["id"] = row.getInt(0);
    data["caseId"] = row.getInt(1);
    data["questionEntryId"] = row.getInt(2);
    data["question"] = row.getText(3);
    data["answer"] = row.getText(4);
    data["citations"] = Json::parse(row.getText(5), nullptr, false);
    if (data["citations"].is_discarded())
        data["citations"] = Json::array();
    data["confidenceScore"] = row.isNull(6) ? Json(nullptr) : Json(row.getDouble(6));
    data["modelVersion"] = row.getOptText(7) ? Json(*row.getOptText(7)) : Json(nullptr);
    data["processingTimeMs"] = row.isNull(8) ? Json(nullptr) : Json(row.getInt(8));
    data["isHelpful"] = nullptr;
    data["createdAt"] = row.getText(9);
    return data;
}

} // namespace

void registerLegalRoutes(ApiRouter &router) {
    router.post("/Legal/CreateQuestionAndAnswerForCase", askQuestion);
    router.post("/Legal/CreateBriefForCase", requestBrief);
    router.get(R"(/AiAnswer/(\d+))", getAnswer);
}

} // namespace kelvora::server
