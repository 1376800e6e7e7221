#include "test_server.h"

#include <gtest/gtest.h>

#include <set>

using namespace kelvora::test;

namespace {

struct LibraryTest : ::testing::Test {
    TestServer server;
    std::string token = server.signIn("09120000011");

    Json textSearch(const std::string &query, int page = 1) {
        httplib::Params params{{"query", query}, {"page", std::to_string(page)}, {"pageSize", "5"}};
        auto res = server.client()->Get("/api/LawLibrary/text-search", params,
                                        {{"Authorization", "Bearer " + token}});
        Reply reply = toReply(res);
        EXPECT_EQ(reply.status, 200) << query << " " << reply.raw;
        return reply.status == 200 ? reply.data() : Json();
    }

    std::vector<int64_t> ids(const Json &page) {
        std::vector<int64_t> out;
        for (const auto &item : page["items"])
            out.push_back(item["article"]["id"]);
        return out;
    }

    Json topic(const std::string &query) {
        Reply reply = server.post("/api/LegalSearch", {{"query", query}}, token);
        EXPECT_EQ(reply.status, 200) << reply.raw;
        return reply.data();
    }
};

} // namespace

TEST_F(LibraryTest, LawsArticlesAndNeighbours) {
    Json laws = server.get("/api/LawLibrary/laws", token).data();
    ASSERT_GE(laws.size(), 2u);
    size_t total = 0;
    std::set<std::string> sourceTypes;
    bool sawNotes = false;
    for (const auto &law : laws) {
        // The sample corpus says what it is in its own titles.
        EXPECT_NE(law["title"].get<std::string>().find("آزمایشی"), std::string::npos);
        Json articles = server
                            .get("/api/LawLibrary/laws/" +
                                     std::to_string(law["id"].get<int64_t>()) + "/articles",
                                 token)
                            .data();
        total += articles.size();
        for (const auto &a : articles) {
            EXPECT_EQ(a["lawId"], law["id"]);
            if (a["sourceType"].is_string())
                sourceTypes.insert(a["sourceType"]);
        }
        // previous/next walk the law in list order.
        Json first =
            server
                .get("/api/LawLibrary/articles/" + std::to_string(articles[0]["id"].get<int64_t>()),
                     token)
                .data();
        EXPECT_TRUE(first["previousId"].is_null());
        EXPECT_EQ(first["nextId"], articles[1]["id"]);
        EXPECT_EQ(first["law"]["id"], law["id"]);
        Json last = server
                        .get("/api/LawLibrary/articles/" +
                                 std::to_string(articles.back()["id"].get<int64_t>()),
                             token)
                        .data();
        EXPECT_TRUE(last["nextId"].is_null());
        EXPECT_EQ(last["previousId"], articles[articles.size() - 2]["id"]);
        for (const auto &a : articles) {
            Json detail =
                server
                    .get("/api/LawLibrary/articles/" + std::to_string(a["id"].get<int64_t>()),
                         token)
                    .data();
            if (!detail["notes"].empty()) {
                sawNotes = true;
                EXPECT_TRUE(detail["notes"][0]["content"].is_string());
                EXPECT_TRUE(detail["notes"][0]["id"].is_number());
                break;
            }
        }
    }
    EXPECT_GE(total, 100u);
    EXPECT_LE(total, 300u);
    EXPECT_TRUE(sawNotes);
    EXPECT_GE(sourceTypes.size(), 2u);
    EXPECT_EQ(server.get("/api/LawLibrary/laws/999/articles", token).status, 404);
    EXPECT_EQ(server.get("/api/LawLibrary/articles/999999", token).status, 404);
}

TEST_F(LibraryTest, TextSearchPagesExcerptsAndNotes) {
    Json first = textSearch("روز");
    const int64_t total = first["totalCount"];
    EXPECT_GT(total, 5);
    EXPECT_EQ(first["page"], 1);
    EXPECT_EQ(first["items"].size(), 5u);
    Json second = textSearch("روز", 2);
    EXPECT_EQ(second["items"].size(), 5u);
    for (int64_t id : ids(second)) {
        auto firstIds = ids(first);
        EXPECT_EQ(std::count(firstIds.begin(), firstIds.end(), id), 0);
    }
    EXPECT_NE(first["items"][0]["excerpt"].get<std::string>().find("روز"), std::string::npos);
    EXPECT_TRUE(first["items"][0]["article"]["lawTitle"].is_string());

    // A word that only the notes use: every hit says so and shows the note.
    Json notes = textSearch("داوری");
    ASSERT_GT(notes["totalCount"].get<int>(), 0);
    for (const auto &item : notes["items"]) {
        EXPECT_EQ(item["matchedInNote"], true);
        EXPECT_NE(item["excerpt"].get<std::string>().find("داوری"), std::string::npos);
    }
    EXPECT_EQ(textSearch("فسخ")["items"][0]["matchedInNote"], false);

    Reply empty = server.get("/api/LawLibrary/text-search?query=%20%20&page=1&pageSize=5", token);
    EXPECT_EQ(empty.status, 400);
    EXPECT_EQ(server.get("/api/LawLibrary/text-search?query=%21%3F&page=1", token).status, 400);
    EXPECT_EQ(textSearch("واژه‌ای‌که‌نیست")["totalCount"], 0);
}

TEST_F(LibraryTest, PersianNormalisationOnQueryAndIndex) {
    // Spelling variants of one query find exactly the same articles.
    const std::vector<std::vector<std::string>> variants = {
        {"30 روز", "۳۰ روز", "٣٠ روز"},
        {"ذی‌نفع", "ذی نفع", "ذي‌نفع"},
        {"کارشناس", "كارشناس"},
        {"یک", "يك", "  یک  "},
    };
    for (const auto &group : variants) {
        const Json reference = textSearch(group[0]);
        EXPECT_GT(reference["totalCount"].get<int>(), 0) << group[0];
        for (const auto &variant : group) {
            SCOPED_TRACE(variant);
            const Json page = textSearch(variant);
            EXPECT_EQ(page["totalCount"], reference["totalCount"]);
            EXPECT_EQ(ids(page), ids(reference));
        }
    }
    // Index side: an article stored with Arabic letters is found by the Persian spelling.
    Json stored = server.get("/api/LawLibrary/articles/1013", token).data();
    ASSERT_NE(stored["article"]["content"].get<std::string>().find("\u0643"), std::string::npos);
    auto hits = ids(textSearch("پیمانکاری نکند"));
    EXPECT_NE(std::find(hits.begin(), hits.end(), 1013), hits.end());
    EXPECT_EQ(ids(textSearch("پيمانكاري نكند")), hits);
}

TEST_F(LibraryTest, TopicSearchRanksAndKeepsHistory) {
    const std::string story = "ماشین را خریدم چون فروشنده گفت تصادفی نیست. بعد از خرید، کارشناس "
                              "گفت شاسی ضربه خورده و تعمیر شده. فروشنده میگوید خبر نداشته.";
    Json result = topic(story);
    ASSERT_FALSE(result["articles"].empty());
    const Json &best = result["articles"][0];
    EXPECT_EQ(best["article_id"], 1003); // the hidden-defect article
    EXPECT_EQ(best["article_number"], "3");
    EXPECT_TRUE(best["law_title"].is_string());
    EXPECT_TRUE(best["content"].is_string());
    EXPECT_EQ(result["missingCount"], 0);
    EXPECT_EQ(result["scoresAvailable"], true);
    double previous = 1e9;
    for (const auto &a : result["articles"]) {
        EXPECT_LE(a["score"].get<double>(), previous);
        previous = a["score"];
    }
    // Arabic letters and Persian digits in the query rank the same way.
    Json arabic = topic("ماشين را خريدم چون فروشنده گفت تصادفي نيست. بعد از خريد، كارشناس گفت "
                        "شاسي ضربه خورده و تعمير شده. فروشنده ميگويد خبر نداشته.");
    ASSERT_EQ(arabic["articles"].size(), result["articles"].size());
    for (size_t i = 0; i < arabic["articles"].size(); ++i) {
        EXPECT_EQ(arabic["articles"][i]["article_id"], result["articles"][i]["article_id"]);
    }
    EXPECT_EQ(server.post("/api/LegalSearch", {{"query", "  "}}, token).status, 400);
    EXPECT_EQ(server.post("/api/LegalSearch", {{"query", 12}}, token).status, 400);

    for (int i = 0; i < 10; ++i)
        topic("اجاره و ودیعه شماره " + std::to_string(i));
    Json page1 = server.get("/api/LegalSearch/history?page=1", token).data();
    Json page2 = server.get("/api/LegalSearch/history?page=2", token).data();
    EXPECT_EQ(page1["count"], 12);
    EXPECT_EQ(page1["items"].size(), 10u);
    EXPECT_EQ(page2["items"].size(), 2u);
    EXPECT_EQ(page1["items"][0]["queryText"], "اجاره و ودیعه شماره 9"); // newest first
    const Json oldest = page2["items"][1];
    EXPECT_EQ(oldest["queryText"], story);

    // A stored search comes back as it was, and says how many of its articles are gone.
    const std::string path =
        "/api/LegalSearch/history/" + std::to_string(oldest["id"].get<int64_t>());
    Json again = server.get(path, token).data();
    EXPECT_EQ(again["articles"], result["articles"]);
    EXPECT_EQ(again["missingCount"], 0);
    {
        auto conn = server.server().context().db->acquire();
        conn->exec("DELETE FROM articles WHERE id = 1003");
    }
    again = server.get(path, token).data();
    EXPECT_EQ(again["missingCount"], 1);
    EXPECT_EQ(again["articles"].size(), result["articles"].size() - 1);
    EXPECT_NE(again["articles"][0]["article_id"], 1003);

    // Another user's history is theirs alone.
    const std::string other = server.signIn("09120000012");
    EXPECT_EQ(server.get(path, other).status, 404);
    EXPECT_EQ(server.get("/api/LegalSearch/history?page=1", other).data()["count"], 0);
}
