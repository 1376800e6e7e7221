#include "api_context.h"
#include "crypto_utils.h"
#include "persian_text.h"
#include "sample_data.h"

#include <regex>

namespace kelvora::server {

namespace {

constexpr int64_t kOtpLifetimeSeconds = 600;
constexpr int64_t kOtpMaxWrongTries = 5;
constexpr int64_t kOtpResendIntervalSeconds = 60;
constexpr int64_t kOtpMaxPerHour = 5;

// Iranian mobile numbers in the one form the server keeps: 09 followed by nine digits.
std::optional<std::string> normalizePhone(const std::string &raw) {
    std::string digits;
    for (char c : normalizeText(raw)) {
        if (c == ' ' || c == '-' || c == '(' || c == ')')
            continue;
        digits.push_back(c);
    }
    if (digits.rfind("+98", 0) == 0) {
        digits = "0" + digits.substr(3);
    } else if (digits.rfind("0098", 0) == 0) {
        digits = "0" + digits.substr(4);
    } else if (digits.size() == 12 && digits.rfind("98", 0) == 0) {
        digits = "0" + digits.substr(2);
    } else if (digits.size() == 10 && digits[0] == '9') {
        digits = "0" + digits;
    }
    static const std::regex pattern("09[0-9]{9}");
    if (!std::regex_match(digits, pattern))
        return std::nullopt;
    return digits;
}

std::string codeHash(const ApiContext &api, const std::string &phone, const std::string &code) {
    // Keyed with the server secret, so a copy of the database alone does not reveal the codes.
    return crypto::toHex(crypto::hmacSha256(api.config.secret, "otp:" + phone + ":" + code));
}

Json userJson(Statement &row) {
    Json user;
    user["id"] = row.getInt(0);
    user["firstName"] = row.getText(1);
    user["lastName"] = row.getText(2);
    user["phoneNumber"] = row.getText(3);
    user["email"] = row.getText(4);
    user["role"] = row.getText(5);
    return user;
}

const char *kUserColumns = "SELECT id, first_name, last_name, phone, email, role FROM users ";

std::string requirePhone(const Json &body) {
    auto raw = optionalText(body, "phoneNumber");
    if (!raw || trim(*raw).empty())
        throw badRequest("شماره موبایل را وارد کنید");
    auto phone = normalizePhone(*raw);
    if (!phone)
        throw badRequest("شماره موبایل معتبر نیست");
    return *phone;
}

Json sendOtp(RequestContext &ctx) {
    Json body = parseJsonObject(ctx.req);
    const std::string phone = requirePhone(body);
    optionalText(body, "deviceId"); // kind check only
    auto &api = ctx.api;
    const int64_t now = api.now();
    auto conn = api.db->acquire();
    Transaction tx(*conn);

    auto recent = conn->prepare(
        "SELECT COUNT(*), MAX(created_at) FROM otp_codes WHERE phone = ? AND created_at > ?");
    recent.bind(1, phone).bind(2, now - 3600);
    recent.step();
    const int64_t sentLastHour = recent.getInt(0);
    const int64_t lastSent = recent.isNull(1) ? 0 : recent.getInt(1);
    int64_t wait = 0;
    if (lastSent > 0 && now - lastSent < kOtpResendIntervalSeconds) {
        wait = kOtpResendIntervalSeconds - (now - lastSent);
    } else if (sentLastHour >= kOtpMaxPerHour) {
        auto oldest = conn->prepare(
            "SELECT MIN(created_at) FROM otp_codes WHERE phone = ? AND created_at > ?");
        oldest.bind(1, phone).bind(2, now - 3600);
        oldest.step();
        wait = std::max<int64_t>(1, oldest.getInt(0) + 3600 - now);
    }
    if (wait > 0) {
        ctx.res.set_header("Retry-After", std::to_string(wait));
        throw ApiError(429,
                       "درخواست کد برای این شماره بیش از حد مجاز است؛ لطفاً " +
                           std::to_string(wait) + " ثانیه دیگر دوباره تلاش کنید",
                       "OTP_RATE_LIMITED");
    }

    const std::string code = crypto::randomDigits(5);
    // An earlier code of this number stops working once a new one is sent.
    conn->prepare("UPDATE otp_codes SET used = 1 WHERE phone = ? AND used = 0")
        .bind(1, phone)
        .run();
    conn->prepare("INSERT INTO otp_codes(phone, code_hash, created_at, expires_at) "
                  "VALUES(?, ?, ?, ?)")
        .bind(1, phone)
        .bind(2, codeHash(api, phone, code))
        .bind(3, now)
        .bind(4, now + kOtpLifetimeSeconds)
        .run();
    auto existing = conn->prepare("SELECT 1 FROM users WHERE phone = ?");
    existing.bind(1, phone);
    const bool isNewUser = !existing.step();
    tx.commit();

    api.config.otpSink(phone, code);
    Json data;
    data["isNewUser"] = isNewUser;
    data["expiresInSeconds"] = kOtpLifetimeSeconds;
    return data;
}

Json verifyOtp(RequestContext &ctx) {
    Json body = parseJsonObject(ctx.req);
    const std::string phone = requirePhone(body);
    auto rawCode = optionalText(body, "otpCode");
    optionalText(body, "deviceId");
    optionalText(body, "clientPlatform");
    const std::string code = rawCode ? normalizeText(*rawCode) : "";
    static const std::regex codePattern("[0-9]{5}");
    if (!std::regex_match(code, codePattern)) {
        throw badRequest("کد تایید باید ۵ رقم باشد");
    }
    auto &api = ctx.api;
    const int64_t now = api.now();
    auto conn = api.db->acquire();
    Transaction tx(*conn);

    auto pending = conn->prepare("SELECT id, code_hash, attempts FROM otp_codes "
                                 "WHERE phone = ? AND used = 0 AND expires_at > ? "
                                 "ORDER BY id DESC LIMIT 1");
    pending.bind(1, phone).bind(2, now);
    if (!pending.step()) {
        throw ApiError(400, "کد تایید منقضی شده یا ارسال نشده است؛ کد جدید دریافت کنید",
                       "OTP_EXPIRED");
    }
    const int64_t otpId = pending.getInt(0);
    const std::string storedHash = pending.getText(1);
    const int64_t attempts = pending.getInt(2);
    if (!crypto::constantTimeEquals(storedHash, codeHash(api, phone, code))) {
        const int64_t tries = attempts + 1;
        conn->prepare("UPDATE otp_codes SET attempts = ?, used = ? WHERE id = ?")
            .bind(1, tries)
            .bind(2, tries >= kOtpMaxWrongTries ? 1 : 0)
            .bind(3, otpId)
            .run();
        tx.commit();
        if (tries >= kOtpMaxWrongTries) {
            throw ApiError(
                400,
                "تعداد تلاش‌های نادرست بیش از حد مجاز شد؛ کد جدید دریافت "
                "کنید",
                "OTP_LOCKED");
        }
        throw ApiError(400, "کد تایید نادرست است", "OTP_INVALID");
    }
    conn->prepare("UPDATE otp_codes SET used = 1 WHERE id = ?").bind(1, otpId).run();

    auto existing = conn->prepare("SELECT id FROM users WHERE phone = ?");
    existing.bind(1, phone);
    const bool isNewUser = !existing.step();
    if (isNewUser) {
        conn->prepare("INSERT INTO users(phone, created_at) VALUES(?, ?)")
            .bind(1, phone)
            .bind(2, api.nowIso())
            .run();
        const int64_t newUserId = conn->lastInsertId();
        if (api.config.seedUserCases)
            seedUserCases(*conn, newUserId, now);
        api.notify(
            *conn, newUserId, "به کلورا خوش آمدید",
            "حساب شما ساخته شد. برای شروع، پرونده‌ای بسازید یا پرونده نمونه را "
            "ببینید.");
    }
    auto user = conn->prepare(std::string(kUserColumns) + "WHERE phone = ?");
    user.bind(1, phone);
    user.step();
    Json userData = userJson(user);
    const int64_t userId = user.getInt(0);
    tx.commit();

    Json data;
    data["success"] = true;
    data["token"] = api.signer->issue(userId, now, now + api.config.tokenTtlSeconds);
    data["user"] = userData;
    data["isNewUser"] = isNewUser;
    data["message"] = "ورود با موفقیت انجام شد";
    return data;
}

Json getProfile(RequestContext &ctx) {
    auto conn = ctx.api.db->acquire();
    auto user = conn->prepare(std::string(kUserColumns) + "WHERE id = ?");
    user.bind(1, ctx.userId);
    if (!user.step())
        throw notFound("کاربر پیدا نشد");
    return userJson(user);
}

std::string requireName(const Json &body, const char *key, const char *label) {
    auto value = optionalText(body, key);
    std::string name = value ? trim(*value) : "";
    if (name.empty())
        throw badRequest(std::string(label) + " را وارد کنید");
    if (codePointCount(name) > 60)
        throw badRequest(std::string(label) + " بیش از حد طولانی است");
    return name;
}

Json updateProfile(RequestContext &ctx) {
    Json body = parseJsonObject(ctx.req);
    const std::string first = requireName(body, "firstName", "نام");
    const std::string last = requireName(body, "lastName", "نام خانوادگی");
    auto email = optionalText(body, "email");
    if (email && codePointCount(*email) > 120)
        throw badRequest("ایمیل بیش از حد طولانی است");
    auto conn = ctx.api.db->acquire();
    conn->prepare("UPDATE users SET first_name = ?, last_name = ?, email = COALESCE(?, email) "
                  "WHERE id = ?")
        .bind(1, first)
        .bind(2, last)
        .bind(3, email ? std::optional<std::string>(trim(*email)) : std::nullopt)
        .bind(4, ctx.userId)
        .run();
    return true;
}

} // namespace

void registerAuthRoutes(ApiRouter &router) {
    router.post("/auth/send-otp", sendOtp, Auth::None);
    router.post("/auth/verify-otp", verifyOtp, Auth::None);
    router.get("/user/profile", getProfile);
    router.put("/user/profile", updateProfile);
}

} // namespace kelvora::server
