#include "test_server.h"

#include "crypto_utils.h"
#include "server_options.h"
#include "token_signer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

using namespace kelvora::test;
using kelvora::server::ServerConfig;

namespace {

const std::string kPhone = "09121234567";

void expectRefusal(const Reply &reply, int status) {
    EXPECT_EQ(reply.status, status) << reply.raw;
    ASSERT_TRUE(reply.body.is_object()) << reply.raw;
    EXPECT_EQ(reply.body["isSuccess"], false);
    EXPECT_TRUE(reply.body["data"].is_null());
    EXPECT_TRUE(reply.body["errorCode"].is_string());
    // Every refusal carries a Persian message (Arabic-script letters).
    EXPECT_TRUE(std::regex_search(reply.message(), std::regex("\xD8|\xD9|\xDA|\xDB"))) << reply.raw;
}

Json verifyBody(const std::string &code) {
    return {{"phoneNumber", kPhone}, {"otpCode", code}, {"deviceId", "d"}};
}

} // namespace

TEST(ConfigDocument, PointsAtOwnApiAndCarriesOptions) {
    TestServer plain;
    Reply doc = plain.get("/mobile_app_config.json?_config_reload=123_0");
    ASSERT_EQ(doc.status, 200);
    EXPECT_EQ(doc.body["baseUrl"], plain.server().origin() + "/api");
    EXPECT_EQ(doc.body["isUnderConstruction"], false);
    EXPECT_FALSE(doc.body.contains("minVersion"));
    EXPECT_FALSE(doc.body.contains("messageOnStart"));
    // The support number has a default, so the support actions work against a plain server.
    EXPECT_EQ(doc.body["supportMobileNumber"], kelvora::server::kDefaultSupportNumber);

    TestServer tuned([](ServerConfig &c) {
        c.minVersion = "1.4.0";
        c.message = "پیام";
        c.messageOnStart = "خوش آمدید";
        c.underConstruction = true;
        c.supportNumber = "02100000000";
    });
    doc = tuned.get("/mobile_app_config.json");
    EXPECT_EQ(doc.body["minVersion"], "1.4.0");
    EXPECT_EQ(doc.body["message"], "پیام");
    EXPECT_EQ(doc.body["messageOnStart"], "خوش آمدید");
    EXPECT_EQ(doc.body["isUnderConstruction"], true);
    EXPECT_EQ(doc.body["supportMobileNumber"], "02100000000");

    TestServer withoutNumber([](ServerConfig &c) { c.supportNumber.clear(); });
    doc = withoutNumber.get("/mobile_app_config.json");
    EXPECT_FALSE(doc.body.contains("supportMobileNumber"));
}

// Each start-up outcome of the client can be produced from the command line.
TEST(ConfigDocument, StartUpOptionsFromTheCommandLine) {
    auto parsed = kelvora::server::parseCommandLine(
        {"--min-version", "9.0.0", "--under-construction", "--message", "نسخه تازه",
         "--message-on-start", "خوش آمدید", "--support-number", "02188776655"});
    ASSERT_TRUE(parsed.config) << parsed.error;
    EXPECT_EQ(parsed.config->minVersion, "9.0.0");
    EXPECT_TRUE(parsed.config->underConstruction);
    EXPECT_EQ(parsed.config->message, "نسخه تازه");
    EXPECT_EQ(parsed.config->messageOnStart, "خوش آمدید");
    EXPECT_EQ(parsed.config->supportNumber, "02188776655");

    ::setenv("KELVORA_SERVER_SUPPORT_NUMBER", "02111112222", 1);
    auto fromEnvironment = kelvora::server::parseCommandLine({});
    auto emptied = kelvora::server::parseCommandLine({"--support-number", ""});
    ::unsetenv("KELVORA_SERVER_SUPPORT_NUMBER");
    ASSERT_TRUE(fromEnvironment.config && emptied.config);
    EXPECT_EQ(fromEnvironment.config->supportNumber, "02111112222");
    EXPECT_EQ(emptied.config->supportNumber, "");
    EXPECT_EQ(kelvora::server::parseCommandLine({}).config->supportNumber,
              kelvora::server::kDefaultSupportNumber);
}

TEST(SignIn, CodeTokenAndProfileCompletion) {
    TestServer server;
    Reply sent = server.post("/api/auth/send-otp", {{"phoneNumber", kPhone}, {"deviceId", "d"}});
    ASSERT_EQ(sent.status, 200);
    // The envelope, exactly and in this order.
    std::vector<std::string> keys;
    for (auto &[key, value] : sent.body.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"isSuccess", "data", "message", "errorCode"}));
    EXPECT_EQ(sent.body["isSuccess"], true);
    EXPECT_EQ(sent.data()["isNewUser"], true);
    EXPECT_EQ(sent.data()["expiresInSeconds"], 600);
    const std::string code = server.lastCode(kPhone);
    EXPECT_TRUE(std::regex_match(code, std::regex("[0-9]{5}")));

    Reply verified = server.post("/api/auth/verify-otp", verifyBody(code));
    ASSERT_EQ(verified.status, 200) << verified.raw;
    EXPECT_EQ(verified.data()["success"], true);
    const std::string token = verified.data()["token"];
    EXPECT_EQ(verified.data()["user"]["firstName"], "");
    EXPECT_EQ(verified.data()["user"]["phoneNumber"], kPhone);

    Reply profile = server.get("/api/user/profile", token);
    ASSERT_EQ(profile.status, 200);
    EXPECT_TRUE(profile.data()["id"].is_number_integer());
    EXPECT_EQ(profile.data()["lastName"], "");
    EXPECT_TRUE(profile.data()["role"].is_string());

    Reply updated =
        server.put("/api/user/profile", {{"firstName", "  سارا "}, {"lastName", "رضایی"}}, token);
    EXPECT_EQ(updated.data(), true);
    profile = server.get("/api/user/profile", token);
    EXPECT_EQ(profile.data()["firstName"], "سارا");
    EXPECT_EQ(profile.data()["lastName"], "رضایی");

    expectRefusal(server.put("/api/user/profile", {{"firstName", " "}, {"lastName", "x"}}, token),
                  400);
    expectRefusal(server.put("/api/user/profile", {{"firstName", 5}, {"lastName", "x"}}, token),
                  400);

    // The code works once; a returning user is not new.
    expectRefusal(server.post("/api/auth/verify-otp", verifyBody(code)), 400);
    server.advanceClock(61);
    sent = server.post("/api/auth/send-otp", {{"phoneNumber", kPhone}, {"deviceId", "d"}});
    EXPECT_EQ(sent.data()["isNewUser"], false);
}

TEST(SignIn, PhoneFormsAndBadInput) {
    TestServer server;
    // Persian digits and the international prefix reach the same account.
    server.post("/api/auth/send-otp", {{"phoneNumber", "۰۹۱۲۱۲۳۴۵۶۷"}});
    EXPECT_FALSE(server.lastCode(kPhone).empty());
    server.advanceClock(61);
    server.post("/api/auth/send-otp", {{"phoneNumber", "+98 912 123 4567"}});
    Reply verified = server.post("/api/auth/verify-otp", verifyBody(server.lastCode(kPhone)));
    EXPECT_EQ(verified.status, 200) << verified.raw;

    expectRefusal(server.post("/api/auth/send-otp", {{"phoneNumber", "12345"}}), 400);
    expectRefusal(server.post("/api/auth/send-otp", {{"phoneNumber", 9121234567}}), 400);
    expectRefusal(server.post("/api/auth/send-otp", Json::array({kPhone})), 400);
    expectRefusal(server.postRaw("/api/auth/send-otp", "{not json", ""), 400);
    expectRefusal(server.post("/api/auth/verify-otp", verifyBody("12")), 400);
}

TEST(SignIn, WrongCodesAreCountedAndLockTheCode) {
    TestServer server;
    server.post("/api/auth/send-otp", {{"phoneNumber", kPhone}});
    const std::string code = server.lastCode(kPhone);
    const std::string wrong = code == "00000" ? "11111" : "00000";
    for (int i = 0; i < 4; ++i) {
        Reply reply = server.post("/api/auth/verify-otp", verifyBody(wrong));
        expectRefusal(reply, 400);
        EXPECT_EQ(reply.body["errorCode"], "OTP_INVALID");
    }
    // Four wrong tries leave the code usable ...
    EXPECT_EQ(server.post("/api/auth/verify-otp", verifyBody(code)).status, 200);

    // ... the fifth wrong try ends it, even for the right code afterwards.
    server.advanceClock(61);
    server.post("/api/auth/send-otp", {{"phoneNumber", kPhone}});
    const std::string second = server.lastCode(kPhone);
    const std::string wrong2 = second == "00000" ? "11111" : "00000";
    for (int i = 0; i < 4; ++i)
        server.post("/api/auth/verify-otp", verifyBody(wrong2));
    Reply fifth = server.post("/api/auth/verify-otp", verifyBody(wrong2));
    EXPECT_EQ(fifth.body["errorCode"], "OTP_LOCKED");
    expectRefusal(server.post("/api/auth/verify-otp", verifyBody(second)), 400);
}

TEST(SignIn, CodeExpiresAfterTenMinutes) {
    TestServer server;
    server.post("/api/auth/send-otp", {{"phoneNumber", kPhone}});
    server.advanceClock(601);
    Reply reply = server.post("/api/auth/verify-otp", verifyBody(server.lastCode(kPhone)));
    expectRefusal(reply, 400);
    EXPECT_EQ(reply.body["errorCode"], "OTP_EXPIRED");
}

TEST(SignIn, RateLimitPerNumber) {
    TestServer server;
    EXPECT_EQ(server.post("/api/auth/send-otp", {{"phoneNumber", kPhone}}).status, 200);
    Reply again = server.post("/api/auth/send-otp", {{"phoneNumber", kPhone}});
    expectRefusal(again, 429);
    // Another number is not affected.
    EXPECT_EQ(server.post("/api/auth/send-otp", {{"phoneNumber", "09351112233"}}).status, 200);
    // Spaced out, five codes an hour are allowed, the sixth is not.
    for (int i = 0; i < 4; ++i) {
        server.advanceClock(61);
        EXPECT_EQ(server.post("/api/auth/send-otp", {{"phoneNumber", kPhone}}).status, 200);
    }
    server.advanceClock(61);
    expectRefusal(server.post("/api/auth/send-otp", {{"phoneNumber", kPhone}}), 429);
    server.advanceClock(3600);
    EXPECT_EQ(server.post("/api/auth/send-otp", {{"phoneNumber", kPhone}}).status, 200);
}

TEST(Tokens, MissingForgedAndExpiredAreRefused) {
    TestServer server([](ServerConfig &c) { c.tokenTtlSeconds = 3600; });
    const std::string token = server.signIn(kPhone);
    ASSERT_EQ(server.get("/api/user/profile", token).status, 200);

    using namespace kelvora::server;
    const int64_t now = server.now();
    const std::string otherSecret = TokenSigner("another secret").issue(1, now, now + 3600);
    std::string tampered = token;
    tampered[tampered.find('.') + 3] ^= 1; // change the claims, keep the signature
    const std::string noneAlg = crypto::base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + "." +
                                crypto::base64UrlEncode(R"({"sub":"1","exp":9999999999})") + ".";
    const std::string expired = TokenSigner(server.secret()).issue(1, now - 7200, now - 1);
    const std::string unknownUser = TokenSigner(server.secret()).issue(999, now, now + 3600);

    const std::vector<std::string> bad = {"",      "garbage", otherSecret, tampered,
                                          noneAlg, expired,   unknownUser};
    const std::vector<std::string> paths = {"/api/user/profile",
                                            "/api/case/list",
                                            "/api/home/dashboard",
                                            "/api/LawLibrary/laws",
                                            "/api/Notification/unread-count",
                                            "/api/Faq/list"};
    for (const auto &t : bad) {
        for (const auto &path : paths) {
            SCOPED_TRACE(path + " with token [" + t + "]");
            expectRefusal(server.get(path, t), 401);
        }
    }
    // The file-format settings are read before sign-in.
    EXPECT_EQ(server.get("/api/appconfig/file").status, 200);

    // A real token stops working at its expiry.
    server.advanceClock(3601);
    expectRefusal(server.get("/api/user/profile", token), 401);
}

TEST(Tokens, SecretIsKeptInTheDataFolder) {
    // Without a configured secret, a restart on the same folder accepts earlier tokens.
    std::string token;
    std::filesystem::path dir;
    {
        TestServer first;
        token = first.signIn(kPhone);
        dir = first.dataDir();
        std::filesystem::copy(dir, dir.string() + "-copy",
                              std::filesystem::copy_options::recursive);
    }
    TestServer second([&](ServerConfig &c) { c.dataDir = dir.string() + "-copy"; });
    EXPECT_EQ(second.get("/api/user/profile", token).status, 200);
    std::filesystem::remove_all(dir.string() + "-copy");
}

TEST(Tokens, ExtraClaimFromTheEnvironmentIsIssued) {
    ::setenv("KELVORA_TOKEN_EXTRA_CLAIM", "canary=marker-42", 1);
    auto parsed = kelvora::server::parseCommandLine({});
    ::unsetenv("KELVORA_TOKEN_EXTRA_CLAIM");
    ASSERT_TRUE(parsed.config);
    EXPECT_EQ(parsed.config->tokenExtraClaimName, "canary");
    EXPECT_EQ(parsed.config->tokenExtraClaimValue, "marker-42");

    // The claim travels in the token, which still verifies; it cannot replace "sub".
    for (const std::string name : {"canary", "sub"}) {
        SCOPED_TRACE(name);
        TestServer server([&](ServerConfig &c) {
            c.tokenExtraClaimName = name;
            c.tokenExtraClaimValue = "marker-42";
        });
        const std::string token = server.signIn(kPhone);
        const size_t first = token.find('.');
        auto payload = kelvora::server::crypto::base64UrlDecode(
            token.substr(first + 1, token.rfind('.') - first - 1));
        ASSERT_TRUE(payload);
        const auto claims = nlohmann::json::parse(*payload);
        if (name == "canary") {
            EXPECT_EQ(claims.value("canary", ""), "marker-42");
        }
        EXPECT_NE(claims.value("sub", ""), "marker-42");
        EXPECT_EQ(server.get("/api/user/profile", token).status, 200);
    }
}
