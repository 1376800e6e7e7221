#include "test_server.h"

#include <gtest/gtest.h>

using namespace kelvora::test;

namespace {

int64_t unread(TestServer &server, const std::string &token) {
    return server.get("/api/Notification/unread-count", token).data()["count"];
}

} // namespace

TEST(Notifications, EventsListCountAndMarkSeen) {
    TestServer server;
    const std::string alice = server.signIn("09120000041");
    const std::string bob = server.signIn("09120000042");

    Json list =
        server.get("/api/Notification/list?page=1&pageSize=100&unreadOnly=false", alice).data();
    ASSERT_EQ(list.size(), 1u); // welcome
    EXPECT_EQ(list[0]["isSeen"], false);
    EXPECT_TRUE(list[0]["title"].is_string());
    EXPECT_TRUE(list[0]["createdAt"].is_string());
    EXPECT_EQ(unread(server, alice), 1);

    // An answer and a brief being ready add one each.
    const int64_t caseId = server.createCase(alice, "پرونده");
    server.postRaw("/api/Legal/CreateQuestionAndAnswerForCase?caseId=" + std::to_string(caseId) +
                       "&question=%D9%81%D8%B3%D8%AE",
                   "", alice);
    server.post(
        "/api/Legal/CreateBriefForCase",
        {{"caseId", caseId},
         {"request",
          "لطفاً لایحه‌ای درباره فسخ قرارداد فروش خودرو به سبب عیب پنهان "
          "شاسی "
          "و مطالبه خسارت بنویس"}},
        alice);
    EXPECT_EQ(unread(server, alice), 3);
    EXPECT_EQ(unread(server, bob), 1);

    list = server.get("/api/Notification/list?page=1&pageSize=2", alice).data();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_GT(list[0]["id"].get<int64_t>(), list[1]["id"].get<int64_t>()); // newest first
    EXPECT_EQ(server.get("/api/Notification/list?page=2&pageSize=2", alice).data().size(), 1u);

    // Marking: only the user's own ids count.
    const int64_t bobsId = server.get("/api/Notification/list", bob).data()[0]["id"];
    Reply marked = server.post("/api/Notification/mark-seen",
                               Json::array({list[0]["id"], list[1]["id"], bobsId}), alice);
    ASSERT_EQ(marked.status, 200) << marked.raw;
    EXPECT_EQ(marked.data()["updated"], 2);
    EXPECT_EQ(unread(server, alice), 1);
    EXPECT_EQ(unread(server, bob), 1);

    Json unreadOnly = server.get("/api/Notification/list?unreadOnly=true", alice).data();
    ASSERT_EQ(unreadOnly.size(), 1u);
    EXPECT_EQ(unreadOnly[0]["isSeen"], false);

    for (const std::string &bad :
         {std::string("{\"a\":1}"), std::string("[\"1\"]"), std::string("nonsense")}) {
        EXPECT_EQ(server.postRaw("/api/Notification/mark-seen", bad, alice).status, 400) << bad;
    }
    // A client that has loaded a long history marks it all at once.
    Json many = Json::array();
    for (int64_t id = 1; id <= 5000; ++id)
        many.push_back(id);
    EXPECT_EQ(server.post("/api/Notification/mark-seen", many, alice).status, 200);
    EXPECT_EQ(server.get("/api/Notification/list?unreadOnly=maybe", alice).status, 400);
    EXPECT_EQ(server.get("/api/Notification/list?pageSize=1000", alice).status, 400);
}

TEST(Faq, SampleQuestionsInDisplayOrder) {
    TestServer server;
    const std::string token = server.signIn("09120000043");
    Json faqs = server.get("/api/Faq/list", token).data();
    ASSERT_GE(faqs.size(), 3u);
    int64_t previous = -1;
    for (const auto &faq : faqs) {
        EXPECT_TRUE(faq["id"].is_number_integer());
        EXPECT_FALSE(faq["question"].get<std::string>().empty());
        EXPECT_FALSE(faq["answer"].get<std::string>().empty());
        EXPECT_GT(faq["displayOrder"].get<int64_t>(), previous);
        previous = faq["displayOrder"];
    }
}
