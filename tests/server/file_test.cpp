#include "test_server.h"

#include <gtest/gtest.h>

#include <regex>

using namespace kelvora::test;
using kelvora::server::ServerConfig;

namespace {

Reply upload(TestServer &server, const std::string &token, const std::string &caseId,
             const std::string &title, const std::string &fileName, const std::string &bytes) {
    httplib::MultipartFormDataItems items = {
        {"caseId", caseId, "", ""},
        {"title", title, "", ""},
        {"file", bytes, fileName, "application/octet-stream"},
    };
    httplib::Headers headers{{"Accept", "application/json"}, {"Authorization", "Bearer " + token}};
    return toReply(server.client()->Post("/api/file/upload-with-text", headers, items));
}

struct FileTest : ::testing::Test {
    TestServer server{[](ServerConfig &c) {
        c.quotaBytes = 4096;
    }};
    std::string alice = server.signIn("09120000031");
    std::string bob = server.signIn("09120000032");
    int64_t caseId = server.createCase(alice, "مدارک");
    std::string caseText = std::to_string(caseId);
};

} // namespace

TEST_F(FileTest, UploadListDownloadDelete) {
    Json config = server.get("/api/appconfig/file").data();
    EXPECT_EQ(config["allowedExtensions"],
              Json::array({"pdf", "jpg", "jpeg", "png", "webp", "gif"}));

    EXPECT_EQ(server.get("/api/file/case/" + caseText + "/upload-permission", alice).status, 200);
    const std::string bytes = std::string("%PDF-1.4\n") + std::string(500, '\x01') + "\0end";
    Reply up = upload(server, alice, caseText, "  قرارداد  ", "قرارداد فروش.PDF", bytes);
    ASSERT_EQ(up.status, 200) << up.raw;
    const Json record = up.data();
    EXPECT_TRUE(record["id"].is_number_integer());
    EXPECT_EQ(record["title"], "قرارداد");
    EXPECT_EQ(record["originalName"], "قرارداد فروش.PDF");
    EXPECT_EQ(record["mimeType"], "application/pdf");
    EXPECT_EQ(record["caseId"], caseId);
    EXPECT_EQ(record["sizeInKb"], 1);

    Json list = server.get("/api/file/case/" + caseText, alice).data();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["id"], record["id"]);

    const std::string id = std::to_string(record["id"].get<int64_t>());
    auto res = server.client()->Get("/api/file/" + id + "/download",
                                    {{"Authorization", "Bearer " + alice}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, bytes);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/pdf");

    // Another user sees none of it.
    EXPECT_EQ(server.get("/api/file/" + id + "/download", bob).status, 404);
    EXPECT_EQ(server.del("/api/file/" + id, bob).status, 404);
    EXPECT_EQ(server.get("/api/file/case/" + caseText, bob).status, 404);
    EXPECT_EQ(upload(server, bob, caseText, "x", "a.pdf", "x").status, 404);

    Reply deleted = server.del("/api/file/" + id, alice);
    EXPECT_EQ(deleted.status, 200);
    EXPECT_TRUE(server.get("/api/file/case/" + caseText, alice).data().empty());
    EXPECT_EQ(server.get("/api/file/" + id + "/download", alice).status, 404);
    EXPECT_TRUE(std::filesystem::is_empty(server.dataDir() / "files"));
}

TEST_F(FileTest, HostileNamesStayInsideTheDataFolder) {
    const std::vector<std::pair<std::string, std::string>> names = {
        {"../../escape.pdf", "escape.pdf"},    {"..\\..\\windows.pdf", "windows.pdf"},
        {"/etc/absolute.pdf", "absolute.pdf"}, {"sub/dir/../../up.pdf", "up.pdf"},
        {"con\x01trol.pdf", "control.pdf"},
    };
    const auto outside = server.dataDir().parent_path();
    for (const auto &[name, kept] : names) {
        SCOPED_TRACE(name);
        Reply up = upload(server, alice, caseText, "t", name, "data");
        ASSERT_EQ(up.status, 200) << up.raw;
        EXPECT_EQ(up.data()["originalName"], kept);
        EXPECT_FALSE(std::filesystem::exists(outside / kept));
    }
    // On disk there are only server-made names.
    size_t count = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(server.dataDir())) {
        if (entry.path().parent_path() == server.dataDir())
            continue; // the database files
        ++count;
        EXPECT_EQ(entry.path().parent_path(), server.dataDir() / "files");
        EXPECT_TRUE(
            std::regex_match(entry.path().filename().string(), std::regex("[0-9a-f]{32}\\.bin")))
            << entry.path();
    }
    EXPECT_EQ(count, names.size());
}

TEST_F(FileTest, ExtensionsQuotaAndBadInput) {
    for (const auto &name : {"tool.exe", "noextension", "archive.pdf.sh", ".pdf"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(upload(server, alice, caseText, "t", name, "x").status, 400);
    }
    EXPECT_EQ(upload(server, alice, "abc", "t", "a.pdf", "x").status, 400);
    EXPECT_EQ(upload(server, alice, caseText, "t", "a.pdf", "").status, 400);
    EXPECT_EQ(upload(server, alice, "48", "t", "a.pdf", "x").status, 403);
    EXPECT_EQ(server.get("/api/file/case/48/upload-permission", alice).status, 403);

    // A 4 KB quota: 3 KB fit, 2 KB more do not, and once full the permission is refused.
    EXPECT_EQ(upload(server, alice, caseText, "a", "a.png", std::string(3072, 'a')).status, 200);
    Reply over = upload(server, alice, caseText, "b", "b.png", std::string(2048, 'b'));
    EXPECT_EQ(over.status, 403);
    EXPECT_NE(over.message().find("فضای اختصاصی این حساب تکمیل شده است"), std::string::npos);
    EXPECT_EQ(upload(server, alice, caseText, "c", "c.png", std::string(1024, 'c')).status, 200);
    Reply permission = server.get("/api/file/case/" + caseText + "/upload-permission", alice);
    EXPECT_EQ(permission.status, 403);
    EXPECT_NE(permission.message().find("فضای اختصاصی این حساب تکمیل شده است"), std::string::npos);
    // The quota is per user.
    const int64_t bobCase = server.createCase(bob, "پرونده باب");
    EXPECT_EQ(
        server.get("/api/file/case/" + std::to_string(bobCase) + "/upload-permission", bob).status,
        200);
}
