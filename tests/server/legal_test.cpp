#include "test_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace kelvora::test;
using kelvora::server::ServerConfig;

namespace {

const std::string kCarQuestion =
    "خریدار خودرویی که شاسی آن ضربه خورده و فروشنده عیب را پنهان "
    "کرده است، آیا می‌تواند قرارداد را فسخ کند؟";

Reply ask(TestServer &server, const std::string &token, const std::string &caseId,
          const std::string &question) {
    httplib::Params params{{"caseId", caseId}, {"question", question}};
    const std::string path =
        "/api/Legal/CreateQuestionAndAnswerForCase?" + httplib::detail::params_to_query_str(params);
    return server.postRaw(path, "", token);
}

int64_t addNote(TestServer &server, const std::string &token, int64_t caseId,
                const std::string &text) {
    return server
        .post("/api/caseentry/create", {{"caseId", caseId}, {"entryTypeId", 5}, {"content", text}},
              token)
        .data()["id"];
}

Json entriesOf(TestServer &server, const std::string &token, int64_t caseId) {
    return server.get("/api/case/" + std::to_string(caseId) + "/detail", token).data()["entries"];
}

} // namespace

TEST(LegalAnswers, QuestionIsAnsweredFromLawsAndNotes) {
    TestServer server;
    const std::string token = server.signIn("09120000021");
    const int64_t caseId = server.createCase(token, "خرید خودرو");
    addNote(server, token, caseId,
            "موکل می‌گوید فروشنده قول داده بود خودرو سالم "
            "است");

    Reply reply = ask(server, token, std::to_string(caseId), kCarQuestion);
    ASSERT_EQ(reply.status, 200) << reply.raw;
    const Json data = reply.data();
    EXPECT_EQ(data["caseId"], caseId);
    EXPECT_EQ(data["question"], kCarQuestion);
    const std::string html = data["answer"];
    EXPECT_NE(html.find("<h3>تحلیل و استدلال</h3>"), std::string::npos);
    EXPECT_NE(html.find("ماده 3 قانون نمونه قراردادها و تعهدات"), std::string::npos);
    EXPECT_NE(html.find("فروشنده قول داده بود"), std::string::npos); // the case's own note
    EXPECT_FALSE(data["citations"].empty());

    // A question entry pointing at the stored answer.
    const Json entries = entriesOf(server, token, caseId);
    const Json &question = entries.back();
    EXPECT_EQ(question["entryTypeId"], 1);
    EXPECT_EQ(question["aiAnswerId"], data["answerId"]);
    EXPECT_EQ(question["aiAnswerQuestion"], kCarQuestion);

    const std::string answerPath =
        "/api/AiAnswer/" + std::to_string(data["answerId"].get<int64_t>());
    Json stored = server.get(answerPath, token).data();
    EXPECT_EQ(stored["id"], data["answerId"]);
    EXPECT_EQ(stored["caseId"], caseId);
    EXPECT_EQ(stored["questionEntryId"], question["id"]);
    EXPECT_EQ(stored["answer"], html);
    EXPECT_TRUE(stored["confidenceScore"].is_number());
    EXPECT_TRUE(stored["processingTimeMs"].is_number_integer());
    EXPECT_TRUE(stored["createdAt"].is_string());
    EXPECT_EQ(stored["modelVersion"], "kelvora-composer-1");

    const std::string other = server.signIn("09120000022");
    EXPECT_EQ(server.get(answerPath, other).status, 404);
    EXPECT_EQ(server.get("/api/AiAnswer/999999", token).status, 404);
    EXPECT_EQ(ask(server, other, std::to_string(caseId), kCarQuestion).status, 404);

    // User text is escaped in the HTML.
    Reply hostile = ask(server, token, std::to_string(caseId), "<script>alert(1)</script> فسخ");
    EXPECT_EQ(hostile.data()["answer"].get<std::string>().find("<script>"), std::string::npos);

    for (const auto &[caseText, question] : std::vector<std::pair<std::string, std::string>>{
             {std::to_string(caseId), "   "}, {"abc", "پرسش"}, {"", "پرسش"}}) {
        SCOPED_TRACE(caseText + "/" + question);
        EXPECT_EQ(ask(server, token, caseText, question).status, 400);
    }
}

TEST(LegalAnswers, BriefAsksForMoreWhenTooThin) {
    TestServer server;
    const std::string token = server.signIn("09120000023");
    const int64_t caseId = server.createCase(token, "اجاره");
    Json request = {{"caseId", caseId}, {"request", "لایحه دفاعیه بنویس"}};

    Reply thin = server.post("/api/Legal/CreateBriefForCase", request, token);
    ASSERT_EQ(thin.status, 200) << thin.raw;
    EXPECT_EQ(thin.data()["status"], "needsMoreInformation");
    EXPECT_FALSE(thin.data()["message"].get<std::string>().empty());
    EXPECT_GE(thin.data()["missingInformation"].size(), 3u);
    EXPECT_TRUE(entriesOf(server, token, caseId).empty());

    // The same request once the case has a note, and a long request without notes, are written.
    const int64_t other = server.createCase(token, "اجاره دوم");
    Json detailed = {
        {"caseId", other},
        {"request",
         "لایحه‌ای بنویس که موجر ودیعه مستأجر را پس از تخلیه ملک با "
         "وجود "
         "پرداخت همه اجاره‌ها پس نداده است و مهلت گذشته "
         "است"}};
    addNote(
        server, token, caseId,
        "مستأجر ملک را تخلیه کرده و موجر ودیعه را نمی‌دهد");
    for (const Json &body : {request, detailed}) {
        Reply brief = server.post("/api/Legal/CreateBriefForCase", body, token);
        ASSERT_EQ(brief.status, 200) << brief.raw;
        const Json data = brief.data();
        EXPECT_EQ(data["status"], "completed");
        EXPECT_NE(data["brief"].get<std::string>().find("<h3>تحلیل و استدلال</h3>"),
                  std::string::npos);
        const Json entry = entriesOf(server, token, body["caseId"]).back();
        EXPECT_EQ(entry["entryTypeId"], 8);
        EXPECT_EQ(entry["id"], data["entryId"]);
        EXPECT_EQ(entry["aiAnswerId"], data["answerId"]);
        EXPECT_EQ(entry["aiAnswerQuestion"], body["request"]);
    }
    EXPECT_EQ(
        server.post("/api/Legal/CreateBriefForCase", {{"caseId", "1"}, {"request", "x"}}, token)
            .status,
        400);
    EXPECT_EQ(
        server.post("/api/Legal/CreateBriefForCase", {{"caseId", caseId}, {"request", ""}}, token)
            .status,
        400);
}

TEST(LegalAnswers, QuestionsOnTheSampleCaseStayPrivate) {
    TestServer server;
    const std::string alice = server.signIn("09120000024");
    const std::string bob = server.signIn("09120000025");
    const size_t before = entriesOf(server, bob, 48).size();
    Reply reply = ask(server, alice, "48", kCarQuestion);
    ASSERT_EQ(reply.status, 200) << reply.raw;
    EXPECT_EQ(entriesOf(server, alice, 48).size(), before + 1);
    EXPECT_EQ(entriesOf(server, bob, 48).size(), before);
    // The sample's own answer is readable by everybody.
    for (const auto &e : entriesOf(server, bob, 48)) {
        if (e["aiAnswerId"].is_number()) {
            EXPECT_EQ(
                server.get("/api/AiAnswer/" + std::to_string(e["aiAnswerId"].get<int64_t>()), bob)
                    .status,
                200);
        }
    }
}

namespace {

// A stand-in for a chat-completions service on loopback.
struct FakeModel {
    httplib::Server http;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::string lastBody;
    std::string lastAuthorization;
    std::atomic<int> status{200};
    std::string reply; // guarded by mutex

    void setReply(const std::string &text) {
        std::lock_guard lock(mutex);
        reply = text;
    }

    FakeModel() {
        http.Post(
            "/v1/chat/completions", [this](const httplib::Request &req, httplib::Response &res) {
                std::lock_guard lock(mutex);
                lastBody = req.body;
                lastAuthorization = req.get_header_value("Authorization");
                res.status = status;
                nlohmann::json body = {
                    {"choices", {{{"message", {{"role", "assistant"}, {"content", reply}}}}}}};
                res.set_content(body.dump(), "application/json");
            });
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeModel() {
        http.stop();
        thread.join();
    }
};

} // namespace

TEST(LegalAnswers, LanguageModelIsUsedAndFallsBack) {
    FakeModel model;
    model.setReply("## تحلیل و استدلال\nبه نظر مدل، خریدار حق فسخ دارد <b>قطعاً</b>.");
    TestServer server([&](ServerConfig &c) {
        c.llmUrl = "http://127.0.0.1:" + std::to_string(model.port) + "/v1/chat/completions";
        c.llmModel = "fake-model";
        c.llmKey = "test-key";
    });
    const std::string token = server.signIn("09120000026");
    const int64_t caseId = server.createCase(token, "خودرو");
    addNote(server, token, caseId, "یادداشت ویژه پرونده");

    Reply reply = ask(server, token, std::to_string(caseId), kCarQuestion);
    ASSERT_EQ(reply.status, 200) << reply.raw;
    const std::string html = reply.data()["answer"];
    EXPECT_NE(html.find("به نظر مدل"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;"), std::string::npos); // the reply is text, not markup
    EXPECT_NE(html.find("<h3>تحلیل و استدلال</h3>"), std::string::npos);
    {
        std::lock_guard lock(model.mutex);
        EXPECT_EQ(model.lastAuthorization, "Bearer test-key");
        auto sent = nlohmann::json::parse(model.lastBody);
        EXPECT_EQ(sent["model"], "fake-model");
        const std::string prompt = sent["messages"][1]["content"];
        EXPECT_NE(prompt.find(kCarQuestion), std::string::npos);
        EXPECT_NE(prompt.find("یادداشت ویژه پرونده"), std::string::npos);
        EXPECT_NE(prompt.find("ماده 3 قانون نمونه قراردادها"), std::string::npos);
    }
    const std::string answerPath =
        "/api/AiAnswer/" + std::to_string(reply.data()["answerId"].get<int64_t>());
    EXPECT_EQ(server.get(answerPath, token).data()["modelVersion"], "fake-model");

    // A failing service leaves the composer to answer.
    model.status = 500;
    Reply fallback = ask(server, token, std::to_string(caseId), kCarQuestion);
    ASSERT_EQ(fallback.status, 200);
    EXPECT_EQ(fallback.data()["answer"].get<std::string>().find("به نظر مدل"), std::string::npos);
    EXPECT_NE(fallback.data()["answer"].get<std::string>().find("<h3>تحلیل و استدلال</h3>"),
              std::string::npos);
    model.status = 200;
    model.setReply("   ");
    Reply blank = ask(server, token, std::to_string(caseId), kCarQuestion);
    EXPECT_NE(blank.data()["answer"].get<std::string>().find("<h3>خلاصه پرسش</h3>"),
              std::string::npos);
}
