#include "api_context.h"
#include "case_access.h"
#include "crypto_utils.h"
#include "persian_text.h"

#include <algorithm>
#include <fstream>
#include <map>

namespace kelvora::server {

namespace {

const char *kQuotaFullMessage = "فضای اختصاصی این حساب تکمیل شده است";

std::string lowerExtension(const std::string &name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= name.size())
        return "";
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

std::string mimeFor(const std::string &ext) {
    static const std::map<std::string, std::string> types = {
        {"pdf", "application/pdf"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
        {"webp", "image/webp"},
        {"gif", "image/gif"},
        {"txt", "text/plain"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"}};
    auto it = types.find(ext);
    return it == types.end() ? "application/octet-stream" : it->second;
}

// The client's file name is kept as data only: its last path segment, without control
// characters, bounded in length. It never names anything on disk.
std::string displayName(const std::string &raw) {
    std::string name = raw;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    std::string cleaned;
    for (char c : name) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            cleaned.push_back(c);
    }
    cleaned = isValidUtf8(cleaned) ? trim(cleaned) : "";
    if (cleaned == "." || cleaned == "..")
        cleaned.clear();
    std::u32string chars = toU32(cleaned);
    if (chars.size() > 200)
        cleaned = toUtf8(chars.substr(chars.size() - 200));
    return cleaned.empty() ? "file" : cleaned;
}

int64_t usedBytes(Connection &conn, int64_t userId) {
    auto stmt = conn.prepare("SELECT COALESCE(SUM(size_bytes), 0) FROM files WHERE user_id = ?");
    stmt.bind(1, userId);
    stmt.step();
    return stmt.getInt(0);
}

const char *kFileColumns = "SELECT id, title, original_name, mime_type, size_bytes, case_id, "
                           "created_at FROM files ";

Json fileJson(const Statement &row) {
    Json file;
    file["id"] = row.getInt(0);
    file["title"] = row.getText(1);
    file["originalName"] = row.getText(2);
    file["mimeType"] = row.getText(3);
    file["size"] = row.getInt(4);
    file["sizeInKb"] = (row.getInt(4) + 1023) / 1024;
    file["storageProvider"] = "LocalDisk";
    file["caseId"] = row.getInt(5);
    file["createdAt"] = row.getText(6);
    return file;
}

Json listFiles(RequestContext &ctx) {
    const int64_t caseId = pathId(ctx.req);
    auto conn = ctx.api.db->acquire();
    Transaction tx(*conn, false);
    requireReadableCase(*conn, caseId, ctx.userId);
    auto rows = conn->prepare(std::string(kFileColumns) +
                              "WHERE case_id = ? AND user_id = ? ORDER BY id DESC");
    rows.bind(1, caseId).bind(2, ctx.userId);
    Json files = Json::array();
    while (rows.step())
        files.push_back(fileJson(rows));
    return files;
}

Json uploadPermission(RequestContext &ctx) {
    const int64_t caseId = pathId(ctx.req);
    auto conn = ctx.api.db->acquire();
    Transaction tx(*conn, false);
    requireWritableCase(*conn, caseId, ctx.userId);
    const int64_t used = usedBytes(*conn, ctx.userId);
    const int64_t quota = ctx.api.config.quotaBytes;
    if (used >= quota)
        throw ApiError(403, kQuotaFullMessage, "QUOTA_EXCEEDED");
    Json data;
    data["canUpload"] = true;
    data["usedBytes"] = used;
    data["quotaBytes"] = quota;
    data["remainingBytes"] = quota - used;
    return data;
}

std::string formField(const httplib::Request &req, const char *name) {
    return req.has_file(name) ? req.get_file_value(name).content : "";
}

Json upload(RequestContext &ctx) {
    const auto &req = ctx.req;
    if (!req.is_multipart_form_data())
        throw badRequest("درخواست بارگذاری باید چندبخشی باشد");
    int64_t caseId = 0;
    try {
        size_t used = 0;
        const std::string text = formField(req, "caseId");
        caseId = std::stoll(text, &used);
        if (used != text.size())
            caseId = 0;
    } catch (const std::exception &) {
    }
    if (caseId <= 0)
        throw badRequest("شناسه پرونده معتبر نیست");
    if (!req.has_file("file") || req.get_file_value("file").filename.empty()) {
        throw badRequest("فایلی برای بارگذاری انتخاب نشده است");
    }
    const auto part = req.get_file_value("file");
    const std::string originalName = displayName(part.filename);
    std::string title = formField(req, "title");
    title = isValidUtf8(title) ? trim(title) : "";
    if (codePointCount(title) > 200)
        throw badRequest("عنوان فایل بیش از حد طولانی است");
    if (title.empty())
        title = originalName;

    const auto &allowed = ctx.api.config.allowedExtensions;
    const std::string ext = lowerExtension(originalName);
    if (std::find(allowed.begin(), allowed.end(), ext) == allowed.end()) {
        std::string list;
        for (const auto &a : allowed)
            list += (list.empty() ? "" : "، ") + a;
        throw badRequest(
            "قالب این فایل مجاز نیست؛ قالب‌های مجاز: " + list);
    }
    if (part.content.empty())
        throw badRequest("فایل انتخاب‌شده خالی است");

    auto conn = ctx.api.db->acquire();
    Transaction tx(*conn);
    const CaseAccess access = requireWritableCase(*conn, caseId, ctx.userId);
    const int64_t size = static_cast<int64_t>(part.content.size());
    if (usedBytes(*conn, ctx.userId) + size > ctx.api.config.quotaBytes) {
        throw ApiError(
            403,
            std::string(kQuotaFullMessage) +
                "؛ حجم این فایل از فضای باقی‌مانده بیشتر است",
            "QUOTA_EXCEEDED");
    }
    // Server-made name: random, fixed suffix, always directly inside the files folder.
    const std::string storedName = crypto::randomHex(16) + ".bin";
    const auto path = ctx.api.filesDir / storedName;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(part.content.data(), static_cast<std::streamsize>(part.content.size()));
        if (!out) {
            std::filesystem::remove(path);
            throw ApiError(500, "ذخیره فایل انجام نشد", "STORAGE_FAILED");
        }
    }
    try {
        const std::string now = ctx.api.nowIso();
        conn->prepare("INSERT INTO files(user_id, case_id, title, original_name, mime_type, "
                      "size_bytes, stored_name, created_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?)")
            .bind(1, ctx.userId)
            .bind(2, caseId)
            .bind(3, title)
            .bind(4, originalName)
            .bind(5, mimeFor(ext))
            .bind(6, size)
            .bind(7, storedName)
            .bind(8, now)
            .run();
        const int64_t id = conn->lastInsertId();
        touchCase(*conn, caseId, now);
        ctx.api.notify(*conn, ctx.userId, "فایل بارگذاری شد",
                       "فایل «" + title + "» به پرونده «" + access.title + "» اضافه شد.");
        auto row = conn->prepare(std::string(kFileColumns) + "WHERE id = ?");
        row.bind(1, id);
        row.step();
        Json data = fileJson(row);
        row.reset();
        tx.commit();
        return data;
    } catch (...) {
        std::filesystem::remove(path);
        throw;
    }
}

struct StoredFile {
    int64_t id;
    std::string originalName;
    std::string mimeType;
    std::string storedName;
};

StoredFile requireFile(Connection &conn, int64_t fileId, int64_t userId) {
    auto row = conn.prepare("SELECT id, original_name, mime_type, stored_name FROM files "
                            "WHERE id = ? AND user_id = ?");
    row.bind(1, fileId).bind(2, userId);
    if (!row.step())
        throw notFound("فایل پیدا نشد");
    return StoredFile{row.getInt(0), row.getText(1), row.getText(2), row.getText(3)};
}

std::string percentEncode(const std::string &text) {
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
            out.push_back(static_cast<char>(c));
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

Json download(RequestContext &ctx) {
    const int64_t fileId = pathId(ctx.req);
    StoredFile file;
    {
        auto conn = ctx.api.db->acquire();
        file = requireFile(*conn, fileId, ctx.userId);
    }
    std::ifstream in(ctx.api.filesDir / file.storedName, std::ios::binary);
    if (!in)
        throw ApiError(410, "محتوای این فایل دیگر در دسترس نیست", "FILE_GONE");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string ext = lowerExtension(file.originalName);
    const std::string asciiName =
        "file-" + std::to_string(file.id) + (ext.empty() ? "" : "." + ext);
    ctx.res.status = 200;
    ctx.res.set_header("Content-Disposition", "attachment; filename=\"" + asciiName +
                                                  "\"; filename*=UTF-8''" +
                                                  percentEncode(file.originalName));
    ctx.res.set_header("X-Content-Type-Options", "nosniff");
    ctx.res.set_content(bytes, file.mimeType);
    ctx.rawResponse = true;
    return nullptr;
}

Json deleteFile(RequestContext &ctx) {
    const int64_t fileId = pathId(ctx.req);
    auto conn = ctx.api.db->acquire();
    Transaction tx(*conn);
    const StoredFile file = requireFile(*conn, fileId, ctx.userId);
    conn->prepare("DELETE FROM files WHERE id = ?").bind(1, file.id).run();
    tx.commit();
    std::error_code ignored;
    std::filesystem::remove(ctx.api.filesDir / file.storedName, ignored);
    return true;
}

Json fileConfig(RequestContext &ctx) {
    Json data;
    data["allowedExtensions"] = ctx.api.config.allowedExtensions;
    data["maxFileSizeBytes"] = ctx.api.config.quotaBytes;
    return data;
}

} // namespace

void registerFileRoutes(ApiRouter &router) {
    router.get(R"(/file/case/(\d+))", listFiles);
    router.get(R"(/file/case/(\d+)/upload-permission)", uploadPermission);
    router.post(kUploadRoute, upload);
    router.get(R"(/file/(\d+)/download)", download);
    router.del(R"(/file/(\d+))", deleteFile);
    // Read before sign-in by the file picker, so it carries no token.
    router.get("/appconfig/file", fileConfig, Auth::None);
}

} // namespace kelvora::server
