#include "sample_data.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <set>

using namespace kelvora::test;

TEST(SeededSessions, DatesFollowTheTehranDay) {
    // 2026-12-21T20:29:59Z is 23:59:59 in Tehran; a second later the Tehran day has turned.
    const int64_t lastSecond = 1797884999;
    EXPECT_EQ(kelvora::server::tehranSessionDate(lastSecond, 0, 9, 30), "2026-12-21T09:30:00");
    EXPECT_EQ(kelvora::server::tehranSessionDate(lastSecond + 1, 0, 9, 30), "2026-12-22T09:30:00");
    EXPECT_EQ(kelvora::server::tehranSessionDate(lastSecond + 1, 2, 8, 0), "2026-12-24T08:00:00");
    // Across the end of February and of the year.
    EXPECT_EQ(kelvora::server::tehranSessionDate(1805574600, 1, 10, 0), "2027-03-22T10:00:00");
    EXPECT_EQ(kelvora::server::tehranSessionDate(lastSecond, 11, 0, 0), "2027-01-01T00:00:00");
}

TEST(SeededSessions, NewUserGetsCasesWithComingSessionsOnlyWhenAsked) {
    TestServer seeded([](kelvora::server::ServerConfig &config) { config.seedUserCases = true; });
    const std::string token = seeded.signIn("09120000031");
    Reply list = seeded.get("/api/case/list?page=1&pageSize=100", token);
    ASSERT_EQ(list.status, 200) << list.raw;
    const std::string today = kelvora::server::tehranSessionDate(seeded.now(), 0, 0, 0);
    const std::string inAWeek = kelvora::server::tehranSessionDate(seeded.now(), 7, 0, 0);
    std::set<std::string> sessions;
    int own = 0;
    for (const auto &item : list.data()["items"]) {
        ASSERT_TRUE(item["nextSessionDate"].is_string()) << item.dump();
        const std::string date = item["nextSessionDate"];
        // The sample case and the seeded ones: all in the coming week.
        EXPECT_GT(date, today) << item.dump();
        EXPECT_LT(date, inAWeek) << item.dump();
        sessions.insert(date);
        own += item["id"] != 48;
    }
    EXPECT_EQ(own, 3);
    EXPECT_EQ(sessions.size(), 4u);
    // Signing in again (after the code's waiting time) adds nothing.
    seeded.advanceClock(61);
    seeded.signIn("09120000031");
    EXPECT_EQ(seeded.get("/api/case/list?page=1&pageSize=100", token).data()["items"].size(), 4u);

    TestServer plain;
    const std::string other = plain.signIn("09120000032");
    Reply bare = plain.get("/api/case/list?page=1&pageSize=100", other);
    ASSERT_EQ(bare.status, 200) << bare.raw;
    ASSERT_EQ(bare.data()["items"].size(), 1u); // the sample case alone
    EXPECT_GT(std::string(bare.data()["items"][0]["nextSessionDate"]),
              kelvora::server::tehranSessionDate(plain.now(), 0, 0, 0));
}
