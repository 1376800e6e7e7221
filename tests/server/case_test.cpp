#include "test_server.h"

#include <gtest/gtest.h>

#include <set>

using namespace kelvora::test;

namespace {

Json findCase(const Json &items, int64_t id) {
    for (const auto &item : items) {
        if (item["id"] == id)
            return item;
    }
    return nullptr;
}

struct CaseTest : ::testing::Test {
    TestServer server;
    std::string alice = server.signIn("09120000001");
    std::string bob = server.signIn("09120000002");
};

} // namespace

TEST_F(CaseTest, CreateListAndDetail) {
    Reply created = server.post("/api/case/create-v2",
                                {{"title", "  مطالبه وجه چک "}, {"description", "شرح"}}, alice);
    ASSERT_EQ(created.status, 200) << created.raw;
    const int64_t id = created.data()["id"];
    EXPECT_GT(id, 48);
    EXPECT_TRUE(created.data()["caseNumber"].is_string());
    EXPECT_FALSE(created.data()["caseNumber"].get<std::string>().empty());

    Reply list = server.get("/api/case/list?page=1&pageSize=2000", alice);
    ASSERT_EQ(list.status, 200);
    const Json mine = findCase(list.data()["items"], id);
    ASSERT_TRUE(mine.is_object());
    EXPECT_EQ(mine["title"], "مطالبه وجه چک");
    EXPECT_EQ(mine["status"], "New");
    EXPECT_TRUE(mine["userId"].is_number_integer());
    EXPECT_TRUE(mine["createdAt"].is_string());
    // Every user sees the sample case in the list.
    EXPECT_TRUE(findCase(list.data()["items"], 48).is_object());
    EXPECT_EQ(list.data()["totalCount"], 2);

    Reply detail = server.get("/api/case/" + std::to_string(id) + "/detail", alice);
    ASSERT_EQ(detail.status, 200);
    EXPECT_EQ(detail.data()["title"], "مطالبه وجه چک");
    EXPECT_TRUE(detail.data()["priority"].is_string());
    EXPECT_EQ(detail.data()["entries"], Json::array());

    EXPECT_EQ(server.post("/api/case/create-v2", {{"title", "   "}}, alice).status, 400);
    EXPECT_EQ(server.post("/api/case/create-v2", {{"title", 5}}, alice).status, 400);
    EXPECT_EQ(server.get("/api/case/999999/detail", alice).status, 404);
    EXPECT_EQ(server.get("/api/case/list?page=0", alice).status, 400);
    EXPECT_EQ(server.get("/api/case/list?pageSize=abc", alice).status, 400);
}

TEST_F(CaseTest, ListPagesNewestFirst) {
    for (int i = 0; i < 5; ++i) {
        server.createCase(alice, "پرونده " + std::to_string(i));
        server.advanceClock(1);
    }
    Reply first = server.get("/api/case/list?page=1&pageSize=2", alice);
    Reply second = server.get("/api/case/list?page=2&pageSize=2", alice);
    ASSERT_EQ(first.data()["items"].size(), 2u);
    EXPECT_EQ(first.data()["items"][0]["title"], "پرونده 4");
    EXPECT_EQ(first.data()["items"][1]["title"], "پرونده 3");
    EXPECT_EQ(second.data()["items"][0]["title"], "پرونده 2");
    EXPECT_EQ(first.data()["totalCount"], 6); // five and the sample
}

TEST_F(CaseTest, UpdateFieldsAndStatuses) {
    const int64_t id = server.createCase(alice, "اولیه");
    const std::string path = "/api/case/" + std::to_string(id);
    const std::string number = server.get(path + "/detail", alice).data()["caseNumber"];
    Json body = {{"title", "ویرایش‌شده"},
                 {"status", "InProgress"},
                 {"description", nullptr},
                 {"clientName", "موکل"},
                 {"courtName", "دادگاه"},
                 {"branch", "۳"},
                 {"judgeName", nullptr},
                 {"nextSessionDate", "2025-03-02T00:00:00.000+03:30"}};
    Reply updated = server.put(path, body, alice);
    ASSERT_EQ(updated.status, 200) << updated.raw;
    EXPECT_EQ(updated.data(), true);
    Json detail = server.get(path + "/detail", alice).data();
    EXPECT_EQ(detail["title"], "ویرایش‌شده");
    EXPECT_EQ(detail["status"], "InProgress");
    EXPECT_EQ(detail["caseNumber"], number); // absent number keeps the automatic one
    EXPECT_EQ(detail["clientName"], "موکل");
    EXPECT_TRUE(detail["judgeName"].is_null());
    EXPECT_EQ(detail["nextSessionDate"], "2025-03-02T00:00:00.000+03:30");
    EXPECT_TRUE(detail["closedAt"].is_null());

    struct Case {
        Json status;
        int httpStatus;
        const char *stored;
    };
    const std::vector<Case> cases = {
        {"closed", 200, "Closed"}, {" in progress ", 200, "InProgress"},
        {"New", 200, "New"},       {"archived", 400, "New"},
        {"", 200, "New"},          {7, 400, "New"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status.dump());
        Json edit = {{"title", "t"}, {"status", c.status}};
        EXPECT_EQ(server.put(path, edit, alice).status, c.httpStatus);
        EXPECT_EQ(server.get(path + "/detail", alice).data()["status"], c.stored);
    }
    server.put(path, {{"title", "t"}, {"status", "Closed"}}, alice);
    EXPECT_TRUE(server.get(path + "/detail", alice).data()["closedAt"].is_string());

    EXPECT_EQ(server.put(path, {{"title", ""}}, alice).status, 400);
    EXPECT_EQ(server.put(path, {{"title", "t"}, {"nextSessionDate", "فردا"}}, alice).status, 400);
}

TEST_F(CaseTest, EntriesCreateAndEdit) {
    const int64_t id = server.createCase(alice, "پرونده");
    Json note = {{"caseId", id},
                 {"entryTypeId", 4},
                 {"title", nullptr},
                 {"content", "شرح جلسه اول"},
                 {"parentEntryId", nullptr}};
    Reply created = server.post("/api/caseentry/create", note, alice);
    ASSERT_EQ(created.status, 200) << created.raw;
    const int64_t entryId = created.data()["id"];

    Reply edited = server.put("/api/caseentry/" + std::to_string(entryId),
                              {{"title", "جلسه"}, {"content", "شرح تازه"}}, alice);
    EXPECT_EQ(edited.status, 200);
    server.put("/api/caseentry/" + std::to_string(entryId), {{"content", "بدون عنوان تازه"}},
               alice);
    Json entries =
        server.get("/api/case/" + std::to_string(id) + "/detail", alice).data()["entries"];
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["entryTypeId"], 4);
    EXPECT_EQ(entries[0]["content"], "بدون عنوان تازه");
    EXPECT_EQ(entries[0]["title"], "جلسه"); // a missing title keeps the old one
    EXPECT_EQ(entries[0]["caseId"], id);
    EXPECT_EQ(entries[0]["isDeleted"], false);
    EXPECT_TRUE(entries[0]["aiAnswerId"].is_null());

    // Questions, answers and file extracts are the server's; blanks and wrong kinds are refused.
    for (const Json &bad :
         {Json{{"caseId", id}, {"entryTypeId", 1}, {"content", "x"}},
          Json{{"caseId", id}, {"entryTypeId", 12}, {"content", "x"}},
          Json{{"caseId", id}, {"entryTypeId", 3}, {"content", "  "}},
          Json{{"caseId", std::to_string(id)}, {"entryTypeId", 3}, {"content", "x"}},
          Json{{"caseId", id}, {"entryTypeId", 3}, {"content", "x"}, {"parentEntryId", 999999}}}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_EQ(server.post("/api/caseentry/create", bad, alice).status, 400);
    }
}

TEST_F(CaseTest, OtherUsersRecordsAnswerNotFound) {
    const int64_t id = server.createCase(alice, "محرمانه");
    const int64_t entry = server
                              .post("/api/caseentry/create",
                                    {{"caseId", id}, {"entryTypeId", 3}, {"content", "x"}}, alice)
                              .data()["id"];
    const std::string path = "/api/case/" + std::to_string(id);
    EXPECT_EQ(server.get(path + "/detail", bob).status, 404);
    EXPECT_EQ(server.put(path, {{"title", "دزدیده"}}, bob).status, 404);
    EXPECT_EQ(server
                  .post("/api/caseentry/create",
                        {{"caseId", id}, {"entryTypeId", 3}, {"content", "x"}}, bob)
                  .status,
              404);
    EXPECT_EQ(server.put("/api/caseentry/" + std::to_string(entry), {{"content", "y"}}, bob).status,
              404);
    EXPECT_TRUE(
        findCase(server.get("/api/case/list?pageSize=2000", bob).data()["items"], id).is_null());
    EXPECT_EQ(server.get(path + "/detail", alice).data()["title"], "محرمانه");
    EXPECT_EQ(server.get("/api/home/dashboard", bob).data()["totalCases"], 0);
}

TEST_F(CaseTest, SampleCaseIsSharedAndReadOnly) {
    Reply detail = server.get("/api/case/48/detail", bob);
    ASSERT_EQ(detail.status, 200);
    const Json entries = detail.data()["entries"];
    std::set<int> types;
    for (const auto &e : entries)
        types.insert(e["entryTypeId"].get<int>());
    EXPECT_GE(types.size(), 3u);
    EXPECT_TRUE(types.count(1)); // an answered question

    Reply refused = server.put("/api/case/48", {{"title", "تغییر"}}, bob);
    EXPECT_EQ(refused.status, 403);
    EXPECT_NE(refused.message().find("آزمایشی"), std::string::npos);
    EXPECT_EQ(server
                  .post("/api/caseentry/create",
                        {{"caseId", 48}, {"entryTypeId", 3}, {"content", "x"}}, bob)
                  .status,
              403);
    EXPECT_EQ(server
                  .put("/api/caseentry/" + std::to_string(entries[0]["id"].get<int64_t>()),
                       {{"content", "x"}}, bob)
                  .status,
              403);
    EXPECT_EQ(server.get("/api/case/48/detail", alice).data()["title"], detail.data()["title"]);
}

TEST(CaseIds, NoUserCaseEverGetsTheSampleId) {
    TestServer empty([](kelvora::server::ServerConfig &c) { c.seed = false; });
    const std::string token = empty.signIn("09120000003");
    EXPECT_EQ(empty.createCase(token, "نخستین"), 49);
    EXPECT_EQ(empty.get("/api/case/48/detail", token).status, 404);
}

TEST_F(CaseTest, DashboardCountsAndNewestCases) {
    Json dash = server.get("/api/home/dashboard", alice).data();
    EXPECT_EQ(dash["totalCases"], 0); // the sample case is not counted ...
    ASSERT_EQ(dash["lastCases"].size(), 1u);
    EXPECT_EQ(dash["lastCases"][0]["id"], 48); // ... but is listed
    for (int i = 0; i < 4; ++i) {
        server.createCase(alice, "د" + std::to_string(i));
        server.advanceClock(1);
    }
    dash = server.get("/api/home/dashboard", alice).data();
    EXPECT_EQ(dash["totalCases"], 4);
    EXPECT_EQ(dash["totalAIAnswers"], 0);
    ASSERT_EQ(dash["lastCases"].size(), 3u);
    EXPECT_EQ(dash["lastCases"][0]["title"], "د3");
    EXPECT_TRUE(dash["lastCases"][0]["createdAt"].is_string());
}
